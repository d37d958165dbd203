/*
 * Converts between a normalised position and the real value a host shows, along one of five
 * curves, and derives such a range from a parameter. toPlain and toNormalised undo each other
 * apart from rounding and clamping, so a change to a curve must be made in both switches. The
 * ranges that of returns keep the default linear curve and no unit.
 */
#include "parameters/HostRange.h"

#include <cmath>

#include "parameters/BoolParameter.h"
#include "parameters/IntParameter.h"

namespace
{
double clamp01 (double x) noexcept
{
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0; // NaN gives 0
}
} // namespace

float HostRange::toPlain (float normalised) const noexcept
{
    const double n = clamp01 ((double)normalised);
    double plain = minimum;

    switch (curve)
    {
    case Curve::linear:
        plain = minimum + n * (maximum - minimum);
        break;
    case Curve::reversed:
        plain = maximum - n * (maximum - minimum);
        break;
    case Curve::exponential:
        plain = std::exp (n * a) * b - c;
        break;
    case Curve::gainDecibels:
    {
        // At n = 0 the gain is (1 - 1) * b = 0, which has no finite logarithm, so the minimum
        // stands in for it.
        const double gain = (std::exp (n * a) - 1.0) * b;
        plain = gain > 0.0 ? 20.0 * std::log10 (gain) : minimum;
        break;
    }
    case Curve::squareDecibels:
    {
        const double gain = a * n * n;
        plain = gain > 0.0 ? 20.0 * std::log10 (gain) : minimum;
        break;
    }
    }

    if (integer)
        plain = std::round (plain);

    return (float)juce::jlimit (minimum, maximum, plain);
}

float HostRange::toNormalised (float value) const noexcept
{
    // Caught first, because the comparisons inside jlimit let NaN through.
    if (std::isnan (value))
        return 0.0f;

    const double plain = juce::jlimit (minimum, maximum, (double)value);
    const double span = maximum - minimum;
    double n = 0.0;

    switch (curve)
    {
    case Curve::linear:
        // A range of a single value has no span to divide by and sits at 0.
        n = span > 0.0 ? (plain - minimum) / span : 0.0;
        break;
    case Curve::reversed:
        n = span > 0.0 ? (maximum - plain) / span : 0.0;
        break;
    case Curve::exponential:
        n = std::log ((plain + c) / b) / a;
        break;
    case Curve::gainDecibels:
        n = plain <= minimum ? 0.0 : std::log (std::pow (10.0, plain / 20.0) / b + 1.0) / a;
        break;
    case Curve::squareDecibels:
        n = plain <= minimum ? 0.0 : std::sqrt (std::pow (10.0, plain / 20.0) / a);
        break;
    }

    return (float)clamp01 (n);
}

HostRange HostRange::of (const Parameter& parameter)
{
    HostRange range;

    if (dynamic_cast<const BoolParameter*> (&parameter) != nullptr)
    {
        range.integer = true;
        range.toggle = true;
        return range;
    }

    if (const auto* stepped = dynamic_cast<const IntParameter*> (&parameter))
    {
        range.integer = true;
        range.minimum = stepped->getMinimum();
        // Keeps the bounds in order, as jlimit expects, since the IntParameter constructor takes
        // them unchecked.
        range.maximum = juce::jmax (stepped->getMinimum(), stepped->getMaximum());

        if (const auto* named = dynamic_cast<const EnumParameter*> (&parameter))
            range.choices = named->getItems();
    }

    return range;
}
