#pragma once

/** The product's parameter ids, as its parameter-definition document
    (resources/documents/ParameterDefinitions.xml) numbers them. Ids are stored in presets,
    states and host automation, so they never change; a test holds the document to this
    list, names included. */
namespace SkorvathParameterIds
{
enum : int
{
    dynamics = 0,
    preamp = 1,
    threshold = 2,
    shape = 3,
    filter1Type = 4,
    filter1Cutoff = 5,
    filter1Resonance = 6,
    filter1Volume = 7,
    filter2Type = 8,
    filter2Cutoff = 9,
    filter2Resonance = 10,
    filter2Volume = 11,
    filter3Type = 12,
    filter3Cutoff = 13,
    filter3Resonance = 14,
    filter3Volume = 15,
    distortionFunction = 16,
    signalRouting = 17,
    limiter = 18,
    fx = 19,
    outputVolume = 20,
    processingQuality = 21,

    count = 22
};

/** Each filter has its type, cutoff, reso/bandwidth and volume, in this order, filter 1 first. */
constexpr int numFilters = 3;
constexpr int idsPerFilter = 4;

/** The type's id of a filter, 0 to numFilters - 1; its other parameters follow it. */
constexpr int filterType (int filter) noexcept
{
    return filter1Type + idsPerFilter * filter;
}
constexpr int filterCutoff (int filter) noexcept
{
    return filterType (filter) + 1;
}
constexpr int filterResonance (int filter) noexcept
{
    return filterType (filter) + 2;
}
constexpr int filterVolume (int filter) noexcept
{
    return filterType (filter) + 3;
}

/** Presets hold the ids [0, numPresetParameters): every parameter but the processing quality. */
constexpr int numPresetParameters = outputVolume + 1;

struct NamedId
{
    int id;
    const char* name;
};

/** Every id with its parameter's name in the definition document, in id order. */
inline constexpr NamedId namedIds[count] = {
    {dynamics, "Dynamics"},
    {preamp, "Preamp"},
    {threshold, "Threshold"},
    {shape, "Shape"},
    {filter1Type, "Filter 1 Type"},
    {filter1Cutoff, "Filter 1 Cutoff"},
    {filter1Resonance, "Filter 1 Reso/Bandwidth"},
    {filter1Volume, "Filter 1 Volume"},
    {filter2Type, "Filter 2 Type"},
    {filter2Cutoff, "Filter 2 Cutoff"},
    {filter2Resonance, "Filter 2 Reso/Bandwidth"},
    {filter2Volume, "Filter 2 Volume"},
    {filter3Type, "Filter 3 Type"},
    {filter3Cutoff, "Filter 3 Cutoff"},
    {filter3Resonance, "Filter 3 Reso/Bandwidth"},
    {filter3Volume, "Filter 3 Volume"},
    {distortionFunction, "Distortion Function"},
    {signalRouting, "Signal Routing"},
    {limiter, "Limiter"},
    {fx, "FX"},
    {outputVolume, "Output Volume"},
    {processingQuality, "Processing Quality"},
};
} // namespace SkorvathParameterIds
