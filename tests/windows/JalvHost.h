#pragma once

// The built LV2 in a real host: Debian's jalv.gtk3, on a JACK server of its own, on the display
// the test program runs on (the window tests' xvfb-run).
//
//     JalvHost jalv;
//     ASSERT_TRUE (jalv.start ({{"preamp", 38.4f}})) << jalv.describe();  // optional start values
//     const auto editor = jalv.pluginWindow();          // the plug-in's window on the screen
//     windowtest::clickAt (editor.getPosition() + pointInTheEditor);     // real X input
//     ASSERT_TRUE (jalv.waitForReport ("p000000", [] (float v) { return v > 0.5f; }));
//     jalv.saveScreenshot ("jalv-after-drag");          // the whole display, under the build
//
// start() installs a copy of the built bundle into a folder of its own (without blanks),
// starts `jackd -d dummy` under a server name unique to this process and instance (so
// parallel runs never meet), waits until the server answers, and starts `jalv.gtk3 -d`, whose
// output it reads all the time: every value the plug-in reports to the host ("Plugin => UI"
// patch:Set messages, by parameter symbol "p000000" to "p000020") is kept with a count, so a
// test waits for the next report instead of sleeping. jalv also prints its own controls' values
// when it starts, before the first block (--print-controls: "preamp = 38.400000", by port
// symbol in the port's units); those are kept as the host's controls. Every wait is for a
// condition, with a generous limit. Everything it started ends with it. The child programs inherit this
// program's environment: the test's HOME and its shared data folder with the skins.
//
// start() runs openbox on the display first, so that jalv's window is managed as on a desktop
// (placed, focused, decorated); without a window manager the embedded editor is now and then
// never shown. withWindowManager false leaves it out. JACK runs only a few servers on one machine
// at a time; when its limit is reached, start() fails and describe() shows JACK's words.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

namespace windowtest
{
/** A program started with its own arguments and extra environment, whose standard output and
    error are read into memory as they come. */
class ChildProgram
{
public:
    using LineHandler = std::function<void (const juce::String&)>;

    ChildProgram() = default;
    /** Ends the program (SIGTERM, then SIGKILL) and waits for it. */
    ~ChildProgram();

    /** False when it could not be started. Each line of output goes to onLine as well. */
    bool start (const juce::StringArray& arguments, const juce::StringPairArray& environment = {},
                LineHandler onLine = {});
    bool isRunning() const;
    /** Everything it printed so far. */
    juce::String output() const;
    void stop();
    /** Waits until it ended by itself; its exit status, or -1 when it did not end in time. */
    int waitForExit (int limitMilliseconds);
    int getPid() const noexcept { return pid; }

private:
    int pid = -1;
    int outputPipe = -1;
    std::thread reader;
    mutable std::mutex mutex;
    juce::String text;
    std::optional<int> exitStatus;

    JUCE_DECLARE_NON_COPYABLE (ChildProgram)
};

/** Starts a JACK server of the given name on the dummy driver (no sound card needed) at
    48 kHz and waits until it answers; false, with failure telling why, when it did not. */
bool startDummyJackServer (ChildProgram& server, const juce::String& serverName, int periodFrames,
                           juce::String& failure);

class JalvHost
{
public:
    JalvHost();
    ~JalvHost();

    /** Why this program cannot host its bundle in jalv (a sanitized build), or empty. */
    static juce::String whyItCannotRun();

    /** Starts the server and the host with the plug-in and its editor; the start values are
        set by the host before the first block (jalv's -c), by port symbol, in the port's units.
        Without the editor, jalv shows its own generic controls instead. False, with
        describe() telling why, when something did not start. */
    bool start (const std::map<juce::String, float>& startValues = {}, bool withWindowManager = true,
                bool withEditor = true);
    void stop();

    /** The plug-in's own window (the editor inside jalv's window), in screen coordinates;
        empty while there is none. */
    juce::Rectangle<int> pluginWindow() const;
    /** jalv's top-level window on the screen; empty while there is none. */
    juce::Rectangle<int> hostWindow() const;
    /** Waits until the plug-in's window shows a drawn editor (many colours). */
    bool waitForDrawnEditor (int limitMilliseconds = 30000) const;

    /** The last value the plug-in reported to the host for the parameter, if any. */
    std::optional<float> reportedValue (const juce::String& symbol) const;
    /** How many reports of the parameter came so far. */
    int reportCount (const juce::String& symbol) const;
    /** How many parameters have been reported at least once. */
    int reportedParameterCount() const;
    /** Waits until the parameter's last report satisfies the test (and, with after, until more
        than that many reports came). */
    bool waitForReport (const juce::String& symbol, const std::function<bool (float)>& test, int after = 0,
                        int limitMilliseconds = 20000) const;
    /** The value jalv's own control of the port showed when jalv started, by port symbol. */
    std::optional<float> hostControl (const juce::String& portSymbol) const;
    /** How many of the ports jalv printed a control value of. */
    int hostControlCount() const;
    /** How often each thread of jalv's process ("1234 name") was switched to so far. */
    std::map<juce::String, long> threadWakeups() const;
    /** Waits until a condition over this host holds. */
    bool waitUntil (const std::function<bool()>& condition, int limitMilliseconds = 20000) const;

    /** Writes the whole display under snapshots/windows in the build folder. */
    juce::File saveScreenshot (const juce::String& name) const;

    /** What jalv, the server and (when started) the window manager printed, and why start()
        failed, for failure messages. */
    juce::String describe() const;

    juce::String getServerName() const { return serverName; }

private:
    void readLine (const juce::String& line);

    struct XConnection;
    std::unique_ptr<XConnection> connection;

    juce::File folder;
    juce::String serverName, failure;
    ChildProgram windowManager, server, jalv;

    mutable std::mutex reportsLock;
    std::map<juce::String, float> values;
    std::map<juce::String, int> counts;
    std::map<juce::String, float> controls;
    bool inPluginReport = false;
    juce::String pendingSymbol;

    JUCE_DECLARE_NON_COPYABLE (JalvHost)
};
} // namespace windowtest
