#include "dsp/SignalDetector.h"

#include "dsp/Vec4.h"

#include <algorithm>

namespace
{
Vec4 magnitude (Vec4 v) noexcept
{
    return (Vec4)((Mask4)v & 0x7fffffff);
}

// Whether every value of the run (finite) lies above the level in size, or any does.
bool everyAbove (const float* x, int n, float level) noexcept
{
    Mask4 all = Mask4{} == 0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        all &= magnitude (loadVec4 (x + i)) > level;
    bool every = (all[0] & all[1] & all[2] & all[3]) != 0;
    for (; i < n; ++i)
        every &= std::fabs (x[i]) > level;
    return every;
}
} // namespace

int SignalDetector::firstSounding (const float* left, const float* right, int n) const noexcept
{
    if (active[0] || active[1])
        return 0;
    for (int i = 0; i < n; ++i)
        if (std::fabs (left[i]) > triggerLevel || std::fabs (right[i]) > triggerLevel)
            return i;
    return n;
}

template <bool Stereo>
int SignalDetector::markActive (const float* left, const float* right, unsigned char* activeSamples,
                                int n) noexcept
{
    return markActive<Stereo> (left, right, activeSamples, n,
                               everyAbove (left, n, triggerLevel) &&
                                   (!Stereo || everyAbove (right, n, triggerLevel)));
}

template <bool Stereo>
int SignalDetector::markActive (const float* left, const float* right, unsigned char* activeSamples, int n,
                                bool everyAboveTrigger) noexcept
{
    // Which samples the detector lets through in the second pass depends on the input
    // alone, so it is settled first; the filters after the shaper then run over the block.
    int activeCount = 0;
    SignalDetector d = *this;
    if (n > 0 && everyAboveTrigger)
    {
        // The usual case: every sample triggers, so each leaves the detector as one trigger
        // and one step of the release do, and all after the first are let through alike.
        const bool first = Stereo ? (d.active[0] || d.active[1]) : d.active[0];
        for (int c = 0; c < (Stereo ? 2 : 1); ++c)
        {
            d.active[c] = true;
            d.envelope[c] = 1.0;
            d.update (c);
        }
        const bool rest = Stereo ? (d.active[0] || d.active[1]) : d.active[0];
        activeSamples[0] = first ? 1 : 0;
        std::fill (activeSamples + 1, activeSamples + n, rest ? 1 : 0);
        *this = d;
        return (first ? 1 : 0) + (rest ? n - 1 : 0);
    }
    for (int i = 0; i < n; ++i)
    {
        const bool anyOn = Stereo ? (d.active[0] || d.active[1]) : d.active[0];
        activeSamples[i] = anyOn ? 1 : 0;
        activeCount += anyOn ? 1 : 0;
        d.trigger (0, left[i]);
        d.update (0);
        if constexpr (Stereo)
        {
            d.trigger (1, right[i]);
            d.update (1);
        }
    }
    *this = d;
    return activeCount;
}

template int SignalDetector::markActive<true> (const float*, const float*, unsigned char*, int) noexcept;
template int SignalDetector::markActive<false> (const float*, const float*, unsigned char*, int) noexcept;
template int SignalDetector::markActive<true> (const float*, const float*, unsigned char*, int,
                                               bool) noexcept;
