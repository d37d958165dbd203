/*
 * Turns numbers into text with std::to_chars and back with std::from_chars. The decimal readers
 * share one scanner that copies the leading number into a plain ASCII string before converting it,
 * while the integer readers add up the digits themselves, so large integers lose no precision in a
 * double. Text that doesn't fit gives zero or a saturated value instead of an error. No state is
 * kept between calls.
 */
#include "parameters/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace NumberText
{
namespace
{
juce::String fromChars (double value, std::chars_format format, int precision)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    // Big enough for any double in fixed notation with the decimals asked for here.
    char buffer[400];
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    // The largest doubles have 309 integer digits, which leaves room for 89 decimals beside the
    // sign and point; a text that overruns the buffer comes back empty.
    if (result.ec != std::errc())
        return {};
    // to_chars writes no terminating zero, so the length must be passed.
    return juce::String (buffer, (size_t)(result.ptr - buffer));
}

// ASCII digits only, which keeps the casts to char in the scanner lossless.
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

struct DecimalReading
{
    double value = 0.0;
    bool beyondDouble = false;
};

DecimalReading readDecimalChecked (const juce::String& text);

// Skips blanks the way the C library does (space, tab, line ends, vertical tab, form feed).
juce::String::CharPointerType skipBlanks (juce::String::CharPointerType p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    return p;
}
} // namespace

juce::String general (double value, int significantDigits)
{
    // A negative precision would mean the default of six digits, so counts below 1 become 1.
    return fromChars (value, std::chars_format::general, juce::jmax (1, significantDigits));
}

juce::String shortest (float value)
{
    if (!std::isfinite (value))
        return fromChars (value, std::chars_format::general, 6);

    char buffer[64];
    // The value must stay a float here: widened to double, 0.3f would come out as
    // 0.30000001192092896.
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general);
    if (result.ec != std::errc())
        return {};
    return juce::String (buffer, (size_t)(result.ptr - buffer));
}

juce::String fixed (double value, int decimals)
{
    return fromChars (value, std::chars_format::fixed, juce::jmax (0, decimals));
}

double readDecimal (const juce::String& text)
{
    return readDecimalChecked (text).value;
}

bool isBeyondDouble (const juce::String& text)
{
    return readDecimalChecked (text).beyondDouble;
}

namespace
{
DecimalReading readDecimalChecked (const juce::String& text)
{
    auto p = skipBlanks (text.getCharPointer());

    // Collect the longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    std::string number;
    if (*p == '+' || *p == '-')
    {
        // from_chars rejects a leading plus, so only a minus is copied.
        if (*p == '-')
            number += '-';
        ++p;
    }

    int mantissaDigits = 0;
    while (isDigit (*p))
    {
        number += (char)*p++;
        ++mantissaDigits;
    }
    if (*p == '.')
    {
        auto afterPoint = p + 1;
        int fractionDigits = 0;
        std::string fraction;
        while (isDigit (*afterPoint))
        {
            fraction += (char)*afterPoint++;
            ++fractionDigits;
        }
        // A point counts only with a digit on either side: "5." and ".5" are numbers, a lone "."
        // is not.
        if (mantissaDigits + fractionDigits > 0)
        {
            if (fractionDigits > 0)
                number += "." + fraction;
            mantissaDigits += fractionDigits;
            p = afterPoint;
        }
    }
    if (mantissaDigits == 0)
        return {};

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-')
            exponent += (char)*q++;
        // The exponent is added only once a digit follows, so "2em" still reads as 2.
        if (isDigit (*q))
        {
            while (isDigit (*q))
                exponent += (char)*q++;
            number += exponent;
        }
    }

    double result = 0.0;
    auto parsed = std::from_chars (number.data(), number.data() + number.size(), result);
    if (parsed.ec == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: saturate like strtod does. Which one it is
        // follows from the decimal order of the first significant digit and the exponent.
        const bool negative = number[0] == '-';
        const auto e = number.find ('e');
        const auto mantissa = number.substr (
            negative ? 1 : 0, e == std::string::npos ? std::string::npos : e - (negative ? 1 : 0));
        const auto point = juce::jmin (mantissa.find ('.'), mantissa.size());
        const auto first = mantissa.find_first_of ("123456789");
        // Power of ten of the first nonzero digit: "123" gives 3 - 0 - 1 = 2, "0.05" gives -(3 -
        // 1) = -2.
        const long long order = first < point ? (long long)(point - first) - 1 : -(long long)(first - point);
        // Digits stop being added once the exponent reaches 100000000, so a very long one can't
        // overflow.
        long long exponent = 0;
        if (e != std::string::npos)
            for (size_t i = e + 1; i < number.size(); ++i)
                if (isDigit ((juce::juce_wchar)number[i]) && exponent < 100000000)
                    exponent = exponent * 10 + (number[i] - '0');
        if (e != std::string::npos && number[e + 1] == '-')
            exponent = -exponent;
        // from_chars reports both ends of the range with the same error, and the sign of the sum
        // tells them apart: "1e400" gives 400, "0.05e-400" gives -402.
        const bool tiny = order + exponent < 0;
        if (tiny)
            return {negative ? -0.0 : 0.0, false};
        return {negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max(), true};
    }
    return {parsed.ec == std::errc() ? result : 0.0, false};
}
} // namespace

float readFloat (const juce::String& text)
{
    constexpr auto largest = (double)std::numeric_limits<float>::max();
    // Limiting comes before the cast, so "1e39" becomes the largest float.
    return (float)juce::jlimit (-largest, largest, readDecimal (text));
}

juce::int64 readInteger (const juce::String& text)
{
    auto p = skipBlanks (text.getCharPointer());
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr auto limit = std::numeric_limits<juce::int64>::max();
    juce::uint64 magnitude = 0;
    bool saturated = false;
    while (isDigit (*p))
    {
        const auto digit = (juce::uint64) (*p++ - '0');
        // Tested before multiplying: after 922337203685477580 a 7 still fits and gives the limit
        // exactly, while an 8 saturates. The flag then decides the result, whatever digits follow.
        if (magnitude > ((juce::uint64)limit - digit) / 10)
            saturated = true;
        else
            magnitude = magnitude * 10 + digit;
    }

    // The 64-bit minimum has a magnitude one above the limit, so it arrives here too and still
    // reads exactly.
    if (saturated)
        return negative ? std::numeric_limits<juce::int64>::min() : limit;
    return negative ? -(juce::int64)magnitude : (juce::int64)magnitude;
}

int readInt (const juce::String& text)
{
    const auto v = readInteger (text);
    // Clamped while still 64 bits wide: "3000000000" gives 2147483647, where a bare cast would
    // turn negative.
    return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(),
                              (juce::int64)std::numeric_limits<int>::max(), v);
}
} // namespace NumberText
