#pragma once

#include "content/ContentSource.h"
#include "content/Package.h"

/** The read-only source over a signed package: one item per entry at the
    package's root with the source's extension, named after the entry without
    it. The user's tags and favourites live in side files beside the user's
    other settings; the package itself is never changed. */
class PackageContent : public ContentSource
{
public:
    /** Opens the package file with the built-in key. */
    PackageContent (ContentPlugin& plugin, const juce::String& name, const juce::File& packageFile,
                    int contentIndex, const juce::String& extension, bool userTagging, bool userAttributes);

    /** Reads an already opened package (tests give one checked with their own key). */
    PackageContent (ContentPlugin& plugin, const juce::String& name, std::unique_ptr<Package> package,
                    int contentIndex, const juce::String& extension, bool userTagging, bool userAttributes);

    const Package& getPackage() const noexcept { return *package; }

    /** A new stream of the root entry named after the item, or null. The
        entry has been read completely, within the package's size limit. */
    std::unique_ptr<juce::InputStream> createEntryStream (const juce::String& itemName) const;

    //==============================================================================
    juce::StringArray getBuiltInTags() const override { return builtInTags; }
    void scanItems (bool force) override;
    bool loadItemInternal (const ContentItem& item) override;
    juce::File exportItem (const juce::String& itemName, const juce::File& targetRoot) override;
    juce::String readItemText (const juce::String& itemName) override;

    //==============================================================================
    virtual ContentItem createItem (juce::InputStream& entryStream, const juce::String& itemName) = 0;
    virtual bool loadFromStream (juce::InputStream& entryStream, const juce::String& itemName) = 0;

    const juce::String extension;

protected:
    bool scanned = false;

private:
    std::unique_ptr<Package> package;
    juce::StringArray builtInTags;
};

/** Package items that are preset files. */
template <typename PresetType> class PresetsPackageContent : public PackageContent
{
public:
    template <typename... Args>
    explicit PresetsPackageContent (Args&&... args)
        : PackageContent (std::forward<Args> (args)...)
    {
        scanItems (false);
    }

    ContentItem createItem (juce::InputStream& entryStream, const juce::String& itemName) override
    {
        PresetType preset;
        preset.loadFromStream (entryStream, names(), true);
        return ContentItem (*this, itemName, preset.info);
    }

    bool loadFromStream (juce::InputStream& entryStream, const juce::String& itemName) override
    {
        // An entry that does not parse changes nothing: no silent preset without values.
        PresetType preset;

        if (!preset.loadFromStream (entryStream, names(), false))
            return false;

        preset.name = itemName;

        plugin.beginPresetChange (contentIndex);
        plugin.applyPreset (&preset, contentIndex, true);
        plugin.endPresetChange (contentIndex);
        return true;
    }

private:
    const ParameterNames& names() const { return plugin.getPresetParameterNames(); }
};
