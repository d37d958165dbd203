/*
 * Holds a float as a pair, the plain value and its position from 0 to 1, and keeps both within
 * their limits. Setters turn their input into such a pair and end in store, which decides whether
 * anything changed and whether to notify. The virtual fromNormalised and toNormalised carry the
 * curve, linear in the base class and replaced in the subtypes. A base constructor cannot reach a
 * subtype's curve, so each subtype recomputes the position in its own constructor body.
 */
#include "parameters/FloatParameter.h"

#include "parameters/NumberText.h"

#include <cmath>
#include <limits>

namespace
{
// What a setter stores for a non-finite argument: never let NaN or infinity reach the DSP.
bool isUsable (float x) noexcept
{
    return std::isfinite (x);
}
} // namespace

float FloatParameter::clamp01 (float x) noexcept
{
    if (!(x >= 0.0f)) // also NaN
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

float FloatParameter::clampRange (float x) const noexcept
{
    if (!(x >= minimum)) // also NaN
        return minimum;
    return x < maximum ? x : maximum;
}

// Members are initialised in the order the class declares them, and clampRange reads both bounds,
// so minimum and maximum must stay declared before value.
FloatParameter::FloatParameter (int newId, const juce::String& newName, float a, float b, float initialValue)
    : Parameter (newId, newName)
    , minimum (juce::jmin (a, b))
    , maximum (juce::jmax (a, b))
    , value (clampRange (isUsable (initialValue) ? initialValue : minimum))
    , normalised (0.0f)
{
    // Linear here: a subtype's curve does not exist yet.
    normalised.store (clamp01 (FloatParameter::toNormalised (value.load())));
}

// Copies the position as it is: recomputing it here would use the linear curve even when a subtype
// is being built.
FloatParameter::FloatParameter (const FloatParameter& other, int newId, const juce::String& newName)
    : Parameter (other, newId, newName)
    , minimum (other.minimum)
    , maximum (other.maximum)
    , value (other.value.load())
    , normalised (other.normalised.load())
{
}

Parameter* FloatParameter::clone (int newId, const juce::String& newName) const
{
    return new FloatParameter (*this, newId, newName);
}

void FloatParameter::resetNormalisedFromValue()
{
    normalised.store (clamp01 (toNormalised (value.load())));
}

int FloatParameter::getIntValue() const
{
    // Truncates towards zero, so -2.7 gives -2. The limit is applied in double, which holds both
    // int bounds exactly, because converting a number beyond them to int is undefined.
    const double v = std::trunc ((double)value.load());
    return (int)juce::jlimit ((double)std::numeric_limits<int>::min(),
                              (double)std::numeric_limits<int>::max(), v);
}

juce::String FloatParameter::getText() const
{
    return NumberText::general (value.load());
}

juce::String FloatParameter::getStoredText() const
{
    // Six digits would move some values to a neighbour; up to nine tell every float apart.
    return NumberText::shortest (value.load());
}

float FloatParameter::fromNormalised (float n) const
{
    return (float)((double)minimum + ((double)maximum - (double)minimum) * (double)n);
}

float FloatParameter::toNormalised (float v) const
{
    const double span = (double)maximum - (double)minimum;
    if (span == 0.0)
        return 0.0f;
    return (float)(((double)v - (double)minimum) / span);
}

void FloatParameter::store (float v, float n, bool notify)
{
    // The plain value alone decides: an equal one leaves the position as it was and notifies
    // nobody. Notification comes last, so that whoever reacts to it finds both the new value and
    // the new position.
    if (value.exchange (v) == v)
        return;
    normalised.exchange (n);
    if (notify)
        notifyValueChanged();
}

void FloatParameter::setValue (float newValue, bool notify)
{
    // Both infinities go to the minimum, as NaN does; +infinity is not taken to the maximum.
    const float v = isUsable (newValue) ? clampRange (newValue) : minimum;
    store (v, clamp01 (toNormalised (v)), notify);
}

void FloatParameter::setNormalisedValue (float newNormalised, bool notify)
{
    const float n = isUsable (newNormalised) ? clamp01 (newNormalised) : 0.0f;
    // n is stored as given, not recomputed from the clamped value, so with bounds narrower than
    // the curve it can differ from toNormalised of the stored value.
    store (clampRange (fromNormalised (n)), n, notify);
}

void FloatParameter::setIntValue (int newValue, bool notify)
{
    setValue ((float)newValue, notify);
}

void FloatParameter::setBoolValue (bool newValue, bool notify)
{
    store (newValue ? maximum : minimum, newValue ? 1.0f : 0.0f, notify);
}

void FloatParameter::setValueFromText (const juce::String& text, bool notify)
{
    setValue (NumberText::readFloat (text), notify);
}

void FloatParameter::setValueFrom (const Parameter& other, bool notify)
{
    setValue (other.getValue(), notify);
}

//==============================================================================
namespace CommonFloatParameters
{
namespace
{
// Keeps a plain value inside the part of a curve where its inverse is defined.
double limit (float v, double low, double high)
{
    return juce::jlimit (low, high, (double)v);
}

const double maxOutputDb = 20.0 * std::log10 (4.0);
const double freqExponent = 3.46074;
// The reciprocal of freqExponent, so that toNormalised undoes fromNormalised; the two must change
// together.
const double freqInverseExponent = 0.2889555413004155;
} // namespace

OutputVolume::OutputVolume (int newId, const juce::String& newName, float min, float max, float initialValue)
    : FloatParameter (newId, newName, min, max, initialValue)
{
    resetNormalisedFromValue();
}

OutputVolume::OutputVolume (const OutputVolume& other, int newId, const juce::String& newName)
    : FloatParameter (other, newId, newName)
{
}

Parameter* OutputVolume::clone (int newId, const juce::String& newName) const
{
    return new OutputVolume (*this, newId, newName);
}

float OutputVolume::fromNormalised (float n) const
{
    // The gain is 4 * n^2, so n = 0.5 gives 1, which is 0 dB. At the threshold, 20 * log10 (1e-16)
    // is -320, so the curve meets its floor without a jump and log10 never gets zero.
    const float g = 4.0f * n * n;
    if (g > 1e-16f)
        return 20.0f * std::log10 (g);
    return -320.0f;
}

float OutputVolume::toNormalised (float v) const
{
    if (getMinimum() == getMaximum())
        return 0.0f;
    const double dB = limit (v, -320.0, maxOutputDb);
    return clamp01 ((float)std::sqrt (std::pow (10.0, dB / 20.0) * 0.25));
}

AttDec1To500::AttDec1To500 (int newId, const juce::String& newName, float min, float max, float initialValue)
    : FloatParameter (newId, newName, min, max, initialValue)
{
    resetNormalisedFromValue();
}

AttDec1To500::AttDec1To500 (const AttDec1To500& other, int newId, const juce::String& newName)
    : FloatParameter (other, newId, newName)
    , a (other.a)
    , b (other.b)
{
}

Parameter* AttDec1To500::clone (int newId, const juce::String& newName) const
{
    return new AttDec1To500 (*this, newId, newName);
}

float AttDec1To500::fromNormalised (float n) const
{
    // For n = 0.5, e^(b * n) is about 25.26, and 1 + (1 - 25.26) * a is about 20.
    return (float)(1.0 + (1.0 - std::exp (b * n)) * a);
}

float AttDec1To500::toNormalised (float v) const
{
    if (getMinimum() == getMaximum())
        return 0.0f;
    const double x = limit (v, 1.0, 500.0);
    // Since a is negative and x is at least 1, the argument of the logarithm is at least 1 and the
    // result is not negative.
    return clamp01 ((float)(std::log (1.0 + (1.0 - x) / a) / b));
}

Freq2To22kHz::Freq2To22kHz (int newId, const juce::String& newName, float min, float max, float initialValue)
    : FloatParameter (newId, newName, min, max, initialValue)
{
    resetNormalisedFromValue();
}

Freq2To22kHz::Freq2To22kHz (const Freq2To22kHz& other, int newId, const juce::String& newName)
    : FloatParameter (other, newId, newName)
{
}

Parameter* Freq2To22kHz::clone (int newId, const juce::String& newName) const
{
    return new Freq2To22kHz (*this, newId, newName);
}

float Freq2To22kHz::fromNormalised (float n) const
{
    return (float)std::pow ((double)n, freqExponent) * 21998.0f + 2.0f;
}

float Freq2To22kHz::toNormalised (float v) const
{
    if (getMinimum() == getMaximum())
        return 0.0f;
    // Below 2 Hz the base of the power would be negative, and a fractional power of that is NaN.
    const double hz = limit (v, 2.0, 22000.0);
    return clamp01 ((float)std::pow ((hz - 2.0) / 21998.0, freqInverseExponent));
}
} // namespace CommonFloatParameters
