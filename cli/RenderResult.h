#pragma once

#include <juce_core/juce_core.h>

#include "cli/HostError.h"

namespace host
{

struct OutputFormat;

/** What a render did: the file it wrote, how, and what it measured on the way. */
struct RenderResult
{
    HostError error;
    juce::File target; // the file written: the output, or the file its link names
    const OutputFormat* format = nullptr;
    int bits = 0;
    int latencySamples = 0;
    juce::int64 inputLength = 0, samplesWritten = 0;
    double sampleRate = 0.0;
    int inputChannels = 0, outputChannels = 0;
    float peak = 0.0f;              // the largest magnitude rendered, before any clipping
    juce::int64 clippedSamples = 0; // samples beyond full scale in a fixed-point output
};

} // namespace host
