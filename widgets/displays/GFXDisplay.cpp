/*
 * Draws one line of text from a bitmap font and lets a click edit it in place. Two strings carry
 * the state: the text as set or edited, and the shown copy, which blinking may empty and which
 * computeCells turns into font cells for paint. An edit runs from mouseDown through focusGained to
 * keyPressed, whose changes keyEdited settles, and closes in endEdit, which informs the text
 * listeners. The image, cell height and first character must be in place before updateFontMetrics
 * derives the character range from them.
 */
#include "widgets/displays/GFXDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "widgets/base/MousePressGate.h"

GFXDisplay::GFXDisplay (const juce::String& name)
    : juce::Component (name)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    startTimer (250);
}

GFXDisplay::~GFXDisplay()
{
    stopTimer();
}

void GFXDisplay::setText (const juce::String& newText)
{
    text = newText;
    shownText = newText;
    repaint();
}

void GFXDisplay::setFontImage (const juce::Image& image)
{
    if (!image.isValid())
        return;
    fontImage = image;
    updateFontMetrics();
}

void GFXDisplay::updateFontMetrics()
{
    if (fontImage.isValid())
    {
        charWidth = fontImage.getWidth();
        if (fontHeight <= 0)
        {
            lastAscii = firstAscii;
            glyphCount = 1;
        }
        else
        {
            // Normal and caret cells: an image shorter than two rows has no cells at all.
            glyphCount = fontImage.getHeight() / (2 * fontHeight);
            // An image 256 high with fontHeight 8 and firstAscii 32 holds 256 / 16 = 16
            // characters, so the last is 32 + 16 - 1 = 47. With no cells the last falls below the
            // first, a range that computeCells avoids clamping to by returning early.
            lastAscii = firstAscii + glyphCount - 1;
        }
    }
    repaint();
}

std::vector<GFXDisplay::Cell> GFXDisplay::computeCells() const
{
    std::vector<Cell> cells;
    if (!fontImage.isValid() || charWidth <= 0 || fontHeight <= 0 || glyphCount <= 0)
        return cells;

    const auto w = getWidth();
    // Only whole cells are drawn and the spare pixels are split between both sides: width 100 with
    // cells 8 wide leaves 4, so 12 cells start at x = 2.
    const auto leftover = w % charWidth;
    const auto top = (getHeight() - fontHeight) / 2;
    const auto caretIndex = editing && caretVisible ? caretPos : -1;

    for (int k = 0; k * charWidth < w - leftover; ++k)
    {
        const auto i = scrollPos + k;
        // Codes are 8-bit signed, so those above 127 show the first cell.
        int code = juce::isPositiveAndBelow (i, shownText.length()) ? (int)(signed char)shownText[i] : ' ';
        // Positions past the end of the text count as blanks. Characters outside the font take its
        // first or last cell, which keeps the source row inside the image.
        code = juce::jlimit (firstAscii, lastAscii, code);

        auto sourceY = (code - firstAscii) * fontHeight;
        if (i == caretIndex)
            sourceY += glyphCount * fontHeight;

        cells.push_back ({{leftover / 2 + k * charWidth, top}, sourceY});
    }

    return cells;
}

// Scrolls only when the caret nears an edge. With 10 cells, 12 characters and no scroll, a caret
// at 9 gives 9 - 10 + 1 + 1 = 1, so the character after it shows too; at 12, the end of the text,
// 3 puts the caret in the last cell. Moving left keeps the character before the caret in view.
void GFXDisplay::ensureCaretVisible()
{
    if (charWidth <= 0)
        return;

    const auto visible = getWidth() / charWidth;
    if (caretPos >= visible + scrollPos - 1)
        scrollPos = caretPos - visible + 1 + (caretPos < text.length() ? 1 : 0);
    if (scrollPos >= caretPos)
        scrollPos = caretPos > 0 ? caretPos - 1 : 0;
}

void GFXDisplay::addTextListener (GUIController::Listener* listener)
{
    if (listener != nullptr)
        textListeners.addIfNotAlreadyThere (listener);
}

void GFXDisplay::removeTextListener (GUIController::Listener* listener)
{
    textListeners.removeFirstMatchingValue (listener);
}

void GFXDisplay::parameterChanged (Parameter* changed)
{
    if (changed != nullptr)
        setText (changed->getText());
}

void GFXDisplay::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    GUIController::loadFromXml (element, skin);

    const auto node = juce::ValueTree::fromXml (element);
    setText (SkinElements::getText (node, "name"));

    setColour (juce::CaretComponent::caretColourId, juce::Colour (SkinElements::parseHexadecimal (
                                                        element.getStringAttribute ("caretColour", "0"))));
    setColour (
        juce::TextEditor::backgroundColourId,
        juce::Colour (SkinElements::parseHexadecimal (element.getStringAttribute ("backgroundColour", "0"))));

    // Read-only works through the focus: JUCE gives a disabled child component no keyboard focus,
    // and without focus no edit starts.
    setEnabled (element.getStringAttribute ("readonly", "no") != "yes");

    setBounds (SkinElements::getBounds (node));

    for (const auto& gfx : node)
    {
        if (!gfx.hasType ("gfx"))
            continue;

        setFontImage (skin.getImage (SkinElements::getText (gfx, "resource")));
        fontHeight = juce::jlimit (0, SkinElements::maxExtent, SkinElements::getInt (gfx, "fontHeight"));
        // The attribute's first character is itself the code, not a number to parse: "A" starts
        // the font at 65.
        firstAscii = gfx.hasProperty ("firstASCII") ? (int)SkinElements::getText (gfx, "firstASCII")[0] : ' ';
    }

    // setFontImage ran before the height and first character were read, so the metrics must be
    // derived again here.
    updateFontMetrics();
}

void GFXDisplay::blinkStateChanged()
{
    // Only the shown copy is emptied, so the text itself survives the dark phase.
    shownText = isBlinkOn() ? text : juce::String();
    repaint();
}

void GFXDisplay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TextEditor::backgroundColourId));

    if (!fontImage.isValid())
    {
        g.setColour (juce::Colours::black);
        g.drawText (shownText, getLocalBounds(), juce::Justification::centredLeft, true);
        return;
    }

    for (const auto& cell : computeCells())
        g.drawImage (fontImage, cell.position.x, cell.position.y, charWidth, fontHeight, 0, cell.sourceY,
                     charWidth, fontHeight);
}

void GFXDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Shift and the right button are the editor's (reset, MIDI learn).
    if (MousePressGate::isEditorGesture (e))
        return;

    // Focus is refused outside an edit, so it must be allowed before it can be grabbed. The
    // explicit grab arrives in focusGained as a direct change, the one cause that starts an edit.
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

void GFXDisplay::focusGained (FocusChangeType cause)
{
    if (cause != focusChangedDirectly)
    {
        // Tabbing passes the display by: it is edited only by clicking it.
        moveKeyboardFocusToSibling (true);
        repaint();
        return;
    }

    editing = true;
    scrollPos = 0;
    caretPos = text.length();
    caretVisible = true;
    ensureCaretVisible();
    startTimer (500);
    textAtEditStart = text;
    repaint();
}

void GFXDisplay::focusLost (FocusChangeType)
{
    endEdit();
}

void GFXDisplay::endEdit()
{
    if (!editing)
        return;

    // Cleared first, because giving the focus away below leads through focusLost back here, where
    // the check above then ends the second run.
    editing = false;
    caretPos = 0;
    scrollPos = 0;
    ensureCaretVisible();
    stopTimer();
    setWantsKeyboardFocus (false);
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    if (text != textAtEditStart)
    {
        // Runs backwards and caps the index after each call, since a listener may remove itself or
        // others: if two of three go during the first call, the index drops from 2 to 1 and the
        // next round reads entry 0.
        for (int i = textListeners.size(); --i >= 0;)
        {
            textListeners.getUnchecked (i)->controllerTextChanged (this);
            i = juce::jmin (i, textListeners.size());
        }
    }

    repaint();
}

bool GFXDisplay::keyPressed (const juce::KeyPress& key)
{
    if (!editing)
        return false;

    const auto code = key.getKeyCode();

    if (key == juce::KeyPress::returnKey)
    {
        endEdit();
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        setText (textAtEditStart);
        endEdit();
        return true;
    }

    if (code == juce::KeyPress::backspaceKey)
    {
        // At position 0 the first part is empty and the second is the whole text, so nothing is
        // deleted; keyEdited brings the caret back from -1 to 0.
        text = text.substring (0, caretPos - 1) + text.substring (caretPos);
        --caretPos;
    }
    else if (code == juce::KeyPress::deleteKey)
    {
        text = text.substring (0, caretPos) + text.substring (caretPos + 1);
    }
    else if (code == juce::KeyPress::homeKey)
        caretPos = 0;
    else if (code == juce::KeyPress::endKey)
        caretPos = text.length();
    else if (code == juce::KeyPress::leftKey)
        --caretPos;
    else if (code == juce::KeyPress::rightKey)
        ++caretPos;
    else if (code >= firstAscii && code <= lastAscii && key.getTextCharacter() != 0)
    {
        text = text.substring (0, caretPos) + juce::String::charToString (key.getTextCharacter()) +
               text.substring (caretPos);
        ++caretPos;
    }

    shownText = text;
    keyEdited();
    return true;
}

void GFXDisplay::keyEdited()
{
    // The arrow keys may have stepped one past either end, so the caret is clamped before the
    // scroll position is computed from it.
    caretPos = juce::jlimit (0, text.length(), caretPos);
    ensureCaretVisible();
    // Restarting the timer keeps the caret lit for a full half second after each key.
    startTimer (500);
    caretVisible = true;
    repaint();
}

void GFXDisplay::enablementChanged()
{
    repaint();
}

void GFXDisplay::timerCallback()
{
    if (!editing)
        return;
    caretVisible = !caretVisible;
    repaint();
}

//==============================================================================
juce::String GFXDisplayFloat::formatValue (float value, int visibleCells)
{
    const auto text = juce::String (value);
    // The length test guards the index. In 3 cells "12.5" would show as "12.", so it becomes "
    // 12.5" and shows " 12".
    if (visibleCells >= 1 && text.length() >= visibleCells && text[visibleCells - 1] == '.')
        return " " + text;
    return text;
}

void GFXDisplayFloat::parameterChanged (Parameter* changed)
{
    if (changed == nullptr)
        return;
    const auto cells = getCharWidth() > 0 ? getWidth() / getCharWidth() : 0;
    setText (formatValue (changed->getValue(), cells));
}
