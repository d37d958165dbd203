#pragma once

#include "dsp/ResamplerBank.h"
#include "dsp/Vec4.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The distortion stage: six shaping functions above a threshold, run at the base rate
// ("Draft") or on 4x, 8x or 16x sub-samples. It also records how far the last value went
// beyond the threshold on each side, for the editor's clip levels.
class Shaper
{
public:
    enum Function
    {
        tanhCurve = 0,
        atanCurve = 1,
        hardClip = 2,
        crossover = 3,
        asymmetricTanh = 4,
        mixedTanhClip = 5,
        numFunctions = 6
    };

    static constexpr int tanhTableSize = 128000;
    static constexpr int numQualities = 4;

    Shaper();

    // tanh from the table, for -10 <= e < 10 in steps of 1/6400; clamped outside. Only the
    // non-negative half is stored (tanh is odd), and its saturated end is shared, so the
    // table stays in the core's own cache.
    float tableTanh (float e) const noexcept
    {
        double index = ((double)e + 10.0) * 6400.0;
        index = index > 0.0 ? index : 0.0; // also NaN
        index = index < (double)(tanhTableSize - 1) ? index : (double)(tanhTableSize - 1);
        const int j = (int)index - tanhTableSize / 2;
        int k = j < 0 ? -j : j;
        k = k < tanhLastDistinct ? k : tanhLastDistinct;
        const float v = tanhTable[(std::size_t)k];
        return j < 0 ? -v : v;
    }

    // Four lookups at once, each lane the value tableTanh gives.
    Vec4 tableTanh4 (Vec4 e) const noexcept
    {
#if defined(__SSE2__)
        const __m128 v = (__m128)e;
        const __m128d ten = _mm_set1_pd (10.0), scale = _mm_set1_pd (6400.0), zero = _mm_setzero_pd(),
                      top = _mm_set1_pd ((double)(tanhTableSize - 1));
        // max takes its second operand for NaN, as the scalar clamp does.
        const auto clamped = [&] (__m128d x)
        { return _mm_min_pd (_mm_max_pd (_mm_mul_pd (_mm_add_pd (x, ten), scale), zero), top); };
        const __m128i low = _mm_cvttpd_epi32 (clamped (_mm_cvtps_pd (v)));
        const __m128i high = _mm_cvttpd_epi32 (clamped (_mm_cvtps_pd (_mm_movehl_ps (v, v))));
        const __m128i j = _mm_sub_epi32 (_mm_unpacklo_epi64 (low, high), _mm_set1_epi32 (tanhTableSize / 2));
        const __m128i negative = _mm_srai_epi32 (j, 31);
        __m128i k = _mm_sub_epi32 (_mm_xor_si128 (j, negative), negative);
        const __m128i last = _mm_set1_epi32 (tanhLastDistinct);
        const __m128i beyond = _mm_cmpgt_epi32 (k, last);
        k = _mm_or_si128 (_mm_and_si128 (beyond, last), _mm_andnot_si128 (beyond, k));
        alignas (16) int index[4];
        _mm_store_si128 ((__m128i*)index, k);
        const float* t = tanhTable.data();
        const __m128 values = _mm_setr_ps (t[index[0]], t[index[1]], t[index[2]], t[index[3]]);
        const __m128 sign = _mm_castsi128_ps (_mm_slli_epi32 (negative, 31));
        return (Vec4)_mm_xor_ps (values, sign);
#else
        return Vec4{tableTanh (e[0]), tableTanh (e[1]), tableTanh (e[2]), tableTanh (e[3])};
#endif
    }

    // The tanh curve on four values, each lane with its threshold t (above 0) and shape
    // gain s: values beyond -t..t bend (the edge is t with the value's sign, so one
    // subtraction serves both sides); the rest pass unchanged. `outside` tells which bent.
    Vec4 tanhBend4 (Vec4 v, Vec4 t, Vec4 s, int& anyOutside) const noexcept
    {
        typedef int Mask4 __attribute__ ((vector_size (16)));
        const Mask4 bits = (Mask4)v;
        const Mask4 signBit = bits & (int)0x80000000;
        const Mask4 outside = (Vec4)(bits ^ signBit) > t;
#if defined(__SSE2__)
        anyOutside = _mm_movemask_ps ((__m128)outside);
#else
        anyOutside = outside[0] | outside[1] | outside[2] | outside[3];
#endif
        const Vec4 edge = (Vec4)((Mask4)t | signBit);
        const Vec4 bent = tableTanh4 ((v - edge) * s) / s + edge;
        return outside ? bent : v;
    }

    // Runs one function over `count` values in place with the threshold gain t, the shape
    // gain s and the normalised shape sigma of one input sample.
    void applyFunction (int function, float* values, int count, float t, float s, float sigma) noexcept;

    // One channel's block in place (channel 0 left, 1 right) at the given quality
    // (0 Draft, 1 Normal 4x, 2 High 8x, 3 Ultra 16x).
    void processBlock (int channel, int quality, int function, float* samples, int numSamples,
                       const float* threshold, const float* shapeGain, const float* shape) noexcept;

    void clearHistories();
    void clearHistories (int quality);

    ResamplerBank& getBank (int quality, int channel) noexcept
    {
        return banks[bankIndex (quality, channel)];
    }

    float positiveExcursion = 0, negativeExcursion = 0;

private:
    template <int F>
    void tanhOverRun (float* sub, int count, const float* threshold, const float* shapeGain) noexcept;
    template <int Fn> void run (float* x, int count, float t, float s, float sigma) noexcept;
    template <int Fn>
    void processBlockWith (int channel, int quality, float* samples, int numSamples, const float* threshold,
                           const float* shapeGain, const float* shape) noexcept;

    static int bankIndex (int quality, int channel) noexcept;

    std::vector<float> tanhTable; // tanh (k / 6400) for k = 0 .. tanhTableSize / 2
    int tanhLastDistinct = tanhTableSize / 2;
    // Sub-samples of a run of input samples at the highest factor.
    static constexpr int scratchSamples = 256;
    std::vector<float> scratch;
    // 16x left, 16x right, 8x left, 8x right, 4x left, 4x right
    std::vector<ResamplerBank> banks;
};
