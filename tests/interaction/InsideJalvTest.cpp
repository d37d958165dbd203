// Not finished: the two cases below do not yet find the browser's field and the submenus on the
// screen reliably, so they are disabled until they do.
// The LV2 editor inside jalv.gtk3, whose GTK window embeds it as a foreign window, under a window
// manager that gives the focus to the window clicked, as on a musician's desktop: a search typed
// into the browser's field reaches it, and a click on an item of a submenu chooses it.

#include "RealHand.h"

#include "editor/EditorTestSupport.h"

#if defined(SKORVATH_LV2_BUNDLE)

namespace
{
using namespace realhand;

// Every state shown, to look at; a picture that could not be taken fails where it was asked for.
void snap (const juce::Image& image, const juce::String& name)
{
    EXPECT_TRUE (image.isValid()) << name;
    if (image.isValid())
        windowtest::saveSnapshot (image, name);
}

class InsideJalv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (windowtest::isolatedSharedRoot() == juce::File())
            GTEST_SKIP() << "no shared data folder of the test's own: " << windowtest::isolationError();
        if (!windowtest::hasDisplay())
        {
            // A run given a display that does not answer fails; only one without any is skipped.
            ASSERT_FALSE (windowtest::displayWasGiven()) << "DISPLAY names a display that does not answer";
            GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
        }
        windowtest::ignoreXErrors();
        windowtest::replaceInstalledSkins (EditorTest::builtSkins());

        // The window manager takes the focus for the host's window on every click into it.
        juce::String whyNot;
        ASSERT_TRUE (startWindowManager (windowManager, whyNot)) << whyNot;

        ASSERT_TRUE (writeSettings (home.folder, key));
        ASSERT_TRUE (reference.isShowing());
        host =
            makeJalvHost (home.folder, {reference.size().getWidth(), reference.size().getHeight()}, whyNot);
        ASSERT_NE (host, nullptr) << whyNot;
        juce::String error;
        ASSERT_TRUE (host->open (error)) << error;
        ASSERT_TRUE (
            host->runUntil ([&] { return windowtest::distinctColours (screen (reference.size())) > 64; }));
    }

    void TearDown() override
    {
        host.reset();
        if (windowManager.isRunning())
            windowManager.kill();
    }

    juce::Image screen (juce::Rectangle<int> editorArea)
    {
        return windowtest::grabScreen (editorArea + host->editorOnScreen().getPosition());
    }
    juce::Point<int> at (juce::Point<int> editorPoint)
    {
        return editorPoint + host->editorOnScreen().getPosition();
    }

    /** Waits until the area changes from the picture given. */
    bool changes (juce::Rectangle<int> area, const juce::Image& from)
    {
        return host->runUntil ([&] { return differingPixels (screen (area), from) > 10 * sameLook; });
    }

    const SkinKey key{".", "1180"};
    hosted::TemporaryHome home;
    Reference reference{key};
    juce::ChildProcess windowManager;
    std::unique_ptr<HostDriver> host;
};

Control controlNamed (const Reference& reference, const juce::String& name)
{
    for (const auto& c : reference.controls())
        if (c.name == name)
            return c;
    return {};
}
} // namespace

TEST_F (InsideJalv, DISABLED_ATextFieldClickedTakesTheKeys)
{
    const auto name = controlNamed (reference, "PresetName");
    const auto search = reference.searchField();
    ASSERT_FALSE (name.drawn.isEmpty());
    ASSERT_FALSE (search.isEmpty());

    // The browser docks under the skin: the editor grows.
    const auto skinHeight = host->editorOnScreen().getHeight();
    ASSERT_TRUE (press (*host, at (name.drawn.getCentre())));
    ASSERT_TRUE (host->runUntil ([&] { return host->editorOnScreen().getHeight() > skinHeight; }))
        << host->editorOnScreen().toString();
    ASSERT_TRUE (host->runUntil ([&] { return windowtest::distinctColours (screen (search)) > 2; }));
    const auto empty = screen (search);

    ASSERT_TRUE (press (*host, at (search.getCentre())));
    ASSERT_TRUE (windowtest::typeText ("crunch"));
    EXPECT_TRUE (changes (search, empty)) << "the typed search shows in the field";
    snap (screen (search.withLeft (0).withRight (reference.size().getWidth()).expanded (0, 200)),
          "jalv-search-typed");
}

TEST_F (InsideJalv, DISABLED_ASubmenuItemIsChosenByAClick)
{
    const auto settings = controlNamed (reference, "Settings");
    auto items = reference.settingsMenuItems();
    ASSERT_FALSE (settings.drawn.isEmpty());
    ASSERT_EQ (items.count ("GUI"), 1u);
    const auto gui = items["GUI"];
    const auto editorArea = reference.size();
    const auto light = screen (editorArea);

    ASSERT_TRUE (press (*host, at (settings.drawn.getCentre())));
    ASSERT_TRUE (changes (editorArea, light)) << "the menu opens";

    // Along an item to its submenu, which opens beside it: where the screen changed, its first
    // item level with the item, one item high each.
    const auto openSubmenu = [&] (juce::Rectangle<int> item) -> juce::Rectangle<int>
    {
        const auto before = screen (editorArea);
        moveTo (at (item.getCentre()));
        if (!changes (editorArea, before))
            return {};
        const auto after = screen (editorArea);
        juce::Rectangle<int> changed;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (after.getPixelAt (x, y) != before.getPixelAt (x, y) && !item.contains (x, y))
                    changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : changed.getUnion ({x, y, 1, 1});
        return changed;
    };

    const auto guiMenu = openSubmenu (gui);
    ASSERT_FALSE (guiMenu.isEmpty()) << "GUI opens its submenu";
    const juce::Rectangle<int> theme (guiMenu.getX() + 4, gui.getY(), guiMenu.getWidth() - 8,
                                      gui.getHeight());
    // The pointer goes along the item first, so it never crosses another one.
    moveTo (at ({guiMenu.getCentreX(), gui.getCentreY()}));
    const auto themeMenu = openSubmenu (theme);
    ASSERT_FALSE (themeMenu.isEmpty()) << "Theme opens its submenu";
    snap (screen (editorArea), "jalv-theme-menu");

    // Its second item is the dark theme.
    const juce::Point<int> dark (themeMenu.getCentreX(), gui.getCentreY() + gui.getHeight());
    moveTo (at ({themeMenu.getCentreX(), gui.getCentreY()}));
    moveTo (at (dark));
    const auto beforeClick = screen (editorArea);
    ASSERT_TRUE (press (*host, at (dark)));
    const auto brightness = [] (const juce::Image& image)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4, ++n)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return sum / juce::jmax (1, n);
    };
    EXPECT_TRUE (
        host->runUntil ([&] { return brightness (screen (editorArea)) < brightness (light) * 0.7; }, 10000))
        << "the click chose Dark: the editor turns dark";
    snap (screen (editorArea), "jalv-dark-chosen");
    juce::ignoreUnused (beforeClick);
}

#endif
