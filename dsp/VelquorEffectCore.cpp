/*
 * Fills the meter table at construction, passes each block to the stereo or mono processing, and
 * publishes meter levels for other threads through atomics.
 */
#include "dsp/VelquorEffectCore.h"

#include <cmath>

VelquorEffectCore::VelquorEffectCore (ParameterManager* manager, const SampleRateContext& context)
    : BasePluginCore (manager)
    , sampleRateContext (&context)
{
    for (int i = 0; i < meterTableSize; ++i)
    {
        // Index 200 is silence and a step is 0.01: index 300 is 0 dB and gives 0.8, index 250
        // about -6 dB and 0.6.
        const double v = std::abs (i - 200) / 100.0;
        double entry = 0.0;
        if (v > 1e-16)
        {
            const double x = 20.0 * std::log10 (v) / 30.0 + 0.8;
            entry = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
        }
        meterTable[(size_t)i] = entry;
    }
}

void VelquorEffectCore::processBlock (float* const* channels, int numSamples, bool stereoInput,
                                      bool stereoOutput, bool bypassed)
{
    if (stereoOutput)
        processStereo (channels[0], stereoInput ? channels[1] : channels[0], channels[0], channels[1],
                       numSamples, bypassed);
    else
        processMono (channels[0], numSamples, bypassed);
}

void VelquorEffectCore::setMeterLevels (float left, float right) noexcept
{
    // NaN fails the first comparison and becomes 0.
    const auto clamp01 = [] (float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; };
    meterLeft.exchange (clamp01 (left));
    meterRight.exchange (clamp01 (right));
}
