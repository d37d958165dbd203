#pragma once

#include "dsp/ResamplerBank.h"
#include "dsp/Vec4.h"
#include "dsp/VectorUnits.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** The distortion stage: six shaping functions above a threshold, run at the base rate
    ("Draft") or on 4x, 8x or 16x sub-samples. It also records how far the last value went
    beyond the threshold on each side, for the editor's clip levels.

    A member of the core: constructed and prepared with it, run on the audio thread. Only the
    constructor allocates.
*/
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

    /** tanh (k / 6400) for 0 <= k <= tanhTableSize / 2, as the table holds it: within one
        unit in the last place of the exact value. A polynomial of degree five on each of
        27 pieces of the range, so that a vector form can work entries out instead of
        reading them, and give the same bits.
    */
    static float tanhOfStep (int k) noexcept;

    /** tanh from the table, for -10 <= e < 10 in steps of 1/6400; clamped outside. The
        table holds both signs but only the distinct values: past them tanh is the end value,
        so clamping the position to them first gives what the whole table would.
    */
    float tableTanh (float e) const noexcept
    {
        double index = ((double)e + 10.0) * 6400.0;
        index = index > lowestDistinct ? index : lowestDistinct; // also NaN
        index = index < highestDistinct ? index : highestDistinct;
        return signedTanh[(std::size_t) ((int)index - firstIndex)];
    }

    /** The table's parts as values, for loops: read through the object, they would be
        reloaded after every store to the samples.
    */
    struct TanhLookup
    {
        const float* values;
        int first;
        double lowest, highest;
        /** The clamp taken on e itself: every e up to lowestInput gives the first
            distinct entry, every e from highestInput the last.
        */
        float lowestInput, highestInput;
        /** The entry for e = 0: entry k steps from it holds tanh (k / 6400). */
        const float* centre;
    };
    TanhLookup tanhLookup() const noexcept
    {
        return {signedTanh.data(),
                firstIndex,
                lowestDistinct,
                highestDistinct,
                lowestDistinctInput,
                highestDistinctInput,
                signedTanh.data() + (tanhTableSize / 2 - firstIndex)};
    }

    /** Four lookups at once, each lane the value tableTanh gives. */
    static Vec4 tableTanh4 (const TanhLookup& table, Vec4 e) noexcept
    {
#if defined(__SSE2__)
        const __m128 v = (__m128)e;
        const __m128d ten = _mm_set1_pd (10.0), scale = _mm_set1_pd (6400.0),
                      low = _mm_set1_pd (table.lowest), high = _mm_set1_pd (table.highest);
        // max takes its second operand for NaN, as the scalar clamp does.
        const auto clamped = [&] (__m128d x)
        { return _mm_min_pd (_mm_max_pd (_mm_mul_pd (_mm_add_pd (x, ten), scale), low), high); };
        const __m128i first = _mm_cvttpd_epi32 (clamped (_mm_cvtps_pd (v)));
        const __m128i second = _mm_cvttpd_epi32 (clamped (_mm_cvtps_pd (_mm_movehl_ps (v, v))));
        alignas (16) int index[4];
        _mm_store_si128 ((__m128i*)index,
                         _mm_sub_epi32 (_mm_unpacklo_epi64 (first, second), _mm_set1_epi32 (table.first)));
        const float* t = table.values;
        return (Vec4)_mm_setr_ps (t[index[0]], t[index[1]], t[index[2]], t[index[3]]);
#else
        Vec4 y;
        for (int k = 0; k < 4; ++k)
        {
            double index = ((double)e[k] + 10.0) * 6400.0;
            index = index > table.lowest ? index : table.lowest;
            index = index < table.highest ? index : table.highest;
            y[k] = table.values[(int)index - table.first];
        }
        return y;
#endif
    }
    Vec4 tableTanh4 (Vec4 e) const noexcept
    {
        return tableTanh4 (tanhLookup(), e);
    }

    /** The tanh curve on four values, each lane with its threshold t (above 0) and shape
        gain s: values beyond -t..t bend (the edge is t with the value's sign, so one
        subtraction serves both sides); the rest pass unchanged. anyOutside is non-zero when
        a lane bent.
    */
    static Vec4 tanhBend4 (const TanhLookup& table, Vec4 v, Vec4 t, Vec4 s, int& anyOutside) noexcept
    {
        const Mask4 bits = (Mask4)v;
        const Mask4 signBit = bits & (int)0x80000000;
        const Mask4 outside = (Vec4)(bits ^ signBit) > t;
#if defined(__SSE2__)
        anyOutside = _mm_movemask_ps ((__m128)outside);
#else
        anyOutside = outside[0] | outside[1] | outside[2] | outside[3];
#endif
        const Vec4 edge = (Vec4)((Mask4)t | signBit);
        const Vec4 bent = tableTanh4 (table, (v - edge) * s) / s + edge;
        return outside ? bent : v;
    }

    /** Runs one function over `count` values in place with the threshold gain t, the shape
        gain s and the normalised shape sigma of one input sample.
    */
    void applyFunction (int function, float* values, int count, float t, float s, float sigma) noexcept;

    /** One channel's block in place (channel 0 left, 1 right) at the given quality
        (0 Draft, 1 Normal 4x, 2 High 8x, 3 Ultra 16x).
    */
    void processBlock (int channel, int quality, int function, float* samples, int numSamples,
                       const float* threshold, const float* shapeGain, const float* shape) noexcept;

    /** Both channels' blocks in place at the given quality: what processBlock gives for
        channel 0 and then channel 1, excursions included, with the two channels' resamplers
        run together where they can be.
    */
    void processStereoBlock (int quality, int function, float* left, float* right, int numSamples,
                             const float* threshold, const float* shapeGain, const float* shape) noexcept;

    /** Forgets the resamplers' histories: all of them, or those of one quality. */
    void clearHistories();
    void clearHistories (int quality);

    /** The resampler a quality and channel use, for the tests. */
    ResamplerBank& getBank (int quality, int channel) noexcept
    {
        return banks[bankIndex (quality, channel)];
    }

    /** How far the last value went beyond the threshold on each side, times the shape
        gain; 0 once a value falls inside. Read by the core after each block.
    */
    float positiveExcursion = 0, negativeExcursion = 0;

private:
    template <int F>
    void tanhOverRun (float* sub, int count, const float* threshold, const float* shapeGain) noexcept;
    // One function over values that share a threshold, shape gain and shape; the steps
    // below are its branches, each updating the excursions P and N as it goes.
    template <int Fn> void run (float* x, int count, float t, float s, float sigma) noexcept;
    void runCrossover (float* x, int count, float t, float s, float& P, float& N) const noexcept;
    void runAsymmetricTanh (float* x, int count, float t, float s, float sigma, float& P,
                            float& N) const noexcept;
    void runTanh (float* x, int count, float t, float s, float& P, float& N) const noexcept;
    template <int Fn>
    void runBeyondThreshold (float* x, int count, float t, float s, float& P, float& N) const noexcept;

    template <int Fn>
    void processBlockWith (int channel, int quality, float* samples, int numSamples, const float* threshold,
                           const float* shapeGain, const float* shape) noexcept;
    template <int Fn>
    void processDraft (float* samples, int numSamples, const float* threshold, const float* shapeGain,
                       const float* shape) noexcept;
    template <int Fn, int F>
    void processOversampled (ResamplerBank& bank, float* samples, int numSamples, const float* threshold,
                             const float* shapeGain, const float* shape) noexcept;

    template <int Fn>
    void processStereoWith (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                            int numSamples, const float* threshold, const float* shapeGain,
                            const float* shape) noexcept;
    template <int Fn, int F>
    void shapeSubSamples (float* sub, int count, const float* threshold, const float* shapeGain,
                          const float* shape) noexcept;

    static int bankIndex (int quality, int channel) noexcept;
    // The tanh curve's base form for one channel, for the wide builds' files.
    void processTanhBase (int channel, int quality, float* samples, int numSamples, const float* threshold,
                          const float* shapeGain, const float* shape) noexcept;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SKORVATH_SHAPER_WIDE 1
    void processTanhWide (int channel, int quality, float* samples, int numSamples, const float* threshold,
                          const float* shapeGain, const float* shape) noexcept;
    void processTanhStereoWide (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                                int numSamples, const float* threshold, const float* shapeGain,
                                const float* shape) noexcept;
    template <int F>
    void tanhOverRunWide (float* sub, int count, const float* threshold, const float* shapeGain) noexcept;
    void processTanhAvx2 (int channel, int quality, float* samples, int numSamples, const float* threshold,
                          const float* shapeGain, const float* shape) noexcept;
    void processTanhStereoAvx2 (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                                int numSamples, const float* threshold, const float* shapeGain,
                                const float* shape) noexcept;
    // Both channels at Draft in one call, as processBlock takes them one after the other.
    void processTanhDraftStereoAvx2 (float* left, float* right, int numSamples, const float* threshold,
                                     const float* shapeGain, const float* shape) noexcept;
    template <bool Fused>
    void processTanhAvx2With (int channel, int quality, float* samples, int numSamples,
                              const float* threshold, const float* shapeGain, const float* shape) noexcept;
    template <bool Fused>
    void processTanhStereoAvx2With (ResamplerBank& left, ResamplerBank& right, float* samplesL,
                                    float* samplesR, int numSamples, const float* threshold,
                                    const float* shapeGain) noexcept;
    template <int F, bool Fused>
    void tanhOversampledAvx2 (ResamplerBank& bank, float* samples, int numSamples, const float* threshold,
                              const float* shapeGain) noexcept;
    template <int F, bool Fused>
    void tanhOverRunAvx2 (float* sub, int count, const float* threshold, const float* shapeGain) noexcept;
#endif

public:
    /** The tanh curve's builds for AVX2 and for AVX-512VL are taken where the processor has
        them; a test can hold the curve to a lower one, or turn them off, to compare them
        with the base build: all give the same values.
    */
    bool usesWideRegisters() const noexcept
    {
        return tanhUnits != VectorUnits::base;
    }
    VectorUnits tanhVectorUnits() const noexcept
    {
        return tanhUnits;
    }
    /** Off also turns off the resamplers' wide builds; on lets each take its best. */
    void setWideRegistersAllowed (bool allowed) noexcept;
    /** The tanh curve's build and the resamplers' at most `most`. */
    void limitVectorUnits (VectorUnits most) noexcept;

    /** Where the processor also has FMA, the AVX2 build finds the table positions in single
        precision, as the AVX-512 build does: a fused multiply-subtract gives each product's
        exact rounding error. A test can turn that off to compare both AVX2 forms with the base.
    */
    static bool fusedMultiplyAddAvailable() noexcept;
    void setFusedMultiplyAddAllowed (bool allowed) noexcept;
    /** The resamplers' fused forms (see ResamplerBank::usesFusedMultiplyAdd), on by default:
        unlike the curve's use of FMA they change values by rounding, so a test that compares
        the AVX2 builds with the base one to the bit turns them off.
    */
    void setFusedResamplingAllowed (bool allowed) noexcept;
    bool usesFusedMultiplyAdd() const noexcept
    {
        return tanhUnits == VectorUnits::avx512 || (tanhUnits == VectorUnits::avx2 && tanhFused);
    }

private:
    VectorUnits tanhUnits = VectorUnits::base;
    bool tanhFused = false, fusedAllowed = true;

    // tanh (k / 6400) for k = -last .. last, where last is the first k whose value is the
    // one at k = tanhTableSize / 2; position p (the table index of the full range) is entry
    // p - firstIndex.
    std::vector<float> signedTanh;
    int firstIndex = 0;
    double lowestDistinct = 0, highestDistinct = 0;
    float lowestDistinctInput = 0, highestDistinctInput = 0;
    // Sub-samples of a run of input samples at the highest factor, for each channel.
    static constexpr int scratchSamples = 256;
    static_assert (scratchSamples <= ResamplerBank::rowsInPlace, "a run's rows fit in the banks' lines");
    std::vector<float> scratch;
    // Where a stereo run's sub-samples go: into the banks' own lines where their decimator
    // reads them in place, else the scratch.
    void rowsForRun (ResamplerBank& left, ResamplerBank& right, int count, float* (&sub)[2]) noexcept
    {
        float* inLeft = left.rowsToFill (count);
        float* inRight = inLeft != nullptr ? right.rowsToFill (count) : nullptr;
        sub[0] = inRight != nullptr ? inLeft : scratch.data();
        sub[1] = inRight != nullptr ? inRight : scratch.data() + scratchSamples * 16;
    }
    // 16x left, 16x right, 8x left, 8x right, 4x left, 4x right
    std::vector<ResamplerBank> banks;
};
