/*
 * Checks how the text attributes of a skin turn into numbers, flags, colours, borders, label
 * lines, icons and JUCE components. Most tests run literal strings through the SkinElements
 * parsers and compare the result with a value written beside them. The widget test goes one step
 * further: it builds a property tree with element(), hands it to
 * WidgetFactory::createStandardComponent and reads the parsed values back through the getters of
 * the component it gets. No state passes from one test to another, but within a test an object may
 * be reused on purpose, so that leftovers from an earlier call would show.
 */
#include "editor/WidgetFactory.h"
#include "skin/SkinElements.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace
{
// Every property is stored as a string, so "4" for x has to go through the attribute parsing
// instead of arriving as an int. The null argument means that no undo manager records the change.
juce::ValueTree element (const char* type,
                         std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::ValueTree e (type);
    for (const auto& a : attributes)
        e.setProperty (a.first, a.second, nullptr);
    return e;
}
} // namespace

TEST (SkinElements, JustificationNamesAreExactAndFallBackToTopLeft)
{
    // The numbers are juce::Justification flag bits, and combined names are sums of single ones:
    // centred is 4 + 32 = 36 and topLeft is 1 + 8 = 9. The last four rows all give 9, which shows
    // that matching neither ignores case nor trims a trailing space.
    const std::pair<const char*, int> cases[] = {
        {"left", 1},
        {"right", 2},
        {"horizontallyCentred", 4},
        {"top", 8},
        {"bottom", 16},
        {"verticallyCentred", 32},
        {"horizontallyJustified", 64},
        {"centred", 36},
        {"centredLeft", 33},
        {"centredRight", 34},
        {"centredTop", 12},
        {"centredBottom", 20},
        {"topLeft", 9},
        {"topRight", 10},
        {"bottomLeft", 17},
        {"bottomRight", 18},
        {"", 9},
        {"Centred", 9},
        {"centred ", 9},
        {"middle", 9},
    };

    for (const auto& c : cases)
        EXPECT_EQ (SkinElements::parseJustification (c.first), c.second) << '"' << c.first << '"';
}

TEST (SkinElements, BordersAndRangesReadTheirPieces)
{
    struct BorderCase
    {
        const char* text;
        int top, left, bottom, right;
    };
    // A single piece sets all four sides, while with two or more each piece sets only its own side
    // and a side without one is 0. An empty piece keeps its place, so "1;;3;4" puts 0 on the left
    // and 3 at the bottom. Pieces after the fourth are ignored and text that is no number counts
    // as 0.
    const BorderCase borders[] = {
        {"", 0, 0, 0, 0},          {"3", 3, 3, 3, 3},   {"1;2", 1, 2, 0, 0}, {"1;;3;4", 1, 0, 3, 4},
        {"5;6;7;8;9", 5, 6, 7, 8}, {"x;2", 0, 2, 0, 0}, {" 4 ", 4, 4, 4, 4},
    };
    for (const auto& c : borders)
    {
        const auto b = SkinElements::parseBorder (c.text);
        EXPECT_EQ (b, juce::BorderSize<int> (c.top, c.left, c.bottom, c.right)) << '"' << c.text << '"';
    }

    struct RangeCase
    {
        const char* text;
        int start, end;
    };
    // A lone number is both start and end. Two numbers may come in either order: juce::Range's own
    // constructor would make 5, 2 the empty range 5 to 5, so the ends have to be sorted first. In
    // "3;" the empty second piece is 0, and sorting 3 and 0 gives 0 to 3.
    const RangeCase ranges[] = {{"", 0, 0},    {"7", 7, 7},  {"5;2", 2, 5},
                                {"2;5", 2, 5}, {"3;", 0, 3}, {"-4;1", -4, 1}};
    for (const auto& c : ranges)
    {
        const auto r = SkinElements::parseRange (c.text);
        EXPECT_EQ (r.getStart(), c.start) << c.text;
        EXPECT_EQ (r.getEnd(), c.end) << c.text;
    }
}

TEST (SkinElements, TextLinesSplitAtSemicolonsAndMeasureTheWidest)
{
    // The same label serves every call below, so each call must replace the text and not add to
    // it.
    juce::Label label;
    EXPECT_EQ (SkinElements::setTextLines (label, "A;B;C"), 3);
    EXPECT_EQ (label.getText(), "A\nB\nC");

    EXPECT_EQ (SkinElements::setTextLines (label, "x;;y"), 3);
    EXPECT_EQ (label.getText(), "x\n\ny");

    // Empty text counts as no lines at all, although an empty piece between two semicolons counts
    // as one.
    EXPECT_EQ (SkinElements::setTextLines (label, ""), 0);
    EXPECT_TRUE (label.getText().isEmpty());

    const juce::Font font (14.0f);
    float widest = -1.0f;
    EXPECT_EQ (SkinElements::setTextLinesAndMeasure (label, "ab;a much longer piece;c", font, widest), 3);
    EXPECT_FLOAT_EQ (widest, font.getStringWidthFloat ("a much longer piece"));

    // The variable still holds the width from the call before, so this also proves that empty text
    // resets it to 0.
    EXPECT_EQ (SkinElements::setTextLinesAndMeasure (label, "", font, widest), 0);
    EXPECT_EQ (widest, 0.0f);
}

TEST (SkinElements, VersionAndWidgetTypeTable)
{
    // Each piece takes one byte: 1 << 16 plus 0 << 8 plus 33 is 65569, or 0x10021 in hexadecimal.
    EXPECT_EQ (SkinElements::parseVersion ("1.0.33"), 65569);
    EXPECT_EQ (SkinElements::getGuiVersion(), 0x10021);
    // A piece above 255 is cut to its low byte, here 300 to 44, so it can't spill into the piece
    // before it.
    EXPECT_EQ (SkinElements::parseVersion ("2.1.300"), (2 << 16) | (1 << 8) | (300 & 0xff));
    EXPECT_EQ (SkinElements::parseVersion ("7"), 7 << 16);

    const auto& table = SkinElements::getWidgetTypeTable();
    // The indexed checks depend on this size, so a wrong one ends the test here. The first two
    // entries are a version key and its value; widget type names start at index 2.
    ASSERT_EQ (table.size(), 25);
    EXPECT_EQ (table[0], "gui_ver");
    EXPECT_EQ (table[1], "1.0.33");
    EXPECT_EQ (table[2], "CheckBox");
    EXPECT_EQ (table[10], "TreeView");
    EXPECT_EQ (table[11], "EnumDisplay");
    EXPECT_EQ (table[21], "Panel");
    EXPECT_EQ (table[24], "TextDisplay");
}

TEST (SkinElements, EveryWidgetKindHasItsOwnPlaceholderIcon)
{
    using namespace SkinElements::IconIds;
    const juce::uint32 ids[] = {imgSwitch, imgAnim,   enumDisplay, imgMixer,
                                imgKnob,   imgButton, imgSlider,   include};

    // Holds one fingerprint for each icon. A set drops duplicates, so two icons with the same
    // drawing would leave it smaller than the list of ids.
    std::set<juce::String> drawings;
    for (auto id : ids)
    {
        auto icon = SkinElements::createIcon (id);
        ASSERT_NE (icon, nullptr) << std::hex << id;
        EXPECT_FALSE (icon->getDrawableBounds().isEmpty());

        // Drawn in black, so widgets can recolour it.
        juce::Image picture (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (picture);
        icon->drawWithin (g, picture.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        bool anyBlack = false;
        juce::MemoryOutputStream pixels;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const auto p = picture.getPixelAt (x, y);
                // The alpha test is needed because an untouched, fully transparent pixel also has
                // a brightness of 0 and would pass as black.
                anyBlack = anyBlack || (p.getAlpha() > 200 && p.getBrightness() < 0.1f);
                // Only alpha is recorded, so two icons must differ in shape to count as different;
                // a change of colour alone would not do.
                pixels.writeByte ((char)p.getAlpha());
            }
        EXPECT_TRUE (anyBlack) << std::hex << id;
        drawings.insert (juce::String::toHexString (pixels.getData(), (int)pixels.getDataSize(), 0));
    }
    EXPECT_EQ (drawings.size(), std::size (ids));

    EXPECT_EQ (SkinElements::createIcon (0), nullptr);
    EXPECT_EQ (SkinElements::createIcon (0x12345678), nullptr);
}

TEST (SkinElements, AttributeNumbersAreBounded)
{
    using SkinElements::parseLeadingInteger;
    // Reading skips leading spaces, takes an optional sign and stops at the first character that
    // is no digit. That is why "1e400" gives 1 and not a huge number.
    EXPECT_EQ (parseLeadingInteger ("  -12abc"), -12);
    EXPECT_EQ (parseLeadingInteger ("+7"), 7);
    EXPECT_EQ (parseLeadingInteger ("abc"), 0);
    EXPECT_EQ (parseLeadingInteger (""), 0);
    EXPECT_EQ (parseLeadingInteger ("NaN"), 0);
    EXPECT_EQ (parseLeadingInteger ("1e400"), 1);
    // Numbers too large for an int stop at its limits and don't wrap round.
    EXPECT_EQ (parseLeadingInteger ("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (parseLeadingInteger ("-99999999999999999999"), std::numeric_limits<int>::min());

    // Each attribute meets a different bound: x is held at -maxCoordinate, y passes unchanged, w
    // fits an int but is cut to maxExtent, and the negative height becomes 0.
    const auto hostile =
        element ("Panel", {{"x", "-99999999999"}, {"y", "12"}, {"w", "999999999"}, {"h", "-40"}});
    EXPECT_EQ (SkinElements::getBounds (hostile),
               juce::Rectangle<int> (-SkinElements::maxCoordinate, 12, SkinElements::maxExtent, 0));
}

TEST (SkinElements, FlagsAndColoursReadAsTheSkinsWriteThem)
{
    // Any non-zero number is true, and so are "yes" and "true" whatever their case or the spaces
    // around them. Other words, such as "on" or the short form "t", are false.
    const std::pair<const char*, bool> flags[] = {
        {"1", true},      {"2", true},    {"-1", true},  {"0", false}, {"yes", true}, {"YES", true},
        {" true ", true}, {"True", true}, {"no", false}, {"", false},  {"t", false},  {"on", false}};
    for (const auto& f : flags)
        EXPECT_EQ (SkinElements::parseFlag (f.first), f.second) << '"' << f.first << '"';

    EXPECT_EQ (SkinElements::parseHexadecimal ("ff000000"), 0xff000000u);
    // Characters that are no hexadecimal digits are skipped. With more than eight digits the last
    // eight remain, so "123456789" loses its leading 1.
    EXPECT_EQ (SkinElements::parseHexadecimal ("#ff-00-80-00"), 0xff008000u);
    EXPECT_EQ (SkinElements::parseHexadecimal ("123456789"), 0x23456789u);
    // Six digits leave the top byte 0, so a colour written without alpha is fully transparent. The
    // label's bkgCol in the next test depends on this.
    EXPECT_EQ (juce::Colour (SkinElements::parseHexadecimal ("ff0000")).getAlpha(), 0);
}

TEST (SkinElements, StandardWidgetsReadTheirAttributes)
{
    auto label = WidgetFactory::createStandardComponent (element ("Label", {{"name", "Title"},
                                                                            {"text", "Hello"},
                                                                            {"x", "4"},
                                                                            {"y", "5"},
                                                                            {"w", "80"},
                                                                            {"h", "20"},
                                                                            {"justification", "centredRight"},
                                                                            {"bkgCol", "ff0000"},
                                                                            {"txtCol", "ff112233"},
                                                                            {"bold", "yes"}}));
    auto* l = dynamic_cast<juce::Label*> (label.get());
    ASSERT_NE (l, nullptr);
    EXPECT_EQ (l->getName(), "Title");
    EXPECT_EQ (l->getText(), "Hello");
    EXPECT_EQ (l->getBounds(), juce::Rectangle<int> (4, 5, 80, 20));
    EXPECT_EQ (l->getJustificationType().getFlags(), juce::Justification::centredRight);
    EXPECT_TRUE (l->findColour (juce::Label::backgroundColourId).isTransparent());
    EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xff112233));
    EXPECT_TRUE (l->getFont().isBold());
    EXPECT_FALSE (l->getFont().isItalic());

    auto plain = WidgetFactory::createStandardComponent (element ("TextButton", {{"text", "Go"}}));
    auto* b = dynamic_cast<juce::TextButton*> (plain.get());
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getButtonText(), "Go");
    EXPECT_FALSE (b->getWantsKeyboardFocus());
    EXPECT_FALSE (b->getClickingTogglesState());

    auto toggling = WidgetFactory::createStandardComponent (element ("TextButton", {{"toggleState", "yes"}}));
    auto* t = dynamic_cast<juce::TextButton*> (toggling.get());
    ASSERT_NE (t, nullptr);
    EXPECT_TRUE (t->getClickingTogglesState());
    // triggerClick only posts a message, so the toggle state changes once the message loop has
    // run; reading it before that would still give the old state.
    t->triggerClick();
    runMessageLoop();
    EXPECT_TRUE (t->getToggleState());

    auto combo = WidgetFactory::createStandardComponent (element ("ComboBox", {{"w", "100"}, {"h", "22"}}));
    auto* c = dynamic_cast<juce::ComboBox*> (combo.get());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getNumItems(), 0);
    EXPECT_EQ (c->getWidth(), 100);

    // The negative inputLen must not shorten the text, and readOnly must hide the caret as well.
    // No colour is given, so the background checked below is a default.
    auto editor = WidgetFactory::createStandardComponent (element (
        "TextEditor", {{"text", "abc"}, {"readOnly", "1"}, {"multiline", "true"}, {"inputLen", "-5"}}));
    auto* e = dynamic_cast<juce::TextEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getText(), "abc");
    EXPECT_TRUE (e->isReadOnly());
    EXPECT_FALSE (e->isCaretVisible());
    EXPECT_TRUE (e->isMultiLine());
    EXPECT_EQ (e->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffd3d3d3));

    auto tree = WidgetFactory::createStandardComponent (element ("TreeView", {}));
    ASSERT_NE (dynamic_cast<juce::TreeView*> (tree.get()), nullptr);
    EXPECT_EQ (tree->findColour (juce::TreeView::backgroundColourId), juce::Colours::white);
    // The temporary that owns the component lives until the end of the full expression, so the
    // cast pointer is compared while its object still exists.
    EXPECT_NE (dynamic_cast<juce::TableListBox*> (
                   WidgetFactory::createStandardComponent (element ("Table", {})).get()),
               nullptr);
    EXPECT_NE (
        dynamic_cast<juce::ListBox*> (WidgetFactory::createStandardComponent (element ("ListBox", {})).get()),
        nullptr);

    // Panel stands in the widget type table, yet this function doesn't make one and gives null.
    // Type names are case-sensitive, and an empty tree also gives null.
    EXPECT_EQ (WidgetFactory::createStandardComponent (element ("Panel", {})), nullptr);
    EXPECT_EQ (WidgetFactory::createStandardComponent (element ("label", {})), nullptr);
    EXPECT_EQ (WidgetFactory::createStandardComponent ({}), nullptr);
}
