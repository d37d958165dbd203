#pragma once

#include <juce_core/juce_core.h>

#include "parameters/ParameterNames.h"
#include "parameters/ParameterSnapshot.h"

/** Tags, author and description of a preset or a content item. Tags compare exactly. */
struct ContentInfo
{
    juce::StringArray tags;
    juce::String author;
    juce::String description;

    bool operator== (const ContentInfo& other) const
    {
        return tags == other.tags && author == other.author && description == other.description;
    }

    bool operator!= (const ContentInfo& other) const { return !operator== (other); }
};

/** The parameter values of a content type with a descriptive header, read from and
    written to preset files. Files carry no name: the file name is the preset's name. */
class Preset : public ParameterSnapshot
{
public:
    Preset();
    Preset (const juce::File& file, const ParameterNames& names, bool headerOnly);
    Preset (const juce::String& xmlText, const ParameterNames& names, bool headerOnly,
            const juce::String& name);
    Preset (juce::InputStream& stream, const ParameterNames& names, bool headerOnly,
            const juce::String& name);
    ~Preset() override;

    Preset (const Preset&) = default;
    Preset& operator= (const Preset&) = default;

    //==============================================================================
    /** Reads a preset file; the name becomes the file's name without extension in every
        case. Returns whether a "Preset" element was read; when not, the preset has no
        values and keeps its header. */
    virtual bool loadFromFile (const juce::File& file, const ParameterNames& names, bool headerOnly);

    /** Writes the preset (without name) through a temporary file; returns whether the file
        was replaced. */
    virtual bool saveToFile (const juce::File& file, const ParameterNames& names) const;

    virtual void readExtraData (const juce::XmlElement& extraData);
    virtual void writeExtraData (juce::XmlElement& extraData) const;
    virtual void afterLoad (const ParameterNames& names);

    //==============================================================================
    /** Reads a "Preset" element (tag compared ignoring case). Returns false, leaving the
        header as it was and the preset without values, for a null or foreign element. */
    bool readXml (const juce::XmlElement* element, const ParameterNames& names, bool headerOnly);

    std::unique_ptr<juce::XmlElement> createXml (const ParameterNames& names, bool withName) const;

    /** The element without name, as XML text. */
    juce::String toXmlString (const ParameterNames& names) const;

    bool loadFromText (const juce::String& xmlText, const ParameterNames& names, bool headerOnly);
    bool loadFromStream (juce::InputStream& stream, const ParameterNames& names, bool headerOnly);

    /** Whether the last read found a "Preset" element. */
    bool wasParsed() const { return parsed; }

    //==============================================================================
    juce::String name;
    ContentInfo info;
    juce::String application;
    juce::String category;
    int rating = 3;
    bool hasRating = false;
    juce::String version;

private:
    bool parsed = false;

    static std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, bool headerOnly);
};
