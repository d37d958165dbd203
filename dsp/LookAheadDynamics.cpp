#include "dsp/LookAheadDynamics.h"

#include "dsp/GlideLanes.h"
#include "dsp/Vec4.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SKORVATH_DYNAMICS_WIDE 1
#include <immintrin.h>
#endif

namespace
{
// The limit already applied to what this processor has: a block's dispatch reads one value.
std::atomic<VectorUnits> unitsAllowed{vectorUnitsAtMost (VectorUnits::avx512)};

typedef float Floats8 __attribute__ ((vector_size (32)));
typedef float Floats16 __attribute__ ((vector_size (64)));

#if SKORVATH_DYNAMICS_WIDE
// GCC 12 takes the undefined upper halves inside its AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The two table look-ups of processStereoBlock, 16 (AVX-512) or 8 (AVX2) samples at a time
// with one gather each: every lane does the scalar form's arithmetic (its max, min and
// truncation included), so the values are the same. They return how many samples they did,
// a multiple of their width.
__attribute__ ((target ("avx512f"))) int overThresholdSixteen (const float* xL, const float* xR, int count,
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

__attribute__ ((target ("avx512f"))) int gainsSixteen (const float* averages, int count, const float* gains,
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

__attribute__ ((target ("avx2"))) int overThresholdEight (const float* xL, const float* xR, int count,
                                                          const float* levels, float threshold,
                                                          float* over) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps (32767.0f);
    const __m256 t = _mm256_set1_ps (threshold);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        const __m256 l = _mm256_and_ps (_mm256_loadu_ps (xL + k), magnitude);
        const __m256 r = _mm256_and_ps (_mm256_loadu_ps (xR + k), magnitude);
        const __m256 level = _mm256_max_ps (r, l); // std::max (l, r), as above
        const __m256 scaled = _mm256_min_ps (_mm256_max_ps (_mm256_mul_ps (level, top), zero), top);
        const __m256 table = _mm256_i32gather_ps (levels, _mm256_cvttps_epi32 (scaled), 4);
        _mm256_storeu_ps (over + k, _mm256_max_ps (_mm256_sub_ps (table, t), zero));
    }
    return k;
}

__attribute__ ((target ("avx2"))) int gainsEight (const float* averages, int count, const float* gains,
                                                  float slopeLess1, float averageScale, bool withMakeUp,
                                                  float makeUp, float* out) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps (32767.0f);
    const __m256 slope = _mm256_set1_ps (slopeLess1), scale = _mm256_set1_ps (averageScale);
    const __m256 factor = _mm256_set1_ps (-819.2f), m = _mm256_set1_ps (makeUp);
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        const __m256 amount = _mm256_mul_ps (
            _mm256_mul_ps (slope, _mm256_mul_ps (_mm256_loadu_ps (averages + k), scale)), factor);
        const __m256 index = _mm256_min_ps (_mm256_max_ps (amount, zero), top);
        __m256 gain = _mm256_i32gather_ps (gains, _mm256_cvttps_epi32 (index), 4);
        if (withMakeUp)
            gain = _mm256_mul_ps (gain, m);
        _mm256_storeu_ps (out + k, gain);
    }
    return k;
}
#pragma GCC diagnostic pop
#endif
} // namespace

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

struct LookAheadDynamics::Block
{
    // The threshold's glide as the block form keeps it.
    struct Glide
    {
        float now, goal, step;
    };

    // Over a run, each level's amount over the gliding threshold (overThreshold).
    template <VectorUnits Units>
    __attribute__ ((always_inline)) static void overThresholdRun (const float* xL, const float* xR, int count,
                                                                  const float* levels, Glide& threshold,
                                                                  float* over) noexcept
    {
        // A glide that a step leaves unchanged has settled for good (its target holds for
        // the block): the run then does without the chain of steps.
        const bool settled =
            OnePoleSmoother::next (threshold.now, threshold.goal, threshold.step) == threshold.now;
        int firstScalar = 0;
#if SKORVATH_DYNAMICS_WIDE
        if constexpr (Units == VectorUnits::avx512)
            if (settled)
                firstScalar = overThresholdSixteen (xL, xR, count, levels, threshold.now, over);
        if constexpr (Units == VectorUnits::avx2)
            if (settled)
                firstScalar = overThresholdEight (xL, xR, count, levels, threshold.now, over);
#endif
        for (int k = firstScalar; k < count; ++k)
        {
            // min (level, 1) * 32767 limited to the table is level * 32767 limited to it.
            const float level = std::max (std::fabs (xL[k]), std::fabs (xR[k]));
            if (!settled)
                threshold.now = OnePoleSmoother::next (threshold.now, threshold.goal, threshold.step);
            const float value = levels[clampedIndex (level * 32767.0f, 32767.0f)] - threshold.now;
            over[k] = atLeastZero (value);
        }
    }

    // The envelope's steps from values[from] to values[to - 1], in place.
    // With WithSteps, each envelope step takes one of the glides' steps beside it.
    template <bool WithSteps>
    __attribute__ ((always_inline)) static float envelopes (float e, float* values, int from, int to,
                                                            float release, float attack, bool releaseLarger,
                                                            GlideLanes& beside) noexcept
    {
        if (releaseLarger)
            for (int k = from; k < to; ++k)
            {
                values[k] = e = envelopeStep (e, values[k], release, attack, true);
                if constexpr (WithSteps)
                    beside.step();
            }
        else
            for (int k = from; k < to; ++k)
            {
                values[k] = e = envelopeStep (e, values[k], release, attack, false);
                if constexpr (WithSteps)
                    beside.step();
            }
        return e;
    }

    // The averages of a run, in place, as many pushes at once as the rings allow; after each
    // push, as many of the next run's envelope steps. Returns the envelope.
    template <VectorUnits Units, bool WithSteps>
    __attribute__ ((always_inline)) static float
    averagesBeside (CascadedAverage& average, float* values, int count, float envelope, float* next,
                    int nextCount, float release, float attack, bool releaseLarger,
                    GlideLanes& beside) noexcept
    {
        int stepped = 0;
        for (int k = 0; k < count;)
        {
            int pushed = 1;
            if (Units == VectorUnits::avx512 && k + 16 <= count && average.canPush (16))
            {
                if constexpr (Units == VectorUnits::avx512)
                    average.pushLanes<Floats16> (values + k, values + k);
                pushed = 16;
            }
            else if (Units != VectorUnits::base && k + 8 <= count && average.canPush (8))
            {
                if constexpr (Units != VectorUnits::base)
                    average.pushLanes<Floats8> (values + k, values + k);
                pushed = 8;
            }
            else if (k + 4 <= count && average.canPushFour())
            {
                average.pushFour (values + k, values + k);
                pushed = 4;
            }
            else
                values[k] = average.push (values[k]);
            k += pushed;
            const int until = std::min (nextCount, stepped + pushed);
            envelope =
                envelopes<WithSteps> (envelope, next, stepped, until, release, attack, releaseLarger, beside);
            stepped = until;
        }
        envelope =
            envelopes<WithSteps> (envelope, next, stepped, nextCount, release, attack, releaseLarger, beside);
        return envelope;
    }

    // A run's gains from its averages, in place (gainFrom), the make-up gliding along.
    template <VectorUnits Units>
    __attribute__ ((always_inline)) static void
    gainsRun (float* values, int count, const float* gains, float slopeLess1, float averageScale,
              bool withMakeUp, float& makeUpNow, float makeUpGoal, float makeUpStep) noexcept
    {
        const bool makeUpSettled = OnePoleSmoother::next (makeUpNow, makeUpGoal, makeUpStep) == makeUpNow;
        int firstGain = 0;
#if SKORVATH_DYNAMICS_WIDE
        if constexpr (Units == VectorUnits::avx512)
            if (makeUpSettled || !withMakeUp)
                firstGain = gainsSixteen (values, count, gains, slopeLess1, averageScale, withMakeUp,
                                          makeUpNow, values);
        if constexpr (Units == VectorUnits::avx2)
            if (makeUpSettled || !withMakeUp)
                firstGain = gainsEight (values, count, gains, slopeLess1, averageScale, withMakeUp, makeUpNow,
                                        values);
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
    }

    // A run's input into the delay line and the delayed input times the gains out.
    // Returns the position after the run.
    __attribute__ ((always_inline)) static int delayedRun (const MirroredLine<2>::View& delayed, int pos,
                                                           int delay, const float* xL, const float* xR,
                                                           const float* values, float* outL, float* outR,
                                                           int count) noexcept
    {
        if (count <= delay)
        {
            // Every read of the run goes back further than the run is long, so it finds
            // what the sample-by-sample order would: the reads can all come first, then
            // the writes, each over whole pieces of the ring.
            delayed.forEachPiece (pos, count,
                                  [&] (int first, int n, int at)
                                  {
                                      const float* dl = delayed.readPiece (0, at, delay);
                                      const float* dr = delayed.readPiece (1, at, delay);
                                      const float* g = values + first;
                                      float* yl = outL + first;
                                      float* yr = outR + first;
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
                outL[k] = delayed.read (0, pos, delay) * gain;
                outR[k] = delayed.read (1, pos, delay) * gain;
                pos = delayed.next (pos);
            }
        return pos;
    }

    template <VectorUnits Units, bool WithSteps>
    __attribute__ ((always_inline)) static void run (LookAheadDynamics& d, const float* inL, const float* inR,
                                                     float* outL, float* outR, int numSamples,
                                                     GlideLanes& besideSteps) noexcept
    {
        // The arithmetic of overThreshold, averagedEnvelope and gainFrom, with the members in
        // locals (the output may alias them, so the compiler would reload them every sample)
        // and the table indices clamped without branches. The envelope is a chain of steps
        // that waits on each one; the averages, gains and output of a run are not, and run
        // beside the next run's envelope, a few of its steps after each push.
        const float* levels = d.levelTable.data();
        const float* gains = d.gainTable.data();
        const float slopeLess1 = d.slope - 1.0f, averageScale = d.average.scale;
        const float makeUpGoal = d.makeUp.target, makeUpStep = d.makeUpCoefficient;
        const float release = d.releaseCoefficient, attack = d.attackCoefficient;
        const bool withMakeUp = d.makeUpEnabled;
        const bool releaseLarger = release >= attack;
        const int delay = d.lookAhead;
        const MirroredLine<2>::View delayed = d.line.view();
        CascadedAverage& average = d.average;
        Glide threshold{d.threshold.current, d.threshold.target, d.thresholdCoefficient};
        float makeUpNow = d.makeUp.current;
        float envelope = d.envelope;
        int pos = d.position;
        // Where no glide moves, the loops are those of the dynamics alone.
        GlideLanes beside;
        if constexpr (WithSteps)
            beside = besideSteps;

        constexpr int run = 32;
        float runs[2][run];
        float* values = runs[0];
        float* next = runs[1];
        if (numSamples > 0)
        {
            const int count = std::min (run, numSamples);
            overThresholdRun<Units> (inL, inR, count, levels, threshold, values);
            envelope =
                envelopes<WithSteps> (envelope, values, 0, count, release, attack, releaseLarger, beside);
        }
        for (int start = 0; start < numSamples; start += run)
        {
            const int count = std::min (run, numSamples - start);
            const float* xL = inL + start;
            const float* xR = inR + start;
            const int nextStart = std::min (start + run, numSamples);
            const int nextCount = std::min (run, numSamples - nextStart);
            overThresholdRun<Units> (inL + nextStart, inR + nextStart, nextCount, levels, threshold, next);

            envelope = averagesBeside<Units, WithSteps> (average, values, count, envelope, next, nextCount,
                                                         release, attack, releaseLarger, beside);
            gainsRun<Units> (values, count, gains, slopeLess1, averageScale, withMakeUp, makeUpNow,
                             makeUpGoal, makeUpStep);
            pos = delayedRun (delayed, pos, delay, xL, xR, values, outL + start, outR + start, count);
            std::swap (values, next);
        }
        d.threshold.current = threshold.now;
        d.makeUp.current = makeUpNow;
        d.envelope = envelope;
        d.position = pos;
        if constexpr (WithSteps)
            besideSteps = beside;
    }

#if SKORVATH_DYNAMICS_WIDE
    // Each form built apart, with and without the glides' steps, so that the dynamics alone
    // run the loops they had before the steps were taken beside them.
    template <bool WithSteps>
    __attribute__ ((target ("avx2"))) static void runAvx2 (LookAheadDynamics& d, const float* inL,
                                                           const float* inR, float* outL, float* outR,
                                                           int numSamples, GlideLanes& beside) noexcept
    {
        run<VectorUnits::avx2, WithSteps> (d, inL, inR, outL, outR, numSamples, beside);
    }
    template <bool WithSteps>
    __attribute__ ((target ("avx512f,avx512vl"))) static void
    runAvx512 (LookAheadDynamics& d, const float* inL, const float* inR, float* outL, float* outR,
               int numSamples, GlideLanes& beside) noexcept
    {
        run<VectorUnits::avx512, WithSteps> (d, inL, inR, outL, outR, numSamples, beside);
    }
#endif

    // The best form this processor runs, or the one the tests hold it to.
    template <bool WithSteps>
    static void runBest (LookAheadDynamics& d, const float* inL, const float* inR, float* outL, float* outR,
                         int numSamples, GlideLanes& beside) noexcept
    {
#if SKORVATH_DYNAMICS_WIDE
        switch (unitsAllowed.load (std::memory_order_relaxed))
        {
        case VectorUnits::avx512:
            runAvx512<WithSteps> (d, inL, inR, outL, outR, numSamples, beside);
            return;
        case VectorUnits::avx2:
            runAvx2<WithSteps> (d, inL, inR, outL, outR, numSamples, beside);
            return;
        case VectorUnits::base:
            break;
        }
#endif
        run<VectorUnits::base, WithSteps> (d, inL, inR, outL, outR, numSamples, beside);
    }
};

void LookAheadDynamics::processStereoBlock (const float* inL, const float* inR, float* outL, float* outR,
                                            int numSamples) noexcept
{
    GlideLanes none;
    processStereoBlock (inL, inR, outL, outR, numSamples, none);
}

void LookAheadDynamics::processStereoBlock (const float* inL, const float* inR, float* outL, float* outR,
                                            int numSamples, GlideLanes& beside) noexcept
{
    if (beside.moving)
        Block::runBest<true> (*this, inL, inR, outL, outR, numSamples, beside);
    else
        Block::runBest<false> (*this, inL, inR, outL, outR, numSamples, beside);
}

void LookAheadDynamics::limitVectorUnits (VectorUnits most) noexcept
{
    unitsAllowed.store (vectorUnitsAtMost (most), std::memory_order_relaxed);
}
