#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Pieces for reading back what the display texts show: a number at the start of a text,
    the unit label after it, the "k" of thousands and the word for minus infinity. Letter
    case and blanks around the pieces do not matter, and every number reads the same in
    every C locale. */
namespace DisplayTextReader
{
struct Number
{
    double value = 0.0;
    double lastDigit = 1.0; // the place value of the last digit written: 0.01 for "1.25"
    int writtenSign = 0;    // +1 or -1 when the text carries a sign, else 0
    int fractionDigits = 0; // digits written after the point
    bool thousands = false; // a "k" followed the number and is counted in
    juce::String rest;      // what follows the number, without surrounding blanks

    /** The value, except that a zero written with a sign ("+0.0", shown for a value just
        above zero) is read as a third of its last digit on that side. */
    double signedValue() const noexcept
    {
        return value == 0.0 && writtenSign != 0 ? writtenSign * 0.3 * lastDigit : value;
    }
};

/** The decimal number the text starts with (blanks skipped, an optional sign, digits with
    an optional point and exponent) and what follows it; nothing when it starts with none. */
std::optional<Number> readLeadingNumber (const juce::String& text);

/** Whether the text is empty or the unit label, ignoring letter case and blanks. */
bool isUnitOrNothing (const juce::String& text, const juce::String& unit);

/** A number followed by nothing but the unit label (which may be left out). With
    thousands, a "k" between the two multiplies the number (and its last digit) by 1000. */
std::optional<Number> readNumberWithUnit (const juce::String& text, const juce::String& unit,
                                          bool thousands = true);

/** The text without a unit label at its end (letter case ignored) and without the blanks
    around what is left; the trimmed text itself when it does not end with the unit. */
juce::String beforeUnit (const juce::String& text, const juce::String& unit);

/** Whether the text is minus infinity as displays write it ("-inf", "-Inf.", "-infinity"),
    followed by nothing but the unit label. */
bool isMinusInfinity (const juce::String& text, const juce::String& unit);
} // namespace DisplayTextReader
