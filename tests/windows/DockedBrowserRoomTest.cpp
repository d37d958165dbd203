// The docked browser opened from a window low on the display: the window moves up so that the
// browser fits below the skin without covering it, and moves back when the browser closes.

#include "WindowTestSupport.h"

#include "browser/ContentBrowser.h"
#include "editor/EditorTestSupport.h"

namespace
{
using namespace windowtest;

// Opens the docked browser with a real click on the preset name while the window stands too low
// for it, and judges the result by pictures grabbed from the display. SetUp has to leave a
// settled, showing editor before the test can use it. The reference picture of the skin is taken
// before the click, because the same picture is looked for afterwards at the place the window has
// moved to. Cancelling the browser must then restore the first bounds exactly.
class DockedBrowserRoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
        {
            ASSERT_FALSE (displayWasGiven()) << "DISPLAY names a display that does not answer";
            GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
        }
        ignoreXErrors();
        window = std::make_unique<HostWindow> (*instance.processor);
        auto& editor = instance.editor();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getRootPanel() != nullptr && editor.isShowing(); }));
        ASSERT_TRUE (instance.settle());
    }

    // The window was built on the instance's processor, so it goes while the instance is still
    // alive.
    void TearDown() override { window.reset(); }

    EditorTest::Instance instance;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F (DockedBrowserRoom, TheWindowMovesUpSoTheBrowserNeverCoversTheSkin)
{
    auto& editor = instance.editor();
    auto* name = instance.widget ("PresetName");
    auto* browser = editor.getContentBrowser (0);
    ASSERT_NE (name, nullptr);
    ASSERT_NE (browser, nullptr);
    const int skinHeight = editor.getSkinHeight();
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // 100 lines left below the window: less than the browser's least height.
    const int low = display.getBottom() - skinHeight - 100;
    // With a display ending at 1080 and a skin 560 high, low is 420: the skin ends at 980, 100
    // above the edge.
    window->setTopLeftPosition (0, low);
    ASSERT_TRUE (pumpUntil ([&] { return editor.getScreenBounds().getY() == low; }));
    const auto skinArea = editor.getScreenBounds();
    // More than 64 colours show that the skin has been drawn; a window still blank would make a
    // useless reference.
    ASSERT_TRUE (pumpUntil ([&] { return distinctColours (grabScreen (skinArea)) > 64; }));
    const auto skin = grabScreen (skinArea);

    ASSERT_TRUE (clickAt (name->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return browser->isOpen() && browser->isShowing(); }));
    ASSERT_TRUE (pumpUntil ([&] { return window->getScreenBounds().getBottom() <= display.getBottom(); }))
        << "the window ends on the display: " << window->getScreenBounds().toString();

    EXPECT_EQ (editor.getBrowserArea().getY(), skinHeight) << "below the skin, not over it";
    EXPECT_EQ (editor.getHeight(), skinHeight + editor.getBrowserArea().getHeight());
    EXPECT_LT (window->getScreenBounds().getY(), low) << "moved up";
    // The editor is now taller by the browser, so the area is cut to the skin's height to match
    // the reference in size.
    const auto moved = editor.getScreenBounds().withHeight (skinHeight);
    ASSERT_TRUE (pumpUntil ([&] { return differingPixels (grabScreen (moved), skin) <= 16; }))
        << "the skin is shown whole; differing pixels " << differingPixels (grabScreen (moved), skin);
    EXPECT_TRUE (pumpUntil ([&] { return distinctColours (grabScreen (browser->getScreenBounds())) > 64; }))
        << "the browser is drawn below the skin";
    saveSnapshot (grabScreen (editor.getScreenBounds()), "docked-browser-moved-up");

    ASSERT_TRUE (clickAt (browser->cancelButton.getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return !browser->isOpen(); }));
    EXPECT_TRUE (pumpUntil ([&] { return editor.getScreenBounds() == skinArea; }))
        << "back where it was: " << editor.getScreenBounds().toString();
}
