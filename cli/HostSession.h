#pragma once

#include <functional>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "cli/HostOptions.h"

class BasePlugin;

/** One plug-in instance driven the way a host drives it: created through the factory,
    given buses, prepared, fed blocks of audio and MIDI, automated and asked for state. */
class HostSession
{
public:
    HostSession();
    ~HostSession();

    juce::AudioProcessor& getProcessor() { return *processor; }
    BasePlugin* getPlugin() const;

    /** Applies --state, --preset, --set and --quality in that order. Empty on success. */
    juce::String applyOptions (const HostOptions& options);

    juce::String loadPreset (const juce::String& nameOrFile);
    /** Sets a host parameter from its display text, or from a host value 0..1. */
    juce::String setParameter (const juce::String& name, const juce::String& value, bool normalised)
    {
        return setParameter (*processor, name, value, normalised);
    }

    static juce::String setParameter (juce::AudioProcessor& processor, const juce::String& name,
                                      const juce::String& value, bool normalised);

    /** The host parameter of that name, ignoring letter case, or null. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor,
                                                         const juce::String& name);

    /** The plug-in object behind a processor that the factory made, or null. */
    static BasePlugin* pluginOf (juce::AudioProcessor& processor);
    juce::String setQuality (const juce::String& qualityText, bool offline);

    juce::String saveState (const juce::File& file);
    juce::String loadState (const juce::File& file);

    juce::String listParameters() const;
    juce::String listPresets() const;

    struct RenderResult
    {
        juce::String error;
        int latencySamples = 0;
        juce::int64 samplesWritten = 0;
        double sampleRate = 0.0;
        int inputChannels = 0, outputChannels = 0;
    };

    /** Renders options.input (or the built-in signal) into options.output. */
    RenderResult render (const HostOptions& options, std::function<void (double)> progress = {});

    /** The built-in test signal: a few seconds of plucked notes, a kick and hats, stereo. */
    static juce::AudioBuffer<float> makeTestSignal (double sampleRate);

    static constexpr double testSignalRate = 48000.0;

private:
    std::unique_ptr<juce::AudioProcessor> processor;
};
