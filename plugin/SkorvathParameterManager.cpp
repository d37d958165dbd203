/*
 * Turns the normalised 0 to 1 values of the continuous controls into display text, parses typed
 * text back, and describes the same curves to the host. The three paths share the curve constants
 * below, so formatValue, readValue and getHostRange have to change together. Choices and switches
 * are screened out by hasFormatterFor. The texts are rounded, so a round trip is close but not
 * exact: an output volume of 0.3 shows as "-8.9dB", which reads back as about 0.2996.
 */
#include "plugin/SkorvathParameterManager.h"

#include <cmath>

#include "parameters/DisplayTextReader.h"
#include "parameters/NumberText.h"
#include "parameters/SkorvathParameterIds.h"

namespace Id = SkorvathParameterIds;

namespace
{
double nearest (double x)
{
    return std::round (x);
}

juce::String dec1 (double x)
{
    return NumberText::fixed (x, 1);
}

juce::String percent (double x)
{
    // The cast truncates, so callers round first; 56.9 would come out as "56%".
    return juce::String ((int)x) + "%";
}

juce::String decibelsOfGain (double gain)
{
    // Keeps zero and negative gains away from the logarithm; 1e-16 is -320 dB, the same floor as
    // the test below.
    if (gain > 1e-16)
    {
        const double d = 20.0 * std::log10 (gain);

        if (d > -320.0)
            return (d > 0.01 ? "+" : "") + dec1 (d) + "dB";
    }

    return "-Inf.";
}

// The curves' constants, shared by the texts and their reading.
constexpr double cutoffExponent = 4.414549827575684;
// Scale minus offset is 20, which puts n = 0 at 20 Hz; at n = 1 the exponential is about 82.64,
// giving 20000 Hz.
constexpr double cutoffScale = 244.71910095214844;
constexpr double cutoffOffset = 224.71910095214844;
constexpr double filterVolumeExponent = 6.916626453399658;
// With the exponent above, n = 1 gives a gain of about 4 (+12 dB) and n = 0.8 a gain of about 1 (0
// dB).
constexpr double filterVolumeScale = 0.003968606237322092;

// A signed zero ("+0.0dB", "-0.0dB") is what the texts show just beside zero.
std::optional<double> readNumber (const juce::String& text, const juce::String& unit, bool thousands = false)
{
    if (const auto number = DisplayTextReader::readNumberWithUnit (text, unit, thousands))
        return number->signedValue();
    return std::nullopt;
}

// A level in decibels or minus infinity; nothing for other text. Minus infinity is a gain
// of zero.
std::optional<double> readGain (const juce::String& text)
{
    if (DisplayTextReader::isMinusInfinity (text, "dB"))
        return 0.0;

    // The limit keeps the power finite: "9000dB" becomes a huge gain that normalised() clamps to
    // 1, not an infinity that it would reject.
    if (const auto dB = readNumber (text, "dB"))
        return std::pow (10.0, juce::jlimit (-400.0, 400.0, *dB) / 20.0);

    return std::nullopt;
}

// "70/30% (Dry/Wet)", "70/30", "70/" or the wet percentage alone.
std::optional<double> readWetPercent (const juce::String& text)
{
    auto t = text.trim();

    if (t.endsWithIgnoreCase ("(dry/wet)"))
        t = t.dropLastCharacters (9).trim();

    if (t.startsWithChar ('/'))
        return readNumber (t.substring (1), "%");

    const auto first = DisplayTextReader::readLeadingNumber (t);

    if (!first)
        return std::nullopt;

    if (!first->rest.startsWithChar ('/'))
        return DisplayTextReader::isUnitOrNothing (first->rest, "%") ? std::optional<double> (first->value)
                                                                     : std::nullopt;

    const auto afterSlash = first->rest.substring (1).trim();

    // Only the dry share was given: "70/" yields 100 - 70 = 30. When both are given the dry number
    // is ignored, so "70/50" yields 50.
    if (DisplayTextReader::isUnitOrNothing (afterSlash, "%"))
        return 100.0 - first->value;

    return readNumber (afterSlash, "%");
}

// The finite test comes before the clamp because jlimit would let a NaN through. Values out of
// range settle at the nearer end: 60 dB of preamp is 1.25 and becomes 1.
std::optional<float> normalised (std::optional<double> n)
{
    if (!n || !std::isfinite (*n))
        return std::nullopt;
    return (float)juce::jlimit (0.0, 1.0, *n);
}
} // namespace

SkorvathParameterManager::SkorvathParameterManager (const char* text, int size)
    : ParameterManager (text, size)
{
}

// getFormatter and getHostRange both ask here, so a refused id gets no formatter and keeps the
// base class's range. A new choice or switch inside the id range has to join the list below.
bool SkorvathParameterManager::hasFormatterFor (int id)
{
    // Choices and switches, the processing quality among them, show their own texts.
    if (id < 0 || id > Id::outputVolume)
        return false;

    return id != Id::filter1Type && id != Id::filter2Type && id != Id::filter3Type &&
           id != Id::distortionFunction && id != Id::signalRouting && id != Id::limiter;
}

ParameterFormatter* SkorvathParameterManager::getFormatter (int id)
{
    return hasFormatterFor (id) ? static_cast<ParameterFormatter*> (this) : nullptr;
}

juce::String SkorvathParameterManager::formatValue (const Parameter& parameter)
{
    const double n = (double)parameter.getNormalisedValue();

    switch (parameter.getId())
    {
    case Id::dynamics:
        return percent (100.0 - nearest (n * 100.0));

    case Id::preamp:
    {
        const double x = n * 48.0;
        return (x > 0.0 ? "+" : "") + dec1 (x) + "dB";
    }

    case Id::threshold:
    {
        // x is the distance below 0 dB, so the minus sign is added by hand and left off at zero: n
        // = 0.75 gives 12 and "-12.0dB".
        const double x = 48.0 - n * 48.0;
        return (x > 0.0 ? "-" : "") + dec1 (x) + "dB";
    }

    case Id::shape:
    case Id::filter1Resonance:
    case Id::filter2Resonance:
    case Id::filter3Resonance:
        return percent (nearest (n * 100.0));

    case Id::filter1Cutoff:
    case Id::filter2Cutoff:
    case Id::filter3Cutoff:
    {
        const double f = std::exp (n * cutoffExponent) * cutoffScale - cutoffOffset;
        return juce::String ((int)nearest (f)) + "Hz";
    }

    case Id::filter1Volume:
    case Id::filter2Volume:
    case Id::filter3Volume:
        return decibelsOfGain ((std::exp (n * filterVolumeExponent) - 1.0) * filterVolumeScale);

    case Id::fx:
    {
        // The dry share is derived from the rounded wet one, so the two add up to 100: n = 0.3
        // gives "70/30% (Dry/Wet)".
        const int t = (int)std::floor ((float)n * 100.0f + 0.5f);
        return juce::String (100 - t) + "/" + juce::String (t) + "% (Dry/Wet)";
    }

    case Id::outputVolume:
        return decibelsOfGain (4.0 * n * n);

    default:
        return {};
    }
}

std::optional<float> SkorvathParameterManager::readValue (const Parameter& parameter,
                                                          const juce::String& text)
{
    const auto map = [] (std::optional<double> x, auto&& f) -> std::optional<double>
    {
        if (!x)
            return std::nullopt;
        return f (*x);
    };

    // The bare numbers match the index values in the parameter definitions and must stay in step
    // with the named ids in formatValue; 5, 9 and 13 are the filter cutoffs.
    switch (parameter.getId())
    {
    case 0:
        return normalised (map (readNumber (text, "%"), [] (double p) { return (100.0 - p) / 100.0; }));

    case 1:
        return normalised (map (readNumber (text, "dB"), [] (double x) { return x / 48.0; }));

    case 2:
        // "-12dB" gives (48 - 12) / 48 = 0.75. Typed without its minus sign it gives 1.25, which
        // ends at 1, or 0 dB.
        return normalised (map (readNumber (text, "dB"), [] (double d) { return (48.0 + d) / 48.0; }));

    case 3:
    case 6:
    case 10:
    case 14:
        return normalised (map (readNumber (text, "%"), [] (double p) { return p / 100.0; }));

    case 5:
    case 9:
    case 13:
        return normalised (map (readNumber (text, "Hz", true),
                                [] (double f)
                                {
                                    // Input below 20 Hz is raised to 20, where the logarithm's
                                    // argument is 1 and the result 0. 1000 Hz gives about 0.365.
                                    const double x = (juce::jmax (f, 20.0) + cutoffOffset) / cutoffScale;
                                    return std::log (x) / cutoffExponent;
                                }));

    case 7:
    case 11:
    case 15:
        // Adding 1 undoes the subtraction in formatValue and keeps the logarithm finite for a gain
        // of zero, which reads as 0.
        return normalised (map (readGain (text), [] (double g)
                                { return std::log (g / filterVolumeScale + 1.0) / filterVolumeExponent; }));

    case 19:
        return normalised (map (readWetPercent (text), [] (double t) { return t / 100.0; }));

    case 20:
        return normalised (map (readGain (text), [] (double g) { return std::sqrt (g / 4.0); }));

    default:
        return std::nullopt;
    }
}

HostRange SkorvathParameterManager::getHostRange (const Parameter& parameter)
{
    auto range = ParameterManager::getHostRange (parameter);

    if (!hasFormatterFor (parameter.getId()))
        return range;

    // Silence is a gain of zero; hosts need a finite lowest level to stand for it.
    constexpr double silenceDecibels = -90.0;
    const auto set = [&range] (HostRange::Curve curve, HostRange::Unit unit, double minimum, double maximum)
    {
        range.curve = curve;
        range.unit = unit;
        range.minimum = minimum;
        range.maximum = maximum;
    };

    switch (parameter.getId())
    {
    case Id::dynamics:
        set (HostRange::Curve::reversed, HostRange::Unit::percent, 0.0, 100.0);
        break;
    case Id::preamp:
        set (HostRange::Curve::linear, HostRange::Unit::decibels, 0.0, 48.0);
        break;
    case Id::threshold:
        set (HostRange::Curve::linear, HostRange::Unit::decibels, -48.0, 0.0);
        break;
    case Id::filter1Cutoff:
    case Id::filter2Cutoff:
    case Id::filter3Cutoff:
        set (HostRange::Curve::exponential, HostRange::Unit::hertz, 20.0, 20000.0);
        range.a = cutoffExponent;
        range.b = cutoffScale;
        range.c = cutoffOffset;
        range.logarithmic = true;
        break;
    case Id::filter1Volume:
    case Id::filter2Volume:
    case Id::filter3Volume:
        range.a = filterVolumeExponent;
        range.b = filterVolumeScale;
        // The top level is the curve's own value at n = 1, about 12.04 dB, so it follows the
        // constants if they change.
        set (HostRange::Curve::gainDecibels, HostRange::Unit::decibels, silenceDecibels,
             20.0 * std::log10 ((std::exp (filterVolumeExponent) - 1.0) * filterVolumeScale));
        break;
    case Id::outputVolume:
        range.a = 4.0;
        set (HostRange::Curve::squareDecibels, HostRange::Unit::decibels, silenceDecibels,
             20.0 * std::log10 (4.0));
        break;
    default: // shape, reso/bandwidth, FX (its wet share)
        set (HostRange::Curve::linear, HostRange::Unit::percent, 0.0, 100.0);
        break;
    }

    return range;
}
