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

#include "parameters/Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float filterQExponent = 4.0f;
constexpr float limiterCeiling = 0.8912509f; // -1 dB

// Routing table: places of filters 1, 2, 3.
constexpr int routingPlaces[9][3] = {
    {SkorvathCore::Pre, SkorvathCore::Pre, SkorvathCore::Pre},    // All PRE
    {SkorvathCore::Pre, SkorvathCore::Pre, SkorvathCore::Post},   // 2-PRE / 1-POST
    {SkorvathCore::Pre, SkorvathCore::Post, SkorvathCore::Post},  // 1-PRE / 2-POST
    {SkorvathCore::Post, SkorvathCore::Post, SkorvathCore::Post}, // All POST
    {SkorvathCore::Side, SkorvathCore::Pre, SkorvathCore::Pre},   // 1-SIDE / 2-PRE
    {SkorvathCore::Side, SkorvathCore::Post, SkorvathCore::Post}, // 1-SIDE / 2-POST
    {SkorvathCore::Side, SkorvathCore::Pre, SkorvathCore::Post},  // SIDE / PRE / POST
    {SkorvathCore::Side, SkorvathCore::Pre, SkorvathCore::Side},  // 2-SIDE / 1-PRE
    {SkorvathCore::Side, SkorvathCore::Side, SkorvathCore::Post}, // 2-SIDE / 1-POST
};

unsigned bitsOf (float x) noexcept
{
    unsigned bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// n steps of a glide, each value stored in turn. A step that gives back the same value (to
// the bit) gives it for ever, the target holding for the chunk, so the rest is filled.
void glideInto (float& value, float target, float coefficient, float* out, int n) noexcept
{
    float v = value;
    int i = 0;
    for (; i < n; ++i)
    {
        const float next = OnePoleSmoother::next (v, target, coefficient);
        if (bitsOf (next) == bitsOf (v))
            break;
        v = next;
        out[i] = v;
    }
    std::fill (out + i, out + n, v);
    value = v;
}

Vec4 magnitude (Vec4 v) noexcept
{
    return (Vec4)((Mask4)v & 0x7fffffff);
}

// Whether every value of the run (finite) lies above the level in size, or any does.
bool everyAbove (const float* x, int n, float level) noexcept
{
    Mask4 all = Mask4{} == 0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        all &= magnitude (loadVec4 (x + i)) > level;
    bool every = (all[0] & all[1] & all[2] & all[3]) != 0;
    for (; i < n; ++i)
        every &= std::fabs (x[i]) > level;
    return every;
}

bool anyAbove (const float* x, int n, float level) noexcept
{
    Mask4 any{};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        any |= magnitude (loadVec4 (x + i)) > level;
    bool some = (any[0] | any[1] | any[2] | any[3]) != 0;
    for (; i < n; ++i)
        some |= std::fabs (x[i]) > level;
    return some;
}

// One channel's dry/wet mix as mixToOutput works it out, times the output gain unless a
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

// A filter's output, scaled by its volume, into the sum before the shaper or the one beside it.
inline void addScaled (bool beforeShaper, float yL, float yR, float volume, float& preL, float& preR,
                       float& sideL, float& sideR) noexcept
{
    if (beforeShaper)
    {
        preL += yL * volume;
        preR += yR * volume;
    }
    else
    {
        sideL += yL * volume;
        sideR += yR * volume;
    }
}
} // namespace

SkorvathCore::SkorvathCore (ParameterManager* manager, const SampleRateContext& context)
    : VelquorEffectCore (manager, context)
    , dynamics (context)
    , limiter (context, true)
    , filters{OversampledFilter (context), OversampledFilter (context), OversampledFilter (context)}
{
    fade.setRate (context.sampleRate);
    smootherA.coefficient = smootherB.coefficient = smootherC.coefficient =
        (float)(0.002 * context.rateFactor);
    dynamics.setTimes (0.1f, 100.0f);
    dynamics.setThreshold (dynamicsThreshold);
    dynamics.setMakeUpEnabled (true);
    dynamics.updateCoefficients();
    limiter.setMakeUpTarget (12.0f);
    allocateLines (lineLength);
}

//==============================================================================
float SkorvathCore::cutoffForValue (float v) noexcept
{
    return (float)(std::exp (4.41455 * v) * 244.7191 - 224.7191);
}

float SkorvathCore::filterQFor (int type, float r) noexcept
{
    // One curve for type and resonance changes, so a reloaded sound keeps its resonance.
    if (type == 4)
        return 50.0f * std::pow (1.0f - r, filterQExponent);
    return 97.0f * std::pow (r, filterQExponent) + 0.488f;
}

float SkorvathCore::filterVolumeForValue (float v) noexcept
{
    return (float)((std::exp (6.9166265 * v) - 1.0) * 0.0039686062);
}

float SkorvathCore::dynamicsThresholdForValue (float v) noexcept
{
    return -40.0f * (1.0f - v);
}

int SkorvathCore::qualityLatencyFor (int q) noexcept
{
    static constexpr int latencies[] = {0, 17, 17, 33};
    return q >= 0 && q <= 3 ? latencies[q] : 0;
}

//==============================================================================
void SkorvathCore::parameterChanged (Parameter* p)
{
    if (p != nullptr)
        setParameter (p->getId(), p->getNormalisedValue(), p->getIntValue(), p->getBoolValue());
}

void SkorvathCore::setParameter (int id, float v, int t, bool b)
{
    if (id < 0 || id >= numParameters)
        return;
    normalisedValues[(size_t)id] = v;

    if (id >= filter1TypeId && id < filter1TypeId + 4 * numFilters)
    {
        const int f = (id - filter1TypeId) / 4;
        switch ((id - filter1TypeId) % 4)
        {
        case 0:
            if (t < 0 || t > 4)
                return;
            filterType[(size_t)f] = t;
            if (t != 0)
                filters[f].setMode (t);
            qTarget[(size_t)f] = filterQFor (t, resonance[(size_t)f]);
            break;
        case 1:
            cutoffTarget[(size_t)f] = cutoffForValue (v);
            break;
        case 2:
            resonance[(size_t)f] = v;
            qTarget[(size_t)f] = filterQFor (filterType[(size_t)f], v);
            break;
        default:
            volumeTarget[(size_t)f] = filterVolumeForValue (v);
            break;
        }
        return;
    }

    switch (id)
    {
    case dynamicsId:
        dynamicsThreshold = dynamicsThresholdForValue (v);
        dynamics.setThreshold (dynamicsThreshold);
        break;
    case preampId:
        preampTarget = (float)std::pow (10.0, 48.0 * v / 20.0);
        break;
    case thresholdId:
        thresholdGainTarget = (float)std::pow (10.0, -48.0 * (1.0 - v) / 20.0);
        break;
    case shapeId:
        shapeGainTarget = 40.0f * v * v * v + 1.0f;
        shapeTarget = v;
        break;
    case distortionFunctionId:
        if (t < 0 || t >= Shaper::numFunctions)
            return;
        pendingFunction = t;
        startFunctionFade();
        break;
    case signalRoutingId:
        if (t >= 0 && t <= 8)
            for (int f = 0; f < numFilters; ++f)
                place[(size_t)f] = routingPlaces[t][f];
        break;
    case limiterId:
        switchLimiter (b);
        break;
    case fxId:
        dryWetTarget = v;
        break;
    case outputVolumeId:
        outputGainTarget = 4.0f * v * v;
        limiter.setOutputGainTarget (4.0f * v * v * limiterCeiling);
        break;
    case processingQualityId:
        if (t < 0 || t > 3)
            return;
        switchQuality (t);
        // The host hears of the latency asked for at once, even where the shaper takes it
        // up after a crossfade.
        qualityLatency.exchange (qualityLatencyFor (t));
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
    fade.setRate (getSampleRateContext().sampleRate);
    if (!fade.active)
        fade.gain = 1.0f; // otherwise fade out from where the running fade stands
    fade.active = true;
    fade.state = FunctionSwitchFade::fadingOut;
}

bool SkorvathCore::isSounding() const noexcept
{
    return processedSincePrepare && !lastBlockBypassed && (detector.active[0] || detector.active[1]);
}

void SkorvathCore::switchLimiter (bool on) noexcept
{
    if (on != limiterOn.load())
    {
        if (!isSounding())
        {
            limiterCrossfade.stop();
            if (on)
                limiter.clear(); // it must not replay what it held when it was switched off
        }
        else if (limiterCrossfade.isWarmingUp())
            limiterCrossfade.stop(); // switched off again before it was heard
        else if (limiterCrossfade.isActive())
            limiterCrossfade.reverse(); // both ways are running: back from where it stands
        else
        {
            // Switched on, it plays only once its line holds what came after the switch;
            // switched off, it runs on through the fade.
            if (on)
                limiter.clear();
            limiterCrossfade.start (on ? limiter.getLookAhead() : 0);
        }
    }
    limiterOn.exchange (on);
    updateTotalLatency();
}

void SkorvathCore::switchQuality (int t) noexcept
{
    const auto warmUpFor = [] (int q)
    {
        // The resamplers' windows span about twice their delay.
        return 2 * qualityLatencyFor (q);
    };

    if (!isSounding())
    {
        settleSwitches();
        if (t != quality)
            shaper.clearHistories (t); // the new banks would replay old material
        quality = t;
        return;
    }
    if (!qualityCrossfade.isActive())
    {
        if (t == quality)
            return;
        shaper.clearHistories (t);
        fadeFromQuality = quality;
        quality = t;
        qualityCrossfade.start (warmUpFor (t));
        return;
    }

    queuedQuality = -1;
    if (t == quality)
        return;
    if (t == fadeFromQuality)
    {
        // Back to the quality that never stopped playing.
        if (qualityCrossfade.isWarmingUp())
        {
            qualityCrossfade.stop();
            fadeFromQuality = -1;
        }
        else
        {
            qualityCrossfade.reverse();
            fadeFromQuality = quality;
        }
        quality = t;
        return;
    }
    if (qualityCrossfade.isWarmingUp())
    {
        // The one coming in was not heard yet: another takes its place.
        shaper.clearHistories (t);
        quality = t;
        qualityCrossfade.start (warmUpFor (t));
        return;
    }
    queuedQuality = t; // after this crossfade
}

void SkorvathCore::settleSwitches() noexcept
{
    limiterCrossfade.stop();
    qualityCrossfade.stop();
    fadeFromQuality = -1;
    if (queuedQuality >= 0)
    {
        if (queuedQuality != quality)
            shaper.clearHistories (queuedQuality);
        quality = queuedQuality;
        queuedQuality = -1;
    }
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
void SkorvathCore::loadSmootherTargets() noexcept
{
    for (int f = 0; f < numFilters; ++f)
    {
        smootherA.target[(size_t)f] = volumeTarget[(size_t)f];
        smootherB.target[(size_t)f] = cutoffTarget[(size_t)f];
        smootherC.target[(size_t)f] = qTarget[(size_t)f];
    }
    smootherA.target[3] = thresholdGainTarget;
    smootherB.target[3] = shapeGainTarget;
    smootherC.target[3] = shapeTarget;
}

bool SkorvathCore::stepSmoothersInto (float* const* arrays, int i) noexcept
{
    const bool movedA = smootherA.stepMoves();
    const bool movedB = smootherB.stepMoves();
    const bool movedC = smootherC.stepMoves();
    for (int k = 0; k < 4; ++k)
    {
        arrays[k][i] = smootherA.current[(size_t)k];
        arrays[4 + k][i] = smootherB.current[(size_t)k];
        arrays[8 + k][i] = smootherC.current[(size_t)k];
    }
    return movedA || movedB || movedC;
}

void SkorvathCore::snapToTargets() noexcept
{
    loadSmootherTargets();
    smootherA.snap();
    smootherB.snap();
    smootherC.snap();
    preampGain = preampTarget;
    outputGain = outputGainTarget;
    dryWet = dryWetTarget;
    dynamics.snapToTargets();
    limiter.snapToTargets();
    startFromTargets = false;
}

void SkorvathCore::allocateLines (int length)
{
    lineLength = length;
    delayLines.setLength (length);
    for (int c = 0; c < 2; ++c)
    {
        inputCopy[c].assign ((size_t)length, 0.0f);
        shaperBuffer[c].assign ((size_t)length, 0.0f);
    }
    for (auto& a : perSample)
        a.assign ((size_t)length, 0.0f);
    activeSamples.assign ((size_t)length, 0);
    for (auto& o : filterOutput)
        o.assign ((size_t)length, 0.0f);
    preampPerSample.assign ((size_t)length, 0.0f);
    silence.assign ((size_t)length, 0.0f);
    for (auto& b : blockScratch)
        b.assign ((size_t)length, 0.0f);
    for (auto& h : heldValues)
        h = {};
    for (auto& w : crossfadeWeights)
        w.assign ((size_t)length, 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        shapedBefore[c].assign ((size_t)length, 0.0f);
        unlimited[c].assign ((size_t)length, 0.0f);
    }
}

void SkorvathCore::clearLinesAndBuffers() noexcept
{
    delayLines.clear();
    for (int c = 0; c < 2; ++c)
    {
        std::fill (inputCopy[c].begin(), inputCopy[c].end(), 0.0f);
        std::fill (shaperBuffer[c].begin(), shaperBuffer[c].end(), 0.0f);
    }
}

int SkorvathCore::chunkLimit() const noexcept
{
    // Longest block the lines can align: the dry read reaches D + Q samples back.
    const int room = lineLength - (dynamicsLatency.load() + limiterLatency.load() + 33);
    int limit = std::max (1, room);
    if (maximumBlockSize > 0)
        limit = std::min (limit, maximumBlockSize);
    return limit;
}

void SkorvathCore::prepare (bool sampleRateChanged, bool blockSizeChanged)
{
    const auto& ctx = getSampleRateContext();

    // Start from the parameters' values rather than gliding up from zero.
    loadSmootherTargets();

    if (sampleRateChanged)
    {
        detector.decay = 1.0 - 0.0004 * ctx.rateFactor;
        smootherA.coefficient = smootherB.coefficient = smootherC.coefficient =
            (float)(0.002 * ctx.rateFactor);
        smootherA.snap();
        smootherB.snap();
        smootherC.snap();
        for (auto& f : filters)
            f.prepare();
        scalarCoefficient = (float)(0.002 * ctx.rateFactor);
        meterDecay = (float)(1.0 - 0.0001 * ctx.rateFactor);
    }

    if (sampleRateChanged || blockSizeChanged)
    {
        const int N = std::max (maximumBlockSize, 0);
        dynamics.prepare();
        limiter.prepare (N);
        dynamicsLatency.exchange (dynamics.getLookAhead());
        limiterLatency.exchange (limiter.getLookAhead());
        updateTotalLatency();
        const int needed = N + dynamics.getLookAhead() + limiter.getLookAhead() + 33 + 1;
        if (needed > lineLength)
            allocateLines (needed);
    }

    fade.stop();
    fade.setRate (ctx.sampleRate);
    currentFunction = pendingFunction;
    // Everything starts from cleared lines, so no switch has anything to cross over from.
    for (auto* f : {&bypassCrossfade, &limiterCrossfade, &qualityCrossfade})
    {
        f->setRate (ctx.sampleRate);
        f->stop();
    }
    settleSwitches();

    smootherA.snap();
    smootherB.snap();
    smootherC.snap();
    preampGain = preampTarget;
    outputGain = 4.0f * normalisedValues[outputVolumeId] * normalisedValues[outputVolumeId];
    dryWet = dryWetTarget;
    position = 0;
    clearLinesAndBuffers();
    shaper.clearHistories();
    for (int i = 0; i < 4; ++i)
    {
        std::fill (perSample[i].begin(), perSample[i].end(), smootherA.current[(size_t)i]);
        std::fill (perSample[4 + i].begin(), perSample[4 + i].end(), smootherB.current[(size_t)i]);
        std::fill (perSample[8 + i].begin(), perSample[8 + i].end(), smootherC.current[(size_t)i]);
        heldValues[i] = {bitsOf (smootherA.current[(size_t)i]), 0, lineLength};
        heldValues[4 + i] = {bitsOf (smootherB.current[(size_t)i]), 0, lineLength};
        heldValues[8 + i] = {bitsOf (smootherC.current[(size_t)i]), 0, lineLength};
    }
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
        const int len = std::min (limit, n - done);
        if (bypassed)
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
    limiter.clear();
    delayLines.clear (sideLeft);
    delayLines.clear (sideRight);
    shaper.clearHistories();
    settleSwitches();
    snapToTargets();
    lastBlockBypassed = false;
    bypassedDelay = getLatencySamples();
    bypassCrossfade.start (bypassedDelay + qualityLatencyFor (quality));
}

template <bool Stereo>
void SkorvathCore::processBypassedChunk (const float* inL, const float* inR, float* outL, float* outR,
                                         int n) noexcept
{
    const int delay = getLatencySamples();
    loadSmootherTargets();
    bypassCrossfade.stop(); // back in bypass before the crossfade out of it ended
    const MirroredLine<4>::View lines = delayLines.view();
    bool smoothing = true;
    for (int i = 0; i < n; ++i)
    {
        if (smoothing)
        {
            const bool movedA = smootherA.stepMoves();
            const bool movedB = smootherB.stepMoves();
            const bool movedC = smootherC.stepMoves();
            smoothing = movedA || movedB || movedC;
        }
        preampGain = OnePoleSmoother::next (preampGain, preampTarget, scalarCoefficient);

        const float xL = sanitise (inL[i]);
        lines.write (dryLeft, position, xL);
        if constexpr (Stereo)
        {
            const float xR = sanitise (inR[i]);
            lines.write (dryRight, position, xR);
            const float yL = lines.read (dryLeft, position, delay),
                        yR = lines.read (dryRight, position, delay);
            outL[i] = yL;
            outR[i] = yR;
            peak[1] = peak[1] * meterDecay;
        }
        else
            outL[i] = lines.read (dryLeft, position, delay);
        peak[0] = peak[0] * meterDecay; // the meters see level 0 and fall
        position = lines.next (position);
    }
    lastBlockBypassed = true;
}

template <bool Stereo>
void SkorvathCore::processChunk (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    beginChunk (Stereo);
    nextCrossfadeWeights (n);
    const int p0 = position;
    // Through a crossfade the limiter runs for the way out of it or into it.
    const bool limiting = limiterOn.load() || crossing[limiterWeights];
    const bool anyPre = anyFilterAt (Pre), anyPost = anyFilterAt (Post);

    // First pass: dynamics, the filters before and beside the shaper, preamp.
    int settledFrom;
    int firstActive = n;
    if constexpr (Stereo)
    {
        firstActive = runStereoDynamics (inL, inR, n);
        settledFrom = stepSmoothersUntilSettled (n);
        writeDryLinesAndPreamp (n);
    }
    else
        settledFrom = runMonoFirstPass (inL, n, anyPre);
    holdSettledValues (settledFrom, n);
    if constexpr (Stereo)
        runParallelFilters (firstActive, n, p0);

    runShaper (Stereo ? 2 : 1, n);

    // Second pass: the filters after the shaper, side path, dry/wet, output stage, fade.
    // A stereo limiter runs over the block afterwards, followed by the fade. Then the way
    // out of bypass, and the meters.
    const int activeCount = markActiveSamples<Stereo> (n);
    if (anyPost)
        runPostFilters (Stereo, activeCount == n, n);
    // The meters run with the last of these stages, or after the bypassed output has been
    // mixed in.
    const bool crossingBypass = crossing[bypassWeights];
    // Built twice, with and without the crossing of the delays of two qualities, so that
    // the usual case carries no test for it.
    if (crossing[qualityWeights])
        mixToOutput<Stereo, true> (outL, outR, n, p0, anyPost, limiting, !crossingBypass, activeCount == n);
    else
        mixToOutput<Stereo, false> (outL, outR, n, p0, anyPost, limiting, !crossingBypass, activeCount == n);
    if constexpr (Stereo)
        if (limiting)
            limitAndFade (outL, outR, n, activeCount == n, !crossingBypass);
    if (crossingBypass)
    {
        mixInBypassPath<Stereo> (outL, outR, n, p0);
        meterOutput<Stereo> (outL, outR, n);
    }
    processedSincePrepare = true;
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
    if (fadeFromQuality >= 0 && !qualityCrossfade.isActive())
    {
        // Over: the old quality rests, and one asked for meanwhile crosses in now.
        fadeFromQuality = -1;
        const int queued = queuedQuality;
        queuedQuality = -1;
        if (queued >= 0)
            switchQuality (queued);
    }
    if (!(detector.active[0] || (stereo && detector.active[1])))
    {
        // Nothing sounds: what changed during the silence is in place when sound starts
        // (a host restoring a song before the first note), and no switch is left to fade.
        settleSwitches();
        if (fade.active)
        {
            currentFunction = pendingFunction;
            fade.stop();
        }
        snapToTargets();
    }
    loadSmootherTargets();
}

void SkorvathCore::nextCrossfadeWeights (int n) noexcept
{
    // A crossfade running at the chunk's start runs through the chunk, even where it ends
    // inside it.
    PathCrossfade* const all[] = {&bypassCrossfade, &limiterCrossfade, &qualityCrossfade};
    for (int k = 0; k < 3; ++k)
    {
        crossing[k] = all[k]->isActive();
        if (crossing[k])
            all[k]->nextWeights (crossfadeWeights[k].data(), n);
    }
}

bool SkorvathCore::anyFilterAt (int filterPlace) const noexcept
{
    bool any = false;
    for (int f = 0; f < numFilters; ++f)
        any |= place[(size_t)f] == filterPlace;
    return any;
}

int SkorvathCore::runStereoDynamics (const float* inL, const float* inR, int n) noexcept
{
    // The dynamics depend on the input alone, so in stereo they run over the block first,
    // from the first sample the signal detector lets through (within this pass it only
    // switches on); their output waits in the shaper buffers.
    float* copy[2] = {inputCopy[0].data(), inputCopy[1].data()};
    float* shaped[2] = {shaperBuffer[0].data(), shaperBuffer[1].data()};
    int firstActive = n;
    for (int i = 0; i < n; ++i)
    {
        copy[0][i] = sanitise (inL[i]);
        copy[1][i] = sanitise (inR[i]);
    }
    if (detector.active[0] || detector.active[1])
        firstActive = 0;
    else
        for (int i = 0; i < n; ++i)
            if (std::fabs (copy[0][i]) > SignalDetector::triggerLevel ||
                std::fabs (copy[1][i]) > SignalDetector::triggerLevel)
            {
                firstActive = i;
                break;
            }
    if (firstActive < n)
        dynamics.processStereoBlock (copy[0] + firstActive, copy[1] + firstActive, shaped[0] + firstActive,
                                     shaped[1] + firstActive, n - firstActive);
    return firstActive;
}

int SkorvathCore::stepSmoothersUntilSettled (int n) noexcept
{
    // In stereo no filter reads the smoothers sample by sample, so they run ahead of the
    // rest; once settled their values stay for the rest of the chunk (holdSettledValues).
    // At rest (the usual case between parameter changes) a step would only store the same
    // values again: the held values cover the whole chunk.
    if (smootherA.atRest() && smootherB.atRest() && smootherC.atRest())
        return 0;
    float* arrays[12];
    for (int a = 0; a < 12; ++a)
        arrays[a] = perSample[a].data();
    for (int i = 0; i < n; ++i)
        if (!stepSmoothersInto (arrays, i))
            return i + 1;
    return n;
}

void SkorvathCore::holdSettledValues (int settledFrom, int n) noexcept
{
    // A settled smoother repeats its value, so the rest of the chunk is filled, not stepped,
    // and not even filled where the array holds that value there from an earlier chunk.
    for (int a = 0; a < 12; ++a)
    {
        const auto& smoother = a < 4 ? smootherA : (a < 8 ? smootherB : smootherC);
        const float value = smoother.current[(size_t)(a % 4)];
        auto& held = heldValues[a];
        if (held.bits == bitsOf (value) && held.from <= settledFrom && held.to >= n)
        {
            held.from = settledFrom; // the steps wrote the values before it
            continue;
        }
        std::fill (perSample[a].data() + settledFrom, perSample[a].data() + n, value);
        held = {bitsOf (value), settledFrom, n};
    }
}

void SkorvathCore::writeDryLinesAndPreamp (int n) noexcept
{
    // The dry lines, the preamp glide and the detector's triggers over the block; the filters
    // before and beside the shaper run over it afterwards. Within this pass a trigger only
    // switches a channel on and restarts its release, whichever sample it comes from.
    const float* copy[2] = {inputCopy[0].data(), inputCopy[1].data()};
    const MirroredLine<4>::View lines = delayLines.view();
    lines.writeRun (dryLeft, position, copy[0], n);
    lines.writeRun (dryRight, position, copy[1], n);
    for (int c = 0; c < 2; ++c)
        if (anyAbove (copy[c], n, SignalDetector::triggerLevel))
        {
            detector.active[c] = true;
            detector.envelope[c] = 1.0;
        }
    glideInto (preampGain, preampTarget, scalarCoefficient, preampPerSample.data(), n);
    position = lines.advance (position, n);
}

int SkorvathCore::runMonoFirstPass (const float* in, int n, bool anyPre) noexcept
{
    // Sample by sample: the dynamics and the filters take the smoothers' values as they step.
    const MirroredLine<4>::View lines = delayLines.view();
    float* copy = inputCopy[0].data();
    float* shaped = shaperBuffer[0].data();
    float* arrays[12];
    for (int a = 0; a < 12; ++a)
        arrays[a] = perSample[a].data();
    bool smoothing = true;
    int settledFrom = n;
    for (int i = 0; i < n; ++i)
    {
        // Once settled the values stay as they are for the rest of the block; the
        // per-sample arrays are filled after the loop.
        if (smoothing && !stepSmoothersInto (arrays, i))
        {
            smoothing = false;
            settledFrom = i + 1;
        }
        preampGain = OnePoleSmoother::next (preampGain, preampTarget, scalarCoefficient);

        const float xL = sanitise (in[i]);
        lines.write (dryLeft, position, xL);
        copy[i] = xL;
        detector.trigger (0, xL);
        if (!detector.active[0])
        {
            shaped[i] = 0.0f;
            lines.write (sideLeft, position, 0.0f);
        }
        else
        {
            const float dL = dynamics.processMono (xL);
            float preL = anyPre ? 0.0f : dL, preR = 0.0f;
            float sideL = 0.0f, sideR = 0.0f;
            for (int f = 0; f < numFilters; ++f)
            {
                if (place[(size_t)f] == Post)
                    continue;
                float yL = dL;
                if (filterType[(size_t)f] != 0)
                    yL = filters[f].processMono (yL, smootherB.current[(size_t)f],
                                                 smootherC.current[(size_t)f]);
                addScaled (place[(size_t)f] == Pre, yL, 0.0f, smootherA.current[(size_t)f], preL, preR, sideL,
                           sideR);
            }
            lines.write (sideLeft, position, sideL);
            shaped[i] = preL * preampGain;
        }
        position = lines.next (position);
    }
    return settledFrom;
}

void SkorvathCore::runShaper (int numChannels, int n) noexcept
{
    // Over the whole block, per channel the detector lets through. Through a change of
    // quality the quality it comes from shapes the same input, and the two are mixed;
    // the new one runs last, so the clip levels are its own.
    const bool crossQuality = crossing[qualityWeights];
    const float* weights = crossfadeWeights[qualityWeights].data();
    if (numChannels == 2 && detector.active[0] && detector.active[1] && !crossQuality)
    {
        // Both channels at once, as if one after the other.
        shaper.processStereoBlock (quality, currentFunction, shaperBuffer[0].data(), shaperBuffer[1].data(),
                                   n, perSample[3].data(), perSample[7].data(), perSample[11].data());
        return;
    }
    for (int c = 0; c < numChannels; ++c)
    {
        if (!detector.active[c])
            continue;
        float* shaped = shaperBuffer[c].data();
        float* before = shapedBefore[c].data();
        if (crossQuality)
        {
            std::copy (shaped, shaped + n, before);
            runShaperAt (c, fadeFromQuality, before, n);
        }
        runShaperAt (c, quality, shaped, n);
        if (crossQuality)
            for (int i = 0; i < n; ++i)
                shaped[i] = PathCrossfade::mix (shaped[i], before[i], weights[i]);
    }
}

void SkorvathCore::runShaperAt (int channel, int shaperQuality, float* samples, int n) noexcept
{
    shaper.processBlock (channel, shaperQuality, currentFunction, samples, n, perSample[3].data(),
                         perSample[7].data(), perSample[11].data());
}

template <bool Stereo> int SkorvathCore::markActiveSamples (int n) noexcept
{
    // Which samples the detector lets through in the second pass depends on the input
    // alone, so it is settled first; the filters after the shaper then run over the block.
    const float* copy[2] = {inputCopy[0].data(), inputCopy[1].data()};
    unsigned char* active = activeSamples.data();
    int activeCount = 0;
    SignalDetector d = detector;
    if (n > 0 && everyAbove (copy[0], n, SignalDetector::triggerLevel) &&
        (!Stereo || everyAbove (copy[1], n, SignalDetector::triggerLevel)))
    {
        // The usual case: every sample triggers, so each leaves the detector as one trigger
        // and one step of the release do, and all after the first are let through alike.
        const bool first = Stereo ? (d.active[0] || d.active[1]) : d.active[0];
        for (int c = 0; c < (Stereo ? 2 : 1); ++c)
        {
            d.active[c] = true;
            d.envelope[c] = 1.0;
            d.update (c);
        }
        const bool rest = Stereo ? (d.active[0] || d.active[1]) : d.active[0];
        active[0] = first ? 1 : 0;
        std::fill (active + 1, active + n, rest ? 1 : 0);
        detector = d;
        return (first ? 1 : 0) + (rest ? n - 1 : 0);
    }
    for (int i = 0; i < n; ++i)
    {
        const bool anyActive = Stereo ? (d.active[0] || d.active[1]) : d.active[0];
        active[i] = anyActive ? 1 : 0;
        activeCount += anyActive ? 1 : 0;
        d.trigger (0, copy[0][i]);
        d.update (0);
        if constexpr (Stereo)
        {
            d.trigger (1, copy[1][i]);
            d.update (1);
        }
    }
    detector = d;
    return activeCount;
}

template <bool Stereo, bool CrossQuality>
void SkorvathCore::mixToOutput (float* outL, float* outR, int n, int p0, bool anyPost, bool limiting,
                                bool meter, bool allActive) noexcept
{
    if (!CrossQuality && allActive && !crossing[limiterWeights] && !fade.active && (Stereo || !limiting))
    {
        mixActiveBlock<Stereo> (outL, outR, n, p0, anyPost, Stereo && limiting,
                                meter && !(Stereo && limiting));
        return;
    }

    // The filters after the shaper summed by volume, the side path added, the dry signal
    // mixed in (both delayed to line up with the shaper), then the output gain or the mono
    // limiter, and the fade. A stereo limiter leaves its input in the shaper buffers
    // instead, for limitAndFade, with the output it replaces beside it while the two cross.
    // Through a change of quality the side and dry paths cross from the old delay to the
    // new one with the shaper.
    const int Q0 = qualityLatencyFor (quality);
    const int D0 = dynamicsLatency.load();
    const bool crossLimiter = crossing[limiterWeights];
    const int Qfrom = CrossQuality ? qualityLatencyFor (fadeFromQuality) : Q0;
    const float* qualityWeight = crossfadeWeights[qualityWeights].data();
    const float* limiterWeight = crossfadeWeights[limiterWeights].data();
    const bool limiterComingIn = limiterOn.load();
    const MirroredLine<4>::View lines = delayLines.view();
    float* shaped[2] = {shaperBuffer[0].data(), shaperBuffer[1].data()};
    float* plain[2] = {unlimited[0].data(), unlimited[1].data()};
    const float* volumes[numFilters];
    for (int f = 0; f < numFilters; ++f)
        volumes[f] = perSample[f].data();
    const unsigned char* active = activeSamples.data();

    // Members in locals: the compiler cannot keep them in registers across the stores
    // to the output, which may alias them.
    const float clipCoefficient = getSampleRateContext().verySlowCoefficientF;
    const float P = shaper.positiveExcursion, N = shaper.negativeExcursion;
    const bool deferLimiter = Stereo && limiting;
    const bool meterHere = meter && !deferLimiter;
    const float meterFall = meterDecay, coefficient = scalarCoefficient;
    const float wetTarget = dryWetTarget, gainTarget = outputGainTarget;
    float peakL = peak[0], peakR = peak[1];
    float clipPositive = smoothedPositive, clipNegative = smoothedNegative;
    float wetAmount = dryWet, gain = outputGain;
    int pos = p0;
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
            float postL = shaped[0][i], postR = Stereo ? shaped[1][i] : 0.0f;
            if (anyPost)
                sumPostFilters (i, volumes, postL, postR);
            wetAmount = OnePoleSmoother::next (wetAmount, wetTarget, coefficient);
            gain = OnePoleSmoother::next (gain, gainTarget, coefficient);

            const float wetL = postL + delayed (sideLeft, Q0, Qfrom, i);
            const float dryL = delayed (dryLeft, D0 + Q0, D0 + Qfrom, i);
            const float mixL = dryL + (wetL - dryL) * wetAmount;
            if constexpr (Stereo)
            {
                const float wetR = postR + delayed (sideRight, Q0, Qfrom, i);
                const float dryR = delayed (dryRight, D0 + Q0, D0 + Qfrom, i);
                const float mixR = dryR + (wetR - dryR) * wetAmount;
                if (deferLimiter)
                {
                    shaped[0][i] = mixL;
                    shaped[1][i] = mixR;
                    if (crossLimiter)
                    {
                        plain[0][i] = mixL * gain;
                        plain[1][i] = mixR * gain;
                    }
                }
                else
                {
                    yL = mixL * gain;
                    yR = mixR * gain;
                }
            }
            else if (limiting)
            {
                const float limited = limiter.processMono (mixL);
                yL = limited;
                if (crossLimiter)
                    yL = limiterComingIn ? PathCrossfade::mix (limited, mixL * gain, limiterWeight[i])
                                         : PathCrossfade::mix (mixL * gain, limited, limiterWeight[i]);
            }
            else
                yL = mixL * gain;

            if (fade.active && !deferLimiter)
                applyFade (yL, yR);
        }

        clipPositive = OnePoleSmoother::next (clipPositive, P, clipCoefficient);
        clipNegative = OnePoleSmoother::next (clipNegative, N, clipCoefficient);
        if (!deferLimiter)
        {
            if (meterHere)
            {
                peakL = std::max ((float)getMeterPosition (yL), peakL) * meterFall;
                if constexpr (Stereo)
                    peakR = std::max ((float)getMeterPosition (yR), peakR) * meterFall;
            }
            outL[i] = yL;
            if constexpr (Stereo)
                outR[i] = yR;
        }
        pos = lines.next (pos);
    }
    position = pos;
    smoothedPositive = clipPositive;
    smoothedNegative = clipNegative;
    dryWet = wetAmount;
    outputGain = gain;
    peak[0] = peakL;
    peak[1] = peakR;
}

template <bool Stereo>
void SkorvathCore::mixActiveBlock (float* outL, float* outR, int n, int p0, bool anyPost, bool deferLimiter,
                                   bool meter) noexcept
{
    // Every sample sounds, and nothing fades or crosses: the arithmetic of mixToOutput's
    // loop, one step at a time over the block and four samples of a channel at once. The
    // glides first; they move until they settle.
    const int Q0 = qualityLatencyFor (quality);
    const int dryDelay = dynamicsLatency.load() + Q0;
    float* wet = blockScratch[0].data();
    float* gain = blockScratch[1].data();
    glideInto (dryWet, dryWetTarget, scalarCoefficient, wet, n);
    glideInto (outputGain, outputGainTarget, scalarCoefficient, gain, n);
    const MirroredLine<4>::View lines = delayLines.view();
    float* outputs[2] = {outL, outR};
    for (int c = 0; c < (Stereo ? 2 : 1); ++c)
    {
        float* shaped = shaperBuffer[c].data();
        const float* post = shaped;
        if (anyPost)
        {
            sumPostFiltersInto (c, blockScratch[2].data(), n);
            post = blockScratch[2].data();
        }
        float* mixed = deferLimiter ? shaped : outputs[c];
        const int sideLine = c == 0 ? sideLeft : sideRight, dryLine = c == 0 ? dryLeft : dryRight;
        lines.forEachPiece (p0, n,
                            [&] (int first, int count, int at)
                            {
                                mixRun (post + first, lines.readPiece (sideLine, at, Q0),
                                        lines.readPiece (dryLine, at, dryDelay), wet + first, gain + first,
                                        mixed + first, count, !deferLimiter);
                            });
    }
    position = lines.advance (p0, n);
    if (meter)
        followLevels<true, true> (outL, Stereo ? outR : outL, n, Stereo);
    else
        followLevels<true, false> (nullptr, nullptr, n, Stereo);
}

void SkorvathCore::sumPostFiltersInto (int channel, float* sum, int n) const noexcept
{
    // sumPostFilters over the block: the sum starts at zero and takes the filters in order.
    const float* x = shaperBuffer[(size_t)channel].data();
    const float* outputs[numFilters];
    const float* volumes[numFilters];
    int count = 0;
    for (int f = 0; f < numFilters; ++f)
    {
        if (place[(size_t)f] != Post)
            continue;
        outputs[count] = filterType[(size_t)f] != 0 ? filterOutput[2 * f + channel].data() : x;
        volumes[count++] = perSample[f].data();
    }
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Vec4 total{};
        for (int k = 0; k < count; ++k)
            total += loadVec4 (outputs[k] + i) * loadVec4 (volumes[k] + i);
        storeVec4 (sum + i, total);
    }
    for (; i < n; ++i)
    {
        float total = 0.0f;
        for (int k = 0; k < count; ++k)
            total += outputs[k][i] * volumes[k][i];
        sum[i] = total;
    }
}

template <bool Clip, bool Meter>
void SkorvathCore::followLevels (const float* outL, const float* outR, int n, bool stereo) noexcept
{
    // The clip levels glide to the shaper's excursions every sample, and each meter falls
    // from the highest position it saw: two chains of steps, both sides of each in one
    // register.
    const float clipCoefficient = getSampleRateContext().verySlowCoefficientF;
#if defined(__SSE2__)
    const __m128 clipGoal = _mm_setr_ps (shaper.positiveExcursion, shaper.negativeExcursion, 0.0f, 0.0f);
    const __m128 clipStep = _mm_set1_ps (clipCoefficient), fall = _mm_set1_ps (meterDecay);
    __m128 clip = _mm_setr_ps (smoothedPositive, smoothedNegative, 0.0f, 0.0f);
    __m128 peaks = _mm_setr_ps (peak[0], peak[1], 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        if constexpr (Clip)
            clip = _mm_sub_ps (clip, _mm_mul_ps (_mm_sub_ps (clip, clipGoal), clipStep));
        if constexpr (Meter)
        {
            const __m128 positions = getMeterPositions (_mm_setr_pd ((double)outL[i], (double)outR[i]));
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
    const float P = shaper.positiveExcursion, N = shaper.negativeExcursion;
    for (int i = 0; i < n; ++i)
    {
        if constexpr (Clip)
        {
            smoothedPositive = OnePoleSmoother::next (smoothedPositive, P, clipCoefficient);
            smoothedNegative = OnePoleSmoother::next (smoothedNegative, N, clipCoefficient);
        }
        if constexpr (Meter)
        {
            peak[0] = std::max ((float)getMeterPosition (outL[i]), peak[0]) * meterDecay;
            if (stereo)
                peak[1] = std::max ((float)getMeterPosition (outR[i]), peak[1]) * meterDecay;
        }
    }
#endif
}

inline void SkorvathCore::sumPostFilters (int i, const float* const* volumes, float& left,
                                          float& right) const noexcept
{
    // The filters after the shaper take its output (left, right) and replace it with the
    // sum of their outputs times their volumes; one switched off passes its input on.
    const float sL = left, sR = right;
    left = right = 0.0f;
    for (int f = 0; f < numFilters; ++f)
    {
        if (place[(size_t)f] != Post)
            continue;
        float fL = sL, fR = sR;
        if (filterType[(size_t)f] != 0)
        {
            fL = filterOutput[2 * f][(size_t)i];
            fR = filterOutput[2 * f + 1][(size_t)i];
        }
        const float vol = volumes[f][i];
        left += fL * vol;
        right += fR * vol;
    }
}

inline void SkorvathCore::applyFade (float& left, float& right) noexcept
{
    // Two steps of the fade per sample.
    fade.advance();
    fade.advance();
    left *= fade.gain;
    right *= fade.gain;
}

void SkorvathCore::limitAndFade (float* outL, float* outR, int n, bool allActive, bool meter) noexcept
{
    // The stereo limiter over the mixed block in the shaper buffers, only over the samples
    // the detector let through, crossing with the output gain alone while it is switched;
    // then the fade and the meters, as mixToOutput does without the limiter.
    float* shaped[2] = {shaperBuffer[0].data(), shaperBuffer[1].data()};
    const unsigned char* active = activeSamples.data();
    if (allActive)
        limiter.processStereoBlock (shaped[0], shaped[1], n);
    else
        for (int i = 0; i < n; ++i)
            if (active[i] != 0)
                limiter.processStereo (shaped[0][i], shaped[1][i], shaped[0][i], shaped[1][i]);

    if (crossing[limiterWeights])
    {
        // The output without the limiter, beside it, crosses into it or out of it.
        const bool comingIn = limiterOn.load();
        const float* weights = crossfadeWeights[limiterWeights].data();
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
            followLevels<false, true> (outL, outR, n, true);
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
                applyFade (yL, yR);
        }
        if (meter)
        {
            peakL = std::max ((float)getMeterPosition (yL), peakL) * meterFall;
            peakR = std::max ((float)getMeterPosition (yR), peakR) * meterFall;
        }
        outL[i] = yL;
        outR[i] = yR;
    }
    peak[0] = peakL;
    peak[1] = peakR;
}

template <bool Stereo> void SkorvathCore::mixInBypassPath (float* outL, float* outR, int n, int p0) noexcept
{
    // The bypassed output, the input delayed by the latency it had, crossing into the
    // processed one. (A later switch of the latency must not move it in time.)
    const int delay = bypassedDelay;
    const MirroredLine<4>::View lines = delayLines.view();
    const float* weights = crossfadeWeights[bypassWeights].data();
    int pos = p0;
    for (int i = 0; i < n; ++i)
    {
        outL[i] = PathCrossfade::mix (outL[i], lines.read (dryLeft, pos, delay), weights[i]);
        if constexpr (Stereo)
            outR[i] = PathCrossfade::mix (outR[i], lines.read (dryRight, pos, delay), weights[i]);
        pos = lines.next (pos);
    }
}

template <bool Stereo> void SkorvathCore::meterOutput (const float* outL, const float* outR, int n) noexcept
{
    followLevels<false, true> (outL, Stereo ? outR : outL, n, Stereo);
}

void SkorvathCore::runPostFilters (bool stereo, bool allActive, int n) noexcept
{
    // The filters after the shaper all take its output. Only the samples the detector lets
    // through are filtered.
    const float* inL = shaperBuffer[0].data();
    const float* inR = stereo ? shaperBuffer[1].data() : silence.data();
    int running[numFilters];
    int numRunning = 0;
    for (int f = 0; f < numFilters; ++f)
        if (place[(size_t)f] == Post && filterType[(size_t)f] != 0)
            running[numRunning++] = f;

    if (allActive)
    {
        runFilterBlocks (running, numRunning, inL, inR, 0, n);
        return;
    }
    const unsigned char* active = activeSamples.data();
    for (int r = 0; r < numRunning; ++r)
    {
        const int f = running[r];
        const float* cutoff = perSample[4 + f].data();
        const float* q = perSample[8 + f].data();
        for (int i = 0; i < n; ++i)
        {
            if (active[i] == 0)
                continue;
            float yL = inL[i], yR = inR[i];
            filters[f].processStereo (yL, yR, cutoff[i], q[i]);
            filterOutput[2 * f][(size_t)i] = yL;
            filterOutput[2 * f + 1][(size_t)i] = yR;
        }
    }
}

void SkorvathCore::runFilterBlocks (const int* running, int numRunning, const float* inL, const float* inR,
                                    int start, int count) noexcept
{
    // Filters that take the same input are independent: two at a time share a register.
    const auto cutoffs = [&] (int f) { return perSample[4 + f].data() + start; };
    const auto qs = [&] (int f) { return perSample[8 + f].data() + start; };
    const auto out = [&] (int f, int c) { return filterOutput[2 * f + c].data() + start; };
    inL += start;
    inR += start;
    int r = 0;
    for (; r + 1 < numRunning; r += 2)
    {
        const int a = running[r], b = running[r + 1];
        OversampledFilter::processPairBlock (filters[a], filters[b], inL, inR, cutoffs (a), qs (a),
                                             cutoffs (b), qs (b), out (a, 0), out (a, 1), out (b, 0),
                                             out (b, 1), count);
    }
    if (r < numRunning)
    {
        const int f = running[r];
        OversampledFilter::processBlock (filters[f], inL, inR, cutoffs (f), qs (f), out (f, 0), out (f, 1),
                                         count);
    }
}

void SkorvathCore::runParallelFilters (int firstActive, int n, int p0) noexcept
{
    // Within the first pass the signal detector only switches on, so from firstActive on
    // every sample is processed and before it none is.
    const MirroredLine<4>::View lines = delayLines.view();
    float* shaped[2] = {shaperBuffer[0].data(), shaperBuffer[1].data()};
    int write = p0;
    for (int i = 0; i < firstActive; ++i)
    {
        shaped[0][i] = shaped[1][i] = 0.0f;
        lines.write (sideLeft, write, 0.0f);
        lines.write (sideRight, write, 0.0f);
        write = lines.next (write);
    }
    const int count = n - firstActive;
    if (count <= 0)
        return;

    // The filters before and beside the shaper all take the dynamics' output.
    int running[numFilters];
    int numRunning = 0;
    bool anyPre = false;
    for (int f = 0; f < numFilters; ++f)
    {
        if (place[(size_t)f] == Post)
            continue;
        anyPre |= place[(size_t)f] == Pre;
        if (filterType[(size_t)f] != 0)
            running[numRunning++] = f;
    }
    runFilterBlocks (running, numRunning, shaped[0], shaped[1], firstActive, count);

    // The sums, per channel over the block: each filter's output (or its input, while it is
    // off) times its volume, added in the filters' order, into the sum before the shaper or
    // the one beside it; the first goes on through the preamp, the second into the side line.
    const int start = write;
    float* side = blockScratch[3].data();
    for (int c = 0; c < 2; ++c)
    {
        const float* outputs[numFilters];
        const float* volumes[numFilters];
        bool beforeShaper[numFilters];
        int numSums = 0;
        for (int f = 0; f < numFilters; ++f)
        {
            if (place[(size_t)f] == Post)
                continue;
            outputs[numSums] = filterType[(size_t)f] != 0 ? filterOutput[2 * f + c].data() : nullptr;
            volumes[numSums] = perSample[f].data();
            beforeShaper[numSums++] = place[(size_t)f] == Pre;
        }
        float* x = shaped[c];
        const float* preamp = preampPerSample.data();
        int i = firstActive;
        for (; i + 4 <= n; i += 4)
        {
            const Vec4 in = loadVec4 (x + i);
            Vec4 pre = anyPre ? Vec4{} : in, beside{};
            for (int k = 0; k < numSums; ++k)
            {
                const Vec4 y = outputs[k] != nullptr ? loadVec4 (outputs[k] + i) : in;
                const Vec4 scaled = y * loadVec4 (volumes[k] + i);
                if (beforeShaper[k])
                    pre += scaled;
                else
                    beside += scaled;
            }
            storeVec4 (side + i, beside);
            storeVec4 (x + i, pre * loadVec4 (preamp + i));
        }
        for (; i < n; ++i)
        {
            const float in = x[i];
            float pre = anyPre ? 0.0f : in, beside = 0.0f;
            for (int k = 0; k < numSums; ++k)
            {
                const float scaled = (outputs[k] != nullptr ? outputs[k][i] : in) * volumes[k][i];
                if (beforeShaper[k])
                    pre += scaled;
                else
                    beside += scaled;
            }
            side[i] = beside;
            x[i] = pre * preamp[i];
        }
        lines.writeRun (c == 0 ? sideLeft : sideRight, start, side + firstActive, count);
    }
}

void SkorvathCore::publishLevels (bool stereo) noexcept
{
    positiveClipLevel.exchange (std::max (0.0f, smoothedPositive));
    negativeClipLevel.exchange (std::max (0.0f, -smoothedNegative));
    setMeterLevels (peak[0], stereo ? peak[1] : peak[0]);
}

template void SkorvathCore::process<true> (const float*, const float*, float*, float*, int, bool) noexcept;
template void SkorvathCore::process<false> (const float*, const float*, float*, float*, int, bool) noexcept;
