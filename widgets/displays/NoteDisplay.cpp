/*
 * Splits one note number into letter, sign and octave and draws each in its own cell, from a strip
 * or as text. The note is held here as well as in the parameter: drags go through setNote, which
 * writes the parameter, while outside changes enter through parameterChanged and are only
 * displayed. loadFromXml lays the cells out side by side and sizes the component to fit them. The
 * press gate decides which mouse presses open a change gesture.
 */
#include "widgets/displays/NoteDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/IntParameter.h"

namespace
{
// Both tables are indexed by CellIndex, so their order must follow that enum.
const int stripFrames[NoteDisplay::numCells] = {9, 3, 13};
const char* const stripNames[NoteDisplay::numCells] = {"notes", "tones", "octaves"};
} // namespace

NoteDisplay::NoteDisplay (const juce::String& name)
    : juce::Component (name)
{
}

void NoteDisplay::setNote (int value, bool notify)
{
    const auto n = juce::jlimit (0, 127, value);
    // Compared after clamping, so a drag that stays within one step or runs on past 0 or 127
    // writes nothing more.
    if (n == note)
        return;

    // Stored before the parameter is written: if the write comes back through parameterChanged, it
    // finds the same note and does nothing.
    note = n;

    if (notify)
    {
        if (auto* p = getParameter())
        {
            p->setIntValue (n, true);
            sendValueChanged();
        }
    }

    repaint();
}

// Adds 1 to letter and octave because frame 0 is the blank. Note 61, C sharp in octave 5, gives
// frames 1, 1 and 6.
int NoteDisplay::getContentFrame (int index, int n)
{
    switch (index)
    {
    case notesCell:
        return NoteNames::getLetterIndex (n) + 1;
    case tonesCell:
        return NoteNames::isNatural (n) ? 2 : 1;
    default:
        return NoteNames::getOctave (n) + 1;
    }
}

juce::String NoteDisplay::getCellText (int index, int n)
{
    switch (index)
    {
    case notesCell:
        return NoteNames::getLetter (n);
    case tonesCell:
        return NoteNames::isNatural (n) ? "-" : "#";
    default:
        return juce::String (NoteNames::getOctave (n));
    }
}

bool NoteDisplay::isContentVisible() const
{
    // The blink phase that could hide the content never runs here; only disabling hides it.
    return isEnabled();
}

int NoteDisplay::getFrame (int index) const
{
    return isContentVisible() ? getContentFrame (index, note) : 0;
}

int NoteDisplay::notesForDrag (int dy) noexcept
{
    // Whole steps only, truncated towards zero: 19 pixels move nothing.
    return -(dy / pixelsPerStep);
}

void NoteDisplay::parameterChanged (Parameter* changed)
{
    if (changed == nullptr)
        return;

    // A value outside the MIDI range is clamped for display only; the parameter is not written
    // back.
    const auto n = juce::jlimit (0, 127, changed->getIntValue());
    if (n != note)
    {
        note = n;
        repaint();
    }
}

void NoteDisplay::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    GUIController::loadFromXml (element, skin);
    if (!element.hasTagName ("NoteDisplay"))
        return;

    const auto node = juce::ValueTree::fromXml (element);

    int cellWidth = 10, cellHeight = 16;
    const auto size = node.getChildWithName ("size");
    if (size.isValid())
    {
        // The width covers all three cells and the remainder is dropped: 50 gives cells of 16 and
        // a total of 48.
        cellWidth = SkinElements::getExtent (size, "width") / 3;
        cellHeight = SkinElements::getExtent (size, "height");
    }

    for (auto& cell : cells)
        cell = {0, 0, cellWidth, cellHeight};

    const auto gfx = node.getChildWithName ("gfx");
    if (gfx.isValid())
    {
        for (int i = 0; i < numCells; ++i)
        {
            const auto child = gfx.getChildWithName (stripNames[i]);
            if (child.isValid())
                strips[(size_t)i].setImage (skin.getImage (SkinElements::getText (child, "resource")),
                                            stripFrames[i]);
        }
    }

    // A strip gives its cell the size of one frame; a strip too small to hold its frames is
    // none, and its cell keeps the size from "size".
    for (int i = 0; i < numCells; ++i)
        if (strips[(size_t)i].hasImage())
            cells[(size_t)i].setSize (strips[(size_t)i].getFrameWidth(), strips[(size_t)i].getFrameHeight());

    // Needs the final cell sizes, so it follows the strips. Frames 12, 8 and 14 wide put the cells
    // at 0, 12 and 20 and make the display 34 wide; the tallest cell sets the height.
    cells[tonesCell].setX (cells[notesCell].getWidth());
    cells[octavesCell].setX (cells[notesCell].getWidth() + cells[tonesCell].getWidth());

    const auto width =
        cells[notesCell].getWidth() + cells[tonesCell].getWidth() + cells[octavesCell].getWidth();
    const auto height = juce::jmax (cells[notesCell].getHeight(), cells[tonesCell].getHeight(),
                                    cells[octavesCell].getHeight());
    setBounds (SkinElements::getCoordinate (node, "x"), SkinElements::getCoordinate (node, "y"), width,
               height);
}

void NoteDisplay::blinkStateChanged()
{
    repaint();
}

void NoteDisplay::paint (juce::Graphics& g)
{
    const auto visible = isContentVisible();

    for (int i = 0; i < numCells; ++i)
    {
        const auto& cell = cells[(size_t)i];
        const auto& strip = strips[(size_t)i];

        if (strip.hasImage())
        {
            // When disabled, getFrame returns the blank frame 0, so a strip needs no separate test
            // here; a text cell keeps its white box and leaves out the text.
            g.drawImageAt (strip.getFrameImage (getFrame (i)), cell.getX(), cell.getY());
            continue;
        }

        g.setColour (juce::Colours::white);
        g.fillRect (cell);
        if (visible)
        {
            g.setColour (juce::Colours::black);
            g.drawText (getCellText (i, note), cell, juce::Justification::centred, true);
        }
    }
}

void NoteDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (!gate.press (e))
        return;

    if (auto* p = getParameter())
    {
        // The gesture opens before the first drag can write a note, and mouseUp closes it after
        // the last.
        p->beginChangeGesture();
        sendGestureBegan();
    }

    dragging = true;
    dragStartNote = note;
}

void NoteDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // Counted from the note at the press, not from the current one, so dragging back to the start
    // restores it. From 120, 200 pixels up asks for 130 and stays at 127 until the drag is back
    // under 7 steps.
    if (gate.isTaken() && dragging)
        setNote (dragStartNote + notesForDrag (e.getDistanceFromDragStartY()), true);
}

void NoteDisplay::mouseUp (const juce::MouseEvent&)
{
    if (!gate.release())
        return;

    if (auto* p = getParameter())
    {
        p->endChangeGesture();
        sendGestureEnded();
    }

    dragging = false;
}

void NoteDisplay::enablementChanged()
{
    repaint();
}
