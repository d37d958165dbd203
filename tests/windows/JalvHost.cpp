/*
 * Runs jalv.gtk3, its JACK server and a window manager as child processes and turns what they
 * print and show into values a test can wait for. Each child's output arrives on a reader thread,
 * which for jalv hands complete lines to a small parser that fills maps under a lock; the test's
 * thread polls those maps. Window positions take another path: the X server is asked for windows
 * carrying jalv's process id, so they are found only while that process is known to run. Children
 * must be stopped before the maps go away, because the reader threads write into them.
 */
#include "JalvHost.h"

#include "WindowTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace windowtest
{
//==============================================================================
ChildProgram::~ChildProgram()
{
    // A std::thread destroyed while joinable terminates the whole program, so the reader has to be
    // joined here.
    stop();
}

// True means the fork worked, not that the program was found: a failed exec shows later, as exit
// status 127. onLine runs on the reader thread. Before starting the same object again, call
// stop().
bool ChildProgram::start (const juce::StringArray& arguments, const juce::StringPairArray& environment,
                          LineHandler onLine)
{
    int pipeEnds[2];
    // The empty check comes first, so no pipe is left open when there is no program name for
    // argv[0].
    if (arguments.isEmpty() || ::pipe (pipeEnds) != 0)
        return false;

    // Everything the child needs is made before the fork: only async-signal-safe calls follow.
    std::vector<std::string> argumentText, environmentText;
    for (const auto& a : arguments)
        argumentText.push_back (a.toStdString());
    for (const auto& key : environment.getAllKeys())
        environmentText.push_back ((key + "=" + environment[key]).toStdString());
    // These pointers refer into the strings above, so both string vectors must be complete first:
    // growing one would move its strings and leave the pointers dangling.
    std::vector<char*> argv, extra;
    for (auto& a : argumentText)
        argv.push_back (a.data());
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back (nullptr);
    for (auto& e : environmentText)
        extra.push_back (e.data());

    // The child makes itself leader of a new process group, whose id is then its pid; stop()
    // relies on that when it signals -pid.
    pid = ::fork();
    if (pid < 0)
    {
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
        return false;
    }

    if (pid == 0)
    {
        ::setpgid (0, 0);
        ::dup2 (pipeEnds[1], STDOUT_FILENO);
        ::dup2 (pipeEnds[1], STDERR_FILENO);
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
        // Reading standard input gives end of file at once, so the child cannot take input from
        // the test's terminal.
        const int nothing = ::open ("/dev/null", O_RDONLY);
        if (nothing >= 0)
            ::dup2 (nothing, STDIN_FILENO);
        // putenv keeps the pointer instead of copying, which works because the strings live until
        // exec replaces the process. An entry replaces an inherited variable of the same name; the
        // parent's environment is untouched.
        for (auto* e : extra)
            ::putenv (e);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }

    ::close (pipeEnds[1]);
    // Set before the thread starts, because the thread reads it. The parent's write end is closed
    // by now too: while it stayed open, read() would never report the end and the join in stop()
    // would hang.
    outputPipe = pipeEnds[0];
    reader = std::thread (
        [this, onLine]
        {
            // Holds the unfinished line between reads: "prea" in one read and "mp = 1\n" in the
            // next reach onLine as one line. A last line without a line break goes into the text
            // only.
            std::string line;
            char buffer[4096];
            for (;;)
            {
                const auto got = ::read (outputPipe, buffer, sizeof (buffer));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero means that every holder of the write end has closed it, normally because
                // the program ended; other read errors end the loop too.
                if (got <= 0)
                    break;
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    text += juce::String::fromUTF8 (buffer, (int)got);
                }
                for (ssize_t i = 0; i < got; ++i)
                {
                    if (buffer[i] != '\n')
                    {
                        line += buffer[i];
                        continue;
                    }
                    // Called with the mutex released, so a handler may itself ask for output().
                    if (onLine)
                        onLine (juce::String::fromUTF8 (line.data(), (int)line.size()));
                    line.clear();
                }
            }
        });
    return true;
}

// Asking also collects the ended child: waitpid yields its status just once, so it is stored here
// and pid becomes -1, which keeps a later signal from reaching a reused id. A program ended by a
// signal is recorded as 128.
bool ChildProgram::isRunning() const
{
    if (pid <= 0)
        return false;
    int status = 0;
    const auto result = ::waitpid (pid, &status, WNOHANG);
    if (result == 0)
        return true;
    if (result == pid)
        const_cast<ChildProgram*> (this)->exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128;
    const_cast<ChildProgram*> (this)->pid = -1;
    return false;
}

juce::String ChildProgram::output() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return text;
}

int ChildProgram::waitForExit (int limitMilliseconds)
{
    // The child is asked before the clock, so one that has already ended gives its status even
    // with a limit of 0.
    const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32)limitMilliseconds;
    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() > limit)
            return -1;
        juce::Thread::sleep (5);
    }
    return exitStatus.value_or (-1);
}

// The order matters: end the program, which closes its side of the pipe, then join the reader,
// then close the descriptor it was reading. A second call finds nothing left to do.
void ChildProgram::stop()
{
    if (isRunning())
    {
        // The whole group: a program that started others takes them along.
        ::kill (-pid, SIGTERM);
        // -1 can also mean that no status was recorded although the child is gone; the pid check
        // keeps SIGKILL for one that is still there.
        if (waitForExit (5000) < 0 && pid > 0)
        {
            ::kill (-pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }
    if (reader.joinable())
        reader.join();
    if (outputPipe >= 0)
        ::close (outputPipe);
    outputPipe = -1;
}

//==============================================================================
// One connection for all the host's questions: a test asks many times a second. Opened when
// first needed and again after a failed try: on a loaded machine the display now and then
// refuses one.
struct JalvHost::XConnection
{
    ::Display* get()
    {
        if (display == nullptr)
            display = XOpenDisplay (nullptr);
        return display;
    }

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* display = nullptr;
};

namespace
{
// The process id a window claims in _NET_WM_PID, or -1 when it has none. With True, XInternAtom
// does not create the atom, so None means no client has used the name yet.
long windowPid (::Display* d, ::Window w)
{
    const auto pidAtom = XInternAtom (d, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long result = -1;
    if (XGetWindowProperty (d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr)
    {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast.
        if (count == 1 && format == 32)
            result = (long)*reinterpret_cast<unsigned long*> (data);
        XFree (data);
    }
    return result;
}

// Empty unless the window and all its ancestors are mapped. The attributes give a position
// relative to the parent, so the window's own origin is translated to the root: without borders, a
// window at 5,30 in a frame at 100,100 gives 105,130.
juce::Rectangle<int> onScreen (::Display* d, ::Window w)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes (d, w, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates (d, w, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The list belongs to Xlib and is copied before it is freed. A failed query and a window without
// children both give an empty vector.
std::vector<::Window> childrenOf (::Display* d, ::Window w)
{
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> result;
    if (XQueryTree (d, w, &root, &parent, &children, &count) != 0)
    {
        result.assign (children, children + count);
        if (children != nullptr)
            XFree (children);
    }
    return result;
}

// The top-level windows of a process (a window manager's frames hold them one level down).
std::vector<::Window> windowsOfProcess (::Display* d, long pid)
{
    // pid must be positive: windowPid gives -1 for windows without the property, so a search for
    // -1 would match all of those. The callers check this first.
    std::vector<::Window> found;
    for (auto top : childrenOf (d, DefaultRootWindow (d)))
    {
        if (windowPid (d, top) == pid)
            found.push_back (top);
        for (auto inner : childrenOf (d, top))
            if (windowPid (d, inner) == pid)
                found.push_back (inner);
    }
    return found;
}

// The deepest shown window below w: the plug-in's own window inside the host's socket.
void deepestShown (::Display* d, ::Window w, int depth, int& bestDepth, juce::Rectangle<int>& best)
{
    for (auto child : childrenOf (d, w))
    {
        const auto area = onScreen (d, child);
        if (area.isEmpty())
            continue;
        // Depth counts before size: a 300x200 window at depth 2 beats one of 1000x700 at depth 1,
        // and area decides only between equals. A hidden child is skipped with everything below
        // it, since nothing inside it can be viewable.
        if (depth > bestDepth ||
            (depth == bestDepth && area.getWidth() * area.getHeight() > best.getWidth() * best.getHeight()))
        {
            bestDepth = depth;
            best = area;
        }
        deepestShown (d, child, depth + 1, bestDepth, best);
    }
}

const char* const pluginUri = SKORVATH_LV2_URI;

// The sanitizers' run-time libraries this program runs with.
juce::String sanitizerRuntimes()
{
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
    {
        // The path is the only part of a maps line with a slash. A library is mapped in several
        // pieces, each on its own line, so duplicates are dropped below.
        const auto path = line.fromFirstOccurrenceOf ("/", true, false).trim();
        for (const char* name : {"libasan.so", "libubsan.so", "libtsan.so"})
            if (path.contains (name) && !found.contains (path))
                found.add (path);
    }
    return found.joinIntoString (":");
}
} // namespace

juce::String JalvHost::whyItCannotRun()
{
    // A sanitized bundle needs its sanitizer's run-time loaded first, which jalv, built without
    // one, does not do; with it preloaded jalv.gtk3 does not come up.
    if (sanitizerRuntimes().isNotEmpty())
        return "a sanitized build's bundle does not run in jalv";
    return {};
}

// On failure a server that was started keeps running until the caller stops or destroys it.
bool startDummyJackServer (ChildProgram& server, const juce::String& serverName, int periodFrames,
                           juce::String& failure)
{
    // A host starved for a while by a loaded machine is waited for, not closed out: jackd's
    // half a second would halt the host's engine in the middle of a test.
    if (!server.start ({"jackd", "--no-realtime", "--name", serverName, "--timeout", "20000", "-d", "dummy",
                        "-r", "48000", "-p", juce::String (periodFrames)}))
    {
        failure = "cannot start jackd";
        return false;
    }

    // jack_wait gives up after 30 seconds, before the 40 allowed here, so its own words can get
    // into the failure text. jackd is checked last, because an answer is of no use if the server
    // has ended since.
    ChildProgram waitForServer;
    if (!waitForServer.start ({"jack_wait", "--wait", "--timeout", "30", "--server", serverName}) ||
        waitForServer.waitForExit (40000) != 0 || !server.isRunning())
    {
        failure = "the JACK server " + serverName + " did not answer: " + waitForServer.output();
        return false;
    }
    return true;
}

JalvHost::JalvHost()
    : connection (std::make_unique<XConnection>())
{
    // Shared by all instances: the first one in process 4242 is named skorvath-4242-1, the second
    // skorvath-4242-2.
    static std::atomic<int> made{0};
    serverName = "skorvath-" + juce::String (::getpid()) + "-" + juce::String (++made);
    folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("skorvath-jalv-" + juce::String (::getpid()) + "-" + juce::String (made.load()));
}

JalvHost::~JalvHost()
{
    // First, because jalv runs the plug-in from this folder, and because the maps and their lock
    // are declared after the child programs and so are destroyed before them: a reader still
    // running then would write into dead members.
    stop();
    folder.deleteRecursively();
}

// When a step fails, the programs already started stay up until stop() or the destructor, and
// describe() can still quote their output.
bool JalvHost::start (const std::map<juce::String, float>& startValues, bool withWindowManager,
                      bool withEditor)
{
    // A copy of the bundle in a folder without blanks, the only one of this product on the path.
    folder.deleteRecursively();
    const auto bundle = folder.getChildFile ("lv2/Skorvath2.lv2");
    if (!bundle.getParentDirectory().createDirectory() ||
        !juce::File (SKORVATH_LV2_BUNDLE).copyDirectoryTo (bundle))
    {
        failure = "cannot copy the bundle into " + bundle.getFullPathName();
        return false;
    }

    if (withWindowManager)
    {
        if (!windowManager.start ({"openbox", "--sm-disable"}))
        {
            failure = "cannot start openbox";
            return false;
        }
    }

    // Its own server: the name keeps runs apart.
    if (!startDummyJackServer (server, serverName, 256, failure))
        return false;

    // Into a pipe the C library writes in large blocks, which would hold reports back; stdbuf
    // makes it write line by line. It then replaces itself with jalv, so the child's pid is the
    // one jalv's windows carry.
    juce::StringArray arguments{"stdbuf",           "-oL", "-eL",     "jalv.gtk3", "-d",
                                "--print-controls", "-n",  serverName};
    for (const auto& [symbol, value] : startValues)
        arguments.addArray ({"-c", symbol + "=" + juce::String (value, 6)});
    if (!withEditor)
        arguments.add ("-g");
    arguments.add (pluginUri);

    // LV2_PATH replaces the default search path, so the system's folder has to be named again
    // beside the copied bundle.
    juce::StringPairArray environment;
    environment.set ("JACK_DEFAULT_SERVER", serverName);
    environment.set ("LV2_PATH", bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2");

    // A loaded display now and then refuses GTK's connection; jalv then ends at once, and a
    // second start is what a user would do.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The handler uses this object from the reader thread, so the object must outlive that
        // thread.
        if (!jalv.start (arguments, environment, [this] (const juce::String& line) { readLine (line); }))
        {
            failure = "cannot start jalv.gtk3";
            return false;
        }

        // Without the editor, jalv's own controls show once it runs the plug-in.
        const auto shown = [this, withEditor] {
            // Printed controls alone would prove too little, as jalv prints them before the first
            // block; a report shows that the plug-in has answered.
            return withEditor ? !pluginWindow().isEmpty()
                              : hostControlCount() > 0 && reportedParameterCount() > 0;
        };

        // Stops waiting as soon as jalv ends, so a failed start does not cost the full minute; the
        // second check tells the two outcomes apart.
        if (waitUntil ([&] { return shown() || !jalv.isRunning(); }, 60000) && jalv.isRunning())
            return true;

        // Only an ended jalv that named the display is tried again; one that runs without showing
        // anything is a failure at once.
        if (jalv.isRunning() || !jalv.output().contains ("Cannot open display"))
            break;
        // Joins the old reader: assigning a new thread over a joinable one would terminate the
        // program. The text is kept, so describe() covers both attempts.
        jalv.stop();
    }

    failure = withEditor ? "jalv.gtk3 showed no plug-in window" : "jalv.gtk3 ran no plug-in";
    return false;
}

// Empty when jalv is not running. The thread id leads each key, so threads sharing a name stay
// apart.
std::map<juce::String, long> JalvHost::threadWakeups() const
{
    std::map<juce::String, long> wakeups;
    const juce::File tasks ("/proc/" + juce::String (jalv.getPid()) + "/task");

    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim();
        // The status file has a voluntary and a nonvoluntary line, and both match: 120 and 3 give
        // 123.
        long count = 0;

        for (const auto& line :
             juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.contains ("ctxt_switches:"))
                count += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        wakeups[task.getFileName() + " " + name] = count;
    }

    return wakeups;
}

// jalv goes before the server it is a client of and the window manager that holds its window.
void JalvHost::stop()
{
    jalv.stop();
    server.stop();
    windowManager.stop();
}

// Runs on jalv's reader thread, one line at a time; inPluginReport and pendingSymbol carry the
// state from line to line.
void JalvHost::readLine (const juce::String& line)
{
    const std::lock_guard<std::mutex> guard (reportsLock);

    if (line.startsWith ("## "))
    {
        // Any other heading ends the plug-in's section, so messages in the opposite direction are
        // not counted as reports. A property still without its value is dropped, not paired with
        // one from the next message.
        inPluginReport = line.startsWith ("## Plugin => UI");
        pendingSymbol.clear();
        return;
    }

    // "symbol = value", as jalv prints its controls
    const auto symbol = line.upToFirstOccurrenceOf (" = ", false, false);
    const auto value = line.fromFirstOccurrenceOf (" = ", false, false).trim();

    // "preamp = 38.400000" passes and stores 38.4. A line without " = " leaves the value empty and
    // fails, and the character sets keep out log text that happens to contain an equals sign.
    if (symbol.isNotEmpty() && symbol.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_") &&
        value.isNotEmpty() && value.containsOnly ("-+.0123456789e"))
    {
        controls[symbol] = value.getFloatValue();
        return;
    }

    if (!inPluginReport)
        return;

    const auto trimmed = line.trim();
    if (trimmed.startsWith ("patch:property <"))
    {
        // From "patch:property <a:b:p000003> ;" this keeps what lies between the last colon and
        // the bracket: p000003.
        pendingSymbol =
            trimmed.fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf (">", false, false);
    }
    else if (trimmed.startsWith ("patch:value \"") && pendingSymbol.isNotEmpty())
    {
        // In a line such as patch:value "0.8"^^xsd:float the number ends at the closing quote.
        // Clearing the symbol afterwards lets a property count once only.
        values[pendingSymbol] = trimmed.fromFirstOccurrenceOf ("\"", false, false).getFloatValue();
        ++counts[pendingSymbol];
        pendingSymbol.clear();
    }
}

juce::Rectangle<int> JalvHost::hostWindow() const
{
    auto* display = connection->get();
    if (display == nullptr || jalv.getPid() <= 0)
        return {};
    // Hidden windows come back as empty rectangles with area 0, so they never replace the biggest.
    juce::Rectangle<int> biggest;
    for (auto w : windowsOfProcess (display, jalv.getPid()))
    {
        const auto area = onScreen (display, w);
        if (area.getWidth() * area.getHeight() > biggest.getWidth() * biggest.getHeight())
            biggest = area;
    }
    return biggest;
}

juce::Rectangle<int> JalvHost::pluginWindow() const
{
    auto* display = connection->get();
    if (display == nullptr || jalv.getPid() <= 0)
        return {};
    // A window can vanish between being listed and being asked about, and Xlib's default handler
    // ends the program on such an error.
    ignoreXErrors();
    // Below the first depth, 0, so the first shown child is taken whatever its size.
    int bestDepth = -1;
    juce::Rectangle<int> best;
    for (auto w : windowsOfProcess (display, jalv.getPid()))
        deepestShown (display, w, 0, bestDepth, best);
    // The editor is wide; GTK's own small windows (menus) are not it.
    return best.getWidth() >= 400 ? best : juce::Rectangle<int>();
}

// The window can be there before anything is painted in it, so colours are counted: 65 are enough,
// 64 are not. Its place is looked up anew on each try, as it may still move.
bool JalvHost::waitForDrawnEditor (int limitMilliseconds) const
{
    return waitUntil (
        [this]
        {
            const auto area = pluginWindow();
            return !area.isEmpty() && distinctColours (grabScreen (area)) > 64;
        },
        limitMilliseconds);
}

// On the plug-in's normalised scale, unlike hostControl(): a preamp started at 38.4 is read here
// as 0.8.
std::optional<float> JalvHost::reportedValue (const juce::String& symbol) const
{
    const std::lock_guard<std::mutex> guard (reportsLock);
    const auto found = values.find (symbol);
    return found != values.end() ? std::optional<float> (found->second) : std::nullopt;
}

int JalvHost::reportCount (const juce::String& symbol) const
{
    const std::lock_guard<std::mutex> guard (reportsLock);
    const auto found = counts.find (symbol);
    return found != counts.end() ? found->second : 0;
}

std::optional<float> JalvHost::hostControl (const juce::String& portSymbol) const
{
    const std::lock_guard<std::mutex> guard (reportsLock);
    const auto found = controls.find (portSymbol);
    return found != controls.end() ? std::optional<float> (found->second) : std::nullopt;
}

int JalvHost::hostControlCount() const
{
    const std::lock_guard<std::mutex> guard (reportsLock);
    return (int)controls.size();
}

// Counts different symbols, not messages: ten reports of one parameter still give 1.
int JalvHost::reportedParameterCount() const
{
    const std::lock_guard<std::mutex> guard (reportsLock);
    return (int)values.size();
}

// Take reportCount() before an action and pass it as after: with 3, only a fourth report can pass,
// so an old value that already fits does not. Only the latest value is tested, so one quickly
// overwritten may go unseen.
bool JalvHost::waitForReport (const juce::String& symbol, const std::function<bool (float)>& test, int after,
                              int limitMilliseconds) const
{
    return waitUntil (
        [&]
        {
            const auto value = reportedValue (symbol);
            return value.has_value() && reportCount (symbol) > after && test (*value);
        },
        limitMilliseconds);
}

bool JalvHost::waitUntil (const std::function<bool()>& condition, int limitMilliseconds) const
{
    return pumpUntil (condition, limitMilliseconds);
}

juce::File JalvHost::saveScreenshot (const juce::String& name) const
{
    return saveSnapshot (grabDisplay(), name);
}

namespace
{
// Every window of the display with its place and whether it is shown, for failure messages.
void describeTree (::Display* d, ::Window w, int depth, juce::String& out)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes (d, w, &attributes) == 0)
        return;
    char* name = nullptr;
    juce::String windowName;
    if (XFetchName (d, w, &name) != 0 && name != nullptr)
    {
        windowName = name;
        XFree (name);
    }
    // Unlike onScreen(), the position here is relative to the parent window. A pid of -1 marks a
    // window that names no process.
    out << juce::String::repeatedString ("  ", depth) << juce::String::toHexString ((juce::int64)w) << " \""
        << windowName << "\" pid " << juce::String (windowPid (d, w)) << " " << attributes.width << "x"
        << attributes.height << "+" << attributes.x << "+" << attributes.y
        << (attributes.map_state == IsViewable ? " shown" : " hidden") << "\n";
    // The root is depth 0, so windows down to depth 6 are listed.
    if (depth < 6)
        for (auto child : childrenOf (d, w))
            describeTree (d, child, depth + 1, out);
}
} // namespace

// Keeps the beginning of each text, so a long log loses its end. It also works without a display
// and after the programs have ended.
juce::String JalvHost::describe() const
{
    juce::String windows ("(no connection to the display)");
    if (auto* display = connection->get())
    {
        windows.clear();
        describeTree (display, DefaultRootWindow (display), 0, windows);
    }

    return "failure: " + failure + "\n-- jalv.gtk3 (server " + serverName + "):\n" +
           jalv.output().substring (0, 4000) + "\n-- jackd:\n" + server.output().substring (0, 2000) +
           "\n-- openbox:\n" + windowManager.output().substring (0, 1000) + "\n-- windows (jalv's pid " +
           juce::String (jalv.getPid()) + "):\n" + windows.substring (0, 4000);
}
} // namespace windowtest
