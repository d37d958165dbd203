#include "plugin/BasePlugin.h"

#include "dsp/BasePluginCore.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/HostThreads.h"
#include "plugin/PluginAudioProcessor.h"

namespace
{
EnumParameter* asEnum (Parameter* p)
{
    return dynamic_cast<EnumParameter*> (p);
}
} // namespace

//==============================================================================
BasePlugin::BasePlugin (ParameterManager* manager)
    : parameterManager (manager)
    , pluginFile (juce::File::getSpecialLocation (juce::File::currentApplicationFile))
{
    sampleRateContext.update (44100.0);
    editorStateApplier.callback = [this] { applyPendingEditorState(); };

    if (parameterManager == nullptr)
        return;

    parameterManager->getUpdatePoller().attach (latencyAnnouncer);
    parameterManager->getUpdatePoller().attach (allValuesAnnouncer);
    parameterManager->getUpdatePoller().attach (hostValueAnnouncer);
    parameterManager->loadDefinitions();

    processingQuality = asEnum (parameterManager->getParameterByName ("Processing Quality"));

    if (processingQuality != nullptr)
    {
        std::unique_ptr<Parameter> realtime (
            processingQuality->clone (realtimeQualityId, "Real-time Processing Quality"));
        std::unique_ptr<Parameter> offlineCopy (
            processingQuality->clone (offlineQualityId, "Offline Processing Quality"));

        auto* realtimeEnum = asEnum (realtime.get());
        auto* offlineEnum = asEnum (offlineCopy.get());

        // The manager deletes a refused newcomer, so the pointers are kept only on success.
        if (parameterManager->addParameter (realtime.release()))
            realtimeQuality = realtimeEnum;

        if (parameterManager->addParameter (offlineCopy.release()))
            offlineQuality = offlineEnum;
    }
}

BasePlugin::~BasePlugin()
{
    if (tempFolder != juce::File() && tempFolder.isDirectory())
        tempFolder.deleteRecursively (false);

    developerLogger.reset();

    hostSlots.clearAll();

    editor.reset();
    releaseContentTypes();
    parameterManager.reset();
}

//==============================================================================
void BasePlugin::initialise()
{
    initialiseFolders();

    if (isDeveloperMode())
        openDeveloperLog();

    if (parameterManager != nullptr)
        parameterManager->addListenerToAll (this);

    if (hasPresets())
        initialiseContentTypes();

    fillHostSlots (getHostParameterRanges());

    initialiseMidiCcMap();
}

void BasePlugin::setUp()
{
    // The core gets every value once, before anything can process: no lock needed.
    if (auto* core = getCore())
        core->syncAllParameters();

    internalCreateBasePluginEditor();

    applyDefaultState();
    applySettingsFile();

    if (parameterManager != nullptr)
        parameterManager->storeDefaultValues();

    for (int type = 0; type < getNumContentTypes(); ++type)
        takeLoadedPresetSnapshot (type);

    if (alwaysKeepDumpFile() || isHostDumpMode())
        loadDumpFile();

    announceAllHostValues();
}

void BasePlugin::internalCreateBasePluginEditor()
{
    if (editor != nullptr)
        return;

    // Components belong to the message thread: a host that builds the instance on a thread of
    // its own keeps the message thread out until the editor and what it posted are in place,
    // but never for ever: a message thread that waits for this thread would never let go.
    const HostThreads::MessageThreadHold messageThreadHeld (HostThreads::holdLimitMilliseconds);
    editor.reset (createEditor());

    if (editor == nullptr)
        return;

    editor->hostNotifier = [this] { updateHostDisplay(); };
    editor->initSkin();
    // The editor's refresh timer runs while it is shown; started here only for an editor that
    // already is.
    editor->startTimerWhileShown();
}

void BasePlugin::deleteEditor()
{
    if (editor == nullptr)
        return;

    editor->stopRefreshing();
    editor.reset();
}

//==============================================================================
// The content types, the state document and the MIDI CC map hooks live in
// BasePluginPresets.cpp and BasePluginState.cpp, the folders in BasePluginFolders.cpp and the
// host parameter slots in BasePluginHostSlots.cpp.

bool BasePlugin::isHostDumpMode()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName() == "host.exe";
}

//==============================================================================
void BasePlugin::parameterValueChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (parameter == processingQuality || parameter->affectsLatency())
    {
        announceLatency();
    }
    else if (parameter->getId() == realtimeQualityId && processingQuality != nullptr)
    {
        applyQualityRule();
    }

    tellHostParameterChanged (parameter);
}

void BasePlugin::announceLatency()
{
    if (owningProcessor == nullptr)
        return;

    if (latencyAnnouncer.isMessageThread())
        owningProcessor->setLatencySamples (getLatencySamples());
    else
        latencyAnnouncer.triggerFromAnyThread();
}

void BasePlugin::applyQualityRule()
{
    if (processingQuality == nullptr)
        return;

    auto* source = offline.load() != 0 ? offlineQuality : realtimeQuality;

    if (source != nullptr)
        processingQuality->setValueFrom (*source, true);
}

juce::String BasePlugin::getContentTypeName (int) const
{
    return getPresetsContentName();
}

int BasePlugin::getContentTypeIndex (const juce::String& name) const
{
    return name == getPresetsContentName() ? 0 : -1;
}

bool BasePlugin::acceptsHostParameter (int, Parameter*, bool)
{
    return false;
}

bool BasePlugin::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout&) const
{
    return true;
}

int BasePlugin::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                                const juce::AudioChannelSet& mainOutput,
                                                bool idForAudioSuite) const
{
    if (owningProcessor != nullptr)
        return owningProcessor->getDefaultAAXPluginID (mainInput, mainOutput, idForAudioSuite);

    return 0;
}

void BasePlugin::prepareCore (bool, bool)
{
}
void BasePlugin::processCore (BlockInfo&)
{
}

PluginEditor* BasePlugin::createEditor()
{
    return createBasePluginEditor (*this);
}

juce::String BasePlugin::getParameterNameForHost (int id) const
{
    return parameterManager != nullptr ? parameterManager->getParameterName (id) : juce::String();
}

juce::String BasePlugin::getArchiveFileExtension() const
{
    return "." + getShortCode().toLowerCase() + "zip";
}

//==============================================================================
void BasePlugin::updateHostDisplay()
{
    if (owningProcessor == nullptr)
        return;

    // JUCE's VST3 controller takes this on the host's own thread only: from the bundle's own
    // message thread (no host event loop yet, so no editor attached) it would walk the
    // controller's parameters while the host sets them up or takes them down on its thread.
    // Nothing of it is lost to a VST3 host: the parameter names never change, there is one
    // program, and the latency is told through setLatencySamples whenever it moves.
    if (owningProcessor->wrapperType == juce::AudioProcessor::wrapperType_VST3 &&
        HostThreads::isOwnMessageThread())
        return;

    owningProcessor->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                                            .withLatencyChanged (true)
                                            .withParameterInfoChanged (true)
                                            .withProgramChanged (true));
}

juce::String BasePlugin::getPluginFormatName() const
{
    if (owningProcessor == nullptr)
        return juce::AudioProcessor::getWrapperTypeDescription (juce::AudioProcessor::wrapperType_Undefined);

    return juce::AudioProcessor::getWrapperTypeDescription (owningProcessor->wrapperType);
}

juce::String BasePlugin::getOperatingSystemName()
{
    return "Linux";
}

juce::String BasePlugin::getProcessorArchitectureName()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

juce::String BasePlugin::getBuildInfoText() const
{
    const auto branch = getBranch();
    const auto fullVersion = getFullVersion();
    const auto version = (branch.contains ("release") && fullVersion.isNotEmpty()) ? fullVersion : branch;

    return juce::StringArray{getPluginFormatName(), getPlatform(), version, getBuildDate(), getBuildId()}
        .joinIntoString (" | ");
}

//==============================================================================
void BasePlugin::prepare (int maximumBlockSize, double sampleRate)
{
    const auto previousBlockSize = blockSize;
    blockSize = maximumBlockSize;

    const bool rateChanged = sampleRateContext.update (sampleRate);
    const bool sampleRateChanged = rateChanged || !preparedOnce;
    preparedOnce = true;

    offline.exchange (owningProcessor != nullptr && owningProcessor->isNonRealtime() ? 1 : 0);
    prepared.exchange (1);

    applyQualityRule();

    prepareCore (sampleRateChanged, maximumBlockSize != previousBlockSize);

    if (owningProcessor != nullptr)
        owningProcessor->setLatencySamples (getLatencySamples());
}

void BasePlugin::release()
{
    {
        const juce::ScopedLock held (announcementLock);
        prepared.exchange (0);
    }

    releaseCore();
}

void BasePlugin::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    if (!bypassed && owningProcessor != nullptr)
    {
        const int nowOffline = owningProcessor->isNonRealtime() ? 1 : 0;

        if (nowOffline != offline.load())
        {
            offline.exchange (nowOffline);
            applyQualityRule();
        }
    }

    blockInfo.buffer = &buffer;
    blockInfo.midi = &midi;
    blockInfo.numInputChannels =
        owningProcessor != nullptr ? owningProcessor->getTotalNumInputChannels() : buffer.getNumChannels();
    blockInfo.numOutputChannels =
        owningProcessor != nullptr ? owningProcessor->getTotalNumOutputChannels() : buffer.getNumChannels();
    blockInfo.playHead = owningProcessor != nullptr ? owningProcessor->getPlayHead() : nullptr;
    blockInfo.bypassed = bypassed;

    // Changes made inside (a MIDI controller's) are told to the host once more later.
    struct ProcessingThread
    {
        explicit ProcessingThread (std::atomic<juce::Thread::ThreadID>& idToSet)
            : id (idToSet)
        {
            id.store (juce::Thread::getCurrentThreadId());
        }
        ~ProcessingThread() { id.store (nullptr); }
        std::atomic<juce::Thread::ThreadID>& id;
    } processingThreadSet (processingThread);

    // Looked at before it is taken, so that a block with nothing to announce pays no locked
    // exchange.
    if (hostValuesToAnnounce.load (std::memory_order_relaxed) != 0 && hostValuesToAnnounce.exchange (0) != 0)
        allValuesAnnouncer.triggerFromAnyThread();

    juce::ScopedNoDenormals noDenormals;
    processCore (blockInfo);
}

//==============================================================================
void BasePlugin::notifyContentChanged (int contentType)
{
    contentChangeNotificator.raise (contentType);
}

void BasePlugin::ContentChangeNotificator::raise (int contentType)
{
    if (contentType < 0 || contentType >= numTypes)
        return;

    flags[contentType].exchange (1);
    triggerAsyncUpdate();
}

void BasePlugin::ContentChangeNotificator::handleAsyncUpdate()
{
    for (int type = 0; type < numTypes; ++type)
        if (flags[type].exchange (0) == 1 && plugin.contentChangedCallback)
            plugin.contentChangedCallback (type);
}
