/*
 * Sizes the delay lines and block buffers together, and zeros them again between uses.
 */
#include "dsp/CoreBuffers.h"

#include <algorithm>

void CoreBuffers::allocate (int length)
{
    lineLength = length;
    delayLines.setLength (length);
    for (int c = 0; c < 2; ++c)
    {
        inputCopy[c].assign ((size_t)length, 0.0f);
        shaperBuffer[c].assign ((size_t)length, 0.0f);
    }
    activeSamples.assign ((size_t)length, 0);
}

void CoreBuffers::clear() noexcept
{
    // The vectors keep their length; position and activeSamples stay as they were.
    delayLines.clear();
    for (int c = 0; c < 2; ++c)
    {
        std::fill (inputCopy[c].begin(), inputCopy[c].end(), 0.0f);
        std::fill (shaperBuffer[c].begin(), shaperBuffer[c].end(), 0.0f);
    }
}
