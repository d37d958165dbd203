#pragma once

#include "dsp/MirroredLine.h"

#include <vector>

/** The core's delay lines and the per-block buffers its passes hand on to each other, all
    one length: the longest block the lines can align. Sized in prepare, never on the audio
    thread; part of the core.
*/
struct CoreBuffers
{
    // The input and the side path, delayed to line up with the shaper's output; all four
    // are written at `position`.
    enum DelayLine
    {
        dryLeft = 0,
        dryRight = 1,
        sideLeft = 2,
        sideRight = 3
    };

    int lineLength = 500, position = 0;
    MirroredLine<4> delayLines;
    // The block's input, cleaned, per channel; the shaper's input and output in place.
    std::vector<float> inputCopy[2], shaperBuffer[2];
    std::vector<unsigned char> activeSamples; // whether the detector let each sample through

    /** Every line and buffer at a new length, zero. Allocates. */
    void allocate (int length);
    /** Zeros the lines, the input copies and the shaper buffers. */
    void clear() noexcept;
};
