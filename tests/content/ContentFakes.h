/*
 * Lets the content tests run sources against a plug-in object held in memory, a fixed read-only
 * list and a temporary folder tree. Loading hands a preset to FakeContentPlugin through
 * applyPreset and saving takes one from capturePreset, both over the same values, name and info,
 * which a test can read or change directly. Tests declare ContentFolders before the objects that
 * use its paths, so it is destroyed after them.
 */
#pragma once

#include "content/DirectoryContent.h"
#include "support/TempFolder.h"

#include <map>
#include <vector>

// A parameter set of three names.
class FakeParameterNames : public ParameterNames
{
public:
    // The comparison tells letter case apart: "Preamp" gives 1, while "preamp" gives -1.
    int getParameterId (const juce::String& name) const override
    {
        for (const auto& [id, known] : names)
            if (known == name)
                return id;

        return -1;
    }

    juce::String getParameterName (int id) const override
    {
        const auto it = names.find (id);
        return it != names.end() ? it->second : juce::String();
    }

    std::map<int, juce::String> names{{0, "Dynamics"}, {1, "Preamp"}, {2, "Shape"}};
};

// The part of the plug-in object that the sources use, recording the hand-over.
class FakeContentPlugin : public ContentPlugin
{
public:
    explicit FakeContentPlugin (const juce::File& settings)
        : settingsFolder (settings)
    {
    }

    const ParameterNames& getPresetParameterNames() const override { return parameterNames; }

    // The old parameters go first, so a reused preset ends with just the ids in values.
    void capturePreset (Preset* preset, int) override
    {
        preset->clearParameters();

        for (const auto& [id, text] : values)
            preset->addParameter (id, text);

        preset->name = presetName;
        preset->info = currentInfo;

        // With no version set here, the preset keeps the one it already has.
        if (version.isNotEmpty())
            preset->version = version;
    }

    void beginPresetChange (int) override { calls.push_back ("begin"); }

    // Merges into values: ids the preset lacks keep their text. A file made by writePreset holds
    // id 0 alone, so loading it leaves ids 1 and 2 as they were.
    void applyPreset (const Preset* preset, int, bool takeSnapshot) override
    {
        calls.push_back (takeSnapshot ? "apply+snapshot" : "apply");

        for (const auto& value : preset->parameters)
            values[value.id] = value.text;

        presetName = preset->name;
        currentInfo = preset->info;
    }

    void endPresetChange (int) override { calls.push_back ("end"); }
    void setCurrentItemInfo (const ContentInfo& info, int) override { currentInfo = info; }
    juce::String getCurrentPresetName (int) const override { return presetName; }
    juce::String getContentTypeVersion (int) const override { return version; }
    juce::File getContentSettingsFolder (int) const override { return settingsFolder; }

    FakeParameterNames parameterNames;
    std::map<int, juce::String> values{{0, "10"}, {1, "20"}, {2, "TANH"}};
    juce::String presetName;
    ContentInfo currentInfo;
    juce::String version;
    juce::File settingsFolder;
    std::vector<juce::String> calls;
};

// A read-only source over a fixed list, as a package source would be.
class FixedContent : public ContentSource
{
public:
    FixedContent (ContentPlugin& owner, const juce::String& sourceName,
                  std::vector<std::pair<juce::String, juce::StringArray>> entries)
        : ContentSource (owner, sourceName, 0, true, true, true)
        , fixed (std::move (entries))
    {
    }

    // An unforced call after the first does nothing, so edits to fixed show up only after a forced
    // scan, which also replaces the items that earlier pointers referred to.
    void scanItems (bool force) override
    {
        if (scanned && !force)
            return;

        items.clear();

        for (const auto& [itemName, tags] : fixed)
            items.add (new ContentItem (*this, itemName, {tags, {}, {}}));

        scanned = true;
    }

    // Loads as a package's entries do; the names of what was loaded are kept.
    bool loadItemInternal (const ContentItem& item) override
    {
        loaded.add (item.name);
        return true;
    }

    // mergeArray adds just the tags not yet in the list, so each appears once, in the order first
    // met.
    juce::StringArray getBuiltInTags() const override
    {
        juce::StringArray all;

        for (const auto& entry : fixed)
            all.mergeArray (entry.second);

        return all;
    }

    std::vector<std::pair<juce::String, juce::StringArray>> fixed;
    bool scanned = false;
    juce::StringArray loaded;
};

struct ContentFolders
{
    ContentFolders()
    {
        presets.createDirectory();
        settings.createDirectory();
    }

    // The order matters: members are initialised as declared, and each of these paths is built
    // from the one above it.
    TempFolder temp;
    juce::File root = temp.folder;
    juce::File presets = root.getChildFile ("Presets");
    juce::File settings = presets.getChildFile ("settings");
};

using UserContent = PresetsDirectoryContent<Preset>;

// The names of the files directly in a folder, sorted.
inline juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());

    // Letter case counts here, so "LEAD.skprs2" comes before "lead.skprs2".
    names.sort (false);
    return names;
}

// Writes a preset with one parameter, id 0; several tags go into one text, as in "Bright|Lead".
inline void writePreset (const juce::File& file, const juce::String& tags, const juce::String& dynamics = "1",
                         const juce::String& author = {})
{
    Preset preset;
    preset.info.tags = parseTags (tags);
    preset.info.author = author;
    preset.addParameter (0, dynamics);
    FakeParameterNames names;
    preset.saveToFile (file, names);
}
