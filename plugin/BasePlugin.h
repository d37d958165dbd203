#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/ContentSource.h"
#include "content/ContentType.h"
#include "content/DirectoryContent.h"
#include "content/PackageContent.h"
#include "content/Preset.h"
#include "content/PresetChangeDetector.h"
#include "dsp/SampleRateContext.h"
#include "parameters/AsyncNotification.h"
#include "parameters/Parameter.h"
#include "plugin/MidiCcMap.h"
#include "plugin/SoftwareDesignation.h"

class BasePluginCore;
class BasePluginEditor;
class EnumParameter;
class ParameterManager;
class PluginAudioProcessor;

// The plug-in object: one per plug-in instance. It owns the parameter manager, the
// host parameter slots, the folders, the editor component and the plug-in lock; the
// host processor forwards every host call to it, and every other part of the system
// reaches the plug-in through its virtual operations.
class BasePlugin : public Parameter::Listener, public SoftwareDesignation, public ContentPlugin
{
public:
    static constexpr int maxHostSlots = 256;
    static constexpr int realtimeQualityId = 100009;
    static constexpr int offlineQualityId = 100010;

    // What one host block hands to the effect layer.
    struct BlockInfo
    {
        juce::AudioBuffer<float>* buffer = nullptr;
        juce::MidiBuffer* midi = nullptr;
        int numInputChannels = 0;
        int numOutputChannels = 0;
        juce::AudioPlayHead* playHead = nullptr;
        bool bypassed = false;
    };

    // Takes ownership of the manager, reads its definitions and adds the two
    // processing-quality copies.
    explicit BasePlugin (ParameterManager* manager);
    ~BasePlugin() override;

    //==============================================================================
    // Virtual operations. Defaults are the framework's; products override answers.
    void parameterValueChanged (Parameter* parameter) override;
    void parameterGestureBegan (Parameter* parameter) override;
    void parameterGestureEnded (Parameter* parameter) override;

    virtual bool producesMidi() const { return false; }
    virtual int getLatencySamples() { return 0; }
    virtual juce::Array<juce::Range<int>> getHostParameterRanges() const;
    virtual bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const;
    virtual int getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                                const juce::AudioChannelSet& mainOutput,
                                                bool idForAudioSuite) const;
    virtual juce::String getPresetsContentName() const { return "Presets"; }
    virtual bool hasPresets() const { return false; }
    virtual int getNumPresetParameters() const { return 0; }
    virtual juce::String getPresetVersion() const { return {}; }
    virtual int getNumContentTypes() const { return hasPresets() ? 1 : 0; }
    virtual juce::String getContentTypeName (int contentType) const;
    virtual int getContentTypeIndex (const juce::String& name) const;
    virtual juce::String getBypassPresetName() const { return {}; }
    virtual bool acceptsHostParameter (int slot, Parameter* parameter, bool notify);
    virtual void createCore() {}
    virtual void prepareCore (bool sampleRateChanged, bool blockSizeChanged);
    virtual void releaseCore() {}
    virtual void processCore (BlockInfo& block);
    virtual bool alwaysKeepDumpFile() const { return false; }

    // SoftwareDesignation
    juce::String getName() const override { return getProductName(); }
    juce::String getBuildId() const override { return {}; }
    juce::String getBranch() const override { return {}; }
    juce::String getFullVersion() const override { return {}; }
    juce::File getPluginFile() const override { return pluginFile; }
    juce::String getPlatform() const override { return "64bit"; }

    virtual BasePluginEditor* createEditor();
    virtual juce::String getProductName() const { return "BasePlugin"; }
    virtual juce::String getShortCode() const { return "XX"; }
    virtual juce::String getCompactName() const { return {}; }
    virtual juce::String getParameterNameForHost (int id) const;
    virtual bool hasCredits() const { return false; }
    virtual juce::String getCreditsText() const { return {}; }
    virtual juce::String getPresetFileExtension() const { return {}; }
    virtual juce::String getArchiveFileExtension() const;
    virtual BasePluginCore* getCore() const { return nullptr; }

    // Base folders of the user's and the shared data; a folder name goes below them.
    virtual juce::File getUserDataBaseFolder (const juce::String& name) const;
    virtual juce::File getCommonDataBaseFolder (const juce::String& name) const;

    /** Moves the user and shared base folders (normally the user's and the system's
        application data folders) below other roots for every instance created after the
        call; an empty file keeps the normal one. For programs that host the plug-in
        themselves, such as the command-line host and its tests. */
    static void setBaseFolderRoots (const juce::File& userRoot, const juce::File& sharedRoot);

    //==============================================================================
    // Start-up, in the order the host processor drives it.
    void initialise();
    void setUp();
    void internalCreateBasePluginEditor();
    void deleteEditor();

    // Start-up hooks whose full behaviour lives with the state document, the content
    // types and the MIDI CC map. Until those are set up they do what an empty content
    // type, an empty state and an empty CC map do.
    void initialiseContentTypes();
    void applyDefaultState();
    void applySettingsFile();
    void takeLoadedPresetSnapshot (int contentType);
    void initialiseMidiCcMap();
    static bool isHostDumpMode();
    void loadDumpFile();
    void saveDumpFile();
    void getStateChunk (juce::MemoryBlock& destination);
    void setStateChunk (const void* data, int size);
    // One controller message from the block, at its sample position (audio thread).
    void handleMidiController (const juce::MidiMessage& message);

    //==============================================================================
    // Host glue
    void updateHostDisplay();
    juce::String getPluginFormatName() const;
    static juce::String getOperatingSystemName();
    static juce::String getProcessorArchitectureName();
    juce::String getBuildInfoText() const;

    //==============================================================================
    // Audio: called by the host processor.
    void prepare (int maximumBlockSize, double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    //==============================================================================
    // Folders, aliases and developer mode
    bool registerFolderAlias (const juce::String& alias, const juce::File& folder, bool create);
    bool aliasExists (const juce::String& alias) const;
    juce::File getFolderByAlias (const juce::String& alias) const;
    bool isDeveloperMode() const;
    juce::File getUserDataFolder() const { return userDataFolder; }
    juce::File getSharedDataFolder() const { return sharedDataFolder; }
    juce::File getTempFolder() const { return tempFolder; }
    juce::FileLogger* getDeveloperLogger() const { return developerLogger.get(); }

    // The hex MD5 digest that the key file must hold for developer mode; empty when
    // the build sets none.
    static juce::String getDeveloperKeyDigest();

    //==============================================================================
    // Host parameter slots
    void fillHostSlots (const juce::Array<juce::Range<int>>& ranges);
    Parameter* getHostSlotParameter (int slot) const;
    int getNumUsedHostSlots() const { return usedHostSlots; }
    int getHostSlotOfParameter (int id) const;
    juce::String getHostParameterName (int slot) const;
    juce::String getHostParameterText (int slot) const;
    juce::String getHostParameterTextForValue (int slot, float normalisedValue) const;
    float getHostParameterValueForText (int slot, const juce::String& text) const;
    float getHostParameterValue (int slot) const;
    float getHostParameterDefault (int slot) const;
    bool isHostParameterMeta (int slot) const;
    void setHostParameterValue (int slot, float value);
    void assignHostSlot (int slot, Parameter* parameter, bool notify);
    void clearHostSlot (int slot);

    //==============================================================================
    // Processing quality
    EnumParameter* getProcessingQuality() const { return processingQuality; }
    EnumParameter* getRealtimeQuality() const { return realtimeQuality; }
    EnumParameter* getOfflineQuality() const { return offlineQuality; }
    bool isRenderingOffline() const { return offline.load() != 0; }

    //==============================================================================
    // Public members read by the rest of the system
    std::unique_ptr<ParameterManager> parameterManager;
    std::unique_ptr<BasePluginEditor> editor;
    std::atomic<int> prepared{0};
    int blockSize = 0;
    SampleRateContext sampleRateContext;
    PluginAudioProcessor* owningProcessor = nullptr;
    juce::CriticalSection pluginLock;
    std::function<void (int contentType)> contentChangedCallback;
    juce::ChangeBroadcaster hostSlotChanges;

    // Tells the content-changed callback, later and once on the message thread, that
    // an item of this content type was loaded. Any thread; types outside 0..15 are
    // ignored.
    void notifyContentChanged (int contentType);

    // One flag per content type; the message thread hands each raised flag to the
    // plug-in's content-changed callback.
    class ContentChangeNotificator : public juce::AsyncUpdater
    {
    public:
        static constexpr int numTypes = 16;

        explicit ContentChangeNotificator (BasePlugin& owner)
            : plugin (owner)
        {
        }
        ~ContentChangeNotificator() override { cancelPendingUpdate(); }

        void raise (int contentType);
        void handleAsyncUpdate() override;

    private:
        BasePlugin& plugin;
        std::atomic<int> flags[numTypes]{};
    };

    //==============================================================================
    // Content types and the preset hand-over (plugin/BasePluginPresets.cpp)
    void registerContentType (const juce::SparseSet<int>& ranges, int baseId, int contentType,
                              const juce::String& version);
    juce::SparseSet<int> getContentTypeRanges (int contentType) const;
    void setCurrentItemInfo (const ContentInfo& info, int contentType) override;
    ContentInfo getCurrentItemInfo (int contentType) const;

    void capturePreset (Preset* preset, int contentType) override;
    void applyPreset (const Preset* preset, int contentType, bool takeSnapshot) override;
    void loadPreset (const Preset* preset, int contentType, bool takeSnapshot);
    virtual void setCurrentPresetName (const juce::String& name, int contentType);
    juce::String getCurrentPresetName (int contentType) const override;
    void beginPresetChange (int contentType) override;
    void endPresetChange (int contentType) override;

    // ContentPlugin
    const ParameterNames& getPresetParameterNames() const override;
    juce::String getContentTypeVersion (int contentType) const override;

    std::unique_ptr<juce::XmlElement> createPresetXml (int contentType);
    /** False, changing nothing, when the element is missing or holds no preset. */
    bool loadPresetXml (const juce::XmlElement* element, int contentType);

    /** Only for the message thread; other threads use copyLoadedPresetSnapshot. */
    virtual Preset* getLoadedPresetSnapshot (int contentType);
    bool copyLoadedPresetSnapshot (int contentType, Preset& destination) const;
    virtual void revertToLoadedPreset (int contentType);
    virtual int getContentTypeOfParameter (int id) const;
    void revertParameterToLoadedPreset (int id);
    virtual int getContentTypeBaseId (int contentType) const;
    virtual juce::File getUserContentFolder (int contentType) const;
    juce::File getContentSettingsFolder (int contentType) const override;
    virtual PresetChangeDetector* getPresetChangeDetector (int contentType) const;

    // The content sources of a type: null for every type but the presets, and the
    // factory source also when there is no factory package.
    virtual ContentSource* getUserContentSource (int contentType) const;
    virtual ContentSource* getFactoryContentSource (int contentType) const;
    /** The user source when it holds an item of the name (ignoring case), else the
        factory source, which may be null. */
    virtual ContentSource* findContentSourceOfItem (const juce::String& name, int contentType) const;
    virtual ContentItem* findContentItem (const juce::String& name, int contentType) const;
    /** Loads the item of the name and then tells the content-changed callback; false,
        changing nothing, when there is no such item or it cannot be read. */
    virtual bool loadContentItem (const juce::String& name, int contentType);

    /** The factory package file of the presets: "Presets/<presets name>.kelvrapkg" in
        the shared data folder, else the first "*Factory*.kelvrapkg" there by name;
        the empty file when there is none. */
    juce::File findFactoryPackageFile() const;
    /** The public key that the factory package must be signed with. */
    virtual juce::String getFactoryPackagePublicKey() const;

    //==============================================================================
    // The plug-in state document and the settings files (plugin/BasePluginState.cpp)
    std::unique_ptr<juce::XmlElement> createStateRoot (const juce::String& tag) const;
    bool isStateXmlFor (const juce::XmlElement* element, const juce::String& tag) const;
    virtual bool isPluginStateXml (const juce::XmlElement* element) const;
    virtual bool isUserSettingsXml (const juce::XmlElement* element) const;
    virtual void loadStateXml (const juce::XmlElement* element);
    virtual std::unique_ptr<juce::XmlElement> createStateXml (bool forDefaultState);
    virtual std::unique_ptr<juce::XmlElement> createParametersStateXml();
    virtual void applyParametersStateXml (const juce::XmlElement* element);
    virtual juce::File getSettingsFile() const;
    juce::File getDumpFile() const;
    virtual const char* getDefaultStateData() const { return nullptr; }
    virtual int getDefaultStateSize() const { return 0; }
    virtual void defaultStateLoaded() {}
    virtual void settingsLoaded() {}
    /** False when the settings file could not be written. */
    bool saveCurrentStateAsDefault();
    void restoreFactoryDefaultState();

    MidiCcMap midiCcMap{parameterManager.get()};

protected:
    void applyQualityRule();
    void tellHostParameterChanged (Parameter* parameter);

    int chunksRead = 0;
    std::atomic<int> offline{0};
    bool preparedOnce = false;
    BlockInfo blockInfo;

private:
    void initialiseFolders();
    void openDeveloperLog();
    bool slotIsUsed (int slot) const { return slot >= 0 && slot < usedHostSlots; }
    juce::AudioProcessorParameter* getHostParameterAt (int slot) const;
    // The slot holding the parameter, or -1; lock-free, for changes on the audio thread.
    int findHostSlot (const Parameter* parameter) const noexcept;

    juce::File pluginFile;
    juce::File userDataFolder, sharedDataFolder, tempFolder;
    std::map<juce::String, juce::File> folderAliases;

    // Host slot table: the slot lock and the id map's lock are innermost locks. Writers
    // of the table take the slot lock; its entries are atomic, so the audio thread reads
    // them without it.
    juce::CriticalSection slotLock;
    std::atomic<Parameter*> hostSlots[maxHostSlots]{};
    mutable juce::CriticalSection idMapLock;
    std::unordered_map<int, int> slotOfId;
    std::atomic<float> storedHostValues[maxHostSlots]{};
    std::atomic<int> hostWriting[maxHostSlots]{};
    int usedHostSlots = 0;

    EnumParameter* processingQuality = nullptr;
    EnumParameter* realtimeQuality = nullptr;
    EnumParameter* offlineQuality = nullptr;

    std::unique_ptr<juce::FileLogger> developerLogger;
    ContentChangeNotificator contentChangeNotificator{*this};

    // Tells the host the latency on the message thread when a change that moves it was
    // made elsewhere: telling it from the audio thread would post a message there.
    class LatencyAnnouncer : public RealtimeAsyncUpdater
    {
    public:
        explicit LatencyAnnouncer (BasePlugin& owner)
            : plugin (owner)
        {
        }
        ~LatencyAnnouncer() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override;

    private:
        BasePlugin& plugin;
    };

    void announceLatency();

    LatencyAnnouncer latencyAnnouncer{*this};

    // Tells the host again, from the message thread, of values that the processing changed
    // (a MIDI controller's, on the audio thread). The formats pass such a change on from the
    // processing, VST3 as an output parameter change, which not every host takes into its
    // own parameters (JUCE's VST3 hosting hands it to the edit controller only); from the
    // message thread the change reaches the host as the editor's do, as an edit in a
    // gesture. Each slot keeps the last value so announced, so a host echoing an older
    // one back never has the last word.
    class HostValueAnnouncer : public RealtimeAsyncUpdater
    {
    public:
        explicit HostValueAnnouncer (BasePlugin& owner)
            : plugin (owner)
        {
        }
        ~HostValueAnnouncer() override { cancelPendingUpdate(); }

        /** Any thread; takes no lock and allocates nothing. */
        void announce (int slot, float value);
        void handleAsyncUpdate() override;

    private:
        BasePlugin& plugin;
        std::atomic<float> values[maxHostSlots]{};
        std::atomic<int> pending[maxHostSlots]{};
    };

    HostValueAnnouncer hostValueAnnouncer{*this};
    // The thread inside process, else null.
    std::atomic<juce::Thread::ThreadID> processingThread{nullptr};

    // Content types, the preset hand-over and the state document
    void createContentSources();
    void releaseContentTypes();
    std::unique_ptr<juce::XmlElement> getKeptEditorState() const;

    // The sources' pins travel inside the editor's element of the state. The message
    // thread owns the sources; other threads see the pins as last stored here.
    juce::Array<ContentSource*> getContentSources() const;
    void readSourceStates (const juce::XmlElement& editorState);
    void applyPendingSourceStates();
    void storeSourceStates();
    void writeSourceStates (std::unique_ptr<juce::XmlElement>& editorState) const;

    std::array<ContentType, ContentType::maxTypes> contentTypes;
    std::array<ContentInfo, ContentType::maxTypes> currentItemInfos;
    Preset loadedPresetSnapshot;
    std::unique_ptr<PresetChangeDetector> presetChangeDetector;
    std::unique_ptr<PresetsDirectoryContent<Preset>> userSource;
    std::unique_ptr<PresetsPackageContent<Preset>> factorySource;
    mutable juce::CriticalSection contentLock; // the item infos and the snapshot, any thread
    // The editor's element of the last state read, written back unchanged, so
    // nothing of it is lost; the host may set or ask for the state on any thread.
    mutable juce::CriticalSection editorStateLock;
    std::unique_ptr<juce::XmlElement> keptEditorState;
    struct StoredSourceState
    {
        juce::String name;
        std::unique_ptr<juce::XmlElement> state;
        bool active = true;
    };

    // Guarded by the editor state lock. While pending, the kept editor element holds
    // pins that the message thread has not yet given to the sources.
    std::vector<StoredSourceState> storedSourceStates;
    bool sourceStatesPending = false;
    AsyncNotification sourceStateApplier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasePlugin)
};
