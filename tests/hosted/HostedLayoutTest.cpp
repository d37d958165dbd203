#include "HostedHarness.h"

#if defined(SKORVATH_VST3_BUNDLE)

namespace
{
enum class Outcome
{
    refused,
    carriesTheInput,
    // VST3 lets a host switch a bus off whatever the plug-in supports; the plug-in then
    // runs with all buses on and the host's side of that bus stays silent or unheard.
    runsWithTheBusSilent
};

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input, output;
    Outcome outcome;
};

juce::AudioProcessor::BusesLayout layoutOf (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.input);
    layout.outputBuses.add (c.output);
    return layout;
}

// The layouts a host may ask the built VST3 for. Every accepted one carries the dry signal
// through exactly: with a mono input both sides of a stereo output carry it, so the
// second output is not left with whatever the host's buffer held.
TEST (HostedLayouts, AcceptedLayoutsCarryTheSignalAndOthersAreRefused)
{
    hosted::TemporaryHome home;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();
    const auto quad = juce::AudioChannelSet::quadraphonic();

    const LayoutCase cases[] = {
        {"mono to mono", mono, mono, Outcome::carriesTheInput},
        {"stereo to stereo", stereo, stereo, Outcome::carriesTheInput},
        {"mono to stereo", mono, stereo, Outcome::carriesTheInput},
        {"stereo to mono", stereo, mono, Outcome::refused},
        {"four channels", quad, quad, Outcome::refused},
        {"stereo to four channels", stereo, quad, Outcome::refused},
        {"mono to four channels", mono, quad, Outcome::refused},
        {"no input", disabled, stereo, Outcome::runsWithTheBusSilent},
        {"no output", stereo, disabled, Outcome::runsWithTheBusSilent},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        auto instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error, 44100.0, 256);
        ASSERT_NE (instance, nullptr) << error;

        const auto layout = layoutOf (c);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.outcome != Outcome::refused);

        if (c.outcome == Outcome::refused)
        {
            // A refused layout leaves the instance as it was: stereo, and working.
            EXPECT_FALSE (instance->setBusesLayout (layout));
            EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
            EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
            continue;
        }

        ASSERT_TRUE (instance->setBusesLayout (layout));
        ASSERT_EQ (instance->getTotalNumInputChannels(), c.input.size());
        ASSERT_EQ (instance->getTotalNumOutputChannels(), c.output.size());

        auto* fx = hosted::findParameter (*instance, "FX");
        auto* volume = hosted::findParameter (*instance, "Output Volume");
        ASSERT_TRUE (fx != nullptr && volume != nullptr);
        fx->setValue (0.0f);
        volume->setValue (0.5f);
        instance->prepareToPlay (44100.0, 256);
        const int latency = harness::reportedLatency (*instance, 163);
        EXPECT_EQ (latency, 163);

        const auto in = harness::noise (std::max (1, c.input.size()), 3000, 0.7f, 21);
        const auto out = harness::run (*instance, in, {256, 99, 1});
        instance->releaseResources();

        ASSERT_EQ (out.size(), (size_t)c.output.size());

        if (c.outcome == Outcome::carriesTheInput)
            EXPECT_EQ (harness::differencesFromDelayedInput (out, in, latency), 0u);
        else
            EXPECT_EQ (harness::energy (out, 0, 3000), 0.0);
    }
}
} // namespace

#endif
