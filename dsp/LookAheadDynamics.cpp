#include "dsp/LookAheadDynamics.h"
#include "dsp/Vec4.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SKORVATH_DYNAMICS_WIDE 1
#include <immintrin.h>

// GCC 12 takes the undefined upper halves inside its AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace
{
const bool wideAvailable = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0;
}();

// The two table look-ups of processStereoBlock, sixteen samples at a time with one gather
// each: every lane does the scalar form's arithmetic (its max, min and truncation included),
// so the values are the same. Both return how many samples they did, a multiple of 16.
__attribute__ ((target ("avx512f"))) int overThresholdWide (const float* xL, const float* xR, int count,
                                                            const float* levels, float threshold,
                                                            float* over) noexcept
{
    const __m512 zero = _mm512_setzero_ps(), top = _mm512_set1_ps (32767.0f);
    const __m512 t = _mm512_set1_ps (threshold);
    int k = 0;
    for (; k + 16 <= count; k += 16)
    {
        const __m512 l = _mm512_abs_ps (_mm512_loadu_ps (xL + k));
        const __m512 r = _mm512_abs_ps (_mm512_loadu_ps (xR + k));
        // std::max (l, r) is l unless l < r, NaN included: maxps gives its second operand
        // unless the first is greater.
        const __m512 level = _mm512_max_ps (r, l);
        const __m512 scaled = _mm512_min_ps (_mm512_max_ps (_mm512_mul_ps (level, top), zero), top);
        const __m512 table = _mm512_i32gather_ps (_mm512_cvttps_epi32 (scaled), levels, 4);
        _mm512_storeu_ps (over + k, _mm512_max_ps (_mm512_sub_ps (table, t), zero));
    }
    return k;
}

__attribute__ ((target ("avx512f"))) int gainsWide (const float* averages, int count, const float* gains,
                                                    float slopeLess1, float averageScale, bool withMakeUp,
                                                    float makeUp, float* out) noexcept
{
    const __m512 zero = _mm512_setzero_ps(), top = _mm512_set1_ps (32767.0f);
    const __m512 slope = _mm512_set1_ps (slopeLess1), scale = _mm512_set1_ps (averageScale);
    const __m512 factor = _mm512_set1_ps (-819.2f), m = _mm512_set1_ps (makeUp);
    int k = 0;
    for (; k + 16 <= count; k += 16)
    {
        const __m512 amount = _mm512_mul_ps (
            _mm512_mul_ps (slope, _mm512_mul_ps (_mm512_loadu_ps (averages + k), scale)), factor);
        const __m512 index = _mm512_min_ps (_mm512_max_ps (amount, zero), top);
        __m512 gain = _mm512_i32gather_ps (_mm512_cvttps_epi32 (index), gains, 4);
        if (withMakeUp)
            gain = _mm512_mul_ps (gain, m);
        _mm512_storeu_ps (out + k, gain);
    }
    return k;
}
// Sixteen pushes of the averages at once, where canPush (16) allows them.
typedef float Floats16 __attribute__ ((vector_size (64)));
__attribute__ ((target ("avx512f"))) void pushSixteen (CascadedAverage& average, const float* envelopes,
                                                       float* out) noexcept
{
    average.pushLanes<Floats16> (envelopes, out);
}
} // namespace
#pragma GCC diagnostic pop
#endif

LookAheadDynamics::LookAheadDynamics (const SampleRateContext& ctx)
    : context (ctx)
{
    levelTable.resize (tableSize);
    gainTable.resize (tableSize);
    for (int i = 0; i < tableSize; ++i)
    {
        levelTable[(size_t)i] = (float)(20.0 * (double)std::log10 ((float)i / 32767.0f));
        gainTable[(size_t)i] = (float)std::pow (10.0, -((double)i / 32767.0) * 40.0 / 20.0);
    }
    levelTable[0] = -320.0f;
    makeUp.target = makeUp.current = makeUpGainFor (threshold.target);
    prepare();
}

float LookAheadDynamics::makeUpGainFor (float t) noexcept
{
    const double T = t;
    return (float)std::pow (10.0, (87.38462 * std::exp (67.96981 / (T - 7.620356e-08)) - 0.1 * T) / 20.0);
}

void LookAheadDynamics::setThreshold (float thresholdDb) noexcept
{
    threshold.target = thresholdDb;
    makeUp.target = makeUpGainFor (thresholdDb);
}

void LookAheadDynamics::setTimes (float attack, float release) noexcept
{
    attackMs = attack;
    releaseMs = release;
}

void LookAheadDynamics::updateCoefficients() noexcept
{
    attackCoefficient = (float)std::exp (-1000.0 / ((double)attackMs * context.sampleRate));
    releaseCoefficient = (float)std::exp (-1000.0 / ((double)releaseMs * context.sampleRate));
}

void LookAheadDynamics::prepare()
{
    lookAhead = (int)(lookAheadSeconds * context.sampleRate);
    // The ring must always be longer than the look-ahead, or the delayed read leaves it.
    const int wanted = std::max (1000, lookAhead + 1);
    if (wanted != line.getLength())
        line.setLength (wanted);
    average.setRate (context.sampleRate);
    threshold.snap();
    thresholdCoefficient = (float)(0.001 * context.rateFactor);
    updateCoefficients();
    makeUp.snap();
    makeUpCoefficient = (float)(0.002 * context.rateFactor);
    clear();
}

void LookAheadDynamics::clear() noexcept
{
    line.clear();
    average.clear();
    position = 0;
    envelope = 0;
}

float LookAheadDynamics::overThreshold (float level) noexcept
{
    threshold.step (thresholdCoefficient);

    const float scaled = level * 32767.0f;
    const int levelIndex = scaled > 0.0f ? (scaled < 32767.0f ? (int)scaled : 32767) : 0;
    float over = levelTable[(size_t)levelIndex] - threshold.current;
    if (over < 0.0f)
        over = 0.0f;
    return over;
}

float LookAheadDynamics::averagedEnvelope (float over) noexcept
{
    // Not a OnePoleSmoother step: this form keeps the coefficient of the old value, which
    // rounds differently, and the gains are pinned to it.
    envelope = envelopeStep (envelope, over, releaseCoefficient, attackCoefficient,
                             releaseCoefficient >= attackCoefficient);
    return average.push (envelope);
}

float LookAheadDynamics::gainFrom (float m2) noexcept
{
    const float amount = (slope - 1.0f) * (m2 * average.scale) * -819.2f;
    int index = 0;
    if (amount > 0.0f) // NaN stays at 0
        index = amount >= 32767.0f ? 32767 : (int)amount;
    float gain = gainTable[(size_t)index];

    if (makeUpEnabled)
    {
        makeUp.step (makeUpCoefficient);
        gain *= makeUp.current;
    }
    return gain;
}

float LookAheadDynamics::gainFor (float level) noexcept
{
    return gainFrom (averagedEnvelope (overThreshold (level)));
}

void LookAheadDynamics::processStereoBlock (const float* inL, const float* inR, float* outL, float* outR,
                                            int numSamples) noexcept
{
    // The arithmetic of overThreshold, averagedEnvelope and gainFrom, with the members in
    // locals (the output may alias them, so the compiler would reload them every sample)
    // and the table indices clamped without branches.
    const float* levels = levelTable.data();
    const float* gains = gainTable.data();
    const float thresholdGoal = threshold.target, thresholdStep = thresholdCoefficient;
    const float slopeLess1 = slope - 1.0f, averageScale = average.scale;
    const float makeUpGoal = makeUp.target, makeUpStep = makeUpCoefficient;
    const bool withMakeUp = makeUpEnabled;
    const bool releaseLarger = releaseCoefficient >= attackCoefficient;
    const int delay = lookAhead;
    const MirroredLine<2>::View delayed = line.view();
    float thresholdNow = threshold.current, makeUpNow = makeUp.current;
    int pos = position;

    constexpr int run = 32;
    float values[run];
    for (int start = 0; start < numSamples; start += run)
    {
        const int count = std::min (run, numSamples - start);
        const float* xL = inL + start;
        const float* xR = inR + start;
        // A glide that a step leaves unchanged has settled for good (its target holds for
        // the block): the run then does without the chain of steps.
        const bool thresholdSettled =
            OnePoleSmoother::next (thresholdNow, thresholdGoal, thresholdStep) == thresholdNow;
        int firstScalar = 0;
#if SKORVATH_DYNAMICS_WIDE
        if (thresholdSettled && wideAvailable)
            firstScalar = overThresholdWide (xL, xR, count, levels, thresholdNow, values);
#endif
        for (int k = firstScalar; k < count; ++k)
        {
            // min (level, 1) * 32767 limited to the table is level * 32767 limited to it.
            const float level = std::max (std::fabs (xL[k]), std::fabs (xR[k]));
            if (!thresholdSettled)
                thresholdNow = OnePoleSmoother::next (thresholdNow, thresholdGoal, thresholdStep);
            const float over = levels[clampedIndex (level * 32767.0f, 32767.0f)] - thresholdNow;
            values[k] = atLeastZero (over);
        }
        for (int k = 0; k < count;)
        {
#if SKORVATH_DYNAMICS_WIDE
            if (wideAvailable && k + 16 <= count && average.canPush (16))
            {
                float envelopes[16];
                float e = envelope;
                for (int j = 0; j < 16; ++j)
                {
                    e = envelopeStep (e, values[k + j], releaseCoefficient, attackCoefficient, releaseLarger);
                    envelopes[j] = e;
                }
                envelope = e;
                pushSixteen (average, envelopes, values + k);
                k += 16;
                continue;
            }
#endif
            if (k + 4 <= count && average.canPushFour())
            {
                float envelopes[4];
                float e = envelope;
                for (int j = 0; j < 4; ++j)
                {
                    e = envelopeStep (e, values[k + j], releaseCoefficient, attackCoefficient, releaseLarger);
                    envelopes[j] = e;
                }
                envelope = e;
                average.pushFour (envelopes, values + k);
                k += 4;
            }
            else
            {
                values[k] = averagedEnvelope (values[k]);
                ++k;
            }
        }
        const bool makeUpSettled = OnePoleSmoother::next (makeUpNow, makeUpGoal, makeUpStep) == makeUpNow;
        int firstGain = 0;
#if SKORVATH_DYNAMICS_WIDE
        if ((makeUpSettled || !withMakeUp) && wideAvailable)
            firstGain =
                gainsWide (values, count, gains, slopeLess1, averageScale, withMakeUp, makeUpNow, values);
#endif
        for (int k = firstGain; k < count; ++k)
        {
            const float amount = slopeLess1 * (values[k] * averageScale) * -819.2f;
            float gain = gains[clampedIndex (amount, 32767.0f)]; // NaN stays at 0
            if (withMakeUp)
            {
                if (!makeUpSettled)
                    makeUpNow = OnePoleSmoother::next (makeUpNow, makeUpGoal, makeUpStep);
                gain *= makeUpNow;
            }
            values[k] = gain;
        }
        if (count <= delay)
        {
            // Every read of the run goes back further than the run is long, so it finds what
            // the sample-by-sample order would: the reads can all come first, then the writes,
            // each over whole pieces of the ring.
            delayed.forEachPiece (pos, count,
                                  [&] (int first, int n, int at)
                                  {
                                      const float* dl = delayed.readPiece (0, at, delay);
                                      const float* dr = delayed.readPiece (1, at, delay);
                                      const float* g = values + first;
                                      float* yl = outL + start + first;
                                      float* yr = outR + start + first;
                                      for (int k = 0; k < n; ++k)
                                      {
                                          yl[k] = dl[k] * g[k];
                                          yr[k] = dr[k] * g[k];
                                      }
                                  });
            delayed.writeRun (0, pos, xL, count);
            delayed.writeRun (1, pos, xR, count);
            pos = delayed.advance (pos, count);
        }
        else
            for (int k = 0; k < count; ++k)
            {
                const float gain = values[k];
                delayed.write (0, pos, xL[k]);
                delayed.write (1, pos, xR[k]);
                outL[start + k] = delayed.read (0, pos, delay) * gain;
                outR[start + k] = delayed.read (1, pos, delay) * gain;
                pos = delayed.next (pos);
            }
    }
    threshold.current = thresholdNow;
    makeUp.current = makeUpNow;
    position = pos;
}
