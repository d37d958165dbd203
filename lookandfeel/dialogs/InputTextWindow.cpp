/*
 * Asks for one line of text, typically a name, inside an alert with Cancel and OK buttons. Each
 * edit runs through textEditorTextChanged, which strips leading spaces, tests the text with
 * isInputValid, and from that sets the hint line and whether OK can be pressed. Return and Escape
 * in the field go through the base class's buttonClicked, so the caller hears the answer the same
 * way as from a button. The caller reads the text with getText before deleting the window.
 */
#include "lookandfeel/dialogs/InputTextWindow.h"

namespace Kelvra
{
InputTextWindow::InputTextWindow (Caller* windowCaller, const juce::String& title,
                                  const juce::String& messageText, const juce::String& initial,
                                  const juce::StringArray& names, const juce::String& existsText,
                                  bool matchCase, std::unique_ptr<CharactersInputFilter> filter)
    : AlertWindow (windowCaller, title, messageText)
    , existingNames (names)
    , alreadyExistsText (existsText)
    , caseSensitive (matchCase)
    , initialText (initial)
    , hintLine ({}, existsText)
    , inputFilter (std::move (filter))
{
    addButton (cancelId, true, false);
    addButton (okId, false, true);

    addAndMakeVisible (textEditor);
    textEditor.setText (initialText, false);
    textEditor.addListener (this);
    textEditor.setSelectAllWhenFocused (true);
    textEditor.setIndents (3, 3);
    // The false leaves ownership with inputFilter; the editor only borrows the pointer.
    textEditor.setInputFilter (inputFilter.get(), false);

    if (inputFilter != nullptr)
    {
        refusedCharactersText = "Characters not allowed:";

        const auto& forbidden = inputFilter->getForbiddenCharacters();
        for (int i = 0; i < forbidden.length(); ++i)
            refusedCharactersText << " " << juce::String::charToString (forbidden[i]);

        inputFilter->onCharacterRejected = [this] { characterRefused = true; };
    }

    addChildComponent (hintLine);
    hintLine.setColour (juce::Label::textColourId, theme->colours[GlobalGuiTheme::errorTextColour]);
    hintLine.setJustificationType (juce::Justification::topLeft);

    resized();
    // Sets OK's enabled state from the initial text, so the buttons must exist by now. The hint
    // this may show is hidden again, and a fresh window opens without a complaint.
    textEditorTextChanged (textEditor);
    hintLine.setVisible (false);
}

InputTextWindow::~InputTextWindow()
{
    // The editor borrows the filter and the filter's callback captures this window, so both ties
    // are cut before the members are destroyed.
    textEditor.removeListener (this);
    textEditor.setInputFilter (nullptr, false);

    if (inputFilter != nullptr)
        inputFilter->onCharacterRejected = nullptr;
}

InputTextWindow* InputTextWindow::show (Caller* caller, const juce::String& title,
                                        const juce::String& message, const juce::String& initialText,
                                        const juce::StringArray& existingNames,
                                        const juce::String& alreadyExistsText, bool caseSensitive,
                                        std::unique_ptr<CharactersInputFilter> inputFilter,
                                        juce::Component* parent)
{
    auto* window = new InputTextWindow (caller, title, message, initialText, existingNames, alreadyExistsText,
                                        caseSensitive, std::move (inputFilter));

    window->showIn (parent != nullptr ? parent : dynamic_cast<juce::Component*> (caller));
    return window;
}

juce::String InputTextWindow::getText() const
{
    return textEditor.getText().trim();
}

bool InputTextWindow::isInputValid() const
{
    // Empty text is tested separately because whyRefused gives no reason for it.
    return getText().isNotEmpty() && whyRefused().isEmpty();
}

juce::String InputTextWindow::whyRefused() const
{
    const auto text = getText();

    if (text.isEmpty())
        return {};

    // The initial text may be kept although it is in the list. With names "Bass" and "Lead",
    // initial "Bass" and case ignored, "Bass" passes and "lead" is refused.
    if (existingNames.contains (text, !caseSensitive) && text != initialText)
        return alreadyExistsText;

    return textCheck ? textCheck (text) : juce::String();
}

void InputTextWindow::setTextCheck (std::function<juce::String (const juce::String&)> check)
{
    textCheck = std::move (check);
    textEditorTextChanged (textEditor);
    hintLine.setVisible (!isInputValid() && getText().isNotEmpty());
}

juce::TextButton* InputTextWindow::findOkButton() const
{
    for (int i = 0; i < getNumButtons(); ++i)
        if (getButtonId (i) == okId)
            return getButton (i);

    return nullptr;
}

void InputTextWindow::textEditorTextChanged (juce::TextEditor& editor)
{
    // A name never begins with a space.
    const auto text = editor.getText();
    // Trailing spaces stay, so that a second word can be typed; getText drops them. The false
    // below avoids another change notification.
    const auto trimmed = text.trimStart();
    if (trimmed != text)
        editor.setText (trimmed, false);

    const auto valid = isInputValid();

    // A refused character takes precedence over the other hints for one change only, while OK
    // still follows the validity of the text.
    if (characterRefused)
    {
        hintLine.setText (refusedCharactersText, juce::dontSendNotification);
        hintLine.setVisible (true);
        characterRefused = false;
    }
    else if (valid)
    {
        hintLine.setVisible (false);
    }
    else
    {
        hintLine.setText (whyRefused(), juce::dontSendNotification);
        hintLine.setVisible (true);
    }

    if (auto* ok = findOkButton())
        ok->setEnabled (valid);
}

void InputTextWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Calling buttonClicked directly bypasses the button's disabled state, so validity is checked
    // here.
    if (getDefaultButton() != nullptr && isInputValid())
        buttonClicked (getDefaultButton());
}

void InputTextWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (getEscapeButton() != nullptr)
        buttonClicked (getEscapeButton());
}

int InputTextWindow::getHeightBelowMessage() const
{
    // Must match the layout in resized: the top inset as a gap, the field, then the hint.
    return editorHeight + getInsets().getTop() + hintHeight;
}

void InputTextWindow::resized()
{
    // The base class places the message first; the field hangs from its bottom edge.
    AlertWindow::resized();

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto area = getContentArea();
    textEditor.setBounds (area.getX(), getMessageArea().getBottom() + getInsets().getTop(), area.getWidth(),
                          editorHeight);
    hintLine.setBounds (area.getX(), textEditor.getBottom(), area.getWidth(), hintHeight);
}

void InputTextWindow::handleAsyncUpdate()
{
    // Replaces the base behaviour of focusing the default button, so typing can start at once.
    textEditor.grabKeyboardFocus();
}
} // namespace Kelvra
