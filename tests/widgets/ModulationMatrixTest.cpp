/*
 * Tests a modulation matrix editor from its drawing figures up to its data: the slider's geometry
 * and value bar, the table's layout, selection, presses and row edits, then the model by itself,
 * and last the two joined. The fixture's matrix is driven by button presses, synthetic mouse
 * events and direct control changes. With a model attached, a row edit travels to the model and on
 * to its listeners, where a recorder turns it into text for comparison. The model's broadcasts
 * travel the other way and refresh the sliders or rebuild the rows.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/controls/ModulationSlider.h"
#include "widgets/views/ModulationMatrix.h"

using namespace SkinWidgetTest;

namespace
{
using Entry = ModulationMatrixEntry;
using Matrix = ModulationMatrixComponent;

/** What a model's listener hears, as text. */
struct ModelRecorder : ModulationMatrixModel::Listener
{
    // Writes an entry as source/destination/amount, so {0, 5, 0.5} becomes "0/5/0.50". The amount
    // is rounded to two decimals, so amounts used in these tests have to differ by at least 0.01
    // to be told apart.
    static std::string text (const Entry& e)
    {
        return std::to_string (e.source) + "/" + std::to_string (e.destination) + "/" +
               juce::String (e.amount, 2).toStdString();
    }
    void entryAdded (ModulationMatrixModel*, const Entry& e) override
    {
        heard.push_back (tag + "added " + text (e));
    }
    void entryRemoved (ModulationMatrixModel*, const Entry& e) override
    {
        heard.push_back (tag + "removed " + text (e));
    }
    void entryChanged (ModulationMatrixModel*, const Entry& a, const Entry& b) override
    {
        heard.push_back (tag + "changed " + text (a) + " -> " + text (b));
    }

    // The tag is put straight in front of the message, so a caller that wants a gap passes it
    // along, as in "a ".
    explicit ModelRecorder (std::vector<std::string>& h, std::string t = {})
        : heard (h)
        , tag (std::move (t))
    {
    }
    // A reference, so that several recorders can write into one list and the order in which they
    // were called is kept. The list must outlive the recorder.
    std::vector<std::string>& heard;
    std::string tag;
};

// Gives the whole entries as text in the order received, not just their destinations, so a
// comparison also covers source, amount and order.
std::vector<std::string> destinationsOf (const ModulationMatrixModel::Entries& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back (ModelRecorder::text (e));
    return out;
}

// Its name becomes the suite name of the TEST_F cases below, which is why the component under test
// goes by the alias Matrix here.
class ModulationMatrix : public ::testing::Test
{
protected:
    // The bounds are fixed at 700 by 300 because the layout and press tests use pixel positions
    // that follow from this size.
    void SetUp() override
    {
        runMessageLoop();
        matrix.setLookAndFeel (&lookAndFeel);
        matrix.setBounds (0, 0, 700, 300);
    }

    void TearDown() override
    {
        // The current modifiers are a static of JUCE and outlive the fixture; a leftover ctrl
        // would turn later plain presses into command presses.
        juce::ModifierKeys::currentModifiers = {};
        matrix.setLookAndFeel (nullptr);
    }

    // Calls the matrix's click handler directly, so the effect is complete on return and no
    // message loop has to run. The modifiers are set around the call because the handler receives
    // only the button, and they are cleared again so that the next press starts plain.
    void press (juce::Button& button, bool command = false)
    {
        juce::ModifierKeys::currentModifiers =
            command ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
        matrix.buttonClicked (&button);
        juce::ModifierKeys::currentModifiers = {};
    }

    // Reads the source chosen in each row, top to bottom. Once a test has given its rows distinct
    // sources, this list shows how moves and deletions reordered them.
    std::vector<int> sources()
    {
        std::vector<int> out;
        for (int i = 0; i < matrix.getNumRows(); ++i)
            out.push_back (matrix.getRow (i)->sourceBox.getSelectedChoice());
        return out;
    }

    // Declared before the matrix and therefore destroyed after it, since a look and feel has to
    // outlive the components that use it.
    DefaultLookAndFeel lookAndFeel;
    Matrix matrix{"Matrix"};
};
} // namespace

//==============================================================================
TEST (ModulationSliderGeometry, FiguresOfA200By30Slider)
{
    DefaultLookAndFeel lookAndFeel;
    ModulationSlider slider;
    slider.setBounds (0, 0, 200, 30);

    // The track leaves 8 pixels at either end: 200 - 2 x 8 = 184.
    const auto& g = slider.getGeometry();
    EXPECT_FLOAT_EQ (g.halfHeight, 15.0f);
    EXPECT_FLOAT_EQ (g.trackLength, 184.0f);
    EXPECT_FLOAT_EQ (g.trackStart, 8.0f);

    const auto scale = slider.computeScale();
    EXPECT_EQ (scale.track, juce::Rectangle<float> (6, 27, 189, 3));

    // Pairs of x and width. The ends and the centre are 3 wide, the quarter ticks 2 wide. The
    // quarters come from the track: 8 + 184 / 4 = 54 and 8 + 3 x 184 / 4 = 146, the latter drawn
    // one pixel further left at 145.
    const float majors[][2] = {{6, 3}, {99, 3}, {192, 3}, {54, 2}, {145, 2}};
    ASSERT_EQ (scale.majorTicks.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (scale.majorTicks[i], juce::Rectangle<float> (majors[i][0], 14, majors[i][1], 15)) << i;

    // Four ticks between neighbouring major ones, 9 pixels apart and counted from 8, 54, 100 and
    // 146: 8 + 9 = 17, 54 + 9 = 63, 100 + 9 = 109, 146 + 9 = 155. Each group starts afresh from
    // its quarter, so rounding does not add up along the track.
    const float minors[] = {17, 26, 35, 44, 63, 72, 81, 90, 109, 118, 127, 136, 155, 164, 173, 182};
    ASSERT_EQ (scale.minorTicks.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (scale.minorTicks[i], juce::Rectangle<float> (minors[i], 22, 1, 7)) << i;

    // Labels: -1.0 from x 8, -0.5 and +0.5 with their points on the quarter ticks, 0.0 centred,
    // +1.0 ending at w - 8; all 13 high from the top.
    ASSERT_EQ (scale.labelBoxes.size(), 5u);
    using W = ModulationSlider;
    EXPECT_EQ (scale.labelBoxes[0], juce::Rectangle<int> (8, 0, slider.getLabelWidth (W::minusOne), 13));
    // Only the part before the decimal point is measured, so the label ends its "-0" at x 54 and
    // the point falls on the tick.
    EXPECT_EQ (scale.labelBoxes[1].getX(), 54 - slider.getLabelWidth (W::minusZero));
    EXPECT_EQ (scale.labelBoxes[2].getX(), 100 - slider.getLabelWidth (W::zero) / 2);
    EXPECT_EQ (scale.labelBoxes[3].getX(), 146 - slider.getLabelWidth (W::plusZero) - 1);
    EXPECT_EQ (scale.labelBoxes[4].getRight(), 192);
    for (const auto& box : scale.labelBoxes)
        EXPECT_EQ (box.getHeight(), 13);
    for (int w = 0; w < W::numLabelWidths; ++w)
        EXPECT_GT (slider.getLabelWidth ((W::LabelWidth)w), 5) << "measured in the label font";

    // The thumb: 14 wide, its point 13 below the middle.
    const auto thumb = slider.createThumb (100.0f, 0.0f, 30.0f).getBounds();
    // The shape is centred on x 100.5, half a pixel right of the position passed in: 100.5 - 7 =
    // 93.5 and 100.5 + 7 = 107.5.
    EXPECT_FLOAT_EQ (thumb.getX(), 93.5f);
    EXPECT_FLOAT_EQ (thumb.getRight(), 107.5f);
    EXPECT_FLOAT_EQ (thumb.getY(), 15.5f);
    EXPECT_FLOAT_EQ (thumb.getBottom(), 28.0f);
}

// Covers the mapping between values and x positions, the rounding and clipping of values, and the
// red bar that shows source times depth.
TEST (ModulationSliderGeometry, ValuesPositionsAndTheSourceBar)
{
    DefaultLookAndFeel lookAndFeel;
    ModulationSlider slider;
    slider.setBounds (0, 0, 200, 30);

    // The track runs from x 8 (-1) to w - 8 (+1).
    EXPECT_FLOAT_EQ ((float)slider.getPositionOfValue (-1.0), 8.0f);
    EXPECT_FLOAT_EQ ((float)slider.getPositionOfValue (1.0), 192.0f);
    EXPECT_FLOAT_EQ ((float)slider.getPositionOfValue (0.0), 100.0f);

    // Set without notification, as only the stored value matters here: 0.123456 snaps to the
    // nearest step, 0.1235, and 3.0 below is clipped to the top of the range.
    slider.setValue (0.123456, juce::dontSendNotification);
    EXPECT_NEAR (slider.getValue(), 0.1235, 1e-9) << "steps of 0.0001";
    slider.setValue (3.0, juce::dontSendNotification);
    EXPECT_EQ (slider.getValue(), 1.0);
    EXPECT_FALSE (slider.isDoubleClickReturnEnabled());

    struct Case
    {
        float source;
        double depth;
        int redFrom, redTo; // x range expected red along y = 25; empty: no bar
    };
    // The bar runs from the centre, x 100, to the position of source times depth. For 0.5 x -1.0
    // that is -0.5, at 8 + 184 x 0.25 = 54, so the probes at 56 and 98 sit two pixels inside. A
    // product of 0 gives no bar. The source 2.0 is clipped to 1.0, so its bar also reaches for
    // 146, but there the thumb stands at 146 as well and covers about 7 pixels to its left; hence
    // the probe at 138.
    const Case cases[] = {{0.5f, -1.0, 56, 98},
                          {0.5f, 1.0, 102, 144},
                          {0.0f, 1.0, 0, 0},
                          {1.0f, 0.0, 0, 0},
                          {2.0f, 0.5, 102, 138}};

    for (const auto& c : cases)
    {
        slider.setSourceValue (c.source);
        EXPECT_FLOAT_EQ (slider.getSourceValue(), juce::jlimit (-1.0f, 1.0f, c.source));
        slider.setValue (c.depth, juce::dontSendNotification);
        const auto image = render (slider, juce::Colours::white);
        int red = 0;
        // Counts exact matches along the whole row, so a case without a bar fails on a single red
        // pixel anywhere, while a case with one is then checked near both its ends.
        for (int x = 0; x < 200; ++x)
            red += image.getPixelAt (x, 25) == juce::Colour (0xffa90000) ? 1 : 0;
        EXPECT_EQ (red > 0, c.redTo > c.redFrom) << c.source << " x " << c.depth;
        if (c.redTo > c.redFrom)
        {
            EXPECT_EQ (image.getPixelAt (c.redFrom, 25), juce::Colour (0xffa90000))
                << c.source << " x " << c.depth;
            EXPECT_EQ (image.getPixelAt (c.redTo, 25), juce::Colour (0xffa90000))
                << c.source << " x " << c.depth;
        }
    }

    // A source value that is not a number is taken as 0, which keeps it out of the bar's
    // arithmetic.
    slider.setSourceValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (slider.getSourceValue(), 0.0f);
}

//==============================================================================
TEST_F (ModulationMatrix, LayoutOfTheMatrixTableAndRows)
{
    // The figures follow from 700 by 300. The table keeps 8 pixels free at the left, right and
    // bottom and starts at y 31: 700 - 16 = 684 and 300 - 31 - 8 = 261. Its viewport lies inside a
    // one pixel frame and under the 19 pixel header: 684 - 2 = 682 and 261 - 21 = 240.
    EXPECT_EQ (matrix.getButtonBar().getBounds(), juce::Rectangle<int> (5, 4, 96, 24));
    EXPECT_EQ (matrix.getTable().getBounds(), juce::Rectangle<int> (8, 31, 684, 261));
    EXPECT_EQ (matrix.getTable().header.getBounds(), juce::Rectangle<int> (0, 0, 684, 19));
    EXPECT_EQ (matrix.getTable().viewport.getBounds(), juce::Rectangle<int> (1, 20, 682, 240));

    const char* names[] = {"Add Row", "Delete Row", "Move Up", "Move Down"};
    juce::Button* buttons[] = {&matrix.getAddButton(), &matrix.getDeleteButton(), &matrix.getUpButton(),
                               &matrix.getDownButton()};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (buttons[i]->getName(), names[i]);
        EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (24 * i, 0, 24, 24));
    }

    for (int i = 0; i < 3; ++i)
        press (matrix.getAddButton());
    ASSERT_EQ (matrix.getNumRows(), 3);

    auto& container = matrix.getTable().rowsContainer;
    // Read from the viewport instead of written as a number, because the thickness depends on the
    // look and feel. The rows get the width that the scroll bar leaves.
    const auto bar = matrix.getTable().viewport.getScrollBarThickness();
    EXPECT_EQ (container.getWidth(), 682 - bar);
    // The container fills the viewport even when the rows do not: three rows take 3 x 37 = 111 of
    // at least 240 pixels. The blank rest is what receives a press below the rows.
    EXPECT_GE (container.getHeight(), matrix.getTable().getHeight() - 21);
    for (int i = 0; i < 3; ++i)
    {
        auto* row = matrix.getRow (i);
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 37 * i, container.getWidth(), 37));
        EXPECT_EQ (row->getIndex(), i);
        EXPECT_EQ (row->sourceBox.getShownText(), "---");
        EXPECT_EQ (row->destinationBox.getShownText(), "---");
        EXPECT_EQ (row->valueDisplay.getText(), "0.0000");
        EXPECT_EQ (row->sourceBox.getNumItems(), 9) << "the nine sources";
    }

    // Row layout, and a row narrower than its fixed columns.
    auto* row = matrix.getRow (0);
    // The amount column takes what the fixed columns leave: it starts at 313 and ends at w - 58,
    // three pixels before the value display, which gives w - 371. The header computes the same
    // area by itself, so the two have to be changed together.
    const auto w = row->getWidth();
    EXPECT_EQ (row->sourceBox.getBounds(), juce::Rectangle<int> (4, 8, 150, 20));
    EXPECT_EQ (row->destinationBox.getBounds(), juce::Rectangle<int> (158, 8, 150, 20));
    EXPECT_EQ (row->valueDisplay.getBounds(), juce::Rectangle<int> (w - 55, 8, 51, 20));
    EXPECT_EQ (row->amountSlider.getBounds(), juce::Rectangle<int> (313, 2, w - 371, 30));
    EXPECT_EQ (Matrix::Table::Header::getAmountArea (w), juce::Rectangle<int> (313, 0, w - 371, 20));

    // The table is now 300 - 16 = 284 wide, so a row is narrower than the 371 pixels its fixed
    // columns need and the slider's width stops at 0 instead of going negative. The row pointer
    // taken above is still used, so resizing must keep the row objects.
    matrix.setSize (300, 200);
    EXPECT_EQ (row->amountSlider.getWidth(), 0);
    EXPECT_EQ (Matrix::Table::Header::getAmountArea (row->getWidth()).getWidth(), 0);
    // Too small for the margins: 5 - 16 and 2 - 39 are negative, so the table keeps its position
    // with an empty size. The viewport then moves up to y 1, as there is no height left for the
    // header.
    matrix.setSize (5, 2);
    EXPECT_EQ (matrix.getTable().getBounds(), juce::Rectangle<int> (8, 31, 0, 0));
    EXPECT_EQ (matrix.getTable().viewport.getBounds(), juce::Rectangle<int> (1, 1, 0, 0));
}

// Runs one list of presses on one matrix, so each step starts from the state the previous one left
// and the steps cannot be reordered.
TEST_F (ModulationMatrix, SelectionMovesAndDeletes)
{
    struct Step
    {
        const char* what;
        juce::Button* button;
        bool command;
        int selected;
        std::vector<int> order; // the rows' sources, showing where each row went
    };

    for (int i = 0; i < 3; ++i)
        press (matrix.getAddButton());
    // Mark the rows by their sources: 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        matrix.getRow (i)->sourceBox.setSelectedChoice (i, true);

    auto* up = &matrix.getUpButton();
    auto* down = &matrix.getDownButton();
    auto* del = &matrix.getDeleteButton();
    // Plain up and down move the selection and leave the rows alone; with command they swap the
    // selected row with its neighbour and the selection goes along. From {0, 1, 2} with row 0
    // selected, command-down gives {1, 0, 2} with row 1 selected, and again {1, 2, 0} with row 2.
    // The edges do not wrap around. A selection of -1 means none.
    const Step steps[] = {
        {"down without a selection selects the first row", down, false, 0, {0, 1, 2}},
        {"down again", down, false, 1, {0, 1, 2}},
        {"up", up, false, 0, {0, 1, 2}},
        {"up at the top stays", up, false, 0, {0, 1, 2}},
        {"command-down swaps the first two, the moved row stays selected", down, true, 1, {1, 0, 2}},
        {"command-down again", down, true, 2, {1, 2, 0}},
        {"command-down at the bottom stays", down, true, 2, {1, 2, 0}},
        {"down at the bottom stays", down, false, 2, {1, 2, 0}},
        {"command-up", up, true, 1, {1, 0, 2}},
        {"down", down, false, 2, {1, 0, 2}},
        {"delete the last: the selection moves to the new last", del, false, 1, {1, 0}},
        {"delete", del, false, 0, {1}},
        {"delete the only row", del, false, -1, {}},
        {"delete with nothing selected", del, false, -1, {}},
        {"down with no rows", down, false, -1, {}},
    };

    for (const auto& s : steps)
    {
        press (*s.button, s.command);
        EXPECT_EQ (matrix.getSelectedRow(), s.selected) << s.what;
        EXPECT_EQ (sources(), s.order) << s.what;
        // Checks that exactly the expected row is marked, and none for -1. Position and index are
        // checked for each row because a swap or a deletion has to lay out and renumber the rows
        // that remain.
        for (int i = 0; i < matrix.getNumRows(); ++i)
        {
            EXPECT_EQ (matrix.getRow (i)->isSelected(), i == s.selected) << s.what;
            EXPECT_EQ (matrix.getRow (i)->getY(), 37 * i) << s.what;
            EXPECT_EQ (matrix.getRow (i)->getIndex(), i) << s.what;
        }
    }
}

// Follows a press from the place it lands on to the selection: controls and rows select their row,
// while the blank area, the header and the frame clear the selection.
TEST_F (ModulationMatrix, PressesSelectRowsAndClearTheSelection)
{
    for (int i = 0; i < 3; ++i)
        press (matrix.getAddButton());

    // The row hears its controls' presses as their mouse listener; delivered here as JUCE's
    // dispatch delivers them to a listener, with the control as the event's component.
    const auto pressOn = [] (juce::Component& control, juce::MouseListener& listener)
    {
        const auto now = juce::Time::getCurrentTime();
        listener.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                              Mouse::left(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &control, &control,
                                              now, {5.0f, 5.0f}, now, 1, false));
    };
    // Only the row's handler is called, not the slider's own, so the press selects the row without
    // touching the amount.
    pressOn (matrix.getRow (2)->amountSlider, *matrix.getRow (2));
    EXPECT_EQ (matrix.getSelectedRow(), 2) << "a press on the row's slider";
    Mouse (*matrix.getRow (1)).down ({600, 30});
    EXPECT_EQ (matrix.getSelectedRow(), 1) << "a press on the row";
    pressOn (matrix.getRow (0)->sourceBox, *matrix.getRow (0));
    EXPECT_EQ (matrix.getSelectedRow(), 0) << "a press on the row's source box";

    // Three rows end at y 111, and the container is at least 240 high, so y 200 is inside it but
    // below the last row.
    Mouse (matrix.getTable().rowsContainer).down ({20, 200});
    EXPECT_EQ (matrix.getSelectedRow(), -1) << "below the rows";
    // Selects again before each of the next two presses; otherwise the selection would already be
    // -1 and the checks would pass without the press doing anything.
    matrix.selectRow (1);
    Mouse (matrix.getTable().header).down ({20, 5});
    EXPECT_EQ (matrix.getSelectedRow(), -1) << "on the header";
    matrix.selectRow (1);
    Mouse (matrix).down ({690, 10});
    EXPECT_EQ (matrix.getSelectedRow(), -1) << "on the matrix's frame";

    // Row colours: even, odd, selected, and the line along the bottom.
    matrix.selectRow (2);
    // Row 2 is even too, so its colour also shows that selection takes precedence over the
    // striping.
    EXPECT_EQ (matrix.getRow (0)->getBackgroundColour(), juce::Colour (0xffc5c5c5));
    EXPECT_EQ (matrix.getRow (1)->getBackgroundColour(), juce::Colour (0xffa3a3a3));
    EXPECT_EQ (matrix.getRow (2)->getBackgroundColour(), juce::Colour (0xffd09b59));
    // The point (2, 2) lies outside the source box, which begins at (4, 8), so the row's own
    // background is read. A row is 37 high, which makes y 36 its last line.
    const auto image = render (*matrix.getRow (1));
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xffa3a3a3));
    EXPECT_EQ (image.getPixelAt (2, 36), juce::Colours::black);
}

// Works without a model: the row's controls alone must keep the shown text, the entry and the
// destination menu in step.
TEST_F (ModulationMatrix, RowEditsShowTheirDepthAndFollowTheirSource)
{
    press (matrix.getAddButton());
    auto* row = matrix.getRow (0);

    struct Case
    {
        double value;
        const char* text;
    };
    // A sign is shown for values other than zero. 0.00004 is under half a step of 0.0001, so the
    // slider snaps it to 0 and the text has no plus sign.
    const Case cases[] = {
        {0.25, "+0.2500"}, {-1.0, "-1.0000"}, {0.0, "0.0000"}, {0.00004, "0.0000"}, {1.0, "+1.0000"}};
    for (const auto& c : cases)
    {
        row->amountSlider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (row->valueDisplay.getText(), c.text) << c.value;
        EXPECT_EQ (Matrix::Row::formatAmount (row->amountSlider.getValue()), c.text) << c.value;
    }

    // A source picked in the box: the destination box takes that source's menu.
    row->sourceBox.setSelectedId (3 + 1, juce::sendNotificationSync);
    EXPECT_EQ (row->sourceBox.getSelectedChoice(), 3);
    EXPECT_EQ (row->sourceBox.getShownText(), "Velocity");
    EXPECT_EQ (row->getEntry().source, 3);
    EXPECT_TRUE (row->destinationBox.getMenu() == matrix.getDestinationMenu (3));
    EXPECT_EQ (matrix.getSourceMenu().title, "controllerChoiceMenu");
    EXPECT_EQ (matrix.getSourceMenu().items.size(), 9u);

    // An id the menu has no item for stays chosen and shows "---".
    row->destinationBox.setSelectedChoice (12, false);
    EXPECT_EQ (row->destinationBox.getSelectedChoice(), 12);
    EXPECT_EQ (row->destinationBox.getShownText(), "---");
    EXPECT_EQ (row->getEntry().destination, 12);

    const char* names[] = {"Modulation",       "Expression", "Pitch Bend", "Velocity", "Pitch",
                           "Channel Pressure", "Sustain",    "Arpe Gate",  "Arpe Tie"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (ModulationMatrixModel::getSourceName (i), names[i]);
    // Indices on either side of 0 to 8 give an empty name instead of reading past the table.
    EXPECT_EQ (ModulationMatrixModel::getSourceName (9), "");
    EXPECT_EQ (ModulationMatrixModel::getSourceName (-1), "");
}

//==============================================================================
TEST (ModulationMatrixModelTests, LookupsByKindOfSource)
{
    // Global and note sources are looked up separately: here 0 and 1 count as global, 3 and 4 as
    // note sources. The source 9 lies past the last one and -1 means none, so these entries are
    // stored yet missing from the lookups.
    ModulationMatrixModel model;
    const Entry entries[] = {{0, 5, 0.5f},  {4, 7, -0.25f}, {3, 7, 1.0f}, {1, 5, 0.1f},
                             {2, -1, 0.3f}, {9, 5, 0.2f},   {-1, 3, 0.0f}};
    // An index of -1 appends, so the entries keep the order of the array and getEntry (4) is the
    // fifth of them.
    for (const auto& e : entries)
        model.insertEntry (e, -1, false);
    ASSERT_EQ (model.getNumEntries(), 7);

    // Two entries lead to destination 5, but it is listed once. The entries of a destination come
    // back in insertion order, 4 before 3 for destination 7, and not sorted by source.
    EXPECT_EQ (model.getGlobalDestinations(), std::vector<int> ({5}));
    EXPECT_EQ (model.getNoteDestinations(), std::vector<int> ({7}));
    EXPECT_EQ (destinationsOf (model.getGlobalEntries (5)),
               std::vector<std::string> ({"0/5/0.50", "1/5/0.10"}));
    EXPECT_EQ (destinationsOf (model.getNoteEntries (7)),
               std::vector<std::string> ({"4/7/-0.25", "3/7/1.00"}));
    EXPECT_TRUE (model.getGlobalEntries (7).empty());
    EXPECT_TRUE (model.getNoteEntries (5).empty());
    EXPECT_EQ (model.getDestinationsForSource (4), std::vector<int> ({7}));
    EXPECT_TRUE (model.getEntriesForSource (2).empty()) << "a destination of -1 is stored but not indexed";
    EXPECT_TRUE (model.getDestinationsForSource (9).empty());
    EXPECT_EQ (ModelRecorder::text (model.getEntry (4)), "2/-1/0.30");
    EXPECT_EQ (ModelRecorder::text (model.getEntry (7)), "-1/-1/0.00") << "out of range: the empty entry";
    EXPECT_EQ (ModelRecorder::text (model.getEntry (-1)), "-1/-1/0.00");

    model.setSourceValue (3, 0.75f);
    // Setting a source that does not exist has no effect, and reading it gives 0.
    model.setSourceValue (9, 1.0f);
    EXPECT_EQ (model.getSourceValue (3), 0.75f);
    EXPECT_EQ (model.getSourceValue (9), 0.0f);
    EXPECT_EQ (model.getSourceValue (-1), 0.0f);
}

// Applies a chain of changes to one model and compares, after each, what two listeners heard and
// the complete list of entries. The steps build on each other, so inserting one in the middle
// changes the expectations after it.
TEST (ModulationMatrixModelTests, ChangesAndWhoHearsThem)
{
    struct Step
    {
        const char* what;
        std::function<void (ModulationMatrixModel&)> change;
        std::vector<std::string> heard;
        std::vector<std::string> entries;
    };

    // Indices past the end are treated differently: insert appends and move goes to the last
    // place, so moving 0 to 5 turns three entries A, B, C into B, C, A. Replace, remove and a move
    // from a bad index do nothing.
    const Step steps[] = {
        {"insert without notify",
         [] (auto& m) {
             m.insertEntry ({0, 1, 0.5f}, -1, false);
         },
         {},
         {"0/1/0.50"}},
        {"insert at the front",
         [] (auto& m) {
             m.insertEntry ({1, 2, 0.25f}, 0, true);
         },
         {"b added 1/2/0.25", "a added 1/2/0.25"},
         {"1/2/0.25", "0/1/0.50"}},
        {"insert past the end appends",
         [] (auto& m) {
             m.insertEntry ({4, 3, -1.0f}, 10, true);
         },
         {"b added 4/3/-1.00", "a added 4/3/-1.00"},
         {"1/2/0.25", "0/1/0.50", "4/3/-1.00"}},
        {"replace with the same values tells nobody",
         [] (auto& m) {
             m.replaceEntry (1, {0, 1, 0.5f});
         },
         {},
         {"1/2/0.25", "0/1/0.50", "4/3/-1.00"}},
        {"replace the amount",
         [] (auto& m) {
             m.replaceEntry (1, {0, 1, 0.75f});
         },
         {"b changed 0/1/0.50 -> 0/1/0.75", "a changed 0/1/0.50 -> 0/1/0.75"},
         {"1/2/0.25", "0/1/0.75", "4/3/-1.00"}},
        {"replace out of range",
         [] (auto& m) {
             m.replaceEntry (3, {0, 0, 0});
         },
         {},
         {"1/2/0.25", "0/1/0.75", "4/3/-1.00"}},
        {"move tells nobody",
         [] (auto& m) { m.moveEntry (0, 5); },
         {},
         {"0/1/0.75", "4/3/-1.00", "1/2/0.25"}},
        {"move to itself", [] (auto& m) { m.moveEntry (1, 1); }, {}, {"0/1/0.75", "4/3/-1.00", "1/2/0.25"}},
        {"move from out of range",
         [] (auto& m) { m.moveEntry (7, 0); },
         {},
         {"0/1/0.75", "4/3/-1.00", "1/2/0.25"}},
        {"remove",
         [] (auto& m) { m.removeEntry (1); },
         {"b removed 4/3/-1.00", "a removed 4/3/-1.00"},
         {"0/1/0.75", "1/2/0.25"}},
        {"remove out of range", [] (auto& m) { m.removeEntry (2); }, {}, {"0/1/0.75", "1/2/0.25"}},
    };

    // Declared before the recorders, so it outlives them; that is why they are removed by hand at
    // the end, before the model could be left holding pointers to destroyed listeners.
    ModulationMatrixModel model;
    std::vector<std::string> heard;
    ModelRecorder a (heard, "a "), b (heard, "b ");
    model.addListener (&a);
    model.addListener (&b);
    // A second registration must neither double the calls nor move the listener: were it to count
    // as the latest, "a" would be heard before "b". The null pointer has to be ignored as well.
    model.addListener (&a);
    model.addListener (nullptr);

    for (const auto& s : steps)
    {
        heard.clear();
        s.change (model);
        EXPECT_EQ (heard, s.heard) << s.what << ": last registered first, each once";
        std::vector<std::string> now;
        for (int i = 0; i < model.getNumEntries(); ++i)
            now.push_back (ModelRecorder::text (model.getEntry (i)));
        EXPECT_EQ (now, s.entries) << s.what;
    }

    // A change of source moves the entry between the lookups.
    model.replaceEntry (0, {3, 1, 0.75f});
    EXPECT_EQ (model.getNoteDestinations(), std::vector<int> ({1}));
    EXPECT_EQ (model.getGlobalDestinations(), std::vector<int> ({2}));
    model.removeListener (&a);
    model.removeListener (&b);
}

// Joins the fixture's matrix to a model and follows changes both ways, from the rows to the model
// and from the model's broadcasts back to the rows.
TEST_F (ModulationMatrix, AnAttachedModelFollowsTheRows)
{
    ModulationMatrixModel model;
    model.insertEntry ({0, 4, 0.5f}, -1, false);
    model.insertEntry ({4, 2, -0.25f}, -1, false);
    model.setSourceValue (0, 0.6f);
    model.setSourceValue (4, 1.0f);

    std::vector<std::string> heard;
    ModelRecorder recorder (heard);
    model.addListener (&recorder);

    // Attaching builds a row per entry with nothing selected. Each slider takes the current value
    // of its row's source, so row 1 with source 4 shows 1.0.
    matrix.setModel (&model);
    ASSERT_EQ (matrix.getNumRows(), 2);
    EXPECT_EQ (matrix.getSelectedRow(), -1);
    EXPECT_EQ (matrix.getRow (0)->sourceBox.getShownText(), "Modulation");
    EXPECT_EQ (matrix.getRow (1)->valueDisplay.getText(), "-0.2500");
    EXPECT_FLOAT_EQ (matrix.getRow (0)->amountSlider.getSourceValue(), 0.6f);
    EXPECT_FLOAT_EQ (matrix.getRow (1)->amountSlider.getSourceValue(), 1.0f);

    press (matrix.getAddButton());
    EXPECT_EQ (model.getNumEntries(), 3);
    EXPECT_EQ (heard, std::vector<std::string> ({"added -1/-1/0.00"}));

    heard.clear();
    // Each edit replaces the row's entry in the model, so the listener hears the old and the new
    // version, and the second change starts from the result of the first.
    matrix.getRow (2)->amountSlider.setValue (0.5, juce::sendNotificationSync);
    matrix.getRow (2)->sourceBox.setSelectedChoice (6, true);
    EXPECT_EQ (heard, std::vector<std::string> (
                          {"changed -1/-1/0.00 -> -1/-1/0.50", "changed -1/-1/0.50 -> 6/-1/0.50"}));

    matrix.selectRow (2);
    // Moving the row moves its entry from index 2 to 1 in the model. The selection goes along, so
    // the deletion below removes the same entry.
    press (matrix.getUpButton(), true);
    EXPECT_EQ (ModelRecorder::text (model.getEntry (1)), "6/-1/0.50");
    heard.clear();
    press (matrix.getDeleteButton());
    EXPECT_EQ (heard, std::vector<std::string> ({"removed 6/-1/0.50"}));
    EXPECT_EQ (model.getNumEntries(), 2);

    // The model's broadcasts: new source values, then new entries.
    model.setSourceValue (0, -0.3f);
    // Sent synchronously, so the sliders are updated before the next line without running the
    // message loop.
    model.valuesChanged.sendSynchronousChangeMessage();
    EXPECT_FLOAT_EQ (matrix.getRow (0)->amountSlider.getSourceValue(), -0.3f);
    // Inserted without notification, so the matrix learns of the new entry from the broadcast
    // below. A row is selected in between to make visible that rebuilding the rows clears the
    // selection.
    model.insertEntry ({8, 1, 1.0f}, -1, false);
    matrix.selectRow (0);
    model.entriesChanged.sendSynchronousChangeMessage();
    EXPECT_EQ (matrix.getNumRows(), 3);
    EXPECT_EQ (matrix.getSelectedRow(), -1);
    EXPECT_EQ (matrix.getRow (2)->sourceBox.getShownText(), "Arpe Tie");

    // The model is local to the test while the matrix belongs to the fixture and lives longer, so
    // it has to be detached here.
    matrix.setModel (nullptr);
    EXPECT_EQ (matrix.getNumRows(), 0);
    model.removeListener (&recorder);
}

// Creates the matrix the way a skin does, by element name and attributes, and checks a few pixels
// of the drawn result.
TEST_F (ModulationMatrix, BuiltFromTheSkinAndDrawn)
{
    Packages packages;
    auto skin = packages.skin ("Matrix", {});
    auto built = WidgetFactory::createComponent (
        *skin, element ("ModulationMatrix", {{"name", "Mod"}, {"x", 10}, {"y", 20}, {"w", 720}, {"h", 240}}));
    auto* m = dynamic_cast<Matrix*> (built.get());
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getName(), "Mod");
    EXPECT_EQ (m->getBounds(), juce::Rectangle<int> (10, 20, 720, 240));

    ModulationMatrixModel model;
    model.insertEntry ({0, -1, 0.25f}, -1, false);
    model.insertEntry ({3, -1, -0.6f}, -1, false);
    model.insertEntry ({5, -1, 1.0f}, -1, false);
    model.setSourceValue (0, 0.8f);
    model.setSourceValue (3, 0.5f);
    model.setSourceValue (5, 0.3f);
    m->setModel (&model);
    m->selectRow (1);

    m->setLookAndFeel (&lookAndFeel);
    m->setTopLeftPosition (0, 0);
    const auto image = render (*m, juce::Colour (0xffe4e6ea));
    saveSnapshot (image, "modulation-matrix.png");

    EXPECT_EQ (image.getPixelAt (20, 40), juce::Colour (0xff5b5b5b)) << "the header";
    // Turns the viewport's place into the matrix's coordinates: (8 + 1, 31 + 20) = (9, 51). Row 1
    // starts 37 further down, and the probe at x + 2 stays left of its source box.
    const auto rowArea = m->getTable().getBounds().getPosition() + m->getTable().viewport.getPosition();
    EXPECT_EQ (image.getPixelAt (rowArea.x + 2, rowArea.y + 37 + 3), juce::Colour (0xffd09b59))
        << "the selected row";
    // The depth bar of the first row: 0.25 x 0.8 to the right of the slider's centre, in red.
    auto* slider = &m->getRow (0)->amountSlider;
    const auto origin = m->getLocalPoint (slider, juce::Point<int>());
    const auto barY = origin.y + 25;
    // Five pixels right of the centre is well inside the bar, which covers 0.2 of the half track,
    // and clear of the thumb standing at 0.25.
    EXPECT_EQ (image.getPixelAt (origin.x + slider->getWidth() / 2 + 5, barY), juce::Colour (0xffa90000));
    m->setModel (nullptr);
    m->setLookAndFeel (nullptr);
}
