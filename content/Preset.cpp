/*
 * Turns a "Preset" XML element into a header with parameter values, and back. The loaders for
 * text, stream and file parse through SafeXml, and readXml interprets the element they get;
 * createXml is the opposite direction, on which toXmlString and saveToFile build. Values are held
 * by parameter id but stored by parameter name, so reading and writing both need a ParameterNames.
 * Derived classes add their own data through readExtraData, writeExtraData and afterLoad, which do
 * nothing here.
 */
#include "content/Preset.h"

#include "content/FileReplacement.h"
#include "content/SafeXml.h"
#include "content/TagList.h"
#include "parameters/NumberText.h"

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

SafeXml::Options readOptions (bool headerOnly)
{
    SafeXml::Options options;
    // The parser then stops at the outermost start tag, so the element has its attributes but no
    // children.
    options.outerElementOnly = headerOnly;
    return options;
}
} // namespace

//==============================================================================
Preset::Preset() = default;

Preset::Preset (const juce::File& file, const ParameterNames& names, bool headerOnly)
{
    // Virtual calls made during construction, here and inside readXml, end in this class, so
    // overrides of readExtraData and afterLoad do not run; a derived class that needs them must
    // load after its base is built.
    Preset::loadFromFile (file, names, headerOnly);
}

Preset::Preset (const juce::String& xmlText, const ParameterNames& names, bool headerOnly,
                const juce::String& nameToUse)
{
    loadFromText (xmlText, names, headerOnly);
    // Set after loading, since readXml overwrites the name with the element's attribute, or with
    // an empty string when it has none.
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
        // Read without wrapping around: "4294967299" is out of range, not 3.
        const auto value = NumberText::readInteger (element->getStringAttribute ("rating"));

        if (value >= 1 && value <= 5)
        {
            rating = value;
            hasRating = true;
        }
    }

    // A header read ends before readExtraData and afterLoad, so those run only on a full read.
    if (headerOnly)
        return true;

    // A value whose number is beyond what a double holds was never written by a parameter:
    // it is refused like an unknown name, rather than taken as the largest value.
    auto readEntry = [&] (const juce::XmlElement& entry)
    {
        const auto id = names.getParameterId (entry.getStringAttribute ("name"));
        const auto value = entry.getStringAttribute ("value");

        if (id != -1 && !NumberText::isBeyondDouble (value))
            addParameter (id, value);
    };

    // Inside a "Parameters" list every child is read, whatever its tag. Only without such a list
    // are "param" children of the outer element taken; an empty list still counts as one and gives
    // no values.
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

    // Last, so that an override finds header, values and extra data in place.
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

        // An id without a name is left out, because readXml finds a parameter by its name alone.
        if (parameterName.isEmpty())
            continue;

        auto* entry = list->createNewChildElement ("param");
        entry->setAttribute ("name", parameterName);
        entry->setAttribute ("value", value.text);
    }

    auto extra = std::make_unique<juce::XmlElement> ("ExtraData");
    writeExtraData (*extra);

    // Only child elements count: if an override of writeExtraData sets nothing but attributes on
    // this element, they are not saved. release() hands ownership to the parent element.
    if (extra->getNumChildElements() > 0)
        element->addChildElement (extra.release());

    return element;
}

juce::String Preset::toXmlString (const ParameterNames& names) const
{
    auto element = createXml (names, false);
    // Changes the new tree, not the preset: characters XML does not allow become U+FFFD, and an
    // element from writeExtraData that mixes text with child elements loses its text.
    SafeXml::prepareForWriting (*element);
    return element->toString();
}

//==============================================================================
bool Preset::loadFromText (const juce::String& xmlText, const ParameterNames& names, bool headerOnly)
{
    const auto element = SafeXml::parse (xmlText, readOptions (headerOnly)).element;
    return readXml (element.get(), names, headerOnly);
}

bool Preset::loadFromStream (juce::InputStream& stream, const ParameterNames& names, bool headerOnly)
{
    const auto element = SafeXml::parseStream (stream, readOptions (headerOnly)).element;
    return readXml (element.get(), names, headerOnly);
}

bool Preset::loadFromFile (const juce::File& file, const ParameterNames& names, bool headerOnly)
{
    // The kind's size limit replaces the one in the options, and the file is read before parsing
    // starts, even for a header.
    const auto element = SafeXml::parseFile (file, OutsideFile::preset, readOptions (headerOnly)).element;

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
