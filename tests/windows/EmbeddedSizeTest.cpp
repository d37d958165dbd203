#include "WindowTestSupport.h"

#include "editor/EmbeddedSize.h"

#include <X11/Xlib.h>

namespace
{
// A host on a display connection of its own, with a window of its own for the plug-in's window.
struct ForeignHost
{
    ForeignHost (int width, int height)
    {
        // A loaded display may refuse a connection now and then: asked again, it takes it.
        windowtest::pumpUntil ([this] { return (display = XOpenDisplay (nullptr)) != nullptr; }, 5000);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned)width,
                                      (unsigned)height, 0, 0, 0);
        // As an embedding host watches its own window for the plug-in's window being made.
        XSelectInput (display, window, SubstructureNotifyMask);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~ForeignHost()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    juce::Rectangle<int> sizeOf (::Window w) const
    {
        XWindowAttributes a{};
        return XGetWindowAttributes (display, w, &a) != 0 ? juce::Rectangle<int> (a.width, a.height)
                                                          : juce::Rectangle<int>();
    }

    // As a host that has just handled the creation of the plug-in's window.
    void watch (::Window child) const
    {
        XSelectInput (display, child, StructureNotifyMask);
        XSync (display, False);
    }

    // Every ConfigureNotify of the child that reached this host so far, in order: through the
    // child's own events, and through its own window's (a resize of the child reaches both).
    std::vector<juce::Rectangle<int>> toldSizes (::Window child) { return collect (child).told; }
    std::vector<juce::Rectangle<int>> toldAsParent (::Window child) { return collect (child).toldParent; }

    ForeignHost& collect (::Window child)
    {
        // What the checks sent is at the server when they return; the round trip brings it here.
        XSync (display, False);
        XEvent e;
        while (XCheckTypedEvent (display, ConfigureNotify, &e))
        {
            if (e.xconfigure.window != child)
                continue;
            auto& list = e.xconfigure.event == child ? told : toldParent;
            list.push_back ({e.xconfigure.width, e.xconfigure.height});
        }
        return *this;
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    std::vector<juce::Rectangle<int>> told, toldParent;
};

// The editor's window, a child of the host's window (or a top-level one without it).
struct EditorWindow : juce::Component
{
    EditorWindow (ForeignHost* host, int width, int height)
    {
        setOpaque (true);
        setSize (width, height);
        addToDesktop (0, host != nullptr ? (void*)host->window : nullptr);
        setVisible (true);
    }

    ~EditorWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::green); }

    ::Window handle() const { return (::Window) (juce::pointer_sized_uint)getPeer()->getNativeHandle(); }
};

class EmbeddedSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowtest::hasDisplay())
            GTEST_SKIP() << "no display: run under xvfb-run -a";
        windowtest::ignoreXErrors();
    }

    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

// The host asked for the window's events only after the window had its size: told once more, it
// hears the size, and once its window has it the checks end.
TEST_F (EmbeddedSizeTest, AHostThatWatchesTooLateHearsTheEditorsSize)
{
    ForeignHost host (1, 1);
    ASSERT_NE (host.display, nullptr);
    EditorWindow editor (&host, 300, 200);
    const auto child = editor.handle();
    ASSERT_TRUE (
        windowtest::pumpUntil ([&] { return host.sizeOf (child) == juce::Rectangle<int> (300, 200); }));

    host.watch (child);
    EXPECT_TRUE (host.toldSizes (child).empty()) << "the resize came before the host watched";
    host.toldParent.clear();

    EmbeddedSize size (editor, true);
    size.arm();
    EXPECT_TRUE (size.tick()) << "the first tick compares";
    const auto told = host.toldSizes (child);
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told.front(), juce::Rectangle<int> (300, 200));
    // Also as a resize reaches the watchers of the parent: one that has not handled the window's
    // creation yet is woken by it.
    EXPECT_EQ (host.toldAsParent (child), told);

    // The host follows: its window takes the editor's size, and nothing more is sent.
    XResizeWindow (host.display, host.window, 300, 200);
    XSync (host.display, False);
    for (int i = 0; i < EmbeddedSize::longestInterval && size.isArmed(); ++i)
        EXPECT_FALSE (size.tick());
    EXPECT_FALSE (size.isArmed()) << "the next comparison ends it";
    EXPECT_EQ (host.toldSizes (child).size(), 1u);
}

// A host that never follows is told a bounded number of times per change of the editor, at
// growing intervals.
TEST_F (EmbeddedSizeTest, AHostThatNeverFollowsIsToldABoundedNumberOfTimes)
{
    ForeignHost host (1, 1);
    ASSERT_NE (host.display, nullptr);
    EditorWindow editor (&host, 300, 200);
    const auto child = editor.handle();
    ASSERT_TRUE (
        windowtest::pumpUntil ([&] { return host.sizeOf (child) == juce::Rectangle<int> (300, 200); }));
    host.watch (child);

    EmbeddedSize size (editor, true);
    size.arm();
    std::vector<int> sentAt;
    for (int i = 0; i < EmbeddedSize::ticksPerChange * 2; ++i)
    {
        if (size.tick())
            sentAt.push_back (i);
    }
    EXPECT_FALSE (size.isArmed());
    ASSERT_GT (sentAt.size(), 2u) << "told again while the host does not follow";
    EXPECT_LT (sentAt.back(), EmbeddedSize::ticksPerChange);
    EXPECT_LE ((int)sentAt.size(), EmbeddedSize::ticksPerChange / EmbeddedSize::longestInterval + 8)
        << "at growing intervals, not on every tick";
    EXPECT_EQ (sentAt[1] - sentAt[0], 2);
    EXPECT_EQ (sentAt.back() - sentAt[sentAt.size() - 2], EmbeddedSize::longestInterval);
    EXPECT_EQ (host.toldSizes (child).size(), sentAt.size());

    size.arm();
    EXPECT_TRUE (size.tick()) << "a new change starts again";
}

// Nothing is sent where the host's window already holds the editor, where the editor's window is
// a top-level one, or where the format embeds nothing.
TEST_F (EmbeddedSizeTest, NothingIsSentWhenTheSizesAgreeOrNothingEmbeds)
{
    struct Case
    {
        const char* name;
        int parentWidth, parentHeight; // 0: a top-level window of its own
        bool embedded;
    };
    const Case cases[]{
        {"parent as large", 300, 200, true},
        {"parent larger", 640, 480, true},
        {"top-level window", 0, 0, true},
        {"not an embedding format", 1, 1, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ForeignHost host (juce::jmax (1, c.parentWidth), juce::jmax (1, c.parentHeight));
        ASSERT_NE (host.display, nullptr);
        EditorWindow editor (c.parentWidth > 0 ? &host : nullptr, 300, 200);
        const auto child = editor.handle();
        ASSERT_TRUE (
            windowtest::pumpUntil ([&] { return host.sizeOf (child) == juce::Rectangle<int> (300, 200); }));
        host.watch (child);

        EmbeddedSize size (editor, c.embedded);
        size.arm();
        EXPECT_FALSE (size.tick());
        EXPECT_FALSE (size.isArmed()) << "the first comparison ends it";
        EXPECT_TRUE (host.toldSizes (child).empty());
    }
}
