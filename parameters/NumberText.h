#pragma once

#include <juce_core/juce_core.h>

/** Number texts that do not depend on the C locale: what parameters store in presets and
    documents must read back the same on every machine. */
namespace NumberText
{
/** General notation with the given significant digits, as printf's %g ("1.5e+06", "0.3"). */
juce::String general (double value, int significantDigits = 6);
/** General notation with the fewest significant digits (nine at most) that read back as
    the same float: 0.3f gives "0.3", 2.0f / 48 gives "0.041666668". */
juce::String shortest (float value);
/** Fixed notation with exactly the given decimals, correctly rounded (ties to even). */
juce::String fixed (double value, int decimals);
/** The longest leading decimal number (blanks skipped, sign, fraction, exponent); 0 when none. */
double readDecimal (const juce::String& text);
/** True when the text's leading decimal number is too large for a double (readDecimal
    then gives the largest double): a stored text that no value of ours ever gives. */
bool isBeyondDouble (const juce::String& text);
/** readDecimal limited to the float range: a number beyond it gives the largest float of
    its sign, never infinity. */
float readFloat (const juce::String& text);
/** The leading integer (blanks skipped, optional sign), saturated to 64 bits; 0 when none. */
juce::int64 readInteger (const juce::String& text);
/** The leading integer saturated to the int range. */
int readInt (const juce::String& text);
} // namespace NumberText
