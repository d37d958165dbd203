#include "CoreHarness.h"
#include "dsp/Shaper.h"
#include "dsp/VectorUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>

namespace
{
struct FunctionCase
{
    int function;
    float x, t, s, sigma;
    float expected;
};

float shapeOne (Shaper& shaper, int function, float x, float t, float s, float sigma)
{
    shaper.applyFunction (function, &x, 1, t, s, sigma);
    return x;
}

TEST (ShapingFunctions, ValuesAroundTheThreshold)
{
    Shaper shaper;
    const float crossNorm = 0.05f / (1.0f - 1.0f / (1.04f * 1.04f)); // s = 1, g = 0.2
    const auto C = [crossNorm] (float u)
    {
        const float w = 1.0f + 0.04f * u * u;
        return crossNorm * (u - u / (w * w));
    };
    const FunctionCase cases[] = {
        // TANH: 1 + tanh(2) above, mirrored below, unchanged inside
        {Shaper::tanhCurve, 3.0f, 1.0f, 1.0f, 0.0f, 1.0f + std::tanh (2.0f)},
        {Shaper::tanhCurve, -3.0f, 1.0f, 1.0f, 0.0f, -1.0f - std::tanh (2.0f)},
        {Shaper::tanhCurve, 0.5f, 1.0f, 1.0f, 0.0f, 0.5f},
        {Shaper::tanhCurve, 1.5f, 0.5f, 5.0f, 0.0f, 0.5f + std::tanh (5.0f) / 5.0f},
        // ATAN, scaled by 0.6366 everywhere
        {Shaper::atanCurve, 3.0f, 1.0f, 1.0f, 0.0f, (std::atan (2.0f) + 1.0f) * 0.6366f},
        {Shaper::atanCurve, 0.5f, 1.0f, 1.0f, 0.0f, 0.5f * 0.6366f},
        {Shaper::atanCurve, -2.0f, 0.5f, 2.0f, 0.0f, (std::atan (-3.0f) / 2.0f - 0.5f) * 0.6366f},
        // Hard clip: the slope above the threshold is 1/s; s = 1 passes everything
        {Shaper::hardClip, 3.0f, 1.0f, 1.0f, 0.0f, 3.0f},
        {Shaper::hardClip, 3.0f, 1.0f, 4.0f, 0.0f, 1.5f},
        {Shaper::hardClip, -3.0f, 1.0f, 4.0f, 0.0f, -1.5f},
        // Crossover: tanh of the crossover curve of the excess; 0 inside in a single run
        {Shaper::crossover, 3.0f, 1.0f, 1.0f, 0.0f, std::tanh (C (2.0f))},
        {Shaper::crossover, -3.0f, 1.0f, 1.0f, 0.0f, std::tanh (C (-2.0f))},
        {Shaper::crossover, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f},
        // Asymmetric tanh: biased by 2 sigma, the static offset removed
        {Shaper::asymmetricTanh, 0.5f, 1.0f, 1.0f, 0.25f, 0.0f - std::tanh (-0.5f)},
        {Shaper::asymmetricTanh, 3.0f, 1.0f, 1.0f, 0.25f, 1.0f + std::tanh (1.5f) - std::tanh (-0.5f)},
        {Shaper::asymmetricTanh, -3.0f, 1.0f, 1.0f, 0.25f, std::tanh (-2.5f) - 1.0f - std::tanh (-0.5f)},
        // Mixed: hard clip above, tanh below
        {Shaper::mixedTanhClip, 3.0f, 1.0f, 4.0f, 0.0f, 1.5f},
        {Shaper::mixedTanhClip, -3.0f, 1.0f, 4.0f, 0.0f, std::tanh (-8.0f) / 4.0f - 1.0f},
        // far beyond the table: its first and last entries
        {Shaper::tanhCurve, 100.0f, 1.0f, 1.0f, 0.0f, 1.0f + std::tanh (9.99984f)},
        {Shaper::tanhCurve, -100.0f, 1.0f, 1.0f, 0.0f, -1.0f + std::tanh (-10.0f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (shapeOne (shaper, c.function, c.x, c.t, c.s, c.sigma), c.expected, 3e-4f)
            << "function " << c.function << " x " << c.x;
}

// How many floats lie between a and b (0 for the same value, either zero).
int floatsApart (float a, float b)
{
    const auto key = [] (float x)
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits < 0 ? -(std::int64_t) (bits & 0x7fffffff) : (std::int64_t)bits;
    };
    return (int)std::llabs (key (a) - key (b));
}

// tanh at step k of the table (k / 6400 from 0), rounded once to float.
float tanhAtStep (int k)
{
    return (float)std::tanh ((long double)k / 6400.0L);
}

// The tanh curve's builds above the base one that this processor runs, each to be held to
// in turn and compared with the base build. The resamplers' fused forms round otherwise than
// the base build; only the comparisons of two forms at one level take them.
struct WideLevel
{
    VectorUnits units;
    bool fused;           // AVX2 with the processor's FMA
    bool fusedResampling; // and the resamplers' fused forms
    const char* name;
};
std::vector<WideLevel> wideLevelsOfThisProcessor (bool withFusedResampling = false)
{
    std::vector<WideLevel> levels;
    for (const WideLevel level : {WideLevel{VectorUnits::avx2, false, false, "AVX2"},
                                  WideLevel{VectorUnits::avx2, true, false, "AVX2 with FMA"},
                                  WideLevel{VectorUnits::avx2, true, true, "AVX2 with FMA, fused resampling"},
                                  WideLevel{VectorUnits::avx512, true, false, "AVX-512"}})
        if (vectorUnitsAtMost (level.units) == level.units &&
            (!level.fused || Shaper::fusedMultiplyAddAvailable()) &&
            (withFusedResampling || !level.fusedResampling))
            levels.push_back (level);
    return levels;
}
void holdTo (Shaper& shaper, const WideLevel& level)
{
    shaper.limitVectorUnits (level.units);
    shaper.setFusedMultiplyAddAllowed (level.fused);
    shaper.setFusedResamplingAllowed (level.fusedResampling);
    ASSERT_EQ (shaper.tanhVectorUnits(), level.units) << level.name;
    ASSERT_EQ (shaper.usesFusedMultiplyAdd(), level.fused) << level.name;
    ASSERT_EQ (shaper.getBank (3, 0).usesFusedMultiplyAdd(), level.fusedResampling) << level.name;
}

TEST (ShapingFunctions, TableEntryAndEdges)
{
    Shaper shaper;
    EXPECT_LE (floatsApart (shaper.tableTanh (2.0f), tanhAtStep (76800 - 64000)), 1);
    EXPECT_EQ (shaper.tableTanh (std::nanf ("")), shaper.tableTanh (-10.0f));
    EXPECT_EQ (shaper.tableTanh (1e30f), shaper.tableTanh (9.9999f));
    // a value on the edge lies inside
    EXPECT_EQ (shapeOne (shaper, Shaper::tanhCurve, 1.0f, 1.0f, 3.0f, 0.0f), 1.0f);
}

TEST (ShapingFunctions, EveryTableStepHoldsTanhOfItsStart)
{
    // Negative steps and the saturated ends included: each step of 1/6400 from -10 gives
    // tanh at the step's start, within one float of it, and the two signs mirror each other.
    Shaper shaper;
    int wrong = 0, unmirrored = 0;
    for (int i = 0; i < Shaper::tanhTableSize; ++i)
    {
        const double start = (i - 64000) / 6400.0;
        const float e = (float)(start + 0.5 / 6400.0); // mid-step, clear of the rounding at its edges
        const float y = shaper.tableTanh (e);
        const float exact = i < 64000 ? -tanhAtStep (64000 - i) : tanhAtStep (i - 64000);
        if (floatsApart (y, exact) > 1 && ++wrong <= 5)
            ADD_FAILURE() << "step " << i - 64000 << ": " << y << " for " << exact;
        const float mirrorMiddle = (float)((64000 - i + 0.5) / 6400.0); // of step -(i - 64000)
        if (i > 0 && y != -shaper.tableTanh (mirrorMiddle))
            ++unmirrored;
    }
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (unmirrored, 0);
    // Each entry as tanhOfStep gives it, and tanh rounds to 1 from 9.0109375 on, as they do.
    EXPECT_EQ (shaper.tableTanh (2.0f), Shaper::tanhOfStep (12800));
    EXPECT_LT (Shaper::tanhOfStep (57669), 1.0f);
    for (int k = 57670; k <= 64000; ++k)
        if (Shaper::tanhOfStep (k) != 1.0f)
            ++wrong;
    EXPECT_EQ (wrong, 0);
}

TEST (ShapingFunctions, WideRegistersWorkOutEveryTableEntry)
{
    // The wide form works the entries out instead of reading them. With a threshold far
    // below the values and a unit shape gain, each Draft sample's distance past the
    // threshold is the value itself: one value in the middle of every step of the table's
    // range, both signs, must come out as the plain form's table read gives it.
    const auto levels = wideLevelsOfThisProcessor();
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    Shaper wide, narrow;
    narrow.setWideRegistersAllowed (false);
    std::vector<float> x;
    for (int k = -64000; k < 64000; ++k)
        x.push_back ((float)((k + 0.5) / 6400.0));
    const int n = (int)x.size();
    const std::vector<float> threshold ((size_t)n, 1e-30f), gain ((size_t)n, 1.0f), shape ((size_t)n, 0.0f);
    auto b = x;
    narrow.processBlock (0, 0, Shaper::tanhCurve, b.data(), n, threshold.data(), gain.data(), shape.data());
    for (const auto& level : levels)
    {
        holdTo (wide, level);
        auto a = x;
        wide.processBlock (0, 0, Shaper::tanhCurve, a.data(), n, threshold.data(), gain.data(), shape.data());
        int differences = 0;
        for (int i = 0; i < n; ++i)
            if (!sameBits (a[(size_t)i], b[(size_t)i]) && ++differences <= 5)
                ADD_FAILURE() << level.name << ", step " << i - 64000 << ": " << a[(size_t)i] << " wide, "
                              << b[(size_t)i] << " plain";
        EXPECT_EQ (differences, 0) << level.name;
    }
}

TEST (ShapingFunctions, AsymmetricWithoutBiasMatchesTanhAtUnitShape)
{
    Shaper shaper;
    for (float x = -4.0f; x <= 4.0f; x += 0.37f)
        EXPECT_FLOAT_EQ (shapeOne (shaper, Shaper::asymmetricTanh, x, 0.7f, 5.0f, 0.0f),
                         shapeOne (shaper, Shaper::tanhCurve, x, 0.7f, 1.0f, 0.0f))
            << x;
}

TEST (ShapingFunctions, ExcursionsRecordTheLastValue)
{
    Shaper shaper;
    float v[3] = {2.0f, -3.0f, 0.5f};
    shaper.applyFunction (Shaper::tanhCurve, v, 2, 1.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ (shaper.positiveExcursion, 2.0f);  // (2 - 1) * 2
    EXPECT_FLOAT_EQ (shaper.negativeExcursion, -4.0f); // (-3 + 1) * 2
    shaper.applyFunction (Shaper::tanhCurve, v + 2, 1, 1.0f, 2.0f, 0.0f);
    EXPECT_EQ (shaper.positiveExcursion, 0.0f);
    EXPECT_EQ (shaper.negativeExcursion, 0.0f);
}

struct BankCase
{
    int factor, taps;
    int centre;
    float centreValue;
    float phaseSum;
};

TEST (Resampler, PrototypePeaksAndPhaseSums)
{
    const BankCase cases[] = {
        {4, 16, 31, 0.99856f, 0.99857f},
        {8, 16, 63, 0.99965f, 0.99965f},
        {16, 32, 255, 0.99998f, 0.99998f},
    };
    for (const auto& c : cases)
    {
        ResamplerBank bank (c.factor, c.taps);
        const auto& h = bank.getPrototype();
        ASSERT_EQ ((int)h.size(), c.factor * c.taps);
        EXPECT_NEAR (h[(size_t)c.centre], c.centreValue, 1e-5f) << c.factor;
        EXPECT_EQ (h.back(), 0.0f);
        for (int p = 0; p < c.factor; ++p)
        {
            float sum = 0;
            for (int j = 0; j < c.taps; ++j)
                sum += bank.getTableValue (p, j);
            EXPECT_NEAR (sum, c.phaseSum, 2e-4f) << c.factor << " phase " << p;
        }
    }
    ResamplerBank four (4, 16);
    EXPECT_NEAR (four.getPrototype()[30], 0.88871f, 1e-5f);
    EXPECT_NEAR (four.getPrototype()[32], 0.89902f, 1e-5f);
}

TEST (Resampler, ImpulseAndDcThroughTheChain)
{
    for (int quality : {1, 2, 3})
    {
        Shaper shaper;
        auto& bank = shaper.getBank (quality, 0);
        const int F = bank.getFactor(), n = bank.getTapsPerPhase();

        // Impulse: the interpolator's sub-samples are the prototype, newest tap last.
        float sub[16];
        bank.interpolate (1.0f, sub);
        for (int p = 0; p < F; ++p)
            EXPECT_EQ (sub[p], bank.getPrototype()[(size_t)(p + (n - 1) * F)]);
        bank.clear();

        // DC: both stages scale a constant by their phase sums (about 0.9971 at 4x).
        float y = 0;
        for (int i = 0; i < 4 * n; ++i)
        {
            bank.interpolate (0.5f, sub);
            y = bank.decimate (sub);
        }
        double interpolatorGain = 0, decimatorGain = 0;
        for (int j = 0; j < n; ++j)
            interpolatorGain += bank.getTableValue (0, j);
        for (int p = 0; p < F; ++p)
            for (int j = 0; j < n; ++j)
                decimatorGain += bank.getTableValue (p, j);
        decimatorGain /= F;
        EXPECT_NEAR (y, 0.5 * interpolatorGain * decimatorGain, 2e-5) << quality;
        if (quality == 1)
        {
            EXPECT_NEAR (y / 0.5f, 0.9971f, 2e-4f);
        }
    }
}

TEST (Resampler, WideRegistersGiveTheSameValues)
{
    {
        const int factor = 16, taps = 32;
        ResamplerBank wide (factor, taps), narrow (factor, taps);
        if (!wide.usesWideRegisters())
            GTEST_SKIP() << "no 256-bit registers on this processor";
        narrow.setWideRegistersAllowed (false);
        ASSERT_FALSE (narrow.usesWideRegisters());
        wide.setFusedMultiplyAddAllowed (false); // rounds otherwise
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> d (-2.0f, 2.0f);
        int differences = 0;
        for (int i = 0; i < 3 * taps; ++i)
        {
            const float x = d (rng);
            float a[16], b[16];
            wide.interpolate (x, a);
            narrow.interpolate (x, b);
            for (int p = 0; p < factor; ++p)
            {
                differences += a[p] != b[p];
                a[p] = b[p] = std::tanh (2.0f * a[p]); // something between the stages
            }
            differences += wide.decimate (a) != narrow.decimate (b);
        }
        EXPECT_EQ (differences, 0) << factor;
    }
}

TEST (Resampler, TwoSamplesAtATimeGiveTheSameValues)
{
    // The 4x runs take two samples per register; odd runs end with one sample alone, and
    // single calls in between must leave the histories as the runs expect them.
    ResamplerBank pairs (4, 16), single (4, 16);
    if (!pairs.runsInPairs())
        GTEST_SKIP() << "no 256-bit registers on this processor";
    single.setWideRegistersAllowed (false);
    ASSERT_FALSE (single.runsInPairs());
    pairs.setFusedMultiplyAddAllowed (false); // rounds otherwise
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> d (-2.0f, 2.0f);
    int differences = 0;
    for (int length : {1, 2, 3, 16, 17, 33, 256, 5, 1, 1, 40})
    {
        std::vector<float> x ((size_t)length);
        for (auto& v : x)
            v = d (rng);
        std::vector<float> a ((size_t)(4 * length)), b ((size_t)(4 * length));
        if (length == 1)
            pairs.interpolate (x[0], a.data()); // the single form on the same bank
        else
            pairs.interpolateRun4 (x.data(), length, a.data());
        for (int i = 0; i < length; ++i)
            single.interpolate (x[(size_t)i], b.data() + 4 * i);
        for (size_t k = 0; k < a.size(); ++k)
        {
            differences += a[k] != b[k];
            a[k] = b[k] = std::tanh (2.0f * a[k]); // something between the stages
        }
        std::vector<float> ya ((size_t)length), yb ((size_t)length);
        if (length == 1)
            ya[0] = pairs.decimate (a.data());
        else
            pairs.decimateRun4 (a.data(), length, ya.data());
        for (int i = 0; i < length; ++i)
            yb[(size_t)i] = single.decimate (b.data() + 4 * i);
        for (int i = 0; i < length; ++i)
            differences += ya[(size_t)i] != yb[(size_t)i];
    }
    EXPECT_EQ (differences, 0);
}

TEST (ShapingFunctions, WideRegistersGiveTheSameValues)
{
    const auto levels = wideLevelsOfThisProcessor();
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    Shaper narrow;
    narrow.setWideRegistersAllowed (false);
    ASSERT_FALSE (narrow.usesWideRegisters());
    const int n = 700; // more than one run of sub-samples, and not a multiple of four
    const auto x = noise (n, 4.0f, 17);
    std::vector<float> threshold (n), gain (n), shape (n, 0.3f);
    for (int i = 0; i < n; ++i)
    {
        threshold[(size_t)i] = 0.05f + 0.5f * (float)i / (float)n;
        gain[(size_t)i] = 1.0f + 0.01f * (float)i;
    }
    for (const auto& level : levels)
    {
        // Fresh shapers for each level: the resamplers' histories carry over from block to block.
        Shaper wide, plain;
        holdTo (wide, level);
        plain.setWideRegistersAllowed (false);
        int differences = 0;
        for (int quality = 0; quality < Shaper::numQualities; ++quality)
            for (int channel = 0; channel < 2; ++channel)
            {
                auto a = x, b = x;
                wide.processBlock (channel, quality, Shaper::tanhCurve, a.data(), n, threshold.data(),
                                   gain.data(), shape.data());
                plain.processBlock (channel, quality, Shaper::tanhCurve, b.data(), n, threshold.data(),
                                    gain.data(), shape.data());
                for (int i = 0; i < n; ++i)
                    differences += !sameBits (a[(size_t)i], b[(size_t)i]);
                differences += wide.positiveExcursion != plain.positiveExcursion;
                differences += wide.negativeExcursion != plain.negativeExcursion;
            }
        EXPECT_EQ (differences, 0) << level.name;
    }
}

TEST (ShapingFunctions, WideRegistersFollowTheTableRuleAtItsEdges)
{
    // With a threshold far below the values and a unit shape gain, each Draft sample's
    // distance past the threshold is the value itself, so these windows of consecutive
    // floats land on the table's clamps, on tiny positions (where e + 10 rounds to 10) and
    // on the steps' boundaries; the wide form must give the plain one's bits there.
    const auto levels = wideLevelsOfThisProcessor();
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    Shaper wide, narrow;
    narrow.setWideRegistersAllowed (false);
    struct Window
    {
        const char* what;
        float centre;
        int halfWidth; // floats on each side
    };
    std::vector<Window> windows = {
        {"lowest clamp", -9.0107813f, 3000},
        {"highest clamp", 9.0109377f, 3000},
        {"tiny, positive", 0x1p-50f, 3000},
        {"tiny, negative", -0x1p-50f, 3000},
        {"exactness limit, positive", 0x1p-21f, 3000},
        {"exactness limit, negative", -0x1p-21f, 3000},
        {"table end", 10.0f, 200},
        {"table start", -10.0f, 200},
    };
    // Step boundaries through the whole range, where the position is an integer.
    for (int k = -57600; k <= 57600; k += 1237)
        windows.push_back ({"step", (float)(k / 6400.0), 40});

    std::vector<float> x, threshold, gain;
    for (const auto& w : windows)
    {
        float below = w.centre, above = w.centre;
        for (int i = 0; i < w.halfWidth; ++i)
        {
            below = std::nextafter (below, -INFINITY);
            above = std::nextafter (above, INFINITY);
            x.push_back (below);
            x.push_back (above);
        }
        x.push_back (w.centre);
    }
    // Values that are not numbers, infinite, on the threshold or barely past it.
    const float specials[] = {NAN, -NAN, INFINITY, -INFINITY, 1e-30f, -1e-30f, 0.0f, -0.0f, 1e30f, -1e30f};
    x.insert (x.end(), std::begin (specials), std::end (specials));
    // With a zero shape gain, values on the threshold give 0 / 0 if bent, and infinite ones
    // a distance that is not a number, so the clamp's rule for it shows in the sign.
    const size_t zeroGainFrom = x.size();
    const float zeroGainValues[] = {1e-30f, -1e-30f, INFINITY, -INFINITY};
    x.insert (x.end(), std::begin (zeroGainValues), std::end (zeroGainValues));
    x.insert (x.end(), 40, -1e-31f); // whole groups inside the threshold
    x.push_back (0.0f);              // a count that leaves a partial group
    threshold.assign (x.size(), 1e-30f);
    gain.assign (x.size(), 1.0f);
    std::fill_n (gain.begin() + (std::ptrdiff_t)zeroGainFrom, std::size (zeroGainValues), 0.0f);
    // Shape gains that are not numbers, infinite or zero give the same values too.
    const float oddGains[] = {NAN, INFINITY, 0.0f, -1.0f, 3.0e38f};
    for (size_t i = 0; i < std::size (oddGains); ++i)
        gain[i * 7] = oddGains[i];

    const int n = (int)x.size();
    std::vector<float> shape ((size_t)n, 0.0f), b = x;
    narrow.processBlock (0, 0, Shaper::tanhCurve, b.data(), n, threshold.data(), gain.data(), shape.data());
    for (const auto& level : levels)
    {
        holdTo (wide, level);
        auto a = x;
        wide.processBlock (0, 0, Shaper::tanhCurve, a.data(), n, threshold.data(), gain.data(), shape.data());
        int differences = 0;
        for (int i = 0; i < n; ++i)
            if (!sameBits (a[(size_t)i], b[(size_t)i]) && ++differences <= 5)
                ADD_FAILURE() << level.name << ", x " << x[(size_t)i] << " (gain " << gain[(size_t)i]
                              << "): " << a[(size_t)i] << " wide, " << b[(size_t)i] << " plain";
        EXPECT_EQ (differences, 0) << level.name;
        EXPECT_TRUE (sameBits (wide.positiveExcursion, narrow.positiveExcursion)) << level.name;
        EXPECT_TRUE (sameBits (wide.negativeExcursion, narrow.negativeExcursion)) << level.name;
    }
}

TEST (ShapingFunctions, WideRegistersLeaveTheSameExcursions)
{
    // Each side's excursion is decided by the last value not beyond the other side; runs
    // that stay beyond one side for long, with the deciding value (a number or not) deep
    // inside, must leave the plain form's excursions. Each run follows a noisy block that
    // sets both, so a side left undecided shows; a fresh pair of shapers for each, as the
    // values that are not numbers stay in the resamplers' histories.
    const auto levels = wideLevelsOfThisProcessor();
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct Run
    {
        const char* what;
        int length;
        float level; // the run's constant value
        int decider; // where a deciding value sits, or -1
        float deciderValue;
    };
    const Run runs[] = {
        {"below, not a number deep inside", 300, -2.0f, 37, NAN},
        {"above, not a number deep inside", 300, 2.0f, 151, NAN},
        {"below, one inside", 300, -2.0f, 200, 0.01f},
        {"above, one below", 299, 2.0f, 18, -3.0f},
        {"below throughout", 301, -2.0f, -1, 0.0f},
        {"above throughout, short", 37, 2.0f, -1, 0.0f},
        {"below, a number at the end of a partial group", 45, -2.0f, 41, 0.5f},
    };
    for (const auto& level : levels)
        for (int quality = 0; quality < Shaper::numQualities; ++quality)
            for (const auto& run : runs)
            {
                Shaper wide, narrow;
                holdTo (wide, level);
                narrow.setWideRegistersAllowed (false);
                const auto lead = noise (64, 3.0f, 5);
                std::vector<float> x ((size_t)run.length, run.level);
                if (run.decider >= 0)
                    x[(size_t)run.decider] = run.deciderValue;
                const int n = run.length;
                std::vector<float> threshold ((size_t)std::max (n, 64), 0.3f), gain (threshold.size(), 2.0f),
                    shape (threshold.size(), 0.0f);
                for (auto* shaper : {&wide, &narrow})
                {
                    auto first = lead;
                    shaper->processBlock (0, quality, Shaper::tanhCurve, first.data(), 64, threshold.data(),
                                          gain.data(), shape.data());
                }
                auto a = x, b = x;
                wide.processBlock (0, quality, Shaper::tanhCurve, a.data(), n, threshold.data(), gain.data(),
                                   shape.data());
                narrow.processBlock (0, quality, Shaper::tanhCurve, b.data(), n, threshold.data(),
                                     gain.data(), shape.data());
                EXPECT_TRUE (sameBits (wide.positiveExcursion, narrow.positiveExcursion))
                    << level.name << ", " << run.what << ", quality " << quality << ": "
                    << wide.positiveExcursion << " wide, " << narrow.positiveExcursion << " plain";
                EXPECT_TRUE (sameBits (wide.negativeExcursion, narrow.negativeExcursion))
                    << level.name << ", " << run.what << ", quality " << quality << ": "
                    << wide.negativeExcursion << " wide, " << narrow.negativeExcursion << " plain";
                int differences = 0;
                for (int i = 0; i < n; ++i)
                    differences += !sameBits (a[(size_t)i], b[(size_t)i]);
                EXPECT_EQ (differences, 0) << level.name << ", " << run.what << ", quality " << quality;
            }
}

TEST (Resampler, ChainDelayMatchesTheReportedQualityLatency)
{
    // The peak of an impulse through interpolator and decimator sits at 17, 17 and 33
    // samples (rounded) for 4x, 8x and 16x.
    const int expected[] = {0, 17, 17, 33};
    for (int quality : {1, 2, 3})
    {
        Shaper shaper;
        auto& bank = shaper.getBank (quality, 0);
        float sub[16];
        int best = 0;
        float bestValue = 0;
        for (int i = 0; i < 80; ++i)
        {
            bank.interpolate (i == 0 ? 1.0f : 0.0f, sub);
            const float y = bank.decimate (sub);
            if (y > bestValue)
                bestValue = y, best = i;
        }
        EXPECT_NEAR (best, expected[quality], 1) << quality;
    }
}
} // namespace

namespace
{
TEST (ShapingFunctions, RunsOfValuesMatchValueByValue)
{
    // The shaper handles a run of sub-samples at once; it must match one value at a time.
    for (int function = 0; function < Shaper::numFunctions; ++function)
    {
        Shaper a, b;
        float run[16], single[16];
        for (int i = 0; i < 16; ++i)
            run[i] = single[i] = std::sin ((float)i * 0.9f) * 2.5f;
        a.applyFunction (function, run, 16, 0.6f, 3.0f, 0.2f);
        for (int i = 0; i < 16; ++i)
        {
            b.applyFunction (function, single + i, 1, 0.6f, 3.0f, 0.2f);
            if (function == Shaper::crossover)
                continue; // its inside value repeats within a run, by design
            EXPECT_TRUE (sameBits (run[i], single[i])) << function << " at " << i;
        }
        if (function != Shaper::crossover)
        {
            EXPECT_EQ (a.positiveExcursion, b.positiveExcursion) << function;
            EXPECT_EQ (a.negativeExcursion, b.negativeExcursion) << function;
        }
    }
}
} // namespace

namespace
{
TEST (ShapingFunctions, DraftBlockMatchesValueByValue)
{
    for (int function = 0; function < Shaper::numFunctions; ++function)
    {
        Shaper block, single;
        std::vector<float> x (37), t (37), s (37), sigma (37);
        for (int i = 0; i < 37; ++i)
        {
            x[(size_t)i] = std::sin ((float)i * 0.7f) * 2.0f;
            t[(size_t)i] = 0.3f + 0.02f * (float)i;
            s[(size_t)i] = 1.0f + 0.5f * (float)i;
            sigma[(size_t)i] = 0.01f * (float)i;
        }
        auto y = x;
        block.processBlock (0, 0, function, y.data(), 37, t.data(), s.data(), sigma.data());
        for (size_t i = 0; i < 37; ++i)
        {
            single.applyFunction (function, &x[i], 1, t[i], s[i], sigma[i]);
            EXPECT_TRUE (sameBits (y[i], x[i])) << function << " at " << i;
        }
        EXPECT_EQ (block.positiveExcursion, single.positiveExcursion);
        EXPECT_EQ (block.negativeExcursion, single.negativeExcursion);
    }
}
} // namespace

namespace
{
TEST (ShapingFunctions, BothChannelsAtOnceMatchOneAfterTheOther)
{
    // The stereo form runs the two channels' resamplers together; it must give what the
    // per-channel form gives, excursions included, and leave the histories as it would.
    // A channel held far below the threshold leaves its positive excursion undecided (and
    // one held above, its negative one), so the other channel's must come through; one
    // block goes through the per-channel form on the stereo shaper in between. The per-channel
    // shaper runs the base build, or, for the resamplers' fused forms, the same level.
    struct Block
    {
        int length;
        float levelL, levelR; // noise, or a constant where negative
        bool perChannel;
    };
    const Block blocks[] = {{1, 2.0f, 2.0f, false},   {2, 3.0f, 1.0f, false},    {300, 2.0f, -2.0f, false},
                            {40, 2.5f, -2.0f, false}, {300, -3.0f, 3.0f, false}, {41, -3.0f, 3.0f, false},
                            {33, 2.0f, 2.0f, true},   {700, 4.0f, 3.0f, false},  {5, 2.0f, 2.0f, false}};
    const auto levels = wideLevelsOfThisProcessor (true);
    if (levels.empty())
        GTEST_SKIP() << "no AVX2 on this processor";
    for (const auto& level : levels)
        for (int quality = 0; quality < Shaper::numQualities; ++quality)
            for (int function = 0; function < Shaper::numFunctions; ++function)
            {
                Shaper stereo, single;
                holdTo (stereo, level);
                if (level.fusedResampling)
                    holdTo (single, level);
                else
                    single.setWideRegistersAllowed (false);
                if (quality > 0) // Draft has no banks
                {
                    ASSERT_EQ (stereo.getBank (quality, 0).stereoVectorUnits(), level.units) << level.name;
                    ASSERT_EQ (stereo.getBank (quality, 1).stereoVectorUnits(), level.units) << level.name;
                    ASSERT_TRUE (level.fusedResampling || !single.getBank (quality, 0).runsStereo());
                }
                int differences = 0, seed = 40;
                for (const auto& block : blocks)
                {
                    const int n = block.length;
                    const auto signal = [n, &seed] (float amplitude) {
                        return amplitude < 0 ? std::vector<float> ((size_t)n, amplitude)
                                             : noise ((size_t)n, amplitude, ++seed);
                    };
                    const auto l = signal (block.levelL), r = signal (block.levelR);
                    std::vector<float> threshold ((size_t)n), gain ((size_t)n), shape ((size_t)n);
                    for (int i = 0; i < n; ++i)
                    {
                        threshold[(size_t)i] = 0.05f + 0.4f * (float)(i % 50) / 50.0f;
                        gain[(size_t)i] = 1.0f + 0.02f * (float)(i % 90);
                        shape[(size_t)i] = 0.01f * (float)(i % 40);
                    }
                    auto aL = l, aR = r, bL = l, bR = r;
                    if (block.perChannel)
                    {
                        stereo.processBlock (0, quality, function, aL.data(), n, threshold.data(),
                                             gain.data(), shape.data());
                        stereo.processBlock (1, quality, function, aR.data(), n, threshold.data(),
                                             gain.data(), shape.data());
                    }
                    else
                        stereo.processStereoBlock (quality, function, aL.data(), aR.data(), n,
                                                   threshold.data(), gain.data(), shape.data());
                    single.processBlock (0, quality, function, bL.data(), n, threshold.data(), gain.data(),
                                         shape.data());
                    single.processBlock (1, quality, function, bR.data(), n, threshold.data(), gain.data(),
                                         shape.data());
                    for (size_t i = 0; i < (size_t)n; ++i)
                        differences += !sameBits (aL[i], bL[i]) + !sameBits (aR[i], bR[i]);
                    differences += !sameBits (stereo.positiveExcursion, single.positiveExcursion);
                    differences += !sameBits (stereo.negativeExcursion, single.negativeExcursion);
                }
                EXPECT_EQ (differences, 0)
                    << level.name << ", quality " << quality << ", function " << function;
            }
}
} // namespace
