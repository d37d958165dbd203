/*
 * Connects a plug-in object to JUCE's host interface. Construction gives the plug-in its owner,
 * initialises it, turns its used slots into host parameters and only then builds its core; after
 * that, host calls are passed straight to it. The host parameters store no values: each read or
 * write goes to the plug-in by slot number. The editor window made for the host borrows a
 * component that stays with the plug-in, and the destructor takes the plug-in down while the
 * message thread is held. A per-thread pointer remembers the last processor the factory made.
 */
#include "plugin/PluginAudioProcessor.h"

#include <map>

#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"
#include "plugin/HostThreads.h"
#include "plugin/Skorvath.h"

juce::AudioProcessor::BusesProperties PluginAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

//==============================================================================
PluginAudioProcessor::PluginAudioProcessorParameter::PluginAudioProcessorParameter (BasePlugin& owner,
                                                                                    int parameterId,
                                                                                    bool isLogic)
    : juce::AudioProcessorParameterWithID (
          juce::ParameterID ("p" + juce::String (parameterId).paddedLeft ('0', 6)),
          owner.getParameterNameForHost (parameterId))
    , plugin (owner)
    , hostIsLogic (isLogic)
{
}

float PluginAudioProcessor::PluginAudioProcessorParameter::getValue() const
{
    // The slot is JUCE's parameter index, which is set only once the parameter has been added to a
    // processor.
    return plugin.getHostParameterValue (getSlot());
}

void PluginAudioProcessor::PluginAudioProcessorParameter::setValue (float newValue)
{
    plugin.setHostParameterValue (getSlot(), newValue);
}

float PluginAudioProcessor::PluginAudioProcessorParameter::getDefaultValue() const
{
    return plugin.getHostParameterDefault (getSlot());
}

juce::String PluginAudioProcessor::PluginAudioProcessorParameter::getName (int maximumStringLength) const
{
    // A length of zero or less gives an empty name, unlike getText, which then uses a limit of its
    // own.
    return plugin.getHostParameterName (getSlot()).substring (0, juce::jmax (0, maximumStringLength));
}

juce::String PluginAudioProcessor::PluginAudioProcessorParameter::getText (float value,
                                                                           int maximumStringLength) const
{
    // The qualified call goes to JUCE's generic number text, past the plug-in's formatting.
    if (hostIsLogic)
        return juce::AudioProcessorParameter::getText (value, maximumStringLength);

    // Zero or a negative length counts as no limit given, and the text is cut at 256 characters.
    const int limit = maximumStringLength > 0 ? maximumStringLength : 256;
    return plugin.getHostParameterTextForValue (getSlot(), value).substring (0, limit);
}

float PluginAudioProcessor::PluginAudioProcessorParameter::getValueForText (const juce::String& text) const
{
    return plugin.getHostParameterValueForText (getSlot(), text);
}

bool PluginAudioProcessor::PluginAudioProcessorParameter::isMetaParameter() const
{
    return plugin.isHostParameterMeta (getSlot());
}

//==============================================================================
PluginAudioProcessor::PluginAudioProcessor()
    : juce::AudioProcessor (makeBuses())
{
    plugin.reset (Skorvath::create());
    setUpPlugin();
}

PluginAudioProcessor::PluginAudioProcessor (std::unique_ptr<BasePlugin> ownedPlugin)
    : juce::AudioProcessor (makeBuses())
    , plugin (std::move (ownedPlugin))
{
    // setUpPlugin uses the object at once, so null is not allowed.
    jassert (plugin != nullptr);
    setUpPlugin();
}

void PluginAudioProcessor::setUpPlugin()
{
    // Set first, so the owner is in place for initialise and every step after it.
    plugin->owningProcessor = this;
    plugin->initialise();

    const bool hostIsLogic = juce::PluginHostType().type == juce::PluginHostType::AppleLogic;
    auto& manager = *plugin->parameterManager;

    std::map<int, std::unique_ptr<juce::AudioProcessorParameterGroup>> groups;

    // Parameters without a group are added during this loop and the groups after it, in order of
    // position. A parameter's index therefore equals its slot only if the used slots have no gaps
    // and are laid out the same way: slot 0 without a group, slots 1 and 2 in group 0 and slot 3
    // in group 1 get the indices 0 to 3.
    for (int slot = 0; slot < plugin->getNumUsedHostSlots(); ++slot)
    {
        auto* parameter = plugin->getHostSlotParameter (slot);

        if (parameter == nullptr)
            continue;

        auto hostParameter =
            std::make_unique<PluginAudioProcessorParameter> (*plugin, parameter->getId(), hostIsLogic);
        const int position = manager.getGroupIndex (parameter->getId());

        if (position < 0)
        {
            // The processor takes ownership of the released pointer.
            addParameter (hostParameter.release());
            continue;
        }

        // The first use of a position inserts a null entry, which the test below replaces with a
        // new group.
        auto& group = groups[position];

        if (group == nullptr)
            group = std::make_unique<juce::AudioProcessorParameterGroup> (
                "g" + juce::String (position), manager.getGroup (position).name, juce::String());
        group->addChild (std::move (hostParameter));
    }

    // std::map keeps the positions in ascending order.
    for (auto& entry : groups)
        addParameterGroup (std::move (entry.second));

    plugin->createCore();
    plugin->setUp();

    // Comes last because the latency may depend on the core, which exists only after createCore.
    setLatencySamples (plugin->getLatencySamples());
}

PluginAudioProcessor::~PluginAudioProcessor()
{
    // Hosts may destroy an instance on a thread of their own while the message thread is
    // delivering one of the plug-in's pending notifications: keep the message thread out
    // until everything those notifications touch is gone, but not for ever, when the message
    // thread waits for the host's.
    const HostThreads::MessageThreadHold messageThreadHeld (HostThreads::holdLimitMilliseconds);

    if (plugin != nullptr)
    {
        // The dump is written while the plug-in and its editor are still whole.
        if (plugin->alwaysKeepDumpFile() || BasePlugin::isHostDumpMode())
            plugin->saveDumpFile();

        // The editor is made for this plug-in object, so it goes before it.
        plugin->deleteEditor();
        // Reset here and not left to the member's own destruction, which would run after the
        // destructor's body, when the message thread is no longer held.
        plugin.reset();
    }
}

const juce::String PluginAudioProcessor::getName() const
{
    return plugin->getProductName();
}

void PluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The plug-in takes the block size first and the sample rate second, the reverse of JUCE's
    // order.
    plugin->prepare (maximumExpectedSamplesPerBlock, sampleRate);
}

void PluginAudioProcessor::releaseResources()
{
    plugin->release();
}

void PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    plugin->process (buffer, midi, false);
}

void PluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A bypassed block still goes through the plug-in; the last argument tells it so.
    plugin->process (buffer, midi, true);
}

bool PluginAudioProcessor::producesMidi() const
{
    return plugin->producesMidi();
}

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    // Must come before the next line, which reads the plug-in's editor. The wrapper gets a plain
    // pointer and copes with null.
    plugin->internalCreateBasePluginEditor();
    return new AudioProcessorEditorWrapper (*this, plugin->editor.get());
}

void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    plugin->getStateChunk (destData);
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    plugin->setStateChunk (data, sizeInBytes);
}

juce::int32
PluginAudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                      const juce::AudioChannelSet& mainOutputLayout,
                                                      bool idForAudioSuite) const
{
    return plugin->getAAXPluginIDForMainBusConfig (mainInputLayout, mainOutputLayout, idForAudioSuite);
}

int PluginAudioProcessor::getDefaultAAXPluginID (const juce::AudioChannelSet& mainInputLayout,
                                                 const juce::AudioChannelSet& mainOutputLayout,
                                                 bool idForAudioSuite) const
{
    // The qualified call reaches JUCE's version directly. A virtual call would land in the
    // override above and go back to the plug-in, without end if the plug-in is asking for its
    // fallback.
    return juce::AudioProcessor::getAAXPluginIDForMainBusConfig (mainInputLayout, mainOutputLayout,
                                                                 idForAudioSuite);
}

bool PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return plugin->isBusesLayoutSupported (layouts);
}

//==============================================================================
AudioProcessorEditorWrapper::AudioProcessorEditorWrapper (juce::AudioProcessor& owner,
                                                          PluginEditor* pluginEditor)
    : juce::AudioProcessorEditor (owner)
    , editor (pluginEditor)
{
    if (editor != nullptr)
    {
        // The skin is loaded before the component is shown and measured.
        editor->loadPendingSkinNow();
        addAndMakeVisible (editor->getEditorComponent());
        // Adding a child does not report its bounds, so the window takes its first size by this
        // direct call.
        childBoundsChanged (&editor->getEditorComponent());
    }
}

AudioProcessorEditorWrapper::~AudioProcessorEditorWrapper()
{
    if (editor != nullptr)
    {
        // Hidden and detached but not deleted: the component belongs to the plug-in, and a later
        // window can add it again.
        editor->getEditorComponent().setVisible (false);
        removeChildComponent (&editor->getEditorComponent());
    }
}

void AudioProcessorEditorWrapper::paint (juce::Graphics& g)
{
    // Black shows wherever the component does not cover the window, or all over it when there is
    // no editor.
    g.fillAll (juce::Colour (0xff000000));
}

void AudioProcessorEditorWrapper::childBoundsChanged (juce::Component*)
{
    if (editor == nullptr)
        return;

    const auto& component = editor->getEditorComponent();
    const auto scale = editor->getHostWindowScale();
    // A component of 901 by 600 at scale 2 gives a window of 450 by 300, as fractions are cut off.
    // JUCE calls this again whenever the component is moved or resized.
    setSize ((int)((float)component.getWidth() / scale), (int)((float)component.getHeight() / scale));
}

//==============================================================================
namespace
{
// One pointer per thread, so instances made at the same time on different threads do not mix. It
// owns nothing and is not cleared when the processor is deleted, so it holds good only for that
// processor's lifetime.
thread_local PluginAudioProcessor* lastMadeOnThisThread = nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Cleared first, so that if construction throws, the thread is left with null and not with an
    // earlier processor.
    lastMadeOnThisThread = nullptr;
    auto* processor = new PluginAudioProcessor();
    lastMadeOnThisThread = processor;
    return processor;
}

PluginAudioProcessor* lastPluginFilterMadeOnThisThread() noexcept
{
    return lastMadeOnThisThread;
}
