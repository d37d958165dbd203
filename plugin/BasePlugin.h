#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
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
#include "parameters/HostRange.h"
#include "parameters/Parameter.h"
#include "plugin/HostAnnouncers.h"
#include "plugin/HostSlotTable.h"
#include "plugin/MidiCcMap.h"
#include "plugin/PluginEditor.h"
#include "plugin/SoftwareDesignation.h"

class BasePluginCore;
class EnumParameter;
class ParameterManager;
class PluginAudioProcessor;

/** The plug-in object: one per plug-in instance, owned by its host processor
    (PluginAudioProcessor), which forwards every host call to it. It owns the parameter
    manager, the host parameter slots, the folders, the content sources, the editor
    component and the plug-in lock; every other part of the system reaches the plug-in
    through its virtual operations, which products override.

    Unless a declaration says otherwise, calls come from the message thread. The audio
    thread calls process() and the parameter callbacks of changes made on it; the host may
    ask for or set the state on a thread of its own.
*/
class BasePlugin : public Parameter::Listener, public SoftwareDesignation, public ContentPlugin
{
public:
    static constexpr int maxHostSlots = HostSlotTable::maxSlots;
    /** The ids of the two copies of the "Processing Quality" parameter, one for
        real-time and one for offline rendering; the one in use is copied into it. */
    static constexpr int realtimeQualityId = 100009;
    static constexpr int offlineQualityId = 100010;

    /** What one host block hands to the effect layer (audio thread). The pointers are
        the host's, valid for the block only. */
    struct BlockInfo
    {
        juce::AudioBuffer<float>* buffer = nullptr;
        juce::MidiBuffer* midi = nullptr;
        int numInputChannels = 0;
        int numOutputChannels = 0;
        juce::AudioPlayHead* playHead = nullptr;
        bool bypassed = false;
    };

    /** Takes ownership of the manager (which may be null for a plug-in without
        parameters), reads its definitions and adds the two processing-quality copies. */
    explicit BasePlugin (ParameterManager* manager);
    ~BasePlugin() override;

    //==============================================================================
    // Virtual operations. Defaults are the framework's; products override answers.

    /** Every parameter of the manager reports here, on the thread that changed it (the
        audio thread for automation and MIDI): the value goes on to the host's slot, and
        a change that moves the latency is announced. Overrides hand the value to the
        core first, under the plug-in lock. */
    void parameterValueChanged (Parameter* parameter) override;
    /** A gesture on a parameter begins or ends; the host's slot is told, if it has one. */
    void parameterGestureBegan (Parameter* parameter) override;
    void parameterGestureEnded (Parameter* parameter) override;

    virtual bool producesMidi() const { return false; }
    /** The latency the host must compensate, in samples; asked after prepare() and
        whenever a parameter that affects it changes. */
    virtual int getLatencySamples() { return 0; }
    /** The id ranges whose automatable parameters get host slots, in slot order. By
        default the preset parameters [0, getNumPresetParameters()) of a plug-in with
        presets. */
    virtual juce::Array<juce::Range<int>> getHostParameterRanges() const;
    virtual bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const;
    /** The AAX plug-in id of a main bus layout; by default the one the processor makes. */
    virtual int getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                                const juce::AudioChannelSet& mainOutput,
                                                bool idForAudioSuite) const;
    /** The name of the presets' content type: their folder's and the package's name. */
    virtual juce::String getPresetsContentName() const { return "Presets"; }
    virtual bool hasPresets() const { return false; }
    /** Presets hold the parameters with ids [0, this). */
    virtual int getNumPresetParameters() const { return 0; }
    /** Stamped into every captured preset when not empty. */
    virtual juce::String getPresetVersion() const { return {}; }
    virtual int getNumContentTypes() const { return hasPresets() ? 1 : 0; }
    virtual juce::String getContentTypeName (int contentType) const;
    /** The content type of that name, or -1. */
    virtual int getContentTypeIndex (const juce::String& name) const;
    /** The preset that leaves the sound as it comes in; empty when there is none. */
    virtual juce::String getBypassPresetName() const { return {}; }
    /** Asked for each parameter as it is given a host slot; notify is false while the
        slots are first filled. */
    virtual bool acceptsHostParameter (int slot, Parameter* parameter, bool notify);

    /** The DSP core's life: made once after the host slots exist, prepared whenever the
        host prepares (with what changed since the last time), released when the host
        releases its resources. */
    virtual void createCore() {}
    virtual void prepareCore (bool sampleRateChanged, bool blockSizeChanged);
    virtual void releaseCore() {}
    /** Audio thread: one host block, with denormals flushed to zero. */
    virtual void processCore (BlockInfo& block);
    /** Whether the state is also kept in a dump file in the user's data folder: read at
        start, written when the instance goes away. The host isHostDumpMode() names always
        has one. */
    virtual bool alwaysKeepDumpFile() const { return false; }

    // SoftwareDesignation
    juce::String getName() const override { return getProductName(); }
    juce::String getBuildId() const override { return {}; }
    juce::String getBranch() const override { return {}; }
    juce::String getFullVersion() const override { return {}; }
    juce::File getPluginFile() const override { return pluginFile; }
    juce::String getPlatform() const override { return "64bit"; }

    /** The plug-in's editor component, made once at start and owned by the plug-in (see
        editor); the host's editor windows only show it. */
    virtual PluginEditor* createEditor();
    /** Names the user's and the shared data folders, the settings file and the states. */
    virtual juce::String getProductName() const { return "BasePlugin"; }
    virtual juce::String getShortCode() const { return "XX"; }
    virtual juce::String getCompactName() const { return {}; }
    /** The name the host shows for a parameter; by default the parameter's own. */
    virtual juce::String getParameterNameForHost (int id) const;
    virtual bool hasCredits() const { return false; }
    virtual juce::String getCreditsText() const { return {}; }
    virtual juce::String getPresetFileExtension() const { return {}; }
    /** "." + the short code in lower case + "zip". */
    virtual juce::String getArchiveFileExtension() const;
    /** The DSP core, owned by the plug-in; null before createCore() or without one. */
    virtual BasePluginCore* getCore() const { return nullptr; }

    /** The maker's folder below the user's and the shared data folders, with the given
        name below it. */
    virtual juce::File getUserDataBaseFolder (const juce::String& name) const;
    virtual juce::File getCommonDataBaseFolder (const juce::String& name) const;

    /** Moves the user and shared base folders (normally the user's and the system's
        application data folders) below other roots for every instance created after the
        call; an empty file keeps the normal one. For programs that host the plug-in
        themselves, such as the command-line host and its tests. */
    static void setBaseFolderRoots (const juce::File& userRoot, const juce::File& sharedRoot);

    //==============================================================================
    // Start-up, in the order the host processor drives it.

    /** Makes the folders, the content types and their sources, fills the host slots and
        sets up the MIDI CC map. Then the processor adds the host parameters. */
    void initialise();
    /** After createCore(): gives the core every value, makes the editor, applies the
        embedded default state and then the user's settings file, takes the values now set
        as the defaults and as the loaded presets, and reads the dump file if one is kept. */
    void setUp();
    /** Makes the editor through createEditor() unless there is one. */
    void internalCreateBasePluginEditor();
    void deleteEditor();

    /** Registers the presets' content type, its change detector and its user and factory
        sources; nothing for a plug-in without presets. */
    void initialiseContentTypes();
    /** Loads the embedded default state; nothing when there is none. */
    void applyDefaultState();
    /** Loads the user's settings file over the default state; nothing when it is missing
        or holds no state of this product. */
    void applySettingsFile();
    /** Captures the current values of the type as the preset that was loaded last, which
        "revert" returns to. */
    void takeLoadedPresetSnapshot (int contentType);
    void initialiseMidiCcMap();
    /** Whether the host is the one that keeps a dump file (see alwaysKeepDumpFile). */
    static bool isHostDumpMode();
    void loadDumpFile();
    void saveDumpFile();
    /** The host's state chunk: the state document in JUCE's binary XML form; in AAX, before
        any state was set, one zero byte. Any thread. */
    void getStateChunk (juce::MemoryBlock& destination);
    /** Loads a state chunk from the host; a chunk that is cut short, empty, not XML or
        another product's changes nothing. Any thread. */
    void setStateChunk (const void* data, int size);
    /** Audio thread: one controller message from the block, at its sample position. */
    void handleMidiController (const juce::MidiMessage& message);

    //==============================================================================
    // Host glue

    /** Tells the host that the latency, the parameter names and the program may have
        changed. */
    void updateHostDisplay();
    /** The plug-in format the processor is wrapped in ("VST3", "LV2", ...). */
    juce::String getPluginFormatName() const;
    static juce::String getOperatingSystemName();
    static juce::String getProcessorArchitectureName();
    /** Format, platform, version, build date and build id, joined with " | ". */
    juce::String getBuildInfoText() const;

    //==============================================================================
    // Audio: called by the host processor.

    /** Before processing starts (the host's prepareToPlay): takes the rate, the block
        size and the rendering mode, prepares the core and tells the host the latency. */
    void prepare (int maximumBlockSize, double sampleRate);
    /** After processing ends (the host's releaseResources): once this returns, no
        announcement of values or latency reaches the host until the next prepare. */
    void release();
    /** Audio thread: one host block, processed or passed through bypassed. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    //==============================================================================
    // Folders, aliases and developer mode

    /** Names a folder ("AppData", "UserData", "UserStore", "UserPresets"), creating it
        when asked; false, changing nothing, when the alias is taken. */
    bool registerFolderAlias (const juce::String& alias, const juce::File& folder, bool create);
    bool aliasExists (const juce::String& alias) const;
    /** The folder of an alias, or the empty file. */
    juce::File getFolderByAlias (const juce::String& alias) const;
    /** True only outside release builds, with the developer key file in the user's data
        folder. */
    bool isDeveloperMode() const;
    juce::File getUserDataFolder() const { return userDataFolder; }
    juce::File getSharedDataFolder() const { return sharedDataFolder; }
    /** A folder of this instance's own, readable by this user only, removed with it. */
    juce::File getTempFolder() const { return tempFolder; }
    /** The developer log; null outside developer mode. */
    juce::FileLogger* getDeveloperLogger() const { return developerLogger.get(); }

    /** The hex MD5 digest that the key file must hold for developer mode; empty when
        the build sets none. */
    static juce::String getDeveloperKeyDigest();

    //==============================================================================
    // Host parameter slots. The host sees one parameter per used slot, whose index is
    // the slot; a slot holds one of the manager's parameters or, cleared, only the last
    // value the host wrote. The slot answers are called by the host on any thread.

    /** Gives the next free slots to the automatable parameters of the ranges, in order. */
    void fillHostSlots (const juce::Array<juce::Range<int>>& ranges);
    /** The parameter in the slot, or null. Lock-free. */
    Parameter* getHostSlotParameter (int slot) const;
    int getNumUsedHostSlots() const { return hostSlots.getNumUsed(); }
    /** The slot of the parameter with that id, or -1. */
    int getHostSlotOfParameter (int id) const;
    juce::String getHostParameterName (int slot) const;
    juce::String getHostParameterText (int slot) const;
    /** The text the slot's parameter would show at that value, its own value untouched. */
    juce::String getHostParameterTextForValue (int slot, float normalisedValue) const;
    /** The value at which the slot's parameter would show that text. */
    float getHostParameterValueForText (int slot, const juce::String& text) const;
    float getHostParameterValue (int slot) const;
    float getHostParameterDefault (int slot) const;
    /** The real range, unit and choices of the slot's parameter, for hosts that show them;
        a plain 0 to 1 for a slot beyond the used ones or an empty one. */
    HostRange getHostParameterRange (int slot) const;
    bool isHostParameterMeta (int slot) const;
    /** A value from the host: set without being echoed back to the host. */
    void setHostParameterValue (int slot, float value);
    /** Puts the parameter into the slot, taking it out of any slot it held; a null
        parameter clears the slot. With notify the host and hostSlotChanges are told. */
    void assignHostSlot (int slot, Parameter* parameter, bool notify);
    void clearHostSlot (int slot);

    //==============================================================================
    // Processing quality: the parameter the core follows, and its real-time and offline
    // copies, one of which is copied into it as the host renders in real time or not.
    // Null for a plug-in without a "Processing Quality" parameter.
    EnumParameter* getProcessingQuality() const { return processingQuality; }
    EnumParameter* getRealtimeQuality() const { return realtimeQuality; }
    EnumParameter* getOfflineQuality() const { return offlineQuality; }
    bool isRenderingOffline() const { return offline.load() != 0; }

    //==============================================================================
    // Public members read by the rest of the system
    std::unique_ptr<ParameterManager> parameterManager;
    /** The editor component; it outlives the host's editor windows. */
    std::unique_ptr<PluginEditor> editor;
    /** 1 between prepare() and the host's releaseResources(). */
    std::atomic<int> prepared{0};
    int blockSize = 0;
    SampleRateContext sampleRateContext;
    /** The processor that owns this plug-in; null for a plug-in driven without one. */
    PluginAudioProcessor* owningProcessor = nullptr;
    /** Guards the core: the audio thread holds it while the core processes a stretch of
        a block, and every change of the core's state, from any thread, takes it. The only
        lock the audio thread ever waits for. */
    juce::CriticalSection pluginLock;
    /** Message thread: an item of this content type was loaded. */
    std::function<void (int contentType)> contentChangedCallback;
    /** Sends a change message when a slot is cleared, or given another parameter with
        notify. */
    juce::ChangeBroadcaster hostSlotChanges;

    /** Tells the content-changed callback, later and once on the message thread, that
        an item of this content type was loaded. Any thread; types outside 0..15 are
        ignored. */
    void notifyContentChanged (int contentType);

    /** One flag per content type; the message thread hands each raised flag to the
        plug-in's content-changed callback. */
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
    // Content types and the preset hand-over (plugin/BasePluginPresets.cpp). A content
    // type is a set of parameter ids that presets of the type hold; type 0 is the presets.

    /** The type's parameter ranges, the parameter holding its current item's name and the
        version stamped into its presets; types outside 0..15 are ignored. */
    void registerContentType (const juce::SparseSet<int>& ranges, int baseId, int contentType,
                              const juce::String& version);
    juce::SparseSet<int> getContentTypeRanges (int contentType) const;
    /** Tags, author and description of the type's current item. Any thread. */
    void setCurrentItemInfo (const ContentInfo& info, int contentType) override;
    ContentInfo getCurrentItemInfo (int contentType) const;

    /** Fills the preset with the type's current values, name and item info. */
    void capturePreset (Preset* preset, int contentType) override;
    /** Sets the type's parameters from the preset, without the change detector marking
        them changed; with takeSnapshot the result becomes the loaded preset. */
    void applyPreset (const Preset* preset, int contentType, bool takeSnapshot) override;
    /** applyPreset between beginPresetChange and endPresetChange, so that the core can
        take all the values as one change. */
    void loadPreset (const Preset* preset, int contentType, bool takeSnapshot);
    /** Sets the text of the type's name parameter. */
    virtual void setCurrentPresetName (const juce::String& name, int contentType);
    juce::String getCurrentPresetName (int contentType) const override;
    /** Tell the core, under the plug-in lock, that a preset's values begin and end
        arriving. */
    void beginPresetChange (int contentType) override;
    void endPresetChange (int contentType) override;

    // ContentPlugin
    const ParameterNames& getPresetParameterNames() const override;
    juce::String getContentTypeVersion (int contentType) const override;

    /** The type's current values as a "Preset" element, with the name. */
    std::unique_ptr<juce::XmlElement> createPresetXml (int contentType);
    /** False, changing nothing, when the element is missing or holds no preset. */
    bool loadPresetXml (const juce::XmlElement* element, int contentType);

    /** Only for the message thread; other threads use copyLoadedPresetSnapshot. */
    virtual Preset* getLoadedPresetSnapshot (int contentType);
    bool copyLoadedPresetSnapshot (int contentType, Preset& destination) const;
    /** Loads the loaded-preset snapshot again, discarding the changes made since. */
    virtual void revertToLoadedPreset (int contentType);
    /** The content type whose presets hold the parameter, or -1. */
    virtual int getContentTypeOfParameter (int id) const;
    /** Sets one parameter back to its value in the loaded-preset snapshot. */
    void revertParameterToLoadedPreset (int id);
    /** The id of the type's name parameter, or -1. */
    virtual int getContentTypeBaseId (int contentType) const;
    /** The folder of the user's items of the type; the empty file when it has none. */
    virtual juce::File getUserContentFolder (int contentType) const;
    /** Where the type's sources keep their favourites and tags: "settings" in the user
        folder. */
    juce::File getContentSettingsFolder (int contentType) const override;
    /** Owned by the plug-in; null for types without one. */
    virtual PresetChangeDetector* getPresetChangeDetector (int contentType) const;

    /** The content sources of a type, owned by the plug-in and used on the message
        thread: null for every type but the presets, and the factory source also when
        there is no factory package. */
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
    /** Why no factory package was found, when the folder it is looked for in is there but
        cannot be read (a sentence for the user); empty otherwise. */
    juce::String explainMissingFactoryPackage() const;
    /** The public key that the factory package must be signed with. */
    virtual juce::String getFactoryPackagePublicKey() const;

    //==============================================================================
    // The plug-in state document and the settings files (plugin/BasePluginState.cpp).
    // One document ("PluginState") serves the host's chunk, the embedded default state,
    // the user's settings file and the dump file.

    /** An element of the tag, stamped with the product's name. */
    std::unique_ptr<juce::XmlElement> createStateRoot (const juce::String& tag) const;
    /** Whether the element has the tag and this product's name. */
    bool isStateXmlFor (const juce::XmlElement* element, const juce::String& tag) const;
    virtual bool isPluginStateXml (const juce::XmlElement* element) const;
    virtual bool isUserSettingsXml (const juce::XmlElement* element) const;
    /** Applies a state document: the qualities first, then the parameters, the MIDI CC
        map and the editor's element. Another product's document changes nothing. Any
        thread; what belongs to the message thread follows there. */
    virtual void loadStateXml (const juce::XmlElement* element);
    /** The whole state document. Any thread. */
    virtual std::unique_ptr<juce::XmlElement> createStateXml (bool forDefaultState);
    /** The "ParametersState" part: by default the presets' type as a preset. */
    virtual std::unique_ptr<juce::XmlElement> createParametersStateXml();
    virtual void applyParametersStateXml (const juce::XmlElement* element);
    /** "<product>.ini" in the user's data folder. */
    virtual juce::File getSettingsFile() const;
    juce::File getDumpFile() const;
    /** The embedded default state document (UTF-8 XML, not owned) and its size in bytes;
        null when the product has none. */
    virtual const char* getDefaultStateData() const { return nullptr; }
    virtual int getDefaultStateSize() const { return 0; }
    /** Called after the default state, and after the settings file, was applied. */
    virtual void defaultStateLoaded() {}
    virtual void settingsLoaded() {}
    /** Message thread: the editor's part of the state changed (a skin or scale chosen, the
        browser's layout); its element is kept for states written on other threads. */
    void editorStateChanged();
    /** The editor's element in a state document: the first child the editor takes as its own
        (its tag, ignoring letter case); null when there is none. */
    const juce::XmlElement* findEditorStateElement (const juce::XmlElement& state) const;

    /** Writes the current state as the settings file that the next instance starts from;
        false when it could not be written (the old file is then kept). The sound is this
        instance's; of the rest (controller map, skin, scale, browser states) only what this
        instance changed since it last read or wrote the file replaces what another instance
        may have written there since. */
    bool saveCurrentStateAsDefault();
    /** Deletes the settings file and applies the embedded default state again. */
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
    friend class LatencyAnnouncer;
    friend class HostValueAnnouncer;

    void initialiseFolders();
    void openDeveloperLog();
    bool slotIsUsed (int slot) const { return hostSlots.isUsed (slot); }
    juce::AudioProcessorParameter* getHostParameterAt (int slot) const;

    juce::File pluginFile;
    juce::File userDataFolder, sharedDataFolder, tempFolder;
    std::map<juce::String, juce::File> folderAliases;

    HostSlotTable hostSlots;

    EnumParameter* processingQuality = nullptr;
    EnumParameter* realtimeQuality = nullptr;
    EnumParameter* offlineQuality = nullptr;

    std::unique_ptr<juce::FileLogger> developerLogger;
    ContentChangeNotificator contentChangeNotificator{*this};

    void announceLatency();

    // LV2 hosts learn the plug-in's values only from what it sends in its blocks (JUCE answers
    // no host's question for them): after the start and after a state is set, the next block
    // has every host parameter's value told, from the message thread, so that hosts show the
    // values the plug-in really has, also those that did not change. By then the format's own
    // listeners are in place, which attach after the plug-in is made. The other formats' hosts
    // read the values themselves (VST3 from its controller, which JUCE fills from the
    // processor when it sets up and after each state).
    void announceAllHostValues() noexcept;
    void tellHostAllValues();
    friend class AllValuesAnnouncer;
    std::atomic<int> hostValuesToAnnounce{0};
    AllValuesAnnouncer allValuesAnnouncer{*this};

    // Held by an announcer while it talks to the host and by release(). An announcement runs
    // on the message thread, which on Linux may be the bundle's own while the host takes its
    // side of the plug-in down on a thread of its own (a VST3 edit controller removing its
    // parameters): hosts stop the processing first, and after that nothing is announced.
    juce::CriticalSection announcementLock;
    LatencyAnnouncer latencyAnnouncer{*this};
    HostValueAnnouncer hostValueAnnouncer{*this};
    // The thread inside process, else null.
    std::atomic<juce::Thread::ThreadID> processingThread{nullptr};

    // Content types, the preset hand-over and the state document
    void createContentSources();
    void releaseContentTypes();
    std::unique_ptr<juce::XmlElement> getKeptEditorState() const;
    // Asks the editor for its element (message thread), unless a state read on another thread
    // is still waiting to reach it.
    void refreshEditorState();
    // Hands an editor element read on another thread to the editor (message thread).
    void applyPendingEditorState();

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
    // Guarded by the editor state lock: an editor element read on another thread, for the
    // editor to apply on the message thread.
    std::unique_ptr<juce::XmlElement> pendingEditorState;
    AsyncNotification editorStateApplier;
    // The settings file as this instance last read or wrote it (message thread): what it
    // changed since is what its next write changes in the file.
    std::unique_ptr<juce::XmlElement> settingsAsLastSeen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasePlugin)
};
