#include "HostedHarness.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_LV2_BUNDLE)

namespace
{
using harness::Bypass;
using harness::Signal;

const char* const qualities[] = {"Draft", "Normal", "High", "Ultra"};
const char* const routings[] = {"All PRE",           "2-PRE / 1-POST", "1-PRE / 2-POST",
                                "All POST",          "1-SIDE / 2-PRE", "1-SIDE / 2-POST",
                                "SIDE / PRE / POST", "2-SIDE / 1-PRE", "2-SIDE / 1-POST"};

// Latency at 44.1 kHz by quality, limiter off; the limiter adds its own look-ahead.
const int latencyAt44k[] = {146, 163, 163, 179};
constexpr int limiterLookAheadAt44k = 146;

// Block lengths as a host makes them: full, single samples, odd ones.
const std::vector<int> irregularBlocks{512, 1, 300, 511, 64, 512, 7};

struct HostedInstance : ::testing::Test
{
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 44100.0, int block = 512)
    {
        juce::String error;
        auto instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error, rate, block);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static void set (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
    {
        EXPECT_TRUE (hosted::setParameterText (instance, name, text))
            << name << " as " << text << " reads "
            << (hosted::findParameter (instance, name) != nullptr
                    ? hosted::findParameter (instance, name)->getCurrentValueAsText()
                    : juce::String ("(missing)"));
    }

    static void setValue (juce::AudioPluginInstance& instance, const juce::String& name, float value)
    {
        auto* p = hosted::findParameter (instance, name);
        ASSERT_NE (p, nullptr) << name;
        p->setValue (value);
        EXPECT_EQ (p->getValue(), value) << name;
    }

    // A wet path that sounds nothing like the dry one: every filter on, a lot of drive.
    static void colourTheWetPath (juce::AudioPluginInstance& instance)
    {
        set (instance, "Filter 1 Type", "LP");
        set (instance, "Filter 2 Type", "BP");
        set (instance, "Filter 3 Type", "BR");
        setValue (instance, "Preamp", 0.7f);
        setValue (instance, "Dynamics", 0.3f);
        set (instance, "Distortion Function", "Hard clip");
    }

    hosted::TemporaryHome home;
};

//==============================================================================
struct NullCase
{
    int quality;
    int routing;
};

struct HostedNull : HostedInstance, ::testing::WithParamInterface<NullCase>
{
};

// "FX" at 0 and unity output: the hosted plug-in is a pure delay of exactly the latency
// it reports to the host, bit for bit, whatever the wet path does.
TEST_P (HostedNull, DryOutputIsTheInputDelayedByTheReportedLatency)
{
    const auto c = GetParam();
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (harness::setQuality (*instance, qualities[c.quality]));
    colourTheWetPath (*instance);
    set (*instance, "Signal Routing", routings[c.routing]);
    set (*instance, "Limiter", "Off");
    setValue (*instance, "FX", 0.0f);
    setValue (*instance, "Output Volume", 0.5f);

    instance->prepareToPlay (44100.0, 512);
    const int latency = harness::reportedLatency (*instance, latencyAt44k[c.quality]);
    EXPECT_EQ (latency, latencyAt44k[c.quality]);

    const auto in = harness::noise (2, 9000, 0.8f, 10 + c.routing);
    const auto out = harness::run (*instance, in, irregularBlocks);
    instance->releaseResources();

    EXPECT_EQ (harness::differencesFromDelayedInput (out, in, latency), 0u) << "latency " << latency;
}

std::vector<NullCase> everyQualityAndRouting()
{
    std::vector<NullCase> cases;

    for (int q = 0; q < 4; ++q)
        for (int r = 0; r < 9; ++r)
            cases.push_back ({q, r});

    return cases;
}

INSTANTIATE_TEST_SUITE_P (QualityAndRouting, HostedNull, ::testing::ValuesIn (everyQualityAndRouting()),
                          [] (const ::testing::TestParamInfo<NullCase>& p)
                          {
                              return juce::String (qualities[p.param.quality]).toStdString() + "_routing" +
                                     std::to_string (p.param.routing);
                          });

// Offline rendering takes the offline quality, real-time playing the real-time one: the
// latency follows, and the output is still the input delayed by exactly that.
TEST_F (HostedInstance, OfflineRenderingTakesTheOfflineQuality)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (harness::setQuality (*instance, "Draft"));

    auto state = hosted::vst3PluginState (*instance);
    ASSERT_NE (state, nullptr);
    auto* offline = hosted::parameterElement (*state, "Offline Processing Quality", "ProcessingQuality");
    ASSERT_NE (offline, nullptr);
    offline->setAttribute ("value", "Ultra");
    hosted::setVst3PluginChunk (*instance, hosted::encodeState (*state));

    colourTheWetPath (*instance);
    setValue (*instance, "FX", 0.0f);
    setValue (*instance, "Output Volume", 0.5f);

    for (const bool rendering : {true, false, true})
    {
        SCOPED_TRACE (rendering ? "offline" : "real time");
        instance->setNonRealtime (rendering);
        instance->prepareToPlay (44100.0, 512);
        const int expected = latencyAt44k[rendering ? 3 : 0];
        const int latency = harness::reportedLatency (*instance, expected);
        EXPECT_EQ (latency, expected);

        const auto in = harness::noise (2, 6000, 0.8f, 4);
        const auto out = harness::run (*instance, in, irregularBlocks);
        EXPECT_EQ (harness::differencesFromDelayedInput (out, in, latency), 0u);
        instance->releaseResources();
    }
}

//==============================================================================
struct BypassCase
{
    Bypass how;
    bool limiter;
    const char* name;
};

struct HostedBypass : HostedInstance, ::testing::WithParamInterface<BypassCase>
{
};

// A bypassed block is the input delayed by the latency, the limiter's look-ahead
// included, so that switching bypass never shifts the audio in time.
TEST_P (HostedBypass, BypassedBlocksAreTheInputDelayedByTheLatency)
{
    const auto c = GetParam();
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (harness::setQuality (*instance, "Normal"));
    colourTheWetPath (*instance);
    set (*instance, "Limiter", c.limiter ? "On" : "Off");

    // Blocks in between that are not bypassed are a plain delay too with the limiter off,
    // so then the whole signal compares.
    const bool wholeSignal = c.how == Bypass::everyThirdBlock && !c.limiter;

    if (c.how == Bypass::everyThirdBlock)
    {
        setValue (*instance, "FX", 0.0f);
        setValue (*instance, "Output Volume", 0.5f);
    }

    instance->prepareToPlay (44100.0, 512);
    const int expected = latencyAt44k[1] + (c.limiter ? limiterLookAheadAt44k : 0);
    const int latency = harness::reportedLatency (*instance, expected);
    EXPECT_EQ (latency, expected);

    // Loud enough that the shaper and the limiter would change every sample.
    const auto in = harness::noise (2, 8000, 0.95f, 3);
    std::vector<bool> bypassed;
    const auto out = harness::run (*instance, in, irregularBlocks, c.how, &bypassed);
    instance->releaseResources();

    // Into bypass the processed output crosses over into the bypassed one for 5 ms; the
    // delayed input holds from the end of that crossover.
    const size_t crossover = (size_t)(0.005 * 44100.0);
    auto compared = bypassed;
    for (size_t s = 0, processedUntil = 0; s < bypassed.size(); ++s)
    {
        if (!bypassed[s])
            processedUntil = s + 1;
        else if (processedUntil > 0 && s < processedUntil + crossover)
            compared[s] = false;
    }

    EXPECT_EQ (harness::differencesFromDelayedInput (out, in, latency, wholeSignal ? nullptr : &compared), 0u)
        << "latency " << latency;
    EXPECT_GT (std::count (bypassed.begin(), bypassed.end(), true), 2000);
}

INSTANTIATE_TEST_SUITE_P (
    CallsAndLimiter, HostedBypass,
    ::testing::Values (BypassCase{Bypass::processBlockBypassed, false, "BypassedCallLimiterOff"},
                       BypassCase{Bypass::processBlockBypassed, true, "BypassedCallLimiterOn"},
                       BypassCase{Bypass::hostParameter, false, "HostParameterLimiterOff"},
                       BypassCase{Bypass::hostParameter, true, "HostParameterLimiterOn"},
                       BypassCase{Bypass::everyThirdBlock, false, "InAndOutLimiterOff"},
                       BypassCase{Bypass::everyThirdBlock, true, "InAndOutLimiterOn"}),
    [] (const ::testing::TestParamInfo<BypassCase>& p) { return std::string (p.param.name); });

// The wet path really differs from the dry one in the cases above, so they are not
// passing for want of processing.
TEST_F (HostedInstance, WithoutBypassTheOutputIsNotTheDelayedInput)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    colourTheWetPath (*instance);
    instance->prepareToPlay (44100.0, 512);
    const auto in = harness::noise (2, 4000, 0.95f, 3);
    const auto out = harness::run (*instance, in, irregularBlocks);
    EXPECT_GT (harness::differencesFromDelayedInput (out, in, harness::reportedLatency (*instance, 163)),
               3000u);
}

//==============================================================================
struct RateLatency
{
    double rate;
    int byQuality[4]; // limiter off
    int limiterLookAhead;
};

// The latency the host sees, per quality, with and without the limiter, at the rate the
// host prepares; a switch of the limiter while prepared reaches the host at once.
TEST_F (HostedInstance, ReportedLatencyFollowsQualityLimiterAndRate)
{
    const RateLatency table[] = {
        {44100.0, {146, 163, 163, 179}, 146},
        {48000.0, {159, 176, 176, 192}, 159},
        {96000.0, {318, 335, 335, 351}, 318},
    };

    for (int q = 0; q < 4; ++q)
    {
        SCOPED_TRACE (qualities[q]);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (harness::setQuality (*instance, qualities[q]));

        for (const auto& row : table)
        {
            SCOPED_TRACE (row.rate);
            set (*instance, "Limiter", "Off");
            instance->prepareToPlay (row.rate, 512);
            EXPECT_EQ (harness::reportedLatency (*instance, row.byQuality[q]), row.byQuality[q]);

            const int withLimiter = row.byQuality[q] + row.limiterLookAhead;
            set (*instance, "Limiter", "On");
            EXPECT_EQ (harness::reportedLatency (*instance, withLimiter), withLimiter);
            instance->releaseResources();

            instance->prepareToPlay (row.rate, 512);
            EXPECT_EQ (harness::reportedLatency (*instance, withLimiter), withLimiter);
            instance->releaseResources();
        }
    }
}

//==============================================================================
struct HostedRate : HostedInstance, ::testing::WithParamInterface<double>
{
    // Noise with NaN and infinite bursts in it: blocks after a burst are finite, and the
    // plug-in is not left silent by it.
    static Signal noiseWithBursts (size_t length, int seed)
    {
        auto s = harness::noise (2, length, 0.9f, seed);
        const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};

        for (size_t start = length / 5; start + 64 < length / 2; start += length / 5)
            for (size_t i = 0; i < 64; ++i)
            {
                s[0][start + i] = bad[i % 3];
                s[1][start + i + 17] = bad[(i + 1) % 3];
            }

        return s;
    }

    static void expectFiniteAndAlive (const Signal& out, double rate)
    {
        EXPECT_TRUE (harness::allFinite (out));
        // The last quarter, well past the bursts and any look-ahead, still carries sound.
        const size_t n = out[0].size();
        EXPECT_GT (harness::energy (out, n - n / 4, n), 1e-3) << rate;
    }
};

TEST_P (HostedRate, NoiseAndNonFiniteBurstsGiveFiniteOutputThroughTheVst3)
{
    const double rate = GetParam();
    const auto length = (size_t)(rate * 0.5);

    for (const char* quality : {"Draft", "Ultra"})
        for (const bool limiter : {false, true})
        {
            SCOPED_TRACE (juce::String (quality) + (limiter ? " limiter on" : " limiter off"));
            auto instance = load (rate, 512);
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (harness::setQuality (*instance, quality));
            colourTheWetPath (*instance);
            set (*instance, "Limiter", limiter ? "On" : "Off");
            instance->prepareToPlay (rate, 512);

            const auto out = harness::run (*instance, noiseWithBursts (length, 5), irregularBlocks);
            expectFiniteAndAlive (out, rate);
            instance->releaseResources();
        }
}

// JUCE's VST3 wrapper copies the host's block into storage of the prepared size, and the
// format forbids longer blocks; LV2 hands them on, so an oversized block goes that way.
TEST_P (HostedRate, OversizedBlocksGiveFiniteOutputThroughTheLv2)
{
    const double rate = GetParam();
    const auto length = (size_t)(rate * 0.5);

    for (const bool limiter : {false, true})
    {
        SCOPED_TRACE (limiter ? "limiter on" : "limiter off");
        juce::LV2PluginFormat format;
        juce::String error;
        auto instance = hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error, rate, 256);
        ASSERT_NE (instance, nullptr) << error;
        // JUCE's LV2 hosting has no texts for the values; "Limiter" is a switch.
        setValue (*instance, "Limiter", limiter ? 1.0f : 0.0f);
        setValue (*instance, "Preamp", 0.7f);
        instance->prepareToPlay (rate, 256);

        // Eight and more times the prepared maximum, between ordinary blocks.
        const auto out = harness::run (*instance, noiseWithBursts (length, 6), {256, 2048, 100, 4099});
        expectFiniteAndAlive (out, rate);
        instance->releaseResources();
    }
}

// At every rate, and in blocks far over the prepared maximum, the dry output is still
// exactly the input delayed by the latency the host is told.
TEST_P (HostedRate, DryOutputIsTheDelayedInputAtEveryRate)
{
    const double rate = GetParam();
    const auto in = harness::noise (2, (size_t)(rate * 0.25), 0.8f, 8);

    {
        SCOPED_TRACE ("VST3, Ultra");
        auto instance = load (rate, 512);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (harness::setQuality (*instance, "Ultra"));
        colourTheWetPath (*instance);
        setValue (*instance, "FX", 0.0f);
        setValue (*instance, "Output Volume", 0.5f);
        instance->prepareToPlay (rate, 512);
        // The look-ahead is 3.319 ms, whole samples; Ultra adds 33 at any rate.
        const int expected = 33 + (int)(0.003319 * rate);
        const int latency = harness::reportedLatency (*instance, expected);
        EXPECT_EQ (latency, expected);
        const auto out = harness::run (*instance, in, irregularBlocks);
        EXPECT_EQ (harness::differencesFromDelayedInput (out, in, latency), 0u) << "latency " << latency;
    }

    {
        SCOPED_TRACE ("LV2, oversized blocks");
        juce::LV2PluginFormat format;
        juce::String error;
        auto instance = hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error, rate, 256);
        ASSERT_NE (instance, nullptr) << error;
        // LV2 prepares the plug-in when it makes it, before any state or value reaches it
        // (JUCE's hosting makes it anew when it prepares it); values that come before the
        // first block must not glide in. The ports hold real values: 0 dB out, no wet share.
        instance->prepareToPlay (rate, 256);
        setValue (*instance, "Preamp", 0.7f);
        for (const auto* name : {"FX", "Output Volume"})
        {
            auto* port = hosted::findParameter (*instance, name);
            ASSERT_NE (port, nullptr) << name;
            port->setValue (port->getValueForText ("0"));
        }
        const auto out = harness::run (*instance, in, {256, 2048, 100, 4099});
        // LV2 reports the latency through an output port, read after a run.
        const int latency = instance->getLatencySamples();
        EXPECT_EQ (latency, 17 + (int)(0.003319 * rate)); // "Normal"
        EXPECT_EQ (harness::differencesFromDelayedInput (out, in, latency), 0u) << "latency " << latency;
    }
}

INSTANTIATE_TEST_SUITE_P (From22To384kHz, HostedRate,
                          ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                                             192000.0, 352800.0, 384000.0),
                          [] (const ::testing::TestParamInfo<double>& p)
                          { return std::to_string ((int)p.param) + "Hz"; });
} // namespace

#else

TEST (HostedDsp, NeedsTheBundles)
{
    GTEST_SKIP() << "built without the plug-in bundles";
}

#endif
