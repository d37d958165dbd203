#pragma once

#include <juce_core/juce_core.h>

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

/** What a preset needs of a parameter set: parameter ids by name and names by id. Presets
    stay independent of the parameter classes; a parameter manager implements this (its
    look-ups by id and name have exactly these signatures), or is wrapped in a
    ParameterNamesOf. */
class ParameterNames
{
public:
    virtual ~ParameterNames() = default;

    /** The id of the parameter with exactly this name, or -1. */
    virtual int getParameterId (const juce::String& name) const = 0;

    /** The name of the parameter with this id, or an empty string. */
    virtual juce::String getParameterName (int id) const = 0;
};

/** Adapts any object with getParameterId (name) and getParameterName (id). */
template <typename Manager> class ParameterNamesOf final : public ParameterNames
{
public:
    explicit ParameterNamesOf (const Manager& managerToUse)
        : manager (managerToUse)
    {
    }

    int getParameterId (const juce::String& name) const override { return manager.getParameterId (name); }
    juce::String getParameterName (int id) const override { return manager.getParameterName (id); }

private:
    const Manager& manager;
};

/** One snapshot of the parameter values of a content type, as (id, value text) pairs,
    with a descriptive header. Files carry no name: the file name is the preset's name. */
class Preset
{
public:
    struct ParameterValue
    {
        int id = -1;
        juce::String text;
    };

    /** Orders values by ascending id. */
    class Comparator
    {
    public:
        virtual int compareElements (const ParameterValue& a, const ParameterValue& b) const;
        virtual ~Comparator() = default;
    };

    Preset();
    Preset (const juce::File& file, const ParameterNames& names, bool headerOnly);
    Preset (const juce::String& xmlText, const ParameterNames& names, bool headerOnly,
            const juce::String& name);
    Preset (juce::InputStream& stream, const ParameterNames& names, bool headerOnly,
            const juce::String& name);
    virtual ~Preset();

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
    /** Empties the values and leaves the header as it is. */
    void clearParameters();

    void addParameter (int id, const juce::String& text);

    /** Appends a parameter's id and value text; a null pointer is ignored. */
    template <typename ParameterType> void addParameter (const ParameterType* parameter)
    {
        if (parameter != nullptr)
            addParameter (parameter->getId(), parameter->getText());
    }

    /** The entry at index, or null when out of range. */
    const ParameterValue* getParameterValue (int index) const;
    int getNumParameters() const { return parameters.size(); }

    /** Sorts by ascending id; entries with equal ids may change their order. */
    void sortParameters();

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
    juce::Array<ParameterValue> parameters;
    juce::SparseSet<int> indices;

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
