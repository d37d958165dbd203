/*
 * Drives alert windows inside a headless editor with simulated mouse and key events, then checks
 * the button id reported, the front-window stack, focus, layout and text. The usual path is to
 * open an alert, run the message loop so that focus settles, answer through the fixture, and read
 * the results the editor recorded. The editor is both the alert's caller and the stack's callback,
 * and two of its flags make it delete windows inside those callbacks. Tests hold an alert in a
 * unique_ptr, or in a raw pointer where such a flag is on. The countdown tests call the timer
 * callback themselves instead of waiting for seconds to pass.
 */
#include "DialogTestSupport.h"

#include "lookandfeel/dialogs/TimeLimitedAlert.h"

using namespace dialogtest;
using Kelvra::AlertWindow;

namespace
{
// Members depend on their order: stack and input refer to editor, so editor is built first. An
// alert local to a test body is gone before the fixture's editor is destroyed.
struct AlertFixture : ::testing::Test
{
    // Input sends its events through the editor's peer, so without this a mouse event fails the
    // test and a key is reported as unhandled.
    AlertFixture() { editor.attachPeer(); }

    // Closes the alert the way a user would.
    void closeBy (const std::string& way, AlertWindow& alert)
    {
        // The last button is the rightmost. With OK alone or Cancel and OK that is OK, id 3, so
        // this way gives 3 while the other two give 0 on a two-button alert.
        if (way == "button")
            input.click (*alert.getButton (alert.getNumButtons() - 1));
        else if (way == "escape")
            input.key (juce::KeyPress (juce::KeyPress::escapeKey));
        else if (way == "close button")
            input.click (alert.getCloseButton());
        // Handles whatever the click or key left queued, so the result is recorded when this
        // returns. The alert may be deleted by then, so nothing after this point may use it.
        runMessageLoop();
    }

    // The expected centres, 300 across and 200 down, are half of this size.
    TestEditor editor{600, 400};
    // The same object as editor, seen through its stack interface.
    FrontWindow& stack = editor;
    Input input{editor};
};

// An opener that is no component.
struct PlainCaller : AlertWindow::Caller
{
    // Keeps the id and leaves the window alone, so the test goes on owning it.
    void alertWindowClosed (AlertWindow*, int id) override { ids.push_back (id); }
    std::vector<int> ids;
};
} // namespace

// With a single button, that button is both default and escape button, so dismissing the alert
// cannot be told from pressing OK.
TEST_F (AlertFixture, ShowOkReportsThreeEveryWay)
{
    for (const std::string way : {"button", "escape", "close button"})
    {
        SCOPED_TRACE (way);
        // The editor outlives the loop's rounds, so old results must go before this round can
        // expect exactly one.
        editor.alertResults.clear();
        // The editor's delete flags are off here, so a closed alert stays alive and can still be
        // examined below.
        std::unique_ptr<AlertWindow> alert (
            AlertWindow::showOk (&editor, "Note", "Skin could not be loaded."));

        // An assertion that stops the test, because the lines below use button 0.
        ASSERT_EQ (alert->getNumButtons(), 1);
        EXPECT_EQ (alert->getButton (0)->getButtonText(), "OK");
        EXPECT_EQ (alert->getDefaultButton(), alert->getButton (0));
        EXPECT_EQ (alert->getEscapeButton(), alert->getButton (0));
        EXPECT_EQ (alert->getTitle(), "Note");
        EXPECT_TRUE (stack.contains (alert.get()));
        EXPECT_EQ (stack.getEntryMode (0), (int)FrontWindow::modal);
        EXPECT_TRUE (editor.getCover().isVisible());
        runMessageLoop();

        closeBy (way, *alert);

        ASSERT_EQ (editor.alertResults.size(), 1u);
        EXPECT_EQ (editor.alertResults[0].first, alert.get());
        EXPECT_EQ (editor.alertResults[0].second, 3);
        // Closing takes the alert off the stack and out of its parent without destroying it. The
        // cover leaves the editor too, since no entry remains.
        EXPECT_FALSE (stack.contains (alert.get()));
        EXPECT_EQ (alert->getParentComponent(), nullptr);
        EXPECT_EQ (editor.getCover().getParentComponent(), nullptr);
    }
}

TEST_F (AlertFixture, OkCancelRowIdsFocusAndColours)
{
    // The shared pointer hands every holder the same theme object, so the colour expected below
    // comes from the live theme and not from a copied constant.
    const juce::SharedResourcePointer<GlobalGuiTheme> theme;

    for (const std::string way : {"button", "escape", "close button"})
    {
        SCOPED_TRACE (way);
        editor.alertResults.clear();
        std::unique_ptr<AlertWindow> alert (
            AlertWindow::showOkCancel (&editor, "Default state", "Replace the default state?"));
        runMessageLoop();

        ASSERT_EQ (alert->getNumButtons(), 2);
        // Buttons are counted from the left, and an index is not an id: OK is at index 1 but has
        // id 3.
        auto& cancel = *alert->getButton (0);
        auto& ok = *alert->getButton (1);
        EXPECT_EQ (cancel.getButtonText(), "Cancel");
        EXPECT_EQ (ok.getButtonText(), "OK");
        EXPECT_EQ (alert->getButtonId (0), 0);
        EXPECT_EQ (alert->getButtonId (1), 3);
        // Focus is read after the message loop has run; the default button must hold it itself, as
        // false leaves child components out.
        EXPECT_TRUE (ok.hasKeyboardFocus (false));
        EXPECT_EQ (ok.findColour (juce::TextButton::buttonColourId),
                   theme->colours[GlobalGuiTheme::defaultButtonColour]);
        EXPECT_EQ (ok.findColour (juce::TextButton::textColourOffId), juce::Colours::white);

        // Right-aligned at their fitted widths, 10 apart, in the bottom 25 pixels.
        const auto content = alert->getContentArea();
        EXPECT_EQ (ok.getRight(), content.getRight());
        EXPECT_EQ (ok.getX() - cancel.getRight(), 10);
        EXPECT_EQ (ok.getBottom(), content.getBottom());
        EXPECT_EQ (ok.getHeight(), 25);
        EXPECT_EQ (ok.getWidth(), ok.getBestWidthForHeight (25));

        // closeBy would press the last button, OK, so Cancel is clicked directly. That way all
        // three rounds are refusals and report 0.
        if (way == "button")
            input.click (cancel);
        else
            closeBy (way, *alert);
        runMessageLoop();
        ASSERT_EQ (editor.alertResults.size(), 1u);
        EXPECT_EQ (editor.alertResults[0].second, 0);
    }

    std::unique_ptr<AlertWindow> alert (AlertWindow::showOkCancel (&editor, "Default state", "Replace?"));
    runMessageLoop();
    closeBy ("button", *alert);
    // The results still hold the last refusal from the loop, so the newest entry is the one to
    // read.
    EXPECT_EQ (editor.alertResults.back().second, 3);
}

TEST (AlertWindow, ButtonTextsTable)
{
    // 14 is the first id past the named ones, -1 is the value that ends an id list, and 1000 is
    // far outside. They give an empty text instead of reading past the known names.
    const std::pair<int, const char*> cases[] = {
        {0, "Cancel"},      {1, "No"},           {2, "Yes"},       {3, "OK"},      {4, "Overwrite"},
        {5, "SaveAs"},      {6, "Discard"},      {7, "Replace"},   {8, "Skip"},    {9, "No To All"},
        {10, "Yes To All"}, {11, "Replace All"}, {12, "Skip All"}, {13, "Rename"}, {14, ""},
        {-1, ""},           {1000, ""},
    };

    for (const auto& [id, text] : cases)
        EXPECT_EQ (AlertWindow::getButtonText (id), text) << id;

    // A window that is never shown or answered needs no caller, so null will do for looking at its
    // buttons.
    AlertWindow window (nullptr, "t", "m");
    EXPECT_EQ (window.addButton (14, false, false)->getButtonText(), "");
    // A text passed in wins over the one known for the id, here "Overwrite" for 4, and it also
    // becomes the component's name.
    EXPECT_EQ (window.addButton (4, false, false, "Keep both")->getButtonText(), "Keep both");
    EXPECT_EQ (window.getButton (1)->getName(), "Keep both");
}

TEST_F (AlertFixture, SizeFollowsMessageAndButtonRow)
{
    std::unique_ptr<AlertWindow> shortAlert (AlertWindow::showOk (&editor, "Note", "Done."));
    // The height of one line depends on the font, so it is measured here, held to a plausible
    // range and then used as the unit for the sizes below.
    const auto lineHeight = shortAlert->getMessageLabel().getHeight();
    EXPECT_GT (lineHeight, 10);
    EXPECT_LT (lineHeight, 24);
    // 300 for the message plus 13 on either side.
    EXPECT_EQ (shortAlert->getWidth(), 326);
    EXPECT_EQ (shortAlert->getHeight(), lineHeight + 92);
    EXPECT_EQ (shortAlert->getMessageLabel().getBounds(), juce::Rectangle<int> (13, 44, 300, lineHeight));
    // Centred over the editor.
    EXPECT_EQ (shortAlert->getBounds().getCentre().x, 300);

    // A long message wraps inside 300 pixels and the window grows by whole lines.
    const juce::String longText (
        "The skin could not be loaded because its package is damaged. The previous skin "
        "stays in place; choose another one from the settings menu.");
    std::unique_ptr<AlertWindow> longAlert (AlertWindow::showOk (&editor, "Note", longText));
    EXPECT_EQ (longAlert->getWidth(), 326);
    // At least three lines, with one pixel a line allowed for rounding: for a line height of 16
    // that is 45.
    EXPECT_GE (longAlert->getMessageLabel().getHeight(), 3 * (lineHeight - 1));
    EXPECT_EQ (longAlert->getHeight(), longAlert->getMessageLabel().getHeight() + 92);

    // A row wider than 300 widens the window: buttons plus gaps plus frame and insets.
    static const int many[] = {4, 5, 6, 7, 8, 9, -1};
    std::unique_ptr<AlertWindow> wide (AlertWindow::show (&editor, "Import", "Conflict.", many, 0, 4));
    // Six buttons have five gaps of 10 between them. The button widths depend on the font and are
    // added from the real buttons.
    int row = 10 * 5;
    for (int i = 0; i < wide->getNumButtons(); ++i)
        row += wide->getButton (i)->getWidth();
    EXPECT_GT (row, 300);
    // The same 26 pixels of frame and insets as in the narrow window: a row of 420 would give a
    // width of 446.
    EXPECT_EQ (wide->getWidth(), row + 26);
    // A row that sets the window's width fills the content area from edge to edge.
    EXPECT_EQ (wide->getButton (0)->getX(), wide->getContentArea().getX());
    EXPECT_EQ (wide->getButton (5)->getRight(), wide->getContentArea().getRight());
}

TEST_F (AlertFixture, ALongMessageStaysInsideTheEditorWithItsButtonsInView)
{
    juce::StringArray lines;
    for (int i = 1; i <= 60; ++i)
        lines.add ("Line " + juce::String (i) + " of a report that names /a/rather/long/path/to/a/file" +
                   juce::String (i) + ".kelvraskin and why it could not be read.");
    const auto report = lines.joinIntoString ("\n");
    // 400 times 7 characters without a space, 2800 in all, so the text can wrap only by being
    // broken inside a word.
    const auto unbroken = juce::String::repeatedString ("/folder", 400);

    struct Case
    {
        juce::String message;
        int width, height;
        float scale;
        bool scrolls;
    };
    // What counts is the size divided by the scale. The first three cases all leave 1180 by 560
    // (1475 / 1.25, 2360 / 2), so they must agree. The unbroken text fits in that room, but at 600
    // by 400 and scale 1.5 just 400 by about 267 is left and it has to scroll.
    const Case cases[] = {
        {report, 1180, 560, 1.0f, true},    {report, 1475, 700, 1.25f, true},
        {report, 2360, 1120, 2.0f, true},   {report, 400, 300, 1.0f, true},
        {unbroken, 1180, 560, 1.0f, false}, {unbroken, 600, 400, 1.5f, true},
        {"Done.", 600, 400, 1.0f, false},
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.message.length()) + " characters in " + juce::String (c.width) +
                          " x " + juce::String (c.height) + " at " + juce::String (c.scale);
        // Size and scale are set before the alert is opened, since it is fitted to the editor as
        // it is at that moment.
        editor.setSize (c.width, c.height);
        editor.setScaleFactor (c.scale);
        std::unique_ptr<AlertWindow> alert (
            AlertWindow::showOkCancel (&editor, "Skin loading error", c.message));

        // These bounds include the alert's scaling transform, so they can be compared with the
        // editor's own pixels.
        const auto shown = alert->getBoundsInParent();
        EXPECT_TRUE (editor.getLocalBounds().contains (shown)) << what << ": " << shown.toString();
        for (int i = 0; i < alert->getNumButtons(); ++i)
        {
            auto& button = *alert->getButton (i);
            // getLocalArea carries the button's area through the alert's position and scale into
            // editor coordinates, where being in view is decided.
            EXPECT_TRUE (
                editor.getLocalBounds().contains (editor.getLocalArea (&button, button.getLocalBounds())))
                << what << ", button " << i;
            EXPECT_FALSE (button.getBounds().intersects (alert->getMessageArea())) << what;
        }

        // Every line of the message can be read: in full, or by scrolling the view to its end.
        EXPECT_EQ (alert->isMessageScrolling(), c.scrolls) << what;
        auto& label = alert->getMessageLabel();
        // Lays the text out a second time, independently of the label, to learn how high it
        // becomes at the label's font and width.
        juce::GlyphArrangement laidOut;
        laidOut.addJustifiedText (label.getFont(), c.message, 0.0f, 0.0f, (float)label.getWidth(),
                                  juce::Justification::topLeft);
        // The -1 takes in the glyphs up to the last one, and the extra pixel covers a label height
        // rounded to whole pixels.
        EXPECT_GE ((float)label.getHeight() + 1.0f, laidOut.getBoundingBox (0, -1, true).getHeight()) << what;
        if (alert->isMessageScrolling())
        {
            auto& view = alert->getMessageView();
            EXPECT_GT (label.getHeight(), view.getHeight()) << what;
            // Deliberately asks for too much; the view stops at its last position. With a label of
            // 900 in a view of 400 it stops at 500, and 500 + 400 reaches the label's end.
            view.setViewPosition (0, label.getHeight());
            EXPECT_EQ (view.getViewPositionY() + view.getViewHeight(), label.getHeight()) << what;
            EXPECT_LE (label.getRight(), view.getViewWidth())
                << what << ": no line runs under the scroll bar";
        }
        else
        {
            EXPECT_TRUE (alert->getContentArea().contains (label.getBounds())) << what;
        }

        // Two cases match, the report and the unbroken text. The character count in the name keeps
        // their pictures apart.
        if (c.scale == 1.0f && c.width == 1180)
            saveSnapshot (snapshotOf (editor), "alert-long-" + juce::String (c.message.length()));
    }
    editor.setScaleFactor (1.0f);

    // An editor without a size yet sets no limit.
    editor.setSize (0, 0);
    // The same report that scrolled above is now laid out at its full height.
    std::unique_ptr<AlertWindow> early (AlertWindow::showOk (&editor, "Note", report));
    EXPECT_EQ (early->getWidth(), 326);
    EXPECT_FALSE (early->isMessageScrolling());
}

TEST_F (AlertFixture, TabCyclesThroughTheButtons)
{
    // In row order these are No, Yes and Cancel. The last argument of show names the default by
    // id, so 2 means Yes, at index 1.
    static const int ids[] = {1, 2, 0, -1};
    std::unique_ptr<AlertWindow> alert (AlertWindow::show (&editor, "Save", "Save changes?", ids, 0, 2));
    runMessageLoop();
    ASSERT_TRUE (alert->getButton (1)->hasKeyboardFocus (false)) << "the default button starts focused";

    struct Step
    {
        bool shift;
        // An index in the row, not a button id.
        int expected;
    };
    // Each step starts where the one before ended, so the order matters. From index 1, Tab goes to
    // 2, wraps to 0 and returns to 1; Shift and Tab go to 0, wrap to 2 and return to 1.
    const Step steps[] = {{false, 2}, {false, 0}, {false, 1}, {true, 0}, {true, 2}, {true, 1}};

    for (const auto& step : steps)
    {
        input.key (juce::KeyPress (
            juce::KeyPress::tabKey,
            step.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys::noModifiers, 0));
        EXPECT_TRUE (alert->getButton (step.expected)->hasKeyboardFocus (false)) << step.expected;
    }

    // A window without buttons traverses nowhere.
    AlertWindow empty (nullptr, "t", "m");
    AlertWindow::FocusTraverser traverser (empty);
    EXPECT_EQ (traverser.getNextComponent (&empty), nullptr);
    EXPECT_EQ (traverser.getPreviousComponent (&empty), nullptr);
    EXPECT_EQ (traverser.getDefaultComponent (&empty), nullptr);
}

TEST_F (AlertFixture, AListStartingNegativeGivesNoButtons)
{
    // The leading -1 ends the list at once, so the 3 behind it never becomes a button.
    static const int none[] = {-1, 3};
    std::unique_ptr<AlertWindow> alert (AlertWindow::show (&editor, "Busy", "Loading...", none, 3, 3));
    runMessageLoop();

    EXPECT_EQ (alert->getNumButtons(), 0);
    EXPECT_EQ (alert->getDefaultButton(), nullptr);
    // With no button to take it, the keyboard focus goes to the window itself.
    EXPECT_TRUE (alert->hasKeyboardFocus (false));
    // Without an escape button the key is reported as unhandled and the alert stays open with no
    // result.
    EXPECT_FALSE (alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (editor.alertResults.empty());

    input.click (alert->getCloseButton());
    ASSERT_EQ (editor.alertResults.size(), 1u);
    // The close button still ends the alert and reports 0, although no button has that id and show
    // was given 3 twice.
    EXPECT_EQ (editor.alertResults[0].second, 0);
    EXPECT_FALSE (stack.contains (alert.get()));

    // A null list counts as an empty one.
    std::unique_ptr<AlertWindow> nullList (AlertWindow::show (&editor, "Busy", "Loading...", nullptr, 0, 0));
    EXPECT_EQ (nullList->getNumButtons(), 0);
}

TEST_F (AlertFixture, WithoutAParentNothingIsShownAndTheCallerStillOwnsIt)
{
#if !JUCE_DEBUG // the missing parent asserts in debug builds
    PlainCaller plain;
    // An alert that could not be shown is still returned, so whoever asked for it has to free it.
    std::unique_ptr<AlertWindow> alert (AlertWindow::showOk (&plain, "Note", "No editor."));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getParentComponent(), nullptr);
    EXPECT_FALSE (alert->isVisible());

    // A component outside any front-window stack is refused just like null, and the alert is left
    // without a parent.
    juce::Component stray;
    EXPECT_FALSE (alert->showIn (&stray));
    EXPECT_FALSE (alert->showIn (nullptr));
    EXPECT_EQ (alert->getParentComponent(), nullptr);

    // Pressed anyway, it reaches its caller without a stack to close.
    alert->exitWithResult (3);
    EXPECT_EQ (plain.ids, std::vector<int>{3});
#endif

    // Given a parent inside the editor, a caller that is no component works.
    PlainCaller other;
    // Declared before the alert, so it is destroyed after it.
    juce::Component panel;
    editor.addAndMakeVisible (panel);
    // The panel is just the place to start from; the alert lands on the stack of the editor around
    // it.
    std::unique_ptr<AlertWindow> shown (AlertWindow::showOk (&other, "Note", "Fine.", &panel));
    EXPECT_TRUE (stack.contains (shown.get()));
}

TEST_F (AlertFixture, TheCallerMayDeleteTheWindowInItsCallback)
{
    // From here on the editor deletes the alert inside alertWindowClosed, while the click or key
    // that closed it is still being handled.
    editor.deleteClosedAlerts = true;

    for (const std::string way : {"button", "escape", "close button"})
    {
        SCOPED_TRACE (way);
        // A raw pointer, because the editor frees the window and a unique_ptr would free it a
        // second time. It dangles once closeBy returns.
        auto* alert = AlertWindow::showOkCancel (&editor, "Delete", "Delete the preset?");
        runMessageLoop();
        closeBy (way, *alert);
        EXPECT_EQ (editor.getNumEntries(), 0);
    }

    // The recorded window pointers dangle by now, so just the ids are compared: 3 for OK, then 0
    // for escape and for the close button.
    ASSERT_EQ (editor.alertResults.size(), 3u);
    EXPECT_EQ (editor.alertResults[0].second, 3);
    EXPECT_EQ (editor.alertResults[1].second, 0);
    EXPECT_EQ (editor.alertResults[2].second, 0);
}

TEST_F (AlertFixture, AWindowDeletedWhenItsFrontEntryClosesIsNotTouchedAgain)
{
    // Not the intended way (the caller deletes it when told the result), but it must not crash.
    editor.deleteClosedFronts = true;

    for (const std::string way : {"button", "escape", "close button"})
    {
        SCOPED_TRACE (way);
        auto* alert = AlertWindow::showOkCancel (&editor, "Delete", "Delete the preset?");
        runMessageLoop();
        closeBy (way, *alert);
        EXPECT_EQ (editor.getNumEntries(), 0);
    }

    EXPECT_EQ (editor.closedFronts.size(), 3u);
    // The stack tells its callback first. The window is deleted there, before it could report a
    // button, so the caller never hears a result.
    EXPECT_TRUE (editor.alertResults.empty());
}

TEST_F (AlertFixture, ScaledByTheEditorAndCentred)
{
    editor.setScaleFactor (1.5f);
    std::unique_ptr<AlertWindow> alert (AlertWindow::showOk (&editor, "Note", "Scaled."));

    // The scale sits in the transform, mat00 across and mat11 down, while the window's own width
    // stays 326. On screen that makes 326 * 1.5 = 489, with one pixel allowed for rounding.
    const auto t = alert->getTransform();
    EXPECT_FLOAT_EQ (t.mat00, 1.5f);
    EXPECT_FLOAT_EQ (t.mat11, 1.5f);
    EXPECT_EQ (alert->getWidth(), 326);
    const auto shown = alert->getBoundsInParent();
    EXPECT_NEAR (shown.getCentreX(), 300, 1);
    EXPECT_NEAR (shown.getCentreY(), 200, 1);
    EXPECT_NEAR (shown.getWidth(), 489, 1);
}

TEST_F (AlertFixture, MessageTakesTheThemesTextColourWhenMade)
{
    // Puts the light theme back when the test ends, even if an assertion leaves it early.
    const ScopedTheme dark ("Dark");
    std::unique_ptr<AlertWindow> alert (AlertWindow::showOk (&editor, "Note", "Dark."));
    EXPECT_EQ (alert->getMessageLabel().findColour (juce::Label::textColourId), juce::Colour (0xffe6e6e6));

    // The label keeps the colour it was given when made, so an open alert does not follow a change
    // of theme.
    dark.theme->setTheme ("Light");
    EXPECT_EQ (alert->getMessageLabel().findColour (juce::Label::textColourId), juce::Colour (0xffe6e6e6));
}

//==============================================================================
TEST_F (AlertFixture, TimeLimitedAlertCountsDownToCancel)
{
    // The constructor itself puts the alert on the stack and starts the timer, so no show call
    // follows.
    auto alert = std::make_unique<Kelvra::TimeLimitedAlert> (&editor, "GUI size",
                                                             "The previous size is restored in", 15);

    EXPECT_TRUE (alert->isTimerRunning());
    EXPECT_EQ (alert->getTimerInterval(), 1000);
    EXPECT_TRUE (stack.contains (alert.get()));
    ASSERT_EQ (alert->getNumButtons(), 2);
    EXPECT_EQ (alert->getButtonId (0), 0);
    EXPECT_EQ (alert->getButtonId (1), 3);
    EXPECT_EQ (alert->getEscapeButton(), alert->getButton (0));
    EXPECT_EQ (alert->getDefaultButton(), alert->getButton (1));
    EXPECT_EQ (alert->getMessage(), "The previous size is restored in 15 seconds.");
    // Taken at the longest text, to prove later that shorter numbers do not resize or move the
    // window.
    const auto size = alert->getBounds();

    // Driven second by second without waiting for them.
    for (int elapsed = 1; elapsed < 15; ++elapsed)
    {
        alert->timerCallback();
        const auto left = 15 - elapsed;
        const juce::String expected = "The previous size is restored in " + juce::String (left) +
                                      (left >= 2 ? " seconds." : " second.");
        EXPECT_EQ (alert->getMessage(), expected) << elapsed;
        EXPECT_TRUE (editor.alertResults.empty());
    }

    EXPECT_EQ (alert->getBounds(), size) << "the window keeps its size while counting";

    // The fifteenth tick reaches zero and answers with Cancel. The result arrives inside the
    // callback, so no message loop is needed before reading it.
    alert->timerCallback();
    ASSERT_EQ (editor.alertResults.size(), 1u);
    EXPECT_EQ (editor.alertResults[0].second, 0);
    EXPECT_FALSE (alert->isTimerRunning());
    EXPECT_FALSE (stack.contains (alert.get()));
}

TEST_F (AlertFixture, TimeLimitedAlertStopsCountingWhenAnswered)
{
    for (const std::string way : {"button", "escape", "close button"})
    {
        SCOPED_TRACE (way);
        editor.alertResults.clear();
        auto alert = std::make_unique<Kelvra::TimeLimitedAlert> (&editor, "GUI size", "Restoring in", 15);
        runMessageLoop();
        // One tick before the answer takes the count from 15 to 14; it must still be 14 after
        // closing.
        alert->timerCallback();

        closeBy (way, *alert);
        EXPECT_FALSE (alert->isTimerRunning());
        ASSERT_EQ (editor.alertResults.size(), 1u);
        EXPECT_EQ (editor.alertResults[0].second, way == "button" ? 3 : 0);
        EXPECT_EQ (alert->getRemainingSeconds(), 14);
    }

    // A count that starts below one still ends.
    editor.alertResults.clear();
    // Zero is raised to one, so the text reads "1 second" and a single tick ends the count.
    Kelvra::TimeLimitedAlert quick (&editor, "GUI size", "Restoring in", 0);
    EXPECT_EQ (quick.getMessage(), "Restoring in 1 second.");
    quick.timerCallback();
    ASSERT_EQ (editor.alertResults.size(), 1u);
    EXPECT_EQ (editor.alertResults[0].second, 0);
}

namespace
{
// A tick of the countdown's timer, as the library gives one: only while it runs.
void tick (Kelvra::TimeLimitedAlert& alert)
{
    if (alert.isTimerRunning())
        alert.timerCallback();
}
} // namespace

// The answer of a user who is pressing a button when the last second runs out, by the order in
// which the press, the tick and the release arrive.
TEST_F (AlertFixture, TheLastTickWaitsForAButtonHeldDown)
{
    // The button is an index in the row, while the answers are ids. The answers form a list so
    // that a second report for one alert would fail as well.
    struct Case
    {
        const char* what;
        int button;
        bool releasedOver;
        std::vector<int> answers;
    };
    // A release over the button is a click and beats the expired count, giving 3 for OK and 0 for
    // Cancel. Leaving the button first is no click, so the count decides and gives 0.
    const Case cases[] = {
        {"OK held through the last tick", 1, true, {3}},
        {"Cancel held through the last tick", 0, true, {0}},
        {"OK pressed, left before the release", 1, false, {0}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.alertResults.clear();
        // Of two seconds one passes below, which makes the tick during the press the last one.
        auto alert = std::make_unique<Kelvra::TimeLimitedAlert> (&editor, "GUI size", "Restoring in", 2);
        runMessageLoop();
        alert->timerCallback();
        ASSERT_EQ (alert->getRemainingSeconds(), 1);

        auto& button = *alert->getButton (c.button);
        // Worked out while the alert is open, since the release needs the same point again.
        const auto on = editor.getLocalPoint (&button, button.getLocalBounds().getCentre());
        input.press (on);
        ASSERT_TRUE (button.isDown());

        // The last second passes while the button is down: nobody has answered yet.
        tick (*alert);
        EXPECT_TRUE (editor.alertResults.empty());
        EXPECT_TRUE (stack.contains (alert.get()));

        // Five pixels from the left edge at half height: on the alert, but left of the message,
        // which starts at 13, and of the buttons.
        const auto off = editor.getLocalPoint (alert.get(), juce::Point<int> (5, alert->getHeight() / 2));
        // The move with the button held must come before the release, so that the pressed button
        // sees the mouse leave.
        if (!c.releasedOver)
            input.drag (off);
        input.release (c.releasedOver ? on : off);
        runMessageLoop();
        // A press that ended without a click lets the count end at the next look.
        if (editor.alertResults.empty())
            tick (*alert);

        std::vector<int> answers;
        for (const auto& result : editor.alertResults)
            answers.push_back (result.second);
        EXPECT_EQ (answers, c.answers);
        EXPECT_FALSE (alert->isTimerRunning());
    }
}

TEST_F (AlertFixture, ReturnOnTheFocusedButtonAnswersBeforeAnyTickCan)
{
    auto alert = std::make_unique<Kelvra::TimeLimitedAlert> (&editor, "GUI size", "Restoring in", 2);
    runMessageLoop();
    ASSERT_TRUE (alert->getDefaultButton()->hasKeyboardFocus (false));
    // Leaves one second, so the next tick would answer with Cancel.
    alert->timerCallback();

    // Return, then the last tick before anything else is handled.
    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    tick (*alert);
    runMessageLoop();

    ASSERT_EQ (editor.alertResults.size(), 1u);
    EXPECT_EQ (editor.alertResults[0].second, 3);
    EXPECT_FALSE (alert->isTimerRunning());
}
