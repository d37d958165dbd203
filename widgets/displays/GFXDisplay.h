#pragma once

#include "widgets/base/GUIController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The skin element "Display": a one-line text drawn character by character from a bitmap font,
    showing its parameter's value text (without unit). A click starts an edit in place with a
    blinking caret: typed characters the font has are inserted, Backspace, Delete, Home, End and
    the arrows edit and move, Return or a loss of focus ends the edit, Escape restores the text it
    began with. An edit changes only what is shown, never the parameter; its text listeners hear
    of an edit that ended with a changed text.

    The font image holds one cell per character code from "firstASCII" on, each as wide as the
    image and "fontHeight" high, stacked from the top; below them the same cells as drawn under
    the caret. A font image shorter than two rows of cells has no cells and draws only the
    background; without a font image the text is drawn in black in the look-and-feel's font.

    Element: "name" (also the text shown first), "x", "y", "w", "h", "readonly" ("yes": no edit),
    "backgroundColour", "caretColour" (hexadecimal ARGB), child "gfx" with "resource",
    "fontHeight", "firstASCII"; "links" binds the parameter. Message thread only.
*/
class GFXDisplay : public GUIController, public juce::Component, public juce::Timer
{
public:
    explicit GFXDisplay (const juce::String& name);
    ~GFXDisplay() override;

    /** Shows the text; tells nobody. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    const juce::String& getShownText() const noexcept { return shownText; }

    /** Ignored for an invalid image. */
    void setFontImage (const juce::Image& image);
    /** Cell count and last character from the image and the font height. */
    void updateFontMetrics();

    int getCharWidth() const noexcept { return charWidth; }
    int getFontHeight() const noexcept { return fontHeight; }
    int getFirstAscii() const noexcept { return firstAscii; }
    int getLastAscii() const noexcept { return lastAscii; }
    int getGlyphCount() const noexcept { return glyphCount; }

    int getCaretPosition() const noexcept { return caretPos; }
    int getScrollPosition() const noexcept { return scrollPos; }
    bool isCaretVisible() const noexcept { return caretVisible; }
    bool isEditing() const noexcept { return editing; }

    /** One drawn cell: where it goes and which row of the font image it shows. */
    struct Cell
    {
        juce::Point<int> position;
        int sourceY;
    };
    /** The cells the display draws at its size (none without a usable font). */
    std::vector<Cell> computeCells() const;

    /** Keeps the caret inside the visible cells, scrolling the text. */
    void ensureCaretVisible();

    /** Told with controllerTextChanged when an edit ends with a changed text. Not owned. */
    void addTextListener (GUIController::Listener* listener);
    void removeTextListener (GUIController::Listener* listener);

    void parameterChanged (Parameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;
    void blinkStateChanged() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void enablementChanged() override;
    void timerCallback() override;

protected:
    /** The last-ended edit, as focus loss, Return and Escape end it. */
    void endEdit();

private:
    void keyEdited();

    juce::Image fontImage;
    int charWidth = 8;
    int fontHeight = 0;
    int firstAscii = 32;
    int lastAscii = 160;
    int glyphCount = 0;
    bool caretVisible = false;
    int caretPos = 0;
    int scrollPos = 0;
    juce::String text, shownText, textAtEditStart;
    juce::Array<GUIController::Listener*> textListeners;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GFXDisplay)
};

/** The skin element "DisplayFloat": a GFXDisplay showing its parameter's plain value as a
    number; when the text is cut off by the display's width right after a decimal point, a
    leading blank shifts it so that the visible part does not end with the point. */
class GFXDisplayFloat : public GFXDisplay
{
public:
    using GFXDisplay::GFXDisplay;

    /** The text shown for a value in a display of visibleCells cells. */
    static juce::String formatValue (float value, int visibleCells);

    void parameterChanged (Parameter* parameter) override;
};
