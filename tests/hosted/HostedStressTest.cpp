#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HostedHarness.h"
#include "support/HostedPlugin.h"

#if defined(SKORVATH_VST3_BUNDLE)

namespace
{
// A host's working state chunk with both processing qualities set: every instance that
// gets it changes them, and each change is delivered later, on the bundle's own message
// thread, to whatever listens to the qualities there.
juce::MemoryBlock stateWithQuality (const juce::XmlElement& state, const char* quality)
{
    juce::XmlElement changed (state);

    for (auto* which : {"Real-time Processing Quality", "Offline Processing Quality"})
        if (auto* element = hosted::parameterElement (changed, which, "ProcessingQuality"))
            element->setAttribute ("value", quality);

    return hosted::encodeState (changed);
}
} // namespace

// A host makes and drops instances on its own thread while their audio threads play and
// automate them, and the bundle's own message thread delivers the instances' notifications:
// a notification must never reach a VST3 edit controller that the host is still setting up or
// already tearing down. Each instance gets a state that changes its processing qualities (whose
// changes its editor hears later, on the bundle's message thread) and is destroyed right
// after, so deliveries keep crossing set-ups and tear-downs.
TEST (HostedStress, Vst3InstancesComeAndGoWhileTheirAudioThreadsPlayAndAutomate)
{
    hosted::TemporaryHome home;

    juce::String error;
    std::unique_ptr<juce::XmlElement> state;
    {
        auto first = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
        ASSERT_NE (first, nullptr) << error;
        state = hosted::vst3PluginState (*first);
    }
    ASSERT_NE (state, nullptr);
    const juce::MemoryBlock chunks[] = {stateWithQuality (*state, "Draft"),
                                        stateWithQuality (*state, "Ultra"),
                                        stateWithQuality (*state, "High")};

    // One instance with the audio thread that plays it.
    struct Player
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::atomic<bool> stop{false};
        std::thread audio;

        void start (int seed)
        {
            instance->prepareToPlay (44100.0, 128);
            stop = false;
            audio = std::thread (
                [this, seed]
                {
                    const auto parameters = hosted::productParameters (*instance);
                    juce::AudioBuffer<float> buffer (2, 128);
                    juce::MidiBuffer midi;

                    for (int block = 0; !stop.load(); ++block)
                    {
                        if (!parameters.isEmpty())
                            parameters[(block + seed) % parameters.size()]->setValueNotifyingHost (
                                (float)((block + seed) % 5) / 4.0f);
                        buffer.clear();
                        instance->processBlock (buffer, midi);
                    }
                });
        }

        void finish()
        {
            stop = true;
            if (audio.joinable())
                audio.join();
            if (instance != nullptr)
                instance->releaseResources();
        }
    };

    constexpr int players = 6;
    constexpr int rounds = 15;
    Player playing[players];

    for (int round = 0; round < rounds; ++round)
    {
        for (int p = 0; p < players; ++p)
        {
            auto& player = playing[p];

            if (player.instance != nullptr)
            {
                player.finish();
                // The state changes the qualities; the instance goes before their
                // notifications have been delivered.
                hosted::setVst3PluginChunk (*player.instance, chunks[(p + round) % 3]);
                player.instance.reset();
            }

            player.instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
            ASSERT_NE (player.instance, nullptr) << error;
            hosted::setVst3PluginChunk (*player.instance, chunks[(p + round + 1) % 3]);
            player.start (p + round);
            hosted::dispatchPendingMessages();
        }
    }

    for (auto& player : playing)
    {
        player.finish();
        player.instance.reset();
    }
}

#endif
