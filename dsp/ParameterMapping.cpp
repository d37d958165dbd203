/*
 * Turns normalised parameter values into the targets and settings the audio code works from. The
 * static curves are pure functions of their input, and set stores their results by parameter id.
 * Values are not clamped, so the ranges given below hold for 0 to 1.
 */
#include "dsp/ParameterMapping.h"

#include "dsp/Shaper.h"

#include <cmath>

namespace
{
constexpr float filterQExponent = 4.0f;
constexpr float limiterCeiling = 0.8912509f; // -1 dB
} // namespace

float ParameterMapping::cutoffForValue (float v) noexcept
{
    // The offset makes the ends land on 20 at v = 0 and about 20000 at v = 1.
    return (float)(std::exp (4.41455 * v) * 244.7191 - 224.7191);
}

float ParameterMapping::filterQFor (int type, float r) noexcept
{
    // One curve for type and resonance changes, so a reloaded sound keeps its resonance.
    if (type == 4)
        return 50.0f * std::pow (1.0f - r, filterQExponent);
    return 97.0f * std::pow (r, filterQExponent) + 0.488f;
}

float ParameterMapping::filterVolumeForValue (float v) noexcept
{
    // Subtracting 1 gives exact silence at v = 0; v = 1 gives a gain of about 4.
    return (float)((std::exp (6.9166265 * v) - 1.0) * 0.0039686062);
}

float ParameterMapping::dynamicsThresholdForValue (float v) noexcept
{
    return -40.0f * (1.0f - v);
}

int ParameterMapping::qualityLatencyFor (int q) noexcept
{
    static constexpr int latencies[] = {0, 17, 17, 33};
    return q >= 0 && q <= 3 ? latencies[q] : 0;
}

// False is not only a rejection: plain target changes, such as cutoff or preamp, return it too.
bool ParameterMapping::set (int id, float v, int t, bool b) noexcept
{
    if (id < 0 || id >= numParameters)
        return false;
    normalisedValues[(size_t)id] = v;

    if (id >= filter1TypeId && id < filter1TypeId + 4 * numFilters)
    {
        // Each filter owns four consecutive ids: filter1TypeId + 6 gives f = 1 and case 2, its
        // resonance.
        const int f = (id - filter1TypeId) / 4;
        switch ((id - filter1TypeId) % 4)
        {
        case 0:
            if (t < 0 || t > 4)
                return false;
            layout.type[(size_t)f] = t;
            // Q depends on type and resonance, so either change recomputes it from the other's
            // stored value.
            qTarget[(size_t)f] = filterQFor (t, resonance[(size_t)f]);
            return true;
        case 1:
            cutoffTarget[(size_t)f] = cutoffForValue (v);
            break;
        case 2:
            resonance[(size_t)f] = v;
            qTarget[(size_t)f] = filterQFor (layout.type[(size_t)f], v);
            break;
        default:
            volumeTarget[(size_t)f] = filterVolumeForValue (v);
            break;
        }
        return false;
    }

    switch (id)
    {
    case dynamicsId:
        dynamicsThreshold = dynamicsThresholdForValue (v);
        return true;
    case preampId:
        preampTarget = (float)std::pow (10.0, 48.0 * v / 20.0);
        break;
    case thresholdId:
        thresholdGainTarget = (float)std::pow (10.0, -48.0 * (1.0 - v) / 20.0);
        break;
    case shapeId:
        shapeGainTarget = 40.0f * v * v * v + 1.0f;
        shapeTarget = v;
        break;
    case distortionFunctionId:
        if (t < 0 || t >= Shaper::numFunctions)
            return false;
        function = t;
        return true;
    case signalRoutingId:
        layout.setRouting (t);
        break;
    case limiterId:
        limiter = b;
        return true;
    case fxId:
        dryWetTarget = v;
        break;
    case outputVolumeId:
        // Unity gain sits at v = 0.5, where the limiter's target is about 0.891.
        outputGainTarget = 4.0f * v * v;
        limiterGainTarget = 4.0f * v * v * limiterCeiling;
        return true;
    case processingQualityId:
        if (t < 0 || t > 3)
            return false;
        quality = t;
        return true;
    default:
        break;
    }
    return false;
}
