#include "content/UserFilterFile.h"

#include <algorithm>
#include <cstring>

#include "content/FileReplacement.h"
#include "content/OutsideFile.h"
#include "content/StringSet.h"
#include "content/TagList.h"

namespace
{
// JUCE's own comparison and copy of memory blocks pass null pointers for empty ones.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() &&
           (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

// The group keeps, in order and once each, the tags the list does not hold; an empty group or
// an empty list changes nothing.
void removeListedTags (juce::StringArray& groupTags, const StringSet& list)
{
    if (groupTags.isEmpty() || list.empty())
        return;

    StringSet taken;
    juce::StringArray kept;

    for (const auto& tag : groupTags)
        if (list.count (tag) == 0 && taken.insert (tag).second)
            kept.add (tag);

    groupTags = kept;
}
} // namespace

UserFilterFile::UserFilterFile (const juce::File& filterFile, const FilterDesign& defaults)
    : file (filterFile)
    , defaultDesign (defaults)
{
}

//==============================================================================
FilterDesign UserFilterFile::userPartOfSaved (const FilterDesign& saved, const FilterDesign& defaults)
{
    auto part = saved;
    part.removeGroupsNamed (defaults.getGroupNames());

    const auto defaultTags = makeStringSet (defaults.getAllTags());

    for (auto& group : part.groups)
    {
        removeListedTags (group.tags, defaultTags);

        // What a damaged file holds beyond valid tags is left out.
        for (int i = group.tags.size(); --i >= 0;)
            if (!isStorableTag (group.tags[i]))
                group.tags.remove (i);
    }

    return part;
}

FilterDesign UserFilterFile::mergeWithDefaults (const FilterDesign& defaults, const FilterDesign& userPart)
{
    auto merged = defaults;
    merged.addGroups (userPart.groups);
    return merged;
}

FilterDesign UserFilterFile::userPartForFile (const FilterDesign& user, const FilterDesign& defaults)
{
    auto part = user;
    const auto defaultTags = makeStringSet (defaults.getAllTags());

    for (auto& group : part.groups)
        removeListedTags (group.tags, defaultTags);

    part.removeGroupsNamed (defaults.getGroupNames());
    part.removeGroupsNamed (juce::StringArray (juce::String()));
    return part;
}

juce::MemoryBlock UserFilterFile::loadBytes (const juce::File& filterFile, bool* unreadable)
{
    // Only a regular file within the kind's size is read; one that is there but cannot be read
    // (too large, a pipe) is never replaced unseen.
    const auto contents = OutsideFile::read (filterFile, OutsideFile::filter);

    if (unreadable != nullptr)
        *unreadable = !contents && filterFile.exists();

    return contents.data;
}

FilterDesign UserFilterFile::readFile (const juce::File& filterFile, bool* hasUnreadContent)
{
    auto unreadable = false;
    auto design = readBytes (loadBytes (filterFile, &unreadable), hasUnreadContent);

    if (hasUnreadContent != nullptr)
        *hasUnreadContent = *hasUnreadContent || unreadable;

    return design;
}

FilterDesign UserFilterFile::readBytes (const juce::MemoryBlock& bytes, bool* hasUnreadContent)
{
    // The bytes go to the safe reader as they are; only whether anything but blanks was there
    // is asked of them here.
    juce::MemoryInputStream stream (bytes, false);
    bool whole = false;
    auto design = FilterDesign::fromStream (stream, &whole);

    // A file cut short keeps the groups read whole; its bytes, like those of a file that gave no
    // group, are kept before it is replaced.
    if (hasUnreadContent != nullptr)
    {
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        const bool onlyBlanks =
            std::all_of (data, data + bytes.getSize(),
                         [] (unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        *hasUnreadContent = !onlyBlanks && (!whole || design.groups.isEmpty());
    }

    return design;
}

//==============================================================================
namespace
{
bool sameTagsInAnyOrder (const juce::StringArray& a, const juce::StringArray& b)
{
    return makeStringSet (a) == makeStringSet (b);
}

// What one side did to a group's tags, done to another version of the group.
void applyTagChanges (TagGroup& group, const juce::StringArray& before, const juce::StringArray& after)
{
    const auto removed = makeStringSet (subtractTags (before, after));
    juce::StringArray tags;

    for (const auto& tag : group.tags)
        if (removed.count (tag) == 0)
            tags.addIfNotAlreadyThere (tag);

    for (const auto& tag : subtractTags (after, before))
        tags.addIfNotAlreadyThere (tag);

    group.tags = tags;
}

juce::String keyOf (const TagGroup& group)
{
    return caselessKey (group.name);
}

// Where each group of the design stands, by its name ignoring case.
StringMap<int> positionsOf (const FilterDesign& design)
{
    StringMap<int> position;

    for (int i = 0; i < design.groups.size(); ++i)
        position.emplace (keyOf (design.groups.getReference (i)), i);

    return position;
}

bool relativeOrderChanged (const FilterDesign& base, const FilterDesign& ours)
{
    const auto position = positionsOf (ours);
    int last = -1;

    for (const auto& group : base.groups)
    {
        const auto found = position.find (keyOf (group));

        if (found == position.end())
            continue;

        if (found->second < last)
            return true;

        last = found->second;
    }

    return false;
}

// One merge of what this instance changed (ours against base) into what another left
// (theirs), step by step.
class GroupMerge
{
public:
    GroupMerge (const FilterDesign& baseDesign, const FilterDesign& oursDesign)
        : base (baseDesign)
        , ours (oursDesign)
    {
        for (const auto& group : base.groups)
            inBase.emplace (keyOf (group), &group);

        for (const auto& group : ours.groups)
            inOurs.emplace (keyOf (group), &group);

        findRenames();
        findClaims();
    }

    FilterDesign into (const FilterDesign& theirs)
    {
        takeTheirGroups (theirs);
        addGroupsNewHere();

        if (relativeOrderChanged (base, ours))
            keepOurOrder();

        keepEachTagOnce();

        FilterDesign merged;
        merged.name = theirs.name.isNotEmpty() ? theirs.name : ours.name;
        merged.groups = result;
        return merged;
    }

private:
    // A group this instance renamed: gone from ours, and a new one of ours holds its tags.
    void findRenames()
    {
        StringSet renameTargets;

        for (const auto& gone : base.groups)
        {
            if (inOurs.count (keyOf (gone)) > 0)
                continue;

            for (const auto& added : ours.groups)
                if (inBase.count (keyOf (added)) == 0 && renameTargets.count (keyOf (added)) == 0 &&
                    sameTagsInAnyOrder (gone.tags, added.tags))
                {
                    renamedTo.emplace (keyOf (gone), keyOf (added));
                    renameTargets.insert (keyOf (added));
                    break;
                }
        }
    }

    // The group of the base that one of ours was, by its name or by a rename; null for a new one.
    const TagGroup* beforeOf (const TagGroup& group) const
    {
        if (const auto before = inBase.find (keyOf (group)); before != inBase.end())
            return before->second;

        const auto renamedFrom =
            std::find_if (renamedTo.begin(), renamedTo.end(),
                          [&] (const auto& entry) { return entry.second == keyOf (group); });
        return renamedFrom != renamedTo.end() ? inBase.at (renamedFrom->first) : nullptr;
    }

    // The tags this instance put into a group, each claimed by that group.
    void findClaims()
    {
        for (const auto& group : ours.groups)
        {
            const auto* old = beforeOf (group);

            for (const auto& tag : old != nullptr ? subtractTags (group.tags, old->tags) : group.tags)
                claimedBy[tag] = keyOf (group);
        }
    }

    // Their groups, with what was done here to each.
    void takeTheirGroups (const FilterDesign& theirs)
    {
        for (const auto& theirsGroup : theirs.groups)
        {
            auto key = keyOf (theirsGroup);
            auto group = theirsGroup;

            if (placed.count (key) > 0)
                continue;

            if (inBase.count (key) > 0 && inOurs.count (key) == 0)
            {
                const auto renamed = renamedTo.find (key);

                if (renamed == renamedTo.end())
                    continue; // removed here

                const auto& now = *inOurs.at (renamed->second);
                group.name = now.name;
                applyTagChanges (group, inBase.at (key)->tags, now.tags);
                key = renamed->second;
            }
            else if (inBase.count (key) > 0)
            {
                const auto& before = *inBase.at (key);
                const auto& now = *inOurs.at (key);
                applyTagChanges (group, before.tags, now.tags);

                if (now.mode != before.mode)
                    group.mode = now.mode;

                if (now.name != before.name)
                    group.name = now.name;
            }
            else if (const auto alsoHere = inOurs.find (key); alsoHere != inOurs.end())
            {
                // added on both sides: one group with the tags of both
                applyTagChanges (group, {}, alsoHere->second->tags);
            }

            placed.insert (key);
            result.add (group);
        }
    }

    // Groups new here, and groups of the base they removed while this instance gave them tags.
    void addGroupsNewHere()
    {
        for (const auto& group : ours.groups)
        {
            const auto key = keyOf (group);

            if (placed.count (key) > 0)
                continue;

            const auto before = inBase.find (key);

            if (before != inBase.end() && subtractTags (group.tags, before->second->tags).isEmpty())
                continue; // removed there, and nothing of it is new here

            placed.insert (key);
            result.add (group);
        }
    }

    // Groups moved here keep the order given here; their new ones follow.
    void keepOurOrder()
    {
        const auto position = positionsOf (ours);
        const auto indexOf = [&] (const TagGroup& group)
        {
            const auto found = position.find (keyOf (group));
            return found != position.end() ? found->second : ours.groups.size();
        };

        std::stable_sort (result.begin(), result.end(),
                          [&] (const TagGroup& a, const TagGroup& b) { return indexOf (a) < indexOf (b); });
    }

    // A tag claimed here leaves the other groups; any other tag stays only in its first group.
    void keepEachTagOnce()
    {
        StringSet seen;

        for (auto& group : result)
        {
            const auto key = keyOf (group);
            juce::StringArray tags;

            for (const auto& tag : group.tags)
            {
                const auto claim = claimedBy.find (tag);

                if (claim != claimedBy.end() && claim->second != key)
                    continue;

                if (seen.insert (tag).second)
                    tags.add (tag);
            }

            group.tags = tags;
        }
    }

    const FilterDesign& base;
    const FilterDesign& ours;
    StringMap<const TagGroup*> inBase, inOurs;
    StringMap<juce::String> renamedTo, claimedBy;
    juce::Array<TagGroup> result;
    StringSet placed;
};
} // namespace

FilterDesign UserFilterFile::mergeChanges (const FilterDesign& base, const FilterDesign& ours,
                                           const FilterDesign& theirs)
{
    return GroupMerge (base, ours).into (theirs);
}

FilterDesign UserFilterFile::readPackageDesign (const Package& package)
{
    juce::MemoryBlock data;

    if (!package.isValid() || !package.readEntry (packageEntryName, data))
        return {};

    juce::MemoryInputStream stream (data, false);
    return FilterDesign::fromStream (stream);
}

juce::File UserFilterFile::getBackupFile (const juce::File& filterFile)
{
    return filterFile.getSiblingFile (filterFile.getFileName() + ".bak");
}

//==============================================================================
FilterDesign UserFilterFile::load()
{
    auto unread = false, unreadable = false;
    const auto bytes = loadBytes (file, &unreadable);
    savedDesign = userPartOfSaved (readBytes (bytes, &unread), defaultDesign);
    keepCopyBeforeSaving = keepCopyBeforeSaving || unread || unreadable;
    noteSynced (bytes, savedDesign);
    return mergeWithDefaults (defaultDesign, savedDesign);
}

void UserFilterFile::noteSynced (const juce::MemoryBlock& bytes, const FilterDesign& userPart)
{
    if (bytes.isEmpty())
        syncedBytes.reset();
    else
        syncedBytes = bytes;
    syncedDesign = userPart;
    syncedSize = file.existsAsFile() ? file.getSize() : -1;
    syncedTime = file.getLastModificationTime();
}

bool UserFilterFile::mayHaveChanged() const
{
    const auto size = file.existsAsFile() ? file.getSize() : -1;
    return size != syncedSize || file.getLastModificationTime() != syncedTime;
}

FilterDesign UserFilterFile::userDesignWith (const FilterDesign& user, const FilterDesign& userPart) const
{
    auto design = mergeWithDefaults (defaultDesign, userPart);

    // The tags that no group holds stay in the unnamed group, less those grouped now.
    const auto unnamed = user.indexOfGroup ({});

    if (unnamed >= 0)
    {
        const auto& loose = user.groups.getReference (unnamed);
        const auto stillLoose = subtractTags (loose.tags, design.getAllTags());

        if (!stillLoose.isEmpty())
            design.addGroup ({}, stillLoose, loose.mode);
    }

    return design;
}

FilterDesign UserFilterFile::save (const FilterDesign& user)
{
    // The file may have been written by another instance since: their groups stay, and only
    // what was changed here since the last reading or writing is done to them.
    const auto ours = userPartForFile (user, defaultDesign);
    auto nowUnreadable = false;
    const auto now = loadBytes (file, &nowUnreadable);
    auto merged = ours;

    if (!sameBytes (now, syncedBytes) || nowUnreadable)
    {
        auto unread = false;
        const auto theirs = userPartOfSaved (readBytes (now, &unread), defaultDesign);
        unread = unread || nowUnreadable;

        // A damaged file gives no sure account of what was removed: nothing of either is dropped.
        merged = unread ? mergeChanges (theirs, ours, theirs) : mergeChanges (syncedDesign, ours, theirs);
        keepCopyBeforeSaving = keepCopyBeforeSaving || unread;
    }

    savedDesign = merged;
    const auto result = merged != ours ? userDesignWith (user, merged) : user;

    // Something there that cannot be read at all (not a regular file, too large) is never
    // replaced. A file that could not be read whole is kept before it is replaced; while that
    // fails, it is not replaced at all.
    if (nowUnreadable)
        return result;

    if (keepCopyBeforeSaving && !now.isEmpty())
        if (!replaceFileWithData (getBackupFile (file), now.getData(), now.getSize()))
            return result;

    keepCopyBeforeSaving = false;

    // A failed write leaves the old file as it was; the next edit writes again.
    const auto text = merged.toXmlText();

    if (replaceFileWithText (file, text))
    {
        juce::MemoryOutputStream written;
        written.writeText (text, false, false, "\r\n");
        noteSynced (written.getMemoryBlock(), merged);
    }

    return result;
}

std::optional<FilterDesign> UserFilterFile::takeChanges (const FilterDesign& user)
{
    auto unreadable = false;
    const auto now = loadBytes (file, &unreadable);

    if (sameBytes (now, syncedBytes) && !unreadable)
    {
        noteSynced (now, syncedDesign);
        return std::nullopt;
    }

    auto unread = false;
    const auto theirs = userPartOfSaved (readBytes (now, &unread), defaultDesign);
    unread = unread || unreadable;

    // Nothing is taken from a file that cannot be read whole: the next write keeps it aside.
    if (unread)
    {
        keepCopyBeforeSaving = true;
        const auto kept = syncedBytes;
        noteSynced (kept, syncedDesign);
        return std::nullopt;
    }

    const auto ours = userPartForFile (user, defaultDesign);
    const auto merged = mergeChanges (syncedDesign, ours, theirs);
    noteSynced (now, theirs);
    savedDesign = merged;
    const auto design = userDesignWith (user, merged);

    // What was changed here and not yet written goes into the file now.
    return merged != theirs ? save (design) : design;
}
