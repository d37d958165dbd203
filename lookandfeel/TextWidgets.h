#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/GlobalGuiTheme.h"

/** A label that grows to the height of its wrapped text: fitToWidth lays the text out at a width
    and sets the height to the text plus the label's border. It refits when its text or its
    look-and-feel changes. Message thread.
*/
class MultiLineText : public juce::Label
{
public:
    explicit MultiLineText (const juce::String& text = {});
    ~MultiLineText() override = default;

    /** Stores max (n, 1) and refits when the count changed. The count is kept for the owner; it
        does not cut the text. */
    void setNumberOfLines (int n);
    int getNumberOfLines() const noexcept { return numberOfLines; }

    /** Lays the text out in the look-and-feel's label font at the label's own font height within
        width less the border, and sets the size to width by the text height plus the border.
        0 means the present width; with a present width of 0 nothing happens. */
    void fitToWidth (int width = 0);

    /** The font the text is measured and drawn in. */
    juce::Font getTextFont();

    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

protected:
    void textWasChanged() override;

private:
    int numberOfLines = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiLineText)
};

/** A separator: a one-pixel line in the theme's separatorColour inside a border (5 on every side
    by default). Its height is top + bottom + 1. Message thread.
*/
class HorizontalLine : public juce::Component
{
public:
    HorizontalLine();
    ~HorizontalLine() override = default;

    /** On a change, stores the border and sets the height to top + bottom + 1. */
    void setBorder (juce::BorderSize<int> newBorder);
    void setBorder (int top, int left, int bottom, int right);
    juce::BorderSize<int> getBorder() const noexcept { return border; }

    int getPreferredHeight() const noexcept;

    /** Size width (0: the present width) by top + bottom + 1. */
    void fitToWidth (int width = 0);

    void paint (juce::Graphics&) override;

private:
    juce::BorderSize<int> border{5, 5, 5, 5};
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalLine)
};

/** A drawing in one colour, fitted into the component and centred. Drawings are expected black
    where the colour goes: the icon replaces black by its colour, and later the colour it put in
    by the next one. Message thread.
*/
class Icon : public juce::Component
{
public:
    /** Takes the drawing (may be null) and recolours it from black to colour. */
    Icon (std::unique_ptr<juce::Drawable> drawable, juce::Colour colour);
    ~Icon() override = default;

    /** When the colour differs from the present one, replaces the present colour by it
        everywhere in the drawing and repaints. */
    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }

    /** Shows a recoloured copy of the drawing (not taken over); null removes the present one. */
    void setDrawable (const juce::Drawable* newDrawable);
    juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    void resized() override;

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour colour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Icon)
};

/** The plug-in's text editor: the regular embedded font (14), a small border, all text selected
    when it gains the focus, no popup menu, and the look-and-feel's editor colours (half-alpha text
    when disabled; a transparent background when read-only or disabled). Message thread.
*/
class TextEditorEx : public juce::TextEditor
{
public:
    TextEditorEx();
    ~TextEditorEx() override = default;

    /** The present font at that height, for all text. */
    void setFontHeight (float height);

    /** Read-only with no caret and no keyboard focus, or editable with both; then the
        background follows. */
    void setReadOnlyLook (bool shouldBeReadOnly);

    void enablementChanged() override;
    void lookAndFeelChanged() override;
    /** The selection goes with the keyboard focus: the library would still draw it, dimmed, behind
        text in the selection's text colour, which then no longer stands out from it. */
    void focusLost (FocusChangeType cause) override;

private:
    void updateTextColour();
    void updateBackground();

    juce::SharedResourcePointer<EmbeddedFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorEx)
};
