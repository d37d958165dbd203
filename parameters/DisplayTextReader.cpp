/*
 * Turns the texts that parameters display back into numbers, taking a string apart from left to
 * right. readLeadingNumber scans the number by hand, so it knows where the number ends and what
 * its last digit is worth; readNumberWithUnit then accepts or refuses what follows it. A text that
 * does not fit gives an empty optional or false. Nothing is kept between calls.
 */
#include "parameters/DisplayTextReader.h"

#include "parameters/NumberText.h"

#include <cmath>
#include <cstring>

namespace DisplayTextReader
{
namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

juce::String withoutBlanks (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n");
}
} // namespace

std::optional<Number> readLeadingNumber (const juce::String& text)
{
    // This string must outlive the scan, since t points into its storage. The terminating zero is
    // no digit, sign or letter, so the loops below stop at the end.
    const auto trimmed = text.trimStart();
    // Indexed as UTF-32, where the n-th character is found at once, not counted from the start.
    const auto t = trimmed.toUTF32();
    int i = 0;
    int sign = 0;

    if (t[i] == '+' || t[i] == '-')
        sign = t[i++] == '+' ? 1 : -1;

    int digits = 0, fraction = 0;

    while (isDigit (t[i]))
    {
        ++i;
        ++digits;
    }

    if (t[i] == '.')
    {
        int after = i + 1;

        while (isDigit (t[after]))
        {
            ++after;
            ++fraction;
        }

        // "5." is a number, "." alone is not
        if (digits + fraction > 0)
            i = after;
    }

    if (digits + fraction == 0)
        return std::nullopt;

    int exponent = 0;

    if (t[i] == 'e' || t[i] == 'E')
    {
        int after = i + 1;

        if (t[after] == '+' || t[after] == '-')
            ++after;

        // An "e" counts as an exponent only with a digit behind it; in "5em" the scan stays at the
        // "e" and "em" becomes the rest.
        if (isDigit (t[after]))
        {
            while (isDigit (t[after]))
                ++after;
            exponent = NumberText::readInt (trimmed.substring (i + 1, after));
            i = after;
        }
    }

    // Example: "1.25e-3" has two fraction digits and the exponent -3, so lastDigit is 10^(-3 - 2)
    // = 0.00001.
    Number number;
    number.value = NumberText::readDecimal (trimmed.substring (0, i));
    // the exponent saturates at the int range, so the step is worked out in a wider type
    number.lastDigit = std::pow (10.0, (double)juce::jlimit (-400LL, 400LL, (long long)exponent - fraction));
    number.writtenSign = sign;
    number.fractionDigits = fraction;
    number.rest = trimmed.substring (i).trim();
    return number;
}

bool isUnitOrNothing (const juce::String& text, const juce::String& unit)
{
    const auto given = withoutBlanks (text);
    return given.isEmpty() || given.equalsIgnoreCase (withoutBlanks (unit));
}

std::optional<Number> readNumberWithUnit (const juce::String& text, const juce::String& unit, bool thousands)
{
    auto number = readLeadingNumber (text);

    if (!number)
        return std::nullopt;

    const auto rest = number->rest;
    number->rest = {};

    if (isUnitOrNothing (rest, unit))
        return number;

    // A unit that itself starts with "k" ("kg") is taken whole above.
    if (thousands && (rest.startsWithChar ('k') || rest.startsWithChar ('K')) &&
        isUnitOrNothing (rest.substring (1), unit))
    {
        number->value *= 1000.0;
        number->lastDigit *= 1000.0;
        number->thousands = true;
        return number;
    }

    return std::nullopt;
}

juce::String beforeUnit (const juce::String& text, const juce::String& unit)
{
    const auto t = text.trim();
    const auto u = unit.trim();

    // The length test keeps a text that is nothing but the unit: "dB" with the unit "dB" comes
    // back as "dB", not empty.
    if (u.isNotEmpty() && t.length() > u.length() && t.endsWithIgnoreCase (u))
        return t.dropLastCharacters (u.length()).trim();

    return t;
}

bool isMinusInfinity (const juce::String& text, const juce::String& unit)
{
    auto t = text.trim();

    if (!t.startsWithChar ('-'))
        return false;

    t = t.substring (1).trimStart();

    // Longest word first: if "inf" were tried before it, "-infinity" would leave "inity", which is
    // no unit.
    for (const char* word : {"infinity", "inf.", "inf"})
        if (t.startsWithIgnoreCase (word))
            return isUnitOrNothing (t.substring ((int)std::strlen (word)), unit);

    return false;
}
} // namespace DisplayTextReader
