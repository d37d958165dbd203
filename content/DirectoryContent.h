#pragma once

#include "content/ContentSource.h"

/** The writable source over one folder: one item per file with the source's extension lying
    directly in the folder and not hidden, named after the file without the extension. What a
    file holds is left to the nine content hooks. */
class DirectoryContent : public ContentSource
{
public:
    DirectoryContent (ContentPlugin& plugin, const juce::String& name, int contentIndex,
                      const juce::File& folder, const juce::String& extension);

    /** The file of an item name inside the folder, or the empty file when the name is empty
        or only blanks and dots, starts with "." or "~", holds a control character or one of
        \ / : * ? " < > |, or would not lie directly in the folder. Every name becomes a file
        only here. */
    static juce::File getSafeItemFile (const juce::File& folder, const juce::String& name,
                                       const juce::String& extension);

    /** The safe file of a name; an existing file whose extension differs in case only is
        that item's file. */
    juce::File getItemFile (const juce::String& itemName) const;

    //==============================================================================
    bool canImportFiles() const override { return true; }
    /** Too long for a file of the folder: the name and the extension, with what the atomic
        writer adds for its temporary file, must fit a file name. */
    juce::String checkNewItemName (const juce::String& itemName) const override;
    juce::String explainImportFailure() const override { return importFailure; }
    /** The item's file: missing, or not a preset that could be read. */
    juce::String explainLoadFailure (const ContentItem& item) const override;
    /** A folder that cannot be read, and the files of the extension whose names are not an
        item's (a line break or a tab in them, only blanks): said, since they are not listed.
        Hidden files and backups ("~") are left out on purpose and not told. */
    juce::StringArray explainUnlisted() const override { return unlisted; }
    juce::String getFileExtension() const override { return extension; }

    void scanItems (bool force) override;
    bool loadItemInternal (const ContentItem& item) override;
    bool loadStateText (const juce::String& text) override;
    bool setItemTagsInternal (const juce::String& itemName, const juce::StringArray& tags) override;
    bool setItemAuthorInternal (const juce::String& itemName, const juce::String& author) override;
    bool setItemDescriptionInternal (const juce::String& itemName, const juce::String& text) override;
    bool renameItemInternal (const juce::String& oldName, const juce::String& newName) override;
    bool removeItemInternal (const ContentItem& item) override;
    bool saveNewItem (const juce::String& itemName) override;
    bool overwriteItem (const juce::String& itemName) override;
    bool importFileInternal (const juce::File& file, const juce::String& itemName) override;
    juce::File exportItem (const juce::String& itemName, const juce::File& targetRoot) override;
    juce::String readItemText (const juce::String& itemName) override;
    juce::String getCurrentStateText() override { return createCurrentStateText(); }

    //==============================================================================
    virtual ContentItem createItem (const juce::File& file) = 0;
    virtual juce::String createCurrentStateText() = 0;
    virtual bool saveCurrentToFile (const juce::File& file) = 0;
    virtual std::unique_ptr<ContentItem> importFileTo (const juce::File& source,
                                                       const juce::File& destination) = 0;
    virtual bool loadFromFile (const juce::File& file) = 0;
    virtual bool loadFromText (const juce::String& text) = 0;
    virtual bool setTagsInFile (const juce::File& file, const juce::StringArray& tags) = 0;
    virtual bool setAuthorInFile (const juce::File& file, const juce::String& author) = 0;
    virtual bool setDescriptionInFile (const juce::File& file, const juce::String& text) = 0;

    const juce::File folder;
    const juce::String extension;

protected:
    bool scanned = false;
    /** Why the last import failed; importFileTo sets it for what it reads and writes. */
    juce::String importFailure;

private:
    // The file of each listed name, for the names whose file carries the extension in another
    // letter case: found again without listing the folder.
    StringMap<juce::File> listedFiles;
    juce::StringArray unlisted;

    /** The file of the item the name finds (its stored case), else of the name itself. */
    juce::File getExistingItemFile (const juce::String& itemName) const;
};

/** Folder items that are preset files. */
template <typename PresetType> class PresetsDirectoryContent : public DirectoryContent
{
public:
    using DirectoryContent::DirectoryContent;

    ContentItem createItem (const juce::File& file) override
    {
        PresetType preset;
        preset.loadFromFile (file, names(), true);
        return ContentItem (*this, file.getFileNameWithoutExtension(), preset.info);
    }

    juce::String createCurrentStateText() override
    {
        PresetType preset;
        plugin.capturePreset (&preset, contentIndex);
        return preset.toXmlString (names());
    }

    bool saveCurrentToFile (const juce::File& file) override
    {
        PresetType preset;
        plugin.capturePreset (&preset, contentIndex);
        return preset.saveToFile (file, names());
    }

    std::unique_ptr<ContentItem> importFileTo (const juce::File& source,
                                               const juce::File& destination) override
    {
        PresetType preset;

        if (!preset.loadFromFile (source, names(), false))
        {
            importFailure = "it is not a preset file, or it is damaged";
            return {};
        }

        const auto version = plugin.getContentTypeVersion (contentIndex);

        if (version.isNotEmpty())
            preset.version = version;

        if (!preset.saveToFile (destination, names()))
        {
            importFailure =
                "it could not be written into " + destination.getParentDirectory().getFullPathName();
            return {};
        }

        return std::make_unique<ContentItem> (*this, destination.getFileNameWithoutExtension(), preset.info);
    }

    bool loadFromFile (const juce::File& file) override
    {
        PresetType preset;

        if (!preset.loadFromFile (file, names(), false))
            return false;

        apply (preset);
        return true;
    }

    bool loadFromText (const juce::String& text) override
    {
        PresetType preset;

        if (!preset.loadFromText (text, names(), false))
            return false;

        preset.name = {};
        apply (preset);
        return true;
    }

    bool setTagsInFile (const juce::File& file, const juce::StringArray& tags) override
    {
        return editFile (file, [&tags] (ContentInfo& info) { info.tags = tags; });
    }

    bool setAuthorInFile (const juce::File& file, const juce::String& author) override
    {
        return editFile (file, [&author] (ContentInfo& info) { info.author = author; });
    }

    bool setDescriptionInFile (const juce::File& file, const juce::String& text) override
    {
        return editFile (file, [&text] (ContentInfo& info) { info.description = text; });
    }

private:
    const ParameterNames& names() const { return plugin.getPresetParameterNames(); }

    void apply (const PresetType& preset)
    {
        plugin.beginPresetChange (contentIndex);
        plugin.applyPreset (&preset, contentIndex, true);
        plugin.endPresetChange (contentIndex);
    }

    template <typename Edit> bool editFile (const juce::File& file, Edit&& edit)
    {
        PresetType preset;

        // a file that cannot be read is not rewritten, so its content is never lost
        if (!preset.loadFromFile (file, names(), false))
            return false;

        edit (preset.info);

        if (!preset.saveToFile (file, names()))
            return false;

        if (isLoadedItem (file.getFileNameWithoutExtension()))
            plugin.setCurrentItemInfo (preset.info, contentIndex);

        return true;
    }
};
