#pragma once

#include <functional>
#include <memory>

#include "lookandfeel/CharactersInputFilter.h"
#include "lookandfeel/TextWidgets.h"
#include "lookandfeel/dialogs/AlertWindow.h"

namespace Kelvra
{
/** Asks the user for a name: an alert with a message, a one-line text field, a red hint line under
    it and "Cancel" (0) / "OK" (3). "OK" is enabled only while the trimmed text is not empty and is
    not one of the existing names (ignoring letter case unless caseSensitive), the initial text
    excepted. Characters that the input filter forbids are dropped as they are typed, with a hint
    that lists them. Leading spaces never stay in the field.

    The caller reads getText() in Caller::alertWindowClosed when the id is 3, then deletes the
    dialog. Message thread only.
*/
class InputTextWindow : public AlertWindow, public juce::TextEditor::Listener
{
public:
    /** inputFilter may be null; the dialog owns it, and it outlives the text field. */
    InputTextWindow (Caller* caller, const juce::String& title, const juce::String& message,
                     const juce::String& initialText, const juce::StringArray& existingNames,
                     const juce::String& alreadyExistsText, bool caseSensitive,
                     std::unique_ptr<CharactersInputFilter> inputFilter);
    ~InputTextWindow() override;

    /** Makes the dialog and shows it over parent (the caller when null and it is a component);
        the caller owns it. */
    static InputTextWindow* show (Caller* caller, const juce::String& title, const juce::String& message,
                                  const juce::String& initialText, const juce::StringArray& existingNames,
                                  const juce::String& alreadyExistsText, bool caseSensitive,
                                  std::unique_ptr<CharactersInputFilter> inputFilter,
                                  juce::Component* parent = nullptr);

    /** The field's text without white space at either end. */
    juce::String getText() const;

    /** Whether getText() is an acceptable name. */
    bool isInputValid() const;

    /** A further check of the trimmed text: a text it answers with a reason is refused like a
        duplicate, and the reason shows in the hint line. */
    void setTextCheck (std::function<juce::String (const juce::String& text)> check);

    /** The hint shown after the filter dropped a character. */
    const juce::String& getRefusedCharactersText() const noexcept { return refusedCharactersText; }

    TextEditorEx& getTextEditor() noexcept { return textEditor; }
    juce::Label& getHintLine() noexcept { return hintLine; }

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override {}

    /** The text field and the hint line. */
    int getHeightBelowMessage() const override;
    void resized() override;
    /** The text field, not the default button, takes the keyboard focus. */
    void handleAsyncUpdate() override;

    static constexpr int editorHeight = 25;
    static constexpr int hintHeight = 16;

private:
    juce::TextButton* findOkButton() const;
    /** Why the text is refused: empty for an acceptable one, and for an empty text. */
    juce::String whyRefused() const;

    juce::StringArray existingNames;
    juce::String alreadyExistsText;
    bool caseSensitive;
    juce::String initialText;
    juce::Label hintLine;
    std::unique_ptr<CharactersInputFilter> inputFilter;
    bool characterRefused = false;
    juce::String refusedCharactersText;
    std::function<juce::String (const juce::String&)> textCheck;
    // Declared after the filter, so the field that uses it goes first.
    TextEditorEx textEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputTextWindow)
};
} // namespace Kelvra
