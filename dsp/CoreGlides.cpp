#include "dsp/CoreGlides.h"

#include "dsp/ParameterMapping.h"

void CoreGlides::allocate (int newLength)
{
    length = newLength;
    for (auto& v : perSample)
        v.assign ((size_t)newLength, 0.0f);
    preampPerSample.assign ((size_t)newLength, 0.0f);
    for (auto& h : heldValues)
        h = {};
}

void CoreGlides::loadTargets (const ParameterMapping& m) noexcept
{
    for (int f = 0; f < ParameterMapping::numFilters; ++f)
    {
        smootherA.target[(size_t)f] = m.volumeTarget[(size_t)f];
        smootherB.target[(size_t)f] = m.cutoffTarget[(size_t)f];
        smootherC.target[(size_t)f] = m.qTarget[(size_t)f];
    }
    smootherA.target[3] = m.thresholdGainTarget;
    smootherB.target[3] = m.shapeGainTarget;
    smootherC.target[3] = m.shapeTarget;
}

void CoreGlides::setCoefficient (float coefficient) noexcept
{
    smootherA.coefficient = smootherB.coefficient = smootherC.coefficient = coefficient;
}

bool CoreGlides::stepInto (float* const* arrays, int i) noexcept
{
    const bool movedA = smootherA.stepMoves();
    const bool movedB = smootherB.stepMoves();
    const bool movedC = smootherC.stepMoves();
    for (int k = 0; k < 4; ++k)
    {
        arrays[k][i] = smootherA.current[(size_t)k];
        arrays[4 + k][i] = smootherB.current[(size_t)k];
        arrays[8 + k][i] = smootherC.current[(size_t)k];
    }
    return movedA || movedB || movedC;
}

int CoreGlides::stepUntilSettled (int n) noexcept
{
    // In stereo no filter reads the smoothers sample by sample, so they run ahead of the
    // rest; once settled their values stay for the rest of the chunk (holdSettled).
    // At rest (the usual case between parameter changes) a step would only store the same
    // values again: the held values cover the whole chunk.
    if (smootherA.atRest() && smootherB.atRest() && smootherC.atRest())
        return 0;
    float* arrays[numArrays];
    for (int k = 0; k < numArrays; ++k)
        arrays[k] = perSample[k].data();
    for (int i = 0; i < n; ++i)
        if (!stepInto (arrays, i))
            return i + 1;
    return n;
}

void CoreGlides::holdSettled (int settledFrom, int n) noexcept
{
    // A settled smoother repeats its value, so the rest of the chunk is filled, not stepped,
    // and not even filled where the array holds that value there from an earlier chunk.
    for (int k = 0; k < numArrays; ++k)
    {
        const auto& smoother = k < 4 ? smootherA : (k < 8 ? smootherB : smootherC);
        const float value = smoother.current[(size_t)(k % 4)];
        auto& held = heldValues[k];
        if (held.bits == bitsOf (value) && held.from <= settledFrom && held.to >= n)
        {
            held.from = settledFrom; // the steps wrote the values before it
            continue;
        }
        std::fill (perSample[k].data() + settledFrom, perSample[k].data() + n, value);
        held = {bitsOf (value), settledFrom, n};
    }
}

void CoreGlides::fillFromCurrent() noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        std::fill (perSample[i].begin(), perSample[i].end(), smootherA.current[(size_t)i]);
        std::fill (perSample[4 + i].begin(), perSample[4 + i].end(), smootherB.current[(size_t)i]);
        std::fill (perSample[8 + i].begin(), perSample[8 + i].end(), smootherC.current[(size_t)i]);
        heldValues[i] = {bitsOf (smootherA.current[(size_t)i]), 0, length};
        heldValues[4 + i] = {bitsOf (smootherB.current[(size_t)i]), 0, length};
        heldValues[8 + i] = {bitsOf (smootherC.current[(size_t)i]), 0, length};
    }
}
