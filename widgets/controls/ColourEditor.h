#pragma once

#include "lookandfeel/FrontWindow.h"

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

/** A hexadecimal ARGB colour field with a "#" button that opens a colour selector.

    The field takes up to eight hexadecimal digits (typed upper-case); Return or leaving the field
    pads the text on the right with zeros to eight digits and takes it as the colour, Escape
    drops what was typed. The selector opens in a call-out box on the front-window stack of the
    editor, at its GUI scale, pointing at the field; it closes on a click outside it or Escape.
    Without a front-window stack above the field the button opens nothing.

    The skin element "ColourEditor" places one ("name", "x", "y"; it keeps its own 100 x 20).
    Message thread.
*/
class ColourEditor : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public juce::TextEditor::Listener,
                     public FrontWindow::Callback
{
public:
    /** Told after the colour changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void colourEditorChanged (ColourEditor* editor) = 0;
    };

    /** Eight hexadecimal digits at most, entered upper-case. */
    class ValueFilter : public juce::TextEditor::LengthAndCharacterRestriction
    {
    public:
        ValueFilter();
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
    };

    /** The "#" button: its text over its whole width, however narrow. */
    class PickButton : public juce::TextButton
    {
    public:
        PickButton();
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    };

    explicit ColourEditor (const juce::String& name);
    ~ColourEditor() override;

    using juce::Component::setColour;

    /** A different colour is stored and announced, last registered listener first; the field
        shows the colour's text in every case. */
    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }

    /** "AARRGGBB" upper-case, or empty for transparent black (0). */
    juce::String getColourText() const;
    /** The field shows getColourText, without a change notification. */
    void updateText();
    /** The field's text, padded on the right with "0" to eight digits, becomes the colour. */
    void commitText();

    /** Ignores null and listeners already registered. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    juce::TextEditor& getTextField() noexcept { return textField; }
    juce::TextButton& getPickButton() noexcept { return pickButton; }

    /** Opens the selector (what "#" does). */
    void showSelector();
    /** The open selector and its call-out box, or null. */
    juce::ColourSelector* getSelector() const noexcept { return selector.get(); }
    juce::CallOutBox* getCallOutBox() const noexcept { return callOut.get(); }

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void frontComponentClosed (juce::Component* closed, juce::Component* cause) override;
    void resized() override;

private:
    class SelectorLF;

    void closeSelector();

    ValueFilter valueFilter;
    juce::TextEditor textField;
    PickButton pickButton;
    juce::Colour colour;
    juce::Array<Listener*> listeners;
    std::unique_ptr<SelectorLF> selectorLookAndFeel;
    std::unique_ptr<juce::ColourSelector> selector;
    std::unique_ptr<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourEditor)
};
