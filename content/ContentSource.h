#pragma once

#include "content/ContentItem.h"
#include "content/FilterDesign.h"
#include "content/Preset.h"
#include "content/StringSet.h"
#include "parameters/AsyncNotification.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <set>
#include <vector>

/** What the content sources ask of the plug-in object. */
class ContentPlugin
{
public:
    virtual ~ContentPlugin() = default;

    virtual const ParameterNames& getPresetParameterNames() const = 0;

    /** The current values, name and item info of the content type into the preset. */
    virtual void capturePreset (Preset* preset, int contentType) = 0;

    virtual void beginPresetChange (int contentType) = 0;
    virtual void applyPreset (const Preset* preset, int contentType, bool takeSnapshot) = 0;
    virtual void endPresetChange (int contentType) = 0;

    virtual void setCurrentItemInfo (const ContentInfo& info, int contentType) = 0;
    virtual juce::String getCurrentPresetName (int contentType) const = 0;

    /** The version text stamped into the content type's presets; may be empty. */
    virtual juce::String getContentTypeVersion (int contentType) const = 0;

    /** Where the side files of the content type's sources live; may be the empty file. */
    virtual juce::File getContentSettingsFolder (int contentType) const = 0;
};

/** A file's size and time as last seen, to notice cheaply that someone else wrote it. */
struct FileStamp
{
    juce::int64 size = -1;
    juce::Time time;

    void note (const juce::File& file)
    {
        size = file.existsAsFile() ? file.getSize() : -1;
        time = file.getLastModificationTime();
    }

    bool differs (const juce::File& file) const
    {
        return file != juce::File() && ((file.existsAsFile() ? file.getSize() : -1) != size ||
                                        file.getLastModificationTime() != time);
    }
};

/** A browsable collection of items of one content type. Storage is left to the kinds; this
    keeps the item list, tags, the user's marks, search and filtering, and announces its own
    changes with one asynchronous refresh. Items are held one by one, so a pointer to an item
    stays valid until that item is removed or the source rescans. */
class ContentSource
{
public:
    /** A set of marked item names (favourites, pins), optionally kept in a side file. */
    class UserAttributes : private juce::AsyncUpdater
    {
    public:
        UserAttributes (ContentSource& owner, const juce::String& setName, const juce::File& sideFile);
        ~UserAttributes() override;

        bool contains (const juce::String& itemName) const;
        void set (const juce::String& itemName, bool state);
        void renameItem (const juce::String& oldName, const juce::String& newName);

        /** Reads the side file, pruned to the existing names when there are any. Changes not yet
            written are written first, so that a reload never loses them. */
        void load (const juce::StringArray& existingNames);
        void fromValueTree (const juce::ValueTree& tree, const juce::StringArray& existingNames);
        juce::ValueTree toValueTree() const;

        /** Writes the set, merged with what another instance may have written since. */
        bool save();

        bool hasUnsavedChanges() const { return !added.empty() || !removed.empty(); }
        void saveIfChanged();

        /** Whether the side file's size or time moved since this set last read or wrote it. */
        bool fileChanged() const { return stamp.differs (file); }

        std::function<void()> onChange;
        const juce::String name;
        const juce::File file;

    private:
        void handleAsyncUpdate() override;
        std::set<juce::String> readFile() const;

        ContentSource& owner;
        std::set<juce::String> members, added, removed;
        FileStamp stamp;
    };

    /** The user's own tags for the items of a read-only source, kept in a side file. */
    class UserTagging : private juce::AsyncUpdater
    {
    public:
        UserTagging (ContentSource& owner, const juce::File& sideFile);
        ~UserTagging() override;

        juce::StringArray getTags (const juce::String& itemName) const;
        void setTags (const juce::String& itemName, const juce::StringArray& tags);
        void load (const juce::StringArray& existingNames);
        bool save();

        bool hasUnsavedChanges() const { return !changed.empty(); }
        void saveIfChanged();

        /** Whether the side file's size or time moved since this map last read or wrote it. */
        bool fileChanged() const { return stamp.differs (file); }

        const juce::File file;

    private:
        void handleAsyncUpdate() override;
        std::map<juce::String, juce::StringArray> readFile() const;

        ContentSource& owner;
        std::map<juce::String, juce::StringArray> entries;
        std::set<juce::String> changed;
        FileStamp stamp;
    };

    ContentSource (ContentPlugin& plugin, const juce::String& name, int contentIndex, bool readOnly,
                   bool userTagging, bool userAttributes);
    virtual ~ContentSource();

    //==============================================================================
    virtual bool isRemovable() const { return false; }
    virtual bool canImportFiles() const { return false; }
    virtual juce::String getFileExtension() const { return {}; }
    virtual juce::String getDefaultDescription() const { return {}; }
    virtual bool isWritable() const { return !readOnly; }
    /** Why an item cannot be saved, renamed or imported under this name (a sentence for the
        user); empty when it can. */
    virtual juce::String checkNewItemName (const juce::String&) const { return {}; }
    /** Why the last importFileInternal failed, as a phrase for the user. */
    virtual juce::String explainImportFailure() const { return "it could not be imported"; }
    /** Why loadItemInternal failed for the item, as a phrase for the user. */
    virtual juce::String explainLoadFailure (const ContentItem&) const { return "it could not be read"; }
    /** What the last scan could not list, and why: one sentence each for the user (a folder
        that cannot be read, a file whose name no item can have). Empty when it listed all. */
    virtual juce::StringArray explainUnlisted() const { return {}; }
    virtual juce::StringArray getBuiltInTags() const { return {}; }

    virtual void scanItems (bool force) = 0;
    virtual bool loadItemInternal (const ContentItem&) { return false; }
    virtual bool loadStateText (const juce::String&) { return false; }
    virtual bool setItemTagsInternal (const juce::String&, const juce::StringArray&) { return false; }
    virtual bool setItemAuthorInternal (const juce::String&, const juce::String&) { return false; }
    virtual bool setItemDescriptionInternal (const juce::String&, const juce::String&) { return false; }
    virtual bool renameItemInternal (const juce::String&, const juce::String&) { return false; }
    virtual bool removeItemInternal (const ContentItem&) { return false; }
    virtual bool saveNewItem (const juce::String&) { return false; }
    virtual bool overwriteItem (const juce::String&) { return false; }
    virtual bool importFileInternal (const juce::File&, const juce::String&) { return false; }
    virtual juce::File exportItem (const juce::String&, const juce::File&) { return {}; }
    virtual juce::String readItemText (const juce::String&) { return {}; }
    virtual juce::String getCurrentStateText() { return {}; }

    //==============================================================================
    void refresh (bool force);

    juce::StringArray getItemNames() const;
    juce::StringArray getAllTags() const;
    juce::Array<ContentItem*> getItems() const;
    juce::Array<ContentItem*> filterItems (const FilterDesign& design, const juce::String& search,
                                           bool favouritesOnly, bool pinnedOnly) const;

    /** The first item whose name equals the name ignoring case, or null. */
    ContentItem* findItem (const juce::String& itemName) const;

    /** The item of exactly this name when there is one, else findItem: where file names are
        case-sensitive two items may differ in case alone. */
    ContentItem* findItemPreferringExact (const juce::String& itemName) const;

    bool loadItem (const juce::String& itemName);
    bool saveItem (const juce::String& itemName);
    /** The new item's name; empty on failure, and then why (a phrase for the user, such as
        "it is not a preset file, or it is damaged") in whyNot when given. */
    juce::String importFile (const juce::File& file, juce::String* whyNot = nullptr);
    bool renameItem (const juce::String& oldName, const juce::String& newName);
    bool removeItem (const juce::String& itemName);
    bool setItemTags (const juce::String& itemName, const juce::StringArray& tags);
    bool setItemAuthor (const juce::String& itemName, const juce::String& author);
    bool setItemDescription (const juce::String& itemName, const juce::String& text);
    void renameTag (const juce::String& oldTag, const juce::String& newTag);

    void setPinned (ContentItem& item, bool state);
    void togglePinned (ContentItem& item);
    void setFavourite (ContentItem& item, bool state);
    void toggleFavourite (ContentItem& item);
    void updatePinnedFlags();

    void rewriteAllItems();

    juce::ValueTree writeState() const;
    void readState (const juce::ValueTree& tree);

    /** Whether the name is the item this source loaded last and is still the current one. */
    bool isLoadedItem (const juce::String& itemName) const;

    /** Whether another instance may have written the source's side files (favourites, and the
        user tags of a read-only source) since they were last read or written here. */
    bool sideFilesChanged() const;

    /** Whether the source was refreshed once. Until then its items have not been read: the
        first call that needs them refreshes it, so making a source costs nothing that grows
        with what it holds. */
    bool hasBeenRefreshed() const noexcept { return refreshedOnce; }

    //==============================================================================
    std::function<void()> onChange;
    ContentPlugin& plugin;
    juce::OwnedArray<ContentItem> items;
    juce::StringArray itemTags;
    juce::StringArray userTags;
    const juce::String name;
    const int contentIndex;
    bool active = true;
    const bool readOnly;
    const bool userTagging;
    const bool userAttributes;

    UserTagging tagging;
    UserAttributes favourites;
    UserAttributes pinned;
    AsyncNotification changeNotification;

protected:
    void notify() { changeNotification.notify(); }
    juce::File getSideFile (const juce::String& extension) const;

    /** To be called after the item list changed or an item got another name, other than
        through refresh: the look-up of items by name is made again when next needed. */
    void itemsChanged() const noexcept { indexValid = false; }

private:
    void setMark (UserAttributes& set, ContentItem& item, bool state, bool ContentItem::*flag);
    void refreshIfNeverRefreshed() const;
    void updateIndex() const;
    ContentItem* findByScan (const juce::String& itemName, bool exact) const;

    juce::String lastLoadedName;

    // Items by exact name and by name ignoring case, each the first of the list; rebuilt
    // after a change, and never trusted when the list's size moved under it.
    mutable bool refreshedOnce = false;
    mutable bool indexValid = false;
    mutable int indexedSize = -1;
    mutable StringMap<ContentItem*> byName, byCaselessName;

    // Each name in capitals for the search, beside the name it was made from. The name is held,
    // so its text cannot be freed and another name's take its place: a name of the same text
    // is the same name still.
    struct FoldedName
    {
        juce::String name, capitals;
    };
    const juce::String& capitalsOf (size_t position, const juce::String& name) const;
    mutable std::vector<FoldedName> foldedNames;

    JUCE_DECLARE_NON_COPYABLE (ContentSource)
};
