#pragma once

#include "dsp/CoreBuffers.h"
#include "dsp/CoreGlides.h"
#include "dsp/FunctionSwitchFade.h"
#include "dsp/MirroredLine.h"
#include "dsp/OutputLimiter.h"
#include "dsp/VelquorEffectCore.h"

#include <atomic>
#include <vector>

/** The core's last stage, per output sample: the wet path (after the shaper, plus the side
    path) mixed with the dry signal by "FX", then the limiter or the plain output gain, the
    fade around a change of the distortion function, the peak meters and the clip levels'
    glides. While the limiter switches it runs beside the output gain and the two cross
    over.

    A member of the core: constructed and prepared with it, run on the audio thread; the
    published clip levels may be read on any thread. Only allocate() allocates.
*/
class OutputStage
{
public:
    /** The core's meter table and rate context outlive the stage. */
    OutputStage (const VelquorEffectCore& core, const SampleRateContext& context);

    void allocate (int length);

    /** What one chunk's mix works from. The shaper buffers are the stereo limiter's
        working space: the mix goes there and the limiter runs over it in place.
    */
    struct Chunk
    {
        int n = 0, p0 = 0;
        float* shaped[2]{};     // the shaper's output per channel
        const float* post[2]{}; // the wet path after the shaper: the shaped signal, or its filters' sum
        const unsigned char* active = nullptr; // the samples the detector lets through
        bool allActive = false;
        MirroredLine<4>::View lines{}; // the dry and side lines, read back from p0
        int dynamicsDelay = 0, qualityDelay = 0;
        // While two qualities cross: the delay of the one going, and its weights.
        int qualityDelayBefore = 0;
        const float* qualityWeights = nullptr;
        // While the limiter switches: its weights, and whether it comes in or goes.
        const float* limiterWeights = nullptr;
        bool limiterComingIn = false;
        bool limiting = false; // the limiter on, or switching
        bool meter = true;     // the meters follow this output (else they follow it later)
        float dryWetTarget = 0, outputGainTarget = 0;
        float positiveExcursion = 0, negativeExcursion = 0;
    };

    /** The mix of a chunk into the outputs (a stereo limiter's into the shaper buffers, for
        limitAndFade), with CrossQuality the side and dry paths crossing from one quality's
        delay to the other's.
    */
    template <bool Stereo, bool CrossQuality>
    void mix (const Chunk& chunk, float* outL, float* outR, FunctionSwitchFade& fade) noexcept;

    /** The stereo limiter over the mix in the shaper buffers, crossing with the output gain
        alone while it is switched; then the fade and the meters.
    */
    void limitAndFade (const Chunk& chunk, float* outL, float* outR, FunctionSwitchFade& fade) noexcept;

    /** The meters over output that is final. */
    void meterOutput (const float* outL, const float* outR, int n, bool stereo) noexcept;
    /** While bypassed the meters see level 0 and fall. */
    void meterSilence (bool stereo) noexcept
    {
        if (stereo)
            peak[1] = peak[1] * meterDecay;
        peak[0] = peak[0] * meterDecay;
    }

    /** The glides at their targets (dry/wet, output gain, the limiter's values). */
    void snap (float dryWetTarget, float outputGainTarget) noexcept
    {
        outputGain = outputGainTarget;
        dryWet = dryWetTarget;
    }
    /** What went non-finite starts again: the limiter's state, the clip levels' glides and
        the meters; between blocks.
    */
    void recoverIfNonFinite() noexcept;

    /** The clip levels for the editor, published by atomic exchange. */
    void publishClipLevels() noexcept;
    float getPositiveClipLevel() const noexcept { return positiveClipLevel.load (std::memory_order_relaxed); }
    float getNegativeClipLevel() const noexcept { return negativeClipLevel.load (std::memory_order_relaxed); }

    OutputLimiter limiter;
    // Dry/wet and the output gain glide with coefficient through OnePoleSmoother::next.
    // Plain floats side by side (as are their targets), so that the mix loop can step two
    // of them in one register.
    float dryWet = 0, outputGain = 0, coefficient = 0;
    float peak[2]{0.0f, 0.0f};
    float meterDecay = 0;

private:
    // mix where every sample sounds and nothing fades or crosses, over the block.
    template <bool Stereo>
    void mixActiveBlock (const Chunk& chunk, float* outL, float* outR, bool deferLimiter,
                         bool meter) noexcept;
#if defined(__SSE2__)
    // mixActiveBlock's mix with the output gain, its clip levels' glides and meters in one
    // pass over the block.
    template <bool Stereo>
    void mixAndFollowLevels (const Chunk& chunk, float* outL, float* outR, const float* wet,
                             const float* gain) noexcept;
#endif
    // Over a block of output, the clip levels' glides (Clip) toward the excursions and the
    // meters (Meter); with stereo false only the left meter moves.
    template <bool Clip, bool Meter>
    void followLevels (const float* outL, const float* outR, int n, bool stereo, float positive,
                       float negative) noexcept;

    const VelquorEffectCore& meters;
    const SampleRateContext& context;
    float smoothedPositive = 0, smoothedNegative = 0;
    std::atomic<float> positiveClipLevel{0.0f}, negativeClipLevel{0.0f};
    // The output without the limiter per channel, while the two cross over; the glides'
    // values per sample.
    std::vector<float> unlimited[2];
    GlideRun wetPerSample, gainPerSample;
};
