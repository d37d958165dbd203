/*
 * Drives the display of an enumerated parameter through its forms: a strip image or text, with a
 * pop-up picker, cyclic clicks or a vertical slider for choosing. Most tests place a display in
 * the editor, open its picker with a click sent through the editor, act on a tile and then run the
 * message loop, since closing and updates are observed only after it has run. Results are read
 * from the parameter, the host's event record, the listener's edits and painted pixels. Values are
 * set up first and the records cleared after that, so that a test sees its own gesture alone.
 */
#include "DisplayTestSupport.h"

#include <set>

#include "parameters/IntParameter.h"
#include "widgets/displays/EnumDisplay.h"

using namespace WidgetTest;

namespace
{
class EnumDisplays : public InEditor
{
protected:
    // The fixed position leaves room around the display, so an ordinary picker can be centred on
    // it without touching the editor's edges. The listener belongs to the fixture and outlives the
    // display, which the caller owns.
    std::unique_ptr<EnumDisplay> display (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto d = make<EnumDisplay> ("EnumDisplay", attributes);
        d->setTopLeftPosition (250, 150);
        d->addListener (&listener);
        return d;
    }

    // Returns null when the click opened nothing. The pointer is good only while the picker is
    // open; after a close, ask the display again.
    EnumDisplay::Picker* open (EnumDisplay& d)
    {
        input.click (d);
        runMessageLoop();
        return d.getPicker();
    }

    // The loop runs before the records are cleared, so that late notifications of this set-up are
    // dropped too and not taken for the effect of the gesture that follows.
    void setValue (const char* name, int value)
    {
        plugin.parameter (name)->setIntValue (value, true);
        runMessageLoop();
        plugin.host.events.clear();
        listener.edits.clear();
    }

    // A shared instance, so the typeface pointers here can be compared with those the displays
    // use.
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
};
} // namespace

TEST_F (EnumDisplays, SizesItselfToItsImageOrItsTexts)
{
    const juce::Font mono (fonts->monospacedTypeface);
    // Rounded up to whole pixels, so the widest text still fits.
    const auto widthOf = [&mono] (const juce::String& t, float height)
    { return (int)std::ceil (mono.withHeight (height).getStringWidthFloat (t)); };

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, juce::var>> attributes;
        int width, height;
        bool placeholder;
    };
    // A strip settles the size by its frame, 40 x 24, with or without a parameter. Otherwise the
    // width is that of the widest item or of the shadow text, whichever is larger, and the height
    // that of the font, 15 by default. Leaving the shadow out is not the same as an empty one: a
    // text of 200 characters then sets the width. With neither strip nor enumeration, a 60 x 60
    // placeholder icon is shown.
    const Case cases[] = {
        {"image", {{"img", "tiles_5.png"}, {"param", "Filter 1 Type"}}, 40, 24, false},
        {"image without parameter", {{"img", "tiles_5.png"}}, 40, 24, false},
        {"widest item",
         {{"param", "Signal Routing"}, {"shadow", ""}},
         widthOf ("SIDE / PRE / POST", 15.0f),
         15,
         false},
        {"shadow wider than the items",
         {{"param", "Filter 1 Type"}, {"shadow", "88888888"}},
         widthOf ("88888888", 15.0f),
         15,
         false},
        {"default shadow",
         {{"param", "Filter 1 Type"}},
         widthOf (juce::String::repeatedString (juce::String::charToString (0xa5), 200), 15.0f),
         15,
         false},
        {"nothing to show", {}, 60, 60, true},
        {"a parameter of another kind", {{"param", "Dynamics"}, {"shadow", ""}}, 60, 60, true},
    };

    for (const auto& c : cases)
    {
        auto e = element ("EnumDisplay", {});
        for (const auto& [name, value] : c.attributes)
            e.setProperty (name, value, nullptr);
        // Built straight from the element and never added to the editor: the size has to be
        // settled by the constructor.
        EnumDisplay d (e, *skin);
        EXPECT_EQ (d.getWidth(), c.width) << c.what;
        EXPECT_EQ (d.getHeight(), c.height) << c.what;
        EXPECT_EQ (d.getIcon() != nullptr, c.placeholder) << c.what;
        EXPECT_EQ (d.getFont().getTypefacePtr(), fonts->monospacedTypeface) << c.what;
    }

    // A font the package does not hold is drawn embedded, at its height.
    auto e = element ("EnumDisplay", {{"param", "Filter 1 Type"}, {"shadow", ""}});
    // The child is appended before the display is built, because the constructor reads it. The
    // fallback for a named font is the regular typeface, not the monospaced one used when no font
    // is given.
    e.appendChild (element ("font", {{"name", "Tahoma"}, {"height", "20"}}), nullptr);
    EnumDisplay tahoma (e, *skin);
    EXPECT_EQ (tahoma.getFont().getTypefacePtr(), fonts->regularTypeface);
    EXPECT_EQ (tahoma.getHeight(), 20);
}

// Checks tile positions, overall size, selection and placement for several row lengths, with and
// without the strip below the tiles that holds the value labels.
TEST_F (EnumDisplays, PickerGridOfTiles)
{
    struct Case
    {
        int tilesInRow;
        bool hideValues;
        float scale;
        std::vector<juce::Point<int>> tiles;
        int width, height;
    };
    // Tiles of 40 x 24 with a border of 1: 42 x 26, 4 apart.
    const Case cases[] = {
        {2, false, 1.0f, {{5, 5}, {51, 5}, {5, 35}, {51, 35}, {5, 65}}, 2 * 46 + 6, 3 * 30 + 6 + 24},
        {2, true, 1.0f, {{5, 5}, {51, 5}, {5, 35}, {51, 35}, {5, 65}}, 2 * 46 + 6, 3 * 30 + 6},
        {3, false, 1.0f, {{5, 5}, {51, 5}, {97, 5}, {5, 35}, {51, 35}}, 3 * 46 + 6, 2 * 30 + 6 + 24},
        {0, false, 1.0f, {{5, 5}, {51, 5}, {97, 5}, {143, 5}, {189, 5}}, 5 * 46 + 6, 30 + 6 + 24},
        {9, false, 1.0f, {{5, 5}, {51, 5}, {97, 5}, {143, 5}, {189, 5}}, 5 * 46 + 6, 30 + 6 + 24},
        {2, false, 1.5f, {{5, 5}, {51, 5}, {5, 35}, {51, 35}, {5, 65}}, 2 * 46 + 6, 3 * 30 + 6 + 36},
    };

    setValue ("Filter 1 Type", 3);
    for (const auto& c : cases)
    {
        editor.setScaleFactor (c.scale);
        auto d = display ({{"img", "tiles_5.png"},
                           {"param", "Filter 1 Type"},
                           {"tilesInRow", c.tilesInRow},
                           {"hideValues", c.hideValues ? "true" : "false"}});
        auto* picker = open (*d);
        const auto what = std::to_string (c.tilesInRow) + (c.hideValues ? " hidden" : "") + " at " +
                          std::to_string (c.scale);
        ASSERT_NE (picker, nullptr) << what;
        ASSERT_EQ (picker->getNumTiles(), 5) << what;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (picker->getTile (i)->getPosition(), c.tiles[(size_t)i]) << what << " tile " << i;
            EXPECT_EQ (picker->getTile (i)->getWidth(), 42) << what;
        }
        EXPECT_EQ (picker->getWidth(), c.width) << what;
        EXPECT_EQ (picker->getHeight(), c.height) << what;
        EXPECT_EQ (picker->getSelectedBounds(), picker->getTile (3)->getBounds()) << what;

        // A pop-up of the editor's stack, its centre on the display's.
        EXPECT_EQ (picker->getParentComponent(), &editor) << what;
        EXPECT_TRUE (editor.FrontWindow::contains (picker)) << what;
        EXPECT_EQ (editor.getEntryMode (editor.getNumEntries() - 1), FrontWindow::popup) << what;
        // One pixel of slack, since halving an odd size rounds the centre.
        EXPECT_NEAR (picker->getBounds().getCentreX(), d->getBounds().getCentreX(), 1) << what;
        EXPECT_NEAR (picker->getBounds().getCentreY(), d->getBounds().getCentreY(), 1) << what;
        // The picker is closed and the loop run while the display still exists; the next round
        // starts with an empty stack.
        editor.closeAll();
        runMessageLoop();
        EXPECT_EQ (d->getPicker(), nullptr) << "deleted when the front windows close it";
    }
    editor.setScaleFactor (1.0f);
}

// The requested row length gives way to the editor's width, and the tiles are then shared out over
// the rows that are needed.
TEST_F (EnumDisplays, AGridWiderThanTheEditorWrapsIntoRowsThatFit)
{
    struct Case
    {
        const char* strip;
        int tilesInRow, editorWidth, columns, rows;
    };
    // Routing tiles are 62 wide (66 apart), the others 42 (46 apart).
    const Case cases[] = {
        {"routing_9.png", 0, 400, 5, 2}, {"routing_9.png", 0, 200, 2, 5}, {"routing_9.png", 0, 600, 9, 1},
        {"routing_9.png", 9, 300, 3, 3}, {"routing_9.png", 3, 300, 3, 3}, {"tiles_5.png", 0, 200, 3, 2},
        {"routing_9.png", 0, 50, 1, 9},
    };

    // For the strip of five this value lies past the last tile, so that picker has to open without
    // a matching tile.
    setValue ("Signal Routing", 8);
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.strip) + " in a row of " + juce::String (c.tilesInRow) +
                          ", editor " + juce::String (c.editorWidth);
        editor.setSize (c.editorWidth, 400);
        auto d = display ({{"img", c.strip}, {"param", "Signal Routing"}, {"tilesInRow", c.tilesInRow}});
        // At the right edge a picker centred on the display would hang over, so the checks below
        // also show that it is moved back inside. The limit of 0 is for the display of 60 in an
        // editor of 50.
        d->setTopLeftPosition (juce::jmax (0, c.editorWidth - d->getWidth()), 150);
        auto* picker = open (*d);
        ASSERT_NE (picker, nullptr) << what;

        // Distinct x and y positions give the number of columns and rows without asking the picker
        // for its layout.
        std::set<int> columns, rows;
        for (int i = 0; i < picker->getNumTiles(); ++i)
        {
            auto* tile = picker->getTile (i);
            columns.insert (tile->getX());
            rows.insert (tile->getY());
            // Every tile can be reached in the editor, except where a single one is wider.
            if (tile->getWidth() + 10 <= c.editorWidth)
            {
                EXPECT_TRUE (
                    editor.getLocalBounds().contains (editor.getLocalArea (tile, tile->getLocalBounds())))
                    << what << " tile " << i;
            }
        }
        EXPECT_EQ ((int)columns.size(), c.columns) << what;
        EXPECT_EQ ((int)rows.size(), c.rows) << what;
        if (picker->getWidth() <= c.editorWidth)
        {
            EXPECT_TRUE (editor.getLocalBounds().contains (picker->getBounds())) << what;
        }
        editor.closeAll();
        runMessageLoop();
    }
}

// A label is centred under its tile and pushed sideways only as far as needed to stay 5 from the
// picker's edge.
TEST_F (EnumDisplays, HoverLabelsStayInsideThePicker)
{
    setValue ("Signal Routing", 0);
    auto d = display ({{"img", "routing_9.png"}, {"param", "Signal Routing"}, {"tilesInRow", 3}});
    auto* picker = open (*d);
    ASSERT_NE (picker, nullptr);
    const auto& items = dynamic_cast<EnumParameter*> (plugin.parameter ("Signal Routing"))->getItems();
    const auto font = DefaultLookAndFeel::getDefaultFont (18);

    struct Case
    {
        int tile;
        const char* where;
    };
    // Three tiles in a row make the picker 3 * 66 + 6 = 204 wide. Tiles 2 and 8 are in the last
    // column and 6 in the first, and their texts are too long to be centred there; tile 0 is in
    // the first column too, but its label fits.
    for (const auto& c :
         {Case{0, "middle"}, Case{6, "left"}, Case{2, "right"}, Case{4, "middle"}, Case{8, "right"}})
    {
        auto* tile = picker->getTile (c.tile);
        input.moveOnto (*tile, tile->getLocalBounds().getCentre());
        ASSERT_EQ (picker->getHoveredIndex(), c.tile) << c.tile;
        const auto box = picker->getLabelBox();
        const auto textWidth = font.getStringWidthFloat (items[c.tile]);
        EXPECT_FLOAT_EQ (box.getWidth(), textWidth + 10.0f) << c.tile;
        // For the last row this ends inside the extra 24 pixels: the tiles end at 109, the label
        // runs from 115 to 133, and the picker is 138 high.
        EXPECT_FLOAT_EQ (box.getY(), (float)tile->getBottom() + 6.0f) << c.tile;
        EXPECT_FLOAT_EQ (box.getHeight(), 18.0f) << c.tile;

        const auto centred = (float)tile->getBounds().getCentreX() - (textWidth / 2.0f + 5.0f);
        if (juce::String (c.where) == "left")
            EXPECT_FLOAT_EQ (box.getX(), 5.0f) << c.tile;
        else if (juce::String (c.where) == "right")
            EXPECT_FLOAT_EQ (box.getRight(), (float)picker->getWidth() - 5.0f) << c.tile;
        else
            EXPECT_FLOAT_EQ (box.getX(), centred) << c.tile;
    }

    // Taken with tile 8 hovered and tile 0 selected, so label and outline lie apart in the
    // picture.
    const auto image = dialogtest::snapshotOf (editor);
    saveSnapshot (image, "enum-picker-routings.png");
    // The hovered label is drawn white, the selection outlined in orange.
    const auto label = picker->getLabelBox().toNearestInt() + picker->getPosition();
    EXPECT_GT (dialogtest::countPixels (image, label, juce::Colours::white), label.getWidth() * 4);
    // One pixel wider than the tile and cut to the top two rows, which catches the upper edge of
    // the outline.
    const auto selected = picker->getSelectedBounds().expanded (1) + picker->getPosition();
    EXPECT_GT (dialogtest::countPixels (image, selected.withHeight (2), juce::Colour (0xffff8000), 40), 20);

    // Leaving the tiles takes the label away.
    input.move ({2, 2});
    EXPECT_EQ (picker->getHoveredIndex(), -1);
    EXPECT_TRUE (picker->getLabelBox().isEmpty());
}

// Follows a choice from opening to closing, then tries the clicks that must not write.
TEST_F (EnumDisplays, ATileClickIsOneGestureAndClosesThePicker)
{
    const auto s = slot ("Filter 1 Type");
    setValue ("Filter 1 Type", 1);
    auto d = display ({{"img", "tiles_5.png"}, {"param", "Filter 1 Type"}, {"tilesInRow", 2}});
    EXPECT_EQ (d->getFrame(), 1);
    EXPECT_EQ (paintedFrame (*d), 1);

    auto* picker = open (*d);
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (plugin.host.events.empty()) << "opening writes nothing";
    input.click (*picker->getTile (4));
    runMessageLoop();

    // The last of five items is 4 / 4 = 1 in the host's range. Begin and end enclose a single
    // write, so the host sees one edit.
    EXPECT_EQ (plugin.host.events,
               std::vector<std::string> ({"begin " + s, "value " + s + " 1.000", "end " + s}));
    EXPECT_EQ (listener.edits.size(), 1u);
    EXPECT_EQ (d->getPicker(), nullptr);
    EXPECT_EQ (editor.getNumEntries(), 0);
    EXPECT_EQ (d->getFrame(), 4);
    EXPECT_EQ (paintedFrame (*d), 4);

    // A click beside the picker only closes it.
    picker = open (*d);
    ASSERT_NE (picker, nullptr);
    plugin.host.events.clear();
    listener.edits.clear();
    // The far corner of the 600 x 400 editor, clear of both picker and display.
    input.click ({590, 390});
    runMessageLoop();
    EXPECT_EQ (d->getPicker(), nullptr);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_TRUE (listener.edits.empty());

    // Shift-clicks and right-clicks open nothing: they are the editor's.
    for (const auto mods : {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier,
                            (int)juce::ModifierKeys::rightButtonModifier})
    {
        input.press (at (*d, {5, 5}), juce::ModifierKeys (mods));
        input.release (at (*d, {5, 5}));
        runMessageLoop();
        EXPECT_EQ (d->getPicker(), nullptr) << mods;
    }
}

// A click steps forward and wraps round; the wheel steps by one item and stops at the ends, with
// up leading to the lower item.
TEST_F (EnumDisplays, CyclicClicksAndWheelSteps)
{
    const auto s = slot ("Filter 1 Type");
    auto d = display ({{"img", "tiles_5.png"}, {"param", "Filter 1 Type"}, {"mode", "CyclicButton"}});

    struct Case
    {
        const char* what;
        int from;
        float wheel; // 0: a click
        int to;
        bool written;
    };
    // From 4 a click goes to 0, but the wheel stays at 4. A wheel turn that cannot move still
    // opens and closes a gesture, only without a value in it. The amount does not matter, just its
    // sign: 0.0001 moves a whole item, like 0.5.
    const Case cases[] = {
        {"click", 1, 0.0f, 2, true},
        {"click on the last item", 4, 0.0f, 0, true},
        {"wheel up", 2, 0.5f, 1, true},
        {"wheel down", 2, -0.5f, 3, true},
        {"wheel up on item 0", 0, 0.5f, 0, false},
        {"wheel down on the last", 4, -0.5f, 4, false},
        {"the smallest wheel step", 2, 0.0001f, 1, true},
    };

    for (const auto& c : cases)
    {
        setValue ("Filter 1 Type", c.from);
        if (c.wheel == 0.0f)
            input.click (*d);
        else
            Mouse (*d).wheel (c.wheel);
        runMessageLoop();

        EXPECT_EQ (plugin.parameter ("Filter 1 Type")->getIntValue(), c.to) << c.what;
        EXPECT_EQ (d->getFrame(), c.to) << c.what;
        EXPECT_EQ (plugin.host.shape(),
                   c.written ? std::vector<std::string> ({"begin " + s, "value " + s, "end " + s})
                             : std::vector<std::string> ({"begin " + s, "end " + s}))
            << c.what;
        // One edit is reported even where the value could not move.
        EXPECT_EQ (listener.edits.size(), 1u) << c.what;
        EXPECT_EQ (d->getPicker(), nullptr) << c.what;
    }

    // An enumeration without items: a click does nothing.
    EnumParameter none (930, "None", "", "");
    auto empty = display ({{"mode", "CyclicButton"}});
    ASSERT_TRUE (empty->addParameter (&none));
    listener.edits.clear();
    input.click (*empty);
    EXPECT_TRUE (listener.edits.empty());

    // While the picker is open the wheel does nothing.
    auto combo = display ({{"img", "tiles_5.png"}, {"param", "Filter 1 Type"}});
    setValue ("Filter 1 Type", 2);
    ASSERT_NE (open (*combo), nullptr);
    Mouse (*combo).wheel (0.5f);
    EXPECT_EQ (plugin.parameter ("Filter 1 Type")->getIntValue(), 2);
    // Not even an empty gesture, unlike a wheel turn at the end of the range.
    EXPECT_TRUE (plugin.host.events.empty());
}

TEST_F (EnumDisplays, NoPickerWithoutItems)
{
    // No strip and no enumeration: nothing to choose from, nothing shown.
    auto bare = display ({});
    EXPECT_EQ (open (*bare), nullptr);
    EXPECT_EQ (editor.getNumEntries(), 0);

    // An enumeration of no items and no strip: no names strip either.
    EnumParameter none (931, "None", "", "");
    // Made without the listener and left at the top left corner, away from the other displays.
    auto empty = make<EnumDisplay> ("EnumDisplay", {{"shadow", "8888"}});
    ASSERT_TRUE (empty->addParameter (&none));
    EXPECT_EQ (open (*empty), nullptr);

    // Unbound with a strip, the picker still opens: no selection, no labels, and a tile click
    // only tells the listeners.
    auto unbound = display ({{"img", "tiles_5.png"}});
    auto* picker = open (*unbound);
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (picker->getSelectedBounds().isEmpty());
    input.moveOnto (*picker->getTile (1), {10, 10});
    EXPECT_TRUE (picker->getLabelBox().isEmpty());
    plugin.host.events.clear();
    input.click (*picker->getTile (1));
    runMessageLoop();
    // The edits are not cleared anywhere in this test, so a count of one also shows that opening
    // reported nothing.
    EXPECT_EQ (listener.edits.size(), 1u);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_EQ (unbound->getPicker(), nullptr);
}

// Without an image the picker's tiles are pictures of the item names, which the display draws
// itself.
TEST_F (EnumDisplays, TextDisplayPicksFromTheItemNames)
{
    setValue ("Filter 1 Type", 2);
    const juce::Colour paper (0xff202830), ink (0xffe0e0e0);
    // The empty shadow keeps the width to the widest item; without it the default shadow would
    // make each tile far wider.
    auto d = display ({{"param", "Filter 1 Type"},
                       {"shadow", ""},
                       {"justification", "centred"},
                       {"bkgCol", "ff202830"},
                       {"txtCol", "ffe0e0e0"}});

    // One frame per item, each the display's size, in the display's colours.
    const auto& names = d->getPickerStrip();
    ASSERT_EQ (names.getNumFrames(), 5);
    EXPECT_EQ (names.getFrameWidth(), d->getWidth());
    EXPECT_EQ (names.getFrameHeight(), d->getHeight());
    for (int i = 0; i < 5; ++i)
    {
        const auto frame = names.getFrameImage (i);
        // The corner stays paper because the text is centred; the ink count then shows that each
        // frame holds some text and is not blank.
        EXPECT_EQ (frame.getPixelAt (0, 0), paper) << i;
        EXPECT_GT (dialogtest::countPixels (frame, frame.getBounds(), ink, 60), 3) << i;
    }

    auto* picker = open (*d);
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getNumTiles(), 5);
    input.moveOnto (*picker->getTile (4), {5, 5});
    saveSnapshot (dialogtest::snapshotOf (editor), "enum-picker-names.png");

    // The display itself: its item in its colours.
    const auto image = d->createComponentSnapshot (d->getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (0, 0), paper);
    EXPECT_GT (dialogtest::countPixels (image, image.getBounds(), ink, 60), 3);
}

// In this mode a slider covers the display and takes the mouse, with the item index as its value:
// five items run from 0 to 4.
TEST_F (EnumDisplays, VerticalSliderModeDragsTheValue)
{
    const auto s = slot ("Filter 1 Type");
    setValue ("Filter 1 Type", 0);
    auto d = display ({{"img", "tiles_5.png"}, {"param", "Filter 1 Type"}, {"mode", "VerticalSlider"}});
    auto* slider = d->getFrontSlider();
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getBounds(), d->getLocalBounds());
    EXPECT_EQ (slider->getMaximum(), 4.0);

    // 100 pixels up: 0.4 of five items, item 2.
    Mouse mouse (*slider);
    mouse.down ({20, 100});
    mouse.drag ({20, 0});
    mouse.up ({20, 0});
    EXPECT_EQ (plugin.parameter ("Filter 1 Type")->getIntValue(), 2);
    // Item 2 of 0 to 4 is 0.5 for the host. The whole drag is one gesture with one write.
    EXPECT_EQ (plugin.host.events,
               std::vector<std::string> ({"begin " + s, "value " + s + " 0.500", "end " + s}));
    EXPECT_EQ (listener.edits.size(), 1u);
    runMessageLoop();
    EXPECT_EQ (d->getFrame(), 2);

    // The host's value moves the slider quietly; Shift-drags are the editor's.
    plugin.processor->getParameters()[plugin.slotOf ("Filter 1 Type")]->setValueNotifyingHost (1.0f);
    runMessageLoop();
    EXPECT_EQ (slider->getValue(), 4.0);
    // Cleared after the host's own change has been delivered, so only the drag below could add an
    // event.
    plugin.host.events.clear();
    Mouse shifted (*slider);
    shifted.down ({20, 100}, Mouse::shiftLeft());
    // Dragged downwards because the slider is at its maximum: an upward drag could not change the
    // value and would prove nothing.
    shifted.drag ({20, 200}, Mouse::shiftLeft());
    shifted.up ({20, 200}, Mouse::shiftLeft());
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_EQ (d->getPicker(), nullptr);
}
