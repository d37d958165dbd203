#pragma once

// What the Shaper's files share (its own files only).

#include <cstring>

namespace shaping
{
// The excursions of two channels shaped run by run in turn, as if the whole of the left
// channel came first: each side's value is decided by the last value not on the other
// side, so the right channel starts undecided (a value no step stores) and, where it stays
// so, leaves the left one's.
struct ChannelExcursions
{
    static constexpr unsigned undecidedBits = 0x7f80dea1u; // a signalling NaN

    static float undecided() noexcept
    {
        float x;
        std::memcpy (&x, &undecidedBits, sizeof (x));
        return x;
    }
    static bool isUndecided (float x) noexcept
    {
        unsigned bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits == undecidedBits;
    }

    ChannelExcursions (float p, float n) noexcept
        : positive{p, undecided()}
        , negative{n, undecided()}
    {
    }
    void enter (int channel, float& p, float& n) const noexcept
    {
        p = positive[channel];
        n = negative[channel];
    }
    void leave (int channel, float p, float n) noexcept
    {
        positive[channel] = p;
        negative[channel] = n;
    }
    void finish (float& p, float& n) const noexcept
    {
        p = isUndecided (positive[1]) ? positive[0] : positive[1];
        n = isUndecided (negative[1]) ? negative[0] : negative[1];
    }

    float positive[2], negative[2];
};

// The excursions a run leaves behind (as the value-by-value update would), over values in
// groups of F that share a threshold and shape gain (F = 1: each its own), a register of
// Lanes::width values at a time from the end: a run that stays on one side of the
// threshold is crossed a register at a time. Lanes::sides gives, for one register, the
// mask of the values that decide each side (not below -t, or not a number, for the
// positive one; not above t for the other); the deciding value's excursion is worked out
// as the value-by-value form does. Written once for every register width: each build's
// Lanes is built for its registers, and the loop is inlined into that build's functions.
template <typename Lanes, int F>
__attribute__ ((always_inline)) inline void lastExcursionsBy (const float* x, int count,
                                                              const float* threshold, const float* shapeGain,
                                                              float& P, float& N) noexcept
{
    constexpr int width = Lanes::width;
    bool needP = true, needN = true;
    const auto decide = [&] (int k, bool positive)
    {
        const float v = x[k], t = threshold[k / F];
        if (positive)
            P = v > t ? (v - t) * shapeGain[k / F] : 0.0f;
        else
            N = v < -t ? (v + t) * shapeGain[k / F] : 0.0f;
    };
    const int whole = count & ~(width - 1);
    for (int k = count - 1; k >= whole && (needP || needN); --k)
    {
        const float v = x[k], t = threshold[k / F];
        if (needP && !(v < -t))
            decide (k, true), needP = false;
        if (needN && !(v > t))
            decide (k, false), needN = false;
    }
    for (int k = whole - width; k >= 0 && (needP || needN); k -= width)
    {
        unsigned forP = 0, forN = 0;
        Lanes::template sides<F> (x + k, threshold + k / F, needP, needN, forP, forN);
        if (forP != 0)
            decide (k + 31 - __builtin_clz (forP), true), needP = false;
        if (forN != 0)
            decide (k + 31 - __builtin_clz (forN), false), needN = false;
    }
}
} // namespace shaping
