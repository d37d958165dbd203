/*
 * Opens a text entry dialog over a test editor and drives it with real key presses and direct text
 * changes. Each change runs through the same path: leading spaces are removed, the rest is checked
 * against the existing names, and the result sets the OK button and the hint line together. A
 * character refused by the filter shows a hint but leaves the verdict on the text alone. Text
 * changes and focus arrive through the message loop, so it has to run before the results are read.
 * Closing reports a number to the editor: 3 for an accepted name and 0 for Escape.
 */
#include "DialogTestSupport.h"

#include "lookandfeel/dialogs/InputTextWindow.h"

using namespace dialogtest;
using Kelvra::InputTextWindow;

namespace
{
struct InputFixture : ::testing::Test
{
    InputFixture() { editor.attachPeer(); }

    // Opens the dialog over the existing names A and b. The returned pointer owns the window,
    // which therefore outlives its closing as long as deleteClosedAlerts is off. With that flag
    // on, the editor deletes the window as well, so this helper must not be used.
    std::unique_ptr<InputTextWindow> open (const juce::String& initial, bool caseSensitive,
                                           std::unique_ptr<CharactersInputFilter> filter = nullptr)
    {
        std::unique_ptr<InputTextWindow> window (
            InputTextWindow::show (&editor, "Rename", "Enter name:", initial, {"A", "b"},
                                   "Item already exists.", caseSensitive, std::move (filter)));
        // Lets the dialog settle, so that focus and selection are in place before a test sends
        // keys.
        runMessageLoop();
        return window;
    }

    static juce::TextButton& okOf (InputTextWindow& window) { return *window.getButton (1); }

    // The order of these members matters: the stack reference and the input both refer to the
    // editor, which has to be constructed before them and destroyed after them.
    TestEditor editor{600, 400};
    FrontWindow& stack = editor;
    Input input{editor};
};
} // namespace

TEST_F (InputFixture, ValidationTable)
{
    // For blank text the hint line is visible but has no words, so hintShown and hint are separate
    // columns.
    struct Case
    {
        const char* name;
        bool caseSensitive;
        const char* text;
        bool okEnabled;
        bool hintShown;
        const char* hint;
        const char* fieldAfter;
    };

    // Existing names A and b; the dialog starts with b.
    const Case cases[] = {
        {"the initial name is always accepted", false, "b", true, false, "", "b"},
        {"B matches b ignoring case", false, "B", false, true, "Item already exists.", "B"},
        {"a matches A ignoring case", false, "a", false, true, "Item already exists.", "a"},
        {"a new name", false, "c", true, false, "", "c"},
        {"with case counting, B is new", true, "B", true, false, "", "B"},
        {"with case counting, A is taken", true, "A", false, true, "Item already exists.", "A"},
        {"empty", false, "", false, true, "", ""},
        {"only spaces", false, "   ", false, true, "", ""},
        {"leading spaces go", false, "  new", true, false, "", "new"},
        {"trailing spaces count as trimmed", false, "b  ", true, false, "", "b  "},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto window = open ("b", c.caseSensitive);
        auto& field = window->getTextEditor();

        // Setting the text a field already has sends no change, and the dialog starts with b.
        // Going through another text first makes the rows that set b a real edit as well.
        field.setText ("placeholder", true);
        runMessageLoop();
        field.setText (c.text, true);
        runMessageLoop();

        EXPECT_EQ (okOf (*window).isEnabled(), c.okEnabled);
        // The button and the query must agree, since both stand for the same verdict.
        EXPECT_EQ (window->isInputValid(), c.okEnabled);
        EXPECT_EQ (window->getHintLine().isVisible(), c.hintShown);
        if (c.hintShown)
        {
            EXPECT_EQ (window->getHintLine().getText(), c.hint);
        }
        // Leading spaces are removed from the field itself, while trailing ones stay visible and
        // are left out of the check: "b  " counts as b, the initial name, and is accepted.
        EXPECT_EQ (field.getText(), c.fieldAfter);
    }
}

TEST_F (InputFixture, OpensWithTheInitialTextSelectedAndFocused)
{
    auto window = open ("b", false);
    auto& field = window->getTextEditor();

    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 1));
    EXPECT_TRUE (okOf (*window).isEnabled());
    EXPECT_FALSE (window->getHintLine().isVisible());
    EXPECT_EQ (window->getHintLine().findColour (juce::Label::textColourId), juce::Colour (0xffa00000));

    // Typing replaces the selection; a space into the empty field leaves it empty.
    input.key (juce::KeyPress (juce::KeyPress::backspaceKey));
    runMessageLoop();
    input.type (" ");
    EXPECT_EQ (field.getText(), "");
    EXPECT_FALSE (okOf (*window).isEnabled());
    input.type ("Lead");
    EXPECT_EQ (field.getText(), "Lead");
    EXPECT_TRUE (okOf (*window).isEnabled());
}

TEST_F (InputFixture, LayoutFromTopToBottom)
{
    auto window = open ("b", false);
    const auto content = window->getContentArea();
    const auto& message = window->getMessageLabel();
    const auto& field = window->getTextEditor();
    auto& hint = window->getHintLine();
    const auto& ok = *window->getButton (1);

    EXPECT_EQ (message.getPosition(), content.getPosition());
    EXPECT_EQ (field.getBounds(),
               juce::Rectangle<int> (content.getX(), message.getBottom() + 10, content.getWidth(), 25));
    EXPECT_EQ (hint.getBounds(),
               juce::Rectangle<int> (content.getX(), field.getBottom(), content.getWidth(), 16));
    EXPECT_EQ (ok.getY(), hint.getBottom() + 10);
    EXPECT_EQ (ok.getBottom(), content.getBottom());
    // The parts above the button add up to 10 + 25 + 16 + 10 = 61 plus the message. The remaining
    // 82 of the 143 are the button's height and the space outside the content area.
    EXPECT_EQ (window->getHeight(), message.getHeight() + 143);
    EXPECT_EQ (window->getWidth(), 326);
}

TEST_F (InputFixture, RefusedCharactersAreDroppedWithAHint)
{
    auto window = open ("", false, std::make_unique<FileNameInputFilter>());
    auto& field = window->getTextEditor();
    auto& hint = window->getHintLine();

    // The text lists the characters the filter refuses, and the same string is used for the hint
    // below.
    EXPECT_EQ (window->getRefusedCharactersText(), "Characters not allowed: \\ / : * ? \" < > |");

    input.type ("x");
    EXPECT_FALSE (hint.isVisible());
    input.type ("/");
    EXPECT_EQ (field.getText(), "x");
    EXPECT_TRUE (hint.isVisible());
    EXPECT_EQ (hint.getText(), window->getRefusedCharactersText());
    // The refused slash never reached the field, so the check still sees "x" and OK stays enabled
    // while the hint shows.
    EXPECT_TRUE (okOf (*window).isEnabled()) << "the name itself is still fine";

    // An accepted character clears the hint left by the refused one.
    input.type ("y");
    EXPECT_EQ (field.getText(), "xy");
    EXPECT_FALSE (hint.isVisible());

    // The dialog goes with text typed through its filter (the address sanitizer build checks
    // that the filter outlives the field).
    window.reset();
    EXPECT_EQ (editor.getNumEntries(), 0);
}

TEST_F (InputFixture, ReturnAndEscape)
{
    auto window = open ("b", false);
    auto& field = window->getTextEditor();

    // Return with a taken name does nothing.
    field.setText ("A", true);
    runMessageLoop();
    // A matches an existing name, so OK is disabled, and Return must not get round that: no result
    // is reported and the dialog stays open.
    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoop();
    EXPECT_TRUE (editor.alertResults.empty());
    EXPECT_TRUE (stack.contains (window.get()));

    field.setText ("New name  ", true);
    runMessageLoop();
    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoop();
    ASSERT_EQ (editor.alertResults.size(), 1u);
    EXPECT_EQ (editor.alertResults[0].second, 3);
    // The caller gets the name without its trailing spaces. Reading it after the closing works
    // because the test still owns the window.
    EXPECT_EQ (window->getText(), "New name");
    EXPECT_FALSE (stack.contains (window.get()));

    auto second = open ("b", false);
    // Escape closes the dialog without asking whether the text is valid.
    input.key (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop();
    ASSERT_EQ (editor.alertResults.size(), 2u);
    EXPECT_EQ (editor.alertResults[1].second, 0);
    EXPECT_FALSE (stack.contains (second.get()));
}

TEST_F (InputFixture, TheCallerMayDeleteTheDialogOnReturn)
{
    // The editor now deletes the dialog when it is told of the closing, which happens while the
    // dialog is still handling the Return key. The dialog must not touch its own members after
    // that callback.
    editor.deleteClosedAlerts = true;
    // The returned pointer is dropped on purpose: the editor deletes the window, and an owner here
    // would delete it a second time.
    InputTextWindow::show (&editor, "Save", "Enter name:", "Preset", {}, "File already exists.", false,
                           std::make_unique<FileNameInputFilter>());
    runMessageLoop();
    // Replaces the selected initial text with "x", which is valid because the list of existing
    // names is empty.
    input.type ("x");
    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoop();

    ASSERT_EQ (editor.alertResults.size(), 1u);
    EXPECT_EQ (editor.alertResults[0].second, 3);
    EXPECT_EQ (editor.getNumEntries(), 0);
}
