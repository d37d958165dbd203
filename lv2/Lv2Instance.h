#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>

#include "parameters/HostRange.h"

class PluginAudioProcessor;

/** JUCE's LV2 entry, built into the bundle under other names: ours wraps it. */
extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

/** One instance of the bundle's LV2 plug-in: JUCE's LV2 instance of the processor, with a
    control port of our own for each host parameter after JUCE's ports.

    LV2 hosts show, store and automate control ports, with the real range, unit and
    choices the bundle gives each; they read nothing of JUCE's patch properties at load.
    A port's value reaches the parameter when the host changes it; the parameter's own
    changes (the editor's knobs, presets, states) are told to the host by the editor's side
    (Lv2Ui), the only side LV2 lets write a control input. */
class Lv2Instance : private juce::AudioProcessorListener
{
public:
    static constexpr uint32_t valueChanged = 1, gestureBegan = 2, gestureEnded = 4;

    Lv2Instance (LV2_Handle juceInstance, PluginAudioProcessor& processor);
    ~Lv2Instance() override;

    /** The LV2 index of the first control port: JUCE's ports come first (audio inputs and
        outputs, then five ports of its own). */
    static uint32_t firstControlPort (const juce::AudioProcessor& processor);

    LV2_Handle getJuceInstance() const noexcept { return juceInstance; }
    PluginAudioProcessor& getProcessor() const noexcept { return processor; }
    int getNumControls() const noexcept { return (int)ranges.size(); }
    uint32_t getControlPortIndex (int control) const noexcept { return controlPortBase + (uint32_t)control; }

    void connect (uint32_t port, void* data);
    /** Audio thread: the host's new port values go to the parameters, then JUCE's block. */
    void run (uint32_t frames);
    /** At the next block, as at the first, ports that stand at their defaults are no choice
        of the host's: they may be older than the state the plug-in just took. */
    void takeBaselineAtNextBlock() noexcept { baseline.store (Baseline::keepDefaults); }

    /** What happened to each parameter since the last call (bits above), cleared. Any
        thread. */
    uint32_t takeChanges (int control) noexcept;
    void markAllChanged() noexcept;
    /** The value the control's port shows for the parameter's current value. */
    float getPortValue (int control) const;
    /** Tells that the editor's side gave the host this value for the port: when the host
        passes it back, it is no change of the host's own. */
    void noteValueWritten (int control, float value) noexcept;
    /** When the control's port holds a value of the host's own that no block has taken yet
        (the transport stopped, a state's first block to come), the parameter takes it now, so
        that the editor's side does not write the older value over it. UI thread. */
    void takeHostChoice (int control) noexcept;

    const LV2_Descriptor& juce() const noexcept { return *juce_lv2_descriptor (0); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void mark (int index, uint32_t bits) noexcept;

    LV2_Handle juceInstance;
    PluginAudioProcessor& processor;
    const uint32_t controlPortBase;
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<HostRange> ranges;
    std::vector<float*> ports;
    std::unique_ptr<std::atomic<float>[]> lastSeen;
    // The last few values the editor's side wrote for each control, which the host passes
    // back one block or more later, by then perhaps after newer ones.
    static constexpr size_t writtenKept = 4;
    /** A port's value taken as the host's choice unless it is the editor's write coming
        back, or (keepDefaults) a default before a state's first block. */
    void takePortValue (size_t control, float value, bool keepDefaults) noexcept;
    bool wasWritten (size_t control, float value) const noexcept;
    bool isNear (size_t control, double a, double b) const noexcept;
    void forgetWritten (size_t control) noexcept;
    std::unique_ptr<std::atomic<float>[]> written;
    std::unique_ptr<std::atomic<uint32_t>[]> nextWritten;
    std::unique_ptr<std::atomic<uint32_t>[]> changes;
    std::vector<float> defaults;

    // At the first block, and the first after a state, only the ports the host moved off
    // their defaults are its choice (a value it was started with, a session's, one it set
    // since); the rest may be older than the state it set (a session saved before the bundle
    // had ports, which gives them their defaults).
    enum class Baseline
    {
        none,
        keepDefaults
    };
    std::atomic<Baseline> baseline{Baseline::keepDefaults};

    JUCE_DECLARE_NON_COPYABLE (Lv2Instance)
};
