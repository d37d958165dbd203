#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

class BasePlugin;
class PluginEditor;

/** The host-facing processor. It holds no behaviour of its own: it owns the plug-in
    object, publishes its host slots as host parameters and forwards every host call, on
    whatever thread the host makes it. */
class PluginAudioProcessor : public juce::AudioProcessor
{
public:
    /** One host parameter per used host slot; its index in the processor's flat
        parameter list is the slot it addresses. Its string id ("p" and the parameter's
        id in six digits) keeps formats that name parameters by text (LV2) unambiguous
        and in id order. Logic is given the host's own value texts. */
    class PluginAudioProcessorParameter : public juce::AudioProcessorParameterWithID
    {
    public:
        PluginAudioProcessorParameter (BasePlugin& plugin, int parameterId, bool hostIsLogic);

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override { return {}; }
        juce::String getText (float value, int maximumStringLength) const override;
        float getValueForText (const juce::String& text) const override;
        bool isAutomatable() const override { return true; }
        bool isMetaParameter() const override;

    private:
        int getSlot() const { return getParameterIndex(); }

        BasePlugin& plugin;
        const bool hostIsLogic;
    };

    /** Creates the product's plug-in object with this processor as its owner, and sets
        it up: its parameters, host parameters, core, editor and start state. */
    PluginAudioProcessor();
    /** For a plug-in object made elsewhere (tests, other products); takes ownership. */
    explicit PluginAudioProcessor (std::unique_ptr<BasePlugin> plugin);
    /** Writes the dump file when one is kept. Hosts may call it on any thread: the message
        thread is held off until the plug-in is gone. */
    ~PluginAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override;
    /** A window around the plug-in's own editor component, which outlives it. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** JUCE's own AAX id for a layout, the framework's fallback. */
    int getDefaultAAXPluginID (const juce::AudioChannelSet& mainInputLayout,
                               const juce::AudioChannelSet& mainOutputLayout, bool idForAudioSuite) const;

    BasePlugin& getPlugin() const noexcept { return *plugin; }

private:
    static BusesProperties makeBuses();
    void setUpPlugin();

    std::unique_ptr<BasePlugin> plugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessor)
};

/** A thin window around the plug-in's persistent editor component: the host opens and
    closes it, and it takes the component's size; the component stays with the plug-in. */
class AudioProcessorEditorWrapper : public juce::AudioProcessorEditor
{
public:
    AudioProcessorEditorWrapper (juce::AudioProcessor& owner, PluginEditor* editor);
    ~AudioProcessorEditorWrapper() override;

    void paint (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component* child) override;

private:
    PluginEditor* editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorEditorWrapper)
};

/** The plug-in factory that every format and program calls: a new PluginAudioProcessor,
    owned by the caller. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

/** The processor the factory last made on the calling thread: a format entry of our own
    around JUCE's wrapper finds there the processor that the wrapper made for it. */
PluginAudioProcessor* lastPluginFilterMadeOnThisThread() noexcept;
