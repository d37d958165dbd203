#pragma once

#include "dsp/FilterRouting.h"
#include "parameters/SkorvathParameterIds.h"

#include <array>

/** The product's parameters as the core's processing targets: each value mapped through its
    curve (cutoff in Hz, filter Q, volumes and gains as factors, thresholds in dB), the
    filter types and places, and the choices that the core switches between. The stages
    glide to the targets; the core acts on the switches (limiter, quality, function).
    Part of the core; set under the plug-in lock.
*/
class ParameterMapping
{
public:
    enum ParameterId
    {
        dynamicsId = SkorvathParameterIds::dynamics,
        preampId = SkorvathParameterIds::preamp,
        thresholdId = SkorvathParameterIds::threshold,
        shapeId = SkorvathParameterIds::shape,
        filter1TypeId = SkorvathParameterIds::filter1Type, // the other filters' ids follow it
        distortionFunctionId = SkorvathParameterIds::distortionFunction,
        signalRoutingId = SkorvathParameterIds::signalRouting,
        limiterId = SkorvathParameterIds::limiter,
        fxId = SkorvathParameterIds::fx,
        outputVolumeId = SkorvathParameterIds::outputVolume,
        processingQualityId = SkorvathParameterIds::processingQuality,
        numParameters = SkorvathParameterIds::count
    };
    static constexpr int numFilters = FilterLayout::numFilters;

    /** Stores the normalised value of parameter `id` and maps the value that it reads (the
        normalised, the integer or the boolean one) into the targets. False where the core
        has nothing more to do: an id out of range, a choice out of range (which changes
        nothing), and the parameters that are targets alone.
    */
    bool set (int id, float normalised, int integer, bool boolean) noexcept;

    /** Mapping curves: cutoff in Hz, filter Q for a type (4, the band reject, has its own
        curve), volume as a gain, dynamics threshold in dB.
    */
    static float cutoffForValue (float v) noexcept;
    static float filterQFor (int type, float resonance) noexcept;
    static float filterVolumeForValue (float v) noexcept;
    static float dynamicsThresholdForValue (float v) noexcept;
    /** The shaper's latency in samples at a quality (0 Draft .. 3 Ultra). */
    static int qualityLatencyFor (int quality) noexcept;

    std::array<float, numParameters> normalisedValues{};
    float dynamicsThreshold = 0, preampTarget = 0, thresholdGainTarget = 0, shapeGainTarget = 0,
          shapeTarget = 0;
    FilterLayout layout;
    std::array<float, numFilters> cutoffTarget{}, resonance{}, qTarget{}, volumeTarget{};
    // Side by side, so that the mix loop can load both at once.
    float dryWetTarget = 0, outputGainTarget = 0;
    // The limiter's output gain, with its ceiling.
    float limiterGainTarget = 0;
    // What the last valid choices asked for.
    int function = 0, quality = 1;
    bool limiter = false;
};
