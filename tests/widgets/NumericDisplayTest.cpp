/*
 * Tests a numeric display that shows a value in fixed digit places and lets each digit be dragged.
 * The fixture supplies a plugin host, a skin and a recording listener, and builds displays from
 * attribute lists. The range, from the skin or from a bound parameter, decides the number of
 * digits, the sign place and the decimals; these set the template text, the width and the zones
 * that presses are matched to. Later tests send mouse input through the display to the parameter
 * and the host's event list, and read drawn pixels back.
 */
#include "DisplayTestSupport.h"

#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "widgets/displays/NumericDisplay.h"

#include "SkorvathBinaryData.h"

#include <limits>

using namespace WidgetTest;

namespace
{
class NumericDisplays : public ::testing::Test
{
protected:
    // Builds a display from attributes with the fixture's listener attached. The caller owns it
    // and must let it go before the fixture's skin and listener, which a local variable in a test
    // does.
    std::unique_ptr<NumericDisplay> make (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto d = std::make_unique<NumericDisplay> (element ("NumericDisplay", attributes), *skin);
        d->addListener (&listener);
        d->setVisible (true);
        return d;
    }

    // A point of the display: its digit zones' middle, drawn in its own coordinates.
    static juce::Point<float> overDigit (NumericDisplay& d, int digit)
    {
        // Digits are counted from the left through the integer places and on into the decimals,
        // skipping the sign and the point. With 0 to 999.9 there are three integer places, so
        // digit 1 lies at 1.5 digit widths past the sign and digit 3 is the tenths.
        const auto e0 = d.getIntegerDigits();
        if (digit < e0)
        {
            const auto w = (d.getIntegerEnd() - d.getSignEnd()) / (float)e0;
            return {d.getSignEnd() + w * ((float)digit + 0.5f), 5.0f};
        }
        // Reached only for a decimal place, so the display must have at least one; otherwise this
        // divides by zero.
        const auto w = ((float)d.getWidth() - d.getPointEnd()) / (float)d.getDecimals();
        return {d.getPointEnd() + w * ((float)(digit - e0) + 0.5f), 5.0f};
    }

    // The host's events name a parameter by its slot number, so expected texts are put together
    // with this.
    std::string slot (const char* name) { return std::to_string (plugin.slotOf (name)); }

    // The order matters: the skin is made by packages and refers to the plugin's manager, so both
    // have to be built before it and destroyed after it.
    PluginHost plugin;
    Packages packages;
    std::unique_ptr<PackageSkin> skin = packages.skin ("Numbers", displaySkinEntries(), &plugin.manager());
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    EditRecorder listener;
};
} // namespace

TEST_F (NumericDisplays, TemplatesAndTexts)
{
    struct Case
    {
        const char *min, *max;
        double value;
        const char *templateText, *text;
    };
    // The template has an 8 for each place and the value is padded with blanks to the same length.
    // A negative minimum adds a sign place at the far left, so -3 in -10 to 10 reads "- 3" with a
    // blank between. The decimals come from how the limits are written: "100.0" gives one. Values
    // are clipped to the range, whichever limit is given first, and halves are rounded away from
    // zero, 5.25 to 5.3 and -0.25 to -0.3.
    const Case cases[] = {
        {"0", "100.0", 5.25, "888.8", "  5.3"},
        {"0", "100.0", 100.0, "888.8", "100.0"},
        {"0", "100.0", 150.0, "888.8", "100.0"},
        {"0", "100.0", -5.0, "888.8", "  0.0"},
        {"0", "1.00", 0.04, "8.88", "0.04"},
        {"0", "1.00", 1.0, "8.88", "1.00"},
        {"-10", "10", -3.0, "888", "- 3"},
        {"-10", "10", 7.0, "888", "  7"},
        {"-10", "10", -10.0, "888", "-10"},
        {"-1.5", "1.5", -0.25, "88.8", "-0.3"},
        {"0", "22000", 440.0, "88888", "  440"},
        {"22000", "0", 0.0, "88888", "    0"},
        {"0", "1000000", 1234567.0, "8888888", "1000000"},
        {"0", "1000000", 40302.0, "8888888", "  40302"},
        {nullptr, nullptr, 5.0, "8", "0"},
    };

    for (const auto& c : cases)
    {
        // A case without limits builds the display with no attributes at all; its range is then a
        // single place, and 5.0 is shown as 0.
        auto d = c.min != nullptr ? make ({{"min", c.min}, {"max", c.max}}) : make ({});
        d->setValue (false, c.value);
        const auto what = c.min != nullptr
                              ? juce::String (c.min) + ".." + c.max + " at " + juce::String (c.value)
                              : juce::String ("no range");
        EXPECT_EQ (d->getTemplateText(), c.templateText) << what;
        EXPECT_EQ (d->getValueText(), c.text) << what;
        // Equal lengths keep the characters of the value in the same places as those of the
        // template.
        EXPECT_EQ (d->getValueText().length(), d->getTemplateText().length()) << what;
    }

    // Values that are not numbers leave the display as it is.
    auto d = make ({{"min", "0"}, {"max", "100.0"}});
    // Starts from a valid value, so that the text afterwards proves the two bad ones were dropped
    // and not clipped to a limit.
    d->setValue (false, 12.0);
    d->setValue (false, std::numeric_limits<double>::quiet_NaN());
    d->setValue (false, std::numeric_limits<double>::infinity());
    EXPECT_EQ (d->getValueText(), " 12.0");
}

TEST_F (NumericDisplays, DecimalsAndRangeComeFromTheParameter)
{
    struct Case
    {
        int format;
        int decimals;
    };
    // Only the formats with a fixed number of places give decimals; the kilo and
    // significant-places formats count as 0.
    const Case cases[] = {
        {Parameter::formatDefault, 0},
        {Parameter::formatDecimalNoSign1, 1},
        {Parameter::formatDecimalNoSign2, 2},
        {Parameter::formatDecimal, 0},
        {Parameter::formatDecimal1, 1},
        {Parameter::formatDecimal2, 2},
        {Parameter::formatDecimal3, 3},
        {Parameter::formatDecimalKilo1, 0},
        {Parameter::formatSignificantPlaces3, 0},
    };

    for (const auto& c : cases)
    {
        // Declared before the display, so it outlives the display that is bound to it. Its limits
        // are passed as 100 and -24 and read back as a minimum of -24 and a maximum of 100.
        FloatParameter level (910, "Level", 100.0f, -24.0f, 2.5f);
        level.setDisplayFormat (c.format);
        // The skin's limits with five decimals are there to be overridden: after binding, neither
        // they nor their decimals may show through.
        auto d = make ({{"min", "0"}, {"max", "5.55555"}});
        ASSERT_TRUE (d->addParameter (&level));
        EXPECT_EQ (d->getDecimals(), c.decimals) << c.format;
        EXPECT_EQ (d->getMinimum(), -24.0);
        EXPECT_EQ (d->getMaximum(), 100.0);
        EXPECT_EQ (d->getIntegerDigits(), 3);
        EXPECT_EQ (d->getValue(), 2.5);
    }

    // An integer parameter has no decimals; other kinds do not bind, and the skin's range serves.
    IntParameter steps (911, "Steps", -3, 12, 4);
    auto stepped = make ({});
    ASSERT_TRUE (stepped->addParameter (&steps));
    // The minimum of -3 brings a sign place and the maximum of 12 two digits, so 4 is shown behind
    // two blanks.
    EXPECT_EQ (stepped->getValueText(), "  4");
    EXPECT_EQ (stepped->getTemplateText(), "888");

    // The limits are given in reverse and with different precision. The smaller becomes the
    // minimum, the longer fraction decides the two decimals, and the value starts at the minimum.
    auto unbound = make ({{"param", "Limiter"}, {"min", "1.5"}, {"max", "-7.25"}});
    EXPECT_EQ (unbound->getParameter (0), nullptr);
    EXPECT_EQ (unbound->getMinimum(), -7.25);
    EXPECT_EQ (unbound->getDecimals(), 2);
    EXPECT_EQ (unbound->getValue(), -7.25);
    EXPECT_EQ (unbound->getValueText(), "-7.25");
    EXPECT_EQ (make ({{"param", "Dynamics"}})->getParameter (0), plugin.parameter ("Dynamics"));
}

TEST_F (NumericDisplays, LaysItsDigitsOutInAFixedFace)
{
    // The default face is the embedded monospaced one: every digit has one width.
    auto d = make ({{"min", "-10"}, {"max", "99.9"}});
    // Comparing pointers works because the shared resource hands the same set of fonts to its
    // users. It is an assertion as the measurements below assume this face.
    ASSERT_EQ (d->getFont().getTypefacePtr(), fonts->monospacedTypeface);
    EXPECT_FLOAT_EQ (d->getFont().getHeight(), 13.0f);
    const auto digit = d->getFont().getStringWidthFloat ("9");
    EXPECT_FLOAT_EQ (d->getFont().getStringWidthFloat ("1"), digit);
    EXPECT_FLOAT_EQ (d->getSignEnd(), d->getFont().getStringWidthFloat ("-"));
    EXPECT_FLOAT_EQ (d->getIntegerEnd() - d->getSignEnd(), 2.0f * digit);
    // The width is the sum of the zones, here sign, two digits, point and one decimal, rounded up
    // so that the last digit is not cut off.
    EXPECT_EQ (d->getWidth(), (int)std::ceil (d->getPointEnd() + digit));
    EXPECT_EQ (d->getHeight(), 13);

    // Without a sign zone and decimals, the integer digits only.
    EXPECT_EQ (make ({{"min", "0"}, {"max", "255"}})->getWidth(), (int)std::ceil (3.0f * digit));

    // A skin's font entry keeps its face; a name the package does not hold is drawn embedded.
    auto entries = displaySkinEntries();
    entries.push_back (
        {"Digits.ttf", juce::MemoryBlock (SkorvathBinaryData::DejaVuSansBold_ttf,
                                          (size_t)SkorvathBinaryData::DejaVuSansBold_ttfSize)});
    auto fonted = packages.skin ("Fonted", entries, &plugin.manager());
    // Puts the font into a child element, as a skin does. The display is built on the second skin,
    // so that skin has to outlive what is returned.
    auto withFont = [&] (const char* name)
    {
        auto e = element ("NumericDisplay", {{"min", "0"}, {"max", "9.9"}});
        e.appendChild (element ("font", {{"name", name}, {"height", "20"}}), nullptr);
        return std::make_unique<NumericDisplay> (e, *fonted);
    };
    auto own = withFont ("Digits.ttf");
    EXPECT_NE (own->getFont().getTypefacePtr(), fonts->regularTypeface);
    EXPECT_NE (own->getFont().getTypefacePtr(), fonts->monospacedTypeface);
    EXPECT_EQ (own->getHeight(), 20);
    EXPECT_EQ (withFont ("Tahoma")->getFont().getTypefacePtr(), fonts->regularTypeface);
}

// Compares the drawing with the hit test: the middle of a drawn digit, passed to getDigitAt, must
// give that digit's own position. A text drawn in one piece would drift off the zones in a font
// whose blanks are narrower than its digits.
TEST_F (NumericDisplays, AProportionalFontDrawsEachDigitOverTheZoneItDrags)
{
    // The skin's regular face: its blank, point and minus are narrower than its digits.
    auto entries = displaySkinEntries();
    entries.push_back ({"Face.ttf", juce::MemoryBlock (SkorvathBinaryData::DejaVuSans_ttf,
                                                       (size_t)SkorvathBinaryData::DejaVuSans_ttfSize)});
    auto fonted = packages.skin ("Proportional", entries, &plugin.manager());

    struct Case
    {
        const char *min, *max;
        double value;
    };
    const Case cases[] = {
        {"2", "22000", 7.0},      {"2", "22000", 440.0}, {"2", "22000", 21000.0}, {"-100", "999.9", -7.5},
        {"-100", "999.9", 305.5}, {"0", "1.00", 0.04},   {"-10", "10", 7.0},
    };

    for (const auto& c : cases)
    {
        auto e = element ("NumericDisplay", {{"min", c.min}, {"max", c.max}, {"txtCol", "ff000000"}});
        e.appendChild (element ("font", {{"name", "Face.ttf"}, {"height", "20"}}), nullptr);
        NumericDisplay d (e, *fonted);
        d.setValue (false, c.value);
        const auto what = juce::String (c.min) + ".." + c.max + " showing \"" + d.getValueText() + "\"";
        // Were the blank as wide as a digit, plain text drawing would line up too and the case
        // would prove nothing.
        ASSERT_NE (d.getFont().getStringWidthFloat (" "), d.getFont().getStringWidthFloat ("9")) << what;

        juce::Image picture (juce::Image::RGB, d.getWidth(), d.getHeight(), true);
        {
            // Black text on white, so a dark pixel can only be ink. The inner scope ends the
            // graphics context before the pixels are read.
            juce::Graphics g (picture);
            g.fillAll (juce::Colours::white);
            d.paintEntireComponent (g, false);
        }
        // The loop variable is a reference into the array, so the pointer difference is the index
        // of the case and gives each picture its own name.
        saveSnapshot (picture, "numeric-proportional-" + juce::String (&c - cases) + ".png");

        // The glyphs as runs of inked columns, left to right.
        std::vector<juce::Range<int>> glyphs;
        // A run is half open and grows while inked columns follow each other: columns 3, 4 and 5
        // become 3 to 6. Glyphs therefore have to be at least one blank column apart.
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            bool inked = false;
            for (int y = 0; y < picture.getHeight() && !inked; ++y)
                inked = picture.getPixelAt (x, y).getBrightness() < 0.5f;
            if (!inked)
                continue;
            if (!glyphs.empty() && glyphs.back().getEnd() == x)
                glyphs.back().setEnd (x + 1);
            else
                glyphs.push_back ({x, x + 1});
        }

        const auto shown = d.getValueText().removeCharacters (" ");
        // Runs and characters are paired one to one below, so the test stops here if two glyphs
        // touch or one falls apart.
        ASSERT_EQ ((int)glyphs.size(), shown.length()) << what;

        // Each digit's middle lies in the zone of its own position of the text.
        const auto text = d.getValueText();
        const auto middleOf = [] (juce::Range<int> r) { return (float)(r.getStart() + r.getEnd()) * 0.5f; };
        // The two counters advance differently: glyph counts drawn characters, position counts
        // digit places including blank ones. For "  7" in -10 to 10 the first blank is the sign
        // place, the second is position 0, and the 7 is glyph 0 at position 1.
        size_t glyph = 0;
        int position = 0;
        for (int i = 0; i < text.length(); ++i)
        {
            const auto character = text[i];
            if (d.getMinimum() < 0.0 && i == 0)
            {
                if (character == '-')
                {
                    EXPECT_LT (middleOf (glyphs[glyph++]), d.getSignEnd()) << what;
                }
                continue;
            }
            if (character == '.')
            {
                const auto middle = middleOf (glyphs[glyph++]);
                EXPECT_GE (middle, d.getIntegerEnd()) << what;
                EXPECT_LT (middle, d.getPointEnd()) << what;
                continue;
            }
            if (character != ' ')
            {
                EXPECT_EQ (d.getDigitAt (middleOf (glyphs[glyph++])), position)
                    << what << ", position " << position;
            }
            ++position;
        }
    }
}

TEST_F (NumericDisplays, EachDraggedDigitStepsByItsWeight)
{
    struct Case
    {
        const char* what;
        bool continuous;
        int digit;
        float dy;
        double after;
    };
    // Starting from 100, every full 10 pixels make one step and the remainder is dropped: 25 up is
    // two steps, 19 down is one, 9 up is none. A step is worth the weight of the digit pressed, or
    // 1 in continuous mode whichever digit it is. Results are clipped, so 25 down over the
    // hundreds, which would be -100, ends at 0.
    const Case cases[] = {
        {"hundreds up 25", false, 0, -25.0f, 300.0},
        {"tens up 25", false, 1, -25.0f, 120.0},
        {"ones up 25", false, 2, -25.0f, 102.0},
        {"tenths up 25", false, 3, -25.0f, 100.2},
        {"hundreds down 10", false, 0, 10.0f, 0.0},
        {"tens down 19", false, 1, 19.0f, 90.0},
        {"ones up 9", false, 2, -9.0f, 100.0},
        {"hundreds down 25", false, 0, 25.0f, 0.0},
        {"hundreds up 200", false, 0, -200.0f, 999.9},
        {"continuous over hundreds", true, 0, -25.0f, 102.0},
        {"continuous over tenths", true, 3, -25.0f, 102.0},
    };

    for (const auto& c : cases)
    {
        auto d = make ({{"min", "0"}, {"max", "999.9"}, {"continous", c.continuous ? "1" : "0"}});
        d->setValue (false, 100.0);
        const auto from = overDigit (*d, c.digit);
        Mouse mouse (*d);
        mouse.down (from);
        // The three pixels sideways show that only the vertical distance counts.
        mouse.drag (from + juce::Point<float> (3.0f, c.dy));
        mouse.up (from + juce::Point<float> (3.0f, c.dy));
        EXPECT_NEAR (d->getValue(), c.after, 1e-9) << c.what;
    }

    // The point itself drags the first decimal; presses left of the digits the first digit.
    auto d = make ({{"min", "-50"}, {"max", "50.0"}});
    // There are two integer places, so index 2 is the single decimal. A press in the sign zone
    // counts as digit 0, and one far beyond the right edge as the last digit.
    EXPECT_EQ (d->getDigitAt ((d->getIntegerEnd() + d->getPointEnd()) * 0.5f), 2);
    EXPECT_EQ (d->getDigitAt (0.5f), 0);
    EXPECT_EQ (d->getDigitAt ((float)d->getWidth() + 30.0f), 2);
}

TEST_F (NumericDisplays, GesturesReachTheHost)
{
    auto* type = plugin.parameter ("Filter 1 Type");
    const auto s = slot ("Filter 1 Type");
    // Changed without notifying, so no events come from the preparation; the host list is to hold
    // only what the display causes.
    type->setIntValue (1, false);
    auto d = make ({{"param", "Filter 1 Type"}});
    ASSERT_EQ (d->getParameter (0), type);
    EXPECT_EQ (d->getValueText(), "1");

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        std::vector<std::string> heard;
        size_t edits;
    };
    // The drag goes up 20 pixels, two steps, from 1 to 3. The parameter runs from 0 to 4, so the
    // host gets 3 / 4 = 0.750. Drags with shift or the right button must not even open a gesture.
    const Case cases[] = {
        {"drag", Mouse::left(), {"begin " + s, "value " + s + " 0.750", "end " + s}, 3},
        {"shift-drag", Mouse::shiftLeft(), {}, 0},
        {"right-drag", Mouse::right(), {}, 0},
    };
    for (const auto& c : cases)
    {
        type->setIntValue (1, false);
        // Tells the display directly about the reset value, so that the drag starts from 1 without
        // waiting for the message loop.
        d->parameterValueChanged (type);
        plugin.host.events.clear();
        listener.edits.clear();
        Mouse mouse (*d);
        mouse.down ({2, 5}, c.mods);
        mouse.drag ({2, -15}, c.mods);
        mouse.up ({2, -15}, c.mods);
        EXPECT_EQ (plugin.host.events, c.heard) << c.what;
        EXPECT_EQ (listener.edits.size(), c.edits) << c.what;
        // A gesture left open would keep the parameter marked as being edited after the mouse is
        // released.
        EXPECT_FALSE (type->isInGesture()) << c.what;
    }

    // A wheel step is a gesture of its own; at the top it writes nothing, still bracketed.
    type->setIntValue (3, false);
    d->parameterValueChanged (type);
    // The two rounds build on each other: the first wheel step goes from 3 to 4, the second finds
    // the parameter already at its maximum.
    for (const auto& [expected, edits] :
         {std::pair<std::vector<std::string>, size_t> ({"begin " + s, "value " + s + " 1.000", "end " + s},
                                                       2),
          std::pair<std::vector<std::string>, size_t> ({"begin " + s, "end " + s}, 1)})
    {
        plugin.host.events.clear();
        listener.edits.clear();
        Mouse (*d).wheel (0.25f);
        EXPECT_EQ (plugin.host.events, expected);
        EXPECT_EQ (listener.edits.size(), edits);
    }
    EXPECT_EQ (type->getIntValue(), 4);

    // Host changes are shown, not written back.
    plugin.host.events.clear();
    listener.edits.clear();
    // Goes through the processor's parameter list, as a host would. The display follows once the
    // message loop has run, and the single value event without begin or end shows that it sent
    // nothing back.
    plugin.processor->getParameters()[plugin.slotOf ("Filter 1 Type")]->setValueNotifyingHost (0.0f);
    runMessageLoop();
    EXPECT_EQ (d->getValueText(), "0");
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"value " + s + " 0.000"}));
    EXPECT_TRUE (listener.edits.empty());

    // Disabled: no press, drag or wheel.
    d->setEnabled (false);
    plugin.host.events.clear();
    Mouse mouse (*d);
    mouse.down ({2, 5});
    // Forty pixels up would be four steps, from 0 to the maximum, so the value still being 0 shows
    // that the drag was ignored.
    mouse.drag ({2, -35});
    mouse.up ({2, -35});
    mouse.wheel (0.25f);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_EQ (type->getIntValue(), 0);
}

TEST_F (NumericDisplays, DrawsBoxShadowAndDigits)
{
    // The unlit colour is the text colour at a quarter of its opacity, so its appearance depends
    // on what lies beneath.
    const juce::Colour box (0xff17191c), ink (0xffff7a1a), unlit (0x40ff7a1a);
    auto lit = make ({{"min", "0"},
                      {"max", "999.9"},
                      {"bkgCol", "ff17191c"},
                      {"txtCol", "ffff7a1a"},
                      {"shdCol", "40ff7a1a"}});
    lit->setValue (false, 42.5);
    auto bare = make ({{"min", "-10"}, {"max", "10"}});
    bare->setValue (false, -7.0);

    juce::Image sheet (juce::Image::ARGB, 160, 60, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xffdfe1e5));
        g.setOrigin (10, 10);
        lit->paintEntireComponent (g, false);
        // Origins add up: 25 below the first one puts the second display at (10, 35), the position
        // that its area below is based on.
        g.setOrigin (0, 25);
        bare->paintEntireComponent (g, false);
    }
    saveSnapshot (sheet, "numeric-displays.png");

    const auto litArea = juce::Rectangle<int> (10, 10, lit->getWidth(), lit->getHeight());
    // Counts the pixels of an area that satisfy a test. The thresholds below are kept low, since
    // smoothed glyph edges match no exact colour.
    const auto count = [&sheet] (juce::Rectangle<int> area, auto&& test)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (sheet.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    // The box fills the display (its rounded corners aside): below the digits, for one.
    EXPECT_EQ (sheet.getPixelAt (litArea.getCentreX(), litArea.getBottom() - 2), box);
    // Lit digits in the text colour; the unlit shadow of the blanked hundreds between.
    EXPECT_GT (count (litArea, [&] (juce::Colour c) { return c == ink; }), 20);
    // This range has no sign place, so a third of the integer width is the hundreds digit, which
    // is blank for 42.5.
    const auto hundreds = litArea.withWidth ((int)lit->getIntegerEnd() / 3);
    EXPECT_EQ (count (hundreds, [&] (juce::Colour c) { return c == ink; }), 0);
    // The shadow's colour as it looks when blended over the box. A difference of 2 per channel is
    // allowed for rounding in the renderer.
    const auto shadowInk = box.overlaidWith (unlit);
    EXPECT_GT (
        count (hundreds, [&] (juce::Colour c) { return dialogtest::channelDistance (c, shadowInk) <= 2; }),
        5);

    // Without colours of its own: black digits on nothing.
    const auto bareArea = juce::Rectangle<int> (10, 35, bare->getWidth(), bare->getHeight());
    EXPECT_GT (count (bareArea, [] (juce::Colour c) { return c.getBrightness() < 0.5f; }), 10);
    // The corner still has the sheet's background, which shows that no box was painted there.
    EXPECT_EQ (sheet.getPixelAt (bareArea.getRight() - 1, bareArea.getY()), juce::Colour (0xffdfe1e5));
}
