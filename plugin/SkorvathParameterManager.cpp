#include "plugin/SkorvathParameterManager.h"

#include <cmath>

#include "parameters/NumberText.h"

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
    if (id < 0 || id > 20)
        return false;

    return id != 4 && id != 8 && id != 12 && id != 16 && id != 17 && id != 18;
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
    case 0:
        return percent (100.0 - nearest (n * 100.0));

    case 1:
    {
        const double x = n * 48.0;
        return (x > 0.0 ? "+" : "") + dec1 (x) + "dB";
    }

    case 2:
    {
        const double x = 48.0 - n * 48.0;
        return (x > 0.0 ? "-" : "") + dec1 (x) + "dB";
    }

    case 3:
    case 6:
    case 10:
    case 14:
        return percent (nearest (n * 100.0));

    case 5:
    case 9:
    case 13:
    {
        const double f = std::exp (n * 4.414549827575684) * 244.71910095214844 - 224.71910095214844;
        return juce::String ((int)nearest (f)) + "Hz";
    }

    case 7:
    case 11:
    case 15:
        return decibelsOfGain ((std::exp (n * 6.916626453399658) - 1.0) * 0.003968606237322092);

    case 19:
    {
        const int t = (int)std::floor ((float)n * 100.0f + 0.5f);
        return juce::String (100 - t) + "/" + juce::String (t) + "% (Dry/Wet)";
    }

    case 20:
        return decibelsOfGain (4.0 * n * n);

    default:
        return {};
    }
}
