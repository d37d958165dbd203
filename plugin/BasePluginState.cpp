// The plug-in state document: the host's state chunk, the embedded default state,
// the user's settings file and the dump file. Also the MIDI CC map's hooks.

#include "plugin/BasePlugin.h"

#include "parameters/ParameterManager.h"
#include "plugin/PluginAudioProcessor.h"

namespace
{
const juce::String stateTag ("PluginState");
const juce::String editorStateTag ("Editor");

// The same text form for the settings and the dump file. XmlElement::writeTo goes
// through a temporary file, so a failed write leaves the old file in place.
bool writeStateFile (const juce::XmlElement& state, const juce::File& file)
{
    return file != juce::File() && state.writeTo (file);
}

// The binary form is a magic number, the text's length and the text. A chunk cut
// short can still parse, because the XML reader forgives closing tags missing at the
// end, so a chunk is read only when it holds the whole text it announces.
bool isCutShort (const void* data, int size)
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return false;

    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    return (juce::int64) size - 8 < length;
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

bool BasePlugin::isStateXmlFor (const juce::XmlElement* element, const juce::String& tag) const
{
    return element != nullptr && element->getTagName() == tag
           && element->getStringAttribute ("application") == getProductName();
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

std::unique_ptr<juce::XmlElement> BasePlugin::createStateXml (bool forDefaultState)
{
    juce::ignoreUnused (forDefaultState);

    auto root = createStateRoot (stateTag);

    if (parameterManager == nullptr)
        return root;

    const ParameterNamesOf<ParameterManager> names (*parameterManager);

    if (getProcessingQuality() != nullptr)
    {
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

    // The editor's own element, kept as it was read, so nothing of it is lost.
    {
        const juce::ScopedLock sl (editorStateLock);

        if (keptEditorState != nullptr)
            root->addChildElement (new juce::XmlElement (*keptEditorState));
    }

    return root;
}

void BasePlugin::loadStateXml (const juce::XmlElement* element)
{
    if (! isPluginStateXml (element) || parameterManager == nullptr)
        return;

    // The quality first, so that everything after it is processed at the right quality.
    if (auto* quality = element->getChildByName ("ProcessingQuality"))
    {
        if (auto* presetElement = quality->getChildByName ("Preset"))
        {
            Preset preset;
            preset.readXml (presetElement, ParameterNamesOf<ParameterManager> (*parameterManager), false);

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

    if (map == nullptr)
        map = element->getChildByName (MidiCcMap::olderTagName);

    midiCcMap.fromXml (map);

    if (auto* editorState = element->getChildByName (editorStateTag))
    {
        auto copy = std::make_unique<juce::XmlElement> (*editorState);
        const juce::ScopedLock sl (editorStateLock);
        keptEditorState = std::move (copy);
    }
}

std::unique_ptr<juce::XmlElement> BasePlugin::getKeptEditorState() const
{
    const juce::ScopedLock sl (editorStateLock);
    return keptEditorState != nullptr ? std::make_unique<juce::XmlElement> (*keptEditorState) : nullptr;
}

//==============================================================================
void BasePlugin::getStateChunk (juce::MemoryBlock& destination)
{
    const bool isAAX = owningProcessor != nullptr
                       && owningProcessor->wrapperType == juce::AudioProcessor::wrapperType_AAX;

    if (! isAAX || chunksRead > 0)
    {
        destination.reset();
        juce::AudioProcessor::copyXmlToBinary (*createStateXml (false), destination);
        return;
    }

    // An AAX host asking before it ever set a state on this instance.
    destination.reset();
    destination.setSize (1, true);
}

void BasePlugin::setStateChunk (const void* data, int size)
{
    if (data != nullptr && size > 1 && ! isCutShort (data, size))
        if (auto element = juce::AudioProcessor::getXmlFromBinary (data, size))
            loadStateXml (element.get());

    ++chunksRead;
}

//==============================================================================
juce::File BasePlugin::getSettingsFile() const
{
    auto folder = getUserDataFolder();
    return folder != juce::File() ? folder.getChildFile (getProductName() + ".ini") : juce::File();
}

juce::File BasePlugin::getDumpFile() const
{
    auto folder = getUserDataFolder();
    return folder != juce::File() ? folder.getChildFile (getProductName() + ".dump") : juce::File();
}

void BasePlugin::applyDefaultState()
{
    const char* data = getDefaultStateData();
    const int size = getDefaultStateSize();

    if (data == nullptr || size <= 0)
        return;

    if (auto element = juce::parseXML (juce::String::fromUTF8 (data, size)))
    {
        loadStateXml (element.get());
        defaultStateLoaded();
    }
}

void BasePlugin::applySettingsFile()
{
    auto file = getSettingsFile();

    if (! file.existsAsFile())
        return;

    if (auto element = juce::parseXML (file))
    {
        loadStateXml (element.get());
        settingsLoaded();
    }
}

bool BasePlugin::saveCurrentStateAsDefault()
{
    return writeStateFile (*createStateXml (true), getSettingsFile());
}

void BasePlugin::restoreFactoryDefaultState()
{
    auto file = getSettingsFile();

    if (file != juce::File())
        file.deleteFile();

    applyDefaultState();
}

void BasePlugin::loadDumpFile()
{
    auto file = getDumpFile();

    if (! file.existsAsFile())
        return;

    if (auto element = juce::parseXML (file))
        loadStateXml (element.get());
}

void BasePlugin::saveDumpFile()
{
    writeStateFile (*createStateXml (false), getDumpFile());
}
