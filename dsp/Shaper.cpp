#include "dsp/Shaper.h"

#include <algorithm>
#include <cmath>

Shaper::Shaper()
{
    const int half = tanhTableSize / 2;
    std::vector<float> positive ((size_t)half + 1);
    for (int k = 0; k <= half; ++k)
        positive[(size_t)k] = std::tanh ((float)(k / 6400.0));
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

    scratch.assign ((size_t)(scratchSamples * 16), 0.0f);
#if SKORVATH_SHAPER_WIDE
    __builtin_cpu_init();
    wideAvailable = wideTanh = __builtin_cpu_supports ("avx512vl") != 0;
#endif

    banks.reserve (6);
    for (int f : {16, 8, 4})
        for (int c = 0; c < 2; ++c)
            banks.emplace_back (f, f == 16 ? 32 : 16);
}

void Shaper::setWideRegistersAllowed (bool allowed) noexcept
{
    wideTanh = allowed && wideAvailable;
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
        if (wideTanh)
        {
            processTanhWide (channel, quality, samples, numSamples, threshold, shapeGain, shape);
            break;
        }
#endif
        processBlockWith<tanhCurve> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        break;
    }
}

#if SKORVATH_SHAPER_WIDE
// The tanh curve, the one most used, also built for processors with AVX-512VL: its twice as
// many vector registers keep the loops' values out of memory. The library is built without
// multiply-add contraction, so the numbers are those of the base build.
__attribute__ ((target ("avx512f,avx512vl"))) void
Shaper::processTanhWide (int channel, int quality, float* samples, int numSamples, const float* threshold,
                         const float* shapeGain, const float* shape) noexcept
{
    processBlockWith<tanhCurve> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
}
#endif
