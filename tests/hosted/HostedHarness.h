#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "support/BlockRender.h"
#include "support/HostedPlugin.h"

// Driving a hosted instance with whole signals, block by block, as a host does.
namespace harness
{
using Signal = std::vector<std::vector<float>>; // one vector per channel

inline Signal noise (int channels, size_t length, float level, int seed)
{
    juce::Random random (seed);
    Signal s ((size_t)channels, std::vector<float> (length));

    for (auto& channel : s)
        for (auto& x : channel)
            x = level * (2.0f * random.nextFloat() - 1.0f);

    return s;
}

inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Output samples that differ, in any bit, from the input delayed by the latency; an
// output channel past the input's last reads the last (a mono input feeds both sides).
// With a mask, only the samples it marks count.
inline size_t differencesFromDelayedInput (const Signal& out, const Signal& in, int latency,
                                           const std::vector<bool>* only = nullptr)
{
    size_t differences = 0;

    for (size_t c = 0; c < out.size(); ++c)
    {
        const auto& source = in[std::min (c, in.size() - 1)];

        for (size_t s = 0; s < out[c].size(); ++s)
        {
            if (only != nullptr && !(*only)[s])
                continue;

            const float want = s >= (size_t)latency ? source[s - (size_t)latency] : 0.0f;

            if (!sameBits (out[c][s], want))
                ++differences;
        }
    }

    return differences;
}

// Selects a processing quality the way a saved song does: through the plug-in's own
// state document, for real-time and offline rendering alike.
inline bool setQuality (juce::AudioPluginInstance& instance, const juce::String& name)
{
    auto state = hosted::vst3PluginState (instance);

    if (state == nullptr)
        return false;

    for (auto* which : {"Real-time Processing Quality", "Offline Processing Quality"})
    {
        auto* element = hosted::parameterElement (*state, which, "ProcessingQuality");

        if (element == nullptr)
            return false;

        element->setAttribute ("value", name);
    }

    hosted::setVst3PluginChunk (instance, hosted::encodeState (*state));
    const auto after = hosted::vst3PluginState (instance);
    return after != nullptr &&
           hosted::valueInState (*after, "Real-time Processing Quality", "ProcessingQuality") == name;
}

enum class Bypass
{
    off,
    processBlockBypassed, // the host's bypassed-block call
    hostParameter,        // the bypass parameter the format adds
    everyThirdBlock       // processBlockBypassed now and then, processBlock otherwise
};

// Runs the input through the prepared instance in blocks of the given lengths, used in
// turn; returns what the output buses carried, and marks the samples of bypassed blocks.
inline Signal run (juce::AudioPluginInstance& instance, const Signal& in, const std::vector<int>& lengths,
                   Bypass bypass = Bypass::off, std::vector<bool>* bypassedSamples = nullptr)
{
    const size_t length = in.empty() ? 0 : in[0].size();
    juce::AudioBuffer<float> input ((int)in.size(), (int)length);
    for (size_t c = 0; c < in.size(); ++c)
        input.copyFrom ((int)c, 0, in[c].data(), (int)length);

    if (bypass == Bypass::hostParameter && instance.getBypassParameter() != nullptr)
        instance.getBypassParameter()->setValue (1.0f);

    BlockRender render;
    render.blockLengths = lengths;
    // Channels past the inputs hold what the host left there.
    render.spareChannelValue = 0.25f;
    render.call = [&] (juce::AudioProcessor&, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, int k)
    {
        const int n = block.getNumSamples();
        // Controller events inside the block, as a host sends them: the plug-in splits
        // its processing where they sit. Controller 85 is mapped to nothing.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 85, k % 128), n / 3);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), n / 2);
        const bool bypassed = bypass == Bypass::processBlockBypassed || bypass == Bypass::hostParameter ||
                              (bypass == Bypass::everyThirdBlock && k % 3 == 1);

        if (bypass == Bypass::processBlockBypassed || (bypass == Bypass::everyThirdBlock && k % 3 == 1))
            instance.processBlockBypassed (block, midi);
        else
            instance.processBlock (block, midi);

        if (bypassedSamples != nullptr)
            bypassedSamples->insert (bypassedSamples->end(), (size_t)n, bypassed);
    };

    const auto output = render.run (instance, input);
    Signal out ((size_t)output.getNumChannels(), std::vector<float> (length));
    for (int c = 0; c < output.getNumChannels(); ++c)
        std::copy (output.getReadPointer (c), output.getReadPointer (c) + length, out[(size_t)c].begin());

    return out;
}

// On Linux the bundle runs a message thread of its own, so a latency change reaches the
// host's instance through two message queues, a little later: wait for the value
// expected, and give what is reported in the end.
inline int reportedLatency (juce::AudioPluginInstance& instance, int expected)
{
    for (int i = 0; i < 400 && instance.getLatencySamples() != expected; ++i)
    {
        hosted::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }

    return instance.getLatencySamples();
}

inline bool allFinite (const Signal& s)
{
    for (const auto& channel : s)
        for (auto x : channel)
            if (!std::isfinite (x))
                return false;

    return true;
}

inline double energy (const Signal& s, size_t from, size_t to)
{
    double sum = 0.0;

    for (const auto& channel : s)
        for (size_t i = from; i < std::min (to, channel.size()); ++i)
            sum += (double)channel[i] * channel[i];

    return sum;
}
} // namespace harness
