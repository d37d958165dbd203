#include "plugin/SkorvathParameterManager.h"

#include <cmath>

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
    return juce::String ((int)x) + "%";
}

juce::String decibelsOfGain (double gain)
{
    if (gain > 1e-16)
    {
        const double d = 20.0 * std::log10 (gain);

        if (d > -320.0)
            return (d > 0.01 ? "+" : "") + dec1 (d) + "dB";
    }

    return "-Inf.";
}
} // namespace

SkorvathParameterManager::SkorvathParameterManager (const char* text, int size)
    : ParameterManager (text, size)
{
}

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
        const double f = std::exp (n * 4.414549827575684) * 244.71910095214844 - 224.71910095214844;
        return juce::String ((int)nearest (f)) + "Hz";
    }

    case Id::filter1Volume:
    case Id::filter2Volume:
    case Id::filter3Volume:
        return decibelsOfGain ((std::exp (n * 6.916626453399658) - 1.0) * 0.003968606237322092);

    case Id::fx:
    {
        const int t = (int)std::floor ((float)n * 100.0f + 0.5f);
        return juce::String (100 - t) + "/" + juce::String (t) + "% (Dry/Wet)";
    }

    case Id::outputVolume:
        return decibelsOfGain (4.0 * n * n);

    default:
        return {};
    }
}
