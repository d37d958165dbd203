#include "dsp/PathSwitches.h"

#include "dsp/OutputLimiter.h"
#include "dsp/ParameterMapping.h"
#include "dsp/Shaper.h"

void PathSwitches::allocate (int length)
{
    for (auto& w : weights)
        w.assign ((size_t)length, 0.0f);
}

void PathSwitches::setRate (double sampleRate) noexcept
{
    for (auto* f : {&bypass, &limiter, &qualityFade})
    {
        f->setRate (sampleRate);
        f->stop();
    }
}

void PathSwitches::switchLimiter (bool on, bool sounding, OutputLimiter& outputLimiter) noexcept
{
    if (!sounding)
    {
        limiter.stop();
        if (on)
            outputLimiter.clear(); // it must not replay what it held when it was switched off
    }
    else if (limiter.isWarmingUp())
        limiter.stop(); // switched off again before it was heard
    else if (limiter.isActive())
        limiter.reverse(); // both ways are running: back from where it stands
    else
    {
        // Switched on, it plays only once its line holds what came after the switch;
        // switched off, it runs on through the fade.
        if (on)
            outputLimiter.clear();
        limiter.start (on ? outputLimiter.getLookAhead() : 0);
    }
}

void PathSwitches::switchQuality (int t, bool sounding, Shaper& shaper) noexcept
{
    const auto warmUpFor = [] (int q)
    {
        // The resamplers' windows span about twice their delay.
        return 2 * ParameterMapping::qualityLatencyFor (q);
    };

    if (!sounding)
    {
        settle (shaper);
        if (t != quality)
            shaper.clearHistories (t); // the new banks would replay old material
        quality = t;
        return;
    }
    if (!qualityFade.isActive())
    {
        if (t == quality)
            return;
        shaper.clearHistories (t);
        fadeFromQuality = quality;
        quality = t;
        qualityFade.start (warmUpFor (t));
        return;
    }

    queuedQuality = -1;
    if (t == quality)
        return;
    if (t == fadeFromQuality)
    {
        // Back to the quality that never stopped playing.
        if (qualityFade.isWarmingUp())
        {
            qualityFade.stop();
            fadeFromQuality = -1;
        }
        else
        {
            qualityFade.reverse();
            fadeFromQuality = quality;
        }
        quality = t;
        return;
    }
    if (qualityFade.isWarmingUp())
    {
        // The one coming in was not heard yet: another takes its place.
        shaper.clearHistories (t);
        quality = t;
        qualityFade.start (warmUpFor (t));
        return;
    }
    queuedQuality = t; // after this crossfade
}

void PathSwitches::settle (Shaper& shaper) noexcept
{
    limiter.stop();
    qualityFade.stop();
    fadeFromQuality = -1;
    if (queuedQuality >= 0)
    {
        if (queuedQuality != quality)
            shaper.clearHistories (queuedQuality);
        quality = queuedQuality;
        queuedQuality = -1;
    }
}

void PathSwitches::finishQualityFade (bool sounding, Shaper& shaper) noexcept
{
    if (fadeFromQuality >= 0 && !qualityFade.isActive())
    {
        fadeFromQuality = -1;
        const int queued = queuedQuality;
        queuedQuality = -1;
        if (queued >= 0)
            switchQuality (queued, sounding, shaper);
    }
}

void PathSwitches::enterBypass (int delay) noexcept
{
    if (bypass.isActive())
    {
        if (towardBypass)
            return;
        if (bypass.isWarmingUp())
            stopBypassFade(); // only the bypassed output was heard
        else
        {
            bypass.reverse();
            towardBypass = true;
        }
        return;
    }
    towardBypass = true;
    bypassedDelay = delay;
    bypass.start (0);
}

void PathSwitches::keepProcessing() noexcept
{
    if (isEnteringBypass())
    {
        bypass.reverse();
        towardBypass = false;
    }
}

void PathSwitches::nextWeights (int n) noexcept
{
    PathCrossfade* const all[] = {&bypass, &limiter, &qualityFade};
    for (int k = 0; k < 3; ++k)
    {
        crossing[k] = all[k]->isActive();
        if (crossing[k])
            all[k]->nextWeights (weights[k].data(), n);
    }
}

template <bool Stereo>
void PathSwitches::mixInBypassPath (const MirroredLine<4>::View& lines, float* outL, float* outR, int n,
                                    int p0) const noexcept
{
    // The bypassed output, the input delayed by the latency it had, crossing into the
    // processed one or out of it. (A later switch of the latency must not move it in time.)
    const int delay = bypassedDelay;
    const float* w = weights[bypassPath].data();
    const auto cross = [into = towardBypass] (float processed, float bypassed, float weight)
    {
        return into ? PathCrossfade::mix (bypassed, processed, weight)
                    : PathCrossfade::mix (processed, bypassed, weight);
    };
    int pos = p0;
    for (int i = 0; i < n; ++i)
    {
        outL[i] = cross (outL[i], lines.read (CoreBuffers::dryLeft, pos, delay), w[i]);
        if constexpr (Stereo)
            outR[i] = cross (outR[i], lines.read (CoreBuffers::dryRight, pos, delay), w[i]);
        pos = lines.next (pos);
    }
}

template void PathSwitches::mixInBypassPath<true> (const MirroredLine<4>::View&, float*, float*, int,
                                                   int) const noexcept;
template void PathSwitches::mixInBypassPath<false> (const MirroredLine<4>::View&, float*, float*, int,
                                                    int) const noexcept;
