#include "CoreHarness.h"
#include "dsp/OutputStage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Two output stages fed the same chunks, one of them told that every sample sounds (it
// takes the block form, the mix, the clip levels' glides and the meters in one pass), the
// other given the same samples one by one as sounding (the sample-by-sample form).
struct StagePair
{
    CoreHarness harness; // its core holds the meter table
    SampleRateContext& context = harness.context;
    OutputStage block{harness.core, context}, single{harness.core, context};
    MirroredLine<4> lines;
    FunctionSwitchFade fade;

    StagePair()
    {
        context.update (48000.0);
        lines.setLength (700);
        for (auto* s : {&block, &single})
        {
            s->allocate (1024);
            s->coefficient = 0.002f;
            s->meterDecay = 0.9999f;
            s->snap (0.3f, 2.0f);
            s->peak[0] = 0.4f;
            s->peak[1] = 0.1f;
        }
    }
};

TEST (OutputStage, BlockFormFollowsTheSampleBySampleForm)
{
    // Chunks that wrap round the lines, glides that move and that rest, excursions on both
    // sides, in stereo and mono: outputs, meters and clip levels must be the same to the bit.
    struct Chunk
    {
        int n, p0;
        float wet, gain, positive, negative;
    };
    const Chunk chunks[] = {{512, 0, 0.3f, 2.0f, 0.0f, 0.0f},      {512, 600, 0.9f, 0.5f, 1.5f, -0.2f},
                            {64, 650, 0.9f, 0.5f, 0.0f, -3.0f},    {1, 699, 0.1f, 1.0f, 2.0f, 0.0f},
                            {333, 100, 0.1f, 1.0f, 0.25f, -0.25f}, {200, 690, 1.0f, 1.0f, 4.0f, -4.0f}};
    for (const bool stereo : {true, false})
    {
        StagePair s;
        std::mt19937 rng (stereo ? 3 : 4);
        std::uniform_real_distribution<float> d (-1.5f, 1.5f);
        for (int c = 0; c < 4; ++c)
            for (int p = 0; p < 700; ++p)
                s.lines.write (c, p, d (rng));
        int differences = 0;
        for (const auto& c : chunks)
        {
            std::vector<float> post[2], outputs[2][2];
            for (auto& p : post)
            {
                p.resize ((size_t)c.n);
                for (auto& x : p)
                    x = d (rng);
            }
            std::vector<float> shaped[2][2];
            const std::vector<unsigned char> active ((size_t)c.n, 1);
            for (int form = 0; form < 2; ++form)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    outputs[form][ch].assign ((size_t)c.n, 0.0f);
                    shaped[form][ch].assign ((size_t)c.n, 0.0f);
                }
                OutputStage::Chunk chunk;
                chunk.n = c.n;
                chunk.p0 = c.p0;
                for (int ch = 0; ch < 2; ++ch)
                {
                    chunk.shaped[ch] = shaped[form][ch].data();
                    chunk.post[ch] = post[ch].data();
                }
                chunk.active = active.data();
                chunk.allActive = form == 0;
                chunk.lines = s.lines.view();
                chunk.dynamicsDelay = 146;
                chunk.qualityDelay = 17;
                chunk.dryWetTarget = c.wet;
                chunk.outputGainTarget = c.gain;
                chunk.positiveExcursion = c.positive;
                chunk.negativeExcursion = c.negative;
                auto& stage = form == 0 ? s.block : s.single;
                float* outL = outputs[form][0].data();
                float* outR = outputs[form][1].data();
                if (stereo)
                    stage.mix<true, false> (chunk, outL, outR, s.fade);
                else
                    stage.mix<false, false> (chunk, outL, outL, s.fade);
            }
            for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
                for (int i = 0; i < c.n; ++i)
                    differences += !sameBits (outputs[0][ch][(size_t)i], outputs[1][ch][(size_t)i]);
            for (int ch = 0; ch < 2; ++ch)
                differences += !sameBits (s.block.peak[ch], s.single.peak[ch]);
            for (auto* stage : {&s.block, &s.single})
                stage->publishClipLevels();
            differences += !sameBits (s.block.getPositiveClipLevel(), s.single.getPositiveClipLevel());
            differences += !sameBits (s.block.getNegativeClipLevel(), s.single.getNegativeClipLevel());
            differences += !sameBits (s.block.dryWet, s.single.dryWet) +
                           !sameBits (s.block.outputGain, s.single.outputGain);
        }
        EXPECT_EQ (differences, 0) << (stereo ? "stereo" : "mono");
        EXPECT_GT (s.block.getPositiveClipLevel(), 0.0f);
        EXPECT_GT (s.block.getNegativeClipLevel(), 0.0f);
        EXPECT_NE (s.block.peak[0], 0.4f);
    }
}
} // namespace
