/*
 * Drives a SkorvathCore without a plug-in around it and supplies the signals and the comparison
 * that the core tests share. A test sets parameters, calls prepare, then passes audio through in
 * place, so it must keep its own copy of the input to compare with. Parameters may also change
 * after prepare or between blocks.
 */
#pragma once

#include "dsp/SkorvathCore.h"
#include "parameters/SkorvathParameterIds.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <random>
#include <vector>

namespace Id = SkorvathParameterIds;

// A product core driven directly, with the parameter set's defaults.
struct CoreHarness
{
    // Declared before the core, which is constructed with a reference to it and so must be
    // destroyed first.
    SampleRateContext context;
    SkorvathCore core{nullptr, context};
    bool prepared = false;

    CoreHarness()
    {
        setFloat (Id::dynamics, 1.0f);
        setFloat (Id::preamp, 0.0f);
        setFloat (Id::threshold, 1.0f);
        setFloat (Id::shape, 0.0f);
        for (int f = 0; f < Id::numFilters; ++f)
        {
            setChoice (Id::filterType (f), 0, 5);
            setFloat (Id::filterCutoff (f), 1.0f);
            setFloat (Id::filterResonance (f), 0.0f);
            setFloat (Id::filterVolume (f), 0.8f);
        }
        setChoice (Id::distortionFunction, 0, 6);
        setChoice (Id::signalRouting, 3, 9);
        setBool (Id::limiter, false);
        setFloat (Id::fx, 1.0f);
        setFloat (Id::outputVolume, 0.3f);
        setChoice (Id::processingQuality, 1, 4);
    }

    void setFloat (int id, float v) { core.setParameter (id, v, (int)std::lround (v), v >= 0.5f); }
    void setChoice (int id, int t, int count)
    {
        // The choice travels as its position from 0 to 1 and as its index: 3 of 9 gives 3 / 8 =
        // 0.375 and 3. The count must be at least 2, or this divides by zero.
        core.setParameter (id, (float)t / (float)(count - 1), t, t != 0);
    }
    void setBool (int id, bool b) { core.setParameter (id, b ? 1.0f : 0.0f, b ? 1 : 0, b); }

    void prepare (double rate = 44100.0, int blockSize = 512)
    {
        // The update stands first so that short-circuiting can't skip it; the flag makes the first
        // prepare count as a rate change even if the context reports none.
        const bool rateChanged = context.update (rate) || !prepared;
        // Compared before the setter below replaces the old size.
        const bool sizeChanged = blockSize != core.getMaximumBlockSize();
        core.setMaximumBlockSize (blockSize);
        core.prepare (rateChanged, sizeChanged);
        prepared = true;
    }

    // Runs a stereo signal through in blocks of the given size (in place, like a host).
    void run (std::vector<float>& l, std::vector<float>& r, int blockSize, bool bypassed = false)
    {
        // The block size must be positive or the loop never advances, and r must be at least as
        // long as l.
        for (size_t i = 0; i < l.size(); i += (size_t)blockSize)
        {
            // The last block takes what is left: 3000 samples in blocks of 256 end with one of
            // 184.
            const int n = (int)std::min ((size_t)blockSize, l.size() - i);
            core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, n, bypassed);
        }
    }
};

inline std::vector<float> noise (size_t n, float amplitude, unsigned seed)
{
    // A fixed seed makes the signal repeatable; give left and right different seeds so that
    // swapped channels show up.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = d (rng);
    return v;
}

inline std::vector<float> sine (size_t n, double freq, double rate, float amplitude)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = amplitude * (float)std::sin (2.0 * 3.14159265358979323846 * freq * (double)i / rate);
    return v;
}

inline float peakOf (const std::vector<float>& v, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        m = std::max (m, std::fabs (v[i]));
    return m;
}

// Stricter than ==: 0.0f and -0.0f differ, while a NaN matches its own bit pattern.
inline bool sameBits (float a, float b)
{
    uint32_t x, y;
    std::memcpy (&x, &a, 4);
    std::memcpy (&y, &b, 4);
    return x == y;
}
