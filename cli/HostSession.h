#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "cli/HostError.h"
#include "cli/HostOptions.h"
#include "cli/RenderResult.h"

class BasePlugin;

namespace host
{

/** One plug-in instance driven the way a host drives it: created through the factory,
    given buses, prepared, fed blocks of audio and MIDI, automated and asked for state.
    Message thread only. */
class HostSession
{
public:
    HostSession();
    ~HostSession();

    juce::AudioProcessor& getProcessor() { return *processor; }
    BasePlugin* getPlugin() const;

    /** Applies --state, --preset, --cc, --set, --value and --quality in that order. */
    HostError applyOptions (const HostOptions& options);

    /** Lets the controller move the parameter (a host parameter's name, any letter case),
        as MIDI learn does. */
    HostError mapController (int cc, const juce::String& parameterName);

    /** What the commands so far did that the user should know but that did not stop them:
        values in a state the plug-in could not take as they were, controllers that move
        nothing... Each a sentence. Taken, they are gone. */
    juce::StringArray takeWarnings();

    HostError loadPreset (const juce::String& nameOrFile);
    /** Sets a host parameter from its display text, or from a host value 0..1. */
    juce::String setParameter (const juce::String& name, const juce::String& value, bool normalised)
    {
        return setParameter (*processor, name, value, normalised);
    }

    /** Empty on success, else the message; every error here is the user's text. */
    static juce::String setParameter (juce::AudioProcessor& processor, const juce::String& name,
                                      const juce::String& value, bool normalised);

    /** The host parameter of that name, ignoring letter case, or null. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor,
                                                         const juce::String& name);

    /** The plug-in object behind a processor that the factory made, or null. */
    static BasePlugin* pluginOf (juce::AudioProcessor& processor);

    /** Sets the real-time quality, or with offline the offline one; the name ignores case. */
    HostError setQuality (const juce::String& qualityText, bool offline);
    /** The quality in use for the mode ("Normal"), or empty when the plug-in has none. */
    juce::String getQuality (bool offline) const;

    /** Writes the state to file through the atomic writer (through its link, if it is
        one); an existing file is replaced only with overwrite. */
    HostError saveState (const juce::File& file, bool overwrite);
    HostError loadState (const juce::File& file);

    /** The parameter table: value, default, unit, MIDI controller, range or choices; then
        the qualities. Its lines fit the width: where the ranges and choices do not fit
        beside the rest, each goes on lines of its own below its parameter. */
    juce::String listParameters (int width = 80) const;
    /** The factory and user presets with their tags; one that cannot be loaded is marked
        with the reason. */
    juce::String listPresets() const;

    /** What the sound started from, for reports: "preset \"Tube Drive\"" and the like. */
    juce::String describeSound (const HostOptions& options) const;

    using RenderResult = host::RenderResult;

    /** Renders options.input (or the built-in signal) into options.output. The render stops,
        writing nothing, once stop is set (by a signal handler: read once per block). */
    RenderResult render (const HostOptions& options, std::function<void (double)> progress = {},
                         const std::atomic<int>* stop = nullptr);

private:
    void checkStateValues (const juce::XmlElement& state, const juce::File& file);

    std::unique_ptr<juce::AudioProcessor> processor;
    juce::StringArray warnings;
};

} // namespace host
