// The plug-in state document: the host's state chunk, the embedded default state,
// the user's settings file and the dump file. Also the MIDI CC map's hooks.

#include "plugin/BasePlugin.h"
#include "content/DocumentMerge.h"
#include "content/FileReplacement.h"
#include "content/SafeXml.h"
#include "parameters/ParameterManager.h"
#include "plugin/PluginAudioProcessor.h"

namespace
{
const juce::String stateTag ("PluginState");
const juce::String editorStateTag ("Editor");

// The same text form for the settings and the dump file. XmlElement::writeTo goes
// through a temporary file, so a failed write leaves the old file in place.
bool writeStateFile (juce::XmlElement& state, const juce::File& file)
{
    // Changes the caller's element in place, which is why the parameter is not const.
    SafeXml::prepareForWriting (state);
    // An unknown folder arrives here as an empty file and counts as a failed write.
    return file != juce::File() && replaceFileWithText (file, state.toString());
}

// The state a settings or dump file holds; nothing when the file is missing or refused.
std::unique_ptr<juce::XmlElement> readStateFile (const juce::File& file)
{
    return file.existsAsFile() ? SafeXml::parseFile (file, OutsideFile::settings).element : nullptr;
}

// The browser keeps each source's pins at Editor / Browsers / ContentBrowser {name} /
// SourcesManager / Sources / ContentSource {name}.
juce::XmlElement* firstChild (const juce::XmlElement* parent, const juce::String& tag)
{
    return parent != nullptr ? parent->getChildByName (tag) : nullptr;
}

// Returns matches in an array instead of leaving callers to iterate, because writeSourceStates
// replaces these children while walking over them. Several children of the same name are all
// returned.
juce::Array<juce::XmlElement*> childrenNamed (const juce::XmlElement* parent, const juce::String& tag,
                                              const juce::String& name)
{
    juce::Array<juce::XmlElement*> found;

    if (parent != nullptr)
        for (auto* child : parent->getChildWithTagNameIterator (tag))
            if (child->getStringAttribute ("name") == name)
                found.add (child);

    return found;
}

juce::XmlElement* sourcesListOf (const juce::XmlElement* browser)
{
    return firstChild (firstChild (browser, "SourcesManager"), "Sources");
}

// A file of the product's in a folder that may not be known (the empty file then).
juce::File fileIn (const juce::File& folder, const juce::String& name)
{
    return folder != juce::File() ? folder.getChildFile (name) : juce::File();
}

// A UserAttributes element without an item counts as no pins; writeSourceStates relies on this to
// leave a state without pins alone.
bool holdsPins (const juce::XmlElement& sourceState)
{
    auto* pins = sourceState.getChildByName ("UserAttributes");
    return pins != nullptr && pins->getChildByName ("item") != nullptr;
}

// How a write of the settings file meets what another instance wrote there: the sound is the
// one asked to be stored; controller assignments, the editor's parts and each browser's state
// are taken from here only when changed here.
DocumentMerge::Rules settingsMergeRules()
{
    DocumentMerge::Rules rules;
    // Depth 1 means the direct children of the root, such as ParametersState, and depth 2 their
    // children, so Browsers is keyed directly inside a section like Editor but not deeper down.
    // Whatever is not named here is treated as a whole.
    rules.kindOf = [] (const juce::XmlElement& element, int depth)
    {
        const auto& tag = element.getTagName();

        if (depth == 1)
        {
            if (tag == "ProcessingQuality" || tag == "ParametersState" || tag == "NotPresetableParams")
                return DocumentMerge::Kind::ours;

            if (tag == MidiCcMap::tagName || tag == MidiCcMap::olderTagName ||
                tag.equalsIgnoreCase (editorStateTag))
                return DocumentMerge::Kind::keyed;
        }

        return depth == 2 && tag == "Browsers" ? DocumentMerge::Kind::keyed : DocumentMerge::Kind::whole;
    };
    // Entries are matched by these keys: an assign element by its CC number and a browser by its
    // name, so two assign elements for CC 7 share a key. Other elements have an empty key.
    rules.keyOf = [] (const juce::XmlElement& element)
    {
        if (element.hasTagName ("assign"))
            return element.getStringAttribute ("CC");

        return element.hasTagName ("ContentBrowser") ? element.getStringAttribute ("name") : juce::String();
    };
    return rules;
}
} // namespace

//==============================================================================
void BasePlugin::initialiseMidiCcMap()
{
    midiCcMap.setProductName (getProductName());
}

void BasePlugin::handleMidiController (const juce::MidiMessage& message)
{
    midiCcMap.handleController (message);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> BasePlugin::createStateRoot (const juce::String& tag) const
{
    auto root = std::make_unique<juce::XmlElement> (tag);
    root->setAttribute ("application", getProductName());
    return root;
}

// Both the tag and the product name must match, so a document written by a different product is
// not loaded.
bool BasePlugin::isStateXmlFor (const juce::XmlElement* element, const juce::String& tag) const
{
    return element != nullptr && element->getTagName() == tag &&
           element->getStringAttribute ("application") == getProductName();
}

bool BasePlugin::isPluginStateXml (const juce::XmlElement* element) const
{
    return isStateXmlFor (element, stateTag);
}

bool BasePlugin::isUserSettingsXml (const juce::XmlElement* element) const
{
    return isStateXmlFor (element, "UserSettings");
}

std::unique_ptr<juce::XmlElement> BasePlugin::createParametersStateXml()
{
    return createPresetXml (ContentType::presets);
}

void BasePlugin::applyParametersStateXml (const juce::XmlElement* element)
{
    loadPresetXml (element, ContentType::presets);
}

// Builds the whole state document. It may be called from any thread: on the message thread the
// editor and the sources are asked first, elsewhere the copies kept under editorStateLock are
// used. Without a parameter manager only the root with its product name comes back.
std::unique_ptr<juce::XmlElement> BasePlugin::createStateXml (bool forDefaultState)
{
    juce::ignoreUnused (forDefaultState);

    auto root = createStateRoot (stateTag);

    if (parameterManager == nullptr)
        return root;

    const ParameterNamesOf<ParameterManager> names (*parameterManager);

    if (getProcessingQuality() != nullptr)
    {
        // The two quality parameters get a small preset of their own, which lets loadStateXml
        // apply them ahead of everything else.
        Preset quality;
        quality.addParameter (parameterManager->getParameterById (realtimeQualityId));
        quality.addParameter (parameterManager->getParameterById (offlineQualityId));

        auto* element = root->createNewChildElement ("ProcessingQuality");
        element->addChildElement (quality.createXml (names, true).release());
    }

    root->createNewChildElement ("ParametersState")->addChildElement (createParametersStateXml().release());
    root->createNewChildElement ("NotPresetableParams")
        ->addChildElement (createPresetXml (ContentType::notPresetable).release());
    root->addChildElement (midiCcMap.toXml().release());

    // The editor's element as the editor last gave it (or as it was read, while the editor
    // has not seen it yet); only the sources' pins in it are brought up to date.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The order counts. Pins still waiting from a load on another thread reach the sources
        // first, then the editor's element is renewed, and last the sources' pins are copied for
        // writeSourceStates. Copying them before the first step would store the pins from before
        // that load.
        applyPendingSourceStates();
        refreshEditorState();
        storeSourceStates();
    }

    // Works on a copy, so the kept element is not altered. The pointer may be null here and filled
    // by writeSourceStates, hence the check after that call.
    auto editorState = getKeptEditorState();
    writeSourceStates (editorState);

    if (editorState != nullptr)
        root->addChildElement (editorState.release());

    return root;
}

// Applies a state document section by section; a missing parameter section leaves its parameters
// alone. A null element, or one of another kind or product, changes nothing. The editor's part is
// applied at once on the message thread and otherwise left for the two appliers.
void BasePlugin::loadStateXml (const juce::XmlElement* element)
{
    if (!isPluginStateXml (element) || parameterManager == nullptr)
        return;

    // The quality first, so that everything after it is processed at the right quality.
    if (auto* quality = element->getChildByName ("ProcessingQuality"))
    {
        if (auto* presetElement = quality->getChildByName ("Preset"))
        {
            Preset preset;
            preset.readXml (presetElement, ParameterNamesOf<ParameterManager> (*parameterManager), false);

            // Only the two quality ids are accepted, so other values that stand in this section
            // cannot change a parameter.
            for (const auto& value : preset.parameters)
                if (value.id == realtimeQualityId || value.id == offlineQualityId)
                    parameterManager->setParameterValueFromText (value.id, value.text);
        }
    }

    if (auto* parametersState = element->getChildByName ("ParametersState"))
        if (auto* presetElement = parametersState->getChildByName ("Preset"))
            applyParametersStateXml (presetElement);

    if (auto* notPresetable = element->getChildByName ("NotPresetableParams"))
        loadPresetXml (notPresetable->getChildByName ("Preset"), ContentType::notPresetable);

    auto* map = element->getChildByName (MidiCcMap::tagName);

    // Documents that carry the map under its older tag are still read; the newer tag wins when
    // both are there.
    if (map == nullptr)
        map = element->getChildByName (MidiCcMap::olderTagName);

    // Called with null when the document has neither tag, so fromXml has to accept that.
    midiCcMap.fromXml (map);

    if (auto* editorState = findEditorStateElement (*element))
    {
        // Both copies of the element outlive the document, which belongs to the caller.
        auto copy = std::make_unique<juce::XmlElement> (*editorState);
        const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

        {
            const juce::ScopedLock sl (editorStateLock);
            keptEditorState = std::move (copy);
            // While this is set, the kept element is newer than the sources: writeSourceStates
            // then leaves the element alone instead of putting the sources' old pins into it.
            sourceStatesPending = !onMessageThread;
            // A load on the message thread also drops an editor state still waiting from an
            // earlier load, which would otherwise be applied later on top of this newer one.
            pendingEditorState =
                onMessageThread ? nullptr : std::make_unique<juce::XmlElement> (*editorState);
        }

        // The sources and the editor belong to the message thread: from another thread they
        // follow later, and until then the state is written as it was just read.
        if (onMessageThread)
        {
            readSourceStates (*editorState);

            if (editor != nullptr)
            {
                editor->loadStateXml (*editorState);
                // Keeps what the editor made of the state, in place of the element as it was read.
                refreshEditorState();
            }
        }
        else
        {
            sourceStateApplier.notify();
            editorStateApplier.notify();
        }
    }
}

const juce::XmlElement* BasePlugin::findEditorStateElement (const juce::XmlElement& state) const
{
    // The editor decides which element is its own while it exists. Without one the tag is compared
    // regardless of case, so "editor" is found as well as "Editor".
    for (auto* child : state.getChildIterator())
        if (editor != nullptr ? editor->isStateElement (*child)
                              : child->getTagName().equalsIgnoreCase (editorStateTag))
            return child;

    return nullptr;
}

void BasePlugin::editorStateChanged()
{
    refreshEditorState();
}

void BasePlugin::refreshEditorState()
{
    // The editor may be asked only on the message thread; elsewhere the element kept last stays in
    // use.
    if (editor == nullptr || !juce::MessageManager::existsAndIsCurrentThread())
        return;

    {
        const juce::ScopedLock sl (editorStateLock);

        // The editor does not show the waiting state yet, so its element would replace the newer
        // one that was just loaded.
        if (pendingEditorState != nullptr)
            return;
    }

    // Asked for outside the lock, so that the editor's code does not run while editorStateLock is
    // held.
    auto element = editor->createStateXml (false);

    const juce::ScopedLock sl (editorStateLock);
    keptEditorState = std::move (element);
}

void BasePlugin::applyPendingEditorState()
{
    std::unique_ptr<juce::XmlElement> element;

    {
        const juce::ScopedLock sl (editorStateLock);
        // Moving it out also ends the waiting, without which refreshEditorState below would return
        // early. If there is no editor the element is dropped here, but its twin remains in
        // keptEditorState.
        element = std::move (pendingEditorState);
    }

    if (element != nullptr && editor != nullptr)
    {
        editor->loadStateXml (*element);
        refreshEditorState();
    }
}

//==============================================================================
void BasePlugin::readSourceStates (const juce::XmlElement& editorState)
{
    const auto sources = getContentSources();

    if (sources.isEmpty())
        return;

    // Each browser entry for presets is read in document order, so where two of them hold the same
    // source, the later one is applied last.
    for (auto* browser : childrenNamed (firstChild (&editorState, "Browsers"), "ContentBrowser",
                                        getContentTypeName (ContentType::presets)))
    {
        if (auto* list = sourcesListOf (browser))
        {
            for (auto* sourceState : list->getChildWithTagNameIterator ("ContentSource"))
            {
                const auto name = sourceState->getStringAttribute ("name");

                for (auto* source : sources)
                {
                    // Sources are matched by name. An entry for a source that this instance does
                    // not have is passed over.
                    if (source->name == name)
                    {
                        source->readState (juce::ValueTree::fromXml (*sourceState));
                        break;
                    }
                }
            }
        }
    }

    // Brings the stored copy in line with the pins just read, since that copy is what goes into
    // the next state.
    storeSourceStates();
}

// Gives the sources the pins of a state loaded off the message thread. Both the applier's callback
// and createStateXml call this, and whichever comes first does the work.
void BasePlugin::applyPendingSourceStates()
{
    std::unique_ptr<juce::XmlElement> editorState;

    {
        const juce::ScopedLock sl (editorStateLock);

        if (!sourceStatesPending)
            return;

        // Cleared under the same lock that guards the test, so one load is handed over once.
        sourceStatesPending = false;

        // Copied, so that the sources are called after the lock is released; readSourceStates
        // takes the same lock again in storeSourceStates.
        if (keptEditorState != nullptr)
            editorState = std::make_unique<juce::XmlElement> (*keptEditorState);
    }

    if (editorState != nullptr)
        readSourceStates (*editorState);
}

// Copies the name, pins and active flag of each source into plain data that other threads may read
// under editorStateLock. The list is built before the lock is taken and then swapped in whole, so
// a reader sees either the old list or the new one.
void BasePlugin::storeSourceStates()
{
    std::vector<StoredSourceState> states;

    for (auto* source : getContentSources())
        states.push_back ({source->name, source->writeState().createXml(), source->active});

    const juce::ScopedLock sl (editorStateLock);
    storedSourceStates = std::move (states);
}

// Puts the stored pins into the given editor element, walking down Editor, Browsers,
// ContentBrowser, SourcesManager and Sources and adding missing levels on the way. The pointer is
// passed by reference because the element itself may have to be created.
void BasePlugin::writeSourceStates (std::unique_ptr<juce::XmlElement>& editorState) const
{
    const juce::ScopedLock sl (editorStateLock);

    // The kept element already holds the pins read last.
    if (sourceStatesPending || storedSourceStates.empty())
        return;

    // Where the element lacks the place for the pins, it is made only when there are
    // pins to keep, so that a state without any stays as it was.
    const bool anyPins = std::any_of (storedSourceStates.begin(), storedSourceStates.end(),
                                      [] (const StoredSourceState& stored)
                                      { return stored.state != nullptr && holdsPins (*stored.state); });

    if (editorState == nullptr)
    {
        if (!anyPins)
            return;

        editorState = std::make_unique<juce::XmlElement> (editorStateTag);
    }

    auto* browsers = firstChild (editorState.get(), "Browsers");

    if (browsers == nullptr)
    {
        if (!anyPins)
            return;

        browsers = editorState->createNewChildElement ("Browsers");
    }

    const auto typeName = getContentTypeName (ContentType::presets);
    auto browserStates = childrenNamed (browsers, "ContentBrowser", typeName);

    if (browserStates.isEmpty())
    {
        if (!anyPins)
            return;

        auto* browser = browsers->createNewChildElement ("ContentBrowser");
        browser->setAttribute ("name", typeName);
        browserStates.add (browser);
    }

    // Each browser entry for presets receives the same pins, whichever of them the editor reads.
    for (auto* browser : browserStates)
    {
        auto* manager = firstChild (browser, "SourcesManager");

        if (manager == nullptr)
        {
            if (!anyPins)
                continue;

            // Without the list of active sources a browser would switch every source off.
            juce::StringArray activeNames;

            // With both sources active the attribute becomes "Factory;User", in the order of
            // getContentSources.
            for (const auto& stored : storedSourceStates)
                if (stored.active)
                    activeNames.add (stored.name);

            manager = new juce::XmlElement ("SourcesManager");
            manager->setAttribute ("activeSources", activeNames.joinIntoString (";"));
            browser->insertChildElement (manager, 0);
        }

        auto* list = firstChild (manager, "Sources");

        if (list == nullptr)
        {
            if (!anyPins)
                continue;

            list = manager->createNewChildElement ("Sources");
        }

        for (const auto& stored : storedSourceStates)
        {
            // A source whose state gave no XML keeps the entry that the element already has.
            if (stored.state == nullptr)
                continue;

            const auto existing = childrenNamed (list, "ContentSource", stored.name);

            if (existing.isEmpty())
            {
                list->addChildElement (new juce::XmlElement (*stored.state));
                continue;
            }

            // The list deletes the entry it gives up and takes ownership of the new one, so each
            // replacement needs a copy of its own.
            for (auto* sourceState : existing)
                list->replaceChildElement (sourceState, new juce::XmlElement (*stored.state));
        }
    }
}

// Returns a copy, because a load on another thread may replace the kept element as soon as the
// lock is released.
std::unique_ptr<juce::XmlElement> BasePlugin::getKeptEditorState() const
{
    const juce::ScopedLock sl (editorStateLock);
    return keptEditorState != nullptr ? std::make_unique<juce::XmlElement> (*keptEditorState) : nullptr;
}

//==============================================================================
void BasePlugin::getStateChunk (juce::MemoryBlock& destination)
{
    const bool isAAX =
        owningProcessor != nullptr && owningProcessor->wrapperType == juce::AudioProcessor::wrapperType_AAX;

    // The full state is written for other hosts in any case, and for AAX once setStateChunk has
    // been called on this instance.
    if (!isAAX || chunksRead > 0)
    {
        auto state = createStateXml (false);
        SafeXml::prepareForWriting (*state);
        destination.reset();
        juce::AudioProcessor::copyXmlToBinary (*state, destination);
        return;
    }

    // An AAX host asking before it ever set a state on this instance.
    destination.reset();
    // A single zero byte instead of a state. If the host hands it back, setStateChunk does not
    // parse it, since it wants more than one byte.
    destination.setSize (1, true);
}

void BasePlugin::setStateChunk (const void* data, int size)
{
    // A chunk cut short or refused changes nothing.
    if (data != nullptr && size > 1)
        if (auto element = SafeXml::parseBinary (data, (size_t)size).element)
            loadStateXml (element.get());

    // Counted even when the chunk was too short or refused, so from now on getStateChunk gives an
    // AAX host the full state.
    ++chunksRead;
    // The host takes the whole state as it now is, unchanged values included.
    announceAllHostValues();
}

//==============================================================================
juce::File BasePlugin::getSettingsFile() const
{
    return fileIn (getUserDataFolder(), getProductName() + ".ini");
}

juce::File BasePlugin::getDumpFile() const
{
    return fileIn (getUserDataFolder(), getProductName() + ".dump");
}

void BasePlugin::applyDefaultState()
{
    const char* data = getDefaultStateData();
    const int size = getDefaultStateSize();

    // A product without an embedded state keeps its current values, and defaultStateLoaded is not
    // called.
    if (data == nullptr || size <= 0)
        return;

    if (auto element = SafeXml::parse (data, (size_t)size).element)
    {
        loadStateXml (element.get());
        defaultStateLoaded();
    }
}

void BasePlugin::applySettingsFile()
{
    // What a save cut off (the program killed) left beside the two files is of no use.
    removeStaleTemporaryFiles (getSettingsFile());
    removeStaleTemporaryFiles (getDumpFile());

    if (auto element = readStateFile (getSettingsFile()))
    {
        // Remembers the file as it was read, as the common ancestor for the merge in
        // saveCurrentStateAsDefault.
        settingsAsLastSeen = std::make_unique<juce::XmlElement> (*element);
        loadStateXml (element.get());
        settingsLoaded();
    }
}

// A three-way merge of the file as last seen here, the current state and the file as it is now. A
// controller assignment that another instance has added since is found only in the last of these,
// which is how it can be told from one deleted here.
bool BasePlugin::saveCurrentStateAsDefault()
{
    const auto file = getSettingsFile();
    const auto ours = createStateXml (true);
    // Read again right before writing, to pick up what other instances have saved meanwhile. It is
    // null when the file is missing or refused.
    const auto theirs = readStateFile (file);
    auto merged = DocumentMerge::merge (settingsAsLastSeen.get(), *ours, theirs.get(), settingsMergeRules());

    if (!writeStateFile (*merged, file))
        return false;

    // Replaced only after the write succeeded; after a failed one the next merge still starts from
    // what was last seen in the file.
    settingsAsLastSeen = std::move (merged);
    return true;
}

void BasePlugin::restoreFactoryDefaultState()
{
    auto file = getSettingsFile();

    if (file != juce::File())
        file.deleteFile();

    // With the file gone there is no common ancestor left, so the next save merges without one.
    settingsAsLastSeen.reset();

    applyDefaultState();
}

// Loads the dump like any other state, but leaves settingsAsLastSeen alone, so a later save of the
// settings still merges against the settings file.
void BasePlugin::loadDumpFile()
{
    if (auto element = readStateFile (getDumpFile()))
        loadStateXml (element.get());
}

void BasePlugin::saveDumpFile()
{
    // Replaces the dump as a whole, with no merge, unlike the settings file.
    writeStateFile (*createStateXml (false), getDumpFile());
}
