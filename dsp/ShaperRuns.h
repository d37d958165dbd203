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
} // namespace shaping
