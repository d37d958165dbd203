#include <benchmark/benchmark.h>

#include "BenchSignals.h"

#include "dsp/VelquorEffectCore.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/Skorvath.h"

#include <vector>

// The plug-in object as a host's wrapper drives it, without the host: one second of stereo
// noise at 48 kHz in blocks of 512 or 64 from the state a new instance starts with, an empty
// MIDI buffer with every block. Beside the core's own benchmark this shows what the plug-in
// object adds per block; with a core that leaves the audio alone, its own work is all there is.
namespace
{
// Base folders of the run's own, so that a new instance reads and writes nothing of the user's.
struct BenchFolders
{
    BenchFolders()
    {
        BasePlugin::setBaseFolderRoots (root.getChildFile ("user"), root.getChildFile ("shared"));
    }

    ~BenchFolders()
    {
        BasePlugin::setBaseFolderRoots ({}, {});
        root.deleteRecursively();
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("skorvath-bench-" + juce::Uuid().toString());
};

// The product with the framework's default core in place of its DSP.
class WithoutDsp : public Skorvath
{
public:
    BasePluginCore* createEffectCore() override
    {
        return new VelquorEffectCore (parameterManager.get(), sampleRateContext);
    }
};

const char* const qualityNames[] = {"Draft", "Normal", "High", "Ultra"};

std::unique_ptr<juce::XmlElement> stateOf (PluginAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
}

juce::XmlElement* qualityElement (juce::XmlElement& state, const char* which)
{
    if (auto* part = state.getChildByName ("ProcessingQuality"))
        if (auto* preset = part->getChildByName ("Preset"))
            if (auto* values = preset->getChildByName ("Parameters"))
                return values->getChildByAttribute ("name", which);
    return nullptr;
}

// The quality for real-time and offline rendering, set through the state as a saved song
// sets it; false when the state does not take it.
bool setQuality (PluginAudioProcessor& processor, int quality)
{
    auto state = stateOf (processor);
    if (state == nullptr)
        return false;
    for (auto* which : {"Real-time Processing Quality", "Offline Processing Quality"})
    {
        auto* element = qualityElement (*state, which);
        if (element == nullptr)
            return false;
        element->setAttribute ("value", qualityNames[quality]);
    }
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*state, changed);
    processor.setStateInformation (changed.getData(), (int)changed.getSize());

    const auto after = stateOf (processor);
    auto* realTime = after != nullptr ? qualityElement (*after, "Real-time Processing Quality") : nullptr;
    return realTime != nullptr && realTime->getStringAttribute ("value") == qualityNames[quality];
}

template <typename Product> void effectLayerOneSecond (benchmark::State& state)
{
    // The instance builds its editor's model with it, so it needs the message thread's set-up.
    const juce::ScopedJuceInitialiser_GUI gui;
    const BenchFolders folders;
    const juce::ScopedNoDenormals noDenormals; // as a host's audio thread runs
    const int quality = (int)state.range (0);
    const int block = (int)state.range (1);
    const double rate = 48000.0;

    auto processor = std::make_unique<PluginAudioProcessor> (std::make_unique<Product>());
    if (!setQuality (*processor, quality))
    {
        state.SkipWithError ("the state did not take the quality");
        return;
    }
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);

    const int total = (int)rate;
    const StereoNoise source (total, 25);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int i = 0; i < total; i += block)
        {
            const int n = std::min (block, total - i);
            if (n != buffer.getNumSamples())
                buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, source.left.data() + i, n);
            buffer.copyFrom (1, 0, source.right.data() + i, n);
            processor->processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    processor->releaseResources();
    // 1 s of audio per iteration: the real-time factor is 1 / (seconds per iteration).
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_TEMPLATE (effectLayerOneSecond, Skorvath)
    ->ArgsProduct ({{0, 1, 2, 3}, {512, 64}})
    ->ArgNames ({"quality", "block"})
    ->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (effectLayerOneSecond, WithoutDsp)
    ->ArgsProduct ({{0}, {512, 64}})
    ->ArgNames ({"quality", "block"})
    ->Unit (benchmark::kMillisecond);
