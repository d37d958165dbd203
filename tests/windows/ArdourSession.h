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
//
// openWindowed() opens the saved session in Ardour's own windows on the display the test runs
// on, as a user starts Ardour on a session, for tests that drive it through X input:
//
//     ASSERT_TRUE (ardour.openWindowed()) << ardour.describe();
//     const auto main = ardour.window ("session - Ardour");   // Ardour's main window
//     windowtest::clickAt (main.getPosition() + somewhere);    // real X input
//     ASSERT_TRUE (ardour.waitForSave (before)) << ardour.describe();  // after Ctrl+S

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
    /** Why Ardour's own windows cannot be opened here (Ardour or openbox missing as well), or empty. */
    static juce::String whyItCannotRunWindowed();

    bool start();
    bool isStarted() const { return server.isRunning(); }
    /** Runs the Lua script in ardour7-lua until it ends; false when it failed or took too long. */
    bool run (const juce::String& script, int limitMilliseconds = 120000);

    juce::File getSessionFile() const;
    /** The session document Ardour last saved, or null. */
    std::unique_ptr<juce::XmlElement> savedSession() const;
    /** The plug-in's own state inside the session (the LV2's saved state of the processor with
        that Ardour id), as the plug-in's state chunk; empty when there is none. */
    juce::MemoryBlock savedLv2State (const juce::String& processorId) const;

    /** Starts Ardour's window program on the saved session, on this program's display, with
        openbox managing the windows and Ardour's engine connecting to the server at once, as
        after a user chose JACK once; false when its main window did not appear. */
    bool openWindowed (int limitMilliseconds = 90000);
    /** Waits until Ardour's window program ended by itself (after the user quit it); then ends
        the window manager. False when it did not end in time. */
    bool waitForWindowedExit (int limitMilliseconds = 30000);
    /** Ends Ardour's window program and the window manager. */
    void closeWindowed();
    bool isWindowedRunning() const { return windowed.isRunning(); }
    /** The first shown window whose name contains the text, in screen coordinates; empty
        while there is none. */
    juce::Rectangle<int> window (const juce::String& nameContains) const;
    /** The session file's text as it is now, to tell a later save from it. */
    juce::String sessionText() const;
    /** Waits until Ardour has written a complete session file other than the text given. */
    bool waitForSave (const juce::String& textBefore, int limitMilliseconds = 30000);

    /** What the last script printed. */
    const juce::String& getOutput() const noexcept { return lastOutput; }
    /** What the server and the last script printed, and why something failed. */
    juce::String describe() const;

private:
    juce::StringPairArray environment() const;

    juce::File folder;
    juce::String serverName, failure, lastOutput;
    ChildProgram server, windowManager, windowed;

    JUCE_DECLARE_NON_COPYABLE (ArdourSession)
};

/** An ardour7-lua script that makes a session with one track holding the LV2 and then the
    VST3, and saves it. */
extern const char* const bothFormatsSession;

/** The processor of the plug-in in a saved session whose type ("lv2", "vst3") is given. */
const juce::XmlElement* findPluginProcessor (const juce::XmlElement& session, const juce::String& type);
} // namespace windowtest
