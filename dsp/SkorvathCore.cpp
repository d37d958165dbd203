// Signal flow of the core, per channel (stereo runs two, mono one):
//
//   in -+-> dynamics (D) -+-> PRE filters -> sum -> preamp -> shaper (Q) -> POST filters -> sum --+
//       |                 '-> SIDE filters -> sum -> side line (Q) ------------------------------(+)-> wet -+
//       '-> dry line (D + Q) -----------------------------------------------------------------------> dry --+
//                                                                                                           |
//   out <- meters <- fade around a function change <- limiter (L) or output gain <- dry/wet mix <-----------+
//
// Non-finite input counts as silence. The routing places each of the three filters before
// (PRE), after (POST) or beside (SIDE) the shaper. Each sum adds its filters' outputs times
// their volumes; a filter switched off adds its input times its volume, and where no filter
// sits before or after the shaper the signal passes straight on. Filters run at twice the
// rate; the shaper at the base rate (Draft) or on 4x, 8x or 16x sub-samples. The side and dry
// lines make up for the shaper's latency Q and the dynamics' look-ahead D, so that the mix
// lines up; the core's latency is D + Q, plus the limiter's look-ahead L while it is on. While
// the signal detector hears nothing the chain stands still and the output is exactly zero,
// and what changes then is in place when sound comes. Leaving bypass, switching the limiter
// and changing the quality clear what the new path would replay; the path that was sounding
// plays on until the new one carries sound, and the two cross over in a few milliseconds.

#include "dsp/SkorvathCore.h"

#include "dsp/Vec4.h"
#include "parameters/Parameter.h"

#include <algorithm>
#include <cmath>

SkorvathCore::SkorvathCore (ParameterManager* manager, const SampleRateContext& context)
    : VelquorEffectCore (manager, context)
    , dynamics (context)
    , routing (context)
    , output (*this, context)
{
    fade.setRate (context.sampleRate);
    glides.setCoefficient ((float)(0.002 * context.rateFactor));
    dynamics.setTimes (0.1f, 100.0f);
    dynamics.setThreshold (mapping.dynamicsThreshold);
    dynamics.setMakeUpEnabled (true);
    dynamics.updateCoefficients();
    output.limiter.setMakeUpTarget (12.0f);
    allocateLines (buffers.lineLength);
}

//==============================================================================
void SkorvathCore::parameterChanged (Parameter* p)
{
    if (p != nullptr)
        setParameter (p->getId(), p->getNormalisedValue(), p->getIntValue(), p->getBoolValue());
}

void SkorvathCore::setParameter (int id, float v, int t, bool b)
{
    // The mapping sets the targets; what follows is what the stages do about a change.
    if (!mapping.set (id, v, t, b))
        return;

    using M = ParameterMapping;
    if (id >= M::filter1TypeId && id < M::filter1TypeId + 4 * numFilters)
    {
        if (t != 0)
            routing.filters[(id - M::filter1TypeId) / 4].setMode (t);
        return;
    }
    switch (id)
    {
    case M::dynamicsId:
        dynamics.setThreshold (mapping.dynamicsThreshold);
        break;
    case M::distortionFunctionId:
        pendingFunction = mapping.function;
        startFunctionFade();
        break;
    case M::limiterId:
        switchLimiter (mapping.limiter);
        break;
    case M::outputVolumeId:
        output.limiter.setOutputGainTarget (mapping.limiterGainTarget);
        break;
    case M::processingQualityId:
        switches.switchQuality (mapping.quality, isSounding(), shaper);
        // The host hears of the latency asked for at once, even where the shaper takes it
        // up after a crossfade.
        qualityLatency.exchange (qualityLatencyFor (mapping.quality));
        updateTotalLatency();
        break;
    default:
        break;
    }
}

void SkorvathCore::startFunctionFade() noexcept
{
    if (!detector.active[0] && !detector.active[1])
    {
        // Nothing sounds, so there is nothing to fade.
        currentFunction = pendingFunction;
        fade.stop();
        return;
    }
    fade.start (getSampleRateContext().sampleRate); // from where a running fade stands
}

bool SkorvathCore::isSounding() const noexcept
{
    return processedSincePrepare && !lastBlockBypassed && (detector.active[0] || detector.active[1]);
}

void SkorvathCore::switchLimiter (bool on) noexcept
{
    if (on != limiterOn.load())
        switches.switchLimiter (on, isSounding(), output.limiter);
    limiterOn.exchange (on);
    updateTotalLatency();
}

void SkorvathCore::updateTotalLatency() noexcept
{
    totalLatency.exchange (qualityLatency.load() + dynamicsLatency.load() +
                           (limiterOn.load() ? limiterLatency.load() : 0));
}

int SkorvathCore::getLatencySamples() const noexcept
{
    return qualityLatency.load() + dynamicsLatency.load() + (limiterOn.load() ? limiterLatency.load() : 0);
}

//==============================================================================
void SkorvathCore::snapToTargets() noexcept
{
    glides.loadTargets (mapping);
    glides.snapSmoothers();
    glides.preampGain = mapping.preampTarget;
    output.snap (mapping.dryWetTarget, mapping.outputGainTarget);
    dynamics.snapToTargets();
    output.limiter.snapToTargets();
    startFromTargets = false;
}

void SkorvathCore::allocateLines (int length)
{
    buffers.allocate (length);
    glides.allocate (length);
    routing.allocate (length);
    switches.allocate (length);
    output.allocate (length);
    for (auto& s : shapedBefore)
        s.assign ((size_t)length, 0.0f);
}

int SkorvathCore::chunkLimit() const noexcept
{
    // Longest block the lines can align: the dry read reaches D + Q samples back.
    const int room = buffers.lineLength - (dynamicsLatency.load() + limiterLatency.load() + 33);
    int limit = std::max (1, room);
    if (maximumBlockSize > 0)
        limit = std::min (limit, maximumBlockSize);
    return limit;
}

void SkorvathCore::prepare (bool sampleRateChanged, bool blockSizeChanged)
{
    const auto& ctx = getSampleRateContext();

    // Start from the parameters' values rather than gliding up from zero.
    glides.loadTargets (mapping);

    if (sampleRateChanged)
    {
        detector.decay = 1.0 - 0.0004 * ctx.rateFactor;
        glides.setCoefficient ((float)(0.002 * ctx.rateFactor));
        glides.snapSmoothers();
        routing.prepare();
        glides.scalarCoefficient = (float)(0.002 * ctx.rateFactor);
        output.coefficient = glides.scalarCoefficient;
        output.meterDecay = (float)(1.0 - 0.0001 * ctx.rateFactor);
    }

    if (sampleRateChanged || blockSizeChanged)
    {
        const int N = std::max (maximumBlockSize, 0);
        dynamics.prepare();
        output.limiter.prepare (N);
        dynamicsLatency.exchange (dynamics.getLookAhead());
        limiterLatency.exchange (output.limiter.getLookAhead());
        updateTotalLatency();
        const int needed = N + dynamics.getLookAhead() + output.limiter.getLookAhead() + 33 + 1;
        if (needed > buffers.lineLength)
            allocateLines (needed);
    }

    fade.stop();
    fade.setRate (ctx.sampleRate);
    currentFunction = pendingFunction;
    // Everything starts from cleared lines, so no switch has anything to cross over from.
    switches.setRate (ctx.sampleRate);
    switches.settle (shaper);

    glides.snapSmoothers();
    glides.preampGain = mapping.preampTarget;
    const float volume = mapping.normalisedValues[ParameterMapping::outputVolumeId];
    output.snap (mapping.dryWetTarget, 4.0f * volume * volume);
    buffers.position = 0;
    buffers.clear();
    shaper.clearHistories();
    glides.fillFromCurrent();
    lastBlockBypassed = false;
    processedSincePrepare = false;
    startFromTargets = true;
}

//==============================================================================
void SkorvathCore::processStereo (const float* inL, const float* inR, float* outL, float* outR, int n,
                                  bool bypassed)
{
    process<true> (inL, inR, outL, outR, n, bypassed);
}

void SkorvathCore::processMono (float* samples, int n, bool bypassed)
{
    process<false> (samples, samples, samples, samples, n, bypassed);
}

template <bool Stereo>
void SkorvathCore::process (const float* inL, const float* inR, float* outL, float* outR, int n,
                            bool bypassed) noexcept
{
    if (startFromTargets)
        snapToTargets();

    // A block longer than the lines were prepared for runs in pieces.
    const int limit = chunkLimit();
    for (int done = 0; done < n;)
    {
        int len = std::min (limit, n - done);
        // Into bypass the processed output plays on while it crosses into the bypassed one,
        // as it does out of bypass; from the end of that crossover the output is the input
        // delayed by the latency.
        if (bypassed && !lastBlockBypassed && processedSincePrepare)
            switches.enterBypass (getLatencySamples());
        else if (!bypassed)
            switches.keepProcessing();
        if (switches.isEnteringBypass())
        {
            len = std::min (len, switches.bypassEntryLeft());
            processChunk<Stereo> (inL + done, inR + done, outL + done, outR + done, len);
            if (!switches.isEnteringBypass())
                lastBlockBypassed = true; // crossed over: bypassed from here on
        }
        else if (bypassed)
            processBypassedChunk<Stereo> (inL + done, inR + done, outL + done, outR + done, len);
        else
            processChunk<Stereo> (inL + done, inR + done, outL + done, outR + done, len);
        publishLevels (Stereo);
        done += len;
    }
}

void SkorvathCore::leaveBypass() noexcept
{
    // Dynamics, limiter, side path and resamplers stood still while bypassed; what they
    // hold is old material that must not come back. The bypassed output plays on until
    // the cleared path carries sound again (its latency, and the resamplers' windows
    // filled), then fades into it. The path starts afresh, so its glides start where
    // they are going.
    dynamics.clear();
    output.limiter.clear();
    buffers.delayLines.clear (CoreBuffers::sideLeft);
    buffers.delayLines.clear (CoreBuffers::sideRight);
    shaper.clearHistories();
    switches.settle (shaper);
    snapToTargets();
    lastBlockBypassed = false;
    const int delay = getLatencySamples();
    switches.startLeavingBypass (delay, delay + qualityLatencyFor (switches.quality));
}

template <bool Stereo>
void SkorvathCore::processBypassedChunk (const float* inL, const float* inR, float* outL, float* outR,
                                         int n) noexcept
{
    const int delay = getLatencySamples();
    glides.loadTargets (mapping);
    switches.stopBypassFade();
    const MirroredLine<4>::View lines = buffers.delayLines.view();
    int position = buffers.position;
    bool smoothing = true;
    for (int i = 0; i < n; ++i)
    {
        if (smoothing)
            smoothing = glides.stepMoves();
        glides.preampGain =
            OnePoleSmoother::next (glides.preampGain, mapping.preampTarget, glides.scalarCoefficient);

        const float xL = sanitise (inL[i]);
        lines.write (CoreBuffers::dryLeft, position, xL);
        if constexpr (Stereo)
        {
            const float xR = sanitise (inR[i]);
            lines.write (CoreBuffers::dryRight, position, xR);
            const float yL = lines.read (CoreBuffers::dryLeft, position, delay),
                        yR = lines.read (CoreBuffers::dryRight, position, delay);
            outL[i] = yL;
            outR[i] = yR;
        }
        else
            outL[i] = lines.read (CoreBuffers::dryLeft, position, delay);
        output.meterSilence (Stereo); // the meters see level 0 and fall
        position = lines.next (position);
    }
    buffers.position = position;
    lastBlockBypassed = true;
}

template <bool Stereo>
void SkorvathCore::processChunk (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    beginChunk (Stereo);
    switches.nextWeights (n);
    const int p0 = buffers.position;
    // Through a crossfade the limiter runs for the way out of it or into it.
    const bool limiting = limiterOn.load() || switches.isCrossing (PathSwitches::limiterPath);
    const bool anyPre = mapping.layout.anyAt (FilterLayout::Pre),
               anyPost = mapping.layout.anyAt (FilterLayout::Post);

    // First pass: dynamics, the filters before and beside the shaper, preamp.
    SignalDetector::RunLevels inputLevels[2];
    if constexpr (Stereo)
    {
        const int firstActive = runStereoDynamics (inL, inR, n, inputLevels);
        glides.glideOver (n);
        writeDryLinesAndPreamp (n, inputLevels);
        routing.runBeforeAndBeside (mapping.layout, glides, buffers, firstActive, n, p0);
    }
    else
        glides.holdSettled (runMonoFirstPass (inL, n, anyPre), n);

    runShaper (Stereo ? 2 : 1, n);

    // Second pass: the filters after the shaper, side path, dry/wet, output stage, fade.
    // A stereo limiter runs over the block afterwards, followed by the fade. Then the way
    // out of bypass, and the meters.
    // In stereo the input's copies were sized up against the trigger level as they were
    // written; in mono they were written sample by sample.
    const float* copies[2] = {buffers.inputCopy[0].data(), buffers.inputCopy[1].data()};
    unsigned char* activeSamples = buffers.activeSamples.data();
    const int activeCount =
        Stereo ? detector.markActive<true> (copies[0], copies[1], activeSamples, n,
                                            inputLevels[0].everyAbove && inputLevels[1].everyAbove)
               : detector.markActive<false> (copies[0], copies[1], activeSamples, n);
    if (anyPost)
        routing.runAfter (mapping.layout, glides, buffers, Stereo, activeCount == n, n);
    // The meters run with the last of these stages, or after the bypassed output has been
    // mixed in.
    const bool crossingBypass = switches.isCrossing (PathSwitches::bypassPath);
    mixToOutput<Stereo> (outL, outR, n, p0, anyPost, limiting, !crossingBypass, activeCount == n);
    if (crossingBypass)
    {
        switches.mixInBypassPath<Stereo> (buffers.delayLines.view(), outL, outR, n, p0);
        output.meterOutput (outL, outR, n, Stereo);
    }
    recoverIfNonFinite<Stereo> (outL, outR, n);
    processedSincePrepare = true;
}

SignalDetector::RunLevels SkorvathCore::sanitiseRun (const float* in, float* out, int n) noexcept
{
    // The detector's tests of the run ride along with the pass that writes it, where they
    // would each read the whole run again.
    SignalDetector::RunLevels levels;
    int i = 0;
#if defined(__SSE2__)
    const __m128 low = _mm_set1_ps (-inputLimit), high = _mm_set1_ps (inputLimit);
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    const __m128 magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 trigger = _mm_set1_ps (SignalDetector::triggerLevel);
    __m128 any = _mm_setzero_ps(), every = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (in + i);
        const __m128 finite = _mm_cmple_ps (_mm_and_ps (v, magnitudeBits), largest);
        const __m128 y = _mm_and_ps (_mm_min_ps (_mm_max_ps (v, low), high), finite);
        _mm_storeu_ps (out + i, y);
        const __m128 above = _mm_cmpgt_ps (_mm_and_ps (y, magnitudeBits), trigger);
        any = _mm_or_ps (any, above);
        every = _mm_and_ps (every, above);
    }
    levels.anyAbove = _mm_movemask_ps (any) != 0;
    levels.everyAbove = _mm_movemask_ps (every) == 0xf;
#endif
    for (; i < n; ++i)
    {
        out[i] = sanitise (in[i]);
        const bool above = std::fabs (out[i]) > SignalDetector::triggerLevel;
        levels.anyAbove |= above;
        levels.everyAbove &= above;
    }
    return levels;
}

namespace
{
// Replaces every non-finite value of the run with 0; whether there was one.
bool cleanNonFinite (float* x, int n) noexcept
{
    // Each value times 0 is 0 where it is finite, NaN where not; their sum tells.
    Vec4 sum{};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        sum += loadVec4 (x + i) * 0.0f;
    float tail = 0.0f;
    for (; i < n; ++i)
        tail += x[i] * 0.0f;
    const float all = ((sum[0] + sum[1]) + (sum[2] + sum[3])) + tail;
    if (all == all)
        return false;
    const float largest = std::numeric_limits<float>::max();
    for (i = 0; i < n; ++i)
        x[i] = std::fabs (x[i]) <= largest ? x[i] : 0.0f;
    return true;
}
} // namespace

template <bool Stereo> void SkorvathCore::recoverIfNonFinite (float* outL, float* outR, int n) noexcept
{
    dynamics.recoverIfNonFinite();
    routing.recoverIfNonFinite();
    output.recoverIfNonFinite();
    bool leaked = cleanNonFinite (outL, n);
    if constexpr (Stereo)
        leaked |= cleanNonFinite (outR, n);
    if (leaked)
    {
        // Something the checks above do not see went wrong: every path starts again from
        // rest (the dry lines hold only cleaned input).
        dynamics.clear();
        routing.clearStates();
        output.limiter.clear();
        shaper.clearHistories();
        buffers.delayLines.clear (CoreBuffers::sideLeft);
        buffers.delayLines.clear (CoreBuffers::sideRight);
    }
}

void SkorvathCore::beginChunk (bool stereo) noexcept
{
    // What changed since the last chunk takes effect at its first sample.
    if (lastBlockBypassed)
        leaveBypass();
    if (fade.awaitingSwitch)
    {
        // The fade-out has reached silence: the shaper takes the new function from here.
        currentFunction = pendingFunction;
        fade.awaitingSwitch = false;
    }
    switches.finishQualityFade (isSounding(), shaper);
    if (!detector.anyActive (stereo))
    {
        // Nothing sounds: what changed during the silence is in place when sound starts
        // (a host restoring a song before the first note), and no switch is left to fade.
        switches.settle (shaper);
        if (fade.active)
        {
            currentFunction = pendingFunction;
            fade.stop();
        }
        snapToTargets();
    }
    glides.loadTargets (mapping);
}

int SkorvathCore::runStereoDynamics (const float* inL, const float* inR, int n,
                                     SignalDetector::RunLevels levels[2]) noexcept
{
    // The dynamics depend on the input alone, so in stereo they run over the block first,
    // from the first sample the signal detector lets through (within this pass it only
    // switches on); their output waits in the shaper buffers.
    float* copy[2] = {buffers.inputCopy[0].data(), buffers.inputCopy[1].data()};
    float* shaped[2] = {buffers.shaperBuffer[0].data(), buffers.shaperBuffer[1].data()};
    levels[0] = sanitiseRun (inL, copy[0], n);
    levels[1] = sanitiseRun (inR, copy[1], n);
    const int firstActive = detector.firstSounding (copy[0], copy[1], n);
    // The envelope's chain has room beside it for a glide's: glideOver finishes its steps.
    if (firstActive < n)
        dynamics.processStereoBlock (copy[0] + firstActive, copy[1] + firstActive, shaped[0] + firstActive,
                                     shaped[1] + firstActive, n - firstActive, glides.handOutSteps (n));
    return firstActive;
}

void SkorvathCore::writeDryLinesAndPreamp (int n, const SignalDetector::RunLevels levels[2]) noexcept
{
    // The dry lines, the preamp glide and the detector's triggers over the block; the filters
    // before and beside the shaper run over it afterwards.
    const float* copy[2] = {buffers.inputCopy[0].data(), buffers.inputCopy[1].data()};
    const MirroredLine<4>::View lines = buffers.delayLines.view();
    lines.writeRun (CoreBuffers::dryLeft, buffers.position, copy[0], n);
    lines.writeRun (CoreBuffers::dryRight, buffers.position, copy[1], n);
    for (int c = 0; c < 2; ++c)
        detector.triggerFromRun (c, levels[c]);
    glides.preampPerSample.glide (glides.preampGain, mapping.preampTarget, glides.scalarCoefficient, n);
    buffers.position = lines.advance (buffers.position, n);
}

int SkorvathCore::runMonoFirstPass (const float* in, int n, bool anyPre) noexcept
{
    // Sample by sample: the dynamics and the filters take the smoothers' values as they step.
    const MirroredLine<4>::View lines = buffers.delayLines.view();
    float* copy = buffers.inputCopy[0].data();
    float* shaped = buffers.shaperBuffer[0].data();
    float* arrays[CoreGlides::numArrays];
    for (int a = 0; a < CoreGlides::numArrays; ++a)
        arrays[a] = glides.array (a);
    int position = buffers.position;
    bool smoothing = true;
    int settledFrom = n;
    for (int i = 0; i < n; ++i)
    {
        // Once settled the values stay as they are for the rest of the block; the
        // per-sample arrays are filled after the loop.
        if (smoothing && !glides.stepInto (arrays, i))
        {
            smoothing = false;
            settledFrom = i + 1;
        }
        glides.preampGain =
            OnePoleSmoother::next (glides.preampGain, mapping.preampTarget, glides.scalarCoefficient);

        const float xL = sanitise (in[i]);
        lines.write (CoreBuffers::dryLeft, position, xL);
        copy[i] = xL;
        detector.trigger (0, xL);
        if (!detector.active[0])
        {
            shaped[i] = 0.0f;
            lines.write (CoreBuffers::sideLeft, position, 0.0f);
        }
        else
        {
            const float dL = dynamics.processMono (xL);
            float pre, beside;
            routing.processMonoBeforeAndBeside (mapping.layout, glides, dL, anyPre, pre, beside);
            lines.write (CoreBuffers::sideLeft, position, beside);
            shaped[i] = pre * glides.preampGain;
        }
        position = lines.next (position);
    }
    buffers.position = position;
    return settledFrom;
}

void SkorvathCore::runShaper (int numChannels, int n) noexcept
{
    // Over the whole block, per channel the detector lets through. Through a change of
    // quality the quality it comes from shapes the same input, and the two are mixed;
    // the new one runs last, so the clip levels are its own.
    const bool crossQuality = switches.isCrossing (PathSwitches::qualityPath);
    const float* weights = switches.weightsOf (PathSwitches::qualityPath);
    if (numChannels == 2 && detector.active[0] && detector.active[1] && !crossQuality)
    {
        // Both channels at once, as if one after the other.
        shaper.processStereoBlock (switches.quality, currentFunction, buffers.shaperBuffer[0].data(),
                                   buffers.shaperBuffer[1].data(), n,
                                   glides.array (CoreGlides::thresholdGain),
                                   glides.array (CoreGlides::shapeGain), glides.array (CoreGlides::shape));
        return;
    }
    for (int c = 0; c < numChannels; ++c)
    {
        if (!detector.active[c])
            continue;
        float* shaped = buffers.shaperBuffer[c].data();
        float* before = shapedBefore[c].data();
        if (crossQuality)
        {
            std::copy (shaped, shaped + n, before);
            runShaperAt (c, switches.fadeFromQuality, before, n);
        }
        runShaperAt (c, switches.quality, shaped, n);
        if (crossQuality)
            for (int i = 0; i < n; ++i)
                shaped[i] = PathCrossfade::mix (shaped[i], before[i], weights[i]);
    }
}

void SkorvathCore::runShaperAt (int channel, int shaperQuality, float* samples, int n) noexcept
{
    shaper.processBlock (channel, shaperQuality, currentFunction, samples, n,
                         glides.array (CoreGlides::thresholdGain), glides.array (CoreGlides::shapeGain),
                         glides.array (CoreGlides::shape));
}

template <bool Stereo>
void SkorvathCore::mixToOutput (float* outL, float* outR, int n, int p0, bool anyPost, bool limiting,
                                bool meter, bool allActive) noexcept
{
    // The output stage's view of the chunk: the shaped signal or the filters after it, the
    // lines with the delays that line them up, the crossfades running.
    OutputStage::Chunk chunk;
    chunk.n = n;
    chunk.p0 = p0;
    for (int c = 0; c < 2; ++c)
        chunk.shaped[c] = buffers.shaperBuffer[c].data();
    for (int c = 0; c < (Stereo ? 2 : 1); ++c)
        chunk.post[c] = anyPost ? routing.sumAfter (mapping.layout, glides, buffers, c, n) : chunk.shaped[c];
    chunk.active = buffers.activeSamples.data();
    chunk.allActive = allActive;
    chunk.lines = buffers.delayLines.view();
    chunk.dynamicsDelay = dynamicsLatency.load();
    chunk.qualityDelay = qualityLatencyFor (switches.quality);
    const bool crossQuality = switches.isCrossing (PathSwitches::qualityPath);
    if (crossQuality)
    {
        chunk.qualityDelayBefore = qualityLatencyFor (switches.fadeFromQuality);
        chunk.qualityWeights = switches.weightsOf (PathSwitches::qualityPath);
    }
    if (switches.isCrossing (PathSwitches::limiterPath))
        chunk.limiterWeights = switches.weightsOf (PathSwitches::limiterPath);
    chunk.limiterComingIn = limiterOn.load();
    chunk.limiting = limiting;
    chunk.meter = meter;
    chunk.dryWetTarget = mapping.dryWetTarget;
    chunk.outputGainTarget = mapping.outputGainTarget;
    chunk.positiveExcursion = shaper.positiveExcursion;
    chunk.negativeExcursion = shaper.negativeExcursion;

    // Built twice, with and without the crossing of the delays of two qualities, so that
    // the usual case carries no test for it.
    if (crossQuality)
        output.mix<Stereo, true> (chunk, outL, outR, fade);
    else
        output.mix<Stereo, false> (chunk, outL, outR, fade);
    buffers.position = chunk.lines.advance (p0, n);
    if constexpr (Stereo)
        if (limiting)
            output.limitAndFade (chunk, outL, outR, fade);
}

void SkorvathCore::publishLevels (bool stereo) noexcept
{
    output.publishClipLevels();
    setMeterLevels (output.peak[0], stereo ? output.peak[1] : output.peak[0]);
}

template void SkorvathCore::process<true> (const float*, const float*, float*, float*, int, bool) noexcept;
template void SkorvathCore::process<false> (const float*, const float*, float*, float*, int, bool) noexcept;
