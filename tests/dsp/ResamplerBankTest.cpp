#include "CoreHarness.h"
#include "dsp/ResamplerBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// A plan of runs through a stereo pair of banks: a positive entry is a run of that many
// samples through the stereo form, a negative one that many samples through each channel's
// own single-sample form on the same banks.
struct StereoPlan
{
    const char* what;
    int factor;
    std::vector<int> runs;
};

std::vector<int> repeated (int length, int times)
{
    return std::vector<int> ((size_t)times, length);
}

TEST (ResamplerBank, StereoRunsMatchTheSingleSampleForm)
{
    // The stereo form takes four samples per step, then two, then one; every window must
    // come out as the single-sample form gives it, and the histories must be left as that
    // form leaves them (the other forms then go on from them), wherever a step starts in
    // the rings.
    const StereoPlan plans[] = {
        {"blocks of 1 to 5", 16, {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}},
        {"blocks of 1 to 5", 8, {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}},
        {"blocks of 1 to 5", 4, {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}},
        // 5 is prime to both ring lengths, so the four-sample steps start at every position.
        {"every ring position", 16, repeated (5, 33)},
        {"every ring position", 8, repeated (5, 17)},
        {"every ring position", 4, repeated (5, 17)},
        // Runs that take sixteen samples at a time, then four, from every ring position.
        {"sixteen at a time from every ring position", 4, repeated (37, 17)},
        // Runs whose first windows read only older rows and the new rows beside them: two,
        // three and four groups of four, from every ring position.
        {"eight from every ring position", 4, repeated (9, 17)},
        {"twelve from every ring position", 4, repeated (13, 17)},
        {"sixteen from every ring position", 4, repeated (17, 17)},
        // Runs whose last step reads only the run's own values and rows, from every ring
        // position: the banks then keep the run's last ones for the next run.
        {"a step past the rings from every ring position", 16, repeated (37, 33)},
        {"a step past the rings from every ring position", 8, repeated (21, 17)},
        // Runs of whole steps, shorter than the windows, one after the other: each starts from
        // the history the last one kept, with no single sample in between.
        {"short whole runs one after the other", 16, repeated (8, 33)},
        {"short whole runs one after the other", 8, repeated (8, 17)},
        {"short whole runs one after the other", 4, repeated (8, 17)},
        {"long runs", 16, {256, 255, 7, 130, 33}},
        {"long runs", 8, {256, 255, 7, 130, 33}},
        {"long runs", 4, {256, 255, 7, 130, 33, 68, 64}},
        {"single samples in between", 16, {9, -1, 6, -3, 4, -2, 11, -5, 40}},
        {"single samples in between", 8, {9, -1, 6, -3, 4, -2, 11, -5, 40}},
        // At 4x the left bank takes the runs in between in its two-sample form.
        {"single samples and pairs in between", 4, {9, -1, 6, -3, 4, -2, 11, -5, 40, -6, 8, -17, 20}},
    };
    // Each build of the stereo forms this processor runs.
    std::vector<VectorUnits> levels;
    for (const VectorUnits level : {VectorUnits::avx2, VectorUnits::avx512})
        if (vectorUnitsAtMost (level) == level)
            levels.push_back (level);
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng (21);
    std::uniform_real_distribution<float> d (-2.0f, 2.0f);
    for (const VectorUnits level : levels)
        for (const auto& plan : plans)
        {
            const int F = plan.factor, taps = F == 16 ? 32 : 16;
            ResamplerBank left (F, taps), right (F, taps), singleL (F, taps), singleR (F, taps);
            left.limitVectorUnits (level);
            right.limitVectorUnits (level);
            ASSERT_EQ (left.stereoVectorUnits(), level);
            singleL.setWideRegistersAllowed (false);
            singleR.setWideRegistersAllowed (false);
            ASSERT_FALSE (singleL.runsStereo());
            int differences = 0, samples = 0;
            for (const int run : plan.runs)
            {
                const int n = std::abs (run);
                std::vector<float> xL ((size_t)n), xR ((size_t)n);
                for (int i = 0; i < n; ++i)
                {
                    xL[(size_t)i] = d (rng);
                    xR[(size_t)i] = d (rng);
                }
                const size_t subCount = (size_t)(n * F);
                std::vector<float> aL (subCount), aR (subCount), bL (subCount), bR (subCount);
                if (run > 0)
                    ResamplerBank::interpolateStereo (left, right, xL.data(), xR.data(), n, aL.data(),
                                                      aR.data());
                else if (left.runsInPairs())
                {
                    left.interpolateRun4 (xL.data(), n, aL.data());
                    for (int i = 0; i < n; ++i)
                        right.interpolate (xR[(size_t)i], aR.data() + i * F);
                }
                else
                    for (int i = 0; i < n; ++i)
                    {
                        left.interpolate (xL[(size_t)i], aL.data() + i * F);
                        right.interpolate (xR[(size_t)i], aR.data() + i * F);
                    }
                for (int i = 0; i < n; ++i)
                {
                    singleL.interpolate (xL[(size_t)i], bL.data() + i * F);
                    singleR.interpolate (xR[(size_t)i], bR.data() + i * F);
                }
                for (size_t k = 0; k < subCount; ++k)
                {
                    differences += !sameBits (aL[k], bL[k]) + !sameBits (aR[k], bR[k]);
                    // something between the stages
                    aL[k] = bL[k] = std::tanh (2.0f * aL[k]);
                    aR[k] = bR[k] = std::tanh (2.0f * aR[k]);
                }
                std::vector<float> yL ((size_t)n), yR ((size_t)n);
                if (run > 0)
                    ResamplerBank::decimateStereo (left, right, aL.data(), aR.data(), n, yL.data(),
                                                   yR.data());
                else if (left.runsInPairs())
                {
                    left.decimateRun4 (aL.data(), n, yL.data());
                    for (int i = 0; i < n; ++i)
                        yR[(size_t)i] = right.decimate (aR.data() + i * F);
                }
                else
                    for (int i = 0; i < n; ++i)
                    {
                        yL[(size_t)i] = left.decimate (aL.data() + i * F);
                        yR[(size_t)i] = right.decimate (aR.data() + i * F);
                    }
                for (int i = 0; i < n; ++i)
                {
                    differences += !sameBits (yL[(size_t)i], singleL.decimate (bL.data() + i * F));
                    differences += !sameBits (yR[(size_t)i], singleR.decimate (bR.data() + i * F));
                }
                samples += n;
            }
            EXPECT_EQ (differences, 0) << plan.what << " at " << F << "x, " << samples << " samples, "
                                       << (level == VectorUnits::avx2 ? "AVX2" : "AVX-512");
        }
}
} // namespace
