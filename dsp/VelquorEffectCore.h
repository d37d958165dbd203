#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/BasePluginCore.h"
#include "dsp/SampleRateContext.h"

#include <array>
#include <atomic>
#include <cstddef>

/** Base of an audio effect's DSP core: stereo or mono blocks, host tempo and two level
    meters that the editor reads without a lock. Owned by the effect layer of the plug-in
    object, which calls the processing and tempo functions on the audio thread with the
    plug-in lock held (BasePluginCore says when the others are called).
*/
class VelquorEffectCore : public BasePluginCore
{
public:
    static constexpr int meterTableSize = 400;

    /** The context and the manager belong to the plug-in object and outlive the core. */
    VelquorEffectCore (ParameterManager* manager, const SampleRateContext& context);

    /** The host's tempo before each block, for an effect that asks for it. */
    virtual void setTempo (double beatsPerMinute) {}
    /** The host's position in quarter notes before each block, while the host plays. */
    virtual void setPlayPosition (double ppqPosition) {}

    /** One block of stereo audio; the outputs may be the inputs (in place). A bypassed
        block passes the input through, delayed by the core's latency. Audio thread: no
        allocation, no waiting.
    */
    virtual void processStereo (const float* inL, const float* inR, float* outL, float* outR, int numSamples,
                                bool bypassed)
    {
    }
    /** processStereo for a mono input and output, in place. */
    virtual void processMono (float* samples, int numSamples, bool bypassed) {}

    /** In place on the host buffer's channels. With a stereo output and a mono input,
        channel 0 is read as both inputs.
    */
    void processBlock (float* const* channels, int numSamples, bool stereoInput, bool stereoOutput,
                       bool bypassed);

    /** The plug-in's current maximum block size; the effect layer sets it before prepare. */
    void setMaximumBlockSize (int numSamples) noexcept { maximumBlockSize = numSamples; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** Publishes the meter levels, clamped to 0..1 and stored by atomic exchange, left
        first. Audio thread.
    */
    void setMeterLevels (float left, float right) noexcept;
    /** The last published levels, for the editor on any thread. */
    float getMeterLevelLeft() const noexcept { return meterLeft.load (std::memory_order_relaxed); }
    float getMeterLevelRight() const noexcept { return meterRight.load (std::memory_order_relaxed); }

    /** Meter position (0..1) of a sample level; 0 dBFS sits at 0.8, -24 dB and below at 0. */
    double getMeterPosition (double level) const noexcept
    {
        const double x = level * 100.0 + 200.0;
        if (x != x)
            return 0.0;
        // Clamped before converting, so huge levels never reach the int conversion; without
        // branches, which a noisy signal would make a coin toss.
        const double top = (double)(meterTableSize - 1);
#if defined(__SSE2__)
        const int index =
            _mm_cvttsd_si32 (_mm_min_sd (_mm_max_sd (_mm_set_sd (x), _mm_setzero_pd()), _mm_set_sd (top)));
#else
        const double low = x > 0.0 ? x : 0.0;
        const int index = (int)(low < top ? low : top);
#endif
        return meterTable[(std::size_t)index];
    }

#if defined(__SSE2__)
    /** getMeterPosition of two levels at once, each rounded to float, in the two low lanes. */
    __m128 getMeterPositions (__m128d levels) const noexcept
    {
        const __m128d x = _mm_add_pd (_mm_mul_pd (levels, _mm_set1_pd (100.0)), _mm_set1_pd (200.0));
        const __m128d top = _mm_set1_pd ((double)(meterTableSize - 1));
        const __m128i index = _mm_cvttpd_epi32 (_mm_min_pd (_mm_max_pd (x, _mm_setzero_pd()), top));
        const __m128d entries =
            _mm_setr_pd (meterTable[(std::size_t)_mm_cvtsi128_si32 (index)],
                         meterTable[(std::size_t)_mm_cvtsi128_si32 (_mm_srli_si128 (index, 4))]);
        // A NaN level sits at 0, not where the clamp puts it.
        return _mm_cvtpd_ps (_mm_andnot_pd (_mm_cmpunord_pd (x, x), entries));
    }
#endif

    /** The plug-in object's rate constants, updated before each prepare. */
    const SampleRateContext& getSampleRateContext() const noexcept
    {
        return *sampleRateContext;
    }

protected:
    const SampleRateContext* sampleRateContext;
    int maximumBlockSize = 0;

private:
    std::atomic<float> meterLeft{0.0f}, meterRight{0.0f};
    std::array<double, meterTableSize> meterTable{};
};
