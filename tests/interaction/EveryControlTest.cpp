// Every control of every shipped skin that fits a 1920 x 1200 screen, in both themes, under a
// real hand: the built VST3 in an embedding host's window, quick and slow presses at the centre
// and near the edges of what each control draws, drags and wheel steps, typing, each judged by
// the host's parameter and by what the screen shows (against the same skin drawn inside this
// program). Another host joins through realhand::HostDriver.

#include "RealHand.h"

#include "editor/EditorTestSupport.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_FACTORY_PACKAGE)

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
using windowtest::grabScreen;

constexpr int screenWidth = 1920, screenHeight = 1200;

juce::File installedPresets()
{
    return windowtest::isolatedSharedRoot().getChildFile ("Kelvra Group/Skorvath 2/Presets");
}

/** The shipped skins whose editor fits the screen, light and dark. */
std::vector<SkinKey> skinsThatFit()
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

juce::String snapshotName (const SkinKey& key, const juce::String& what)
{
    return (key.theme == "." ? juce::String ("light") : key.theme.toLowerCase()) + "-" + key.name + "-" +
           what;
}

class EveryControl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (windowtest::isolatedSharedRoot() == juce::File() || !windowtest::hasDisplay())
            return;
        windowtest::replaceInstalledSkins (EditorTest::builtSkins());
        installedPresets().deleteRecursively();
        installedPresets().createDirectory();
        const juce::File package (SKORVATH_FACTORY_PACKAGE);
        package.copyFileTo (installedPresets().getChildFile (package.getFileName()));
    }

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
    }

    /** Opens the host with the skin and waits for it to be drawn at its size. */
    void openHost (const SkinKey& key, const Reference& reference)
    {
        ASSERT_TRUE (writeSettings (home.folder, key));
        host = makeEmbeddedVst3Host (home.folder);
        juce::String error;
        ASSERT_TRUE (host->open (error)) << error;
        const auto size = reference.size();
        ASSERT_TRUE (host->runUntil ([&] { return host->editorOnScreen().getWidth() == size.getWidth(); }))
            << host->editorOnScreen().toString();
        ASSERT_TRUE (host->runUntil ([&] { return windowtest::distinctColours (screen (size)) > 64; }));
    }

    juce::Image screen (juce::Rectangle<int> editorArea)
    {
        return grabScreen (editorArea + host->editorOnScreen().getPosition());
    }

    juce::Point<int> at (juce::Point<int> editorPoint)
    {
        return editorPoint + host->editorOnScreen().getPosition();
    }

    juce::String text (const juce::String& parameter)
    {
        return host->parameterText (parameter).value_or ("?");
    }

    /** Waits until the host's parameter shows the text; what it shows then. */
    juce::String waitForText (const juce::String& parameter, const juce::String& wanted)
    {
        host->runUntil ([&] { return text (parameter) == wanted; }, 4000);
        return text (parameter);
    }

    /** Waits until the screen shows the control as the reference draws it; the pixels left. */
    int waitForLook (const Control& control, const juce::Image& look)
    {
        host->runUntil ([&] { return differingPixels (screen (control.drawn), look) <= sameLook; }, 4000);
        return differingPixels (screen (control.drawn), look);
    }

    /** Waits until the area shows the same picture twice in a row. */
    void waitUntilStill (juce::Rectangle<int> area)
    {
        auto last = screen (area);
        host->runUntil (
            [&]
            {
                auto now = screen (area);
                const bool still = differingPixels (now, last) == 0;
                last = now;
                return still;
            },
            4000);
    }

    void selector (const SkinKey& key, Reference& reference, const Control& control);
    void knob (const SkinKey& key, const Control& control);
    void toggle (const SkinKey& key, Reference& reference, const Control& control);
    void choice (const SkinKey& key, Reference& reference, const Control& control);

    hosted::TemporaryHome home;
    std::unique_ptr<HostDriver> host;
};

// Each segment, pressed quickly near its left and right edges and slowly at its centre, selects
// the item drawn there, and the screen shows it selected.
void EveryControl::selector (const SkinKey& key, Reference& reference, const Control& control)
{
    const int n = control.items.size();
    ASSERT_GT (n, 1);
    const auto& r = control.drawn;
    const int y = r.getCentreY();
    for (int i = 0; i < n; ++i)
    {
        const int left = r.getX() + r.getWidth() * i / n, right = r.getX() + r.getWidth() * (i + 1) / n - 1;
        const auto item = control.items[i];
        SCOPED_TRACE (control.name + " item " + item);

        struct Press
        {
            const char* where;
            int x, hold;
        };
        const int other = (i + 1) % n;
        for (const auto& p :
             {Press{"near the left edge", left + 3, 0}, Press{"near the right edge", right - 3, 0},
              Press{"slowly at the centre", (left + right) / 2, 300}})
        {
            SCOPED_TRACE (p.where);
            // From another item first, so the press must change the value.
            ASSERT_TRUE (host->setParameterText (control.parameter, control.items[other]));
            ASSERT_EQ (waitForText (control.parameter, control.items[other]), control.items[other]);
            ASSERT_TRUE (press (*host, at ({p.x, y}), p.hold));
            EXPECT_EQ (waitForText (control.parameter, item), item);
        }
        const auto look = reference.look (control, item);
        EXPECT_LE (waitForLook (control, look), sameLook) << "the screen shows " << item << " selected";
        snap (screen (control.drawn), snapshotName (key, control.name + "-" + juce::String (i)));
    }
}

// A drag up raises the value, the wheel lowers it again, and the readout below follows.
void EveryControl::knob (const SkinKey& key, const Control& control)
{
    // From the bottom of the range, so that up always moves.
    ASSERT_TRUE (host->setParameterValue (control.parameter, 0.0f));
    waitUntilStill (control.drawn);
    const auto readout =
        control.drawn.withTop (control.drawn.getBottom()).withHeight (control.drawn.getHeight() / 2);
    const auto drawnBefore = screen (control.drawn.getUnion (readout));
    const auto start = text (control.parameter);
    ASSERT_TRUE (drag (*host, at (control.drawn.getCentre()),
                       at (control.drawn.getCentre() - juce::Point<int> (0, 60))));
    host->runUntil ([&] { return text (control.parameter) != start; }, 4000);
    const auto afterDrag = text (control.parameter);
    EXPECT_NE (afterDrag, start) << control.name << ": a drag up changes the value";
    EXPECT_TRUE (host->runUntil (
        [&] { return differingPixels (screen (control.drawn.getUnion (readout)), drawnBefore) > sameLook; }))
        << control.name << ": the knob and its readout move";
    snap (screen (control.drawn.getUnion (readout)), snapshotName (key, control.name + "-dragged"));

    ASSERT_TRUE (wheel (at (control.drawn.getCentre()), -3));
    host->runUntil ([&] { return text (control.parameter) != afterDrag; }, 4000);
    EXPECT_NE (text (control.parameter), afterDrag) << control.name << ": the wheel changes the value";
}

// A quick click and a slow one each flip the switch, and the screen shows each state.
void EveryControl::toggle (const SkinKey& key, Reference& reference, const Control& control)
{
    for (const int hold : {0, 300})
    {
        SCOPED_TRACE (control.name + (hold > 0 ? " slow" : " quick"));
        const auto before = text (control.parameter);
        ASSERT_TRUE (press (*host, at (control.drawn.getCentre()), hold));
        host->runUntil ([&] { return text (control.parameter) != before; }, 4000);
        const auto after = text (control.parameter);
        EXPECT_NE (after, before);
        // The pointer stays over it: the reference is drawn as the host shows it once it leaves.
        moveTo (at (control.drawn.getBottomRight() + juce::Point<int> (6, 6)));
        EXPECT_LE (waitForLook (control, reference.look (control, after)), sameLook);
        snap (screen (control.drawn), snapshotName (key, control.name + "-" + after));
    }
}

// The wheel steps through the choices; a click opens the picker, whose tile under the pointer
// is chosen by a second click.
void EveryControl::choice (const SkinKey& key, Reference& reference, const Control& control)
{
    const int n = control.items.size();
    ASSERT_GT (n, 2);
    ASSERT_TRUE (host->setParameterText (control.parameter, control.items[0]));
    ASSERT_EQ (waitForText (control.parameter, control.items[0]), control.items[0]);
    ASSERT_TRUE (wheel (at (control.drawn.getCentre()), -1));
    EXPECT_EQ (waitForText (control.parameter, control.items[1]), control.items[1]) << "wheel down: the next";
    EXPECT_LE (waitForLook (control, reference.look (control, control.items[1])), sameLook);

    const auto editorArea = host->editorOnScreen().withZeroOrigin();
    const auto closed = screen (editorArea);
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre())));
    EXPECT_TRUE (
        host->runUntil ([&] { return differingPixels (screen (editorArea), closed) > 50 * sameLook; }))
        << "the picker opens";
    snap (screen (editorArea), snapshotName (key, control.name + "-picker"));
    // The picker lies centred on the display: its middle tile is under the pointer.
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre())));
    const auto middle = control.items[(n - 1) / 2];
    EXPECT_EQ (waitForText (control.parameter, middle), middle);
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (editorArea), closed) > 0; }));
}
} // namespace

TEST_F (EveryControl, EveryControlOfEverySkinThatFitsDoesWhatItShows)
{
    const auto keys = skinsThatFit();
    ASSERT_EQ (keys.size(), 4u) << "light and dark at 100 % and 125 %: 200 % is wider than the screen";

    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.toString());
        Reference reference (key);
        ASSERT_TRUE (reference.isShowing());
        ASSERT_NO_FATAL_FAILURE (openHost (key, reference));
        snap (screen (reference.size()), snapshotName (key, "opened"));

        int checked = 0;
        for (const auto& control : reference.controls())
        {
            SCOPED_TRACE (control.name);
            switch (control.kind)
            {
            case Control::selector:
                selector (key, reference, control);
                ++checked;
                break;
            case Control::knob:
                knob (key, control);
                ++checked;
                break;
            case Control::toggle:
                toggle (key, reference, control);
                ++checked;
                break;
            case Control::choice:
                choice (key, reference, control);
                ++checked;
                break;
            default:
                break;
            }
            if (HasFatalFailure())
                return;
        }
        EXPECT_GE (checked, 15) << "every knob, selector, switch and choice of the skin";
        snap (screen (reference.size()), snapshotName (key, "played"));
        host.reset();
    }
}

// "<", ">" and Save act on a quick click, as on a slow one: the preset shown moves on and back,
// and Save asks for a name, which typed into its field saves the preset.
TEST_F (EveryControl, ThePresetBarActsOnQuickClicks)
{
    const SkinKey key (".", "1180");
    Reference reference (key);
    ASSERT_NO_FATAL_FAILURE (openHost (key, reference));

    Control name, previous, next, save;
    for (const auto& c : reference.controls())
    {
        if (c.kind == Control::presetName)
            name = c;
        else if (c.name == "PresetPrevious")
            previous = c;
        else if (c.name == "PresetNext")
            next = c;
        else if (c.name == "PresetSave")
            save = c;
    }
    ASSERT_FALSE (name.drawn.isEmpty());
    ASSERT_FALSE (next.drawn.isEmpty());

    // The first quick click selects the first preset, each further one the next.
    std::vector<juce::Image> shown{screen (name.drawn)};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (press (*host, at (next.drawn.getCentre())));
        EXPECT_TRUE (
            host->runUntil ([&] { return differingPixels (screen (name.drawn), shown.back()) > sameLook; }))
            << "quick click " << i + 1 << " on > shows another preset";
        shown.push_back (screen (name.drawn));
        snap (shown.back(), snapshotName (key, "preset-next-" + juce::String (i + 1)));
    }
    ASSERT_TRUE (press (*host, at (previous.drawn.getCentre())));
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (name.drawn), shown[2]) <= sameLook; }))
        << "a quick click on < shows the preset before";

    // Save: the dialog's name field takes the keys typed.
    const auto editorArea = host->editorOnScreen().withZeroOrigin();
    const auto before = screen (editorArea);
    ASSERT_TRUE (press (*host, at (save.drawn.getCentre())));
    ASSERT_TRUE (
        host->runUntil ([&] { return differingPixels (screen (editorArea), before) > 50 * sameLook; }))
        << "a quick click on Save opens the save dialog";
    snap (screen (editorArea), snapshotName (key, "save-dialog"));
    // The field holds the preset's name, selected: the typed name replaces it.
    ASSERT_TRUE (windowtest::typeText ("my riff"));
    ASSERT_TRUE (windowtest::pressKey ("Return"));
    const auto saved = host->userPresets().getChildFile ("my riff.skprs2");
    EXPECT_TRUE (host->runUntil ([&] { return saved.existsAsFile(); })) << saved.getFullPathName();
}

#endif
