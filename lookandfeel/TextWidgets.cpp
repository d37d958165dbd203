/*
 * Sizes and draws a wrapping label, a separator line, a one-colour drawing and a text editor. The
 * label and the line derive their height from content and border, so changing either ends in
 * setSize. The drawing remembers the colour it carries, because the next recolouring searches for
 * it. The editor holds copies of look-and-feel colours and must fetch them again when the
 * look-and-feel, enablement or read-only state changes.
 */
#include "lookandfeel/TextWidgets.h"

#include <cmath>

#include "lookandfeel/DefaultLookAndFeel.h"

MultiLineText::MultiLineText (const juce::String& text)
    : juce::Label ({}, text)
{
}

void MultiLineText::setNumberOfLines (int n)
{
    const auto count = juce::jmax (1, n);
    if (count == numberOfLines)
        return;

    numberOfLines = count;
    fitToWidth (0);
}

juce::Font MultiLineText::getTextFont()
{
    // Both fitToWidth and paint use this font; with two different ones the measured height would
    // not match the drawn lines.
    return getLookAndFeel().getLabelFont (*this).withHeight (getFont().getHeight());
}

void MultiLineText::fitToWidth (int width)
{
    if (width <= 0)
        width = getWidth();

    // A label without a width cannot be wrapped yet. A plain resize does not refit the text, so
    // whoever changes the width calls fitToWidth.
    if (width <= 0)
        return;

    const auto labelBorder = getLookAndFeel().getLabelBorderSize (*this);

    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (getTextFont(), getText(), 0.0f, 0.0f,
                             (float)(width - labelBorder.getLeftAndRight()), getJustificationType());

    // The first baseline lies at y 0, so the box starts above zero and only its height counts. It
    // is rounded outward: -14.2 to 4.1 becomes -15 to 5, 20 high. Empty text leaves just the
    // border.
    const auto textHeight =
        glyphs.getNumGlyphs() > 0
            ? glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer().getHeight()
            : 0;

    setSize (width, labelBorder.getTopAndBottom() + textHeight);
}

void MultiLineText::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::Label::backgroundColourId));

    const auto alpha = isEnabled() ? 1.0f : 0.5f;

    // During an edit the label's editor child shows the text; drawing it here as well would show
    // it twice.
    if (isBeingEdited())
    {
        if (isEnabled())
        {
            g.setColour (findColour (juce::Label::outlineColourId));
            g.drawRect (getLocalBounds());
        }
        return;
    }

    const auto labelBorder = getLookAndFeel().getLabelBorderSize (*this);
    const auto textFont = getTextFont();

    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (textFont);
    // The y argument is the first baseline, not the top, hence the ascent: a top border of 1 and
    // an ascent of 11.3 give 13.
    g.drawMultiLineText (getText(), labelBorder.getLeft(),
                         (int)std::ceil ((float)labelBorder.getTop() + textFont.getAscent()),
                         getWidth() - labelBorder.getLeftAndRight(), getJustificationType());

    g.setColour (findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (getLocalBounds());
}

void MultiLineText::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    fitToWidth (0);
}

void MultiLineText::textWasChanged()
{
    juce::Label::textWasChanged();
    fitToWidth (0);
}

//==============================================================================
HorizontalLine::HorizontalLine() = default;

void HorizontalLine::setBorder (juce::BorderSize<int> newBorder)
{
    if (newBorder == border)
        return;

    border = newBorder;
    // The border must be stored first, as getPreferredHeight reads it. The default border gives 5
    // + 5 + 1 = 11.
    setSize (getWidth(), getPreferredHeight());
}

void HorizontalLine::setBorder (int top, int left, int bottom, int right)
{
    setBorder (juce::BorderSize<int> (top, left, bottom, right));
}

int HorizontalLine::getPreferredHeight() const noexcept
{
    return border.getTopAndBottom() + 1;
}

void HorizontalLine::fitToWidth (int width)
{
    setSize (width > 0 ? width : getWidth(), getPreferredHeight());
}

void HorizontalLine::paint (juce::Graphics& g)
{
    // The colour is read from the shared theme at each paint, so a new palette shows with the next
    // repaint.
    DefaultLookAndFeel::drawHorizontalLine (g, getLocalBounds(), border,
                                            theme->colours[GlobalGuiTheme::separatorColour]);
}

//==============================================================================
Icon::Icon (std::unique_ptr<juce::Drawable> newDrawable, juce::Colour newColour)
    : drawable (std::move (newDrawable))
{
    // The colour member starts as opaque black, so this call searches the drawing for black.
    setColour (newColour);

    if (drawable != nullptr)
        addAndMakeVisible (*drawable);
}

void Icon::setColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;

    if (drawable != nullptr)
        drawable->replaceColour (colour, newColour);

    // Overwritten only after the replacement, which needs the old value. Without a drawing the
    // colour is still kept for a later setDrawable.
    colour = newColour;
    repaint();
}

void Icon::setDrawable (const juce::Drawable* newDrawable)
{
    if (newDrawable == nullptr)
    {
        drawable.reset();
        repaint();
        return;
    }

    drawable = newDrawable->createCopy();

    // The copy is black where the colour goes.
    const auto wanted = colour;
    // Without this reset setColour would find the wanted colour already set and return at once,
    // leaving the fresh copy black.
    colour = juce::Colour (0xff000000);
    setColour (wanted);

    addAndMakeVisible (*drawable);
    // A new drawing does not change the icon's bounds, so the fit has to be requested here.
    resized();
}

void Icon::resized()
{
    // With empty bounds there is nothing to fit into; the fit happens when the icon gets a size.
    if (drawable != nullptr && !getLocalBounds().isEmpty())
        drawable->setTransformToFit (getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

//==============================================================================
TextEditorEx::TextEditorEx()
    : juce::TextEditor ({}, 0)
{
    setSelectAllWhenFocused (true);
    setPopupMenuEnabled (false);
    applyFontToAllText (fonts->regularFont);
    setBorder ({3, 5, 2, 5});
    setIndents (0, 0);
}

void TextEditorEx::setFontHeight (float height)
{
    applyFontToAllText (getFont().withHeight (height));
}

void TextEditorEx::setReadOnlyLook (bool shouldBeReadOnly)
{
    // Set first, because updateBackground asks isReadOnly which colour to take.
    setReadOnly (shouldBeReadOnly);
    setCaretVisible (!shouldBeReadOnly);
    setWantsKeyboardFocus (!shouldBeReadOnly);
    updateBackground();
}

void TextEditorEx::updateTextColour()
{
    // The editor stores a colour with its text, so existing text has to be recoloured explicitly.
    // withAlpha replaces the alpha of the look-and-feel's colour rather than multiplying it.
    applyColourToAllText (getLookAndFeel()
                              .findColour (DefaultLookAndFeel::editorTextColourId)
                              .withAlpha (isEnabled() ? 1.0f : 0.5f));
}

void TextEditorEx::updateBackground()
{
    const auto id = (isReadOnly() || !isEnabled()) ? DefaultLookAndFeel::readOnlyEditorBackgroundColourId
                                                   : DefaultLookAndFeel::editorBackgroundColourId;
    setColour (juce::TextEditor::backgroundColourId, getLookAndFeel().findColour (id));
}

void TextEditorEx::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);

    // An empty range at the caret drops the selection without moving the caret.
    if (!getHighlightedRegion().isEmpty())
        setHighlightedRegion (juce::Range<int>::emptyRange (getCaretPosition()));
}

void TextEditorEx::enablementChanged()
{
    updateTextColour();
    updateBackground();
    juce::TextEditor::enablementChanged();
}

void TextEditorEx::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    updateTextColour();
    updateBackground();
}
