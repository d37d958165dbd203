#include "content/Preset.h"

#include "content/FileReplacement.h"
#include "content/TagList.h"

namespace
{
const juce::Identifier presetTag ("Preset");

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}
} // namespace

//==============================================================================
Preset::Preset() = default;

Preset::Preset (const juce::File& file, const ParameterNames& names, bool headerOnly)
{
    Preset::loadFromFile (file, names, headerOnly);
}

Preset::Preset (const juce::String& xmlText, const ParameterNames& names, bool headerOnly,
                const juce::String& nameToUse)
{
    loadFromText (xmlText, names, headerOnly);
    name = nameToUse;
}

Preset::Preset (juce::InputStream& stream, const ParameterNames& names, bool headerOnly,
                const juce::String& nameToUse)
{
    loadFromStream (stream, names, headerOnly);
    name = nameToUse;
}

Preset::~Preset() = default;

//==============================================================================
bool Preset::readXml (const juce::XmlElement* element, const ParameterNames& names, bool headerOnly)
{
    clearParameters();
    parsed = element != nullptr && element->getTagName().equalsIgnoreCase (presetTag.toString());

    if (!parsed)
        return false;

    name = element->getStringAttribute ("name");
    application = element->getStringAttribute ("application");
    category = element->getStringAttribute ("category");
    version = element->getStringAttribute ("version");
    info.author = element->getStringAttribute ("author");
    info.description = element->getStringAttribute ("desc");
    info.tags = parseTags (element->getStringAttribute ("tags"));

    if (element->hasAttribute ("rating"))
    {
        const auto value = element->getIntAttribute ("rating");

        if (value >= 1 && value <= 5)
        {
            rating = value;
            hasRating = true;
        }
    }

    if (headerOnly)
        return true;

    auto readEntry = [&] (const juce::XmlElement& entry)
    {
        const auto id = names.getParameterId (entry.getStringAttribute ("name"));

        if (id != -1)
            addParameter (id, entry.getStringAttribute ("value"));
    };

    if (auto* list = findChildIgnoringCase (*element, "Parameters"))
    {
        for (auto* entry : list->getChildIterator())
            readEntry (*entry);
    }
    else
    {
        for (auto* entry : element->getChildWithTagNameIterator ("param"))
            readEntry (*entry);
    }

    if (auto* extra = element->getChildByName ("ExtraData"))
        readExtraData (*extra);

    afterLoad (names);
    return true;
}

std::unique_ptr<juce::XmlElement> Preset::createXml (const ParameterNames& names, bool withName) const
{
    auto element = std::make_unique<juce::XmlElement> (presetTag);

    auto setIfNotEmpty = [&element] (const char* attribute, const juce::String& value)
    {
        if (value.isNotEmpty())
            element->setAttribute (attribute, value);
    };

    if (withName)
        setIfNotEmpty ("name", name);

    setIfNotEmpty ("application", application);
    setIfNotEmpty ("category", category);
    setIfNotEmpty ("version", version);
    setIfNotEmpty ("author", info.author);
    setIfNotEmpty ("desc", info.description);

    if (hasRating)
        element->setAttribute ("rating", rating);

    if (!info.tags.isEmpty())
        element->setAttribute ("tags", info.tags.joinIntoString ("|"));

    auto* list = element->createNewChildElement ("Parameters");

    for (const auto& value : parameters)
    {
        const auto parameterName = names.getParameterName (value.id);

        if (parameterName.isEmpty())
            continue;

        auto* entry = list->createNewChildElement ("param");
        entry->setAttribute ("name", parameterName);
        entry->setAttribute ("value", value.text);
    }

    auto extra = std::make_unique<juce::XmlElement> ("ExtraData");
    writeExtraData (*extra);

    if (extra->getNumChildElements() > 0)
        element->addChildElement (extra.release());

    return element;
}

juce::String Preset::toXmlString (const ParameterNames& names) const
{
    return createXml (names, false)->toString();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Preset::parseText (const juce::String& text, bool headerOnly)
{
    juce::XmlDocument document (text);
    return document.getDocumentElement (headerOnly);
}

bool Preset::loadFromText (const juce::String& xmlText, const ParameterNames& names, bool headerOnly)
{
    const auto element = parseText (xmlText, headerOnly);
    return readXml (element.get(), names, headerOnly);
}

bool Preset::loadFromStream (juce::InputStream& stream, const ParameterNames& names, bool headerOnly)
{
    return loadFromText (stream.readEntireStreamAsString(), names, headerOnly);
}

bool Preset::loadFromFile (const juce::File& file, const ParameterNames& names, bool headerOnly)
{
    const auto element = parseText (file.loadFileAsString(), headerOnly);

    if (element != nullptr)
        readXml (element.get(), names, headerOnly);
    else
    {
        clearParameters();
        parsed = false;
    }

    name = file.getFileNameWithoutExtension();
    return parsed;
}

bool Preset::saveToFile (const juce::File& file, const ParameterNames& names) const
{
    return replaceFileWithText (file, toXmlString (names));
}

void Preset::readExtraData (const juce::XmlElement&)
{
}
void Preset::writeExtraData (juce::XmlElement&) const
{
}
void Preset::afterLoad (const ParameterNames&)
{
}
