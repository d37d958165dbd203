// The preset browser of the hosted VST3, driven with the X server's own mouse and keys: the
// preset name opens it, a typed search narrows its list, a double click loads a factory preset
// and Cancel brings back the sound of the opening. What it shows is compared, in places, with
// the same browser built inside this program.

#include "WindowTestSupport.h"

#include "content/ContentSource.h"
#include "content/FilterDesign.h"
#include "editor/EditorTestSupport.h"
#include "editor/PresetBar.h"
#include "support/HostedPlugin.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_FACTORY_PACKAGE)

namespace
{
using namespace windowtest;

juce::File factoryPackage()
{
    return juce::File (SKORVATH_FACTORY_PACKAGE);
}

juce::File installedPresets()
{
    return isolatedSharedRoot().getChildFile ("Kelvra Group/Skorvath 2/Presets");
}

// A parameter as the host sees it.
struct HostValue
{
    float value = 0.0f;
    juce::String text;
};
using Sound = std::map<juce::String, HostValue>;

Sound hostSound (juce::AudioProcessor& processor)
{
    Sound sound;
    // The wrapper's bypass is the host's, not the sound's.
    for (auto* p : processor.getParameters())
        if (p->isAutomatable() && p != processor.getBypassParameter())
            sound[p->getName (100)] = {p->getValue(), p->getCurrentValueAsText()};
    return sound;
}

// The names whose values differ between two sounds (a name missing from either counts).
juce::StringArray differences (const Sound& a, const Sound& b)
{
    juce::StringArray names;
    for (const auto& [name, v] : a)
    {
        const auto other = b.find (name);
        if (other == b.end() || std::abs (other->second.value - v.value) > 1.0e-4f ||
            other->second.text != v.text)
            names.add (name);
    }
    for (const auto& [name, v] : b)
        if (a.count (name) == 0)
            names.add (name);
    return names;
}

// The hosted editor draws with the same code and fonts as the reference, so a match is exact
// but for a few pixels.

constexpr int sameLook = 16;

// Where the editor's parts lie and what the open browser shows, in editor coordinates.
struct Layout
{
    juce::Rectangle<int> skin, withBrowser, browser, list, search;
    juce::Point<int> presetName, cancel;
    std::map<juce::String, juce::Point<int>> rows;
    juce::StringArray shown;
    bool leftColumn = false, itemPane = false;
    juce::Image picture; // the browser's area, the search field blanked
};

juce::Image blanked (juce::Image picture, juce::Rectangle<int> area)
{
    picture = picture.createCopy();
    juce::Graphics (picture).fillRect (area);
    return picture;
}

// The product built into this program with the same skins and factory presets: it tells
// where the hosted editor's parts are and what they show, and what the presets hold.
class Reference
{
public:
    Reference()
        : instance (
              [] (const juce::File& skins)
              {
                  EditorTest::copyShippedSkins (skins);
                  const auto presets = skins.getSiblingFile ("Presets");
                  presets.createDirectory();
                  factoryPackage().copyFileTo (presets.getChildFile (factoryPackage().getFileName()));
              })
    {
        instance.open();
        instance.settle();
    }

    ContentSource* factory() { return instance.plugin->getFactoryContentSource (0); }

    /** The factory presets a search finds, as the content source matches them. */
    juce::StringArray matching (const juce::String& search)
    {
        juce::StringArray names;
        if (auto* source = factory())
            for (auto* item : source->filterItems (FilterDesign(), search, false, false))
                names.add (item->name);
        return names;
    }

    /** The sound the host sees after the factory preset loads over the default state. */
    Sound soundOf (const juce::String& preset)
    {
        instance.plugin->applyDefaultState();
        if (factory() == nullptr || !factory()->loadItem (preset))
            return {};
        return hostSound (*instance.processor);
    }

    Sound defaultSound()
    {
        instance.plugin->applyDefaultState();
        return hostSound (*instance.processor);
    }

    /** Opens the browser from the preset bar with the search given, selects the item named
        (none when empty) and reads the layout. */
    Layout open (const juce::String& search, const juce::String& select = {})
    {
        auto& editor = instance.editor();
        Layout layout;
        layout.skin = editor.getLocalBounds();
        if (auto* name = instance.widget ("PresetName"))
            layout.presetName = editor.getLocalPoint (name, name->getLocalBounds().getCentre());

        auto* browser = editor.getContentBrowser (0);
        if (browser == nullptr)
            return layout;
        editor.presetActionRequested (editor.getPresetNameDisplay(), PresetAction::browse);
        browser->getSearchInput().setText (search, true);
        runMessageLoop();
        if (!browser->isOpen())
            return layout;
        if (select.isNotEmpty())
            for (const auto& item : browser->getResultsList().getShownItems())
                if (item.name == select)
                {
                    browser->getResultsList().selectItem (&item, true, true);
                    break;
                }
        runMessageLoop();

        auto rect = [&] (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); };
        layout.withBrowser = editor.getLocalBounds();
        layout.browser = rect (*browser);
        layout.list = rect (browser->getResultsList());
        layout.search = rect (browser->getSearchInput());
        layout.cancel = rect (browser->cancelButton).getCentre();
        layout.leftColumn = browser->getContentPanel().isShowing();
        layout.itemPane = browser->getItemInfo().isShowing();

        auto& list = browser->getResultsList();
        for (int i = 0; i < list.getNumRows(); ++i)
            if (auto* row = list.getRow (i))
            {
                layout.shown.add (row->getItem().name);
                if (row->isShowing() && layout.list.contains (rect (*row).getCentre()))
                    layout.rows[row->getItem().name] = rect (*row).getCentre();
            }

        layout.picture = blanked (
            browser->createComponentSnapshot (browser->getLocalBounds(), true),
            browser->getLocalArea (&browser->getSearchInput(), browser->getSearchInput().getLocalBounds()));
        browser->close (true);
        browser->getSearchInput().setText ({}, true);
        runMessageLoop();
        return layout;
    }

    EditorTest::Instance instance;
};

class HostedBrowser : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (isolatedSharedRoot() == juce::File() || !hasDisplay())
            return;
        replaceInstalledSkins (EditorTest::builtSkins());
        installedPresets().deleteRecursively();
        installedPresets().createDirectory();
        factoryPackage().copyFileTo (installedPresets().getChildFile (factoryPackage().getFileName()));
    }

    void SetUp() override
    {
        if (isolatedSharedRoot() == juce::File())
            GTEST_SKIP() << "no shared data folder of the test's own: " << isolationError();
        if (!hasDisplay())
        {
            // A run given a display that does not answer fails; only one without any is skipped.
            ASSERT_FALSE (displayWasGiven()) << "DISPLAY names a display that does not answer";
            GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
        }
        ASSERT_TRUE (factoryPackage().existsAsFile()) << factoryPackage().getFullPathName();
        ASSERT_TRUE (installedPresets().getChildFile (factoryPackage().getFileName()).existsAsFile());
        ignoreXErrors();

        juce::String error;
        instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
        ASSERT_NE (instance, nullptr) << error;
        window = std::make_unique<HostWindow> (*instance);
        ASSERT_NE (window->editor, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        instance.reset();
    }

    juce::Image grab (juce::Rectangle<int> editorArea)
    {
        return grabScreen (editorArea + window->getScreenPosition());
    }

    juce::Point<int> onScreen (juce::Point<int> editorPoint)
    {
        return editorPoint + window->getScreenPosition();
    }

    bool hasSize (juce::Rectangle<int> size)
    {
        return window->getWidth() == size.getWidth() && window->getHeight() == size.getHeight();
    }

    /** Waits until the hosted editor shows the skin drawn at its size. */
    void waitForSkin (const Layout& layout)
    {
        ASSERT_TRUE (pumpUntil ([&] { return hasSize (layout.skin); })) << window->getBounds().toString();
        ASSERT_TRUE (pumpUntil ([&] { return distinctColours (grab (layout.skin)) > 64; }))
            << "the skin is drawn";
    }

    /** What the screen shows in the browser's area, the search field blanked as in the reference. */
    juce::Image shownBrowser (const Layout& layout)
    {
        return blanked (grab (layout.browser), layout.search - layout.browser.getPosition());
    }

    /** Clicks the preset name and waits until the browser shows what the reference shows. */
    void openBrowser (const Layout& layout)
    {
        ASSERT_TRUE (clickAt (onScreen (layout.presetName))) << "no XTest on the display";
        ASSERT_TRUE (pumpUntil ([&] { return hasSize (layout.withBrowser); }))
            << "the editor grows by the browser's height; it is " << window->getBounds().toString();
        ASSERT_TRUE (
            pumpUntil ([&] { return differingPixels (shownBrowser (layout), layout.picture) <= sameLook; }))
            << "the browser shows its panes and its list; differing pixels "
            << differingPixels (shownBrowser (layout), layout.picture);
    }

    /** Waits until the host's parameters hold the sound; the differences left when it never came. */
    juce::StringArray waitForSound (const Sound& sound)
    {
        pumpUntil ([&] { return differences (hostSound (*instance), sound).isEmpty(); });
        return differences (hostSound (*instance), sound);
    }

    hosted::TemporaryHome home;
    Reference reference;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostWindow> window;
};

/** A factory preset among the names, other than the bypass preset, whose sound differs from the
    default in two parameters at least. */
juce::String presetUnlikeDefault (Reference& reference, const juce::StringArray& names)
{
    const auto defaults = reference.defaultSound();
    const auto bypass = reference.instance.plugin->getBypassPresetName();
    for (const auto& name : names)
        if (name != bypass && differences (reference.soundOf (name), defaults).size() >= 2)
            return name;
    return {};
}
} // namespace

TEST_F (HostedBrowser, ATypedSearchNarrowsTheListAndADoubleClickLoadsThePreset)
{
    const juce::String search ("crunch");
    const auto all = reference.open ({});
    const auto narrowed = reference.open (search);
    const auto expected = reference.matching (search);

    // The reference itself: the browser opens docked with its panes and narrows to the matches.
    ASSERT_FALSE (all.browser.isEmpty());
    EXPECT_EQ (all.withBrowser.getHeight(), all.skin.getHeight() + all.browser.getHeight());
    EXPECT_TRUE (all.leftColumn);
    ASSERT_GE (expected.size(), 2);
    ASSERT_LT (expected.size(), all.shown.size()) << "the search leaves some presets out";
    auto sortedShown = narrowed.shown, sortedExpected = expected;
    sortedShown.sort (true);
    sortedExpected.sort (true);
    ASSERT_EQ (sortedShown, sortedExpected);
    ASSERT_GT (differingPixels (all.picture, narrowed.picture), 50 * sameLook) << "the two lists look apart";

    const auto target = presetUnlikeDefault (reference, expected);
    ASSERT_TRUE (target.isNotEmpty()) << "a match whose sound differs from the default";
    ASSERT_EQ (narrowed.rows.count (target), 1u);
    const auto sound = reference.soundOf (target);
    const auto defaults = reference.defaultSound();

    ASSERT_NO_FATAL_FAILURE (waitForSkin (all));
    ASSERT_TRUE (differences (hostSound (*instance), defaults).isEmpty())
        << "the hosted instance starts at the default";
    ASSERT_NO_FATAL_FAILURE (openBrowser (all));

    ASSERT_TRUE (clickAt (onScreen (narrowed.search.getCentre())));
    ASSERT_TRUE (typeText (search));
    const bool narrows =
        pumpUntil ([&] { return differingPixels (shownBrowser (narrowed), narrowed.picture) <= sameLook; });
    const auto screen = grab (narrowed.withBrowser);
    saveSnapshot (screen, "browser-search");
    ASSERT_TRUE (narrows) << "the list shows the matches only; differing pixels "
                          << differingPixels (shownBrowser (narrowed), narrowed.picture);
    EXPECT_TRUE (differences (hostSound (*instance), defaults).isEmpty()) << "typing loads nothing";

    ASSERT_TRUE (clickAt (onScreen (narrowed.rows.at (target)), 2));
    EXPECT_TRUE (pumpUntil ([&] { return hasSize (narrowed.skin); })) << "a double click closes the browser";
    EXPECT_EQ (waitForSound (sound).joinIntoString (", "), "") << "the host shows " << target << "'s values";
}

TEST_F (HostedBrowser, CancelBringsBackTheSoundOfTheOpening)
{
    const auto layout = reference.open ({});
    ASSERT_FALSE (layout.browser.isEmpty());
    EXPECT_FALSE (layout.itemPane) << "no item in focus at the opening";
    juce::StringArray visible;
    for (const auto& [name, at] : layout.rows)
        visible.add (name);
    const auto audition = presetUnlikeDefault (reference, visible);
    ASSERT_TRUE (audition.isNotEmpty());
    const auto selected = reference.open ({}, audition);
    EXPECT_TRUE (selected.itemPane) << "the clicked preset's information is shown";
    ASSERT_GT (differingPixels (layout.picture, selected.picture), 50 * sameLook);
    reference.instance.editor().getContentBrowser (0)->getResultsList().deselectAll();
    const auto sound = reference.soundOf (audition);

    ASSERT_NO_FATAL_FAILURE (waitForSkin (layout));
    ASSERT_NO_FATAL_FAILURE (openBrowser (layout));
    const auto atOpening = hostSound (*instance);
    ASSERT_GE (differences (atOpening, sound).size(), 2);

    ASSERT_TRUE (clickAt (onScreen (layout.rows.at (audition))));
    ASSERT_EQ (waitForSound (sound).joinIntoString (", "), "") << "one click auditions " << audition;
    // Docked under the skin, the browser leaves Escape to the host: only Cancel cancels.
    ASSERT_TRUE (pressKey ("Escape"));
    // The pointer off the list, so no row shows the hover colour.
    ASSERT_TRUE (clickAt (onScreen (layout.skin.getBottomLeft() + juce::Point<int> (2, 2)), 0));
    const bool shown =
        pumpUntil ([&] { return differingPixels (shownBrowser (selected), selected.picture) <= sameLook; });
    saveSnapshot (grab (selected.withBrowser), "browser-audition");
    EXPECT_TRUE (shown) << "the browser stays open with the preset selected and its information shown; "
                        << differingPixels (shownBrowser (selected), selected.picture) << " pixels differ";
    EXPECT_EQ (window->getHeight(), layout.withBrowser.getHeight());

    ASSERT_TRUE (clickAt (onScreen (layout.cancel)));
    EXPECT_TRUE (pumpUntil ([&] { return hasSize (layout.skin); })) << "Cancel closes the browser";
    EXPECT_EQ (waitForSound (atOpening).joinIntoString (", "), "") << "the sound of the opening is back";
}

#endif
