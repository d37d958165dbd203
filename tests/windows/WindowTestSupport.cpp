/*
 * Gives the window tests their eyes and hands on an X display, and a private /opt and /dev/shm to
 * run in. The mounts are made by a static object before main and undone by its destructor. The
 * screen functions each open a connection of their own and return an empty result or false when
 * there is none. Input goes through the XTEST extension as if from a real mouse and keyboard, and
 * pumpUntil then runs the message loop until the effect shows, since sent input is not yet handled
 * input.
 */
#include "WindowTestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/HostedPlugin.h"
#include "support/Snapshot.h"

namespace
{
// Set up before main, while the program has one thread: a mount namespace may only be
// entered then.
struct SharedRootIsolation
{
    // A folder that is not empty means /opt is bound to it; otherwise error says which step
    // failed. An empty sharedMemory only means that /dev/shm was left as it was, which is not
    // reported as an error.
    std::string folder, error, sharedMemory;

    // A user without the right to mount gets it inside a user namespace of its own, in
    // which it is root (where the system allows such namespaces).
    static bool enterMountNamespace()
    {
        if (unshare (CLONE_NEWNS) == 0)
            return true;

        // The ids are read before unshare: inside a new user namespace that has no maps yet,
        // getuid and getgid give the overflow id instead of the real one.
        const auto uid = getuid();
        const auto gid = getgid();
        if (unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;

        const auto write = [] (const char* path, const std::string& text)
        {
            auto* f = std::fopen (path, "w");
            if (f == nullptr)
                return false;
            // The text is buffered, so a refusal by the kernel may only show when fclose flushes
            // it. Both results count.
            const bool ok = std::fputs (text.c_str(), f) >= 0;
            return std::fclose (f) == 0 && ok;
        };
        // The order matters: without privileges the kernel accepts a gid_map only after setgroups
        // is denied. For uid 1000 the map reads "0 1000 1", so that one outside id becomes root
        // inside.
        return write ("/proc/self/setgroups", "deny") &&
               write ("/proc/self/uid_map", "0 " + std::to_string (uid) + " 1") &&
               write ("/proc/self/gid_map", "0 " + std::to_string (gid) + " 1");
    }

    SharedRootIsolation()
    {
        char pattern[] = "/tmp/skorvath-shared-XXXXXX";

        if (mkdtemp (pattern) == nullptr)
        {
            error = "no temporary folder";
            return;
        }

        const std::string made = pattern;
        // The marker is made before the bind, so that finding it under /opt proves the bind shows
        // this folder.
        const std::string marker = made + "/.isolated";

        if (auto* f = std::fopen (marker.c_str(), "w"))
            std::fclose (f);

        // Each step runs only if the one before it worked. The mounts are made private,
        // recursively, before anything is bound, because a shared mount would pass the bind on to
        // the rest of the system. Only when the marker shows through /opt is folder set, and the
        // rest of the class goes by that.
        if (!enterMountNamespace())
            error = std::string ("no mount namespace: ") + std::strerror (errno);
        else if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            error = std::string ("mounts not private: ") + std::strerror (errno);
        else if (mount (made.c_str(), "/opt", nullptr, MS_BIND, nullptr) != 0)
            error = std::string ("no bind mount: ") + std::strerror (errno);
        else if (access ("/opt/.isolated", F_OK) != 0)
            error = "the bound folder does not show";
        else
            folder = made;

        // The marker has done its work, and the tests should start with an empty shared folder.
        if (!folder.empty())
            std::remove (marker.c_str());

        // JACK keeps its servers' registry and sockets in /dev/shm, and takes only a few servers
        // per registry: a folder of this program's own there keeps the test hosts' servers apart
        // from every other run, and from what a run that was killed left behind.
        char shmPattern[] = "/tmp/skorvath-shm-XXXXXX";
        if (!folder.empty() && mkdtemp (shmPattern) != nullptr)
        {
            // The name is kept only when the bind holds, so the destructor never unmounts a
            // /dev/shm that is not its own. Otherwise the unused folder is removed at once.
            if (mount (shmPattern, "/dev/shm", nullptr, MS_BIND, nullptr) == 0)
                sharedMemory = shmPattern;
            else
                rmdir (shmPattern);
        }
    }

    ~SharedRootIsolation()
    {
        // The binds are undone in the reverse of the order they were made, each before its folder
        // is deleted.
        if (!sharedMemory.empty())
        {
            umount ("/dev/shm");
            juce::File (sharedMemory).deleteRecursively();
        }
        if (!folder.empty())
        {
            umount ("/opt");
            juce::File (folder).deleteRecursively();
        }
    }
};

SharedRootIsolation isolation;

juce::Colour pixelColour (XImage* image, int x, int y)
{
    const auto p = XGetPixel (image, x, y);
    // The shifts fit the usual masks 0xff0000, 0xff00 and 0xff: a pixel of 0x336699 gives red
    // 0x33, green 0x66 and blue 0x99.
    return juce::Colour ((juce::uint8) ((p & image->red_mask) >> 16),
                         (juce::uint8) ((p & image->green_mask) >> 8), (juce::uint8) (p & image->blue_mask));
}

// Closes the connection on every way out of a function. The display is null when no server
// answers, so users check it before any other Xlib call.
struct DisplayConnection
{
    ::Display* display = XOpenDisplay (nullptr);
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

// A window's name, or empty when it has none; whether it has one goes to hasName.
juce::String windowNameOf (::Display* d, Window window, bool* hasName = nullptr)
{
    char* name = nullptr;
    // Xlib allocates the name, so it is copied into a String and then freed with XFree.
    const bool named = XFetchName (d, window, &name) != 0 && name != nullptr;
    const juce::String windowName (named ? name : "");
    if (name != nullptr)
        XFree (name);
    if (hasName != nullptr)
        *hasName = named;
    return windowName;
}

// Calls visit with each shown child of the window and its attributes.
template <typename Visit> void forEachShownChild (::Display* d, Window window, Visit&& visit)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // A window may vanish between the query and this call; a result of 0 then skips it.
        // IsViewable also requires that all its ancestors are mapped.
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            visit (children[i], attributes);
    }

    if (children != nullptr)
        XFree (children);
}

// The root's children that are shown, with their names (empty when they have none).
void collectWindows (::Display* d, std::vector<windowtest::ScreenWindow>& out)
{
    forEachShownChild (
        d, DefaultRootWindow (d),
        [&] (Window child, const XWindowAttributes& attributes)
        {
            // Attributes give a position relative to the parent. The parent here is the root, so
            // it is already a place on the screen.
            out.push_back (
                {windowNameOf (d, child), {attributes.x, attributes.y, attributes.width, attributes.height}});
        });
}

// Every shown window below this one whose name holds the text, placed on the screen.
void collectNamedWindows (::Display* d, Window window, const juce::String& text,
                          std::vector<windowtest::ScreenWindow>& out)
{
    forEachShownChild (
        d, window,
        [&] (Window child, const XWindowAttributes& attributes)
        {
            // Keeps windows without a name out even when the text is empty, which any string
            // contains.
            bool named = false;
            const auto windowName = windowNameOf (d, child, &named);
            int x = 0, y = 0;
            Window below;
            // A nested window's own x and y count from its parent, such as a window manager's
            // frame, so its origin is translated to the root.
            if (named && windowName.contains (text) &&
                XTranslateCoordinates (d, child, DefaultRootWindow (d), 0, 0, &x, &y, &below) != 0)
                out.push_back ({windowName, {x, y, attributes.width, attributes.height}});

            // The search goes on below a match too, so a named child of a matching window is
            // listed as well. Nothing below a hidden window is visited.
            collectNamedWindows (d, child, text, out);
        });
}
} // namespace

namespace windowtest
{
juce::File isolatedSharedRoot()
{
    // This is the folder's own path under /tmp; what is put there appears under /opt to this
    // process. An empty File means the isolation failed.
    return isolation.folder.empty() ? juce::File() : juce::File (isolation.folder);
}

juce::String isolationError()
{
    return isolation.error;
}

void ignoreXErrors()
{
    // Xlib's default handler ends the process on an error, and a window that closes between two
    // calls is enough to cause one. With this handler the calls report failure through their
    // results instead. It applies to the whole process.
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
}

bool hasDisplay()
{
    DisplayConnection d;
    return d.display != nullptr;
}

bool displayWasGiven()
{
    // Looks only at the variable and does not connect, so a caller can tell a display that does
    // not answer from one that was never given.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    DisplayConnection d;
    if (d.display == nullptr || area.isEmpty())
        return {};

    XSync (d.display, False);
    // Reading from the root takes in whatever windows cover the area. The area must lie within the
    // screen: otherwise the server answers with an error, and the image is null once ignoreXErrors
    // is in force.
    auto* image =
        XGetImage (d.display, DefaultRootWindow (d.display), area.getX(), area.getY(),
                   (unsigned int)area.getWidth(), (unsigned int)area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    juce::Image out (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            out.setPixelAt (x, y, pixelColour (image, x, y));

    XDestroyImage (image);
    return out;
}

juce::Image grabDisplay()
{
    DisplayConnection d;
    if (d.display == nullptr)
        return {};
    const auto screen = DefaultScreen (d.display);
    return grabScreen ({0, 0, DisplayWidth (d.display, screen), DisplayHeight (d.display, screen)});
}

std::vector<ScreenWindow> findWindows()
{
    std::vector<ScreenWindow> found;
    DisplayConnection d;
    if (d.display != nullptr)
        collectWindows (d.display, found);
    return found;
}

std::vector<ScreenWindow> findWindowsNamed (const juce::String& nameContains)
{
    std::vector<ScreenWindow> found;
    DisplayConnection d;
    if (d.display != nullptr)
        collectNamedWindows (d.display, DefaultRootWindow (d.display), nameContains, found);
    return found;
}

juce::String focusedWindowName()
{
    DisplayConnection d;
    if (d.display == nullptr)
        return {};
    Window window = None;
    int revert = 0;
    XGetInputFocus (d.display, &window, &revert);
    const auto rootWindow = DefaultRootWindow (d.display);

    // The focus may sit on a nameless inner window, so the search climbs through the parents to
    // the first one with a name. None and PointerRoot are special values, not windows that could
    // be queried.
    while (window != None && window != PointerRoot && window != rootWindow)
    {
        bool named = false;
        if (const auto windowName = windowNameOf (d.display, window, &named); named)
            return windowName;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d.display, window, &root, &parent, &children, &count) == 0)
            return {};
        // Only the parent is wanted, but the list of children comes with it and must be freed.
        if (children != nullptr)
            XFree (children);
        window = parent;
    }
    return {};
}

int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    // Reads every third pixel both ways, so a 300 by 300 image takes 10,000 reads. A colour found
    // only between those points is missed.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int)colours.size();
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images that cannot be compared count as wholly different: 100 by 50 against 80 by 50 gives
    // 5000. The result is at least 1, even for two empty images.
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight(), 1);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The channel that differs most decides, and it must differ by more than 40: grey 100
            // against 140 is the same, against 141 it differs.
            const int d =
                juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                            std::abs (p.getBlue() - q.getBlue()));
            differing += d > 40 ? 1 : 0;
        }
    return differing;
}

double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4, ++n)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    // An empty image has no samples; dividing by at least 1 makes its brightness 0.
    return sum / juce::jmax (1, n);
}

bool pumpUntil (const std::function<bool()>& done, int limitMilliseconds)
{
    const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32)limitMilliseconds;
    // The condition is tested before the time, so it runs at least once even with a limit of 0. A
    // slow condition is not interrupted and can overrun the limit.
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > limit)
            return false;
        // Editors in this process draw and take input through these messages; merely sleeping
        // would keep the awaited change from happening.
        hosted::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
    return true;
}

namespace
{
bool withTestExtension (const std::function<void (::Display*)>& send)
{
    DisplayConnection d;
    int event, error, major, minor;
    if (d.display == nullptr || !XTestQueryExtension (d.display, &event, &error, &major, &minor))
        return false;
    send (d.display);
    // Waits until the server has processed the events. The program they are meant for may still
    // have to handle them, so a caller waits for the effect itself.
    XSync (d.display, False);
    return true;
}

bool sendKey (::Display* display, KeySym symbol)
{
    // A code of 0 means no key on the current keyboard map has this symbol. Shift is not added, so
    // a symbol that needs it would arrive as the key's plain one.
    const auto code = XKeysymToKeycode (display, symbol);
    if (code == 0)
        return false;
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    return true;
}
} // namespace

bool clickAt (juce::Point<int> screenPosition, int clicks)
{
    return withTestExtension (
        [&] (::Display* display)
        {
            // The pointer moves first, because a button event happens wherever the pointer is; -1
            // means the screen it is on. Several clicks follow each other without a delay, so two
            // of them can count as a double click.
            XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
            for (int i = 0; i < clicks; ++i)
            {
                XTestFakeButtonEvent (display, Button1, True, CurrentTime);
                XTestFakeButtonEvent (display, Button1, False, CurrentTime);
            }
        });
}

bool dragFrom (juce::Point<int> from, juce::Point<int> to, int moves)
{
    return withTestExtension (
        [&] (::Display* display)
        {
            XTestFakeMotionEvent (display, -1, from.x, from.y, CurrentTime);
            XTestFakeButtonEvent (display, Button1, True, CurrentTime);
            // Each move is its own event, a few milliseconds apart, as a hand's are.
            for (int i = 1; i <= moves; ++i)
            {
                // Each point is worked out from the start, multiplying before dividing, so
                // rounding does not add up: the third of 10 moves over 60 pixels is at 18.
                const auto at = from + (to - from) * i / juce::jmax (1, moves);
                XTestFakeMotionEvent (display, -1, at.x, at.y, 8);
            }
            // Makes sure the drag ends exactly at its target, also when moves is 0 and the loop
            // did nothing.
            XTestFakeMotionEvent (display, -1, to.x, to.y, 8);
            XTestFakeButtonEvent (display, Button1, False, 8);
        });
}

bool pressAndHoldAt (juce::Point<int> screenPosition, int milliseconds)
{
    // Press and release are sent separately so that the message loop can run between them; an
    // editor in this process could not react to the held button otherwise.
    const bool pressed = withTestExtension (
        [&] (::Display* display)
        {
            XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
            XTestFakeButtonEvent (display, Button1, True, CurrentTime);
        });
    if (!pressed)
        return false;
    // The hold is part of the input, not a wait for a result.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    // The limit is a second longer than the hold, so it is the condition that ends the wait.
    pumpUntil ([until] { return juce::Time::getMillisecondCounter() >= until; }, milliseconds + 1000);
    return withTestExtension ([] (::Display* display)
                              { XTestFakeButtonEvent (display, Button1, False, CurrentTime); });
}

bool typeText (const juce::String& asciiText)
{
    bool typed = true;
    const bool sent = withTestExtension (
        [&] (::Display* display)
        {
            for (auto c : asciiText)
            {
                // Lower-case letters, digits and spaces only: each is a key of its own, without Shift.
                const bool plain = c == ' ' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                const char name[2] = {(char)c, 0};
                // A character that is not plain is not sent and makes the result false, but the
                // ones after it are still typed. The old value of typed stands last so that it
                // cannot stop sendKey from being called.
                typed = plain && sendKey (display, XStringToKeysym (c == ' ' ? "space" : name)) && typed;
            }
        });
    return sent && typed;
}

bool pressKey (const char* keySymbolName, const char* heldKeySymbolName)
{
    bool pressed = false;
    return withTestExtension (
               [&] (::Display* display)
               {
                   const auto held = heldKeySymbolName != nullptr
                                         ? XKeysymToKeycode (display, XStringToKeysym (heldKeySymbolName))
                                         : 0;
                   // If the key to hold is not on the keyboard, nothing is sent: the other key
                   // alone would mean something else, such as a plain s instead of Ctrl+S.
                   if (heldKeySymbolName != nullptr && held == 0)
                       return;
                   if (held != 0)
                       XTestFakeKeyEvent (display, held, True, CurrentTime);
                   pressed = sendKey (display, XStringToKeysym (keySymbolName));
                   // Released even when the main key could not be sent, or it would stay down and
                   // change all later input.
                   if (held != 0)
                       XTestFakeKeyEvent (display, held, False, CurrentTime);
               }) &&
           pressed;
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFileIn ("windows", name + ".png");
    writeSnapshotPng (image, file);
    return file;
}
} // namespace windowtest
