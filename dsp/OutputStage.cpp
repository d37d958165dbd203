#include "dsp/OutputStage.h"

#include "dsp/CoreGlides.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PathSwitches.h"
#include "dsp/Vec4.h"

#include <algorithm>
#include <cmath>

namespace
{
// One channel's dry/wet mix as OutputStage::mix works it out, times the output gain unless a
// limiter follows. out may be post.
void mixRun (const float* post, const float* side, const float* dry, const float* wet, const float* gain,
             float* out, int n, bool withGain) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Vec4 d = loadVec4 (dry + i);
        const Vec4 m = d + ((loadVec4 (post + i) + loadVec4 (side + i)) - d) * loadVec4 (wet + i);
        storeVec4 (out + i, withGain ? m * loadVec4 (gain + i) : m);
    }
    for (; i < n; ++i)
    {
        const float d = dry[i];
        const float m = d + ((post[i] + side[i]) - d) * wet[i];
        out[i] = withGain ? m * gain[i] : m;
    }
}

// The meters' peaks after one sample of output; with Stereo false only the left one.
template <bool Stereo>
[[gnu::always_inline]] inline void followPeaks (const VelquorEffectCore& meters, float fall, float yL,
                                                float yR, float& peakL, float& peakR) noexcept
{
    peakL = std::max ((float)meters.getMeterPosition (yL), peakL) * fall;
    if constexpr (Stereo)
        peakR = std::max ((float)meters.getMeterPosition (yR), peakR) * fall;
}

// Where one sample's mix goes after the paths: what the chunk says of the limiter, in locals
// for mix's loop.
struct HandOff
{
    bool limiting, deferLimiter, crossLimiter, limiterComingIn;
    const float* limiterWeight;
    float* shaped[2];
    float* plain[2];
};

// One sample's mix to the output gain or the limiter. A stereo limiter takes its input from
// the shaper buffers later (the plain output beside it while the two cross); the mono
// limiter runs here.
template <bool Stereo>
[[gnu::always_inline]] inline void handOff (const HandOff& to, OutputLimiter& limiter, int i, float mixL,
                                            float mixR, float gain, float& yL, float& yR) noexcept
{
    if constexpr (Stereo)
    {
        if (to.deferLimiter)
        {
            to.shaped[0][i] = mixL;
            to.shaped[1][i] = mixR;
            if (to.crossLimiter)
            {
                to.plain[0][i] = mixL * gain;
                to.plain[1][i] = mixR * gain;
            }
        }
        else
        {
            yL = mixL * gain;
            yR = mixR * gain;
        }
    }
    else if (to.limiting)
    {
        const float limited = limiter.processMono (mixL);
        yL = limited;
        if (to.crossLimiter)
            yL = to.limiterComingIn ? PathCrossfade::mix (limited, mixL * gain, to.limiterWeight[i])
                                    : PathCrossfade::mix (mixL * gain, limited, to.limiterWeight[i]);
    }
    else
        yL = mixL * gain;
}
} // namespace

OutputStage::OutputStage (const VelquorEffectCore& core, const SampleRateContext& ctx)
    : limiter (ctx, true)
    , meters (core)
    , context (ctx)
{
}

void OutputStage::allocate (int length)
{
    for (auto& u : unlimited)
        u.assign ((size_t)length, 0.0f);
    wetPerSample.allocate (length);
    gainPerSample.allocate (length);
}

template <bool Stereo, bool CrossQuality>
void OutputStage::mix (const Chunk& chunk, float* outL, float* outR, FunctionSwitchFade& fade) noexcept
{
    const bool limiting = chunk.limiting;
    const bool crossLimiter = chunk.limiterWeights != nullptr;
    if (!CrossQuality && chunk.allActive && !crossLimiter && !fade.active && (Stereo || !limiting))
    {
        mixActiveBlock<Stereo> (chunk, outL, outR, Stereo && limiting, chunk.meter && !(Stereo && limiting));
        return;
    }

    // The filters after the shaper summed by volume, the side path added, the dry signal
    // mixed in (both delayed to line up with the shaper), then the output gain or the mono
    // limiter, and the fade. A stereo limiter leaves its input in the shaper buffers
    // instead, for limitAndFade, with the output it replaces beside it while the two cross.
    // Through a change of quality the side and dry paths cross from the old delay to the
    // new one with the shaper.
    const int n = chunk.n;
    const int Q0 = chunk.qualityDelay;
    const int D0 = chunk.dynamicsDelay;
    const int Qfrom = CrossQuality ? chunk.qualityDelayBefore : Q0;
    const float* qualityWeight = chunk.qualityWeights;
    const MirroredLine<4>::View lines = chunk.lines;
    const float* post[2] = {chunk.post[0], chunk.post[1]};
    const unsigned char* active = chunk.active;

    // Members in locals: the compiler cannot keep them in registers across the stores
    // to the output, which may alias them.
    const float clipCoefficient = context.verySlowCoefficientF;
    const float P = chunk.positiveExcursion, N = chunk.negativeExcursion;
    const bool deferLimiter = Stereo && limiting;
    const HandOff handOffTo{limiting,
                            deferLimiter,
                            crossLimiter,
                            chunk.limiterComingIn,
                            chunk.limiterWeights,
                            {chunk.shaped[0], chunk.shaped[1]},
                            {unlimited[0].data(), unlimited[1].data()}};
    const bool meterHere = chunk.meter && !deferLimiter;
    const float meterFall = meterDecay, step = coefficient;
    const float wetTarget = chunk.dryWetTarget, gainTarget = chunk.outputGainTarget;
    float peakL = peak[0], peakR = peak[1];
    float clipPositive = smoothedPositive, clipNegative = smoothedNegative;
    float wetAmount = dryWet, gain = outputGain;
    int pos = chunk.p0;
    const auto delayed = [&] (int line, int delay, int delayBefore, int i)
    {
        const float now = lines.read (line, pos, delay);
        if constexpr (CrossQuality)
            return PathCrossfade::mix (now, lines.read (line, pos, delayBefore), qualityWeight[i]);
        else
            return now;
    };
    for (int i = 0; i < n; ++i)
    {
        float yL = 0.0f, yR = 0.0f;
        if (active[i] != 0)
        {
            const float postL = post[0][i];
            wetAmount = OnePoleSmoother::next (wetAmount, wetTarget, step);
            gain = OnePoleSmoother::next (gain, gainTarget, step);

            const float wetL = postL + delayed (CoreBuffers::sideLeft, Q0, Qfrom, i);
            const float dryL = delayed (CoreBuffers::dryLeft, D0 + Q0, D0 + Qfrom, i);
            const float mixL = dryL + (wetL - dryL) * wetAmount;
            float mixR = 0.0f;
            if constexpr (Stereo)
            {
                const float postR = post[1][i];
                const float wetR = postR + delayed (CoreBuffers::sideRight, Q0, Qfrom, i);
                const float dryR = delayed (CoreBuffers::dryRight, D0 + Q0, D0 + Qfrom, i);
                mixR = dryR + (wetR - dryR) * wetAmount;
            }
            handOff<Stereo> (handOffTo, limiter, i, mixL, mixR, gain, yL, yR);
            if (fade.active && !deferLimiter)
                fade.apply (yL, yR);
        }

        clipPositive = OnePoleSmoother::next (clipPositive, P, clipCoefficient);
        clipNegative = OnePoleSmoother::next (clipNegative, N, clipCoefficient);
        if (!deferLimiter)
        {
            if (meterHere)
                followPeaks<Stereo> (meters, meterFall, yL, yR, peakL, peakR);
            outL[i] = yL;
            if constexpr (Stereo)
                outR[i] = yR;
        }
        pos = lines.next (pos);
    }
    smoothedPositive = clipPositive;
    smoothedNegative = clipNegative;
    dryWet = wetAmount;
    outputGain = gain;
    peak[0] = peakL;
    peak[1] = peakR;
}

template <bool Stereo>
void OutputStage::mixActiveBlock (const Chunk& chunk, float* outL, float* outR, bool deferLimiter,
                                  bool meter) noexcept
{
    // Every sample sounds, and nothing fades or crosses: the arithmetic of mix's loop, one
    // step at a time over the block and four samples of a channel at once. The glides
    // first; they move until they settle.
    const int n = chunk.n, p0 = chunk.p0;
    const int Q0 = chunk.qualityDelay;
    const int dryDelay = chunk.dynamicsDelay + Q0;
    const float* wet = wetPerSample.glide (dryWet, chunk.dryWetTarget, coefficient, n);
    const float* gain = gainPerSample.glide (outputGain, chunk.outputGainTarget, coefficient, n);
#if defined(__SSE2__)
    if (meter && !deferLimiter)
    {
        mixAndFollowLevels<Stereo> (chunk, outL, outR, wet, gain);
        return;
    }
#endif
    const MirroredLine<4>::View lines = chunk.lines;
    float* outputs[2] = {outL, outR};
    for (int c = 0; c < (Stereo ? 2 : 1); ++c)
    {
        const float* post = chunk.post[c];
        float* mixed = deferLimiter ? chunk.shaped[c] : outputs[c];
        const int sideLine = c == 0 ? CoreBuffers::sideLeft : CoreBuffers::sideRight,
                  dryLine = c == 0 ? CoreBuffers::dryLeft : CoreBuffers::dryRight;
        lines.forEachPiece (p0, n,
                            [&] (int first, int count, int at)
                            {
                                mixRun (post + first, lines.readPiece (sideLine, at, Q0),
                                        lines.readPiece (dryLine, at, dryDelay), wet + first, gain + first,
                                        mixed + first, count, !deferLimiter);
                            });
    }
    if (meter)
        followLevels<true, true> (outL, Stereo ? outR : outL, n, Stereo, chunk.positiveExcursion,
                                  chunk.negativeExcursion);
    else
        followLevels<true, false> (nullptr, nullptr, n, Stereo, chunk.positiveExcursion,
                                   chunk.negativeExcursion);
}

#if defined(__SSE2__)
template <bool Stereo>
void OutputStage::mixAndFollowLevels (const Chunk& chunk, float* outL, float* outR, const float* wet,
                                      const float* gain) noexcept
{
    // The clip levels' glides and the meters are chains of one-sample steps; run after the
    // mix, the block would wait on them alone. Beside the mix's arithmetic they take no
    // longer than they do alone. The same operations as mixRun and followLevels, with the
    // two channels in two lanes (in mono the left in both, its meter alone kept).
    const int n = chunk.n, Q0 = chunk.qualityDelay;
    const int dryDelay = chunk.dynamicsDelay + Q0;
    const MirroredLine<4>::View lines = chunk.lines;
    const float* postL = chunk.post[0];
    const float* postR = chunk.post[Stereo ? 1 : 0];
    const int sideRight = Stereo ? CoreBuffers::sideRight : CoreBuffers::sideLeft,
              dryRight = Stereo ? CoreBuffers::dryRight : CoreBuffers::dryLeft;
    const __m128 clipGoal = _mm_setr_ps (chunk.positiveExcursion, chunk.negativeExcursion, 0.0f, 0.0f);
    const __m128 clipStep = _mm_set1_ps (context.verySlowCoefficientF), fall = _mm_set1_ps (meterDecay);
    __m128 clip = _mm_setr_ps (smoothedPositive, smoothedNegative, 0.0f, 0.0f);
    __m128 peaks = _mm_setr_ps (peak[0], peak[1], 0.0f, 0.0f);
    lines.forEachPiece (
        chunk.p0, n,
        [&] (int first, int count, int at)
        {
            const float* sideL = lines.readPiece (CoreBuffers::sideLeft, at, Q0);
            const float* sideR = lines.readPiece (sideRight, at, Q0);
            const float* dryL = lines.readPiece (CoreBuffers::dryLeft, at, dryDelay);
            const float* dryR = lines.readPiece (dryRight, at, dryDelay);
            // The chains' steps for one sample, its two channels' outputs in the low lanes.
            const auto follow = [&] (__m128 y)
            {
                clip = _mm_sub_ps (clip, _mm_mul_ps (_mm_sub_ps (clip, clipGoal), clipStep));
                peaks = _mm_mul_ps (_mm_max_ps (peaks, meters.getMeterPositions (_mm_cvtps_pd (y))), fall);
            };
            int k = 0;
            for (; k + 4 <= count; k += 4)
            {
                // mixRun's four-sample step for each channel
                const int i = first + k;
                const __m128 dl = _mm_loadu_ps (dryL + k), dr = _mm_loadu_ps (dryR + k);
                const __m128 w = _mm_loadu_ps (wet + i), g = _mm_loadu_ps (gain + i);
                const __m128 ml = _mm_add_ps (
                    dl,
                    _mm_mul_ps (
                        _mm_sub_ps (_mm_add_ps (_mm_loadu_ps (postL + i), _mm_loadu_ps (sideL + k)), dl), w));
                const __m128 mr = _mm_add_ps (
                    dr,
                    _mm_mul_ps (
                        _mm_sub_ps (_mm_add_ps (_mm_loadu_ps (postR + i), _mm_loadu_ps (sideR + k)), dr), w));
                const __m128 yl = _mm_mul_ps (ml, g), yr = _mm_mul_ps (mr, g);
                _mm_storeu_ps (outL + i, yl);
                if constexpr (Stereo)
                    _mm_storeu_ps (outR + i, yr);
                const __m128 early = _mm_unpacklo_ps (yl, yr), late = _mm_unpackhi_ps (yl, yr);
                follow (early);
                follow (_mm_movehl_ps (early, early));
                follow (late);
                follow (_mm_movehl_ps (late, late));
            }
            for (; k < count; ++k)
            {
                const int i = first + k;
                const __m128 d = _mm_unpacklo_ps (_mm_load_ss (dryL + k), _mm_load_ss (dryR + k));
                const __m128 wetPath =
                    _mm_add_ps (_mm_unpacklo_ps (_mm_load_ss (postL + i), _mm_load_ss (postR + i)),
                                _mm_unpacklo_ps (_mm_load_ss (sideL + k), _mm_load_ss (sideR + k)));
                const __m128 m = _mm_add_ps (d, _mm_mul_ps (_mm_sub_ps (wetPath, d), _mm_set1_ps (wet[i])));
                const __m128 y = _mm_mul_ps (m, _mm_set1_ps (gain[i]));
                _mm_store_ss (outL + i, y);
                if constexpr (Stereo)
                    _mm_store_ss (outR + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
                follow (y);
            }
        });
    alignas (16) float values[4];
    _mm_store_ps (values, clip);
    smoothedPositive = values[0];
    smoothedNegative = values[1];
    _mm_store_ps (values, peaks);
    peak[0] = values[0];
    if constexpr (Stereo)
        peak[1] = values[1];
}
#endif

template <bool Clip, bool Meter>
void OutputStage::followLevels (const float* outL, const float* outR, int n, bool stereo, float positive,
                                float negative) noexcept
{
    // The clip levels glide to the shaper's excursions every sample, and each meter falls
    // from the highest position it saw: two chains of steps, both sides of each in one
    // register.
    const float clipCoefficient = context.verySlowCoefficientF;
#if defined(__SSE2__)
    const __m128 clipGoal = _mm_setr_ps (positive, negative, 0.0f, 0.0f);
    const __m128 clipStep = _mm_set1_ps (clipCoefficient), fall = _mm_set1_ps (meterDecay);
    __m128 clip = _mm_setr_ps (smoothedPositive, smoothedNegative, 0.0f, 0.0f);
    __m128 peaks = _mm_setr_ps (peak[0], peak[1], 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        if constexpr (Clip)
            clip = _mm_sub_ps (clip, _mm_mul_ps (_mm_sub_ps (clip, clipGoal), clipStep));
        if constexpr (Meter)
        {
            const __m128 positions =
                meters.getMeterPositions (_mm_setr_pd ((double)outL[i], (double)outR[i]));
            // std::max (position, peak): the peak where it is higher, else the position.
            peaks = _mm_mul_ps (_mm_max_ps (peaks, positions), fall);
        }
    }
    alignas (16) float values[4];
    if constexpr (Clip)
    {
        _mm_store_ps (values, clip);
        smoothedPositive = values[0];
        smoothedNegative = values[1];
    }
    if constexpr (Meter)
    {
        _mm_store_ps (values, peaks);
        peak[0] = values[0];
        if (stereo)
            peak[1] = values[1];
    }
#else
    for (int i = 0; i < n; ++i)
    {
        if constexpr (Clip)
        {
            smoothedPositive = OnePoleSmoother::next (smoothedPositive, positive, clipCoefficient);
            smoothedNegative = OnePoleSmoother::next (smoothedNegative, negative, clipCoefficient);
        }
        if constexpr (Meter)
        {
            peak[0] = std::max ((float)meters.getMeterPosition (outL[i]), peak[0]) * meterDecay;
            if (stereo)
                peak[1] = std::max ((float)meters.getMeterPosition (outR[i]), peak[1]) * meterDecay;
        }
    }
#endif
}

void OutputStage::limitAndFade (const Chunk& chunk, float* outL, float* outR,
                                FunctionSwitchFade& fade) noexcept
{
    // The stereo limiter over the mixed block in the shaper buffers, only over the samples
    // the detector let through, crossing with the output gain alone while it is switched;
    // then the fade and the meters, as mix does without the limiter.
    const int n = chunk.n;
    const bool allActive = chunk.allActive, meter = chunk.meter;
    float* shaped[2] = {chunk.shaped[0], chunk.shaped[1]};
    const unsigned char* active = chunk.active;
    if (allActive)
        limiter.processStereoBlock (shaped[0], shaped[1], n);
    else
        for (int i = 0; i < n; ++i)
            if (active[i] != 0)
                limiter.processStereo (shaped[0][i], shaped[1][i], shaped[0][i], shaped[1][i]);

    if (chunk.limiterWeights != nullptr)
    {
        // The output without the limiter, beside it, crosses into it or out of it.
        const bool comingIn = chunk.limiterComingIn;
        const float* weights = chunk.limiterWeights;
        for (int c = 0; c < 2; ++c)
        {
            const float* plain = unlimited[c].data();
            for (int i = 0; i < n; ++i)
                if (active[i] != 0)
                    shaped[c][i] = comingIn ? PathCrossfade::mix (shaped[c][i], plain[i], weights[i])
                                            : PathCrossfade::mix (plain[i], shaped[c][i], weights[i]);
        }
    }

    if (allActive && !fade.active)
    {
        std::copy (shaped[0], shaped[0] + n, outL);
        std::copy (shaped[1], shaped[1] + n, outR);
        if (meter)
            followLevels<false, true> (outL, outR, n, true, 0.0f, 0.0f);
        return;
    }
    const float meterFall = meterDecay;
    float peakL = peak[0], peakR = peak[1];
    for (int i = 0; i < n; ++i)
    {
        float yL = 0.0f, yR = 0.0f;
        if (active[i] != 0)
        {
            yL = shaped[0][i];
            yR = shaped[1][i];
            if (fade.active)
                fade.apply (yL, yR);
        }
        if (meter)
        {
            peakL = std::max ((float)meters.getMeterPosition (yL), peakL) * meterFall;
            peakR = std::max ((float)meters.getMeterPosition (yR), peakR) * meterFall;
        }
        outL[i] = yL;
        outR[i] = yR;
    }
    peak[0] = peakL;
    peak[1] = peakR;
}

void OutputStage::meterOutput (const float* outL, const float* outR, int n, bool stereo) noexcept
{
    followLevels<false, true> (outL, stereo ? outR : outL, n, stereo, 0.0f, 0.0f);
}

void OutputStage::recoverIfNonFinite() noexcept
{
    limiter.recoverIfNonFinite();
    for (float* v : {&smoothedPositive, &smoothedNegative, &peak[0], &peak[1]})
        if (!std::isfinite (*v))
            *v = 0.0f;
}

void OutputStage::publishClipLevels() noexcept
{
    positiveClipLevel.exchange (std::max (0.0f, smoothedPositive));
    negativeClipLevel.exchange (std::max (0.0f, -smoothedNegative));
}

template void OutputStage::mix<true, true> (const Chunk&, float*, float*, FunctionSwitchFade&) noexcept;
template void OutputStage::mix<true, false> (const Chunk&, float*, float*, FunctionSwitchFade&) noexcept;
template void OutputStage::mix<false, true> (const Chunk&, float*, float*, FunctionSwitchFade&) noexcept;
template void OutputStage::mix<false, false> (const Chunk&, float*, float*, FunctionSwitchFade&) noexcept;
