#include "dsp/CoreGlides.h"

#include "dsp/ParameterMapping.h"
#include "dsp/Vec4.h"

namespace
{
typedef int Mask4Unaligned __attribute__ ((vector_size (16), aligned (4)));

Mask4 loadMask4 (const int* p) noexcept
{
    return *reinterpret_cast<const Mask4Unaligned*> (p);
}
void storeMask4 (int* p, Mask4 v) noexcept
{
    *reinterpret_cast<Mask4Unaligned*> (p) = v;
}
} // namespace

void CoreGlides::allocate (int newLength)
{
    length = newLength;
    for (auto& v : perSample)
        v.assign ((size_t)newLength, 0.0f);
    preampPerSample.allocate (newLength);
    std::fill (std::begin (heldBits), std::end (heldBits), 0);
    std::fill (std::begin (heldFrom), std::end (heldFrom), 0);
    std::fill (std::begin (heldTo), std::end (heldTo), 0);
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

GlideLanes CoreGlides::stepsOf (int smoother, int n) noexcept
{
    const ParameterSmoother& s = smootherAt (smoother);
    GlideLanes steps;
    steps.current = loadVec4 (s.current.data());
    steps.target = loadVec4 (s.target.data());
    steps.coefficient = s.coefficient;
    for (int k = 0; k < 4; ++k)
        steps.out[k] = perSample[4 * smoother + k].data();
    steps.end = n;
    // ParameterSmoother::stepMoves in the lanes of one register: once none moves, every
    // further step would give the same values.
    steps.moving = n > 0 && !s.atRest();
    return steps;
}

GlideLanes& CoreGlides::handOutSteps (int n) noexcept
{
    handedOutSmoother = -1;
    if (allAtRest())
    {
        handedOut.moving = false;
        return handedOut;
    }
    for (int g = 0; g < 3 && handedOutSmoother < 0; ++g)
        if (!smootherAt (g).atRest())
            handedOutSmoother = g;
    handedOut = handedOutSmoother < 0 ? GlideLanes{} : stepsOf (handedOutSmoother, n);
    return handedOut;
}

void CoreGlides::glideOver (int n) noexcept
{
    // In stereo no filter reads the smoothers sample by sample, so they run ahead of the
    // rest, each on its own: one at rest (the usual case between parameter changes) only
    // needs its arrays to hold its value, which they mostly do from an earlier chunk: where
    // all three are at rest on the values they held through the last chunk, one test tells.
    const bool atRest = handedOutSmoother < 0 && allAtRest();
    if (atRest && holdingCurrentThrough (n))
        return;
    for (int g = 0; g < 3; ++g)
    {
        int settledFrom = 0;
        if (!atRest && (g == handedOutSmoother || !smootherAt (g).atRest()))
        {
            GlideLanes steps = g == handedOutSmoother ? handedOut : stepsOf (g, n);
            while (steps.moving)
                steps.step();
            storeVec4 (smootherAt (g).current.data(), steps.current);
            settledFrom = steps.next;
        }
        hold (4 * g, settledFrom, n);
    }
    handedOutSmoother = -1;
}

bool CoreGlides::holdingCurrentThrough (int n) const noexcept
{
    // What hold() tests lane by lane, for all twelve arrays with nothing stepped.
    const ParameterSmoother* smoothers[3] = {&smootherA, &smootherB, &smootherC};
    const Mask4 to = Mask4{} + n;
    Mask4 same = ~Mask4{};
    for (int g = 0; g < 3; ++g)
        same &= ((Mask4)loadVec4 (smoothers[g]->current.data()) == loadMask4 (heldBits + 4 * g)) &
                (loadMask4 (heldFrom + 4 * g) == Mask4{}) & (loadMask4 (heldTo + 4 * g) >= to);
    return everyLane (same);
}

void CoreGlides::holdSettled (int settledFrom, int n) noexcept
{
    for (int g = 0; g < 3; ++g)
        hold (4 * g, settledFrom, n);
}

void CoreGlides::hold (int firstArray, int settledFrom, int n) noexcept
{
    // A settled smoother repeats its value, so the rest of the chunk is filled, not stepped,
    // and not even filled where the array holds that value there from an earlier chunk.
    const auto& smoother = smootherAt (firstArray / 4);
    const Mask4 bits = (Mask4)loadVec4 (smoother.current.data());
    const Mask4 from = Mask4{} + settledFrom;
    const Mask4 holds = (bits == loadMask4 (heldBits + firstArray)) &
                        (loadMask4 (heldFrom + firstArray) <= from) &
                        (loadMask4 (heldTo + firstArray) >= Mask4{} + n);
    storeMask4 (heldFrom + firstArray, from); // where held, the steps wrote the values before it
    if (everyLane (holds))
        return;
    for (int k = 0; k < 4; ++k)
    {
        if (holds[k] != 0)
            continue;
        std::fill (perSample[firstArray + k].data() + settledFrom, perSample[firstArray + k].data() + n,
                   smoother.current[(size_t)k]);
        heldBits[firstArray + k] = bits[k];
        heldTo[firstArray + k] = n;
    }
}

void CoreGlides::fillFromCurrent() noexcept
{
    std::fill (std::begin (heldFrom), std::end (heldFrom), 0);
    std::fill (std::begin (heldTo), std::end (heldTo), length);
    for (int i = 0; i < 4; ++i)
    {
        std::fill (perSample[i].begin(), perSample[i].end(), smootherA.current[(size_t)i]);
        std::fill (perSample[4 + i].begin(), perSample[4 + i].end(), smootherB.current[(size_t)i]);
        std::fill (perSample[8 + i].begin(), perSample[8 + i].end(), smootherC.current[(size_t)i]);
        heldBits[i] = (int)GlideRun::bitsOf (smootherA.current[(size_t)i]);
        heldBits[4 + i] = (int)GlideRun::bitsOf (smootherB.current[(size_t)i]);
        heldBits[8 + i] = (int)GlideRun::bitsOf (smootherC.current[(size_t)i]);
    }
}
