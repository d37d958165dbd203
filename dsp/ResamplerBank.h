#pragma once

#include "dsp/Vec4.h"

#include <cstddef>
#include <vector>

namespace resampling
{
// Four-float vectors (GCC/Clang vector extensions): element-wise arithmetic, so each
// phase is still summed tap by tap; only the split into two partial sums (even and odd
// taps) for the short banks differs from a plain loop, by float rounding.

template <int F>
inline void interpolateWindow (const float* window, const float* coeffs, int taps, float* out) noexcept
{
    constexpr int V = F / 4;
    Vec4 even[V], odd[V];
    for (int k = 0; k < V; ++k)
    {
        even[k] = splatVec4 (window[0]) * loadVec4 (coeffs + 4 * k);
        odd[k] = Vec4{};
    }
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        const Vec4 a = splatVec4 (window[j]), b = splatVec4 (window[j + 1]);
        const float* c = coeffs + j * F;
        for (int k = 0; k < V; ++k)
        {
            odd[k] += a * loadVec4 (c + 4 * k);
            even[k] += b * loadVec4 (c + F + 4 * k);
        }
    }
    for (; j < taps; ++j)
    {
        const Vec4 a = splatVec4 (window[j]);
        for (int k = 0; k < V; ++k)
            odd[k] += a * loadVec4 (coeffs + j * F + 4 * k);
    }
    for (int k = 0; k < V; ++k)
        storeVec4 (out + 4 * k, even[k] + odd[k]);
}

template <int F> inline float decimateWindow (const float* rows, const float* coeffs, int taps) noexcept
{
    constexpr int V = F / 4;
    Vec4 even[V], odd[V];
    for (int k = 0; k < V; ++k)
    {
        even[k] = loadVec4 (rows + 4 * k) * loadVec4 (coeffs + 4 * k);
        odd[k] = Vec4{};
    }
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        const float* v = rows + j * F;
        const float* c = coeffs + j * F;
        for (int k = 0; k < V; ++k)
        {
            odd[k] += loadVec4 (v + 4 * k) * loadVec4 (c + 4 * k);
            even[k] += loadVec4 (v + F + 4 * k) * loadVec4 (c + F + 4 * k);
        }
    }
    for (; j < taps; ++j)
        for (int k = 0; k < V; ++k)
            odd[k] += loadVec4 (rows + j * F + 4 * k) * loadVec4 (coeffs + j * F + 4 * k);
    Vec4 total = even[0] + odd[0];
    for (int k = 1; k < V; ++k)
        total += even[k] + odd[k];
    return (total[0] + total[1]) + (total[2] + total[3]);
}
} // namespace resampling

// Polyphase windowed-sinc FIR up- and down-sampler for one channel at a factor of 4, 8 or
// 16. Both histories are mirrored (every value stored twice, one ring length apart) so
// each window is one contiguous run.
class ResamplerBank
{
public:
    ResamplerBank (int factor, int tapsPerPhase);

    int getFactor() const noexcept { return factor; }
    int getTapsPerPhase() const noexcept { return taps; }

    // The designed prototype (factor * taps values) and the polyphase table.
    const std::vector<float>& getPrototype() const noexcept { return prototype; }
    float getTableValue (int phase, int tap) const noexcept
    {
        return table[(std::size_t) (phase * taps + tap)];
    }

    void clear();

    // One input sample to `factor` sub-samples.
    void interpolate (float x, float* subSamples) noexcept;
    // `factor` sub-samples back to one output sample.
    float decimate (const float* subSamples) noexcept;

    // The same with the factor known at compile time (it must equal getFactor()).
    template <int F> void interpolateFixed (float x, float* out) noexcept
    {
        float* ring = inputRing.data();
        ring[writeIndex] = x;
        ring[writeIndex + taps] = x;
        // The window starts with the newest value, then the taps - 1 older ones, oldest first.
        resampling::interpolateWindow<F> (ring + writeIndex, interpolationTaps.data(), taps, out);
        writeIndex = writeIndex + 1 == taps ? 0 : writeIndex + 1;
    }

    template <int F> float decimateFixed (const float* in) noexcept
    {
        float* newest = shapedRings.data() + (std::size_t)decimationIndex * (std::size_t)F;
        float* mirror = shapedRings.data() + (std::size_t) (decimationIndex + taps) * (std::size_t)F;
        // Whole-vector copies: the window below reads these rows back as vectors.
        for (int q = 0; q < F; q += 4)
        {
            const Vec4 v = loadVec4 (in + q);
            storeVec4 (newest + q, v);
            storeVec4 (mirror + q, v);
        }
        const float sum = resampling::decimateWindow<F> (newest, decimationTaps.data(), taps);
        decimationIndex = decimationIndex + 1 == taps ? 0 : decimationIndex + 1;
        return sum * inverseFactor;
    }

private:
    int factor, taps;
    float inverseFactor;
    std::vector<float> prototype, table;
    // Tap-major copies of the table so the inner loops run over phases (contiguous).
    std::vector<float> interpolationTaps, decimationTaps;
    std::vector<float> inputRing;   // 2 * taps
    std::vector<float> shapedRings; // 2 * taps rows of `factor` sub-samples
    int writeIndex = 0, decimationIndex = 0;
};
