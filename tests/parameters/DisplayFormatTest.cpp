/*
 * Checks how a parameter's value is turned into display text by a numbered format and how such
 * text, or text typed by a user, is read back to a normalised value. Tables give worked examples
 * for the writing direction. Sweeps then show a value, read the text, apply the result to a copy
 * and demand the same text again. The remaining tests cover names of formats, units, each kind's
 * own words and the formatter that can take over in format 0.
 */
#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"

#include <gtest/gtest.h>

namespace
{
// A float parameter over a wide range, so every worked value fits.
juce::String display (int code, float value, const juce::String& unit = {})
{
    FloatParameter p (1, "p", -1.0e7f, 1.0e7f, value);
    p.setUnit (unit);
    p.setDisplayFormat (code);
    return p.getDisplayText();
}

// The range is 0 to 1, so value and normalised value are the same number. This reaches the formats
// that depend on the position in the range, which the wide range above cannot show as plainly.
juce::String displayNormalised (int code, float normalised, const juce::String& unit = {})
{
    FloatParameter p (1, "p", 0.0f, 1.0f, normalised);
    p.setUnit (unit);
    p.setDisplayFormat (code);
    return p.getDisplayText();
}

struct FormatCase
{
    int code;
    float value;
    const char* expected;
};

// GoogleTest finds this by argument type and prints it for a failing case; without it the report
// would show the raw bytes of the struct.
void PrintTo (const FormatCase& c, std::ostream* os)
{
    *os << "code " << c.code << " value " << c.value;
}

class DisplayFormatTable : public ::testing::TestWithParam<FormatCase>
{
};

// Writes text only and does not override readValue, so it also serves below as a formatter that
// cannot read. The angle brackets tell its output from the parameter's own text.
class StubFormatter : public ParameterFormatter
{
public:
    juce::String formatValue (const Parameter& p) override { return "<" + p.getText() + ">"; }
};
} // namespace

TEST_P (DisplayFormatTable, RendersTheValue)
{
    const auto& c = GetParam();
    // Expected texts are decoded as UTF-8 because the micro sign is written in the table as the
    // two bytes c2 b5.
    EXPECT_EQ (display (c.code, c.value), juce::String::fromUTF8 (c.expected));
}

INSTANTIATE_TEST_SUITE_P (
    WorkedExamples, DisplayFormatTable,
    ::testing::Values (
        // 1 integer, 2 and 3 fixed without sign
        FormatCase{1, 12.7f, "12"}, FormatCase{1, -3.9f, "-3"}, FormatCase{2, 0.25f, "0.2"},
        FormatCase{2, -1.25f, "-1.2"}, FormatCase{3, 1.005f, "1.00"}, FormatCase{3, 7.0f, "7.00"},
        // 4 signed integer: sign from the float, digits from the integer
        FormatCase{4, 0.0f, "0"}, FormatCase{4, 0.4f, "+0"}, FormatCase{4, 12.5f, "+12"},
        FormatCase{4, -2.5f, "-2"},
        // 5 to 7 signed decimals
        FormatCase{5, 0.0f, "0"}, FormatCase{5, 0.04f, "+0.0"}, FormatCase{5, -1.25f, "-1.2"},
        FormatCase{5, 3.75f, "+3.8"}, FormatCase{6, 1.5f, "+1.50"}, FormatCase{6, -0.125f, "-0.12"},
        FormatCase{7, 2.0f, "+2.000"}, FormatCase{7, -0.0625f, "-0.062"},
        // 8 truncated to one decimal
        FormatCase{8, -0.05f, "0"}, FormatCase{8, 1.29f, "+1.2"}, FormatCase{8, -6.08f, "-6.0"},
        // 9 and 10 thousands without k
        FormatCase{9, 2500.0f, "2.5"}, FormatCase{9, 3000.0f, "3"}, FormatCase{9, 12345.0f, "12.3"},
        FormatCase{10, 12345.0f, "12.34"}, FormatCase{10, 2000.0f, "2"},
        // 11 integer or thousands with k
        FormatCase{11, 1500.0f, "1.5k"}, FormatCase{11, 999.9f, "999"}, FormatCase{11, 20000.0f, "20k"},
        FormatCase{11, -0.5f, "0"},
        // 12 and 13
        FormatCase{12, 2000.0f, "2k"}, FormatCase{12, 12345.0f, "12.3k"}, FormatCase{12, 999.0f, "999"},
        FormatCase{13, 12345.0f, "12.34k"}, FormatCase{13, 3000.0f, "3k"},
        // 14 to 16 significant places
        FormatCase{15, 1.2345f, "1.23"}, FormatCase{15, 12.345f, "12.3"}, FormatCase{15, 123.45f, "123"},
        FormatCase{15, 1234.5f, "1.23k"}, FormatCase{15, 12345.0f, "12.3k"}, FormatCase{14, 1.2345f, "1.2"},
        FormatCase{14, 12.345f, "12"}, FormatCase{14, 123.45f, "123"}, FormatCase{14, 1234.5f, "1.2k"},
        FormatCase{14, 12345.0f, "12.3k"}, FormatCase{16, 1.2345f, "1.234"}, FormatCase{16, 123.45f, "123.4"},
        FormatCase{16, 1234.5f, "1234"}, FormatCase{16, 12345.0f, "12.34k"},
        // the k forms scale by the number of integer digits
        FormatCase{14, 123456.0f, "123k"}, FormatCase{15, 123456.0f, "123k"},
        FormatCase{16, 123456.0f, "123.4k"}, FormatCase{14, 1234567.0f, "1234k"},
        FormatCase{15, -12345.0f, "-12.3k"},
        // 18 and 19 times
        FormatCase{18, 0.0015f, "1.50 milli "}, FormatCase{19, 0.0015f, "1.50 m"},
        FormatCase{18, 0.00002f, "20.0 micro "}, FormatCase{19, 0.00002f, "20.0 \xc2\xb5"},
        FormatCase{18, 5.0e-8f, "50.0 nano "}, FormatCase{19, 2.384185791015625e-7f, "238 n"},
        FormatCase{18, 2.5f, "2.50 "}, FormatCase{19, 250.0f, "250 "},
        // at and above 1000 seconds the text stays in seconds
        FormatCase{18, 2000.0f, "2000 "}, FormatCase{19, 5.0e6f, "5000000 "},
        // codes outside the table
        FormatCase{20, 1.0f, ""}, FormatCase{-1, 1.0f, ""}));

TEST (DisplayFormat, MicroSignIsTheUnicodeCharacter)
{
    // Compares with the code point itself, so a wrong byte sequence in the table above could not
    // hide an error.
    EXPECT_EQ (display (19, 0.00002f), juce::String ("20.0 ") + juce::String::charToString (0xb5));
}

TEST (DisplayFormat, UnitIsAppendedExceptForMinusInfinity)
{
    // The unit is appended as it stands, so a blank before it has to be part of the unit. It
    // follows the "k" directly, which turns 1500 with "Hz" into "1.5kHz".
    EXPECT_EQ (display (5, 1.0f, " dB"), "+1.0 dB");
    EXPECT_EQ (display (11, 1500.0f, "Hz"), "1.5kHz");
    EXPECT_EQ (display (18, 0.0015f, "s"), "1.50 milli s");
    // Position 0, the bottom of the range, is shown as minus infinity, and the unit is dropped
    // there.
    EXPECT_EQ (displayNormalised (8, 0.0f, " dB"), "-inf.");
    EXPECT_EQ (displayNormalised (8, 0.5f, " dB"), "+0.5 dB");
}

TEST (DisplayFormat, CrossfadeUsesTheNormalisedValue)
{
    // The second number is the position in percent and the first is what remains to 100: 0.3 gives
    // 30, and 100 - 30 = 70.
    EXPECT_EQ (displayNormalised (17, 0.3f, "%"), "70/30%");
    EXPECT_EQ (displayNormalised (17, 1.0f), "0/100");
    EXPECT_EQ (displayNormalised (17, 0.0f), "100/0");
}

TEST (DisplayFormat, CodeZeroUsesTheFormatterOrTextWithUnit)
{
    // No format is set, so code 0 applies: the plain text followed by the unit. Once a formatter
    // is set, its result is the whole text and the unit is not added.
    FloatParameter p (1, "p", 0.0f, 1.0f, 0.5f);
    p.setUnit (" x");
    EXPECT_EQ (p.getDisplayText(), "0.5 x");

    StubFormatter formatter;
    p.setFormatter (&formatter);
    EXPECT_EQ (p.getDisplayText(), "<0.5>");
}

TEST (DisplayFormat, WorksForEveryKind)
{
    IntParameter steps (1, "i", 0, 5000, 2500);
    steps.setDisplayFormat (9);
    EXPECT_EQ (steps.getDisplayText(), "2.5");

    BoolParameter toggle (2, "b", true);
    toggle.setDisplayFormat (4);
    EXPECT_EQ (toggle.getDisplayText(), "+1");

    EnumParameter quality (3, "e", "Draft;Normal;High;Ultra", "High");
    // "High" is item 2 of 0 to 3, so its position is 2 / 3 or 66.7 percent. The fraction is
    // dropped, giving 66 and 100 - 66 = 34.
    quality.setDisplayFormat (17);
    EXPECT_EQ (quality.getDisplayText(), "34/66");
}

TEST (DisplayFormat, NamesSelectCodesExactly)
{
    // The order is that of the codes, with code 1 at index 0. Moving an entry breaks the lookup in
    // both directions.
    const char* names[] = {
        "integer",         "decimal_nosign.1",    "decimal_nosign.2",    "decimal",
        "decimal.1",       "decimal.2",           "decimal.3",           "decimal.1-inf",
        "decimalKilo.1",   "decimalKilo.2",       "decimalOrKilo",       "decimalOrKilo.1",
        "decimalOrKilo.2", "significantPlaces.2", "significantPlaces.3", "significantPlaces.4",
        "crossfade",       "nanosMillis",         "nanosMillisShort"};
    for (int code = 1; code <= 19; ++code)
    {
        EXPECT_EQ (Parameter::getDisplayFormatCode (names[code - 1]), code);
        EXPECT_EQ (Parameter::getDisplayFormatName (code), names[code - 1]);
    }
    // An unknown name gives 0, the code without a numbered format. Letter case and a trailing
    // blank both count as differences.
    EXPECT_EQ (Parameter::getDisplayFormatCode ("Decimal"), 0);
    EXPECT_EQ (Parameter::getDisplayFormatCode (""), 0);
    EXPECT_EQ (Parameter::getDisplayFormatCode ("integer "), 0);
}

//==============================================================================
namespace
{
// A sweep of one format over a range: the value at each point is shown, the text read
// back, and a copy set to the value read must show the same text.
struct ReadBackSweep
{
    int code;
    float minimum, maximum;
    const char* unit;
};

void PrintTo (const ReadBackSweep& c, std::ostream* os)
{
    *os << "code " << c.code << " over " << c.minimum << " to " << c.maximum << " unit \"" << c.unit << "\"";
}

class DisplayFormatReadBack : public ::testing::TestWithParam<ReadBackSweep>
{
};

// Points across the range, crowded near the ends and near zero, where the formats change
// form (signs, "-inf.", "k", the steps of the time units).
std::vector<float> sweepPoints (float minimum, float maximum)
{
    // Each step adds an even point and one at the fourth power of t, which packs points towards
    // the minimum: t = 0.25 lands at about 0.004 of the range.
    std::vector<float> points;
    for (int i = 0; i <= 400; ++i)
    {
        const double t = (double)i / 400.0;
        points.push_back ((float)(minimum + (maximum - minimum) * t));
        points.push_back ((float)(minimum + (maximum - minimum) * t * t * t * t));
    }
    // These fixed points sit at changes of form and may lie outside the given range; the caller
    // has to skip those.
    for (float v : {0.0f, 0.04f, -0.04f, 0.4f, -0.4f, 999.0f, 999.9f, 1000.0f, 1234.5f, 0.0015f, 2.0e-5f})
        points.push_back (v);
    return points;
}
} // namespace

TEST_P (DisplayFormatReadBack, EveryShownTextReadsBackToItself)
{
    const auto& c = GetParam();

    for (float v : sweepPoints (c.minimum, c.maximum))
    {
        if (v < c.minimum || v > c.maximum)
            continue;

        FloatParameter p (1, "p", c.minimum, c.maximum, v);
        p.setUnit (juce::String::fromUTF8 (c.unit));
        p.setDisplayFormat (c.code);
        // Text is compared, not value, since a format may drop digits: 12.7 in code 1 shows "12",
        // reads back as 12 and shows "12" again.
        const auto shown = p.getDisplayText();

        const auto n = p.getNormalisedValueForDisplayText (shown);
        ASSERT_TRUE (n.has_value()) << "\"" << shown << "\" at " << v;

        // the way a host sets it: through the normalised value
        std::unique_ptr<Parameter> copy (p.clone (1, "p"));
        // The clone has to carry the unit and the format too, or its text could not match.
        copy->setNormalisedValue (*n, false);
        ASSERT_EQ (copy->getDisplayText(), shown) << "at " << v;
        EXPECT_EQ (p.getValue(), v) << "reading never moves the parameter";
    }
}

// Codes 1 to 19 each appear at least once, several with and without a unit or over a second range,
// because the reader must undo what the writer did in both. Code 9, for example, shows 2500 as
// "2.5", which has to read back as 2500.
INSTANTIATE_TEST_SUITE_P (
    EveryFormat, DisplayFormatReadBack,
    ::testing::Values (ReadBackSweep{1, -100.0f, 100.0f, ""}, ReadBackSweep{1, 0.0f, 20000.0f, " Hz"},
                       ReadBackSweep{2, -100.0f, 100.0f, "dB"}, ReadBackSweep{3, -10.0f, 10.0f, " ms"},
                       ReadBackSweep{4, -100.0f, 100.0f, ""}, ReadBackSweep{5, -60.0f, 60.0f, "dB"},
                       ReadBackSweep{6, -10.0f, 10.0f, " dB"}, ReadBackSweep{7, -1.0f, 1.0f, ""},
                       ReadBackSweep{8, -60.0f, 12.0f, " dB"}, ReadBackSweep{8, 0.0f, 100.0f, ""},
                       ReadBackSweep{9, 0.0f, 20000.0f, "Hz"}, ReadBackSweep{10, 0.0f, 20000.0f, ""},
                       ReadBackSweep{11, 0.0f, 20000.0f, "Hz"}, ReadBackSweep{11, -100.0f, 100.0f, ""},
                       ReadBackSweep{12, 0.0f, 20000.0f, " Hz"}, ReadBackSweep{13, 0.0f, 20000.0f, "Hz"},
                       ReadBackSweep{14, -20000.0f, 20000.0f, ""}, ReadBackSweep{14, 0.0f, 2.0f, "x"},
                       ReadBackSweep{15, 0.0f, 200000.0f, "Hz"}, ReadBackSweep{15, -2.0f, 2.0f, ""},
                       ReadBackSweep{16, 0.0f, 20000.0f, ""}, ReadBackSweep{16, -20.0f, 20.0f, " V"},
                       ReadBackSweep{17, 0.0f, 1.0f, ""}, ReadBackSweep{17, 0.0f, 1.0f, "%"},
                       ReadBackSweep{18, 0.0f, 2.0f, "s"}, ReadBackSweep{18, 0.0f, 0.002f, ""},
                       ReadBackSweep{19, 0.0f, 2.0f, "s"}, ReadBackSweep{19, 0.0f, 0.0001f, ""}));

TEST (DisplayFormatReadBackOfIntegers, StepsReadBackToTheirOwnText)
{
    // Several steps can share one text: code 14 shows 12345 as "12.3k", so the copy may land on
    // another step as long as it shows the same text.
    for (int code : {1, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17})
    {
        for (int i = -2000; i <= 20000; i += 7)
        {
            IntParameter p (1, "p", -2000, 20000, i);
            p.setDisplayFormat (code);
            const auto shown = p.getDisplayText();
            const auto n = p.getNormalisedValueForDisplayText (shown);
            ASSERT_TRUE (n.has_value()) << code << ": \"" << shown << "\"";

            // Starts at 0 and not at i, so the copy only shows the right text if the value read
            // back moved it there.
            IntParameter copy (1, "p", -2000, 20000, 0);
            copy.setDisplayFormat (code);
            copy.setNormalisedValue (*n, false);
            ASSERT_EQ (copy.getDisplayText(), shown) << "code " << code << " at " << i;
        }
    }
}

namespace
{
// What users type, and the text of the value it gives.
struct TypedCase
{
    int code;
    const char* unit;
    const char* typed;
    const char* shown; // empty: the text reads as nothing
};

void PrintTo (const TypedCase& c, std::ostream* os)
{
    *os << "code " << c.code << " typed \"" << c.typed << "\"";
}

class DisplayFormatTyped : public ::testing::TestWithParam<TypedCase>
{
};
} // namespace

TEST_P (DisplayFormatTyped, ReadsWhatUsersType)
{
    const auto& c = GetParam();
    // times down to nanoseconds need a range that starts at zero
    const bool time = c.code == 18 || c.code == 19;
    // Over -100000 to 100000 a normalised float near the middle has steps worth about 0.01, far
    // too coarse for nanoseconds. From 0 to 1000 a tiny time is a tiny normalised value, which a
    // float holds well. The start value of 50 differs from the results expected in the table, so a
    // copy that was never moved would fail.
    FloatParameter p (1, "p", time ? 0.0f : -100000.0f, time ? 1000.0f : 100000.0f, 50.0f);
    p.setUnit (juce::String::fromUTF8 (c.unit));
    p.setDisplayFormat (c.code);

    const auto n = p.getNormalisedValueForDisplayText (juce::String::fromUTF8 (c.typed));

    if (*c.shown == 0)
    {
        // The value is streamed only if the check fails, which is just when n holds one.
        EXPECT_FALSE (n.has_value()) << *n;
        return;
    }

    // Has to be an ASSERT, as the optional is read below and must not be empty.
    ASSERT_TRUE (n.has_value());
    std::unique_ptr<Parameter> copy (p.clone (1, "p"));
    copy->setNormalisedValue (*n, false);
    EXPECT_EQ (copy->getDisplayText(), juce::String::fromUTF8 (c.shown));
}

// The unit is optional but a wrong one rejects the text: with "dB" set, "12 Hz" reads as nothing.
// A letter that could be either is taken as the unit first, so "5 m" with unit "m" is 5 and not 5
// thousandths. In code 17 a lone "30" is the second number, while "70/" gives the first. Huge
// exponents end at 0 or at the limit of the range, here 100000.
INSTANTIATE_TEST_SUITE_P (
    Texts, DisplayFormatTyped,
    ::testing::Values (
        // numbers with and without their unit, in any letter case and with blanks
        TypedCase{5, "dB", "+12.5dB", "+12.5dB"}, TypedCase{5, "dB", " 12.5 DB ", "+12.5dB"},
        TypedCase{5, "dB", "-3", "-3.0dB"}, TypedCase{2, " ms", "7.25 MS", "7.2 ms"},
        TypedCase{1, "", "12", "12"}, TypedCase{1, "", "12.9", "12"}, TypedCase{4, "", "+7", "+7"},
        // the "k" of thousands
        TypedCase{11, "Hz", "1.5k", "1.5kHz"}, TypedCase{11, "Hz", "1.5 kHz", "1.5kHz"},
        TypedCase{12, "Hz", "12.3K", "12.3kHz"}, TypedCase{1, "", "2k", "2000"},
        TypedCase{9, "", "2.5k", "2.5"}, TypedCase{9, "", "2.5", "2.5"}, TypedCase{15, "", "1.23k", "1.23k"},
        // minus infinity where the format shows it
        TypedCase{8, " dB", "-inf", "-inf."}, TypedCase{8, " dB", "-Inf. dB", "-inf."},
        TypedCase{8, " dB", "-INFINITY", "-inf."}, TypedCase{5, "dB", "-inf", ""},
        // the crossfade's pair, its second number alone, or the first with the slash
        TypedCase{17, "", "70/30", "70/30"}, TypedCase{17, "", "30", "70/30"},
        TypedCase{17, "", "70/", "70/30"}, TypedCase{17, "%", "/25%", "75/25%"},
        TypedCase{17, "", "29", "71/29"},
        // times with the long and the short step names
        TypedCase{18, "s", "1.50 milli s", "1.50 milli s"}, TypedCase{19, "s", "1.5ms", "1.50 ms"},
        TypedCase{19, "s", "20 us", "20.0 \xc2\xb5s"}, TypedCase{19, "s", "20.0 \xc2\xb5s", "20.0 \xc2\xb5s"},
        TypedCase{18, "", "50 nano", "50.0 nano "}, TypedCase{19, "s", "3 s", "3.00 s"},
        TypedCase{19, "m", "5 m", "5.00 m"},
        // texts that read as nothing
        TypedCase{5, "dB", "loud", ""}, TypedCase{5, "dB", "12 Hz", ""}, TypedCase{11, "Hz", "1.5kk", ""},
        TypedCase{19, "s", "0.5 ks", "500 s"}, TypedCase{19, "s", "1.5 xs", ""}, TypedCase{17, "", "a/b", ""},
        TypedCase{1, "", "", ""}, TypedCase{1, "", "   ", ""}, TypedCase{1, "", ".", ""},
        TypedCase{1, "", "+", ""},
        // exponents beyond what an int holds, with fraction digits beside them
        TypedCase{1, "", "0.5e-99999999999", "0"}, TypedCase{1, "", "9.99e-2147483648", "0"},
        TypedCase{1, "", "0.25e99999999999", "100000"}));

TEST (DisplayTextReading, KindsReadTheirOwnWords)
{
    // The last item begins with a blank inside the list; the lookups below find it with and
    // without that blank.
    EnumParameter function (1, "f", "TANH;ATAN;Hard clip;Crossover;Asim. TANH; Mixed TANH/Clip", "TANH");
    // Six items give positions 0 / 5 to 5 / 5, so multiplying by 5 and rounding gives the item's
    // index; "0.25" becomes 1.25 and so item 1. -1 stands for a text that was not read.
    const auto itemAt = [&function] (const char* text) -> int
    {
        const auto n = function.getNormalisedValueForDisplayText (text);
        return n ? juce::roundToInt (*n * 5.0f) : -1;
    };
    EXPECT_EQ (itemAt (" Mixed TANH/Clip"), 5);
    EXPECT_EQ (itemAt ("mixed tanh/clip"), 5);
    EXPECT_EQ (itemAt ("  HARD CLIP  "), 2);
    EXPECT_EQ (itemAt ("0.25"), 1) << "a plain number is a normalised value, as in stored texts";
    EXPECT_EQ (itemAt ("Hardclip"), -1);
    // The lookups above only answer a question; the parameter itself still holds its first item.
    EXPECT_EQ (function.getIntValue(), 0);

    StateParameter limiter (2, "l", "Off");
    LogicParameter logic (3, "g", "0");
    AnswerParameter answer (4, "a", "no");
    BoolParameter plain (5, "b", false);
    for (Parameter* p : std::initializer_list<Parameter*>{&limiter, &logic, &answer, &plain})
    {
        // Here the four kinds accept the same words in any of these letter cases, unlike
        // setValueFromText, where the plain kind reads "On" as false. An unknown word gives no
        // value at all instead of false.
        for (const char* on : {"On", "on", " ON ", "true", "Yes", "1", "0.75"})
            EXPECT_EQ (p->getNormalisedValueForDisplayText (on), std::optional<float> (1.0f)) << on;
        for (const char* off : {"Off", "OFF", "false", "no", "0", "0.25"})
            EXPECT_EQ (p->getNormalisedValueForDisplayText (off), std::optional<float> (0.0f)) << off;
        EXPECT_FALSE (p->getNormalisedValueForDisplayText ("maybe").has_value());
    }

    NoteParameter note (6, "n", "C-5");
    // The number is 12 times the octave plus the step within it: "c#5" is 5 * 12 + 1 = 61 and
    // "A-4" is 4 * 12 + 9 = 57. The dash only fills the place of the sharp and is not a minus.
    EXPECT_EQ (note.getNormalisedValueForDisplayText ("c#5"), std::optional<float> (61.0f / 127.0f));
    EXPECT_EQ (note.getNormalisedValueForDisplayText ("A-4"), std::optional<float> (57.0f / 127.0f));
    EXPECT_FALSE (note.getNormalisedValueForDisplayText ("X-4").has_value());

    IntParameter steps (7, "i", 0, 10, 3);
    steps.setUnit (" st");
    EXPECT_EQ (steps.getNormalisedValueForDisplayText ("7 st"), std::optional<float> (0.7f));
    EXPECT_EQ (steps.getNormalisedValueForDisplayText ("70"), std::optional<float> (1.0f)) << "clamped";
}

TEST (DisplayTextReading, TheFormatterReadsFirstAndTheOwnTextAfterIt)
{
    // reads "<n>" as n; anything else it leaves to the parameter
    struct Reading : StubFormatter
    {
        std::optional<float> readValue (const Parameter&, const juce::String& text) override
        {
            // Both brackets are required, so a lone "<" is passed on, and the parameter's own
            // reading then rejects it as well.
            if (text.startsWithChar ('<') && text.endsWithChar ('>'))
                return (float)text.substring (1, text.length() - 1).getDoubleValue();
            return std::nullopt;
        }
    } reading;

    FloatParameter p (1, "p", 0.0f, 10.0f, 5.0f);
    p.setFormatter (&reading);
    // The formatter's result is taken as a normalised value and used as it is. The parameter's own
    // reading below takes a value in its range instead, so 2.5 of 0 to 10 also gives 0.25.
    EXPECT_EQ (p.getNormalisedValueForDisplayText ("<0.25>"), std::optional<float> (0.25f));
    EXPECT_EQ (p.getNormalisedValueForDisplayText ("2.5"), std::optional<float> (0.25f));
    EXPECT_FALSE (p.getNormalisedValueForDisplayText ("<").has_value());

    // a formatter that reads nothing leaves the parameter's own text
    StubFormatter writingOnly;
    // The own reading has to step in here: 7.5 of 0 to 10 gives 0.75.
    p.setFormatter (&writingOnly);
    EXPECT_EQ (p.getNormalisedValueForDisplayText ("7.5"), std::optional<float> (0.75f));

    // the formatter is display format 0's alone
    p.setFormatter (&reading);
    // With a numbered format the formatter is not asked, although it is still set, and the
    // bracketed text means nothing to the format.
    p.setDisplayFormat (5);
    EXPECT_FALSE (p.getNormalisedValueForDisplayText ("<0.25>").has_value());
}
