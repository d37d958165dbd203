/*
 * Checks how numbers become text and text becomes numbers: the six-digit, shortest and fixed
 * writers, then the readers, which stop at the first character that cannot continue the number.
 * Most tests walk a table of inputs and expected results and stream the input, so a failure names
 * its row. Together the tables pin the edge rules: numbers out of range saturate, and text without
 * a leading number reads as zero. The last test changes the C locale of the whole process, so it
 * has to put it back before it ends.
 */
#include "parameters/FloatParameter.h"
#include "parameters/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

TEST (NumberText, GeneralNotationWithSixDigits)
{
    // The rows sit on both sides of each switch of notation: 123456 still fits six digits, while
    // 1234567 is rounded to 1.23457e+06; 0.0001 stays plain, while 5e-05 takes an exponent.
    // Negative zero keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},
        {1.0, "1"},
        {(double)0.3f, "0.3"},
        {20000.0, "20000"},
        {1500000.0, "1.5e+06"},
        {5e-05, "5e-05"},
        {0.0001, "0.0001"},
        {-12.25, "-12.25"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        {0.0, "0"},
        {-0.0, "-0"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ (NumberText::general (value), text) << value;
}

// What presets and states store: every float reads back as itself, in as few digits as
// that takes, so texts of six digits or fewer stay as they were.
TEST (NumberText, ShortestTextReadsBackAsTheSameFloat)
{
    // 2/48 has no shorter text that reads back as the same float, so it needs eight significant
    // digits, while 0.3f gets by with one.
    const std::pair<float, const char*> cases[] = {
        {0.3f, "0.3"},
        {0.9f, "0.9"},
        {2.0f / 48.0f, "0.041666668"},
        {0.040625f, "0.040625"},
        {1500000.0f, "1.5e+06"},
        {0.0f, "0"},
        {1.0f, "1"},
        {-320.0f, "-320"},
        {0.505f, "0.505"},
        {0.0879999f, "0.0879999"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ (NumberText::shortest (value), text) << value;

    // Every float from 0 to 1 apart by a few ulps, and every power of two across the range.
    for (float x = 0.0f; x <= 1.0f; x = std::nextafter (x + x * 3.0e-5f, 2.0f))
        ASSERT_EQ (NumberText::readFloat (NumberText::shortest (x)), x) << NumberText::shortest (x);
    // -126 and 127 are the lowest and highest exponents of normal floats. The neighbour just below
    // each power is tested too, because float spacing halves there; below 2^-126 that neighbour is
    // subnormal.
    for (int e = -126; e <= 127; ++e)
        for (const float x : {std::ldexp (1.0f, e), std::nextafter (std::ldexp (1.0f, e), 0.0f)})
            ASSERT_EQ (NumberText::readFloat (NumberText::shortest (x)), x) << NumberText::shortest (x);
    // Nine significant digits are enough to identify any float, so "0." plus nine digits gives the
    // limit of 11 characters.
    EXPECT_LE (NumberText::shortest (std::nextafter (0.3f, 1.0f)).length(), 11);
}

TEST (NumberText, FixedNotationRoundsTiesToEven)
{
    // -1.25, 0.125 and 2.5 are exact in binary and therefore true ties, which go to the even
    // digit: 0.125 becomes 0.12, not 0.13.
    EXPECT_EQ (NumberText::fixed (-1.25, 1), "-1.2");
    EXPECT_EQ (NumberText::fixed (0.125, 2), "0.12");
    EXPECT_EQ (NumberText::fixed (2.5, 0), "2");
    EXPECT_EQ (NumberText::fixed (1.0, 3), "1.000");
    // Not a tie: 1.005f is really about 1.004999995, so it rounds down.
    EXPECT_EQ (NumberText::fixed ((double)1.005f, 2), "1.00");
}

TEST (NumberText, ReadsTheLongestLeadingDecimalNumber)
{
    // An exponent counts only if digits follow it, so "7e+" reads as 7. Hexadecimal, "inf" and
    // "nan" are not recognised: "0x10" stops at the x and gives 0. Leading blanks are skipped, and
    // a comma ends the number.
    const std::pair<const char*, double> cases[] = {
        {"5e-05", 5e-05},
        {"1.5e+06", 1.5e6},
        {"  -2.5dB", -2.5},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"7e", 7.0},
        {"7e+", 7.0},
        {"1E3x", 1000.0},
        {"abc", 0.0},
        {"", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x10", 0.0},
        {"12,5", 12.0},
        {"\t\n 4", 4.0},
        {"1e999", std::numeric_limits<double>::max()},
        {"1e-999", 0.0},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ (NumberText::readDecimal (text), value) << text;
}

// A stored number too large for a double is none that a value of ours ever wrote.
TEST (NumberText, TellsNumbersBeyondADouble)
{
    // The size has to be judged from digits and exponent together. A 1 with 400 zeros and e-95 is
    // 1e305 and fits, but with e-5 it is 1e395 and does not; 0.0001e313 is 1e309, also too large.
    // Numbers too small for a double do not count as beyond it.
    const std::vector<std::pair<std::string, bool>> cases{
        {"1e308", false},
        {"1.7976931348623157e308", false},
        {"1e309", true},
        {"-1e309", true},
        {"  1e400dB", true},
        {"1" + std::string (309, '0'), true},
        {"1" + std::string (400, '0') + "e-95", false},
        {"1" + std::string (400, '0') + "e-5", true},
        {"0.0001e312", false},
        {"0.0001e313", true},
        {"1e-999", false},
        {"-1e-999", false},
        {"nonsense", false},
        {"", false},
    };
    for (const auto& [text, beyond] : cases)
        EXPECT_EQ (NumberText::isBeyondDouble (juce::String (text)), beyond) << text;

    // Whichever way it is written, a huge number saturates, and a tiny one is zero.
    EXPECT_EQ (NumberText::readDecimal ("1" + juce::String::repeatedString ("0", 400) + "e-5"),
               std::numeric_limits<double>::max());
    // This is 1e-336, below the smallest subnormal double of about 4.9e-324.
    EXPECT_EQ (NumberText::readDecimal ("0.000001e-330"), 0.0);
}

TEST (NumberText, ReadsFloatsSaturatedToTheFloatRange)
{
    // 1e39 fits a double but not a float, and 1e400 fits neither; both must end at the largest
    // float rather than at infinity.
    constexpr auto largest = std::numeric_limits<float>::max();
    const std::vector<std::pair<const char*, float>> cases{
        {"2.5", 2.5f},        {"1e39", largest},   {"-1e39", -largest}, {"1e400", largest},
        {"-1e400", -largest}, {"3.4e38", 3.4e38f}, {"1e-50", 0.0f},     {"nonsense", 0.0f},
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (NumberText::readFloat (text), value) << text;
}

TEST (NumberText, ReadsTheLeadingInteger)
{
    // The fraction is cut off, not rounded, so "3.9" gives 3. A sign must touch its digits, which
    // is why "- 1" gives 0.
    const std::pair<const char*, juce::int64> cases[] = {
        {"42", 42},
        {" -17x", -17},
        {"+8", 8},
        {"3.9", 3},
        {"x1", 0},
        {"", 0},
        {"- 1", 0},
        {"99999999999999999999", std::numeric_limits<juce::int64>::max()},
        {"-99999999999999999999", std::numeric_limits<juce::int64>::min()},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ (NumberText::readInteger (text), value) << text;

    // 4294967296 is 2^32, whose low 32 bits are all zero: plain narrowing to int would give 0
    // instead of the maximum.
    EXPECT_EQ (NumberText::readInt ("4294967296"), std::numeric_limits<int>::max());
    EXPECT_EQ (NumberText::readInt ("-2147483648"), std::numeric_limits<int>::min());
}

// Under a locale whose decimal separator is a comma, texts are written and read as in C.
TEST (NumberText, IndependentOfTheCLocale)
{
    const auto folder = juce::File::createTempFile ("locales");
    ASSERT_TRUE (folder.createDirectory());
    const auto command = "localedef -i de_DE -f UTF-8 '" +
                         folder.getChildFile ("de_DE.UTF-8").getFullPathName() + "' >/dev/null 2>&1";
    // Building the locale depends on the system's tools and locale sources, so a failure here
    // skips the test instead of failing it.
    if (std::system (command.toRawUTF8()) != 0)
    {
        folder.deleteRecursively();
        GTEST_SKIP() << "localedef cannot build a comma locale here";
    }

    ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
    const char* set = std::setlocale (LC_ALL, "de_DE.UTF-8");
    if (set == nullptr)
    {
        ::unsetenv ("LOCPATH");
        folder.deleteRecursively();
        GTEST_SKIP() << "comma locale not available";
    }

    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%g", 1.5);
    const juce::String cFormatted (buffer);

    // Everything is computed while the comma locale is active and compared only after the C locale
    // is back, so the checks themselves run under normal conditions.
    const auto written = NumberText::general (1.5);
    const auto fixed = NumberText::fixed (0.25, 2);
    const auto read = NumberText::readDecimal ("2.75");
    FloatParameter p (1, "p", 0.0f, 10.0f, 0.0f);
    p.setValueFromText ("3.5", false);
    const auto text = p.getText();

    std::setlocale (LC_ALL, "C");
    ::unsetenv ("LOCPATH");
    folder.deleteRecursively();

    EXPECT_EQ (cFormatted, "1,5"); // the locale really was in effect
    EXPECT_EQ (written, "1.5");
    EXPECT_EQ (fixed, "0.25");
    EXPECT_EQ (read, 2.75);
    EXPECT_EQ (p.getValue(), 3.5f);
    EXPECT_EQ (text, "3.5");
}
