/*
 * Tests a single filter chip and the All/Any switch of a group. A click moves a chip through its
 * states and reports to the pane it was built with, which updates its on and mixed lists and fires
 * its hook; the switch writes straight into its group and notifies the same way. Most checks
 * compare a chip's current state with its starting state, as that pair decides both the next click
 * and the changed mark. Painting is checked on snapshots against palette slots, in the light and
 * the dark theme.
 */
#include "BrowserTestSupport.h"

#include <vector>

#include "browser/ContentBrowserLAF.h"
#include "browser/filters/FilterComp.h"
#include "browser/filters/FilterTagButtons.h"

using namespace browsertest;

namespace
{
// A chip of its own inside an editor, its pane beside it.
struct ChipFixture
{
    // The pane has no design and is not shown; it just receives the chip's reports. updateSize
    // comes before any click because the chip needs an area that the mouse can hit.
    ChipFixture()
    {
        editor.attachPeer();
        chip.setLookAndFeel (&lookAndFeel);
        editor.addAndMakeVisible (chip);
        chip.setTopLeftPosition (10, 10);
        chip.updateSize();
        pane.onTagStatesChanged = [this] { ++changes; };
    }

    ~ChipFixture() { chip.setLookAndFeel (nullptr); }

    dialogtest::TestEditor editor{300, 100};
    TagButtonLAF lookAndFeel;
    // Declared before the chip, which is constructed with it, so the pane also outlives the chip.
    FilterComp pane;
    FilterTagComp chip{pane, "Dirty"};
    Mouse mouse{editor};
    int changes = 0;
};

// Reads the theme at the time of the call, so the result follows the theme that is active then.
juce::Colour slot (int index)
{
    const juce::SharedResourcePointer<GlobalGuiTheme> theme;
    return theme->colours[(size_t)index];
}
} // namespace

TEST (FilterTagComp, ClicksCycleFromTheStartingState)
{
    struct Case
    {
        const char* name;
        int start;
        bool locked;
        std::vector<int> states;          // after each click
        std::vector<bool> changedVisible; // the asterisk after each click (icons shown)
    };
    // States are 2 off, 1 on, 0 mixed and -1 inactive. The asterisk shows whenever the state
    // differs from the starting one: from mixed, the clicks give 1, 2, 0, 1, and it vanishes just
    // at the 0. Mixed can be reached again only by a chip that started there.
    const Case cases[] = {
        {"off", 2, false, {1, 2, 1}, {true, false, true}},
        {"on", 1, false, {2, 1, 2}, {true, false, true}},
        {"mixed", 0, false, {1, 2, 0, 1}, {true, true, false, true}},
        {"inactive", -1, false, {-1, -1}, {false, false}},
        {"locked", 1, true, {1, 1}, {false, false}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChipFixture f;
        f.chip.setShowIcons (true);
        // A new chip is already inactive, so that case leaves it as it was built.
        if (c.start != FilterTagComp::inactive)
            f.chip.setState (c.start, c.start);
        f.chip.setLocked (c.locked);

        EXPECT_FALSE (f.chip.isChangedIconVisible());
        EXPECT_EQ (f.chip.isLockedIconVisible(), c.locked);

        for (size_t i = 0; i < c.states.size(); ++i)
        {
            SCOPED_TRACE (i);
            f.mouse.click (f.chip);
            EXPECT_EQ (f.chip.getState(), c.states[i]);
            EXPECT_EQ (f.chip.isChangedIconVisible(), c.changedVisible[i]);
            EXPECT_EQ (f.chip.isLockedIconVisible(), c.locked);
        }

        // Only real changes reach the pane, with the chip's tag and new state.
        const auto expectChanges = c.locked || c.start == FilterTagComp::inactive ? 0 : (int)c.states.size();
        EXPECT_EQ (f.changes, expectChanges);
        if (expectChanges > 0)
        {
            const auto last = c.states.back();
            EXPECT_EQ (f.pane.getOnTags().contains ("Dirty"), last == FilterTagComp::on);
            EXPECT_EQ (f.pane.getMixedTags().contains ("Dirty"), last == FilterTagComp::mixed);
        }
    }
}

TEST (FilterTagComp, StateAfterOffTable)
{
    // Gives the state that follows off for each starting state. Off itself leads to on, and values
    // outside the known range, such as 3 and -2, fall back to inactive.
    const std::pair<int, int> table[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 1}, {3, -1}, {-2, -1}};
    for (const auto& [start, after] : table)
        EXPECT_EQ (FilterTagComp::stateAfterOffFor (start), after) << start;

    ChipFixture f;
    // Off now but started as mixed, so one click goes directly to mixed without passing through
    // on.
    f.chip.setState (FilterTagComp::off, FilterTagComp::mixed);
    EXPECT_EQ (f.chip.getStateAfterOff(), FilterTagComp::mixed);
    f.mouse.click (f.chip);
    EXPECT_EQ (f.chip.getState(), FilterTagComp::mixed);
}

TEST (FilterTagComp, AnUnchangedStateStillTakesTheNewStartingState)
{
    ChipFixture f;
    f.chip.setShowIcons (true);
    f.chip.setState (FilterTagComp::off, FilterTagComp::off);
    f.mouse.click (f.chip);
    ASSERT_EQ (f.chip.getState(), FilterTagComp::on);
    ASSERT_TRUE (f.chip.isChangedIconVisible());

    // The owner now starts the chip from on (a new selection carries the tag): nothing is
    // changed any more, so no mark.
    f.chip.setState (FilterTagComp::on, FilterTagComp::on);
    EXPECT_EQ (f.chip.getStartingState(), FilterTagComp::on);
    EXPECT_FALSE (f.chip.isChangedIconVisible());

    // From mixed, the cycle comes back to mixed.
    f.chip.setState (FilterTagComp::on, FilterTagComp::mixed);
    EXPECT_EQ (f.chip.getStateAfterOff(), FilterTagComp::mixed);
    EXPECT_TRUE (f.chip.isChangedIconVisible());
}

TEST (FilterTagComp, LockedAndDisabledChips)
{
    struct Case
    {
        const char* name;
        bool locked, enabled;
        bool leftChanges, rightOpensMenu;
    };
    // A lock stops the left click but leaves the menu available; disabling stops both.
    const Case cases[] = {{"plain", false, true, true, true},
                          {"locked", true, true, false, true},
                          {"disabled", false, false, false, false}};

    // Records the menus the pane would open.
    struct RecordingPane : public FilterComp
    {
        // Drops the callback, so no menu choice is ever made and the chip's state can change
        // through the left click alone.
        void showMenu (const juce::PopupMenu&, juce::Component& target, std::function<void (int)>) override
        {
            targets.push_back (&target);
        }
        std::vector<juce::Component*> targets;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogtest::TestEditor editor (300, 100);
        editor.attachPeer();
        RecordingPane pane;
        pane.menusEnabled = true;
        pane.setFilterDesign (designOf ("Mine:Dirty"));
        // Setting the width lays out the boxes, which gives the chip the position the mouse aims
        // at.
        pane.setWidth (200);
        pane.setTagStates (c.enabled, true, {}, {},
                           c.locked ? juce::StringArray ("Dirty") : juce::StringArray());
        editor.addAndMakeVisible (pane);
        auto* chip = pane.findChip ("Dirty");
        ASSERT_NE (chip, nullptr);

        Mouse mouse (editor);
        mouse.click (*chip);
        EXPECT_EQ (chip->getState(), c.leftChanges ? FilterTagComp::on : FilterTagComp::off);

        mouse.click (*chip, Mouse::right());
        EXPECT_EQ (pane.targets.size(), c.rightOpensMenu ? 1u : 0u);
        // The right click must leave the state just as the left click left it.
        EXPECT_EQ (chip->getState(), c.leftChanges ? FilterTagComp::on : FilterTagComp::off);
        if (c.rightOpensMenu)
        {
            EXPECT_EQ (pane.getMenuTag(), "Dirty");
        }
    }
}

TEST (FilterTagComp, PaintsTheStateInTheChipColours)
{
    struct Case
    {
        int state;
        bool enabled;
        int top, bottom;         // palette slots of the upper and lower half
        int textTop, textBottom; // and of the text over each
    };
    // Over the accent (an enabled chip that is on, the lower half of a mixed one) the text takes
    // the accent's own text colour.
    constexpr int onText = GlobalGuiTheme::accentTextColour;
    // Fills are slots 17 off and 18 on, or 20 and 21 when disabled. A mixed chip has the off fill
    // above and the on fill below, and an inactive one looks like an off one. Disabled chips use
    // one text colour over both fills.
    const Case cases[] = {
        {FilterTagComp::on, true, 18, 18, onText, onText}, {FilterTagComp::off, true, 17, 17, 19, 19},
        {FilterTagComp::inactive, true, 17, 17, 19, 19},   {FilterTagComp::mixed, true, 17, 18, 19, onText},
        {FilterTagComp::on, false, 21, 21, 22, 22},        {FilterTagComp::off, false, 20, 20, 22, 22},
        {FilterTagComp::mixed, false, 20, 21, 22, 22},
    };

    for (const auto* themeName : {"Light", "Dark"})
    {
        const dialogtest::ScopedTheme scopedTheme (themeName);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (themeName) + " state " + juce::String (c.state) +
                          (c.enabled ? "" : " disabled"));
            ChipFixture f;
            // Wide letters put enough text pixels into both halves. The size depends on the text,
            // so it has to be updated afterwards.
            f.chip.setButtonText ("WWWWWW");
            f.chip.updateSize();
            if (c.state != FilterTagComp::inactive)
                f.chip.setState (c.state, c.state);
            f.chip.setEnabled (c.enabled);

            const auto image = dialogtest::snapshotOf (f.chip);
            // At x = 2 the sample lies in the 4 px margin left of the text, so it hits plain fill.
            // The chip is 16 px high, which puts y = 4 in the upper half and y = 12 in the lower.
            EXPECT_TRUE (dialogtest::pixelNear (image, {2, 4}, slot (c.top), 2));
            EXPECT_TRUE (dialogtest::pixelNear (image, {2, 12}, slot (c.bottom), 2));
            const auto half = image.getHeight() / 2;
            // The looser tolerance of 24 allows for the blended edges of the letters.
            EXPECT_GT (
                dialogtest::countPixels (image, image.getBounds().withHeight (half), slot (c.textTop), 24), 4)
                << "no text in the upper half's text colour";
            EXPECT_GT (dialogtest::countPixels (image, image.getBounds().withTrimmedTop (half),
                                                slot (c.textBottom), 24),
                       4)
                << "no text in the lower half's text colour";
        }
    }
}

TEST (FilterTagComp, IconsWidenTheChipAndMoveTheText)
{
    ChipFixture f;
    f.chip.setState (FilterTagComp::on, FilterTagComp::on);
    const auto plainWidth = f.chip.getWidth();
    EXPECT_EQ (f.chip.getHeight(), 16);
    // The tight look-and-feel: a quarter of the height on each side of the text.
    const auto font = f.lookAndFeel.getTextButtonFont (f.chip, 16);
    // A quarter of 16 is 4, and two sides make the 8 added to the text width.
    EXPECT_EQ (plainWidth, font.getStringWidth ("Dirty") + 8);

    f.chip.setShowIcons (true);
    EXPECT_EQ (f.chip.getWidth(), plainWidth + 12);
    EXPECT_EQ (f.chip.getIconArea(), juce::Rectangle<float> (4, 4, 8, 8));

    // Text pixels start after the icon area.
    const auto text = slot (GlobalGuiTheme::accentTextColour);
    const auto image = dialogtest::snapshotOf (f.chip);
    // The chip is neither changed nor locked, so the icon space is reserved but stays empty. It
    // ends at 4 + 8 = 12, and text may begin from there.
    EXPECT_EQ (dialogtest::countPixels (image, {0, 0, 12, 16}, text, 40), 0);
    EXPECT_GT (dialogtest::countPixels (image, {12, 0, f.chip.getWidth() - 12, 16}, text, 40), 10);

    f.chip.setShowIcons (false);
    EXPECT_EQ (f.chip.getWidth(), plainWidth);
}

//==============================================================================
TEST (FilterTagsOperatorComp, ShowsAndWritesTheGroupMode)
{
    dialogtest::TestEditor editor (300, 100);
    editor.attachPeer();
    TagButtonLAF lookAndFeel;
    FilterComp pane;
    int modeChanges = 0;
    pane.onModeChanged = [&] { ++modeChanges; };

    // The button edits this object in place, so the group has to outlive it and is declared first.
    TagGroup group ("Mine", {"a", "b"}, TagGroup::all);
    FilterTagsOperatorComp button (pane, group);
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (10, 10, 40, 16);
    editor.addAndMakeVisible (button);

    EXPECT_EQ (button.getButtonText(), "All");
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (button.getWantsKeyboardFocus());

    Mouse mouse (editor);
    mouse.click (button);
    EXPECT_EQ (group.mode, TagGroup::any);
    EXPECT_EQ (button.getButtonText(), "Any");
    EXPECT_EQ (modeChanges, 1);

    mouse.click (button);
    EXPECT_EQ (group.mode, TagGroup::all);
    EXPECT_EQ (button.getButtonText(), "All");
    EXPECT_EQ (modeChanges, 2);

    // Any other stored mode reads as Any.
    TagGroup odd ("Odd", {"a", "b"}, 7);
    FilterTagsOperatorComp other (pane, odd);
    EXPECT_EQ (other.getButtonText(), "Any");
    EXPECT_FALSE (other.getToggleState());

    // The look-and-feel is destroyed after the button, but it must be detached first so that
    // nothing refers to it while it goes.
    button.setLookAndFeel (nullptr);
}
