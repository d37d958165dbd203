// The room a host's window has on its display, and the docked preset browser within it: the
// browser never takes the window past the bottom of the display.

#include "EditorTestSupport.h"

#include "editor/PresetBar.h"
#include "editor/WindowRoom.h"

using namespace EditorTest;

TEST (WindowRoom, AWindowFitsWithItsFrameAndGrowsDownToTheDisplaysBottom)
{
    WindowRoom room;
    EXPECT_TRUE (room.fits (100000, 100000)) << "nothing known: everything fits";

    room.display = {0, 40, 1920, 1040}; // a panel of 40 lines at the top
    room.editor = {100, 130, 1180, 560};
    room.frame = {50, 2, 10, 2}; // title and tool bar above, a status bar below

    EXPECT_TRUE (room.fits (1916, 980));
    EXPECT_FALSE (room.fits (1917, 980));
    EXPECT_FALSE (room.fits (1916, 981));
    EXPECT_EQ (room.roomBelow(), 1080 - 10 - 690);

    room.editor = {};
    EXPECT_GT (room.roomBelow(), 100000) << "not shown: nothing to keep on screen";
}

// The browser opens below the skin as high as the skin where the display has the room, within
// the room below the window where it has less, and over the skin's lower part where even its
// least height would not fit: its buttons stay on the display.
TEST (WindowRoom, TheDockedBrowserKeepsItsButtonsOnTheDisplay)
{
    struct Case
    {
        const char* what;
        int displayHeight;
        int browserTop, browserHeight;
    };

    // The 100 % skin, 560 high, shown with its top 90 lines down a display; 30 of them its
    // window's title bar.
    const std::vector<Case> cases{
        {"a tall display", 1600, 560, 560}, {"1080 lines", 1080, 560, 420},   {"900 lines", 900, 560, 240},
        {"768 lines", 768, 438, 240},       {"no room below", 650, 320, 240},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance;
        auto& editor = instance.editor();
        instance.open();
        ASSERT_TRUE (instance.settle());
        ASSERT_EQ (editor.getSkinHeight(), 560);
        editor.windowRoomOverride = [&c, &editor]
        {
            WindowRoom room;
            room.display = {0, 0, 1920, c.displayHeight};
            room.editor = editor.getLocalBounds().withPosition (0, 90);
            room.frame = {30, 0, 0, 0};
            return room;
        };

        auto* browser = editor.getContentBrowser (0);
        ASSERT_NE (browser, nullptr);
        editor.presetActionRequested (editor.getPresetNameDisplay(), PresetAction::browse);
        ASSERT_TRUE (browser->isOpen());

        EXPECT_EQ (editor.getBrowserArea(), juce::Rectangle<int> (0, c.browserTop, 1180, c.browserHeight));
        EXPECT_EQ (editor.getHeight(), juce::jmax (560, c.browserTop + c.browserHeight));
        EXPECT_LE (90 + editor.getHeight(), c.displayHeight) << "the window ends on the display";

        // The browser's buttons lie inside it, and so on the display.
        const auto buttons = editor.getLocalArea (browser, browser->okButton.getBounds())
                                 .getUnion (editor.getLocalArea (browser, browser->cancelButton.getBounds()));
        EXPECT_TRUE (editor.getBrowserArea().contains (buttons)) << buttons.toString();
        EXPECT_TRUE (editor.getLocalBounds().contains (buttons));

        if (juce::String (c.what) == "no room below")
            saveSnapshot (dialogtest::snapshotOf (editor), "docked-browser-over-the-skin");

        browser->close (false);
        runMessageLoop();
        EXPECT_EQ (editor.getHeight(), 560) << "back to the skin";
    }
}
