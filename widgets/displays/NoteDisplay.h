#pragma once

#include "widgets/base/GUIController.h"
#include "widgets/base/ImageStrip.h"
#include "widgets/base/MousePressGate.h"

#include <array>

/** The skin element "NoteDisplay": a MIDI note (0 to 127) of its parameter shown as three cells,
    the note letter, the natural or sharp sign and the octave, each drawn from an image strip or,
    without one, as black text on white. Dragging up raises the note by one per 20 pixels, down
    lowers it, inside one change gesture; Shift and right-button presses belong to the editor.

    Strips: notes 9 frames (0 blank, 1..7 C D E F G A B), tones 3 (0 blank, 1 sharp, 2 natural),
    octaves 13 (0 blank, 1..11 octaves 0..10). A disabled display shows the blank frames (or no
    text). Element: child "size" ("width" for all three cells, "height"), child "gfx" with
    children "notes", "tones", "octaves" ("resource" each), "x", "y"; "links" binds the
    parameter. Message thread only.
*/
class NoteDisplay : public GUIController, public juce::Component
{
public:
    enum CellIndex
    {
        notesCell,
        tonesCell,
        octavesCell,
        numCells
    };

    explicit NoteDisplay (const juce::String& name);

    /** Clamps to 0..127; with notify and a bound parameter, writes it and tells the listeners. */
    void setNote (int value, bool notify);
    int getNote() const noexcept { return note; }

    juce::Rectangle<int> getCell (int index) const noexcept { return cells[(size_t)index]; }
    /** Whether the cell draws from a strip, and the frame it draws. */
    bool hasStrip (int index) const noexcept { return strips[(size_t)index].hasImage(); }
    int getFrame (int index) const;
    /** The text a cell without a strip shows for the note. */
    static juce::String getCellText (int index, int note);
    /** The frame a cell's strip shows for the note. */
    static int getContentFrame (int index, int note);

    /** Notes moved by a drag of dy pixels (negative: up). */
    static int notesForDrag (int dy) noexcept;

    void parameterChanged (Parameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;
    void blinkStateChanged() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override;

    static constexpr int pixelsPerStep = 20;

private:
    bool isContentVisible() const;

    std::array<ImageStrip, numCells> strips;
    std::array<juce::Rectangle<int>, numCells> cells{{{0, 0, 10, 16}, {0, 0, 10, 16}, {0, 0, 10, 16}}};
    bool dragging = false;
    int dragStartNote = 0;
    int note = 0;
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteDisplay)
};
