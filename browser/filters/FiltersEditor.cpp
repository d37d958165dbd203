#include "browser/filters/FiltersEditor.h"

#include "content/FileReplacement.h"
#include "content/OutsideFile.h"
#include "content/StringSet.h"
#include "content/TagList.h"

#include <algorithm>

namespace
{
// The group keeps, in order and once each, the tags the list does not hold; an empty group or
// an empty list changes nothing.
// JUCE's own comparison and copy of memory blocks pass null pointers for empty ones.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() &&
           (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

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

FiltersEditor::FiltersEditor (const juce::File& file, const FilterDesign& defaults)
    : defaultDesign (defaults)
    , filterFile (file)
{
    workingDesign.name = workingDesignName;

    // The pane is set up before the file fills it, so its boxes are made and configured once.
    pane.setDefaultDesign (defaultDesign);
    pane.setMarkDefaults (true);
    pane.setTagStates (true, false, {}, {}, {});
    pane.setShowOperators (true);
    pane.menusEnabled = true;

    reloadFilterFile();

    pane.onTagStatesChanged = [this] { paneStatesChanged(); };
    pane.onModeChanged = [this] { paneStatesChanged(); };
    addAndMakeVisible (pane);
}

FiltersEditor::~FiltersEditor() = default;

//==============================================================================
FilterDesign FiltersEditor::userPartOfSaved (const FilterDesign& saved, const FilterDesign& defaults)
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

FilterDesign FiltersEditor::mergeWithDefaults (const FilterDesign& defaults, const FilterDesign& userPart)
{
    auto merged = defaults;
    merged.addGroups (userPart.groups);
    return merged;
}

FilterDesign FiltersEditor::userPartForFile (const FilterDesign& user, const FilterDesign& defaults)
{
    auto part = user;
    const auto defaultTags = makeStringSet (defaults.getAllTags());

    for (auto& group : part.groups)
        removeListedTags (group.tags, defaultTags);

    part.removeGroupsNamed (defaults.getGroupNames());
    part.removeGroupsNamed (juce::StringArray (juce::String()));
    return part;
}

FilterDesign FiltersEditor::restrictToUserTags (const FilterDesign& design, const FilterDesign& user)
{
    auto restricted = design;
    restricted.restrictToTags (user.getAllTags(), true);
    return restricted;
}

FilterDesign FiltersEditor::designForPane (const FilterDesign& user, const FilterDesign& working)
{
    auto shown = user;
    shown.takeModesFrom (working);
    return shown;
}

juce::MemoryBlock FiltersEditor::loadFilterBytes (const juce::File& file, bool* unreadable)
{
    // Only a regular file within the kind's size is read; one that is there but cannot be read
    // (too large, a pipe) is never replaced unseen.
    const auto contents = OutsideFile::read (file, OutsideFile::filter);

    if (unreadable != nullptr)
        *unreadable = !contents && file.exists();

    const auto& bytes = contents.data;

    return bytes;
}

FilterDesign FiltersEditor::readFilterFile (const juce::File& file, bool* hasUnreadContent)
{
    auto unreadable = false;
    auto design = readFilterBytes (loadFilterBytes (file, &unreadable), hasUnreadContent);

    if (hasUnreadContent != nullptr)
        *hasUnreadContent = *hasUnreadContent || unreadable;

    return design;
}

FilterDesign FiltersEditor::readFilterBytes (const juce::MemoryBlock& bytes, bool* hasUnreadContent)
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

bool relativeOrderChanged (const FilterDesign& base, const FilterDesign& ours)
{
    StringMap<int> position;

    for (int i = 0; i < ours.groups.size(); ++i)
        position.emplace (caselessKey (ours.groups.getReference (i).name), i);

    int last = -1;

    for (const auto& group : base.groups)
    {
        const auto found = position.find (caselessKey (group.name));

        if (found == position.end())
            continue;

        if (found->second < last)
            return true;

        last = found->second;
    }

    return false;
}
} // namespace

FilterDesign FiltersEditor::mergeChanges (const FilterDesign& base, const FilterDesign& ours,
                                          const FilterDesign& theirs)
{
    auto keyOf = [] (const TagGroup& group) { return caselessKey (group.name); };
    StringMap<const TagGroup*> inBase, inOurs;

    for (const auto& group : base.groups)
        inBase.emplace (keyOf (group), &group);

    for (const auto& group : ours.groups)
        inOurs.emplace (keyOf (group), &group);

    // A group this instance renamed: gone from ours, and a new one of ours holds its tags.
    StringMap<juce::String> renamedTo;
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

    // The tags this instance put into a group, each claimed by that group.
    StringMap<juce::String> claimedBy;

    for (const auto& group : ours.groups)
    {
        const auto before = inBase.find (keyOf (group));
        const auto renamedFrom =
            std::find_if (renamedTo.begin(), renamedTo.end(),
                          [&] (const auto& entry) { return entry.second == keyOf (group); });
        const auto* old = before != inBase.end()           ? before->second
                          : renamedFrom != renamedTo.end() ? inBase.at (renamedFrom->first)
                                                           : nullptr;

        for (const auto& tag : old != nullptr ? subtractTags (group.tags, old->tags) : group.tags)
            claimedBy[tag] = keyOf (group);
    }

    juce::Array<TagGroup> result;
    StringSet placed;

    // Their groups, with what was done here to each.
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

    // Groups new here, and groups of the base they removed while this instance gave them tags.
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

    // Groups moved here keep the order given here; their new ones follow.
    if (relativeOrderChanged (base, ours))
    {
        StringMap<int> position;

        for (int i = 0; i < ours.groups.size(); ++i)
            position.emplace (keyOf (ours.groups.getReference (i)), i);

        std::stable_sort (result.begin(), result.end(),
                          [&] (const TagGroup& a, const TagGroup& b)
                          {
                              const auto pa = position.find (keyOf (a)), pb = position.find (keyOf (b));
                              const auto ia = pa != position.end() ? pa->second : ours.groups.size();
                              const auto ib = pb != position.end() ? pb->second : ours.groups.size();
                              return ia < ib;
                          });
    }

    // A tag claimed here leaves the other groups; any other tag stays only in its first group.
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

    FilterDesign merged;
    merged.name = theirs.name.isNotEmpty() ? theirs.name : ours.name;
    merged.groups = result;
    return merged;
}

FilterDesign FiltersEditor::readPackageFilterDesign (const Package& package)
{
    juce::MemoryBlock data;

    if (!package.isValid() || !package.readEntry (packageEntryName, data))
        return {};

    juce::MemoryInputStream stream (data, false);
    return FilterDesign::fromStream (stream);
}

juce::File FiltersEditor::getBackupFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bak");
}

//==============================================================================
void FiltersEditor::setDefaultFilterDesign (const FilterDesign& design)
{
    if (design == defaultDesign)
        return;

    defaultDesign = design;
    pane.setDefaultDesign (design);
    reloadFilterFile();
}

void FiltersEditor::reloadFilterFile()
{
    auto unread = false, unreadable = false;
    const auto bytes = loadFilterBytes (filterFile, &unreadable);
    savedDesign = userPartOfSaved (readFilterBytes (bytes, &unread), defaultDesign);
    keepCopyBeforeSaving = keepCopyBeforeSaving || unread || unreadable;
    noteFileSynced (bytes, savedDesign);

    setFilterDesign (mergeWithDefaults (defaultDesign, savedDesign), false);

    if (onDesignLoaded)
        onDesignLoaded();

    updatePane();
}

void FiltersEditor::setFilterDesign (const FilterDesign& design, bool save)
{
    if (design == userDesign)
        return;

    userDesign = design;

    if (save)
        saveFilterFile();

    updateWorkingDesign();
    updatePane();
}

void FiltersEditor::noteFileSynced (const juce::MemoryBlock& bytes, const FilterDesign& userPart)
{
    if (bytes.isEmpty())
        syncedBytes.reset();
    else
        syncedBytes = bytes;
    syncedDesign = userPart;
    syncedSize = filterFile.existsAsFile() ? filterFile.getSize() : -1;
    syncedTime = filterFile.getLastModificationTime();
}

bool FiltersEditor::fileMayHaveChanged() const
{
    const auto size = filterFile.existsAsFile() ? filterFile.getSize() : -1;
    return size != syncedSize || filterFile.getLastModificationTime() != syncedTime;
}

FilterDesign FiltersEditor::userDesignWith (const FilterDesign& userPart) const
{
    auto design = mergeWithDefaults (defaultDesign, userPart);

    // The tags that no group holds stay in the unnamed group, less those grouped now.
    const auto unnamed = userDesign.indexOfGroup ({});

    if (unnamed >= 0)
    {
        const auto& loose = userDesign.groups.getReference (unnamed);
        const auto stillLoose = subtractTags (loose.tags, design.getAllTags());

        if (!stillLoose.isEmpty())
            design.addGroup ({}, stillLoose, loose.mode);
    }

    return design;
}

void FiltersEditor::saveFilterFile()
{
    // The file may have been written by another instance since: their groups stay, and only
    // what was changed here since the last reading or writing is done to them.
    const auto ours = userPartForFile (userDesign, defaultDesign);
    auto nowUnreadable = false;
    const auto now = loadFilterBytes (filterFile, &nowUnreadable);
    auto merged = ours;

    if (!sameBytes (now, syncedBytes) || nowUnreadable)
    {
        auto unread = false;
        const auto theirs = userPartOfSaved (readFilterBytes (now, &unread), defaultDesign);
        unread = unread || nowUnreadable;

        // A damaged file gives no sure account of what was removed: nothing of either is dropped.
        merged = unread ? mergeChanges (theirs, ours, theirs) : mergeChanges (syncedDesign, ours, theirs);
        keepCopyBeforeSaving = keepCopyBeforeSaving || unread;
    }

    savedDesign = merged;

    if (merged != ours)
        userDesign = userDesignWith (merged);

    // Something there that cannot be read at all (not a regular file, too large) is never
    // replaced. A file that could not be read whole is kept before it is replaced; while that
    // fails, it is not replaced at all.
    if (nowUnreadable)
        return;

    if (keepCopyBeforeSaving && !now.isEmpty())
        if (!replaceFileWithData (getBackupFile (filterFile), now.getData(), now.getSize()))
            return;

    keepCopyBeforeSaving = false;

    // A failed write leaves the old file as it was; the next edit writes again.
    const auto text = merged.toXmlText();

    if (replaceFileWithText (filterFile, text))
    {
        juce::MemoryOutputStream written;
        written.writeText (text, false, false, "\r\n");
        noteFileSynced (written.getMemoryBlock(), merged);
    }
}

bool FiltersEditor::takeChangesFromFile()
{
    auto unreadable = false;
    const auto now = loadFilterBytes (filterFile, &unreadable);

    if (sameBytes (now, syncedBytes) && !unreadable)
    {
        noteFileSynced (now, syncedDesign);
        return false;
    }

    auto unread = false;
    const auto theirs = userPartOfSaved (readFilterBytes (now, &unread), defaultDesign);
    unread = unread || unreadable;
    const auto ours = userPartForFile (userDesign, defaultDesign);

    // Nothing is taken from a file that cannot be read whole: the next write keeps it aside.
    if (unread)
    {
        keepCopyBeforeSaving = true;
        const auto kept = syncedBytes;
        noteFileSynced (kept, syncedDesign);
        return false;
    }

    const auto merged = mergeChanges (syncedDesign, ours, theirs);
    noteFileSynced (now, theirs);
    savedDesign = merged;
    const auto before = userDesign;
    userDesign = userDesignWith (merged);

    // What was changed here and not yet written goes into the file now.
    if (merged != theirs)
        saveFilterFile();

    if (userDesign == before)
        return false;

    updateWorkingDesign();
    updatePane();
    return true;
}

void FiltersEditor::updateWorkingDesign()
{
    setWorkingDesign (restrictToUserTags (workingDesign, userDesign));
    updateTagStates();
}

void FiltersEditor::setWorkingDesign (const FilterDesign& design)
{
    const auto restricted = restrictToUserTags (design, userDesign);

    if (restricted == workingDesign)
        return;

    workingDesign = restricted;

    if (onChange)
        onChange();
}

void FiltersEditor::updatePane()
{
    pane.setFilterDesign (designForPane (userDesign, workingDesign));
}

void FiltersEditor::updateTagStates()
{
    pane.setTagStates (true, false, workingDesign.getAllTags(), {}, {});
}

void FiltersEditor::paneStatesChanged()
{
    auto selected = pane.getSelectedDesign();
    selected.name = workingDesignName;
    setWorkingDesign (selected);
}

//==============================================================================
void FiltersEditor::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    pane.setEnabled (active);

    if (onChange)
        onChange();
}

void FiltersEditor::setWidth (int newWidth)
{
    if (newWidth == width)
        return;

    width = newWidth;
    pane.setWidth (width);
    pane.setTopLeftPosition (0, 0);
    setSize (width, pane.getBottom());
    repaint();
}

juce::ValueTree FiltersEditor::writeState() const
{
    juce::ValueTree state (stateType);
    state.setProperty ("active", active, nullptr);
    state.appendChild (workingDesign.toValueTree(), nullptr);
    return state;
}

void FiltersEditor::readState (const juce::ValueTree& state)
{
    if (!state.hasType (stateType))
        return;

    for (const auto& child : state)
    {
        if (child.hasType ("Filter") && child.getProperty ("name").toString() == workingDesign.name)
        {
            setWorkingDesign (FilterDesign::fromValueTree (child));
            updatePane();
            updateTagStates();
            break;
        }
    }

    setActive (static_cast<bool> (state.getProperty ("active", true)));
}

//==============================================================================
void FiltersEditor::paint (juce::Graphics&)
{
}

void FiltersEditor::enablementChanged()
{
    repaint();
}

void FiltersEditor::childBoundsChanged (juce::Component* child)
{
    if (child == &pane)
        setSize (getWidth(), pane.getBottom());
}
