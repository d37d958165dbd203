#include "HandTest.h"

#include "editor/EditorTestSupport.h"

namespace realhand
{
namespace
{
constexpr int screenWidth = 1920, screenHeight = 1200;

// The built skins and the factory presets where the bundles look for them, once per program.
void installContent()
{
    static const bool installed = []
    {
        windowtest::replaceInstalledSkins (EditorTest::builtSkins());
#ifdef SKORVATH_FACTORY_PACKAGE
        const auto presets =
            windowtest::isolatedSharedRoot().getChildFile ("Kelvra Group/Skorvath 2/Presets");
        presets.deleteRecursively();
        presets.createDirectory();
        const juce::File package (SKORVATH_FACTORY_PACKAGE);
        package.copyFileTo (presets.getChildFile (package.getFileName()));
#endif
        return true;
    }();
    juce::ignoreUnused (installed);
}

// The bounding box of the pixels that differ between two pictures of one area, leaving out the
// areas given.
juce::Rectangle<int> changedOutside (const juce::Image& before, const juce::Image& after,
                                     const juce::RectangleList<int>& leftOut)
{
    juce::Rectangle<int> changed;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (!leftOut.containsPoint ({x, y}) && after.getPixelAt (x, y) != before.getPixelAt (x, y))
                changed =
                    changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({x, y, 1, 1});
    return changed;
}
} // namespace

//==============================================================================
void HandTest::SetUp()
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
    installContent();

    // The window manager takes the focus for the window clicked.
    juce::String whyNot;
    ASSERT_TRUE (startWindowManager (windowManager, whyNot)) << whyNot;
}

void HandTest::TearDown()
{
    closeHost();
    if (windowManager.isRunning())
        windowManager.kill();
}

void HandTest::openHost (HostKind hostKind, const SkinKey& skin)
{
    closeHost();
    if (hostKind == HostKind::jalv && runsSanitized())
        GTEST_SKIP()
            << "jalv.gtk3 does not start with the sanitizer's runtime preloaded; the plain build's run "
               "shows the editor in it";
    kind = hostKind;
    key = skin;
    reference = std::make_unique<Reference> (key);
    ASSERT_TRUE (reference->isShowing()) << key.toString();
    skinSize = reference->size();
    ASSERT_TRUE (writeSettings (home.folder, key));

    // The pointer away from where the editor opens, so that nothing shows under it.
    moveTo ({screenWidth - 1, screenHeight - 1});

    juce::String error;
    if (kind == HostKind::jalv)
    {
        host = makeJalvHost (home.folder, {skinSize.getWidth(), skinSize.getHeight()}, error);
        ASSERT_NE (host, nullptr) << error;
    }
    else
    {
        host = makeEmbeddedVst3Host (home.folder);
    }

    ASSERT_TRUE (host->open (error)) << error;
    ASSERT_TRUE (
        host->runUntil ([&] { return host->editorOnScreen().getWidth() == skinSize.getWidth(); }, 30000))
        << host->editorOnScreen().toString();
    ASSERT_TRUE (
        host->runUntil ([&] { return windowtest::distinctColours (screen (skinSize)) > 64; }, 30000));
    waitUntilStill (skinSize);

    textsAtOpen.clear();
    for (const auto& control : reference->controls())
        if (auto t = host->parameterText (control.parameter))
            textsAtOpen[control.parameter] = *t;
}

void HandTest::closeHost()
{
    host.reset();
    reference.reset();
}

std::vector<SkinKey> HandTest::skinsThatFit()
{
    std::vector<SkinKey> keys;
    for (const juce::String theme : {".", "Dark"})
        for (const juce::String name : {"1180", "1475", "2360"})
        {
            const SkinKey key (theme, name);
            Reference reference (key);
            const auto size = reference.size();
            if (reference.isShowing() && size.getWidth() <= screenWidth && size.getHeight() <= screenHeight)
                keys.push_back (key);
        }
    return keys;
}

//==============================================================================
juce::Image HandTest::screen (juce::Rectangle<int> area)
{
    return windowtest::grabScreen (area + host->editorOnScreen().getPosition());
}

juce::Point<int> HandTest::at (juce::Point<int> editorPoint)
{
    return editorPoint + host->editorOnScreen().getPosition();
}

juce::Rectangle<int> HandTest::editorArea()
{
    return host->editorOnScreen().withZeroOrigin();
}

bool HandTest::changes (juce::Rectangle<int> area, const juce::Image& from, int pixels)
{
    if (!host->runUntil ([&] { return differingPixels (screen (area), from) > pixels; }))
        return false;
    waitUntilStill (area);
    return true;
}

void HandTest::waitUntilStill (juce::Rectangle<int> area)
{
    auto last = screen (area);
    auto since = juce::Time::getMillisecondCounter();
    host->runUntil (
        [&]
        {
            auto now = screen (area);
            if (differingPixels (now, last) > 0)
            {
                last = now;
                since = juce::Time::getMillisecondCounter();
            }
            return juce::Time::getMillisecondCounter() - since >= 100;
        });
}

int HandTest::waitForLook (const Control& control, const juce::Image& look)
{
    host->runUntil ([&] { return differingPixels (screen (control.drawn), look) <= sameLook; });
    return differingPixels (screen (control.drawn), look);
}

int HandTest::differingAround (const Control& control, const juce::Image& before)
{
    const auto now = screen (skinSize);
    if (now.getBounds() != before.getBounds())
        return now.getWidth() * now.getHeight();
    int differing = 0;
    for (int y = 0; y < now.getHeight(); ++y)
        for (int x = 0; x < now.getWidth(); ++x)
            if (!control.drawn.contains (x, y) && now.getPixelAt (x, y) != before.getPixelAt (x, y))
                ++differing;
    return differing;
}

juce::String HandTest::text (const juce::String& parameter)
{
    return host->parameterText (parameter).value_or ("?");
}

juce::String HandTest::waitForText (const juce::String& parameter, const juce::String& wanted)
{
    host->runUntil ([&] { return text (parameter) == wanted; });
    return text (parameter);
}

bool HandTest::hostTellsParameters()
{
    return host->parameterText ("Dynamics").has_value();
}

Control HandTest::controlNamed (const juce::String& name) const
{
    for (const auto& c : reference->controls())
        if (c.name == name)
            return c;
    return {};
}

juce::String HandTest::snapshotName (const juce::String& what) const
{
    return juce::String (kind == HostKind::jalv ? "jalv-" : "vst3-") +
           (key.theme == "." ? juce::String ("light") : key.theme.toLowerCase()) + "-" + key.name + "-" +
           what;
}

void HandTest::snap (const juce::Image& image, const juce::String& name)
{
    EXPECT_TRUE (image.isValid()) << name;
    if (image.isValid())
        windowtest::saveSnapshot (image, name);
}

//==============================================================================
void HandTest::typeIntoTheTextFields()
{
    const auto name = controlNamed ("PresetName");
    const auto save = controlNamed ("PresetSave");
    const auto parts = reference->browserParts();
    ASSERT_FALSE (name.drawn.isEmpty());
    ASSERT_FALSE (save.drawn.isEmpty());
    ASSERT_FALSE (parts.search.isEmpty());

    // The browser docks under the skin: the editor grows, and its bottom row is on the screen.
    ASSERT_TRUE (press (*host, at (name.drawn.getCentre())));
    ASSERT_TRUE (host->runUntil ([&] { return host->editorOnScreen().getHeight() > skinSize.getHeight(); }))
        << host->editorOnScreen().toString();
    const auto bottomLeft = editorArea().getBottomLeft();
    const auto search = parts.search + bottomLeft, cancel = parts.cancel + bottomLeft;
    const juce::Rectangle<int> display (0, 0, screenWidth, screenHeight);
    EXPECT_TRUE (display.contains (search.getUnion (cancel) + host->editorOnScreen().getPosition()))
        << "the browser's bottom row is on the screen: " << host->editorOnScreen().toString();
    ASSERT_TRUE (host->runUntil ([&] { return windowtest::distinctColours (screen (search)) > 2; }));
    waitUntilStill (editorArea());
    const auto empty = screen (search);
    snap (screen (editorArea()), snapshotName ("browser-docked"));

    // Coming from another application, which has the keyboard until the click.
    OtherApplication other;
    ASSERT_TRUE (host->runUntil ([&] { return other.isShown(); }));
    ASSERT_TRUE (press (*host, other.bounds().getCentre()));
    ASSERT_TRUE (host->runUntil ([&] { return other.hasKeyboard(); }))
        << "the other application has the keys";

    // The pointer comes over the editor before the click, while the other application still has
    // the keyboard: over the settings button, which lights, then over the field, and the button
    // is dark again.
    const auto settings = controlNamed ("Settings");
    const auto unlit = screen (settings.drawn);
    moveTo (at (settings.drawn.getCentre()));
    ASSERT_TRUE (
        host->runUntil ([&] { return differingPixels (screen (settings.drawn), unlit) > sameLook; }));
    moveTo (at (search.getCentre()));
    ASSERT_TRUE (
        host->runUntil ([&] { return differingPixels (screen (settings.drawn), unlit) <= sameLook; }));
    ASSERT_TRUE (other.hasKeyboard());

    // As a musician types once the field shows it has the keys: its placeholder gives way.
    ASSERT_TRUE (press (*host, at (search.getCentre())));
    ASSERT_TRUE (changes (search, empty, sameLook)) << "the field clicked shows it takes the keys";
    // Hosts take the keyboard back to their own window after the click, for their shortcuts (as
    // Ardour and Qtractor do); the field keeps the display's keyboard for the editor.
    ASSERT_TRUE (host->hostTakesKeyboard());
    EXPECT_TRUE (host->runUntil ([&] { return host->keyboardInEditor(); })) << "the X focus is the editor's";
    const auto focused = screen (search);
    ASSERT_TRUE (windowtest::typeText ("crunch"));
    EXPECT_TRUE (changes (search, focused, sameLook)) << "the typed search shows in the field";
    snap (screen (search.withLeft (0).withRight (skinSize.getWidth()).expanded (0, 8)),
          snapshotName ("search-typed"));

    // A click on the skin beside any control gives the keyboard back to the host.
    ASSERT_TRUE (press (*host, at ({skinSize.getWidth() / 2, skinSize.getHeight() - 6})));
    EXPECT_TRUE (host->runUntil ([&] { return !host->keyboardInEditor(); }))
        << "the X focus is the host's again";

    // Cancel, on the screen too, closes the browser again (jalv keeps its window's height, so
    // the place of the field shows something else).
    const auto row = search.getUnion (cancel);
    const auto shownRow = screen (row);
    ASSERT_TRUE (press (*host, at (cancel.getCentre())));
    EXPECT_TRUE (changes (row, shownRow)) << "Cancel closes the browser";

    // The save dialog's name field holds the preset's name, selected: the typed name replaces it.
    const auto before = screen (skinSize);
    ASSERT_TRUE (press (*host, at (save.drawn.getCentre())));
    ASSERT_TRUE (changes (skinSize, before)) << "a click on Save opens the save dialog";
    snap (screen (skinSize), snapshotName ("save-dialog"));
    ASSERT_TRUE (host->hostTakesKeyboard());
    EXPECT_TRUE (host->runUntil ([&] { return host->keyboardInEditor(); }))
        << "the dialog's field has the keys";
    ASSERT_TRUE (windowtest::typeText ("my riff"));
    ASSERT_TRUE (windowtest::pressKey ("Return"));
    const auto saved = host->userPresets().getChildFile ("my riff.skprs2");
    EXPECT_TRUE (host->runUntil ([&] { return saved.existsAsFile(); })) << saved.getFullPathName();
}

void HandTest::openAndCloseTheDockedBrowser()
{
    const auto name = controlNamed ("PresetName");
    const auto parts = reference->browserParts();
    ASSERT_FALSE (name.drawn.isEmpty());
    ASSERT_FALSE (parts.cancel.isEmpty());
    const auto hostWindow = host->hostWindowOnScreen();
    ASSERT_FALSE (hostWindow.isEmpty());
    ASSERT_EQ (host->editorOnScreen().getHeight(), skinSize.getHeight());

    ASSERT_TRUE (press (*host, at (name.drawn.getCentre())));
    ASSERT_TRUE (host->runUntil (
        [&]
        {
            return host->editorOnScreen().getHeight() > skinSize.getHeight() &&
                   host->hostWindowOnScreen().getHeight() > hostWindow.getHeight();
        }))
        << "editor " << host->editorOnScreen().toString() << ", host window "
        << host->hostWindowOnScreen().toString();
    const auto cancel = parts.cancel + editorArea().getBottomLeft();
    ASSERT_TRUE (host->runUntil ([&] { return windowtest::distinctColours (screen (cancel)) > 2; }));
    waitUntilStill (editorArea());
    snap (screen (editorArea()), snapshotName ("browser-open"));

    const auto backToSize = [&]
    {
        return host->editorOnScreen().getHeight() == skinSize.getHeight() &&
               host->hostWindowOnScreen().getHeight() == hostWindow.getHeight();
    };
    ASSERT_TRUE (press (*host, at (cancel.getCentre())));
    EXPECT_TRUE (host->runUntil (backToSize))
        << "editor " << host->editorOnScreen().toString() << " for a skin of " << skinSize.toString()
        << ", host window " << host->hostWindowOnScreen().toString() << ", was " << hostWindow.toString();
    // And it stays so: the editor and the host do not go on answering each other's sizes.
    waitUntilStill (editorArea());
    EXPECT_TRUE (backToSize()) << "editor " << host->editorOnScreen().toString() << ", host window "
                               << host->hostWindowOnScreen().toString();
    snap (windowtest::grabScreen (host->hostWindowOnScreen()), snapshotName ("browser-closed"));
}

HandTest::OpenedSubmenu HandTest::openGuiSubmenu (const Reference::Menu& menu, int index)
{
    OpenedSubmenu opened;
    const auto settings = controlNamed ("Settings");
    EXPECT_FALSE (settings.drawn.isEmpty());
    EXPECT_EQ (menu.items.count ("GUI"), 1u);
    EXPECT_GT (menu.itemHeight, 0);
    if (settings.drawn.isEmpty() || menu.items.count ("GUI") == 0 || menu.itemHeight <= 0)
        return opened;
    const auto gui = menu.items.at ("GUI");
    const auto closed = screen (skinSize);

    moveTo (at (settings.drawn.getCentre()));
    EXPECT_TRUE (press (*host, at (settings.drawn.getCentre())));
    EXPECT_TRUE (changes (menu.window, closed.getClippedImage (menu.window))) << "the menu opens";
    EXPECT_LE (differingPixels (screen (menu.window), menu.look), sameLook)
        << "where and as the reference shows it";
    snap (screen (skinSize), snapshotName ("settings-menu"));

    // A submenu opens beside its item once the pointer rests on it: where the screen changes
    // outside the menus open so far.
    juce::RectangleList<int> open (menu.window);
    const auto openSubmenu = [&] (juce::Rectangle<int> item) -> juce::Rectangle<int>
    {
        const auto before = screen (skinSize);
        moveTo (at (item.getCentre()));
        if (!host->runUntil ([&]
                             { return changedOutside (before, screen (skinSize), open).getWidth() > 20; }))
            return {};
        waitUntilStill (skinSize);
        const auto window = changedOutside (before, screen (skinSize), open);
        open.add (window);
        return window;
    };

    const auto guiMenu = openSubmenu (gui);
    EXPECT_GT (guiMenu.getWidth(), 20) << "GUI opens its submenu";
    if (guiMenu.getWidth() <= 20)
        return opened;
    // Its first item lies level with GUI: the pointer goes along GUI into it, then to the item.
    EXPECT_NEAR (menu.itemOf (guiMenu, 0).getCentreY(), gui.getCentreY(), menu.itemHeight / 2);
    moveTo (at ({gui.getRight() - 4, menu.itemOf (guiMenu, 0).getCentreY()}));
    opened.item = menu.itemOf (guiMenu, index);
    opened.window = openSubmenu (opened.item);
    opened.shownAt = juce::Time::getMillisecondCounter();
    EXPECT_GT (opened.window.getWidth(), 20) << "item " << index << " of GUI opens its submenu";
    return opened;
}

bool HandTest::clickInSubmenu (const OpenedSubmenu& submenu, juce::Rectangle<int> item,
                               const Reference::Menu& menu)
{
    moveTo (at ({menu.itemOf (submenu.window, 0).getX() + 8, submenu.item.getCentreY()}));
    moveTo (at (item.getCentre()));
    constexpr juce::uint32 handTime = 400;
    host->runUntil ([&] { return juce::Time::getMillisecondCounter() - submenu.shownAt >= handTime; });
    // A hand's click on an item lasts some tens of milliseconds. A press and release sent in one
    // burst was now and then never seen by the menu in jalv on a loaded machine.
    constexpr int clickTime = 40;
    return press (*host, at (item.getCentre()), clickTime);
}

void HandTest::chooseDarkThroughTheSubmenus()
{
    const auto menu = reference->settingsMenu();
    const auto light = screen (skinSize);
    const auto theme = openGuiSubmenu (menu, 0);
    ASSERT_GT (theme.window.getWidth(), 20);
    const auto themeMenu = theme.window;
    snap (screen (skinSize), snapshotName ("theme-menu"));

    // Along Theme to Light, then down to Dark.
    ASSERT_TRUE (clickInSubmenu (theme, menu.itemOf (themeMenu, 1), menu));
    EXPECT_TRUE (host->runUntil (
        [&]
        { return windowtest::meanBrightness (screen (skinSize)) < windowtest::meanBrightness (light) * 0.7; },
        20000))
        << "the click chose Dark: the editor darkens";

    // Once loaded, the editor shows the dark skin as its reference draws it, under the question
    // whether to keep it (a knob away from the question's window).
    Reference darkSkin ({"Dark", key.name});
    ASSERT_TRUE (darkSkin.isShowing());
    Control knob;
    for (const auto& c : darkSkin.controls())
        if (c.name == "Filter1CutoffKnob")
            knob = c;
    ASSERT_FALSE (knob.drawn.isEmpty());
    const auto look = darkSkin.lookUnderTheSizeQuestion (knob);
    EXPECT_TRUE (
        host->runUntil ([&] { return differingPixels (screen (knob.drawn), look) <= sameLook; }, 30000))
        << "the dark skin is shown";
    snap (screen (skinSize), snapshotName ("dark-chosen"));
}
void HandTest::offerOnlySizesThatFit()
{
    const auto menu = reference->settingsMenu();
    const auto size = openGuiSubmenu (menu, 1);
    ASSERT_GT (size.window.getWidth(), 20);
    snap (screen (skinSize), snapshotName ("size-menu"));

    // 200 % (2360 x 1120) does not fit a 1920 x 1200 screen: a click on it chooses nothing.
    int widest = 0;
    // The width is read once per look: read twice, it can change in between.
    const auto watch = [&]
    {
        const auto width = host->editorOnScreen().getWidth();
        widest = juce::jmax (widest, width);
        return width;
    };
    ASSERT_TRUE (clickInSubmenu (size, menu.itemOf (size.window, 2), menu));

    // 125 % does: the editor grows to it.
    ASSERT_TRUE (press (*host, at ({6, skinSize.getHeight() - 6})));
    waitUntilStill (skinSize);
    const auto again = openGuiSubmenu (menu, 1);
    ASSERT_GT (again.window.getWidth(), 20);
    ASSERT_TRUE (clickInSubmenu (again, menu.itemOf (again.window, 1), menu));
    EXPECT_TRUE (host->runUntil ([&] { return watch() == 1475; }, 30000))
        << "125 % is chosen: " << host->editorOnScreen().toString();
    EXPECT_EQ (widest, 1475) << "never 200 %";

    // Once loaded, the editor shows the skin at 125 % as its reference draws it, under the
    // question whether to keep the size (a knob away from the question's window).
    Reference larger ({key.theme, "1475"});
    ASSERT_TRUE (larger.isShowing());
    Control knob;
    for (const auto& c : larger.controls())
        if (c.name == "Filter1CutoffKnob")
            knob = c;
    ASSERT_FALSE (knob.drawn.isEmpty());
    const auto look = larger.lookUnderTheSizeQuestion (knob);
    EXPECT_TRUE (
        host->runUntil ([&] { return differingPixels (screen (knob.drawn), look) <= sameLook; }, 30000))
        << "the skin at 125 % is shown";
    snap (windowtest::grabScreen ({0, 0, screenWidth, screenHeight}), snapshotName ("125-chosen"));
}
} // namespace realhand
