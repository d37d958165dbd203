#include "dsp/CoreGlides.h"
#include "dsp/LookAheadDynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// Three smoothers with targets of their own, the ones named moving far from them, the others
// at rest on them.
void startGlides (CoreGlides& g, int n, bool moveA, bool moveB, bool moveC, float coefficient)
{
    g.allocate (n);
    g.setCoefficient (coefficient);
    ParameterSmoother* smoothers[3] = {&g.smootherA, &g.smootherB, &g.smootherC};
    const bool moves[3] = {moveA, moveB, moveC};
    for (int s = 0; s < 3; ++s)
        for (size_t k = 0; k < 4; ++k)
        {
            smoothers[s]->target[k] = 100.0f * (float)(s + 1) + 7.0f * (float)k;
            smoothers[s]->current[k] = moves[s] ? 20000.0f / (float)(k + 1) : smoothers[s]->target[k];
        }
    g.fillFromCurrent();
}

// The steps of a chunk of n samples taken beside the dynamics over the last m of them, as the
// core takes them where the first n - m samples are silent, and taken alone: against the
// smoothers stepped sample by sample, the same values in every per-sample array and the same
// smoothers after; and the dynamics' output untouched by them.
TEST (GlideSteps, StepsTakenBesideTheDynamicsMatchThoseTakenAlone)
{
    struct Case
    {
        const char* what;
        int n, m;
        bool moveA, moveB, moveC;
        float coefficient;
    };
    const Case cases[] = {
        {"cutoffs over a whole chunk", 512, 512, false, true, false, 0.002f},
        {"cutoffs, the dynamics over part of the chunk", 512, 100, false, true, false, 0.002f},
        {"cutoffs, the dynamics over one sample", 64, 1, false, true, false, 0.002f},
        {"cutoffs, a chunk of one sample", 1, 1, false, true, false, 0.002f},
        {"every smoother, one beside the dynamics", 333, 300, true, true, true, 0.002f},
        {"volumes and Qs", 512, 511, true, false, true, 0.002f},
        {"a glide that settles inside the chunk", 4096, 4000, false, true, false, 0.05f},
        {"nothing moving", 256, 256, false, false, false, 0.002f},
    };
    for (const auto& c : cases)
        for (const VectorUnits units : {VectorUnits::base, VectorUnits::avx2, VectorUnits::avx512})
        {
            if (vectorUnitsAtMost (units) != units)
                continue;
            LookAheadDynamics::limitVectorUnits (units);
            SampleRateContext ctx;
            ctx.update (48000.0);
            CoreGlides alone, beside;
            LookAheadDynamics plain (ctx), stepping (ctx);
            for (auto* d : {&plain, &stepping})
            {
                d->setThreshold (-20.0f);
                d->prepare();
            }
            // Two chunks, so that the second starts from where the first left the smoothers.
            for (int chunk = 0; chunk < 2; ++chunk)
            {
                if (chunk == 0)
                    for (auto* g : {&alone, &beside})
                        startGlides (*g, c.n, c.moveA, c.moveB, c.moveC, c.coefficient);
                std::vector<float> l ((size_t)c.m), r ((size_t)c.m), pl ((size_t)c.m), pr ((size_t)c.m),
                    sl ((size_t)c.m), sr ((size_t)c.m);
                for (int i = 0; i < c.m; ++i)
                {
                    l[(size_t)i] = 0.9f * std::sin (0.01f * (float)(i + chunk * c.m));
                    r[(size_t)i] = 0.4f * std::cos (0.02f * (float)(i + chunk * c.m));
                }
                // The reference: every smoother stepped at every sample (a settled one
                // repeats its values).
                ParameterSmoother reference[3] = {alone.smootherA, alone.smootherB, alone.smootherC};
                std::vector<float> want[CoreGlides::numArrays];
                for (auto& w : want)
                    w.resize ((size_t)c.n);
                for (int i = 0; i < c.n; ++i)
                    for (int g = 0; g < 3; ++g)
                    {
                        reference[g].stepMoves();
                        for (int k = 0; k < 4; ++k)
                            want[4 * g + k][(size_t)i] = reference[g].current[(size_t)k];
                    }
                alone.glideOver (c.n);
                plain.processStereoBlock (l.data(), r.data(), pl.data(), pr.data(), c.m);
                stepping.processStereoBlock (l.data(), r.data(), sl.data(), sr.data(), c.m,
                                             beside.handOutSteps (c.n));
                beside.glideOver (c.n);

                int differences = 0;
                for (int k = 0; k < CoreGlides::numArrays; ++k)
                    for (int i = 0; i < c.n; ++i)
                        differences += !sameBits (alone.array (k)[i], want[k][(size_t)i]) +
                                       !sameBits (beside.array (k)[i], want[k][(size_t)i]);
                const ParameterSmoother* a[3] = {&alone.smootherA, &alone.smootherB, &alone.smootherC};
                const ParameterSmoother* b[3] = {&beside.smootherA, &beside.smootherB, &beside.smootherC};
                for (int g = 0; g < 3; ++g)
                    for (size_t k = 0; k < 4; ++k)
                        differences += !sameBits (a[g]->current[k], reference[g].current[k]) +
                                       !sameBits (b[g]->current[k], reference[g].current[k]);
                for (int i = 0; i < c.m; ++i)
                    differences +=
                        !sameBits (pl[(size_t)i], sl[(size_t)i]) + !sameBits (pr[(size_t)i], sr[(size_t)i]);
                EXPECT_EQ (differences, 0)
                    << c.what << ", chunk " << chunk << ", vector units " << (int)units;
            }
        }
    LookAheadDynamics::limitVectorUnits (VectorUnits::avx512);
}
} // namespace

// Chunks one after another, the smoothers at rest between moves: whatever a chunk changes
// (a target, a value set from outside, a longer chunk than the ones before, the steps handed
// out or not), every per-sample array holds what stepping sample by sample gives.
TEST (GlideSteps, ChunksAfterRestingOnesHoldTheSteppedValues)
{
    struct Chunk
    {
        int n;
        bool handOut;
        // What changes before the chunk: smoother (0-2) and lane of a new target, value or
        // both (a snap to a new value).
        int smoother = -1, lane = 0;
        enum
        {
            target,
            value,
            both
        } what = target;
    };
    const Chunk chunks[] = {
        {64, true},
        {64, true},
        {64, false},
        {200, true},
        {37, true},
        {37, true, 1, 2},
        {37, true},
        {37, false},
        {37, true},
        {37, true},
        {37, true},
        {37, true},
        {37, true},
        {37, true},
        {37, true},
        {512, true},
        {64, true},
        {64, true, 2, 3, Chunk::value},
        {64, false},
        {64, true},
        {300, false},
        {64, true, 0, 0},
        {512, false},
        {16, true},
        {64, true, 1, 1, Chunk::both},
        {64, false, 2, 0, Chunk::both},
        {64, true},
    };
    CoreGlides glides, reference;
    startGlides (glides, 512, false, false, false, 0.05f);
    startGlides (reference, 512, false, false, false, 0.05f);
    ParameterSmoother* mine[3] = {&glides.smootherA, &glides.smootherB, &glides.smootherC};
    ParameterSmoother* theirs[3] = {&reference.smootherA, &reference.smootherB, &reference.smootherC};
    int step = 0;
    for (const auto& c : chunks)
    {
        if (c.smoother >= 0)
            for (auto* s : {mine[c.smoother], theirs[c.smoother]})
            {
                if (c.what != Chunk::target)
                    s->current[(size_t)c.lane] += 3.0f;
                if (c.what != Chunk::value)
                    s->target[(size_t)c.lane] =
                        c.what == Chunk::both ? s->current[(size_t)c.lane] : s->target[(size_t)c.lane] + 3.0f;
            }
        if (c.handOut)
            glides.handOutSteps (c.n);
        glides.glideOver (c.n);
        int differences = 0;
        for (int i = 0; i < c.n; ++i)
            for (int g = 0; g < 3; ++g)
            {
                theirs[g]->stepMoves();
                for (int k = 0; k < 4; ++k)
                    differences += !sameBits (glides.array (4 * g + k)[i], theirs[g]->current[(size_t)k]);
            }
        EXPECT_EQ (differences, 0) << "chunk " << step << " of " << c.n << " samples";
        ++step;
    }
}

// One glide's runs chunk after chunk, settled ones kept from chunk to chunk: against the
// glide stepped sample by sample, whatever comes between (a new target, the value set from
// outside as a host's snap does, a longer chunk than the kept run).
TEST (GlideSteps, AGlideRunHoldsTheSteppedValuesChunkAfterChunk)
{
    struct Chunk
    {
        int n;
        float target;
        float setValue = -1.0f; // set before the chunk where not negative
    };
    const Chunk chunks[] = {
        {64, 1.0f, 1.0f},  {64, 1.0f},  {300, 1.0f},      {64, 2.0f},       {64, 2.0f},
        {64, 2.0f},        {37, 2.0f},  {512, 2.0f},      {64, 2.0f, 0.5f}, {64, 0.5f},
        {64, 0.5f, 0.25f}, {64, 0.25f}, {64, 0.25f},      {1, 0.25f},       {200, 0.25f},
        {512, 0.25f},      {64, 0.25f}, {64, 0.3f, 0.3f}, {64, 0.3f},
    };
    GlideRun run;
    run.allocate (512);
    const float coefficient = 0.05f;
    float value = 0.0f, reference = 0.0f;
    int step = 0;
    for (const auto& c : chunks)
    {
        if (c.setValue >= 0.0f)
            value = reference = c.setValue;
        const float* values = run.glide (value, c.target, coefficient, c.n);
        int differences = 0;
        for (int i = 0; i < c.n; ++i)
        {
            reference = OnePoleSmoother::next (reference, c.target, coefficient);
            differences += !sameBits (values[i], reference);
        }
        differences += !sameBits (value, reference);
        EXPECT_EQ (differences, 0) << "chunk " << step << " of " << c.n << " samples";
        ++step;
    }
}
