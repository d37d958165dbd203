#include "dsp/Shaper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// The pieces of Shaper::tanhOfStep: k from 0 to 16383 in pieces of 1024, from there in
// pieces of 4096; the slots past the last piece hold 1. Each piece's polynomial is in
// d = k - centre, where centre is a k at which tanh lies within a small fraction of a
// unit in the last place of a float (that float is the value), so that value + d p (d)
// needs no second constant. The coefficients were fitted to tanh at every k of the piece
// (weighted least squares, in units of the last place) and rounded to float. The last
// piece, where tanh rounds to 1 from k = 57670 on, shares its neighbour's centre and was
// fitted for the least absolute error, so that its values cross to 1 once, where tanh
// does: the table's clamp takes every value past the last distinct one to be 1.
struct TanhPieces
{
    alignas (64) float centre[32];
    alignas (64) float value[32];
    alignas (64) float coefficient[5][32]; // of d, d^2, .. d^5
};
constexpr TanhPieces tanhPieces = {
    {
        0.0f,     1767.0f,  2465.0f,  3825.0f,  4629.0f,  5514.0f,  6852.0f,  7855.0f,
        8664.0f,  9898.0f,  10714.0f, 11707.0f, 12963.0f, 14071.0f, 14822.0f, 15751.0f,
        18847.0f, 22083.0f, 26787.0f, 30294.0f, 33901.0f, 38341.0f, 42514.0f, 46786.0f,
        51936.0f, 55452.0f, 55452.0f, 61440.0f, 61440.0f, 61440.0f, 61440.0f, 61440.0f,
    },
    {
        0x0p+0f,        0x1.13bfbp-2f,  0x1.77fd3ep-2f, 0x1.121d4ap-1f, 0x1.3ce566p-1f, 0x1.64e54ap-1f,
        0x1.94531cp-1f, 0x1.af0158p-1f, 0x1.bff78cp-1f, 0x1.d3911ep-1f, 0x1.dd3a7ap-1f, 0x1.e64594p-1f,
        0x1.ee7b2cp-1f, 0x1.f38bc2p-1f, 0x1.f6204p-1f,  0x1.f8989p-1f,  0x1.fd2c6ep-1f, 0x1.fef854p-1f,
        0x1.ffc354p-1f, 0x1.ffebb8p-1f, 0x1.fff96ep-1f, 0x1.fffe5cp-1f, 0x1.ffff8ep-1f, 0x1.ffffe2p-1f,
        0x1.fffffap-1f, 0x1.fffffep-1f, 0x1.fffffep-1f, 0x1p+0f,        0x1p+0f,        0x1p+0f,
        0x1p+0f,        0x1p+0f,
    },
    {
        {
            0x1.47ae14p-13f, 0x1.2feb16p-13f, 0x1.1b80a6p-13f, 0x1.d38362p-14f, 0x1.944d5cp-14f,
            0x1.50ec7ap-14f, 0x1.ed53fp-15f,  0x1.7de472p-15f, 0x1.335912p-15f, 0x1.b34096p-16f,
            0x1.57f866p-16f, 0x1.00d664p-16f, 0x1.60a5e6p-17f, 0x1.f7ea22p-18f, 0x1.908a46p-18f,
            0x1.2d13c4p-18f, 0x1.cdd144p-20f, 0x1.51275ap-21f, 0x1.36926ep-23f, 0x1.9f51c8p-25f,
            0x1.0d1c6p-26f,  0x1.0ccbe2p-28f, 0x1.23d5bap-30f, 0x1.3332e8p-32f, 0x1.eb8d8cp-35f,
            0x1.47a82ap-36f, 0x1.4757c6p-36f, 0x0p+0f,         0x0p+0f,         0x0p+0f,
            0x0p+0f,         0x0p+0f,
        },
        {
            0x1.200deap-45f,  -0x1.a3073ep-28f, -0x1.0a7bf6p-27f, -0x1.406192p-27f, -0x1.404decp-27f,
            -0x1.2c9ddap-27f, -0x1.f2a946p-28f, -0x1.9b7e6p-28f,  -0x1.58346p-28f,  -0x1.fcc628p-29f,
            -0x1.9a6198p-29f, -0x1.383b76p-29f, -0x1.b3f1c6p-30f, -0x1.3aa93cp-30f, -0x1.f6cdccp-31f,
            -0x1.7bce5cp-31f, -0x1.25e8p-32f,   -0x1.aeaac8p-34f, -0x1.8d4578p-36f, -0x1.09bf2cp-37f,
            -0x1.5881c8p-39f, -0x1.581454p-41f, -0x1.758c1ap-43f, -0x1.89336cp-45f, -0x1.3bfd2cp-47f,
            -0x1.a21eeap-49f, -0x1.9ebb66p-49f, 0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
        {
            -0x1.65fb0ap-40f, -0x1.03c35cp-40f, -0x1.70c39ap-41f, -0x1.1e3b22p-43f, 0x1.07a0d2p-43f,
            0x1.50d626p-42f,  0x1.d54dfp-42f,   0x1.d5b18p-42f,   0x1.b33ec4p-42f,  0x1.6504bap-42f,
            0x1.2dc1f6p-42f,  0x1.de9d2p-43f,   0x1.5a52b6p-43f,  0x1.feb9aep-44f,  0x1.9c6e4ep-44f,
            0x1.3ab2cp-44f,   0x1.ef0452p-46f,  0x1.6ebdc4p-47f,  0x1.525886p-49f,  0x1.c64db2p-51f,
            0x1.265ebep-52f,  0x1.2626a8p-54f,  0x1.3f6626p-56f,  0x1.4ff894p-58f,  0x1.0a51bp-60f,
            0x1.666e54p-62f,  0x1.4e46eap-62f,  0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
        {
            0x1.5b4bdap-61f,  0x1.9a2dbcp-54f,  0x1.cf49c8p-54f,  0x1.9075f6p-54f,  0x1.298696p-54f,
            0x1.64731cp-55f,  0x1.17daccp-57f,  -0x1.c694e2p-58f, -0x1.bbd194p-57f, -0x1.16d1c8p-56f,
            -0x1.0f7c34p-56f, -0x1.e134eep-57f, -0x1.7c2ba2p-57f, -0x1.25b78ap-57f, -0x1.e689bp-58f,
            -0x1.7b0bc8p-58f, -0x1.39692ap-59f, -0x1.d59d78p-61f, -0x1.b87c8cp-63f, -0x1.255f74p-64f,
            -0x1.735368p-66f, -0x1.791a2ep-68f, -0x1.9b585ep-70f, -0x1.b2b92p-72f,  -0x1.0914d6p-74f,
            -0x1.fb37bp-76f,  -0x1.562cf4p-76f, 0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
        {
            0x1.c21452p-67f,  0x1.0e599ep-67f,  0x1.e67d9p-71f,   -0x1.2a4c3ap-68f, -0x1.bc58dcp-68f,
            -0x1.9b0e58p-68f, -0x1.244354p-68f, -0x1.527542p-69f, -0x1.2658p-70f,   -0x1.780ee8p-73f,
            0x1.267036p-72f,  0x1.ec19fcp-72f,  0x1.0aff6cp-71f,  0x1.f4273cp-72f,  0x1.9d55bep-72f,
            0x1.49b604p-72f,  0x1.59b496p-73f,  0x1.a07422p-75f,  0x1.d9220ep-77f,  0x1.08bf0cp-78f,
            0x1.29835cp-80f,  0x1.47d52cp-82f,  0x1.6cddf8p-84f,  0x1.955d46p-86f,  0x1.9799fep-87f,
            0x1.8c234ap-90f,  0x1.556a5p-91f,   0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
    },
};

int tanhPieceOf (int k) noexcept
{
    return std::min (k >> 10, (k >> 12) + 12);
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
    static const bool available = __builtin_cpu_supports ("fma");
    return available;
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

namespace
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
} // namespace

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
    float* sub[2] = {scratch.data(), scratch.data() + scratchSamples * 16};
    float* samples[2] = {samplesL, samplesR};
    ChannelExcursions excursions (positiveExcursion, negativeExcursion);
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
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

#if SKORVATH_SHAPER_WIDE
// GCC 12 takes the undefined upper halves inside its AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace
{
typedef float Vec16 __attribute__ ((vector_size (64)));
typedef float Vec16Unaligned __attribute__ ((vector_size (64), aligned (4)));
typedef int Mask16 __attribute__ ((vector_size (64)));

// Each lane's value of a piece table.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline __m512 ofPiece (const float (&values)[32],
                                                                                    __m512i piece) noexcept
{
    return _mm512_permutex2var_ps (_mm512_load_ps (values), piece, _mm512_load_ps (values + 16));
}

// The table's entries for sixteen signed positions from its centre (each within the
// table's distinct range), worked out as Shaper::tanhOfStep does, lane by lane, rather
// than read: a gather of sixteen lanes costs more than the polynomial.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline __m512
tanhOfSteps16 (__m512i steps) noexcept
{
    const __m512i k = _mm512_abs_epi32 (steps);
    const __m512i piece = _mm512_min_epi32 (
        _mm512_srli_epi32 (k, 10), _mm512_add_epi32 (_mm512_srli_epi32 (k, 12), _mm512_set1_epi32 (12)));
    const auto& c = tanhPieces.coefficient;
    const __m512 d = _mm512_sub_ps (_mm512_cvtepi32_ps (k), ofPiece (tanhPieces.centre, piece));
    __m512 p = ofPiece (c[4], piece);
    p = _mm512_fmadd_ps (p, d, ofPiece (c[3], piece));
    p = _mm512_fmadd_ps (p, d, ofPiece (c[2], piece));
    p = _mm512_fmadd_ps (p, d, ofPiece (c[1], piece));
    p = _mm512_fmadd_ps (p, d, ofPiece (c[0], piece));
    const __m512 y = _mm512_fmadd_ps (p, d, ofPiece (tanhPieces.value, piece));
    // The entry of a negative position is minus that of its magnitude; every value is at
    // least +0, so the position's sign bit gives the entry's.
    return _mm512_castsi512_ps (_mm512_ternarylogic_epi32 (_mm512_castps_si512 (y), steps,
                                                           _mm512_set1_epi32 ((int)0x80000000), 0xf8));
}

// Shaper::tableTanh4 on sixteen values, its positions found in single precision. The rule
// truncates ((double) e + 10) * 6400, clamped: that is 64000 + floor (6400 e) of the exact
// product, except for -2^-50 <= e < 0, where e + 10 rounds to 10 and it gives 64000 (checked
// for every float). So the clamp is taken on e (NaN to the lowest, as max gives its second
// operand), those tiny e go to zero, and the exact product is split into its float h and
// the remainder r: floor (h + r) is floor (h), or ceil (h) - 1 where r is negative.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
tableTanh16 (const Shaper::TanhLookup& table, __m512 e, __mmask16 wanted) noexcept
{
    const __m512 scale = _mm512_set1_ps (6400.0f), zero = _mm512_setzero_ps();
    e = _mm512_min_ps (_mm512_max_ps (e, _mm512_set1_ps (table.lowestInput)),
                       _mm512_set1_ps (table.highestInput));
    e = _mm512_mask_max_ps (e, _mm512_cmp_ps_mask (e, _mm512_set1_ps (-0x1p-50f), _CMP_GE_OQ), e, zero);
    const __m512 h = _mm512_mul_ps (e, scale);
    const __mmask16 below = _mm512_cmp_ps_mask (_mm512_fmsub_ps (e, scale, h), zero, _CMP_LT_OQ);
    __m512i steps = _mm512_cvt_roundps_epi32 (h, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    steps = _mm512_mask_cvt_roundps_epi32 (steps, below, h, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    steps = _mm512_mask_sub_epi32 (steps, below, steps, _mm512_set1_epi32 (1));
    // Nothing is worked out when no lane bends (a quiet run); the lanes that do not bend
    // keep e, which nobody reads.
    if (wanted == 0)
        return (Vec16)e;
    return (Vec16)_mm512_mask_mov_ps (e, wanted, tanhOfSteps16 (steps));
}

// Shaper::tanhBend4 on sixteen values.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
tanhBend16 (const Shaper::TanhLookup& table, Vec16 v, Vec16 t, Vec16 s) noexcept
{
    const __m512 magnitude =
        _mm512_castsi512_ps (_mm512_and_epi32 ((__m512i)v, _mm512_set1_epi32 (0x7fffffff)));
    const __mmask16 outside = _mm512_cmp_ps_mask (magnitude, (__m512)t, _CMP_GT_OQ);
    const Vec16 edge =
        (Vec16)_mm512_ternarylogic_epi32 ((__m512i)t, (__m512i)v, _mm512_set1_epi32 ((int)0x80000000),
                                          0xf8); // t | (v & sign)
    const Vec16 bent = tableTanh16 (table, (__m512)((v - edge) * s), outside) / s + edge;
    return (Vec16)_mm512_mask_mov_ps ((__m512)v, outside, (__m512)bent);
}

// Lanes 0 .. 15 with the value of input sample lane / f, for the sub-samples of 16 / f
// input samples.
template <int F>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
perInputSample (const float* values) noexcept
{
    if constexpr (F == 1)
        return *reinterpret_cast<const Vec16Unaligned*> (values);
    else if constexpr (F == 16)
        return (Vec16)_mm512_set1_ps (values[0]);
    else if constexpr (F == 8)
        return (Vec16)_mm512_permutexvar_ps (
            _mm512_setr_epi32 (0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1),
            _mm512_castps128_ps512 (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (values)))));
    else
        return (Vec16)_mm512_permutexvar_ps (
            _mm512_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
            _mm512_castps128_ps512 (_mm_loadu_ps (values)));
}
// lastExcursions over values in groups of F that share a threshold and shape gain (F = 1:
// each its own), sixteen at a time from the end: a run that stays on one side of the
// threshold is crossed a register at a time. The deciding value's excursion is worked out
// as the value-by-value form does.
template <int F>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
lastExcursionsWide (const float* x, int count, const float* threshold, const float* shapeGain, float& P,
                    float& N) noexcept
{
    bool needP = true, needN = true;
    const auto decide = [&] (int k, bool positive)
    {
        const float v = x[k], t = threshold[k / F];
        if (positive)
            P = v > t ? (v - t) * shapeGain[k / F] : 0.0f;
        else
            N = v < -t ? (v + t) * shapeGain[k / F] : 0.0f;
    };
    const int whole = count & ~15;
    for (int k = count - 1; k >= whole && (needP || needN); --k)
    {
        const float v = x[k], t = threshold[k / F];
        if (needP && !(v < -t))
            decide (k, true), needP = false;
        if (needN && !(v > t))
            decide (k, false), needN = false;
    }
    for (int k = whole - 16; k >= 0 && (needP || needN); k -= 16)
    {
        const __m512 v = _mm512_loadu_ps (x + k);
        const Vec16 t = perInputSample<F> (threshold + k / F);
        // Not below -t (or not a number) decides the positive side; not above t the other.
        const unsigned forP = needP ? _mm512_cmp_ps_mask (v, (__m512)-t, _CMP_NLT_UQ) : 0u;
        const unsigned forN = needN ? _mm512_cmp_ps_mask (v, (__m512)t, _CMP_NGT_UQ) : 0u;
        if (forP != 0)
            decide (k + 31 - __builtin_clz (forP), true), needP = false;
        if (forN != 0)
            decide (k + 31 - __builtin_clz (forN), false), needN = false;
    }
}
} // namespace

// tanhOverRun sixteen sub-samples at a time: the lanes do the arithmetic of its four-value
// steps, with each input sample's threshold and shape gain over its sub-samples.
template <int F>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
Shaper::tanhOverRunWide (float* sub, int count, const float* threshold, const float* shapeGain) noexcept
{
    float P = positiveExcursion, N = negativeExcursion;
    lastExcursionsWide<F> (sub, count * F, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    constexpr int perRegister = 16 / F;
    int i = 0;
    for (; i + perRegister <= count; i += perRegister)
    {
        float* x = sub + i * F;
        const Vec16 y = tanhBend16 (table, *reinterpret_cast<const Vec16Unaligned*> (x),
                                    perInputSample<F> (threshold + i), perInputSample<F> (shapeGain + i));
        *reinterpret_cast<Vec16Unaligned*> (x) = y;
    }
    for (; i < count; ++i)
    {
        const Vec4 tv = splatVec4 (threshold[i]), sv = splatVec4 (shapeGain[i]);
        for (int q = 0; q < F; q += 4)
        {
            int anyOutside;
            storeVec4 (sub + i * F + q, tanhBend4 (table, loadVec4 (sub + i * F + q), tv, sv, anyOutside));
        }
    }
    positiveExcursion = P;
    negativeExcursion = N;
}

__attribute__ ((target ("avx512f,avx512vl"))) void
Shaper::processTanhStereoWide (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                               int numSamples, const float* threshold, const float* shapeGain,
                               const float* shape) noexcept
{
    // processStereoWith's runs, with the tanh curve sixteen sub-samples at a time.
    const int factor = left.getFactor();
    float* sub[2] = {scratch.data(), scratch.data() + scratchSamples * 16};
    ChannelExcursions excursions (positiveExcursion, negativeExcursion);
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        ResamplerBank::interpolateStereo (left, right, samplesL + start, samplesR + start, count, sub[0],
                                          sub[1]);
        for (int c = 0; c < 2; ++c)
        {
            excursions.enter (c, positiveExcursion, negativeExcursion);
            if (factor == 4)
                tanhOverRunWide<4> (sub[c], count, threshold + start, shapeGain + start);
            else if (factor == 8)
                tanhOverRunWide<8> (sub[c], count, threshold + start, shapeGain + start);
            else
                tanhOverRunWide<16> (sub[c], count, threshold + start, shapeGain + start);
            excursions.leave (c, positiveExcursion, negativeExcursion);
        }
        ResamplerBank::decimateStereo (left, right, sub[0], sub[1], count, samplesL + start,
                                       samplesR + start);
    }
    excursions.finish (positiveExcursion, negativeExcursion);
}

// The tanh curve, the one most used, also built for processors with AVX-512VL: its twice as
// many vector registers keep the loops' values out of memory. The library is built without
// multiply-add contraction, so the numbers are those of the base build.
__attribute__ ((target ("avx512f,avx512vl"))) void
Shaper::processTanhWide (int channel, int quality, float* samples, int numSamples, const float* threshold,
                         const float* shapeGain, const float* shape) noexcept
{
    if (quality > 0)
    {
        processBlockWith<tanhCurve> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        return;
    }
    // processDraft's four-sample steps, sixteen samples at a time.
    float P = positiveExcursion, N = negativeExcursion;
    const int vectorEnd = numSamples & ~3;
    lastExcursionsWide<1> (samples, vectorEnd, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    int i = 0;
    for (; i + 16 <= numSamples; i += 16)
    {
        const Vec16 v = *reinterpret_cast<const Vec16Unaligned*> (samples + i);
        const Vec16 t = *reinterpret_cast<const Vec16Unaligned*> (threshold + i);
        const Vec16 g = *reinterpret_cast<const Vec16Unaligned*> (shapeGain + i);
        *reinterpret_cast<Vec16Unaligned*> (samples + i) = tanhBend16 (table, v, t, g);
    }
    for (; i + 3 < numSamples; i += 4)
    {
        const Vec4 v = loadVec4 (samples + i), tv = loadVec4 (threshold + i), sv = loadVec4 (shapeGain + i);
        int anyOutside;
        storeVec4 (samples + i, tanhBend4 (table, v, tv, sv, anyOutside));
    }
    positiveExcursion = P;
    negativeExcursion = N;
    for (; i < numSamples; ++i)
        run<tanhCurve> (samples + i, 1, threshold[i], shapeGain[i], shape[i]);
}
// The tanh curve built for AVX2, eight values a register: the arithmetic of tanhBend4's
// lanes, with the table read by a gather. Where the processor has FMA, the positions are
// found in single precision as the AVX-512 build finds them.
namespace
{
// Four table positions as tableTanh4 works them out; max takes its second operand for NaN,
// as the scalar clamp does.
__attribute__ ((target ("avx2"), always_inline)) inline __m128i positions4 (const Shaper::TanhLookup& table,
                                                                            __m128 e) noexcept
{
    const __m256d x =
        _mm256_mul_pd (_mm256_add_pd (_mm256_cvtps_pd (e), _mm256_set1_pd (10.0)), _mm256_set1_pd (6400.0));
    return _mm256_cvttpd_epi32 (
        _mm256_min_pd (_mm256_max_pd (x, _mm256_set1_pd (table.lowest)), _mm256_set1_pd (table.highest)));
}

// a b - c for processors with FMA, the instruction itself: code built for AVX2 here must not
// let the compiler fuse anything. It is taken only where the result is exact (the rounding
// error of a product), so that fusing changes no bits.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 fusedMultiplySubtract8 (__m256 a, __m256 b,
                                                                                       __m256 c) noexcept
{
    __asm__("vfmsub231ps %2, %1, %0" : "+x"(c) : "x"(a), "x"(b));
    return c;
}

// The table positions of eight values, signed from its centre, found in single precision as
// tableTanh16 finds them (see there why they are the base build's): floor (h), less one
// where h is whole and the exact product lies below it.
__attribute__ ((target ("avx2"), always_inline)) inline __m256i
positionsFused8 (const Shaper::TanhLookup& table, __m256 e) noexcept
{
    const __m256 scale = _mm256_set1_ps (6400.0f), zero = _mm256_setzero_ps();
    e = _mm256_min_ps (_mm256_max_ps (e, _mm256_set1_ps (table.lowestInput)),
                       _mm256_set1_ps (table.highestInput));
    e = _mm256_blendv_ps (e, _mm256_max_ps (e, zero),
                          _mm256_cmp_ps (e, _mm256_set1_ps (-0x1p-50f), _CMP_GE_OQ));
    const __m256 h = _mm256_mul_ps (e, scale);
    const __m256 below = _mm256_cmp_ps (fusedMultiplySubtract8 (e, scale, h), zero, _CMP_LT_OQ);
    const __m256 down = _mm256_floor_ps (h);
    const __m256 lessOne = _mm256_and_ps (below, _mm256_cmp_ps (down, h, _CMP_EQ_OQ)); // all ones: -1
    return _mm256_add_epi32 (_mm256_cvttps_epi32 (down), _mm256_castps_si256 (lessOne));
}

// Shaper::tableTanh4 on eight values: the same double-precision positions, the entries
// gathered.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 tableTanh8 (const Shaper::TanhLookup& table,
                                                                           __m256 e) noexcept
{
    const __m256i index =
        _mm256_sub_epi32 (_mm256_set_m128i (positions4 (table, _mm256_extractf128_ps (e, 1)),
                                            positions4 (table, _mm256_castps256_ps128 (e))),
                          _mm256_set1_epi32 (table.first));
    return _mm256_i32gather_ps (table.values, index, 4);
}

// tanhBend8 on M registers at x with the single-precision positions, stage by stage over all
// of them: one register's chain of steps is long, and taken one at a time the processor's
// window holds too few of them to overlap their gathers. A group with no value beyond the
// threshold is left as it is.
template <int M>
__attribute__ ((target ("avx2"), always_inline)) inline void tanhBendFused8 (const Shaper::TanhLookup& table,
                                                                             float* x, const __m256 (&t)[M],
                                                                             const __m256 (&s)[M]) noexcept
{
    const __m256 signBit = _mm256_castsi256_ps (_mm256_set1_epi32 ((int)0x80000000));
    __m256 v[M], outside[M], edge[M], y[M];
    __m256i steps[M];
    int any = 0;
    for (int j = 0; j < M; ++j)
    {
        v[j] = _mm256_loadu_ps (x + 8 * j);
        outside[j] = _mm256_cmp_ps (_mm256_andnot_ps (signBit, v[j]), t[j], _CMP_GT_OQ);
        any |= _mm256_movemask_ps (outside[j]);
    }
    if (any == 0)
        return;
    for (int j = 0; j < M; ++j)
    {
        edge[j] = _mm256_or_ps (t[j], _mm256_and_ps (v[j], signBit));
        steps[j] = positionsFused8 (table, _mm256_mul_ps (_mm256_sub_ps (v[j], edge[j]), s[j]));
    }
    for (int j = 0; j < M; ++j)
        y[j] = _mm256_i32gather_ps (table.centre, steps[j], 4);
    for (int j = 0; j < M; ++j)
        _mm256_storeu_ps (
            x + 8 * j,
            _mm256_blendv_ps (v[j], _mm256_add_ps (_mm256_div_ps (y[j], s[j]), edge[j]), outside[j]));
}

// Shaper::tanhBend4 on eight values; a register with no value beyond the threshold is
// returned as it is, its lookups skipped.
__attribute__ ((target ("avx2"), always_inline)) inline __m256
tanhBend8 (const Shaper::TanhLookup& table, __m256 v, __m256 t, __m256 s) noexcept
{
    const __m256 signBit = _mm256_castsi256_ps (_mm256_set1_epi32 ((int)0x80000000));
    const __m256 outside = _mm256_cmp_ps (_mm256_andnot_ps (signBit, v), t, _CMP_GT_OQ);
    if (_mm256_movemask_ps (outside) == 0)
        return v;
    const __m256 edge = _mm256_or_ps (t, _mm256_and_ps (v, signBit));
    const __m256 e = _mm256_mul_ps (_mm256_sub_ps (v, edge), s);
    const __m256 bent = _mm256_add_ps (_mm256_div_ps (tableTanh8 (table, e), s), edge);
    return _mm256_blendv_ps (v, bent, outside);
}

// Lanes 0 .. 7 with the value of input sample lane / f, for the sub-samples of 8 / f input
// samples (one sample's for f of 8 and more).
template <int F>
__attribute__ ((target ("avx2"), always_inline)) inline __m256 perInputSample8 (const float* values) noexcept
{
    if constexpr (F == 1)
        return _mm256_loadu_ps (values);
    else if constexpr (F >= 8)
        return _mm256_broadcast_ss (values);
    else
        return _mm256_set_m128 (_mm_broadcast_ss (values + 1), _mm_broadcast_ss (values));
}

// lastExcursionsWide eight values a register.
template <int F>
__attribute__ ((target ("avx2"), always_inline)) inline void
lastExcursions8 (const float* x, int count, const float* threshold, const float* shapeGain, float& P,
                 float& N) noexcept
{
    bool needP = true, needN = true;
    const auto decide = [&] (int k, bool positive)
    {
        const float v = x[k], t = threshold[k / F];
        if (positive)
            P = v > t ? (v - t) * shapeGain[k / F] : 0.0f;
        else
            N = v < -t ? (v + t) * shapeGain[k / F] : 0.0f;
    };
    const int whole = count & ~7;
    for (int k = count - 1; k >= whole && (needP || needN); --k)
    {
        const float v = x[k], t = threshold[k / F];
        if (needP && !(v < -t))
            decide (k, true), needP = false;
        if (needN && !(v > t))
            decide (k, false), needN = false;
    }
    const __m256 signBit = _mm256_castsi256_ps (_mm256_set1_epi32 ((int)0x80000000));
    for (int k = whole - 8; k >= 0 && (needP || needN); k -= 8)
    {
        const __m256 v = _mm256_loadu_ps (x + k);
        const __m256 t = perInputSample8<F> (threshold + k / F);
        // Not below -t (or not a number) decides the positive side; not above t the other.
        const unsigned forP =
            needP ? (unsigned)_mm256_movemask_ps (_mm256_cmp_ps (v, _mm256_xor_ps (t, signBit), _CMP_NLT_UQ))
                  : 0u;
        const unsigned forN = needN ? (unsigned)_mm256_movemask_ps (_mm256_cmp_ps (v, t, _CMP_NGT_UQ)) : 0u;
        if (forP != 0)
            decide (k + 31 - __builtin_clz (forP), true), needP = false;
        if (forN != 0)
            decide (k + 31 - __builtin_clz (forN), false), needN = false;
    }
}
} // namespace

// tanhOverRun eight sub-samples a register, each input sample's threshold and shape gain
// over its sub-samples.
template <int F, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::tanhOverRunAvx2 (float* sub, int count, const float* threshold, const float* shapeGain) noexcept
{
    float P = positiveExcursion, N = negativeExcursion;
    lastExcursions8<F> (sub, count * F, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    constexpr int samplesPerRegister = F >= 8 ? 1 : 8 / F, registersPerSample = F >= 8 ? F / 8 : 1;
    int i = 0;
    if constexpr (Fused)
    {
        // Four registers a step; register r holds the sub-samples from 8 r on.
        constexpr int group = 4, samplesPerGroup = group * samplesPerRegister / registersPerSample;
        for (; i + samplesPerGroup <= count; i += samplesPerGroup)
        {
            __m256 t[group], s[group];
            for (int r = 0; r < group; ++r)
            {
                t[r] = perInputSample8<F> (threshold + i + 8 * r / F);
                s[r] = perInputSample8<F> (shapeGain + i + 8 * r / F);
            }
            tanhBendFused8<group> (table, sub + i * F, t, s);
        }
    }
    for (; i + samplesPerRegister <= count; i += samplesPerRegister)
    {
        const __m256 t = perInputSample8<F> (threshold + i), s = perInputSample8<F> (shapeGain + i);
        float* x = sub + i * F;
        for (int r = 0; r < registersPerSample; ++r)
        {
            if constexpr (Fused)
                tanhBendFused8<1> (table, x + 8 * r, {t}, {s});
            else
                _mm256_storeu_ps (x + 8 * r, tanhBend8 (table, _mm256_loadu_ps (x + 8 * r), t, s));
        }
    }
    for (; i < count; ++i)
    {
        const Vec4 tv = splatVec4 (threshold[i]), sv = splatVec4 (shapeGain[i]);
        for (int q = 0; q < F; q += 4)
        {
            int anyOutside;
            storeVec4 (sub + i * F + q, tanhBend4 (table, loadVec4 (sub + i * F + q), tv, sv, anyOutside));
        }
    }
    positiveExcursion = P;
    negativeExcursion = N;
}

// processOversampled for the tanh curve, its sub-samples shaped by tanhOverRunAvx2.
template <int F, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::tanhOversampledAvx2 (ResamplerBank& bank, float* samples, int numSamples, const float* threshold,
                             const float* shapeGain) noexcept
{
    float* sub = scratch.data();
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        if (F == 4 && bank.runsInPairs())
            bank.interpolateRun4 (samples + start, count, sub);
        else
            for (int i = 0; i < count; ++i)
                bank.interpolateFixed<F> (samples[start + i], sub + i * F);
        tanhOverRunAvx2<F, Fused> (sub, count, threshold + start, shapeGain + start);
        if (F == 4 && bank.runsInPairs())
            bank.decimateRun4 (sub, count, samples + start);
        else
            for (int i = 0; i < count; ++i)
                samples[start + i] = bank.decimateFixed<F> (sub + i * F);
    }
}

template <bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::processTanhStereoAvx2With (ResamplerBank& left, ResamplerBank& right, float* samplesL,
                                   float* samplesR, int numSamples, const float* threshold,
                                   const float* shapeGain) noexcept
{
    // processStereoWith's runs, with the tanh curve eight sub-samples at a time.
    const int factor = left.getFactor();
    float* sub[2] = {scratch.data(), scratch.data() + scratchSamples * 16};
    ChannelExcursions excursions (positiveExcursion, negativeExcursion);
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        ResamplerBank::interpolateStereo (left, right, samplesL + start, samplesR + start, count, sub[0],
                                          sub[1]);
        for (int c = 0; c < 2; ++c)
        {
            excursions.enter (c, positiveExcursion, negativeExcursion);
            if (factor == 4)
                tanhOverRunAvx2<4, Fused> (sub[c], count, threshold + start, shapeGain + start);
            else if (factor == 8)
                tanhOverRunAvx2<8, Fused> (sub[c], count, threshold + start, shapeGain + start);
            else
                tanhOverRunAvx2<16, Fused> (sub[c], count, threshold + start, shapeGain + start);
            excursions.leave (c, positiveExcursion, negativeExcursion);
        }
        ResamplerBank::decimateStereo (left, right, sub[0], sub[1], count, samplesL + start,
                                       samplesR + start);
    }
    excursions.finish (positiveExcursion, negativeExcursion);
}

__attribute__ ((target ("avx2"))) void
Shaper::processTanhStereoAvx2 (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                               int numSamples, const float* threshold, const float* shapeGain,
                               const float*) noexcept
{
    if (tanhFused)
        processTanhStereoAvx2With<true> (left, right, samplesL, samplesR, numSamples, threshold, shapeGain);
    else
        processTanhStereoAvx2With<false> (left, right, samplesL, samplesR, numSamples, threshold, shapeGain);
}

template <bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::processTanhAvx2With (int channel, int quality, float* samples, int numSamples, const float* threshold,
                             const float* shapeGain, const float* shape) noexcept
{
    if (quality > 0)
    {
        auto& bank = banks[(size_t)bankIndex (quality, channel)];
        if (bank.getFactor() == 4)
            tanhOversampledAvx2<4, Fused> (bank, samples, numSamples, threshold, shapeGain);
        else if (bank.getFactor() == 8)
            tanhOversampledAvx2<8, Fused> (bank, samples, numSamples, threshold, shapeGain);
        else
            tanhOversampledAvx2<16, Fused> (bank, samples, numSamples, threshold, shapeGain);
        return;
    }
    // processDraft's four-sample steps, eight samples at a time.
    float P = positiveExcursion, N = negativeExcursion;
    const int vectorEnd = numSamples & ~3;
    lastExcursions8<1> (samples, vectorEnd, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    int i = 0;
    if constexpr (Fused)
        for (; i + 32 <= numSamples; i += 32)
        {
            __m256 t[4], s[4];
            for (int r = 0; r < 4; ++r)
            {
                t[r] = _mm256_loadu_ps (threshold + i + 8 * r);
                s[r] = _mm256_loadu_ps (shapeGain + i + 8 * r);
            }
            tanhBendFused8<4> (table, samples + i, t, s);
        }
    for (; i + 8 <= numSamples; i += 8)
    {
        if constexpr (Fused)
            tanhBendFused8<1> (table, samples + i, {_mm256_loadu_ps (threshold + i)},
                               {_mm256_loadu_ps (shapeGain + i)});
        else
            _mm256_storeu_ps (samples + i,
                              tanhBend8 (table, _mm256_loadu_ps (samples + i),
                                         _mm256_loadu_ps (threshold + i), _mm256_loadu_ps (shapeGain + i)));
    }
    for (; i + 3 < numSamples; i += 4)
    {
        const Vec4 v = loadVec4 (samples + i), tv = loadVec4 (threshold + i), sv = loadVec4 (shapeGain + i);
        int anyOutside;
        storeVec4 (samples + i, tanhBend4 (table, v, tv, sv, anyOutside));
    }
    positiveExcursion = P;
    negativeExcursion = N;
    for (; i < numSamples; ++i)
        run<tanhCurve> (samples + i, 1, threshold[i], shapeGain[i], shape[i]);
}

__attribute__ ((target ("avx2"))) void Shaper::processTanhAvx2 (int channel, int quality, float* samples,
                                                                int numSamples, const float* threshold,
                                                                const float* shapeGain,
                                                                const float* shape) noexcept
{
    if (tanhFused)
        processTanhAvx2With<true> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
    else
        processTanhAvx2With<false> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
}
#pragma GCC diagnostic pop
#endif
