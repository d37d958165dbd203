// Every control of every shipped skin that fits a 1920 x 1200 screen, in both themes, under a
// real hand: quick and slow presses at the centre and near the edges of what each control
// draws, drags and wheel steps, hovering, right and Shift clicks, typing, each judged by the
// host's parameter where the host tells it and by what the screen shows (against the same skin
// drawn inside this program). The embedding host (the built VST3 in a window of this program)
// gets every control; jalv.gtk3 (the built LV2) a pass over a skin's knobs, a selector and a
// switch, judged by the screen.

#include "HandTest.h"

#include "editor/ParameterPopup.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_LV2_BUNDLE) && defined(SKORVATH_FACTORY_PACKAGE)

// For the test's messages.
void PrintTo (const SkinKey& key, std::ostream* os)
{
    *os << key.toString();
}

namespace
{
using namespace realhand;

class EveryControl : public HandTest
{
protected:
    void selector (const Control& control);
    void knob (const Control& control);
    void toggle (const Control& control);
    void choice (const Control& control);
    void readout (const Control& control);
    void settingsButton (const Control& control);
    void presetName (const Control& control);
};

// Each segment, pressed quickly near its left and right edges and slowly at its centre, selects
// the item drawn there, and the screen shows it selected.
void EveryControl::selector (const Control& control)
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
        const auto look = reference->look (control, item);
        EXPECT_LE (waitForLook (control, look), sameLook) << "the screen shows " << item << " selected";
        snap (screen (control.drawn), snapshotName (control.name + "-" + juce::String (i)));
    }
}

// A drag up raises the value, the wheel lowers it again, and the readout below follows.
void EveryControl::knob (const Control& control)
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
    EXPECT_TRUE (host->runUntil ([&] { return text (control.parameter) != start; }))
        << control.name << ": a drag up changes the value";
    EXPECT_TRUE (host->runUntil (
        [&] { return differingPixels (screen (control.drawn.getUnion (readout)), drawnBefore) > sameLook; }))
        << control.name << ": the knob and its readout move";
    snap (screen (control.drawn.getUnion (readout)), snapshotName (control.name + "-dragged"));

    // Let go, the knob and the place of its value tooltip above it show the value as the
    // reference draws it: the tooltip has gone. The drag's last moves and its release may reach
    // the editor after the value first changed, so the look expected is the one of the host's
    // value as it is when the screen is compared.
    const auto withTooltip = control.drawn.withTop (control.drawn.getY() - 2 * ParameterTooltip::height);
    Control knobAndAbove = control;
    knobAndAbove.drawn = withTooltip.getIntersection (skinSize);
    std::optional<float> drawnFor;
    juce::Image expected;
    const auto showsTheValue = [&]
    {
        const auto value = host->parameterValue (control.parameter).value_or (0.0f);
        if (drawnFor != value)
        {
            drawnFor = value;
            expected = reference->lookAt (knobAndAbove, value);
        }
        return differingPixels (screen (knobAndAbove.drawn), expected) <= sameLook;
    };
    EXPECT_TRUE (host->runUntil (showsTheValue))
        << control.name << ": no tooltip once the drag is over, "
        << differingPixels (screen (knobAndAbove.drawn), expected) << " pixels differ";
    const auto afterDrag = text (control.parameter);

    ASSERT_TRUE (wheel (at (control.drawn.getCentre()), -3));
    EXPECT_TRUE (host->runUntil ([&] { return text (control.parameter) != afterDrag; }))
        << control.name << ": the wheel changes the value";
}

// A quick click and a slow one each flip the switch, and the screen shows each state.
void EveryControl::toggle (const Control& control)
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
        EXPECT_LE (waitForLook (control, reference->look (control, after)), sameLook);
        snap (screen (control.drawn), snapshotName (control.name + "-" + after));
    }
}

// The wheel steps through the choices; a click opens the picker, whose tile under the pointer
// is chosen by a second click.
void EveryControl::choice (const Control& control)
{
    const int n = control.items.size();
    ASSERT_GT (n, 2);
    ASSERT_TRUE (host->setParameterText (control.parameter, control.items[0]));
    ASSERT_EQ (waitForText (control.parameter, control.items[0]), control.items[0]);
    ASSERT_TRUE (wheel (at (control.drawn.getCentre()), -1));
    EXPECT_EQ (waitForText (control.parameter, control.items[1]), control.items[1]) << "wheel down: the next";
    EXPECT_LE (waitForLook (control, reference->look (control, control.items[1])), sameLook);

    const auto closed = screen (skinSize);
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre())));
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (skinSize), closed) > 50 * sameLook; }))
        << "the picker opens";
    waitUntilStill (skinSize);
    snap (screen (skinSize), snapshotName (control.name + "-picker"));
    // The picker lies centred on the display: its middle tile is under the pointer.
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre())));
    const auto middle = control.items[(n - 1) / 2];
    EXPECT_EQ (waitForText (control.parameter, middle), middle);
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (skinSize), closed) > 0; }));
}

// A readout shows the value its parameter is set to, as the reference draws it; a click, quick
// or held, changes nothing; a right click opens the MIDI-learn pop-up, which an outside click
// closes; a Shift-click sets the parameter back to the preset's value.
void EveryControl::readout (const Control& control)
{
    // The skin's bottom left corner: beside every control and every pop-up of one.
    const auto away = at ({6, skinSize.getHeight() - 6});
    // A click there first ends whatever the control before left open.
    ASSERT_TRUE (press (*host, away));
    waitUntilStill (skinSize);
    if (hostTellsParameters())
    {
        ASSERT_TRUE (host->setParameterValue (control.parameter, 0.25f));
        EXPECT_LE (waitForLook (control, reference->lookAt (control, 0.25f)), sameLook)
            << control.name << " shows " << text (control.parameter);
    }

    // The rows of the readout, where its pop-ups show beside it.
    const auto& r = control.drawn;
    const auto band =
        juce::Rectangle<int> (0, r.getY() - r.getHeight(), skinSize.getWidth(), 5 * r.getHeight())
            .getIntersection (skinSize);
    waitUntilStill (band);
    const auto plain = screen (band);
    const auto value = text (control.parameter);
    const auto popupShows = [&]
    { return host->runUntil ([&] { return differingPixels (screen (band), plain) > 10 * sameLook; }); };
    const auto goneAgain = [&]
    { return host->runUntil ([&] { return differingPixels (screen (band), plain) <= sameLook; }); };

    ASSERT_TRUE (press (*host, at (control.drawn.getCentre()), 300));
    moveTo (away);
    EXPECT_TRUE (goneAgain()) << "a click on a readout shows nothing new";
    EXPECT_EQ (text (control.parameter), value) << "a click on a readout changes nothing";

    ASSERT_TRUE (rightClick (at (control.drawn.getCentre())));
    EXPECT_TRUE (popupShows()) << control.name << ": the MIDI-learn pop-up";
    snap (screen (skinSize), snapshotName (control.name + "-midi-learn"));
    ASSERT_TRUE (press (*host, away));
    EXPECT_TRUE (goneAgain()) << "an outside click closes the pop-up";

    if (!hostTellsParameters())
        return;
    // The preset's value is the one the editor opened with (the knob's own test moved it).
    ASSERT_TRUE (host->setParameterValue (control.parameter, 0.5f));
    const auto moved = text (control.parameter);
    ASSERT_NE (moved, textsAtOpen[control.parameter]);
    ASSERT_TRUE (shiftClick (at (control.drawn.getCentre())));
    EXPECT_EQ (waitForText (control.parameter, textsAtOpen[control.parameter]),
               textsAtOpen[control.parameter])
        << control.name << ": a Shift-click sets it back to the preset's value";
    moveTo (away);
}

// The settings button lights under the pointer, and a click opens the menu where and as the
// reference shows it; Escape closes it.
void EveryControl::settingsButton (const Control& control)
{
    moveTo (at (control.drawn.getBottomRight() + juce::Point<int> (40, 40)));
    const auto idle = reference->look (control);
    EXPECT_LE (waitForLook (control, idle), sameLook);
    moveTo (at (control.drawn.getCentre()));
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (control.drawn), idle) > sameLook; }))
        << "it lights under the pointer";
    snap (screen (control.drawn), snapshotName ("Settings-hover"));

    const auto menu = reference->settingsMenu();
    ASSERT_FALSE (menu.window.isEmpty());
    const auto closed = screen (menu.window);
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre())));
    ASSERT_TRUE (changes (menu.window, closed)) << "a click opens the menu";
    EXPECT_LE (differingPixels (screen (menu.window), menu.look), sameLook)
        << "where and as the reference shows it";
    snap (screen (skinSize), snapshotName ("Settings-menu"));
    ASSERT_TRUE (windowtest::pressKey ("Escape"));
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (menu.window), closed) <= sameLook; }))
        << "Escape closes it";
    moveTo (at (control.drawn.getBottomRight() + juce::Point<int> (40, 40)));
}

// A quick click docks the browser below the skin and a slow one takes it away again; a right
// click offers the preset menu, which Escape closes.
void EveryControl::presetName (const Control& control)
{
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre())));
    EXPECT_TRUE (host->runUntil ([&] { return host->editorOnScreen().getHeight() > skinSize.getHeight(); }))
        << "a click docks the browser";
    // The window grows before the browser in it is drawn: its search field shows it is.
    const auto search = reference->browserParts().search + editorArea().getBottomLeft();
    EXPECT_TRUE (host->runUntil ([&] { return windowtest::distinctColours (screen (search)) > 2; }))
        << "the docked browser is drawn";
    waitUntilStill (editorArea());
    snap (screen (editorArea()), snapshotName ("PresetName-browser"));
    ASSERT_TRUE (press (*host, at (control.drawn.getCentre()), 300));
    EXPECT_TRUE (host->runUntil ([&] { return host->editorOnScreen().getHeight() == skinSize.getHeight(); }))
        << "a slow click closes it";

    waitUntilStill (skinSize);
    const auto before = screen (skinSize);
    ASSERT_TRUE (rightClick (at (control.drawn.getCentre())));
    EXPECT_TRUE (host->runUntil ([&] { return differingAround (control, before) > 10 * sameLook; }))
        << "a right click opens the preset menu";
    snap (screen (skinSize), snapshotName ("PresetName-menu"));
    ASSERT_TRUE (windowtest::pressKey ("Escape"));
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (skinSize), before) <= sameLook; }))
        << "Escape closes it";
}

// The skins the tests below go through, one at a time.
const SkinKey skinsOnTheScreen[] = {{".", "1180"}, {".", "1475"}, {"Dark", "1180"}, {"Dark", "1475"}};

class EveryControlOfTheSkin : public EveryControl, public ::testing::WithParamInterface<SkinKey>
{
};

std::string nameOf (const ::testing::TestParamInfo<SkinKey>& info)
{
    return ((info.param.theme == "." ? juce::String ("Light") : info.param.theme) + info.param.name)
        .toStdString();
}
} // namespace

TEST_F (EveryControl, TheSkinsThatFitTheScreenAreBothThemesAt100And125Percent)
{
    const auto keys = skinsThatFit();
    EXPECT_EQ (keys, std::vector<SkinKey> (std::begin (skinsOnTheScreen), std::end (skinsOnTheScreen)))
        << "200 % is wider than 1920 pixels";
}

TEST_P (EveryControlOfTheSkin, DoesWhatItShowsInTheEmbeddingHost)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::embeddedVst3, GetParam()));
    snap (screen (skinSize), snapshotName ("opened"));

    std::map<Control::Kind, int> checked;
    for (const auto& control : reference->controls())
    {
        SCOPED_TRACE (control.name);
        switch (control.kind)
        {
        case Control::selector:
            selector (control);
            break;
        case Control::knob:
            knob (control);
            break;
        case Control::toggle:
            toggle (control);
            break;
        case Control::choice:
            choice (control);
            break;
        case Control::readout:
            readout (control);
            break;
        case Control::settings:
            settingsButton (control);
            break;
        case Control::presetName:
            presetName (control);
            break;
        case Control::momentary:
            // The preset bar's own test below.
            break;
        }
        ++checked[control.kind];
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ (checked[Control::knob], 15);
    EXPECT_EQ (checked[Control::readout], 15) << "each knob's readout";
    EXPECT_EQ (checked[Control::selector], 4);
    EXPECT_EQ (checked[Control::toggle], 1);
    EXPECT_EQ (checked[Control::choice], 1);
    EXPECT_EQ (checked[Control::settings], 1);
    EXPECT_EQ (checked[Control::presetName], 1);
    EXPECT_EQ (checked[Control::momentary], 3) << "<, > and Save";
    snap (screen (skinSize), snapshotName ("played"));
}

// "<", ">" and Save act on a quick click, as on a slow one: the preset shown moves on and back,
// and Save asks for a name, which typed into its field saves the preset.
TEST_F (EveryControl, ThePresetBarActsOnQuickClicks)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::embeddedVst3, {".", "1180"}));
    const auto name = controlNamed ("PresetName"), previous = controlNamed ("PresetPrevious"),
               next = controlNamed ("PresetNext"), save = controlNamed ("PresetSave");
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
        snap (shown.back(), snapshotName ("preset-next-" + juce::String (i + 1)));
    }
    ASSERT_TRUE (press (*host, at (previous.drawn.getCentre())));
    EXPECT_TRUE (host->runUntil ([&] { return differingPixels (screen (name.drawn), shown[2]) <= sameLook; }))
        << "a quick click on < shows the preset before";

    // Save: the dialog's name field takes the keys typed.
    const auto before = screen (skinSize);
    ASSERT_TRUE (press (*host, at (save.drawn.getCentre())));
    ASSERT_TRUE (host->runUntil ([&] { return differingPixels (screen (skinSize), before) > 50 * sameLook; }))
        << "a quick click on Save opens the save dialog";
    snap (screen (skinSize), snapshotName ("save-dialog"));
    // The field holds the preset's name, selected: the typed name replaces it.
    ASSERT_TRUE (windowtest::typeText ("my riff"));
    ASSERT_TRUE (windowtest::pressKey ("Return"));
    const auto saved = host->userPresets().getChildFile ("my riff.skprs2");
    EXPECT_TRUE (host->runUntil ([&] { return saved.existsAsFile(); })) << saved.getFullPathName();
}

// In jalv: every knob dragged and scrolled, a selector's every segment and the switch clicked,
// each judged by the screen against the reference (jalv tells no parameter).
TEST_P (EveryControlOfTheSkin, InJalvKnobsASelectorAndTheSwitchDoWhatTheyShow)
{
    {
        ASSERT_NO_FATAL_FAILURE (openHost (HostKind::jalv, GetParam()));
        if (IsSkipped())
            return;
        ASSERT_FALSE (hostTellsParameters()) << "jalv's checks go by the screen";

        int knobs = 0;
        for (const auto& control : reference->controls())
        {
            SCOPED_TRACE (control.name);
            if (control.kind == Control::knob)
            {
                ++knobs;
                const auto area =
                    control.drawn.getUnion (control.drawn.translated (0, control.drawn.getHeight() / 2));
                waitUntilStill (area);
                const auto before = screen (area);
                // Up, or down for a knob already at its top; then the wheel back the other way.
                const auto centre = at (control.drawn.getCentre());
                ASSERT_TRUE (drag (*host, centre, centre - juce::Point<int> (0, 60)));
                bool up = changes (area, before, sameLook);
                if (!up)
                {
                    ASSERT_TRUE (drag (*host, centre, centre + juce::Point<int> (0, 60)));
                }
                EXPECT_TRUE (up || changes (area, before, sameLook)) << "a drag turns it and its readout";
                const auto turned = screen (area);
                ASSERT_TRUE (wheel (centre, up ? -3 : 3));
                EXPECT_TRUE (changes (area, turned, sameLook)) << "the wheel turns it and its readout";
            }
            else if (control.kind == Control::selector && control.name == "DistortionFunction")
            {
                const int n = control.items.size();
                for (int i = n - 1; i >= 0; --i)
                {
                    const auto& r = control.drawn;
                    const int left = r.getX() + r.getWidth() * i / n,
                              right = r.getX() + r.getWidth() * (i + 1) / n - 1;
                    ASSERT_TRUE (press (*host, at ({i % 2 == 0 ? left + 3 : right - 3, r.getCentreY()})));
                    EXPECT_LE (waitForLook (control, reference->look (control, control.items[i])), sameLook)
                        << "near the edge of " << control.items[i] << ": it shows selected";
                }
                snap (screen (control.drawn), snapshotName (control.name));
            }
            else if (control.kind == Control::toggle)
            {
                // From the state it shows now, each click shows the other one.
                moveTo (at (control.drawn.getBottomRight() + juce::Point<int> (6, 6)));
                waitUntilStill (control.drawn);
                const auto on = reference->look (control, "On");
                const bool wasOn = differingPixels (screen (control.drawn), on) <= sameLook;
                for (const auto* state : wasOn ? std::array<const char*, 2>{"Off", "On"}
                                               : std::array<const char*, 2>{"On", "Off"})
                {
                    ASSERT_TRUE (press (*host, at (control.drawn.getCentre()), 300));
                    moveTo (at (control.drawn.getBottomRight() + juce::Point<int> (6, 6)));
                    EXPECT_LE (waitForLook (control, reference->look (control, state)), sameLook)
                        << "a slow click shows it " << state;
                }
                snap (screen (control.drawn), snapshotName (control.name));
            }
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ (knobs, 15);
        snap (screen (skinSize), snapshotName ("played"));
    }
}

INSTANTIATE_TEST_SUITE_P (ShippedSkins, EveryControlOfTheSkin, ::testing::ValuesIn (skinsOnTheScreen),
                          nameOf);

#endif
