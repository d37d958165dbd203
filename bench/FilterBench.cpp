/*
 * Times one or two filters over a second of prepared noise, with cutoff and Q read from per-sample
 * arrays. The arguments choose between the pair and the single routine, between constant and
 * gliding arrays, and the block length. All signals, parameters and output buffers are built
 * before the timed loop, so an iteration holds little besides the filter calls. The filters are
 * prepared once and keep their state from one iteration to the next.
 */
#include "dsp/StateVariableFilter.h"

#include <benchmark/benchmark.h>

#include "BenchSignals.h"

#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
// The core's filters alone on one second of stereo noise at 48 kHz in host blocks of 512 or
// 64: two filters sharing a register (pair) or one alone (single), cutoffs and Qs settled
// or gliding over every sample. Denormals flushed, as the plug-in runs.
void filtersOneSecond (benchmark::State& state)
{
#if defined(__SSE__)
    const unsigned savedCsr = _mm_getcsr();
    // 0x8040 sets two bits of the SSE control register, flush-to-zero for results and
    // denormals-are-zero for inputs.
    _mm_setcsr (savedCsr | 0x8040);
#endif
    const bool pair = state.range (0) != 0;
    const bool gliding = state.range (1) != 0;
    const int block = (int)state.range (2);
    const double rate = 48000.0;
    SampleRateContext context;
    context.update (rate);
    OversampledFilter a (context), b (context);
    a.prepare();
    b.prepare();
    a.setMode (StateVariableFilter::lowPass);
    b.setMode (StateVariableFilter::bandPass);

    const int total = (int)rate;
    const StereoNoise source (total, 3);
    std::vector<float> cutA ((size_t)total, 800.0f), cutB ((size_t)total, 3000.0f);
    std::vector<float> qA ((size_t)total, 2.0f), qB ((size_t)total, 6.0f);
    if (gliding)
        for (int i = 0; i < total; ++i)
        {
            // Over the 48000 samples the cutoff climbs from 200 to about 5000 and Q from 1 to
            // about 5.8.
            cutA[(size_t)i] = 200.0f + 0.1f * (float)i;
            qA[(size_t)i] = 1.0f + 1.0e-4f * (float)i;
        }
    std::vector<float> out[4];
    for (auto& o : out)
        o.assign ((size_t)block, 0.0f);

    for (auto _ : state)
    {
        for (int i = 0; i < total; i += block)
        {
            // 48000 is not a multiple of 512: after 93 full blocks the last one has 384 samples.
            const int n = std::min (block, total - i);
            const size_t s = (size_t)i;
            if (pair)
                OversampledFilter::processPairBlock (a, b, source.left.data() + s, source.right.data() + s,
                                                     cutA.data() + s, qA.data() + s, cutB.data() + s,
                                                     qB.data() + s, out[0].data(), out[1].data(),
                                                     out[2].data(), out[3].data(), n);
            else
                OversampledFilter::processBlock (a, source.left.data() + s, source.right.data() + s,
                                                 cutA.data() + s, qA.data() + s, out[0].data(), out[1].data(),
                                                 n);
            benchmark::DoNotOptimize (out[0].data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
#if defined(__SSE__)
    // The register belongs to the thread, so without this the flushing would carry over into
    // whatever runs next.
    _mm_setcsr (savedCsr);
#endif
}
} // namespace

BENCHMARK (filtersOneSecond)
    ->ArgsProduct ({{1, 0}, {0, 1}, {512, 64}})
    ->ArgNames ({"pair", "gliding", "block"})
    ->Unit (benchmark::kMicrosecond);
