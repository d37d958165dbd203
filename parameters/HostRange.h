#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** A parameter as a host that shows real values reads it (LV2's control ports): the range
    and unit of the value the musician reads, its named choices, and the curve between that
    value and the parameter's normalised one. Conversions allocate nothing: the audio thread
    uses them. */
struct HostRange
{
    enum class Curve
    {
        linear,        ///< minimum at 0, maximum at 1
        reversed,      ///< maximum at 0, minimum at 1
        exponential,   ///< e^(n * a) * b - c
        gainDecibels,  ///< 20 log10 ((e^(n * a) - 1) * b), the minimum standing for silence
        squareDecibels ///< 20 log10 (a * n^2), the minimum standing for silence
    };

    enum class Unit
    {
        none,
        decibels,
        hertz,
        percent
    };

    Curve curve = Curve::linear;
    Unit unit = Unit::none;
    double minimum = 0.0;
    double maximum = 1.0;
    double a = 0.0, b = 0.0, c = 0.0;
    /** Whole numbers only; with choices, each step has a name. */
    bool integer = false;
    bool toggle = false;
    /** The host's knob moves through the range on a logarithmic scale. */
    bool logarithmic = false;
    /** Names of the values minimum, minimum + 1, ... */
    juce::StringArray choices;

    float toPlain (float normalised) const noexcept;
    float toNormalised (float plain) const noexcept;

    /** What any parameter says of itself: named items, steps, a switch; a continuous value
        from 0 to 1 when nothing more is known of it. */
    static HostRange of (const Parameter& parameter);
};
