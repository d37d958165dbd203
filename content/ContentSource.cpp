/*
 * Keeps a source's item list in step with its storage, its side files and the user's marks.
 * refresh scans the items, collects their tags, then lays the user's tags, favourites and pins
 * over them; the first getter that needs the items starts it. Edits of stored data ask the virtual
 * storage method first and touch the list and the marks after it succeeds. The mark sets and the
 * user tags record their own changes, so that a save can merge them into a file written elsewhere.
 * Look-ups by name use an index that itemsChanged invalidates.
 */
#include "content/ContentSource.h"

#include <cstring>

#include "content/FileReplacement.h"
#include "content/SafeXml.h"
#include "content/UniqueName.h"

#include <unordered_set>

namespace
{
// natural order ignoring case; exact order only to settle names that differ in case alone
bool naturalLess (const juce::String& a, const juce::String& b)
{
    // "Pad 2" comes before "Pad 10". "bass" and "Bass" tie here, and the exact comparison then
    // gives them a fixed order, so the same set is written in the same order each time.
    const auto byNature = a.compareNatural (b, false);
    return byNature != 0 ? byNature < 0 : a.compare (b) < 0;
}

// Gives an invalid tree when there is no file or it does not parse. Callers test the tree's type,
// which an invalid tree fails, so a missing file reads as an empty set.
juce::ValueTree readTreeFile (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return {};

    if (auto xml = SafeXml::parseFile (file, OutsideFile::sideFile).element)
        return juce::ValueTree::fromXml (*xml);

    return {};
}

bool writeTreeFile (const juce::File& file, const juce::ValueTree& tree)
{
    if (file == juce::File())
        return false;

    auto xml = tree.createXml();
    SafeXml::prepareForWriting (*xml);
    return replaceFileWithText (file, xml->toString());
}

// Tags the item already has are let through even if they would be refused as new ones; otherwise
// such an item could not have its other tags edited.
bool hasOnlyStorableNewTags (const juce::StringArray& tags, const juce::StringArray& existing)
{
    for (const auto& tag : tags)
        if (!existing.contains (tag) && !isStorableTag (tag))
            return false;

    return true;
}
} // namespace

//==============================================================================
ContentSource::UserAttributes::UserAttributes (ContentSource& ownerSource, const juce::String& setName,
                                               const juce::File& sideFile)
    : name (setName)
    , file (sideFile)
    , owner (ownerSource)
{
}

ContentSource::UserAttributes::~UserAttributes()
{
    // A callback must not arrive at a destroyed set. This drops a write still pending, which is
    // why the source's destructor saves before its members go.
    cancelPendingUpdate();
}

bool ContentSource::UserAttributes::contains (const juce::String& itemName) const
{
    return members.count (itemName) > 0;
}

// A name is never in both added and removed: the last call wins. Marking and then unmarking "A"
// leaves it in removed alone, so the next save also takes out an "A" that the file holds.
void ContentSource::UserAttributes::set (const juce::String& itemName, bool state)
{
    if (state)
    {
        members.insert (itemName);
        added.insert (itemName);
        removed.erase (itemName);
    }
    else
    {
        members.erase (itemName);
        removed.insert (itemName);
        added.erase (itemName);
    }

    // Several changes before the callback runs lead to one write.
    triggerAsyncUpdate();
}

// The mark moves as a removal of the old name and an addition of the new one. Without the removal,
// the merge in save would bring the old name back from the file. An unmarked item has nothing to
// move.
void ContentSource::UserAttributes::renameItem (const juce::String& oldName, const juce::String& newName)
{
    if (!owner.userAttributes || !contains (oldName))
        return;

    members.erase (oldName);
    removed.insert (oldName);
    added.erase (oldName);

    members.insert (newName);
    added.insert (newName);
    removed.erase (newName);

    triggerAsyncUpdate();
}

void ContentSource::UserAttributes::load (const juce::StringArray& existingNames)
{
    if (!owner.userAttributes || file == juce::File())
        return;

    saveIfChanged();
    // Noted before reading: a write by another instance that lands in between then shows up later
    // as a difference, instead of being taken for seen.
    stamp.note (file);
    fromValueTree (readTreeFile (file), existingNames);
}

void ContentSource::UserAttributes::fromValueTree (const juce::ValueTree& tree,
                                                   const juce::StringArray& existingNames)
{
    if (!owner.userAttributes)
        return;

    // The tree replaces everything, so nothing counts as this instance's own change afterwards. An
    // invalid tree leaves the set empty.
    members.clear();
    added.clear();
    removed.clear();

    if (tree.hasType ("UserAttributes"))
        for (const auto& child : tree)
            if (child.hasType ("item"))
                members.insert (child["name"].toString());

    // An empty list of names means no pruning, so a scan that found nothing does not drop the
    // marks. Pruned names are not entered in removed: the file keeps them, and the next save reads
    // them back into members.
    if (!existingNames.isEmpty())
    {
        const auto existing = makeStringSet (existingNames);

        for (auto it = members.begin(); it != members.end();)
            it = existing.count (*it) > 0 ? std::next (it) : members.erase (it);
    }
}

juce::ValueTree ContentSource::UserAttributes::toValueTree() const
{
    std::vector<juce::String> sorted (members.begin(), members.end());
    std::sort (sorted.begin(), sorted.end(), naturalLess);

    juce::ValueTree tree ("UserAttributes");
    tree.setProperty ("name", name, nullptr);

    for (const auto& member : sorted)
    {
        juce::ValueTree item ("item");
        item.setProperty ("name", member, nullptr);
        tree.appendChild (item, nullptr);
    }

    return tree;
}

// Returns the names as the file has them, unpruned, and leaves members alone, so that save can
// merge before it replaces anything.
std::set<juce::String> ContentSource::UserAttributes::readFile() const
{
    std::set<juce::String> result;
    const auto tree = readTreeFile (file);

    if (tree.hasType ("UserAttributes"))
        for (const auto& child : tree)
            if (child.hasType ("item"))
                result.insert (child["name"].toString());

    return result;
}

bool ContentSource::UserAttributes::save()
{
    if (!owner.userAttributes || file == juce::File())
        return false;

    // another instance may have written the file since it was read: keep its marks and
    // apply only this instance's own changes on top
    auto merged = readFile();

    // With A and B in the file, C added and A removed, the result is B and C. Had B come from
    // another instance, it would survive.
    for (const auto& itemName : added)
        merged.insert (itemName);

    for (const auto& itemName : removed)
        merged.erase (itemName);

    // Has to come before the write, since toValueTree builds its tree from members.
    members = merged;

    // On failure added and removed stay filled, so a later save tries the same changes again.
    if (!writeTreeFile (file, toValueTree()))
        return false;

    // Takes in the write just made, so that fileChanged does not report it as someone else's.
    stamp.note (file);
    added.clear();
    removed.clear();
    return true;
}

void ContentSource::UserAttributes::saveIfChanged()
{
    if (hasUnsavedChanges() && file != juce::File())
        save();
}

void ContentSource::UserAttributes::handleAsyncUpdate()
{
    // The pins have no file, so for them this callback just runs onChange, which updates the flags
    // of the items.
    if (file != juce::File())
        save();

    if (onChange)
        onChange();
}

//==============================================================================
ContentSource::UserTagging::UserTagging (ContentSource& ownerSource, const juce::File& sideFile)
    : file (sideFile)
    , owner (ownerSource)
{
}

ContentSource::UserTagging::~UserTagging()
{
    // As with the marks, a pending write is dropped here; the source's destructor has saved by
    // then.
    cancelPendingUpdate();
}

juce::StringArray ContentSource::UserTagging::getTags (const juce::String& itemName) const
{
    const auto it = entries.find (itemName);
    return it != entries.end() ? it->second : juce::StringArray();
}

// Having no tags is stored as having no entry. The name still goes into changed, which is how save
// learns to erase the item from the file.
void ContentSource::UserTagging::setTags (const juce::String& itemName, const juce::StringArray& tags)
{
    if (tags.isEmpty())
        entries.erase (itemName);
    else
        entries[itemName] = tags;

    changed.insert (itemName);
    triggerAsyncUpdate();
}

std::map<juce::String, juce::StringArray> ContentSource::UserTagging::readFile() const
{
    std::map<juce::String, juce::StringArray> result;
    const auto tree = readTreeFile (file);

    if (tree.hasType ("UserTagging"))
        for (const auto& child : tree)
            if (child.hasType ("item"))
                result[child["name"].toString()] = parseTags (child["tags"].toString());

    return result;
}

void ContentSource::UserTagging::load (const juce::StringArray& existingNames)
{
    if (!owner.userTagging)
        return;

    // Unwritten changes go to the file before entries is replaced by what the file holds. The
    // stamp is again taken before reading, so that a write in between is noticed later.
    saveIfChanged();
    stamp.note (file);
    entries = readFile();
    changed.clear();

    if (!existingNames.isEmpty())
    {
        const auto existing = makeStringSet (existingNames);

        for (auto it = entries.begin(); it != entries.end();)
            it = existing.count (it->first) > 0 ? std::next (it) : entries.erase (it);
    }
}

bool ContentSource::UserTagging::save()
{
    if (!owner.userTagging || file == juce::File())
        return false;

    // Starts from the file and replaces whole entries for the changed names alone. If the file has
    // tags for A and B, and A was cleared here, A goes and B stays as the file has it. When both
    // instances changed the same item, the later save wins.
    auto merged = readFile();

    for (const auto& itemName : changed)
    {
        const auto it = entries.find (itemName);

        if (it != entries.end())
            merged[itemName] = it->second;
        else
            merged.erase (itemName);
    }

    entries = merged;

    std::vector<juce::String> sorted;

    for (const auto& entry : entries)
        sorted.push_back (entry.first);

    std::sort (sorted.begin(), sorted.end(), naturalLess);

    juce::ValueTree tree ("UserTagging");

    for (const auto& itemName : sorted)
    {
        juce::ValueTree item ("item");
        item.setProperty ("name", itemName, nullptr);
        // The tags share one property, separated by "|". That is why setItemTags refuses new tags
        // that are not storable.
        item.setProperty ("tags", entries[itemName].joinIntoString ("|"), nullptr);
        tree.appendChild (item, nullptr);
    }

    if (!writeTreeFile (file, tree))
        return false;

    stamp.note (file);
    // Reached after a successful write only; until then the names stay due for the next save.
    changed.clear();
    return true;
}

void ContentSource::UserTagging::saveIfChanged()
{
    if (hasUnsavedChanges() && file != juce::File())
        save();
}

void ContentSource::UserTagging::handleAsyncUpdate()
{
    save();
}

//==============================================================================
ContentSource::ContentSource (ContentPlugin& pluginToUse, const juce::String& sourceName, int index,
                              bool isReadOnly, bool hasUserTagging, bool hasUserAttributes)
    : plugin (pluginToUse)
    , name (sourceName)
    , contentIndex (index)
    , readOnly (isReadOnly)
    , userTagging (hasUserTagging)
    , userAttributes (hasUserAttributes)
    , tagging (*this, hasUserTagging ? getSideFile (".tagging") : juce::File())
    , favourites (*this, "favorites", hasUserAttributes ? getSideFile (".favorites") : juce::File())
    , pinned (*this, "pinned", juce::File())
{
    // Pins also change through set and renameItem, whose callback comes later; this brings the
    // items' flags in line with the set.
    pinned.onChange = [this] { updatePinnedFlags(); };
    changeNotification.callback = [this] { refresh (false); };
}

ContentSource::~ContentSource()
{
    // Comes first because the callback would call refresh, and with it scanItems, whose
    // implementation in the derived class is gone by now.
    changeNotification.cancelPendingUpdate();

    // only what this instance changed is written, so another instance's marks survive
    if (readOnly && userTagging)
        tagging.saveIfChanged();

    if (userAttributes)
        favourites.saveIfChanged();
}

bool ContentSource::sideFilesChanged() const
{
    // Before the first refresh the side files have not been read and the stamps are at their
    // defaults, so any existing file would look changed.
    if (!refreshedOnce)
        return false;

    // A writable source stores tags through setItemTagsInternal, so its tagging file does not
    // matter here.
    return (userAttributes && favourites.fileChanged()) || (readOnly && userTagging && tagging.fileChanged());
}

// Called while the constructor initialises tagging and favourites, so plugin, name and
// contentIndex must stay declared before those two. A source named "Factory" gets
// "Factory.favorites" in the settings folder; without a folder the result is the empty file, which
// turns saving off.
juce::File ContentSource::getSideFile (const juce::String& extension) const
{
    const auto folder = plugin.getContentSettingsFolder (contentIndex);
    return folder == juce::File() ? juce::File() : folder.getChildFile (name + extension);
}

//==============================================================================
void ContentSource::refresh (bool force)
{
    const bool first = !refreshedOnce;
    // Must be set before getItemNames is called below, which would otherwise start a refresh again
    // and recurse without end.
    refreshedOnce = true;
    scanItems (force);
    // A scan can swap items and end with the same number of them, which the size check in
    // updateIndex would not notice.
    itemsChanged();
    const auto names = getItemNames();

    // Pins a state gave before the items were read keep only the items there are.
    if (first)
        pinned.fromValueTree (pinned.toValueTree(), names);

    // Collected before the side file's tags are added to the items below, so that tags from the
    // scan and tags from the user are gathered in separate lists. The set finds duplicates, the
    // list keeps the order of first appearance.
    itemTags.clear();
    StringSet seen;

    for (auto* item : items)
        for (const auto& tag : item->tags)
            if (seen.insert (tag).second)
                itemTags.add (tag);

    if (readOnly && userTagging)
    {
        tagging.load (names);
        userTags.clear();
        StringSet seenUserTags;

        for (auto* item : items)
        {
            for (const auto& tag : tagging.getTags (item->name))
            {
                // The user's tags join the item's own, so filtering sees both alike; a tag the
                // item already has is not doubled.
                item->tags.addIfNotAlreadyThere (tag);

                if (seenUserTags.insert (tag).second)
                    userTags.add (tag);
            }
        }
    }

    // Returns at once for a source without user attributes, and the flags below then come out
    // false.
    favourites.load (names);

    for (auto* item : items)
        item->favourite = favourites.contains (item->name);

    updatePinnedFlags();

    if (onChange)
        onChange();
}

// Lets const getters read the items on first use. It is a full refresh, so onChange may run inside
// what looks like a plain getter.
void ContentSource::refreshIfNeverRefreshed() const
{
    if (!refreshedOnce)
        const_cast<ContentSource*> (this)->refresh (false);
}

void ContentSource::updateIndex() const
{
    // The size check catches items added or removed without a call of itemsChanged. A rename keeps
    // the size, so it needs that call, or the checks in the two find methods.
    if (indexValid && indexedSize == items.size())
        return;

    byName.clear();
    byCaselessName.clear();
    byName.reserve ((size_t)items.size());
    byCaselessName.reserve ((size_t)items.size());

    for (auto* item : items)
    {
        // emplace keeps the entry already there, so of several items with the same key the first
        // in the list is found. With "Bass" before "bass", the caseless key leads to "Bass".
        byName.emplace (item->name, item);
        byCaselessName.emplace (caselessKey (item->name), item);
    }

    indexValid = true;
    indexedSize = items.size();
}

// Walks the list itself, for when an index entry turned out to be out of date.
ContentItem* ContentSource::findByScan (const juce::String& itemName, bool exact) const
{
    for (auto* item : items)
        if (exact ? item->name == itemName : item->name.equalsIgnoreCase (itemName))
            return item;

    return nullptr;
}

juce::StringArray ContentSource::getItemNames() const
{
    refreshIfNeverRefreshed();
    juce::StringArray names;

    for (auto* item : items)
        names.add (item->name);

    return names;
}

// Tags from the scan come first, then those user tags that are not among them.
juce::StringArray ContentSource::getAllTags() const
{
    refreshIfNeverRefreshed();
    auto result = itemTags;
    auto seen = makeStringSet (itemTags);

    for (const auto& tag : userTags)
        if (seen.insert (tag).second)
            result.add (tag);

    return result;
}

// The array is a copy, but the items still belong to the source: the pointers hold until an item
// is removed or the source rescans.
juce::Array<ContentItem*> ContentSource::getItems() const
{
    refreshIfNeverRefreshed();
    juce::Array<ContentItem*> result;

    for (auto* item : items)
        result.add (item);

    return result;
}

juce::Array<ContentItem*> ContentSource::filterItems (const FilterDesign& design, const juce::String& search,
                                                      bool favouritesOnly, bool pinnedOnly) const
{
    refreshIfNeverRefreshed();
    juce::Array<ContentItem*> result;

    if (!active)
        return result;

    // containsIgnoreCase compares characters in capitals: the same as a plain search of the
    // search in capitals in the names in capitals, which are kept
    const auto capitalSearch = search.toUpperCase();
    const auto* wanted = capitalSearch.toRawUTF8();
    // Slots match the items by position. After a rescan or a removal a slot may hold another
    // item's name, which capitalsOf detects.
    foldedNames.resize ((size_t)items.size());

    for (int i = 0; i < items.size(); ++i)
    {
        auto* item = items.getUnchecked (i);

        if ((pinnedOnly && !item->pinned) || (favouritesOnly && !item->favourite))
            continue;

        if (search.isNotEmpty() &&
            std::strstr (capitalsOf ((size_t)i, item->name).toRawUTF8(), wanted) == nullptr)
            continue;

        // An item must satisfy every group, and a group without tags lets everything through. With
        // one group asking for any of Bass or Lead and another for all of Warm, an item tagged
        // Lead and Warm passes, one tagged Bass alone does not.
        const auto passes = std::all_of (design.groups.begin(), design.groups.end(),
                                         [item] (const TagGroup& group)
                                         {
                                             if (group.tags.isEmpty())
                                                 return true;

                                             return group.mode == TagGroup::all
                                                        ? containsAllTags (item->tags, group.tags)
                                                        : containsAnyTag (item->tags, group.tags);
                                         });

        if (passes)
            result.add (item);
    }

    return result;
}

const juce::String& ContentSource::capitalsOf (size_t position, const juce::String& itemName) const
{
    auto& folded = foldedNames[position];

    // Compares the addresses of the texts, not the characters, which costs little per item while
    // typing a search. A renamed item, or another one at this position, has its text elsewhere and
    // is converted again.
    if (folded.name.getCharPointer() != itemName.getCharPointer())
        folded = {itemName, itemName.toUpperCase()};

    return folded.capitals;
}

ContentItem* ContentSource::findItem (const juce::String& itemName) const
{
    if (itemName.isEmpty())
        return nullptr;

    refreshIfNeverRefreshed();
    updateIndex();
    const auto found = byCaselessName.find (caselessKey (itemName));

    if (found == byCaselessName.end())
        return nullptr;

    // A name changed without itemsChanged: the list itself answers, and the index is made again.
    if (!found->second->name.equalsIgnoreCase (itemName))
    {
        itemsChanged();
        return findByScan (itemName, false);
    }

    return found->second;
}

// Tries the exact name, then falls back to ignoring case. With both "Bass" and "bass" in the list
// each finds its own item, while "BASS" gets the first of them.
ContentItem* ContentSource::findItemPreferringExact (const juce::String& itemName) const
{
    refreshIfNeverRefreshed();
    updateIndex();
    const auto found = byName.find (itemName);

    if (found != byName.end())
    {
        // The index may still list an item under a name it no longer has, so the hit is checked.
        // If it is stale, the list is searched before falling back.
        if (found->second->name == itemName)
            return found->second;

        itemsChanged();

        if (auto* item = findByScan (itemName, true))
            return item;
    }

    return findItem (itemName);
}

bool ContentSource::loadItem (const juce::String& itemName)
{
    auto* item = findItemPreferringExact (itemName);

    if (item == nullptr || !items.contains (item))
        return false;

    if (!loadItemInternal (*item))
        return false;

    // Takes the item's own spelling, which may differ in case from the request, because
    // isLoadedItem compares exactly.
    lastLoadedName = item->name;
    return true;
}

bool ContentSource::saveItem (const juce::String& itemName)
{
    if (readOnly || checkNewItemName (itemName).isNotEmpty())
        return false;

    auto* existing = findItemPreferringExact (itemName);
    // Copied before storage is touched, since overwriting may change the item or the list.
    const auto oldName = existing != nullptr ? existing->name : juce::String();
    // True when "bass" is saved over "Bass". For a new item oldName is empty, so this is false.
    const auto caseOnly = oldName != itemName && oldName.equalsIgnoreCase (itemName);

    const auto ok = existing != nullptr ? overwriteItem (itemName) : saveNewItem (itemName);
    // Called on failure as well, since the storage method may have altered the list before it gave
    // up.
    itemsChanged();

    if (!ok)
        return false;

    if (caseOnly)
    {
        // Marks are kept by exact name, so they would be lost for the item under its new spelling.
        pinned.renameItem (oldName, itemName);
        favourites.renameItem (oldName, itemName);

        if (lastLoadedName == oldName)
            lastLoadedName = itemName;
    }

    notify();
    return true;
}

juce::String ContentSource::importFile (const juce::File& file, juce::String* whyNot)
{
    auto fail = [whyNot] (const juce::String& reason)
    {
        if (whyNot != nullptr)
            *whyNot = reason;

        return juce::String();
    };

    if (readOnly)
        return fail ("this source takes no files");

    // unique also ignoring case, since items are found ignoring case
    auto names = getItemNames();
    auto newName = makeUniqueName (names, file.getFileNameWithoutExtension());

    // A name that differs from an existing one in case alone is still taken. Adding the rejected
    // name to the list makes the next round come up with another.
    while (findItem (newName) != nullptr)
    {
        names.add (newName);
        newName = makeUniqueName (names, file.getFileNameWithoutExtension());
    }

    // Turns the sentence into a phrase to match the other reasons: "This name is taken." becomes
    // "this name is taken".
    if (const auto nameProblem = checkNewItemName (newName); nameProblem.isNotEmpty())
        return fail (nameProblem.substring (0, 1).toLowerCase() +
                     nameProblem.substring (1).trimCharactersAtEnd ("."));

    const auto imported = importFileInternal (file, newName);
    itemsChanged();

    if (!imported)
        return fail (explainImportFailure());

    notify();
    return newName;
}

bool ContentSource::renameItem (const juce::String& oldNameToUse, const juce::String& newNameToUse)
{
    // Copies: a caller's own item passes its name, which the rename below overwrites.
    const auto oldName = oldNameToUse, newName = newNameToUse;

    // The storage is asked last, after both checks have passed, so a refused name leaves it
    // untouched.
    if (readOnly || checkNewItemName (newName).isNotEmpty() || !renameItemInternal (oldName, newName))
        return false;

    if (auto* item = findItemPreferringExact (oldName))
        item->name = newName;

    // The index still has the item under its old name. Marks and lastLoadedName also go by name,
    // so they follow here.
    itemsChanged();
    pinned.renameItem (oldName, newName);
    favourites.renameItem (oldName, newName);

    if (lastLoadedName == oldName)
        lastLoadedName = newName;

    return true;
}

bool ContentSource::removeItem (const juce::String& itemName)
{
    if (readOnly)
        return false;

    auto* item = findItemPreferringExact (itemName);

    if (item == nullptr || !removeItemInternal (*item))
        return false;

    // removeObject deletes the item, and the caller's itemName may be a reference to that item's
    // name. The copy also has the exact spelling under which the marks are kept.
    const auto key = item->name;
    items.removeObject (item);
    itemsChanged();

    // Done even for an unmarked item: it records the removal, so the next save clears a mark that
    // another instance wrote for this name.
    pinned.set (key, false);
    favourites.set (key, false);
    notify();
    return true;
}

bool ContentSource::setItemTags (const juce::String& itemName, const juce::StringArray& tags)
{
    if (!userTagging)
        return false;

    auto* item = findItemPreferringExact (itemName);

    // a tag holding ":" or "|" would not read back as it was written
    if (!hasOnlyStorableNewTags (tags, item != nullptr ? item->tags : juce::StringArray()))
        return false;

    // The side file gets the user's additions without the built-in tags: of Bass and Mine, with
    // Bass built in, Mine is stored. The item itself receives the full list below.
    if (readOnly)
        tagging.setTags (itemName, subtractTags (tags, getBuiltInTags()));
    else if (!setItemTagsInternal (itemName, tags))
        return false;

    if (item != nullptr)
        item->tags = tags;

    notify();
    return true;
}

bool ContentSource::setItemAuthor (const juce::String& itemName, const juce::String& author)
{
    if (readOnly || !setItemAuthorInternal (itemName, author))
        return false;

    if (auto* item = findItemPreferringExact (itemName))
        item->author = author;

    notify();
    return true;
}

bool ContentSource::setItemDescription (const juce::String& itemName, const juce::String& text)
{
    if (readOnly || !setItemDescriptionInternal (itemName, text))
        return false;

    if (auto* item = findItemPreferringExact (itemName))
        item->description = text;

    notify();
    return true;
}

void ContentSource::renameTag (const juce::String& oldTag, const juce::String& newTag)
{
    // Each item goes through its own setTags, so one that the source refuses keeps its old tag
    // while the others change. getItems returns a copy of the list, so the loop does not walk the
    // source's own.
    for (auto* item : getItems())
        if (item->tags.contains (oldTag))
            item->renameTag (oldTag, newTag);
}

// Serves pins and favourites alike: set is where the mark is kept, flag the matching field of the
// item.
void ContentSource::setMark (UserAttributes& set, ContentItem& item, bool state, bool ContentItem::*flag)
{
    set.set (item.name, state);
    item.*flag = state;

    // The item passed in may be a caller's copy, so the one in the list is updated separately.
    if (auto* own = findItemPreferringExact (item.name))
        own->*flag = state;

    notify();
}

void ContentSource::setPinned (ContentItem& item, bool state)
{
    if (userAttributes)
        setMark (pinned, item, state, &ContentItem::pinned);
}

void ContentSource::togglePinned (ContentItem& item)
{
    // Goes by the set rather than the item's flag, which may be out of date in a copy.
    if (userAttributes)
        setMark (pinned, item, !pinned.contains (item.name), &ContentItem::pinned);
}

void ContentSource::setFavourite (ContentItem& item, bool state)
{
    if (userAttributes)
        setMark (favourites, item, state, &ContentItem::favourite);
}

void ContentSource::toggleFavourite (ContentItem& item)
{
    if (userAttributes)
        setMark (favourites, item, !favourites.contains (item.name), &ContentItem::favourite);
}

void ContentSource::updatePinnedFlags()
{
    for (auto* item : items)
        item->pinned = pinned.contains (item->name);
}

void ContentSource::rewriteAllItems()
{
    // Loading an item replaces the current state, so it is captured first and put back after each
    // item. loadItemInternal is used instead of loadItem, so that lastLoadedName does not change.
    const auto text = getCurrentStateText();

    for (auto* item : getItems())
    {
        // an item that cannot be read is left as it is rather than overwritten
        if (loadItemInternal (*item))
            overwriteItem (item->name);

        loadStateText (text);
    }
}

// Holds the pins, which have no side file; favourites and user tags are kept in theirs.
juce::ValueTree ContentSource::writeState() const
{
    juce::ValueTree tree ("ContentSource");
    tree.setProperty ("name", name, nullptr);
    tree.appendChild (pinned.toValueTree(), nullptr);
    return tree;
}

void ContentSource::readState (const juce::ValueTree& tree)
{
    // A state belonging to another source is ignored and the pins stay. A matching one without a
    // "UserAttributes" child clears them.
    if (!tree.hasType ("ContentSource") || tree["name"].toString() != name)
        return;

    // a source not read yet keeps every pin; the names are not worth reading the items for
    pinned.fromValueTree (tree.getChildWithName ("UserAttributes"),
                          refreshedOnce ? getItemNames() : juce::StringArray());
    updatePinnedFlags();
}

bool ContentSource::isLoadedItem (const juce::String& itemName) const
{
    auto current = plugin.getCurrentPresetName (contentIndex);

    // the change mark in front of the name does not make it another item
    if (current.startsWithChar ('*'))
        current = current.substring (1);

    // The current name alone is not enough, since another source may have an item of the same
    // name; lastLoadedName ties it to this source. If "Pad" was loaded here and the plug-in now
    // reports "*Pad", "Pad" still counts as loaded.
    return lastLoadedName.isNotEmpty() && lastLoadedName == itemName && current == itemName;
}
