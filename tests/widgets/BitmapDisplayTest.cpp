/*
 * Tests text displays that draw their characters as cells of a font image. The fixture builds
 * displays from skin elements, and the tests then drive focus, keys, clicks and the caret timer by
 * direct calls and read back the text, the caret, the scroll position and the computed cells.
 * Parameter text reaches a display at binding and later through the message loop, whereas an edit
 * stays in the display and is told to text listeners when it ends. The last test renders several
 * displays and samples the pixels.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/displays/GFXDisplay.h"

using namespace SkinWidgetTest;

namespace
{
class BitmapDisplays : public ::testing::Test
{
protected:
    // Delivers whatever building the fixture has queued, so that no earlier change arrives in the
    // middle of a test.
    void SetUp() override { runMessageLoop(); }

    // Builds through the factory and hands the component over as its concrete type. Ownership
    // moves only after the cast has succeeded: with a wrong type the first pointer still owns the
    // component and deletes it, and the caller gets an empty one.
    template <class Display = GFXDisplay> std::unique_ptr<Display> build (const juce::ValueTree& e)
    {
        auto built = WidgetFactory::createComponent (*skin, e);
        auto* display = dynamic_cast<Display*> (built.get());
        EXPECT_NE (display, nullptr) << e.getType().toString();
        if (display == nullptr)
            return {};
        built.release();
        return std::unique_ptr<Display> (display);
    }

    /** A "Display" of the given size on the fixture font (10 x 16 cells, characters 32 to 127). */
    juce::ValueTree fontDisplay (const char* type, int w, int h, const char* name = "")
    {
        // The name serves as the initial text. The gfx child selects the font, and its first
        // character, a space, makes a cell's row its character code minus 32.
        return withChild (
            element (type, {{"name", name}, {"x", 4}, {"y", 6}, {"w", w}, {"h", h}}),
            element ("gfx", {{"resource", "lcdfont.png"}, {"fontHeight", 16}, {"firstASCII", " "}}));
    }

    // Also demands that the display takes the key, so it is of use only during an edit. Keys that
    // must pass by are sent with keyPressed directly.
    static void type (GFXDisplay& d, const juce::KeyPress& key) { EXPECT_TRUE (d.keyPressed (key)); }

    TestParameters parameters;
    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    // Built from the packages and the parameters, so it has to stay declared after them; members
    // are also destroyed in reverse order, which takes the skin away first.
    std::unique_ptr<PackageSkin> skin = packages.skin ("Bitmap", specialWidgetEntries(), &parameters);
};

// Fills in both the key code and the text character. Keys such as backspace carry only a code,
// which is how the two kinds can be told apart.
juce::KeyPress character (char c)
{
    return juce::KeyPress ((int)c, juce::ModifierKeys(), (juce::juce_wchar)c);
}
} // namespace

TEST_F (BitmapDisplays, FontMetricsFromTheImageAndTheCellHeight)
{
    struct Case
    {
        const char* what;
        int imageW, imageH, fontHeight;
        const char* first;
        int charWidth, glyphs, last;
    };

    // The image holds two sets of rows, plain and caret, so the glyph count is height / cell
    // height / 2. For 1536 and 8 that is 192 rows and 96 glyphs, with the last code 32 + 96 - 1 =
    // 127. For 12 and 8 the single row halves to 0, which puts the last code at 31, just below the
    // first. The character width is the image width.
    const Case cases[] = {
        {"8 x 1536 in rows of 8", 8, 1536, 8, " ", 8, 96, 127},
        {"letters from A", 6, 26 * 2 * 10, 10, "A", 6, 26, 90},
        {"no cell height: one cell", 8, 100, 0, " ", 8, 1, 32},
        {"shorter than two rows: no cells", 8, 12, 8, " ", 8, 0, 31},
        {"a cell height beyond any image", 8, 64, 1000000, " ", 8, 0, 31},
    };

    for (const auto& c : cases)
    {
        // Each case gets its own package, because the font image differs in size while its name
        // stays the same.
        Packages own;
        auto s = own.skin ("Font", {image ("font.png", filled (c.imageW, c.imageH, juce::Colours::white))});
        GFXDisplay display ("d");
        auto xml = withChild (element ("Display", {{"w", 100}, {"h", 20}}),
                              element ("gfx", {{"resource", "font.png"},
                                               {"fontHeight", c.fontHeight},
                                               {"firstASCII", c.first}}))
                       .createXml();
        display.loadFromXml (*xml, *s);

        EXPECT_EQ (display.getCharWidth(), c.charWidth) << c.what;
        EXPECT_EQ (display.getGlyphCount(), c.glyphs) << c.what;
        EXPECT_EQ (display.getLastAscii(), c.last) << c.what;
        // The two conditions are separate: with a cell height of 0 the font still reports one
        // glyph, yet there is nothing to lay out.
        if (c.glyphs == 0 || c.fontHeight <= 0)
        {
            EXPECT_TRUE (display.computeCells().empty()) << c.what << ": only the background is drawn";
        }
    }
}

TEST_F (BitmapDisplays, CellsAcrossTheWidthWithTheCaretFromTheSecondHalf)
{
    // A display 100 wide on cells 10 wide: 10 cells, no leftover; 105 wide: 5 pixels left over.
    struct Case
    {
        int w, h;
        size_t cells;
        int firstX, y;
    };
    // The cell count is the width divided by 10, and what is left over is halved on each axis. At
    // 105 x 16 that gives 10 cells starting at 5 / 2 = 2; at 100 x 20 the top is (20 - 16) / 2 =
    // 2. A width of 9 holds no whole cell.
    const Case cases[] = {{100, 20, 10, 0, 2}, {105, 16, 10, 2, 0}, {9, 16, 0, 0, 0}, {0, 0, 0, 0, 0}};

    for (const auto& c : cases)
    {
        // These displays have no text, so the count also shows that blanks fill the whole width.
        auto d = build (fontDisplay ("Display", c.w, c.h));
        const auto cells = d->computeCells();
        ASSERT_EQ (cells.size(), c.cells) << c.w;
        for (size_t k = 0; k < cells.size(); ++k)
            EXPECT_EQ (cells[k].position, juce::Point<int> (c.firstX + 10 * (int)k, c.y))
                << c.w << " cell " << k;
    }

    // Three letters in six cells, editing with the caret after the last letter: cell 3 is a blank
    // from the caret half of the font, the others plain.
    auto d = build (fontDisplay ("Display", 60, 16, "ABC"));
    // Direct focus starts the edit and puts the caret behind the last character, here at 3.
    d->focusGained (juce::Component::focusChangedDirectly);
    ASSERT_TRUE (d->isEditing());
    EXPECT_EQ (d->getCaretPosition(), 3);
    const auto cells = d->computeCells();
    ASSERT_EQ (cells.size(), 6u);
    // Rows in the font image: A is 65 - 32 = 33, and a blank is row 0. The caret half starts at
    // row 96, so a blank under the caret is row 96, or 1536 pixels down with cells 16 high.
    const int expectedRows[] = {'A' - 32, 'B' - 32, 'C' - 32, 96 + 0, 0, 0};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ (cells[k].sourceY, expectedRows[k] * 16) << "cell " << k;

    // Codes above 127 show the first cell; the caret blinks off on a tick.
    d->setText (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    EXPECT_EQ (d->computeCells()[0].sourceY, 0);
    // Called directly instead of waiting for the timer, so the caret is off after exactly one
    // tick.
    d->timerCallback();
    EXPECT_FALSE (d->isCaretVisible());
    for (const auto& cell : d->computeCells())
        EXPECT_LT (cell.sourceY, 96 * 16) << "no caret cell while the caret is off";
}

TEST_F (BitmapDisplays, EditingInPlace)
{
    struct Case
    {
        const char* what;
        std::vector<juce::KeyPress> keys;
        const char* text;
        int caret;
        // Whether a text listener hears of the edit once it ends. This depends on the text at the
        // end compared with the text at the start, not on how many keys were typed.
        bool toldAtEnd;
    };

    using K = juce::KeyPress;
    // Each case starts from "ABC" with the caret at 3. In "left and insert" the caret goes to 2,
    // the dash is placed there, and the caret moves behind it to 3. Caret moves stop at 0 and at
    // the text length. The dropped character 0x100 still counts as a handled key, because the
    // helper expects that of every key.
    const Case cases[] = {
        {"typing appends at the end", {character ('x'), character ('y')}, "ABCxy", 5, true},
        {"backspace removes before the caret", {K (K::backspaceKey)}, "AB", 2, true},
        {"backspace at the start changes nothing", {K (K::homeKey), K (K::backspaceKey)}, "ABC", 0, false},
        {"delete removes after the caret", {K (K::homeKey), K (K::deleteKey)}, "BC", 0, true},
        {"left and insert", {K (K::leftKey), character ('-')}, "AB-C", 3, true},
        {"right stops at the end", {K (K::rightKey), K (K::rightKey)}, "ABC", 3, false},
        {"left stops at the start", {K (K::homeKey), K (K::leftKey)}, "ABC", 0, false},
        {"home, end", {K (K::homeKey), K (K::endKey), character ('!')}, "ABC!", 4, true},
        {"a character the font lacks is dropped", {K (0x100, {}, (juce::juce_wchar)0x100)}, "ABC", 3, false},
        {"delete then retype: same text, nobody told",
         {K (K::backspaceKey), character ('C')},
         "ABC",
         3,
         false},
    };

    for (const auto& c : cases)
    {
        auto d = build (fontDisplay ("Display", 100, 16, "ABC"));
        ControllerRecorder listener;
        d->addTextListener (&listener);
        d->focusGained (juce::Component::focusChangedDirectly);
        for (const auto& key : c.keys)
            type (*d, key);
        EXPECT_EQ (d->getText(), c.text) << c.what;
        EXPECT_EQ (d->getShownText(), c.text) << c.what;
        EXPECT_EQ (d->getCaretPosition(), c.caret) << c.what;
        // No timer tick has been run, so the caret must still be showing after the last key.
        EXPECT_TRUE (d->isCaretVisible()) << c.what;
        EXPECT_TRUE (listener.events.empty()) << c.what << ": nobody is told while editing";

        type (*d, K (K::returnKey));
        EXPECT_FALSE (d->isEditing()) << c.what;
        EXPECT_EQ (d->getCaretPosition(), 0) << c.what;
        // Return ends the edit and reports a changed text once, however many keys it took.
        // Deleting C and typing it again leaves "ABC" as it was and reports nothing.
        EXPECT_EQ (listener.events.size(), c.toldAtEnd ? 1u : 0u) << c.what;
        // Sent directly and not through the helper, since a display that is not editing has to
        // return false and leave the key to others.
        EXPECT_FALSE (d->keyPressed (character ('z'))) << c.what << ": keys pass by after the edit";
    }
}

TEST_F (BitmapDisplays, EscapeAndFocusLossEndTheEdit)
{
    auto* title = &parameters["Title"];
    auto d = build (linked (fontDisplay ("Display", 100, 16, "ignored"), "Title"));
    EXPECT_EQ (d->getText(), "HELLO") << "the parameter's text replaces the element's name";

    // Two recorders for two channels: one hears the display's text events, the other the
    // controller events that stand for a parameter edit.
    ControllerRecorder listener, editor;
    d->addTextListener (&listener);
    d->addListener (&editor);

    // Escape restores the text and tells nobody.
    d->focusGained (juce::Component::focusChangedDirectly);
    type (*d, character ('!'));
    EXPECT_EQ (d->getText(), "HELLO!");
    type (*d, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (d->getText(), "HELLO");
    EXPECT_TRUE (listener.events.empty());

    // A focus loss ends an edit with the new text told once; the parameter keeps its value.
    d->focusGained (juce::Component::focusChangedDirectly);
    type (*d, character ('?'));
    d->focusLost (juce::Component::focusChangedByMouseClick);
    // The second loss finds no edit left to end, so the text is still reported only once.
    d->focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (listener.events, std::vector<std::string> ({"text"}));
    EXPECT_TRUE (editor.events.empty());
    // The display now shows "HELLO?" while the parameter holds "HELLO": an edit is reported to
    // listeners but not written to the parameter.
    EXPECT_EQ (title->getText(), "HELLO");

    // The next parameter change replaces what the edit left.
    title->setValueFromText ("WORLD", true);
    runMessageLoop();
    EXPECT_EQ (d->getText(), "WORLD");

    // Focus from tabbing starts no edit.
    d->focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_FALSE (d->isEditing());
}

TEST_F (BitmapDisplays, ClicksStartEditsUnlessReadOnlyOrTheEditors)
{
    struct Case
    {
        const char* what;
        const char* readonly;
        juce::ModifierKeys mods;
        // Enabled follows from the readonly attribute alone; wantsFocus is the state after the
        // click. A read-only display is never clicked and so keeps false.
        bool enabled, wantsFocus;
    };
    const Case cases[] = {
        {"plain click", "no", Mouse::left(), true, true},
        {"read-only", "yes", Mouse::left(), false, false},
        {"only \"yes\" is read-only", "YES", Mouse::left(), true, true},
        {"shift click is the editor's", "no", Mouse::shiftLeft(), true, false},
        {"right click is the editor's", "no", Mouse::right(), true, false},
    };

    for (const auto& c : cases)
    {
        auto e = fontDisplay ("Display", 100, 16, "ABC");
        e.setProperty ("readonly", c.readonly, nullptr);
        auto d = build (e);
        EXPECT_EQ (d->isEnabled(), c.enabled) << c.what;
        // Focus is not wanted before the click, so the value checked after it can only come from
        // the click.
        EXPECT_FALSE (d->getWantsKeyboardFocus()) << c.what;
        // A disabled component gets no clicks from JUCE; the others are delivered.
        if (d->isEnabled())
        {
            Mouse (*d).click ({5, 5}, c.mods);
        }
        // The wish for focus is what marks a click that starts an edit; shift and right clicks
        // leave it off.
        EXPECT_EQ (d->getWantsKeyboardFocus(), c.wantsFocus) << c.what;
    }
}

TEST_F (BitmapDisplays, ScrollingKeepsTheCaretInView)
{
    struct Case
    {
        const char* what;
        std::vector<juce::KeyPress> keys;
        int caret, scroll;
    };

    using K = juce::KeyPress;
    // Six cells show ten letters. At the end the caret needs a cell of its own behind the last
    // letter, so the scroll is 10 + 1 - 6 = 5. At caret 5 one further cell must be visible, so the
    // scroll is 5 + 2 - 6 = 1. Two steps left from the end give caret 8, which is still in view at
    // scroll 5, so nothing moves.
    const Case cases[] = {
        {"at the end of ten letters in six cells", {}, 10, 5},
        {"home scrolls back", {K (K::homeKey)}, 0, 0},
        {"the caret's cell and one more stay in view",
         {K (K::homeKey), K (K::rightKey), K (K::rightKey), K (K::rightKey), K (K::rightKey),
          K (K::rightKey)},
         5,
         1},
        {"left from the end", {K (K::leftKey), K (K::leftKey)}, 8, 5},
    };

    for (const auto& c : cases)
    {
        auto d = build (fontDisplay ("Display", 60, 16, "ABCDEFGHIJ"));
        d->focusGained (juce::Component::focusChangedDirectly);
        for (const auto& key : c.keys)
            type (*d, key);
        EXPECT_EQ (d->getCaretPosition(), c.caret) << c.what;
        EXPECT_EQ (d->getScrollPosition(), c.scroll) << c.what;
    }
}

TEST_F (BitmapDisplays, FloatTextsAvoidACutOffPoint)
{
    struct Case
    {
        float value;
        int cells;
        const char* text;
    };
    // A leading space is added when the point would fall in the last visible cell. In three cells
    // "12.25" would show as "12.", and " 12.25" shows as " 12". In four cells the point is not
    // last, so no space is needed. Whole numbers have no point at all, and with 0 cells the text
    // is left as it is.
    const Case cases[] = {
        {0.5f, 4, "0.5"}, {12.25f, 3, " 12.25"}, {12.25f, 4, "12.25"}, {1.5f, 2, " 1.5"},
        {2.0f, 3, "2"},   {10.5f, 3, " 10.5"},   {3.5f, 0, "3.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (GFXDisplayFloat::formatValue (c.value, c.cells), c.text) << c.value << " in " << c.cells;

    // Through the parameter: the plain value, in a display three cells wide.
    auto& level = parameters["Room Width"];
    // Set before the display is built, so the first text comes from binding. The later change to 7
    // needs the message loop.
    level.setValue (12.25f, false);
    auto d = build<GFXDisplayFloat> (linked (fontDisplay ("DisplayFloat", 30, 16), "Room Width"));
    EXPECT_EQ (d->getText(), " 12.25");
    level.setValue (7.0f, true);
    runMessageLoop();
    EXPECT_EQ (d->getText(), "7");
}

TEST_F (BitmapDisplays, DrawnFromTheFontImage)
{
    juce::Component panel;
    panel.setSize (240, 64);
    panel.setLookAndFeel (&lookAndFeel);

    auto plain = fontDisplay ("Display", 120, 20, "GAIN 3.5dB");
    plain.setProperty ("backgroundColour", "ff101114", nullptr);
    auto editing = fontDisplay ("Display", 120, 20, "Preset 1");
    editing.setProperty ("y", 34, nullptr);
    editing.setProperty ("backgroundColour", "ff101114", nullptr);
    // Has no gfx child and therefore no font image, so its text has to be drawn in another way.
    auto noFont = element (
        "Display",
        {{"name", "No font"}, {"x", 130}, {"y", 6}, {"w", 100}, {"h", 20}, {"backgroundColour", "ffe4e6ea"}});
    auto floating = fontDisplay ("DisplayFloat", 60, 20);
    floating.setProperty ("x", 130, nullptr);
    floating.setProperty ("y", 34, nullptr);
    floating.setProperty ("backgroundColour", "ff101114", nullptr);

    // The displays are declared after the panel and so are destroyed before it. The panel only
    // shows them and does not own them.
    auto a = build (plain), b = build (editing), c = build (noFont);
    auto f = build<GFXDisplayFloat> (linked (floating, "Room Length"));
    for (auto* d : {a.get(), b.get(), c.get(), static_cast<GFXDisplay*> (f.get())})
        panel.addAndMakeVisible (d);
    b->focusGained (juce::Component::focusChangedDirectly);
    // Moves the caret from 8 to 7, onto the "1" of "Preset 1", so that the caret cell holds a
    // character and not a blank.
    type (*b, juce::KeyPress (juce::KeyPress::leftKey));

    const auto image = render (panel, juce::Colour (0xff2b2e34));
    saveSnapshot (image, "bitmap-displays.png");

    // The first cell of "GAIN" is the font's G: amber ink on black; the caret cell is amber.
    const auto cells = a->computeCells();
    // Cell positions are relative to the display, so its own position in the panel is added. The
    // colour passed is the display's background.
    EXPECT_GT (inkIn (image, {a->getX() + cells[0].position.x, a->getY() + cells[0].position.y, 10, 16},
                      juce::Colour (0xff101114)),
               8);
    // The caret position can serve as a cell index only because eight characters fit in the twelve
    // cells and nothing is scrolled.
    const auto caretCell = b->computeCells()[(size_t)b->getCaretPosition()];
    EXPECT_EQ (image.getPixelAt (b->getX() + caretCell.position.x, b->getY() + caretCell.position.y + 1),
               inkColour);
    EXPECT_GT (inkIn (image, c->getBounds(), juce::Colour (0xffe4e6ea)), 20)
        << "text without a font, in black";
    EXPECT_EQ (f->getText(), "5");
    panel.setLookAndFeel (nullptr);
}
