#include "dsp/Shaper.h"

#include "dsp/ShaperRuns.h"
#include "dsp/TanhPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using shaping::ChannelExcursions;
using shaping::tanhPieceOf;
using shaping::tanhPieces;

namespace
{
// Floats in order as integers: -0 and +0 both give 0.
int orderedKey (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits < 0 ? -(bits & 0x7fffffff) : bits;
}
float fromOrderedKey (int key) noexcept
{
    const std::int32_t bits = key < 0 ? (std::int32_t) (0x80000000u | (std::uint32_t)-key) : key;
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}
// The highest float in low .. high for which holds (true at low, false at high, and
// false from some float on), by bisection.
template <typename Predicate> float boundaryOf (Predicate holds, float low, float high)
{
    int yes = orderedKey (low), no = orderedKey (high);
    while (no - yes > 1)
    {
        const int middle = yes + (no - yes) / 2;
        (holds (fromOrderedKey (middle)) ? yes : no) = middle;
    }
    return fromOrderedKey (yes);
}

} // namespace

float Shaper::tanhOfStep (int k) noexcept
{
    const int piece = tanhPieceOf (k);
    const float d = (float)k - tanhPieces.centre[piece];
    const auto& c = tanhPieces.coefficient;
    float p = c[4][piece];
    for (int j = 3; j >= 0; --j)
        p = std::fma (p, d, c[j][piece]);
    return std::fma (p, d, tanhPieces.value[piece]);
}

Shaper::Shaper()
{
    const int half = tanhTableSize / 2;
    std::vector<float> positive ((size_t)half + 1);
    for (int k = 0; k <= half; ++k)
        positive[(size_t)k] = tanhOfStep (k);
    // Past the first value equal to the end one the table only repeats it.
    int last = half;
    while (last > 0 && positive[(size_t)(last - 1)] == positive[(size_t)half])
        --last;
    signedTanh.resize ((size_t)(2 * last + 1));
    for (int k = -last; k <= last; ++k)
        signedTanh[(size_t)(k + last)] = k < 0 ? -positive[(size_t)-k] : positive[(size_t)k];
    firstIndex = half - last;
    lowestDistinct = (double)(half - last);
    highestDistinct = (double)(half + last);
    // The table's clamp on e itself: the position grows with e, so every e below the
    // highest one that reaches the first entry reads that entry too (and likewise above).
    lowestDistinctInput =
        boundaryOf ([this] (float e) { return tableTanh (e) == signedTanh.front(); }, -10.0f, 0.0f);
    highestDistinctInput =
        boundaryOf ([this] (float e) { return tableTanh (e) != signedTanh.back(); }, 0.0f, 10.0f);
    highestDistinctInput = std::nextafter (highestDistinctInput, 11.0f);

    scratch.assign ((size_t)(2 * scratchSamples * 16), 0.0f);

    banks.reserve (6);
    for (int f : {16, 8, 4})
        for (int c = 0; c < 2; ++c)
            banks.emplace_back (f, f == 16 ? 32 : 16);
    limitVectorUnits (VectorUnits::avx512);
}

bool Shaper::fusedMultiplyAddAvailable() noexcept
{
#if SKORVATH_SHAPER_WIDE
    return fusedMultiplyAddOfThisProcessor();
#else
    return false;
#endif
}

void Shaper::limitVectorUnits (VectorUnits most) noexcept
{
#if SKORVATH_SHAPER_WIDE
    tanhUnits = vectorUnitsAtMost (most);
#else
    tanhUnits = VectorUnits::base;
#endif
    tanhFused = fusedAllowed && fusedMultiplyAddAvailable();
    for (auto& b : banks)
        b.limitVectorUnits (most);
}

void Shaper::setFusedMultiplyAddAllowed (bool allowed) noexcept
{
    fusedAllowed = allowed;
    tanhFused = fusedAllowed && fusedMultiplyAddAvailable();
}

void Shaper::setFusedResamplingAllowed (bool allowed) noexcept
{
    for (auto& b : banks)
        b.setFusedMultiplyAddAllowed (allowed);
}

void Shaper::setWideRegistersAllowed (bool allowed) noexcept
{
    limitVectorUnits (allowed ? VectorUnits::avx512 : VectorUnits::base);
}

int Shaper::bankIndex (int quality, int channel) noexcept
{
    const int q = quality >= 3 ? 0 : (quality == 2 ? 1 : 2);
    return q * 2 + (channel != 0 ? 1 : 0);
}

void Shaper::clearHistories()
{
    for (auto& b : banks)
        b.clear();
}

void Shaper::clearHistories (int quality)
{
    if (quality < 1 || quality > 3)
        return;
    banks[(size_t)bankIndex (quality, 0)].clear();
    banks[(size_t)bankIndex (quality, 1)].clear();
}

// The excursions a run of values leaves behind, as the value-by-value update would: a value
// above the threshold sets the positive one, below it the negative one, and one inside
// clears both. So each is decided by the last value not on the other side.
template <typename Threshold, typename Gain>
__attribute__ ((always_inline)) static inline void
lastExcursions (const float* x, int count, Threshold threshold, Gain gain, float& P, float& N) noexcept
{
    for (int k = count - 1; k >= 0; --k)
    {
        const float v = x[k], t = threshold (k);
        if (v < -t)
            continue;
        P = v > t ? (v - t) * gain (k) : 0.0f;
        break;
    }
    for (int k = count - 1; k >= 0; --k)
    {
        const float v = x[k], t = threshold (k);
        if (v > t)
            continue;
        N = v < -t ? (v + t) * gain (k) : 0.0f;
        break;
    }
}

template <int Fn> void Shaper::run (float* x, int count, float t, float s, float sigma) noexcept
{
    float P = positiveExcursion, N = negativeExcursion;
    if constexpr (Fn == crossover)
        runCrossover (x, count, t, s, P, N);
    else if constexpr (Fn == asymmetricTanh)
        runAsymmetricTanh (x, count, t, s, sigma, P, N);
    else if constexpr (Fn == tanhCurve)
        runTanh (x, count, t, s, P, N);
    else
        runBeyondThreshold<Fn> (x, count, t, s, P, N);
    positiveExcursion = P;
    negativeExcursion = N;
}
// The wide builds' files take the last values of a run through it.
template void Shaper::run<Shaper::tanhCurve> (float*, int, float, float, float) noexcept;

__attribute__ ((always_inline)) inline void Shaper::runCrossover (float* x, int count, float t, float s,
                                                                  float& P, float& N) const noexcept
{
    // A value beyond the threshold gives tanh of a curve of its distance past it; a value
    // inside keeps the curve value of the run's last one beyond (zero before any).
    const float g = 0.2f * s;
    const float g2 = g * g;
    const float d = 1.0f + g2;
    const float norm = 0.05f / (1.0f - 1.0f / (d * d));
    const auto C = [g2, norm] (float u)
    {
        const float w = 1.0f + g2 * u * u;
        return norm * (u - u / (w * w));
    };
    float q = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float v = x[i];
        if (v > t)
        {
            q = C (v - t);
            P = (v - 2.0f * t) * s;
        }
        else if (v < -t)
        {
            q = C (v + t);
            N = (v + 2.0f * t) * s;
        }
        else
            P = N = 0.0f;
        x[i] = tableTanh (q);
    }
}

__attribute__ ((always_inline)) inline void Shaper::runAsymmetricTanh (float* x, int count, float t, float s,
                                                                       float sigma, float& P,
                                                                       float& N) const noexcept
{
    // The shape moves the tanh curve off centre by a bias of twice its value; the tanh of
    // the negative bias is taken off every output.
    const float bias = 2.0f * sigma;
    const float offset = tableTanh (-bias);
    const float upper = t + bias, lower = -t + bias;
    for (int i = 0; i < count; ++i)
    {
        const float v = x[i];
        float y;
        if (v > upper)
        {
            y = t + tableTanh (v - t - bias);
            P = (v - t) * s;
        }
        else if (v < lower)
        {
            y = tableTanh (v + t - bias) - t;
            N = (v + t) * s;
        }
        else
        {
            y = v - bias;
            P = N = 0.0f;
        }
        x[i] = y - offset;
    }
}

__attribute__ ((always_inline)) inline void Shaper::runTanh (float* x, int count, float t, float s, float& P,
                                                             float& N) const noexcept
{
    // Without branches: noise would make every comparison a coin toss. Four values at a
    // time where the run allows; the lanes do exactly the scalar arithmetic.
    const float negT = -t;
    int i = 0;
    const Vec4 tv = splatVec4 (t), sv = splatVec4 (s);
    const TanhLookup table = tanhLookup();
    // Only the last values decide the excursions, so they are read off before the run.
    lastExcursions (
        x, count, [t] (int) { return t; }, [s] (int) { return s; }, P, N);
    for (; i + 3 < count; i += 4)
    {
        int anyOutside;
        storeVec4 (x + i, tanhBend4 (table, loadVec4 (x + i), tv, sv, anyOutside));
    }
    for (; i < count; ++i)
    {
        const float v = x[i];
        const bool above = v > t, below = v < negT;
        const float e = above ? (v - t) * s : (below ? (v + t) * s : 0.0f);
        const float edge = above ? t : negT;
        const float bent = tableTanh (e) / s + edge;
        x[i] = above || below ? bent : v;
    }
}

template <int Fn>
__attribute__ ((always_inline)) inline void Shaper::runBeyondThreshold (float* x, int count, float t, float s,
                                                                        float& P, float& N) const noexcept
{
    // The arc tangent, the hard clip and the mixed curve (hard clip above, tanh below):
    // values inside the threshold pass unchanged, and the arc tangent then scales every
    // value by about 2 / pi.
    for (int i = 0; i < count; ++i)
    {
        const float v = x[i];
        float y;
        if (v > t)
        {
            const float e = (v - t) * s;
            P = e;
            if constexpr (Fn == atanCurve)
                y = std::atan (e) / s + t;
            else // hard clip above, for both hard clip and the mixed curve
                y = (v - t) / s + t;
        }
        else if (v < -t)
        {
            const float e = (v + t) * s;
            N = e;
            if constexpr (Fn == mixedTanhClip)
                y = tableTanh (e) / s - t;
            else if constexpr (Fn == atanCurve)
                y = std::atan (e) / s - t;
            else
                y = (v + t) / s - t;
        }
        else
        {
            y = v;
            P = N = 0.0f;
        }
        if constexpr (Fn == atanCurve)
            y = (float)((double)y * 0.6366);
        x[i] = y;
    }
}

// The tanh curve over the sub-samples of a run of input samples, each group of F with its
// own sample's threshold and shape gain: the arithmetic of run<tanhCurve>, with the
// excursions read off the whole run once.
template <int F>
__attribute__ ((always_inline)) inline void
Shaper::tanhOverRun (float* sub, int count, const float* threshold, const float* shapeGain) noexcept
{
    float P = positiveExcursion, N = negativeExcursion;
    lastExcursions (
        sub, count * F, [threshold] (int k) { return threshold[k / F]; },
        [shapeGain] (int k) { return shapeGain[k / F]; }, P, N);
    const TanhLookup table = tanhLookup();
    for (int i = 0; i < count; ++i)
    {
        const Vec4 tv = splatVec4 (threshold[i]), sv = splatVec4 (shapeGain[i]);
        float* x = sub + i * F;
        for (int q = 0; q < F; q += 4)
        {
            int anyOutside;
            const Vec4 y = tanhBend4 (table, loadVec4 (x + q), tv, sv, anyOutside);
            // Values inside the threshold pass unchanged.
            if (anyOutside != 0)
                storeVec4 (x + q, y);
        }
    }
    positiveExcursion = P;
    negativeExcursion = N;
}

void Shaper::applyFunction (int function, float* values, int count, float t, float s, float sigma) noexcept
{
    switch (function)
    {
    case atanCurve:
        run<atanCurve> (values, count, t, s, sigma);
        break;
    case hardClip:
        run<hardClip> (values, count, t, s, sigma);
        break;
    case crossover:
        run<crossover> (values, count, t, s, sigma);
        break;
    case asymmetricTanh:
        run<asymmetricTanh> (values, count, t, s, sigma);
        break;
    case mixedTanhClip:
        run<mixedTanhClip> (values, count, t, s, sigma);
        break;
    default:
        run<tanhCurve> (values, count, t, s, sigma);
        break;
    }
}

template <int Fn>
__attribute__ ((always_inline)) inline void
Shaper::processBlockWith (int channel, int quality, float* samples, int numSamples, const float* threshold,
                          const float* shapeGain, const float* shape) noexcept
{
    if (quality <= 0)
    {
        processDraft<Fn> (samples, numSamples, threshold, shapeGain, shape);
        return;
    }
    auto& bank = banks[(size_t)bankIndex (quality, channel)];
    switch (bank.getFactor())
    {
    case 4:
        processOversampled<Fn, 4> (bank, samples, numSamples, threshold, shapeGain, shape);
        break;
    case 8:
        processOversampled<Fn, 8> (bank, samples, numSamples, threshold, shapeGain, shape);
        break;
    default:
        processOversampled<Fn, 16> (bank, samples, numSamples, threshold, shapeGain, shape);
        break;
    }
}

template <int Fn>
__attribute__ ((always_inline)) inline void
Shaper::processDraft (float* samples, int numSamples, const float* threshold, const float* shapeGain,
                      const float* shape) noexcept
{
    int i = 0;
    if constexpr (Fn == tanhCurve)
    {
        // Four samples at a time, each lane with its own threshold and shape gain.
        float P = positiveExcursion, N = negativeExcursion;
        const int vectorEnd = numSamples & ~3;
        lastExcursions (
            samples, vectorEnd, [threshold] (int k) { return threshold[k]; },
            [shapeGain] (int k) { return shapeGain[k]; }, P, N);
        const TanhLookup table = tanhLookup();
        for (; i + 3 < numSamples; i += 4)
        {
            const Vec4 v = loadVec4 (samples + i), tv = loadVec4 (threshold + i),
                       sv = loadVec4 (shapeGain + i);
            int anyOutside;
            storeVec4 (samples + i, tanhBend4 (table, v, tv, sv, anyOutside));
        }
        positiveExcursion = P;
        negativeExcursion = N;
    }
    for (; i < numSamples; ++i)
        run<Fn> (samples + i, 1, threshold[i], shapeGain[i], shape[i]);
}

template <int Fn, int F>
__attribute__ ((always_inline)) inline void
Shaper::processOversampled (ResamplerBank& bank, float* samples, int numSamples, const float* threshold,
                            const float* shapeGain, const float* shape) noexcept
{
    // Stage by stage over a run of samples: every sample's windows are independent of the
    // others', so the processor can overlap them.
    float* sub = scratch.data();
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        if (F == 4 && bank.runsInPairs())
            bank.interpolateRun4 (samples + start, count, sub);
        else
            for (int i = 0; i < count; ++i)
                bank.interpolateFixed<F> (samples[start + i], sub + i * F);
        if constexpr (Fn == tanhCurve)
            tanhOverRun<F> (sub, count, threshold + start, shapeGain + start);
        else
            for (int i = 0; i < count; ++i)
                run<Fn> (sub + i * F, F, threshold[start + i], shapeGain[start + i], shape[start + i]);
        if (F == 4 && bank.runsInPairs())
            bank.decimateRun4 (sub, count, samples + start);
        else
            for (int i = 0; i < count; ++i)
                samples[start + i] = bank.decimateFixed<F> (sub + i * F);
    }
}

template <int Fn, int F>
__attribute__ ((always_inline)) inline void
Shaper::shapeSubSamples (float* sub, int count, const float* threshold, const float* shapeGain,
                         const float* shape) noexcept
{
    if constexpr (Fn == tanhCurve)
        tanhOverRun<F> (sub, count, threshold, shapeGain);
    else
        for (int i = 0; i < count; ++i)
            run<Fn> (sub + i * F, F, threshold[i], shapeGain[i], shape[i]);
}

template <int Fn>
__attribute__ ((always_inline)) inline void
Shaper::processStereoWith (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                           int numSamples, const float* threshold, const float* shapeGain,
                           const float* shape) noexcept
{
    // processOversampled for both channels, run by run: both interpolated, each shaped
    // with its own excursions, both decimated.
    const int factor = left.getFactor();
    float* sub[2];
    float* samples[2] = {samplesL, samplesR};
    ChannelExcursions excursions (positiveExcursion, negativeExcursion);
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        rowsForRun (left, right, count, sub);
        ResamplerBank::interpolateStereo (left, right, samplesL + start, samplesR + start, count, sub[0],
                                          sub[1]);
        for (int c = 0; c < 2; ++c)
        {
            excursions.enter (c, positiveExcursion, negativeExcursion);
            const float* t = threshold + start;
            const float* g = shapeGain + start;
            const float* sh = shape + start;
            if (factor == 4)
                shapeSubSamples<Fn, 4> (sub[c], count, t, g, sh);
            else if (factor == 8)
                shapeSubSamples<Fn, 8> (sub[c], count, t, g, sh);
            else
                shapeSubSamples<Fn, 16> (sub[c], count, t, g, sh);
            excursions.leave (c, positiveExcursion, negativeExcursion);
        }
        ResamplerBank::decimateStereo (left, right, sub[0], sub[1], count, samples[0] + start,
                                       samples[1] + start);
    }
    excursions.finish (positiveExcursion, negativeExcursion);
}

void Shaper::processStereoBlock (int quality, int function, float* left, float* right, int numSamples,
                                 const float* threshold, const float* shapeGain, const float* shape) noexcept
{
    ResamplerBank* bankL = quality > 0 ? &banks[(size_t)bankIndex (quality, 0)] : nullptr;
    ResamplerBank* bankR = quality > 0 ? &banks[(size_t)bankIndex (quality, 1)] : nullptr;
    if (bankL == nullptr || !bankL->runsStereo() || !bankR->runsStereo())
    {
#if SKORVATH_SHAPER_WIDE
        // At Draft the usual curve's two channels in one call: a call each costs the block more
        // than the curve's few samples do.
        if (quality == 0 && function == tanhCurve && tanhUnits == VectorUnits::avx2)
        {
            processTanhDraftStereoAvx2 (left, right, numSamples, threshold, shapeGain, shape);
            return;
        }
#endif
        processBlock (0, quality, function, left, numSamples, threshold, shapeGain, shape);
        processBlock (1, quality, function, right, numSamples, threshold, shapeGain, shape);
        return;
    }
    auto& l = *bankL;
    auto& r = *bankR;
    switch (function)
    {
    case atanCurve:
        processStereoWith<atanCurve> (l, r, left, right, numSamples, threshold, shapeGain, shape);
        break;
    case hardClip:
        processStereoWith<hardClip> (l, r, left, right, numSamples, threshold, shapeGain, shape);
        break;
    case crossover:
        processStereoWith<crossover> (l, r, left, right, numSamples, threshold, shapeGain, shape);
        break;
    case asymmetricTanh:
        processStereoWith<asymmetricTanh> (l, r, left, right, numSamples, threshold, shapeGain, shape);
        break;
    case mixedTanhClip:
        processStereoWith<mixedTanhClip> (l, r, left, right, numSamples, threshold, shapeGain, shape);
        break;
    default:
#if SKORVATH_SHAPER_WIDE
        if (tanhUnits == VectorUnits::avx512)
        {
            processTanhStereoWide (l, r, left, right, numSamples, threshold, shapeGain, shape);
            break;
        }
        if (tanhUnits == VectorUnits::avx2)
        {
            processTanhStereoAvx2 (l, r, left, right, numSamples, threshold, shapeGain, shape);
            break;
        }
#endif
        processStereoWith<tanhCurve> (l, r, left, right, numSamples, threshold, shapeGain, shape);
        break;
    }
}

void Shaper::processTanhBase (int channel, int quality, float* samples, int numSamples,
                              const float* threshold, const float* shapeGain, const float* shape) noexcept
{
    processBlockWith<tanhCurve> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
}

void Shaper::processBlock (int channel, int quality, int function, float* samples, int numSamples,
                           const float* threshold, const float* shapeGain, const float* shape) noexcept
{
    switch (function)
    {
    case atanCurve:
        processBlockWith<atanCurve> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    case hardClip:
        processBlockWith<hardClip> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    case crossover:
        processBlockWith<crossover> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    case asymmetricTanh:
        processBlockWith<asymmetricTanh> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    case mixedTanhClip:
        processBlockWith<mixedTanhClip> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    default:
#if SKORVATH_SHAPER_WIDE
        if (tanhUnits == VectorUnits::avx512)
        {
            processTanhWide (channel, quality, samples, numSamples, threshold, shapeGain, shape);
            break;
        }
        if (tanhUnits == VectorUnits::avx2)
        {
            processTanhAvx2 (channel, quality, samples, numSamples, threshold, shapeGain, shape);
            break;
        }
#endif
        processBlockWith<tanhCurve> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    }
}
