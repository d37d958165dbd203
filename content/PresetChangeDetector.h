#pragma once

#include "content/ContentType.h"
#include "parameters/Parameter.h"
#include "parameters/RealtimeAsyncUpdater.h"

#include <juce_events/juce_events.h>

#include <atomic>

class ParameterManager;
class StringParameter;

/** Puts a "*" in front of the content type's name once one of its parameters
    changes after a preset of that type was applied.

    parameterValueChanged may run on any thread (host automation and MIDI on the
    audio thread) and touches only the two flags and the trigger, which off the message
    thread goes through the manager's poller; the name is changed on the message thread.
*/
class PresetChangeDetector : public Parameter::Listener, public RealtimeAsyncUpdater
{
public:
    PresetChangeDetector (const ContentType& type, ParameterManager& manager);
    ~PresetChangeDetector() override;

    void parameterValueChanged (Parameter* parameter) override;
    void handleAsyncUpdate() override;

    /** Clears pending, then suspended. */
    void resetFlags();

    bool isPending() const noexcept { return pending.load() != 0; }

    /** The content type's name parameter, or null when it has none or it holds no text. */
    StringParameter* getNameParameter() const noexcept { return nameParameter; }

    /** While 1, changes are ignored: the plug-in sets it while it applies a preset. */
    std::atomic<int> suspended{0};

private:
    ParameterManager& manager;
    StringParameter* nameParameter = nullptr;
    std::atomic<int> pending{0};

    JUCE_DECLARE_NON_COPYABLE (PresetChangeDetector)
};
