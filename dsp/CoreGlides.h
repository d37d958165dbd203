#pragma once

#include "dsp/GlideLanes.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/Vec4.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

class ParameterMapping;

/** Four one-pole glides stepped together once per sample, with one coefficient. Arrays
    rather than four OnePoleSmoothers, so that the four steps run over adjacent values.
*/
struct ParameterSmoother
{
    std::array<float, 4> current{}, target{};
    float coefficient = 0.002f;

    /** One step of each value; false once it no longer moves any value, after which every
        further step with these targets would repeat the same values.
    */
    bool stepMoves() noexcept
    {
        bool moved = false;
        for (int i = 0; i < 4; ++i)
        {
            const float next = OnePoleSmoother::next (current[(size_t)i], target[(size_t)i], coefficient);
            moved |= next != current[(size_t)i];
            current[(size_t)i] = next;
        }
        return moved;
    }
    /** True when a step would give back every value to the bit, so it can be left out. */
    bool atRest() const noexcept { return !anyLane (moves()); }
    /** The lanes a step would move. */
    Mask4 moves() const noexcept
    {
        // The four steps in one register, their bits compared with the values'.
        const Vec4 now = loadVec4 (current.data());
        const Vec4 next = now - (now - loadVec4 (target.data())) * coefficient;
        return (Mask4)next != (Mask4)now;
    }
    void snap() noexcept { current = target; }
};

/** A one-pole glide's values over a chunk, one a sample, for the stages that read them. A
    step that gives back the same value (to the bit) gives it for ever, the target holding
    for the chunk, so the rest is filled; a settled value is written once and kept, chunk
    after chunk.
*/
class GlideRun
{
public:
    void allocate (int length)
    {
        values.assign ((size_t)length, 0.0f);
        heldTo = 0;
    }
    /** n steps of the glide from value (left at the last) to target; the values. */
    const float* glide (float& value, float target, float coefficient, int n) noexcept
    {
        float v = value;
        float* out = values.data();
        int i = 0;
        for (; i < n; ++i)
        {
            const float next = OnePoleSmoother::next (v, target, coefficient);
            if (bitsOf (next) == bitsOf (v))
                break;
            v = next;
            out[i] = v;
        }
        value = v;
        if (i > 0 || bitsOf (v) != heldBits)
            heldTo = 0;
        if (i > 0 || heldTo < n)
        {
            std::fill (out + i, out + n, v);
            if (i == 0)
            {
                heldBits = bitsOf (v);
                heldTo = n;
            }
        }
        return out;
    }
    const float* data() const noexcept { return values.data(); }

    /** The bits of a float, for comparing glide values exactly. */
    static unsigned bitsOf (float x) noexcept
    {
        unsigned bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

private:
    std::vector<float> values;
    // values[0, heldTo) hold the value of these bits.
    unsigned heldBits = 0;
    int heldTo = 0;
};

/** The core's parameter glides: three ParameterSmoothers of four values each, stored per
    sample of the block for the stages that read them, and the preamp gain's glide. Part of
    the core's audio-thread state; allocate() belongs in prepare.
*/
class CoreGlides
{
public:
    /** The per-sample arrays: A = volumes 1-3 and threshold gain, B = cutoffs 1-3 and shape
        gain, C = Q 1-3 and shape.
    */
    enum Array
    {
        volume1 = 0,
        thresholdGain = 3,
        cutoff1 = 4,
        shapeGain = 7,
        q1 = 8,
        shape = 11,
        numArrays = 12
    };

    void allocate (int length);
    /** The smoothers' targets from the parameters' (the start of every block). */
    void loadTargets (const ParameterMapping& mapping) noexcept;
    /** The coefficient of every glide, 0.002 k per sample. */
    void setCoefficient (float coefficient) noexcept;

    /** One step of the three smoothers, their values stored at i of the per-sample arrays;
        whether any of them moved.
    */
    bool stepInto (float* const* arrays, int i) noexcept;
    /** One step of the three smoothers, nothing stored. */
    bool stepMoves() noexcept
    {
        const bool movedA = smootherA.stepMoves();
        const bool movedB = smootherB.stepMoves();
        const bool movedC = smootherC.stepMoves();
        return movedA || movedB || movedC;
    }
    /** The steps of the first smoother that moves over the next n samples, for a loop with
        a chain of its own to take beside it (no steps where none moves); glideOver takes
        what is left of them. Nothing else may step the smoothers in between.
    */
    GlideLanes& handOutSteps (int n) noexcept;
    /** Steps each smoother into its per-sample arrays over n samples until it settles, and
        fills the rest with its settled values where they do not hold them already.
    */
    void glideOver (int n) noexcept;
    /** Fills the per-sample arrays from settledFrom to n with the settled values, where
        they do not already hold them.
    */
    void holdSettled (int settledFrom, int n) noexcept;
    /** The three smoothers at their targets. */
    void snapSmoothers() noexcept
    {
        smootherA.snap();
        smootherB.snap();
        smootherC.snap();
    }
    /** Every per-sample array filled with its smoother's current value. */
    void fillFromCurrent() noexcept;

    const float* array (int k) const noexcept { return perSample[k].data(); }
    float* array (int k) noexcept { return perSample[k].data(); }

    ParameterSmoother smootherA, smootherB, smootherC;
    // Glides through OnePoleSmoother::next with scalarCoefficient.
    float preampGain = 0, scalarCoefficient = 0;
    GlideRun preampPerSample;

private:
    std::vector<float> perSample[numArrays];
    // The run of each per-sample array known to hold one value (by its bits), so that a
    // settled smoother's value is not written again chunk after chunk. Laid out as the
    // smoothers' values are, four arrays a register, so that one smoother's four are
    // checked at once.
    alignas (16) int heldBits[numArrays]{}, heldFrom[numArrays]{}, heldTo[numArrays]{};
    int length = 0;
    // The steps handed out, and whose they are (-1: none).
    GlideLanes handedOut;
    int handedOutSmoother = -1;
    bool allAtRest() const noexcept
    {
        return !anyLane (smootherA.moves() | smootherB.moves() | smootherC.moves());
    }
    // Whether every array holds its smoother's current value (by its bits) from its start
    // through n: a chunk of n whose smoothers rest has nothing to write then.
    bool holdingCurrentThrough (int n) const noexcept;
    // Smoother 0, 1 or 2: A, B or C.
    ParameterSmoother& smootherAt (int g) noexcept
    {
        return g == 0 ? smootherA : (g == 1 ? smootherB : smootherC);
    }
    // One smoother's steps into its four arrays, none yet taken, for up to n samples.
    GlideLanes stepsOf (int smoother, int n) noexcept;
    void hold (int firstArray, int settledFrom, int n) noexcept;
};
