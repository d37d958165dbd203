#pragma once

// The built plug-ins in Debian's Ardour 7, headless: sessions made, loaded, played and saved by
// Ardour's own Lua interpreter (ardour7-lua) on a JACK server of its own with the dummy driver,
// and judged by the session file Ardour writes.
//
//     ArdourSession ardour;
//     ASSERT_TRUE (ardour.start()) << ardour.describe();       // server, bundles, VST3 index
//     ASSERT_TRUE (ardour.run (script)) << ardour.describe(); // SESSION_FOLDER, SESSION_NAME
//     const auto session = ardour.savedSession();              // the .ardour document
//
// start() copies the built LV2 and VST3 bundles into a folder of its own (the only ones on the
// paths Ardour is given), gives Ardour a home there (its configuration and its plug-in cache),
// lets Ardour's VST3 scanner index the VST3 as Ardour does, and starts `jackd -d dummy` under a
// server name unique to this process and instance. Every script runs on that server; in its
// text SESSION_FOLDER and SESSION_NAME stand for the session's folder and name, LV2_URI for
// the plug-in's. Everything it started ends with it.

#include <memory>

#include <juce_core/juce_core.h>

#include "JalvHost.h"

namespace windowtest
{
class ArdourSession
{
public:
    ArdourSession();
    ~ArdourSession();

    /** Why Ardour cannot host the bundles here (not installed, a sanitized build), or empty. */
    static juce::String whyItCannotRun();

    bool start();
    /** Runs the Lua script in ardour7-lua until it ends; false when it failed or took too long. */
    bool run (const juce::String& script, int limitMilliseconds = 120000);

    juce::File getSessionFile() const;
    /** The session document Ardour last saved, or null. */
    std::unique_ptr<juce::XmlElement> savedSession() const;
    /** The plug-in's own state inside the session (the LV2's saved state of the processor with
        that Ardour id), as the plug-in's state chunk; empty when there is none. */
    juce::MemoryBlock savedLv2State (const juce::String& processorId) const;

    /** What the last script printed. */
    const juce::String& getOutput() const noexcept { return lastOutput; }
    /** What the server and the last script printed, and why something failed. */
    juce::String describe() const;

private:
    juce::StringPairArray environment() const;

    juce::File folder;
    juce::String serverName, failure, lastOutput;
    ChildProgram server;

    JUCE_DECLARE_NON_COPYABLE (ArdourSession)
};

/** The processor of the plug-in in a saved session whose type ("lv2", "vst3") is given. */
const juce::XmlElement* findPluginProcessor (const juce::XmlElement& session, const juce::String& type);
} // namespace windowtest
