#include "CoreHarness.h"
#include "dsp/ResamplerBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// A plan of runs through a stereo pair of banks: a positive entry is a run of that many
// samples through the stereo form, a negative one that many samples through each channel's
// own single-sample form on the same banks. At 8x and 16x each plan also runs with the
// stereo runs' sub-samples written where the AVX2 decimator reads them in place.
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

// A build of the banks' forms, to hold a bank to.
struct Build
{
    VectorUnits units;
    bool fused;
    const char* name;
};

// The builds above the base one that this processor runs.
std::vector<Build> wideBuildsOfThisProcessor()
{
    std::vector<Build> builds;
    for (const Build build :
         {Build{VectorUnits::avx2, false, "AVX2"}, Build{VectorUnits::avx2, true, "AVX2 with FMA"},
          Build{VectorUnits::avx512, false, "AVX-512"}})
        if (vectorUnitsAtMost (build.units) == build.units &&
            (!build.fused || fusedMultiplyAddOfThisProcessor()))
            builds.push_back (build);
    return builds;
}

void holdTo (ResamplerBank& bank, const Build& build)
{
    bank.limitVectorUnits (build.units);
    bank.setFusedMultiplyAddAllowed (build.fused);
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
        // Whole runs well past the length of the line that keeps the rows written in place.
        {"whole runs past the line's end", 16, repeated (12, 50)},
        {"whole runs past the line's end", 8, repeated (12, 50)},
        // At 4x the left bank takes the runs in between in its two-sample form.
        {"single samples and pairs in between", 4, {9, -1, 6, -3, 4, -2, 11, -5, 40, -6, 8, -17, 20}},
    };
    // Each build of the stereo forms this processor runs. The single-sample banks run the
    // base build, or, for the fused forms, the same one, taking only single samples.
    const std::vector<Build> levels = wideBuildsOfThisProcessor();
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng (21);
    std::uniform_real_distribution<float> d (-2.0f, 2.0f);
    for (const Build& level : levels)
        for (const auto& plan : plans)
            for (const bool inPlace : {false, true})
            {
                const int F = plan.factor, taps = F == 16 ? 32 : 16;
                if (inPlace && (F == 4 || level.units != VectorUnits::avx2))
                    continue; // only the AVX2 stereo form reads the rows in place
                ResamplerBank left (F, taps), right (F, taps), singleL (F, taps), singleR (F, taps);
                holdTo (left, level);
                holdTo (right, level);
                ASSERT_EQ (left.stereoVectorUnits(), level.units);
                ASSERT_EQ (left.usesFusedMultiplyAdd(), level.fused);
                for (ResamplerBank* b : {&singleL, &singleR})
                    if (level.fused)
                        holdTo (*b, level);
                    else
                        b->setWideRegistersAllowed (false);
                ASSERT_EQ (singleL.usesFusedMultiplyAdd(), level.fused);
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
                    float* subL = aL.data();
                    float* subR = aR.data();
                    if (inPlace && run > 0)
                    {
                        subL = left.rowsToFill (n);
                        subR = right.rowsToFill (n);
                        ASSERT_TRUE (subL != nullptr && subR != nullptr);
                    }
                    if (run > 0)
                        ResamplerBank::interpolateStereo (left, right, xL.data(), xR.data(), n, subL, subR);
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
                        differences += !sameBits (subL[k], bL[k]) + !sameBits (subR[k], bR[k]);
                        // something between the stages
                        subL[k] = bL[k] = std::tanh (2.0f * subL[k]);
                        subR[k] = bR[k] = std::tanh (2.0f * subR[k]);
                    }
                    std::vector<float> yL ((size_t)n), yR ((size_t)n);
                    if (run > 0)
                        ResamplerBank::decimateStereo (left, right, subL, subR, n, yL.data(), yR.data());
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
                                           << level.name << (inPlace ? ", written in place" : "");
            }
}
} // namespace

namespace
{
// Each stage's coefficients read off a bank: with an impulse every output is one
// coefficient times one, so any form gives them exactly.
struct StageResponses
{
    std::vector<double> interpolator; // [i * factor + p]: sub-sample p, i samples after the impulse
    std::vector<double> decimator;    // [i * factor + q]: the output i samples after sub-sample q
};

StageResponses responsesOf (int factor, int taps)
{
    StageResponses r;
    ResamplerBank bank (factor, taps);
    std::vector<float> sub ((size_t)factor);
    for (int i = 0; i < taps; ++i)
    {
        bank.interpolate (i == 0 ? 1.0f : 0.0f, sub.data());
        r.interpolator.insert (r.interpolator.end(), sub.begin(), sub.end());
    }
    r.decimator.resize ((size_t)(taps * factor));
    for (int q = 0; q < factor; ++q)
    {
        bank.clear();
        for (int i = 0; i < taps; ++i)
        {
            std::fill (sub.begin(), sub.end(), 0.0f);
            if (i == 0)
                sub[(size_t)q] = 1.0f;
            r.decimator[(size_t)(i * factor + q)] = bank.decimate (sub.data());
        }
    }
    return r;
}

// The largest error of each output against the double-precision sum, in units of the
// sum's own rounding bound (taps * factor terms, each off by at most one rounding of the
// float sums: n u times the sum of the terms' magnitudes), and the errors' RMS.
struct Accuracy
{
    double worstOfBound = 0, rms = 0;
};

TEST (ResamplerBank, EveryFormStaysWithinTheAccuracyOfTheDoubleSum)
{
    // The fused forms round once a tap where the others round twice: their errors against
    // the exact sums must stay inside the float bound and be no larger than the base
    // form's.
    std::vector<Build> forms{{VectorUnits::base, false, "base"}};
    for (const Build& build : wideBuildsOfThisProcessor())
        forms.push_back (build);
    const int n = 1500, run = 64;
    std::mt19937 rng (8);
    std::uniform_real_distribution<float> d (-2.0f, 2.0f);
    std::vector<float> x[2];
    for (auto& channel : x)
        for (int i = 0; i < n; ++i)
            channel.push_back (d (rng));
    for (const int F : {4, 8, 16})
    {
        const int taps = F == 16 ? 32 : 16;
        const StageResponses r = responsesOf (F, taps);
        // The decimator's input: the sub-samples of a fixed signal, the same for every form.
        std::vector<float> shaped[2];
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < n * F; ++k)
                shaped[c].push_back (std::tanh (2.0f * d (rng)));
        const double u = std::ldexp (1.0, -24);
        std::vector<Accuracy> results;
        for (const Build& form : forms)
        {
            ResamplerBank left (F, taps), right (F, taps);
            holdTo (left, form);
            holdTo (right, form);
            ASSERT_EQ (left.stereoVectorUnits(), form.units) << form.name;
            ASSERT_EQ (left.usesFusedMultiplyAdd(), form.fused) << form.name;
            std::vector<float> sub[2], y[2];
            for (int c = 0; c < 2; ++c)
            {
                sub[c].resize ((size_t)(n * F));
                y[c].resize ((size_t)n);
            }
            for (int i = 0; i < n; i += run)
            {
                const int count = std::min (run, n - i);
                ResamplerBank::interpolateStereo (left, right, x[0].data() + i, x[1].data() + i, count,
                                                  sub[0].data() + i * F, sub[1].data() + i * F);
                ResamplerBank::decimateStereo (left, right, shaped[0].data() + i * F,
                                               shaped[1].data() + i * F, count, y[0].data() + i,
                                               y[1].data() + i);
            }
            Accuracy a;
            double squares = 0;
            int outputs = 0;
            const auto account = [&] (double got, double exact, double magnitude, int terms)
            {
                const double error = std::abs (got - exact);
                if (magnitude > 0)
                    a.worstOfBound = std::max (a.worstOfBound, error / (terms * u * magnitude));
                squares += error * error;
                ++outputs;
            };
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                {
                    for (int p = 0; p < F; ++p)
                    {
                        double exact = 0, magnitude = 0;
                        for (int i = 0; i < taps && i <= k; ++i)
                        {
                            const double term = x[c][(size_t)(k - i)] * r.interpolator[(size_t)(i * F + p)];
                            exact += term;
                            magnitude += std::abs (term);
                        }
                        account (sub[c][(size_t)(k * F + p)], exact, magnitude, taps);
                    }
                    double exact = 0, magnitude = 0;
                    for (int i = 0; i < taps && i <= k; ++i)
                        for (int q = 0; q < F; ++q)
                        {
                            const double term =
                                shaped[c][(size_t)((k - i) * F + q)] * r.decimator[(size_t)(i * F + q)];
                            exact += term;
                            magnitude += std::abs (term);
                        }
                    account (y[c][(size_t)k], exact, magnitude, taps * F);
                }
            a.rms = std::sqrt (squares / outputs);
            results.push_back (a);
            EXPECT_LE (a.worstOfBound, 1.0) << form.name << " at " << F << "x";
            EXPECT_GT (a.rms, 0.0) << form.name << " at " << F << "x: no rounding at all cannot be";
        }
        for (size_t k = 1; k < forms.size(); ++k)
            EXPECT_LE (results[k].rms, 1.05 * results[0].rms)
                << forms[k].name << " at " << F << "x: RMS error " << results[k].rms << ", base "
                << results[0].rms;
    }
}
} // namespace
