#include "plugin/BasePlugin.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "content/OutsideFile.h"
#include "dsp/BasePluginCore.h"
#include "editor/BasePluginEditor.h"
#include "parameters/DisplayTextReader.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/PluginAudioProcessor.h"

#ifndef SKORVATH_DEVELOPER_KEY_DIGEST
#define SKORVATH_DEVELOPER_KEY_DIGEST ""
#endif

namespace
{
const juce::String makerFolderName ("Kelvra Group");

// A folder of this user's that is really a folder: made with mode 0700 when missing; a link,
// a file or someone else's folder in its place is refused, so nothing is written through it.
bool makeOwnFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
        return false;

    struct stat info
    {
    };

    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
}

// Where per-instance folders go: the user's runtime folder when there is one, which other users
// cannot enter, else the system's temporary folder.
juce::File privateTempRoot()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory())
        return juce::File (runtime);

    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

EnumParameter* asEnum (Parameter* p)
{
    return dynamic_cast<EnumParameter*> (p);
}

// A detached copy renders or reads any value without touching the live parameter.
std::unique_ptr<Parameter> makeProbe (const Parameter& parameter)
{
    return std::unique_ptr<Parameter> (parameter.clone (parameter.getId(), parameter.getName()));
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

    for (auto& slot : hostSlots)
        slot.store (nullptr);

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

    usedHostSlots = 0;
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
}

void BasePlugin::internalCreateBasePluginEditor()
{
    if (editor != nullptr)
        return;

    // Components belong to the message thread: a host that builds the instance on a thread of
    // its own keeps the message thread out until the editor and what it posted are in place.
    const juce::MessageManagerLock messageThreadHeld;
    editor.reset (createEditor());

    if (editor == nullptr)
        return;

    editor->hostNotifier = [this] { updateHostDisplay(); };
    editor->initSkin();
    editor->startTimer (25);
}

void BasePlugin::deleteEditor()
{
    if (editor == nullptr)
        return;

    editor->stopTimer();
    editor.reset();
}

//==============================================================================
// The content types, the state document and the MIDI CC map hooks live in
// BasePluginPresets.cpp and BasePluginState.cpp.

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

void BasePlugin::LatencyAnnouncer::handleAsyncUpdate()
{
    if (plugin.owningProcessor != nullptr)
        plugin.owningProcessor->setLatencySamples (plugin.getLatencySamples());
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

BasePluginEditor* BasePlugin::createEditor()
{
    return new BasePluginEditor (*this);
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
    if (owningProcessor != nullptr)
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

    juce::ScopedNoDenormals noDenormals;
    processCore (blockInfo);
}

//==============================================================================
// Folders
namespace
{
// The system's folder below which a base folder lies, unless a program moved it (set
// once before it creates any instance; plug-in hosts never do).
struct BaseFolderRoot
{
    const juce::File::SpecialLocationType usual;
    juce::File moved;

    juce::File folderFor (const juce::String& name) const
    {
        const auto root = moved != juce::File() ? moved : juce::File::getSpecialLocation (usual);
        return root.getChildFile (makerFolderName).getChildFile (name);
    }
};

BaseFolderRoot& userRoot()
{
    static BaseFolderRoot root{juce::File::userApplicationDataDirectory, {}};
    return root;
}

BaseFolderRoot& sharedRoot()
{
    static BaseFolderRoot root{juce::File::commonApplicationDataDirectory, {}};
    return root;
}
} // namespace

void BasePlugin::setBaseFolderRoots (const juce::File& userFolderRoot, const juce::File& sharedFolderRoot)
{
    userRoot().moved = userFolderRoot;
    sharedRoot().moved = sharedFolderRoot;
}

juce::File BasePlugin::getUserDataBaseFolder (const juce::String& name) const
{
    return userRoot().folderFor (name);
}

juce::File BasePlugin::getCommonDataBaseFolder (const juce::String& name) const
{
    return sharedRoot().folderFor (name);
}

void BasePlugin::initialiseFolders()
{
    const auto productName = getProductName();

    sharedDataFolder = getCommonDataBaseFolder (productName);
    userDataFolder = getUserDataBaseFolder (productName);

    // A private folder per instance with a random name: other users must not read what is
    // exported here, nor plant a link where it goes. mkdir refuses an existing name, links included.
    tempFolder = juce::File();
    const auto tempParent = privateTempRoot().getChildFile (makerFolderName).getChildFile (productName);

    if (makeOwnFolder (tempParent.getParentDirectory()) && makeOwnFolder (tempParent))
    {
        for (int attempt = 0; attempt < 8 && tempFolder == juce::File(); ++attempt)
        {
            const auto candidate = tempParent.getChildFile (juce::Uuid().toString());

            if (::mkdir (candidate.getFullPathName().toRawUTF8(), S_IRWXU) == 0)
                tempFolder = candidate;
        }
    }

    const auto buildId = getBuildId();

    if (userDataFolder.getChildFile (buildId).isDirectory())
        userDataFolder = userDataFolder.getChildFile (buildId);

    if (sharedDataFolder.getChildFile (buildId).isDirectory())
        sharedDataFolder = sharedDataFolder.getChildFile (buildId);

    registerFolderAlias ("AppData", sharedDataFolder, false);
    registerFolderAlias ("UserData", userDataFolder, true);
    registerFolderAlias ("UserStore", getFolderByAlias ("UserData").getChildFile ("UserStore"), true);
}

bool BasePlugin::registerFolderAlias (const juce::String& alias, const juce::File& folder, bool create)
{
    if (aliasExists (alias))
        return false;

    folderAliases[alias] = folder;

    if (create && !folder.isDirectory())
        folder.createDirectory();

    return true;
}

bool BasePlugin::aliasExists (const juce::String& alias) const
{
    return folderAliases.find (alias) != folderAliases.end();
}

juce::File BasePlugin::getFolderByAlias (const juce::String& alias) const
{
    auto found = folderAliases.find (alias);
    return found != folderAliases.end() ? found->second : juce::File();
}

juce::String BasePlugin::getDeveloperKeyDigest()
{
    return SKORVATH_DEVELOPER_KEY_DIGEST;
}

bool BasePlugin::isDeveloperMode() const
{
    // Release builds never look at the key file.
    if (getBranch() == "master")
        return false;

    const auto expected = getDeveloperKeyDigest();

    if (expected.isEmpty())
        return false;

    const auto keyFile = getFolderByAlias ("UserData").getChildFile ("superpowers");

    // Compared as bytes: the file may hold anything, and only a few bytes are read.
    const auto held = OutsideFile::read (keyFile, OutsideFile::keyFile);

    return held && held.data == juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8());
}

void BasePlugin::openDeveloperLog()
{
    const auto productName = getProductName();
    const auto welcome =
        productName + " (" + getBuildId() + " | " + getBuildDate() + " | " + getBranch() + ")\n";

    auto suffix = getBranch();

    if (getFullVersion().isNotEmpty())
        suffix << "." << getFullVersion();

    suffix << ".txt";
    suffix = suffix.replace ("/", "-");

    const auto subFolder = makerFolderName + juce::File::getSeparatorString() + productName;

    developerLogger.reset (
        juce::FileLogger::createDateStampedLogger (subFolder, productName + "Log_", suffix, welcome));
}

//==============================================================================
// Host parameter slots
juce::Array<juce::Range<int>> BasePlugin::getHostParameterRanges() const
{
    juce::Array<juce::Range<int>> ranges;

    if (hasPresets())
    {
        const int count = juce::jmax (0, getNumPresetParameters());

        if (count > 0)
            ranges.add ({0, count});
    }

    return ranges;
}

void BasePlugin::fillHostSlots (const juce::Array<juce::Range<int>>& ranges)
{
    if (parameterManager == nullptr)
        return;

    for (const auto& range : ranges)
    {
        for (int id = range.getStart(); id < range.getEnd(); ++id)
        {
            auto* parameter = parameterManager->getParameterById (id);

            if (parameter == nullptr || !parameter->isAutomatable() || usedHostSlots >= maxHostSlots)
                continue;

            const int slot = usedHostSlots++;
            acceptsHostParameter (slot, parameter, false);
            assignHostSlot (slot, parameter, false);
        }
    }
}

Parameter* BasePlugin::getHostSlotParameter (int slot) const
{
    if (slot < 0 || slot >= maxHostSlots)
        return nullptr;

    return hostSlots[slot].load();
}

int BasePlugin::getHostSlotOfParameter (int id) const
{
    const juce::ScopedLock sl (idMapLock);
    auto found = slotOfId.find (id);
    return found != slotOfId.end() ? found->second : -1;
}

juce::String BasePlugin::getHostParameterName (int slot) const
{
    if (!slotIsUsed (slot))
        return {};

    if (auto* parameter = getHostSlotParameter (slot))
        return getParameterNameForHost (parameter->getId());

    return "Parameter " + juce::String (slot + 1);
}

juce::String BasePlugin::getHostParameterText (int slot) const
{
    if (!slotIsUsed (slot))
        return {};

    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->getDisplayText();

    return juce::String (storedHostValues[slot].load(), 8);
}

juce::String BasePlugin::getHostParameterTextForValue (int slot, float normalisedValue) const
{
    if (!slotIsUsed (slot))
        return {};

    auto* parameter = getHostSlotParameter (slot);

    if (parameter == nullptr)
        return juce::String (normalisedValue, 8);

    auto probe = makeProbe (*parameter);
    probe->setNormalisedValue (normalisedValue, false);
    return probe->getDisplayText();
}

float BasePlugin::getHostParameterValueForText (int slot, const juce::String& text) const
{
    if (!slotIsUsed (slot))
        return 0.0f;

    // What the host sets next: a text that reads as nothing keeps the value as it is.
    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->getNormalisedValueForDisplayText (text).value_or (parameter->getNormalisedValue());

    // An empty slot shows its stored value as a plain number.
    const auto number = DisplayTextReader::readNumberWithUnit (text, {}, false);
    return number ? juce::jlimit (0.0f, 1.0f, (float)number->value) : storedHostValues[slot].load();
}

float BasePlugin::getHostParameterValue (int slot) const
{
    if (!slotIsUsed (slot))
        return 0.0f;

    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->getNormalisedValue();

    return storedHostValues[slot].load();
}

float BasePlugin::getHostParameterDefault (int slot) const
{
    if (!slotIsUsed (slot) || parameterManager == nullptr)
        return 0.0f;

    if (auto* parameter = getHostSlotParameter (slot))
        return parameterManager->getDefaultValue (parameter->getId());

    return 0.0f;
}

bool BasePlugin::isHostParameterMeta (int slot) const
{
    if (!slotIsUsed (slot))
        return false;

    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->isMetaParameter();

    return false;
}

void BasePlugin::setHostParameterValue (int slot, float value)
{
    if (!slotIsUsed (slot))
        return;

    storedHostValues[slot].exchange (value);

    if (auto* parameter = getHostSlotParameter (slot))
    {
        hostWriting[slot].exchange (1);
        parameter->setNormalisedValue (value, true);
        hostWriting[slot].exchange (0);
    }
}

void BasePlugin::assignHostSlot (int slot, Parameter* parameter, bool notify)
{
    if (parameter == nullptr)
    {
        clearHostSlot (slot);
        return;
    }

    const int previousSlot = getHostSlotOfParameter (parameter->getId());

    if (previousSlot >= 0 && previousSlot != slot)
        clearHostSlot (previousSlot);

    if (!parameter->isAutomatable() || !slotIsUsed (slot))
        return;

    auto* current = getHostSlotParameter (slot);

    if (current == parameter)
        return;

    if (current != nullptr)
    {
        const juce::ScopedLock sl (idMapLock);
        slotOfId.erase (current->getId());
    }

    {
        const juce::ScopedLock sl (slotLock);
        hostSlots[slot].exchange (parameter);
    }

    {
        const juce::ScopedLock sl (idMapLock);
        slotOfId[parameter->getId()] = slot;
    }

    if (notify)
    {
        updateHostDisplay();
        hostSlotChanges.sendChangeMessage();
    }
}

void BasePlugin::clearHostSlot (int slot)
{
    if (!slotIsUsed (slot))
        return;

    Parameter* removed = nullptr;

    {
        const juce::ScopedLock sl (slotLock);
        removed = hostSlots[slot].exchange (nullptr);
    }

    if (removed == nullptr)
        return;

    {
        const juce::ScopedLock sl (idMapLock);
        slotOfId.erase (removed->getId());
    }

    hostSlotChanges.sendChangeMessage();
}

juce::AudioProcessorParameter* BasePlugin::getHostParameterAt (int slot) const
{
    if (owningProcessor == nullptr)
        return nullptr;

    const auto& hostParameters = owningProcessor->getParameters();
    return slot >= 0 && slot < hostParameters.size() ? hostParameters[slot] : nullptr;
}

int BasePlugin::findHostSlot (const Parameter* parameter) const noexcept
{
    const int used = juce::jmin (usedHostSlots, (int)maxHostSlots);

    for (int slot = 0; slot < used; ++slot)
        if (hostSlots[slot].load() == parameter)
            return slot;

    return -1;
}

void BasePlugin::tellHostParameterChanged (Parameter* parameter)
{
    // One look-up: a parameter that lost its slot meanwhile is not reported at all. The
    // table is searched rather than the id map, whose lock the audio thread must not take.
    const int slot = findHostSlot (parameter);

    if (slot < 0 || slot >= maxHostSlots)
        return;

    if (hostWriting[slot].load() != 0)
        return;

    auto* hostParameter = getHostParameterAt (slot);

    if (hostParameter == nullptr)
        return;

    const float value = parameter->getNormalisedValue();
    hostParameter->sendValueChangedMessageToListeners (value);

    // A change the processing made (a MIDI controller's): told once more from the message
    // thread. Other changes off it (a state a host sets on a thread of its own) are not, so
    // an old value told late never overrides a newer one.
    if (processingThread.load() == juce::Thread::getCurrentThreadId() &&
        !hostValueAnnouncer.isMessageThread())
        hostValueAnnouncer.announce (slot, value);
}

void BasePlugin::HostValueAnnouncer::announce (int slot, float value)
{
    values[slot].store (value);
    pending[slot].store (1);
    triggerFromAnyThread();
}

void BasePlugin::HostValueAnnouncer::handleAsyncUpdate()
{
    for (int slot = 0; slot < juce::jmin (plugin.usedHostSlots, (int)maxHostSlots); ++slot)
    {
        if (pending[slot].exchange (0) == 0)
            continue;

        auto* hostParameter = plugin.getHostParameterAt (slot);
        auto* parameter = plugin.getHostSlotParameter (slot);

        if (hostParameter == nullptr || parameter == nullptr)
            continue;

        // A gesture of the user's own (a drag in the editor) is not cut short by one of ours.
        const bool ownGesture = !parameter->isInGesture();

        if (ownGesture)
            hostParameter->beginChangeGesture();

        hostParameter->sendValueChangedMessageToListeners (values[slot].load());

        if (ownGesture)
            hostParameter->endChangeGesture();
    }
}

void BasePlugin::parameterGestureBegan (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (auto* hostParameter = getHostParameterAt (findHostSlot (parameter)))
        hostParameter->beginChangeGesture();
}

void BasePlugin::parameterGestureEnded (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (auto* hostParameter = getHostParameterAt (findHostSlot (parameter)))
        hostParameter->endChangeGesture();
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
