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

void PrintTo (const FormatCase& c, std::ostream* os)
{
    *os << "code " << c.code << " value " << c.value;
}

class DisplayFormatTable : public ::testing::TestWithParam<FormatCase>
{
};

class StubFormatter : public ParameterFormatter
{
public:
    juce::String formatValue (const Parameter& p) override { return "<" + p.getText() + ">"; }
};
} // namespace

TEST_P (DisplayFormatTable, RendersTheValue)
{
    const auto& c = GetParam();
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
    EXPECT_EQ (display (19, 0.00002f), juce::String ("20.0 ") + juce::String::charToString (0xb5));
}

TEST (DisplayFormat, UnitIsAppendedExceptForMinusInfinity)
{
    EXPECT_EQ (display (5, 1.0f, " dB"), "+1.0 dB");
    EXPECT_EQ (display (11, 1500.0f, "Hz"), "1.5kHz");
    EXPECT_EQ (display (18, 0.0015f, "s"), "1.50 milli s");
    EXPECT_EQ (displayNormalised (8, 0.0f, " dB"), "-inf.");
    EXPECT_EQ (displayNormalised (8, 0.5f, " dB"), "+0.5 dB");
}

TEST (DisplayFormat, CrossfadeUsesTheNormalisedValue)
{
    EXPECT_EQ (displayNormalised (17, 0.3f, "%"), "70/30%");
    EXPECT_EQ (displayNormalised (17, 1.0f), "0/100");
    EXPECT_EQ (displayNormalised (17, 0.0f), "100/0");
}

TEST (DisplayFormat, CodeZeroUsesTheFormatterOrTextWithUnit)
{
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
    quality.setDisplayFormat (17);
    EXPECT_EQ (quality.getDisplayText(), "34/66");
}

TEST (DisplayFormat, NamesSelectCodesExactly)
{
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
    EXPECT_EQ (Parameter::getDisplayFormatCode ("Decimal"), 0);
    EXPECT_EQ (Parameter::getDisplayFormatCode (""), 0);
    EXPECT_EQ (Parameter::getDisplayFormatCode ("integer "), 0);
}
