#pragma once

#include <atomic>
#include <memory>

#include "plugin/BasePlugin.h"

class VelquorEffectCore;

// Walks one block's MIDI in sample order and carries events that lie at or past the
// block's end into the next block.
class MidiEventBuffer
{
public:
    MidiEventBuffer();

    // Reserves storage so that ordinary blocks never allocate on the audio thread.
    void reserve (size_t numBytes);
    void reset();
    void addEvents (const juce::MidiBuffer& midi);
    // True when the next event sits at position; then out holds it. The event's
    // bytes stay in the buffer until endBlock, so nothing is copied.
    bool nextEventAt (juce::MidiMessageMetadata& out, int position);
    void endBlock (int numSamples);

private:
    void restartReading();

    juce::MidiBuffer bufferA, bufferB;
    juce::MidiBuffer* readBuffer = &bufferA;
    juce::MidiBuffer* carryBuffer = &bufferB;
    juce::MidiBufferIterator iterator;
    bool hasMore = false;
    bool peeked = false;
    int peekedPosition = -1;
    juce::MidiMessageMetadata peekedEvent;
};

// The framework's layer for audio effects: owns the DSP core, decides the accepted bus
// layouts and splits every block at the positions that carry MIDI, so controllers move
// their parameters exactly at their sample.
class VelquorEffect : public BasePlugin
{
public:
    explicit VelquorEffect (ParameterManager* manager);
    ~VelquorEffect() override;

    void parameterValueChanged (Parameter* parameter) override;
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const override;
    bool hasPresets() const override { return true; }
    void createCore() override;
    void prepareCore (bool sampleRateChanged, bool blockSizeChanged) override;
    void processCore (BlockInfo& block) override;
    BasePluginCore* getCore() const override { return core.get(); }

    virtual bool supportsMonoOutput() const { return true; }
    virtual BasePluginCore* createEffectCore();
    virtual bool wantsHostTempo() const { return false; }
    virtual void tempoChanged (float newTempo, float oldTempo) {}

    void processPendingSamples (bool bypassed);

    float getTempo() const noexcept { return tempo.load(); }

    // Bytes each MIDI buffer holds before it has to grow.
    static constexpr size_t reservedMidiBytes = 8192;

private:
    int pending = 0;
    float* channels[2]{};
    bool stereoInput = true;
    bool stereoOutput = true;
    MidiEventBuffer midiEvents;
    std::unique_ptr<BasePluginCore> core;
    VelquorEffectCore* effectCore = nullptr;
    std::atomic<float> tempo{120.0f};
};
