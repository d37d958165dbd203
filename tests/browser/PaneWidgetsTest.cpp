/*
 * Checks the small widgets of the browser's panes: block headers with their arrow or switch,
 * clickable labels, icon buttons and the search field. Layout tests set bounds for a table of
 * heights and compare indents and positions with worked values. Interaction tests place a widget
 * in an editor with a peer, send mouse or key input, and count the callbacks. Colour tests switch
 * the shared theme, let a look-and-feel change reach the widget through its parent, and compare
 * the colours in its images with the theme's current slots.
 */
#include "BrowserTestSupport.h"

#include <vector>

#include "browser/BrowserIcons.h"
#include "browser/ContentBrowserLAF.h"
#include "browser/panes/IconButton.h"
#include "browser/panes/PaneBlockHeader.h"
#include "browser/panes/SearchInput.h"
#include "lookandfeel/DefaultLookAndFeel.h"

using namespace browsertest;

namespace
{
using Palette = std::array<juce::Colour, GlobalGuiTheme::numColours>;

// The shared pointer reaches the same theme object that other holders keep alive, so this reads
// the theme as it stands now. The colour is returned by value; after a theme switch it has to be
// asked for again.
juce::Colour slot (int index)
{
    const juce::SharedResourcePointer<GlobalGuiTheme> theme;
    return theme->colours[(size_t)index];
}

// Measures with the font the header's current look-and-feel gives for this label, so call it after
// the look-and-feel and the bounds are set.
float titleWidth (PaneBlockHeader& header)
{
    return header.getLookAndFeel()
        .getLabelFont (header.titleLabel)
        .getStringWidthFloat (header.titleLabel.getText());
}
} // namespace

//==============================================================================
TEST (PaneBlockHeader, ArrowSitsFlushLeftAndTheTitleFollowsIt)
{
    struct Case
    {
        int height;
        int indent; // height x 0.225 to the nearest integer, halves to the even one
    };
    // The products are 4.5, 4.95, 2.25, 6.75 and 5.625. Height 20 is the case that tells the
    // rounding apart: 4.5 goes to 4, not 5.
    const Case cases[] = {{20, 4}, {22, 5}, {10, 2}, {30, 7}, {25, 6}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        ContentBrowserLAF lookAndFeel;
        PaneBlockHeader header ("Sources");
        header.setLookAndFeel (&lookAndFeel);
        header.setBounds (0, 0, 200, c.height);

        EXPECT_EQ (header.expandButton.getEdgeIndent(), c.indent);
        // The button is a square pushed left by its own indent, which cancels the inset of the
        // image. At height 20 it spans -4 to 16, the image begins at 0, and the title follows at
        // 16.
        EXPECT_EQ (header.expandButton.getBounds(), juce::Rectangle<int> (-c.indent, 0, c.height, c.height));
        // The arrow's image starts at the header's left edge.
        EXPECT_FLOAT_EQ (header.expandButton.getImageBounds().getX() - (float)c.indent, 0.0f);

        const auto title = header.titleLabel.getBounds();
        EXPECT_EQ (title.getX(), c.height - c.indent);
        EXPECT_EQ (title.getHeight(), c.height);
        EXPECT_NEAR (title.getWidth(), titleWidth (header), 1.0);
        // The comparison above would also pass if label and expectation were both tiny, so this
        // adds a floor that does not depend on the font lookup.
        EXPECT_GT (title.getWidth(), 20) << "the title was measured before it had its height";

        header.setLookAndFeel (nullptr);
    }
}

TEST (PaneBlockHeader, StartsExpandedAndReportsEveryClickOnTheArrow)
{
    dialogtest::TestEditor editor (300, 100);
    editor.attachPeer();
    PaneBlockHeader header ("Sources");
    header.setBounds (10, 10, 200, 20);
    editor.addAndMakeVisible (header);

    std::vector<bool> reported;
    // Keeps the reported values in order, so a missing, doubled or inverted report shows up in the
    // comparison.
    header.onExpandedChange = [&] (bool expanded) { reported.push_back (expanded); };

    EXPECT_TRUE (header.isExpanded());
    // Clicking the arrow must not take the keyboard focus away from another component.
    EXPECT_FALSE (header.expandButton.getWantsKeyboardFocus());

    Mouse mouse (editor);
    mouse.click (header.expandButton);
    mouse.click (header.expandButton);
    EXPECT_EQ (reported, (std::vector<bool>{false, true}));

    // Restoring a state from code reports it only when asked to and when it changes.
    header.expandButton.setToggleState (false, juce::dontSendNotification);
    // The silent call above already made the state false, so this one changes nothing and reports
    // nothing. The next call is a real change and adds the third entry.
    header.expandButton.setToggleState (false, juce::sendNotification);
    header.expandButton.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (reported, (std::vector<bool>{false, true, true}));
}

TEST (PaneBlockHeader, ArrowImagesFollowTheThemeAndTheState)
{
    const dialogtest::ScopedTheme scopedTheme ("Light");
    juce::Component parent;
    ContentBrowserLAF lookAndFeel;
    PaneBlockHeader header ("Sources");
    parent.addAndMakeVisible (header);

    // Drawn before any look-and-feel change reached it.
    ASSERT_NE (header.expandButton.getNormalImage(), nullptr);
    // No look-and-feel has been attached to the parent yet, so the images must already be right
    // from construction.
    EXPECT_EQ (coloursIn (header.expandButton.getNormalImage()),
               onlyColour (slot (GlobalGuiTheme::buttonTextColour)));

    scopedTheme.theme->setTheme ("Dark");
    // Attaching the look-and-feel is what notifies the children, so the theme is switched first
    // and the redrawn images pick up the dark colours.
    parent.setLookAndFeel (&lookAndFeel);

    // Read again after the switch; a colour kept from the light theme would no longer be the
    // expected one.
    const auto arrow = slot (GlobalGuiTheme::buttonTextColour);
    EXPECT_EQ (coloursIn (header.expandButton.getNormalImage()), onlyColour (arrow));
    EXPECT_EQ (coloursIn (header.expandButton.getOverImage()), onlyColour (arrow.contrasting (0.95f)));

    // Expanded shows the downward caret, collapsed the rightward one: wide against tall.
    const auto expandedBounds = header.expandButton.getNormalImage()->getDrawableBounds();
    // The button can carry a separate image for its on state, so the image is fetched again after
    // toggling. The expanded bounds were copied before that and stay valid.
    header.expandButton.setToggleState (false, juce::dontSendNotification);
    const auto collapsedBounds = header.expandButton.getNormalImage()->getDrawableBounds();
    EXPECT_GT (expandedBounds.getWidth(), expandedBounds.getHeight());
    EXPECT_GT (collapsedBounds.getHeight(), collapsedBounds.getWidth());

    // The parent is declared before the look-and-feel and so outlives it; it must let go before
    // the look-and-feel is destroyed.
    parent.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ActivityHeader, SwitchTakesTheLastColumn)
{
    struct Case
    {
        int height;
        int indent; // height x 0.15, nearest integer
    };
    // The products are 3, 3.3, 4.5 and 6. Height 30 again shows a half going to the even
    // neighbour, 4.
    const Case cases[] = {{20, 3}, {22, 3}, {30, 4}, {40, 6}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        ActivityHeader header ("Filter");
        header.setBounds (0, 0, 180, c.height);

        EXPECT_EQ (header.activityButton.getEdgeIndent(), c.indent);
        // The switch is a square against the right edge: at height 22 in a width of 180 it starts
        // at x 158.
        EXPECT_EQ (header.activityButton.getBounds(),
                   juce::Rectangle<int> (180 - c.height, 0, c.height, c.height));
        // The title must end before the switch begins, or the two would compete for the same
        // clicks.
        EXPECT_LT (header.titleLabel.getRight(), header.activityButton.getX());
    }
}

// Runs through on, off and on again, with the switch controlling whether the title responds. Title
// clicks and activity changes are counted apart, to show that neither kind of click sets off the
// other callback.
TEST (ActivityHeader, SwitchedOffTheTitleIsInert)
{
    const dialogtest::ScopedTheme scopedTheme ("Light");
    dialogtest::TestEditor editor (300, 100);
    editor.attachPeer();
    ActivityHeader header ("Filter");
    header.setBounds (10, 10, 200, 20);
    editor.addAndMakeVisible (header);

    int titleClicks = 0;
    std::vector<ActivityHeader*> changes;
    header.onTitleClick = [&] { ++titleClicks; };
    header.onActivityChange = [&] (ActivityHeader& h) { changes.push_back (&h); };

    // A lambda, because the label's colour changes with the pointer and has to be read afresh at
    // each check.
    const auto textColour = [&] { return header.titleLabel.findColour (juce::Label::textColourId); };
    Mouse mouse (editor);

    // Starts on: the title answers the pointer and clicks.
    EXPECT_TRUE (header.isActive());
    EXPECT_TRUE (header.titleLabel.clickable);
    mouse.moveOnto (header.titleLabel);
    EXPECT_EQ (textColour(), slot (GlobalGuiTheme::buttonTextColour));
    mouse.click (header.titleLabel);
    EXPECT_EQ (titleClicks, 1);

    mouse.click (header.activityButton);
    EXPECT_FALSE (header.isActive());
    // The callback passes the header itself, so one handler can serve several headers; comparing
    // the address checks that.
    EXPECT_EQ (changes, (std::vector<ActivityHeader*>{&header}));

    // Off: no hover colour, no click.
    mouse.moveAway();
    mouse.moveOnto (header.titleLabel);
    EXPECT_EQ (textColour(), slot (GlobalGuiTheme::textColour));
    mouse.click (header.titleLabel);
    // Still the one click from when the header was on.
    EXPECT_EQ (titleClicks, 1);

    // A second click on the switch makes the title clickable again. The total of two changes also
    // shows that the title clicks in between reported none.
    mouse.click (header.activityButton);
    EXPECT_TRUE (header.titleLabel.clickable);
    EXPECT_EQ (changes.size(), 2u);
}

TEST (ActivityButton, ShowsTheSwitchInTheButtonIconColour)
{
    const dialogtest::ScopedTheme scopedTheme ("Dark");
    juce::Component parent;
    DefaultLookAndFeel lookAndFeel;
    ActivityButton button;
    parent.addAndMakeVisible (button);
    parent.setLookAndFeel (&lookAndFeel);

    // The expected colour comes from the look-and-feel rather than from a theme slot, and it is
    // the same for both toggle states: the state must not show as a change of colour.
    const auto expected = onlyColour (lookAndFeel.findColour (DefaultLookAndFeel::buttonIconColourId));
    EXPECT_EQ (coloursIn (button.getNormalImage()), expected);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (coloursIn (button.getNormalImage()), expected);
    EXPECT_TRUE (button.getClickingTogglesState());

    parent.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ClickableLabel, OnlyAClickableEnabledLabelAnswers)
{
    const dialogtest::ScopedTheme scopedTheme ("Light");

    struct Case
    {
        bool clickable, enabled;
        bool answers;
    };
    // Both flags are needed for an answer, so each of them is switched off once while the other
    // stays on.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.clickable ? "clickable" : "plain") +
                      (c.enabled ? " enabled" : " disabled"));
        dialogtest::TestEditor editor (200, 60);
        editor.attachPeer();
        ClickableLabel label ("Unassigned");
        label.setBounds (10, 10, 120, 20);
        editor.addAndMakeVisible (label);
        label.clickable = c.clickable;
        label.setEnabled (c.enabled);

        int clicks = 0;
        label.onClick = [&] { ++clicks; };

        // No vertical border, so the text has the full height of the label to itself.
        EXPECT_EQ (label.getBorderSize().getTop(), 0);
        EXPECT_EQ (label.getBorderSize().getBottom(), 0);

        Mouse mouse (editor);
        mouse.moveOnto (label);
        // Checked with the pointer on the label: one that does not answer keeps the plain text
        // colour, so it does not look clickable.
        EXPECT_EQ (label.findColour (juce::Label::textColourId),
                   slot (c.answers ? GlobalGuiTheme::buttonTextColour : GlobalGuiTheme::textColour));
        mouse.click (label);
        EXPECT_EQ (clicks, c.answers ? 1 : 0);
    }
}

//==============================================================================
TEST (IconButton, IndentIsAFifthOfTheHeight)
{
    // The fifth is cut off, not rounded: 24 / 5 = 4.8 gives 4, and 22 / 5 = 4.4 gives 4 as well.
    // Changing this to rounding would fail at height 24.
    const std::pair<int, int> cases[] = {{22, 4}, {25, 5}, {15, 3}, {24, 4}, {10, 2}};

    for (const auto& [height, indent] : cases)
    {
        SCOPED_TRACE (height);
        auto icon = DefaultLookAndFeel::createStandardIcon (26);
        IconButton button (icon);
        button.setBounds (0, 0, height, height);
        EXPECT_EQ (button.getEdgeIndent(), indent);
        // The indent is taken off all four sides: at height 22 the image is a 14 by 14 square at
        // (4, 4).
        EXPECT_EQ (button.getImageBounds(), juce::Rectangle<int> (height, height).reduced (indent).toFloat());
    }
}

// The button has one image for off and another for on. The test checks that a theme change
// recolours the off image even while the on image is the one showing.
TEST (IconButton, FollowsTheThemeAlsoWhileToggledOn)
{
    const dialogtest::ScopedTheme scopedTheme ("Light");
    juce::Component parent;
    ContentBrowserLAF lookAndFeel;
    auto icon = DefaultLookAndFeel::createStandardIcon (26);
    IconButton button (icon);
    parent.addAndMakeVisible (button);
    parent.setLookAndFeel (&lookAndFeel);

    const auto light = slot (GlobalGuiTheme::buttonTextColour);
    EXPECT_EQ (button.getIconColour(), light);
    EXPECT_EQ (coloursIn (button.getNormalImage()), onlyColour (light));
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundColourId),
               slot (GlobalGuiTheme::buttonColour));
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId),
               slot (GlobalGuiTheme::accentColour));
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    // A click does not flip the state by itself; the code that uses the button has to set it.
    EXPECT_FALSE (button.getClickingTogglesState());

    // A theme change while the button is on: the on image stays white, and the off image
    // shows the new colour once the button is off again.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (coloursIn (button.getNormalImage()), onlyColour (juce::Colours::white));
    scopedTheme.theme->setTheme ("Dark");
    // The look-and-feel stays attached this time, so the change is sent through the parent by hand
    // to reach the button.
    parent.sendLookAndFeelChange();
    const auto dark = slot (GlobalGuiTheme::buttonTextColour);
    // If both themes had the same colour here, the later checks could not tell an updated image
    // from a stale one, so the test stops.
    ASSERT_NE (dark, light);
    EXPECT_EQ (coloursIn (button.getNormalImage()), onlyColour (juce::Colours::white));
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (coloursIn (button.getNormalImage()), onlyColour (dark));

    // And back, found again by the colour it carries.
    scopedTheme.theme->setTheme ("Light");
    parent.sendLookAndFeelChange();
    // The second change arrives with the button off, so the visible image itself is recoloured,
    // from dark back to light.
    EXPECT_EQ (coloursIn (button.getNormalImage()), onlyColour (light));

    parent.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (SearchInput, ClearButtonAndTextBorderFollowTheHeight)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> button; // x measured from the right edge
        int left, right;
    };
    // At height 25 the button sits at x 300 - 21 = 279 and is 17 wide, which leaves a gap of 4 on
    // the right. The right text border equals the button's distance from the edge, so text stops
    // where the button starts, and the left border matches the gap.
    const Case cases[] = {
        {25, {21, 4, 17, 17}, 4, 21}, {20, {17, 3, 14, 14}, 3, 17}, {30, {25, 4, 21, 21}, 4, 25}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        SearchInput search ("Find preset...");
        // Taken before the field has a size, to show that resizing changes the left and right
        // borders and leaves top and bottom alone.
        const auto topBottom = search.getBorder();
        search.setBounds (0, 0, 300, c.height);

        EXPECT_EQ (search.clearButton.getBounds(), c.button.withX (300 - c.button.getX()));
        EXPECT_EQ (search.getBorder().getLeft(), c.left);
        EXPECT_EQ (search.getBorder().getRight(), c.right);
        EXPECT_EQ (search.getBorder().getTop(), topBottom.getTop());
        EXPECT_EQ (search.getBorder().getBottom(), topBottom.getBottom());
    }
}

// Escape and the clear button must have the same effect: one change, then one return, with the
// field already empty when the change is reported. Escape in an empty field makes both calls too.
TEST (SearchInput, EscapeClearsAndCallsChangeThenReturn)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool byButton;
    };
    const Case cases[] = {{"Escape with text", "bass", false},
                          {"Escape when empty", {}, false},
                          {"clear button", "dirty", true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogtest::TestEditor editor (400, 100);
        editor.attachPeer();
        SearchInput search ("Find preset...");
        search.setBounds (10, 10, 300, 25);
        editor.addAndMakeVisible (search);

        std::vector<juce::String> calls;
        // Records the text at the moment of the call, so a change reported before the field was
        // cleared would read "change:bass" instead of "change:".
        search.onSearchChange = [&] { calls.push_back ("change:" + search.getText()); };
        search.onSearchReturn = [&] { calls.push_back ("return"); };

        search.setText (c.text, true);
        runMessageLoop();
        EXPECT_EQ (search.clearButton.isVisible(), c.text.isNotEmpty());
        // Drops the calls caused by filling the field, which the message loop has delivered by
        // now.
        calls.clear();

        if (c.byButton)
        {
            // triggerClick only posts the click, so it takes effect in the message loop run below.
            search.clearButton.triggerClick();
        }
        else
        {
            // The field needs the keyboard focus for the key press to reach it.
            search.grabKeyboardFocus();
            dialogtest::Input (editor).key (juce::KeyPress (juce::KeyPress::escapeKey));
        }
        runMessageLoop();

        EXPECT_EQ (calls, (std::vector<juce::String>{"change:", "return"}));
        EXPECT_TRUE (search.isEmpty());
        EXPECT_FALSE (search.clearButton.isVisible());
        // Nothing to bring back.
        search.undo();
        // Clearing must leave no undo step behind, or undo would bring the old search text back.
        EXPECT_TRUE (search.isEmpty());
    }
}

TEST (SearchInput, TypingShowsTheClearButtonAndLosingFocusIsReported)
{
    dialogtest::TestEditor editor (400, 100);
    editor.attachPeer();
    SearchInput search ("Find preset...");
    search.setBounds (10, 10, 300, 25);
    editor.addAndMakeVisible (search);
    // A second field gives the focus somewhere to go when it leaves the search.
    juce::TextEditor other;
    other.setBounds (10, 50, 100, 25);
    editor.addAndMakeVisible (other);

    int changes = 0, returns = 0, focusLosses = 0;
    search.onSearchChange = [&] { ++changes; };
    search.onSearchReturn = [&] { ++returns; };
    search.onSearchFocusLost = [&] { ++focusLosses; };

    search.grabKeyboardFocus();
    dialogtest::Input input (editor);
    input.type ("ki");
    runMessageLoop();
    EXPECT_EQ (search.getText(), "ki");
    EXPECT_TRUE (search.clearButton.isVisible());
    // One change for each typed character, not one for the whole word.
    EXPECT_EQ (changes, 2);

    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoop();
    EXPECT_EQ (returns, 1);
    EXPECT_EQ (search.getText(), "ki") << "Return keeps the search";

    // The text is selected first, so that the empty selection below shows that losing the focus
    // removed it.
    search.setHighlightedRegion ({0, 2});
    other.grabKeyboardFocus();
    runMessageLoop();
    EXPECT_EQ (focusLosses, 1);
    EXPECT_TRUE (search.getHighlightedRegion().isEmpty());
}

TEST (SearchInput, ColoursFollowTheTheme)
{
    const dialogtest::ScopedTheme scopedTheme ("Light");
    juce::Component parent;
    ContentBrowserLAF lookAndFeel;
    SearchInput search ("Find preset...");
    parent.addAndMakeVisible (search);
    parent.setLookAndFeel (&lookAndFeel);

    // The theme starts as "Light", so "Dark" comes first to make each pass a real change; the
    // second pass then checks the way back.
    for (const auto* name : {"Dark", "Light"})
    {
        SCOPED_TRACE (name);
        scopedTheme.theme->setTheme (name);
        parent.sendLookAndFeelChange();
        // The placeholder text must survive the recolouring.
        EXPECT_EQ (search.getTextToShowWhenEmpty(), "Find preset...");
        EXPECT_EQ (search.findColour (juce::TextEditor::textColourId), slot (GlobalGuiTheme::textColour));
        EXPECT_EQ (coloursIn (search.clearButton.getNormalImage()),
                   onlyColour (slot (GlobalGuiTheme::buttonTextColour)));
    }

    parent.setLookAndFeel (nullptr);
}
