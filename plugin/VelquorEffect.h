#pragma once

#include <atomic>
#include <limits>
#include <memory>

#include "plugin/BasePlugin.h"

class VelquorEffectCore;

/** Walks one block's MIDI in sample order and carries events that lie at or past the
    block's end into the next block. Audio thread, apart from reserve and reset. */
class MidiEventBuffer
{
public:
    MidiEventBuffer();

    /** Reserves storage so that ordinary blocks never allocate on the audio thread. */
    void reserve (size_t numBytes);
    /** Drops every event, the carried ones too. */
    void reset();
    /** Adds the host's events of a block; those before its start count as at its start. */
    void addEvents (const juce::MidiBuffer& midi);
    /** True when the next event sits at position; then out holds it. Positions must be
        asked in rising order. The event's bytes stay in the buffer until endBlock, so
        nothing is copied. */
    bool nextEventAt (juce::MidiMessageMetadata& out, int position);
    /** The position of the next event not yet taken, or noEvent when none is left. */
    int nextEventPosition();
    static constexpr int noEvent = std::numeric_limits<int>::max();
    /** Keeps the events at or past numSamples, moved to the next block's time. */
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

/** The framework's layer for audio effects: owns the DSP core, decides the accepted bus
    layouts and splits every block at the positions that carry MIDI, so controllers move
    their parameters exactly at their sample. */
class VelquorEffect : public BasePlugin
{
public:
    /** Takes ownership of the manager, as BasePlugin does. */
    explicit VelquorEffect (ParameterManager* manager);
    ~VelquorEffect() override;

    /** Hands the value to the core under the plug-in lock, then to the host. Any thread. */
    void parameterValueChanged (Parameter* parameter) override;
    /** Mono or stereo in to stereo out, and mono to mono when supportsMonoOutput(). */
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const override;
    bool hasPresets() const override { return true; }
    /** Makes the core through createEffectCore(). */
    void createCore() override;
    void prepareCore (bool sampleRateChanged, bool blockSizeChanged) override;
    /** Audio thread: the block in stretches between MIDI events, each controller applied
        at its sample, the host's tempo taken first when wanted. */
    void processCore (BlockInfo& block) override;
    BasePluginCore* getCore() const override { return core.get(); }
    /** The effect editor: meters and the docked preset browser. */
    PluginEditor* createEditor() override;

    virtual bool supportsMonoOutput() const { return true; }
    /** The product's core; the plug-in owns it. The default one leaves the audio alone. */
    virtual BasePluginCore* createEffectCore();
    /** Whether the core is given the host's tempo, and while playing its position, with
        every block. */
    virtual bool wantsHostTempo() const { return false; }
    /** Audio thread, when the host's tempo changed. */
    virtual void tempoChanged (float newTempo, float oldTempo) {}

    /** Audio thread: runs the core over the samples gathered since the last MIDI event. */
    void processPendingSamples (bool bypassed);

    /** The host's last tempo, in beats per minute; 120 until one arrives. */
    float getTempo() const noexcept { return tempo.load(); }

    /** Bytes each MIDI buffer holds before it has to grow. */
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
