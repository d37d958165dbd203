#include "dsp/LookAheadDynamics.h"
#include "dsp/ResamplerBank.h"
#include "dsp/Shaper.h"
#include "dsp/SkorvathCore.h"

#include <benchmark/benchmark.h>

#include "BenchSignals.h"
#include "ProcessorInfo.h"

#include <cmath>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
// One second of stereo audio at 48 kHz in host blocks of 512, 64 or 16, all three filters running,
// their cutoffs settled or automated: swept from 20 Hz to 20 kHz once per second, set by the
// host at every block as automation reaches a plug-in. The plug-in processes with
// denormals flushed to zero (and read as zero); so does this.
struct FlushDenormals
{
#if defined(__SSE__)
    const unsigned saved = _mm_getcsr();
    FlushDenormals()
    {
        _mm_setcsr (saved | 0x8040);
    }
    ~FlushDenormals()
    {
        _mm_setcsr (saved);
    }
#endif
};

void processOneSecond (benchmark::State& state)
{
    const FlushDenormals flush;
    const int quality = (int)state.range (0);
    const bool limiter = state.range (1) != 0;
    const double rate = 48000.0;
    const int block = (int)state.range (2);
    const bool sweep = state.range (3) != 0;

    SampleRateContext context;
    context.update (rate);
    SkorvathCore core (nullptr, context);
    const auto set = [&] (int id, float v, int t = 0, bool b = false) { core.setParameter (id, v, t, b); };
    set (0, 0.6f);
    set (1, 0.4f);
    set (2, 0.5f);
    set (3, 0.3f);
    for (int f = 0; f < 3; ++f)
    {
        set (4 + 4 * f, (float)(f + 1) / 4.0f, f + 1);
        set (5 + 4 * f, 0.3f + 0.2f * (float)f);
        set (6 + 4 * f, 0.4f);
        set (7 + 4 * f, 0.8f);
    }
    set (16, 0.0f, 0);
    set (17, 6.0f / 8.0f, 6); // SIDE / PRE / POST
    set (18, limiter ? 1.0f : 0.0f, limiter ? 1 : 0, limiter);
    set (19, 1.0f);
    set (20, 0.5f);
    set (21, (float)quality / 3.0f, quality);
    core.setMaximumBlockSize (block);
    core.prepare (true, true);

    const int total = (int)rate;
    const StereoNoise source (total, 7);
    std::vector<float> l ((size_t)block), r ((size_t)block);

    for (auto _ : state)
    {
        for (int i = 0; i < total; i += block)
        {
            const int n = std::min (block, total - i);
            if (sweep)
                for (int f = 0; f < 3; ++f)
                    set (5 + 4 * f, (float)i / (float)total);
            std::copy (source.left.begin() + i, source.left.begin() + i + n, l.begin());
            std::copy (source.right.begin() + i, source.right.begin() + i + n, r.begin());
            core.processStereo (l.data(), r.data(), l.data(), r.data(), n, false);
        }
        benchmark::DoNotOptimize (l.data());
        benchmark::ClobberMemory();
    }
    // 1 s of audio per iteration: the real-time factor is 1 / (seconds per iteration).
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}

// The dynamics alone, as the core runs them on its input: one second of stereo noise that
// crosses the threshold, with the make-up on; held to the vector units given (0 base, 1 AVX2,
// 2 AVX-512, each where the processor has it).
void dynamicsOneSecond (benchmark::State& state)
{
    const FlushDenormals flush;
    const double rate = 48000.0;
    const int block = (int)state.range (0);
    const auto units = (VectorUnits)state.range (1);
    if (vectorUnitsAtMost (units) != units)
    {
        state.SkipWithError ("not on this processor");
        return;
    }
    LookAheadDynamics::limitVectorUnits (units);
    SampleRateContext context;
    context.update (rate);
    LookAheadDynamics dynamics (context);
    dynamics.setTimes (0.1f, 100.0f);
    dynamics.setThreshold (-20.0f);
    dynamics.setMakeUpEnabled (true);
    dynamics.updateCoefficients();
    dynamics.prepare();

    const int total = (int)rate;
    const StereoNoise source (total, 11);
    std::vector<float> l ((size_t)block), r ((size_t)block);
    for (auto _ : state)
    {
        for (int i = 0; i < total; i += block)
            dynamics.processStereoBlock (source.left.data() + i, source.right.data() + i, l.data(), r.data(),
                                         std::min (block, total - i));
        benchmark::DoNotOptimize (l.data());
        benchmark::ClobberMemory();
    }
    LookAheadDynamics::limitVectorUnits (VectorUnits::avx512);
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}

// The two resamplers of a stereo pair alone, as the shaper runs them: runs of up to 256 input
// samples up to the oversampled rate and straight back, over one second of stereo noise at
// 48 kHz in host blocks of 512 or 64.
void resamplerOneSecond (benchmark::State& state)
{
    const FlushDenormals flush;
    const int factor = (int)state.range (0);
    const int block = (int)state.range (1);
    const int taps = factor == 16 ? 32 : 16;
    ResamplerBank left (factor, taps), right (factor, taps);
    const int total = 48000, run = 256;
    const StereoNoise source (total, 13);
    std::vector<float> subL ((size_t)(run * factor)), subR ((size_t)(run * factor));
    std::vector<float> l ((size_t)block), r ((size_t)block);
    for (auto _ : state)
    {
        for (int i = 0; i < total; i += block)
        {
            const int n = std::min (block, total - i);
            for (int start = 0; start < n; start += run)
            {
                const int count = std::min (run, n - start);
                ResamplerBank::interpolateStereo (left, right, source.left.data() + i + start,
                                                  source.right.data() + i + start, count, subL.data(),
                                                  subR.data());
                ResamplerBank::decimateStereo (left, right, subL.data(), subR.data(), count, l.data() + start,
                                               r.data() + start);
            }
        }
        benchmark::DoNotOptimize (l.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK (resamplerOneSecond)
    ->ArgsProduct ({{4, 8, 16}, {512, 64}})
    ->ArgNames ({"factor", "block"})
    ->Unit (benchmark::kMillisecond);

BENCHMARK (dynamicsOneSecond)
    ->ArgsProduct ({{512, 64}, {2, 1, 0}})
    ->ArgNames ({"block", "units"})
    ->Unit (benchmark::kMillisecond);

BENCHMARK (processOneSecond)
    ->ArgsProduct ({{0, 1, 2, 3}, {0, 1}, {512, 64, 16}, {0, 1}})
    ->ArgNames ({"quality", "limiter", "block", "sweep"})
    ->Unit (benchmark::kMillisecond);

namespace
{
// The tanh curve alone, on the sub-samples the core gives it at Ultra (16x) with the state
// above: noise that the preamp takes well past a threshold of -24 dB (about 6% of the
// sub-samples stay inside), shape gain 2.08. One second of stereo is 1.5 M sub-samples;
// they pass in runs of 4096, each copied in from a pool that stays in the cache, so the
// time includes one copy of the run.
void tanhCurveOneSecond (benchmark::State& state)
{
    const float level = (float)state.range (0) / 100.0f, shapeGain = (float)state.range (1) / 100.0f;
    const FlushDenormals flush;
    const int factor = 16, pool = 1 << 16, run = 4096;
    const int total = 48000 * factor * 2;
    Shaper shaper;
    const StereoNoise source (pool / factor, 13);
    std::vector<float> sub ((size_t)pool);
    if (state.range (2) != 0) // a 40 Hz sine: long runs on one side of the threshold
        for (int i = 0; i < pool; ++i)
            sub[(size_t)i] = level * std::sin (6.2831853f * 40.0f * (float)i / (48000.0f * factor));
    else
        for (int i = 0; i < pool / factor; ++i)
            shaper.getBank (3, 0).interpolate (level * source.left[(size_t)i], sub.data() + i * factor);
    const std::vector<float> threshold ((size_t)run, 0.063f), gain ((size_t)run, shapeGain),
        shape ((size_t)run, 0.3f);
    std::vector<float> x ((size_t)run);
    for (auto _ : state)
    {
        for (int done = 0; done < total; done += run)
        {
            const float* from = sub.data() + done % pool;
            std::copy (from, from + run, x.begin());
            shaper.processBlock (0, 0, Shaper::tanhCurve, x.data(), run, threshold.data(), gain.data(),
                                 shape.data());
        }
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (tanhCurveOneSecond)
    ->Args ({210, 208, 0})
    ->Args ({210, 4100, 0})
    ->Args ({5, 208, 0})
    ->Args ({210, 208, 1})
    ->ArgNames ({"level%", "shapeGain%", "sine"})
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    // Beside the library's own context (its reading of the clock and caches).
    benchmark::AddCustomContext ("processor", processorinfo::describe());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
