/*
 * Edits, merges, reads and writes a design, which is an ordered list of tag groups. addGroup and
 * addGroups turn away a group whose name is taken, whatever its case, or that has a tag another
 * group holds, and they keep an unnamed group behind the named ones. Text, stream and file input
 * all pass through designFromXml and fromValueTree into addGroups, so stored groups meet the same
 * checks as new ones. Writing goes through toValueTree. The editing methods change the groups in
 * place.
 */
#include "content/FilterDesign.h"

#include "content/SafeXml.h"
#include "content/StringSet.h"

#include <optional>

namespace
{
void keepListedTags (juce::StringArray& groupTags, const StringSet& list)
{
    if (groupTags.isEmpty())
        return;

    StringSet taken;
    juce::StringArray kept;

    // Keeps the group's own order and drops repeats: tags a, b, a against a list holding a and c
    // leave a single a.
    for (const auto& tag : groupTags)
        if (list.count (tag) > 0 && taken.insert (tag).second)
            kept.add (tag);

    groupTags = kept;
}

// The names (by their caseless key) and the tags of a design's groups.
void collectTaken (const FilterDesign& design, StringSet& names, StringSet& tags)
{
    for (const auto& group : design.groups)
    {
        names.insert (caselessKey (group.name));

        for (const auto& tag : group.tags)
            tags.insert (tag);
    }
}

// A file cut short, or one that breaks off in damaged text, keeps the groups read whole.
SafeXml::Options readingOptions()
{
    SafeXml::Options options;
    options.keepCompleteElementsOnError = true;
    return options;
}

FilterDesign designFromXml (const SafeXml::Result& read, bool* whole)
{
    // An error can come with a usable element, so a design may have groups while whole is false.
    // Without an element the design is empty.
    if (whole != nullptr)
        *whole = read.error.isEmpty();

    return read.element != nullptr ? FilterDesign::fromValueTree (juce::ValueTree::fromXml (*read.element))
                                   : FilterDesign();
}
} // namespace

juce::StringArray FilterDesign::getAllTags() const
{
    StringSet seen;
    juce::StringArray result;

    // Tags come out in the order of their first appearance, each once.
    for (const auto& group : groups)
        for (const auto& tag : group.tags)
            if (seen.insert (tag).second)
                result.add (tag);

    return result;
}

juce::StringArray FilterDesign::getGroupNames() const
{
    juce::StringArray result;

    // An unnamed group adds an empty string, so positions here match those in groups.
    for (const auto& group : groups)
        result.add (group.name);

    return result;
}

void FilterDesign::addGroup (const TagGroup& group)
{
    if (indexOfGroup (group.name) >= 0)
        return;

    // one pass over the design's tags, against the few of the new group
    const auto newTags = makeStringSet (group.tags);

    // One shared tag turns the whole group away, not just that tag. The caller gets no sign of it.
    for (const auto& existing : groups)
        for (const auto& tag : existing.tags)
            if (newTags.count (tag) > 0)
                return;

    // Adding B to A and an unnamed group inserts at index 1, which gives A, B, unnamed.
    if (groups.isEmpty() || groups.getLast().name.isNotEmpty())
        groups.add (group);
    else
        groups.insert (groups.size() - 1, group);
}

void FilterDesign::addGroups (const juce::Array<TagGroup>& newGroups)
{
    // What addGroup does one group at a time, with sets of the names and tags taken so far, so
    // that merging a long design costs time linear in its size.
    StringSet names, tags;
    // This must run before the unnamed group is taken out below, so that its empty name and its
    // tags still count as taken.
    collectTaken (*this, names, tags);

    // The one unnamed group stays last: it is put back after the named groups.
    std::optional<TagGroup> unnamed;

    if (!groups.isEmpty() && groups.getLast().name.isEmpty())
    {
        unnamed = groups.getLast();
        groups.removeLast();
    }

    for (const auto& group : newGroups)
    {
        if (names.count (caselessKey (group.name)) > 0)
            continue;

        if (std::any_of (group.tags.begin(), group.tags.end(),
                         [&tags] (const juce::String& tag) { return tags.count (tag) > 0; }))
            continue;

        // Recorded only once the group is accepted: a group B refused for its tags does not block
        // a later B with free ones.
        names.insert (caselessKey (group.name));

        for (const auto& tag : group.tags)
            tags.insert (tag);

        // The empty name is in names after the first unnamed group, so a second one never gets
        // here to replace it.
        if (group.name.isEmpty())
            unnamed = group;
        else
            groups.add (group);
    }

    if (unnamed.has_value())
        groups.add (*unnamed);
}

void FilterDesign::addGroup (const juce::String& groupName, const juce::StringArray& tags, int mode)
{
    addGroup (TagGroup (groupName, tags, mode));
}

bool FilterDesign::addTagsToGroup (const juce::StringArray& tags, const juce::String& groupName)
{
    if (tags.isEmpty())
        return false;

    for (auto& group : groups)
    {
        if (group.name == groupName)
        {
            auto held = makeStringSet (group.tags);

            // insert also records each new tag, so repeats within the argument are added once: a
            // group with a, given b, b, a, becomes a, b.
            for (const auto& tag : tags)
                if (held.insert (tag).second)
                    group.tags.add (tag);

            return true;
        }
    }

    addGroup (groupName, tags, TagGroup::any);
    return true;
}

bool FilterDesign::addNewTags (const juce::StringArray& tags, const juce::String& groupName)
{
    // addTagsToGroup looks for repeats only in the group it fills, so tags already in the design
    // are taken out first. The result is false when none is left.
    return addTagsToGroup (subtractTags (tags, getAllTags()), groupName);
}

bool FilterDesign::removeGroup (const juce::String& groupName)
{
    const auto index = indexOfGroup (groupName);

    // A group that still has tags is kept, so removing a group here cannot lose tags. The index is
    // checked first because getReference needs a valid one.
    if (index < 0 || !groups.getReference (index).tags.isEmpty())
        return false;

    groups.remove (index);
    return true;
}

void FilterDesign::removeGroupsNamed (const juce::StringArray& groupNames)
{
    // Unlike removeGroup, this also drops groups that have tags, and it looks names up as written,
    // not by caselessKey.
    const auto named = makeStringSet (groupNames);
    juce::Array<TagGroup> kept;

    for (const auto& group : groups)
        if (named.count (group.name) == 0)
            kept.add (group);

    groups.swapWith (kept);
}

void FilterDesign::removeEmptyGroups()
{
    juce::Array<TagGroup> kept;

    for (const auto& group : groups)
        if (!group.tags.isEmpty())
            kept.add (group);

    // The swap replaces the whole array, so references and indexes into groups taken before the
    // call no longer hold.
    groups.swapWith (kept);
}

bool FilterDesign::renameGroup (const juce::String& oldName, const juce::String& newName)
{
    // The search ignores case, so a rename may change nothing but the case of a name.
    const auto index = indexOfGroup (oldName);

    if (index < 0)
        return false;

    groups.getReference (index).name = newName;
    return true;
}

bool FilterDesign::renameTag (const juce::String& oldTag, const juce::String& newTag)
{
    // Only the first group that holds oldTag is changed, and what replaceTag returns for it is the
    // answer.
    for (auto& group : groups)
        if (group.tags.contains (oldTag))
            return replaceTag (group.tags, oldTag, newTag);

    return false;
}

bool FilterDesign::moveTag (const juce::String& tag, TagGroup* target)
{
    for (auto& group : groups)
    {
        if (group.tags.contains (tag))
        {
            group.tags.removeString (tag, true);

            // A null target just removes the tag. As removal comes first, moving a to its own
            // group a, b gives b, a.
            if (target != nullptr)
                target->tags.addIfNotAlreadyThere (tag);

            return true;
        }
    }

    return false;
}

int FilterDesign::indexOfGroup (const juce::String& groupName) const
{
    // The first match wins, and an empty name finds the unnamed group.
    for (int i = 0; i < groups.size(); ++i)
        if (groups.getReference (i).name.equalsIgnoreCase (groupName))
            return i;

    return -1;
}

bool FilterDesign::moveGroup (const juce::String& groupName, int step)
{
    const auto oldIndex = indexOfGroup (groupName);

    if (step == 0 || oldIndex < 0)
        return false;

    // A step past either end stops there: with three groups, index 1 and step 5 give 2. A group
    // was found, so the upper limit is at least 0.
    const auto newIndex = juce::jlimit (0, groups.size() - 1, oldIndex + step);

    if (newIndex == oldIndex)
        return false;

    groups.move (oldIndex, newIndex);
    return true;
}

void FilterDesign::restrictToTags (const juce::StringArray& tags, bool dropEmptyGroups)
{
    const auto listed = makeStringSet (tags);

    for (auto& group : groups)
        keepListedTags (group.tags, listed);

    // This also removes groups that were empty before the call.
    if (dropEmptyGroups)
        removeEmptyGroups();
}

void FilterDesign::takeModesFrom (const FilterDesign& other)
{
    // the first group of each name, as indexOfGroup finds it
    StringMap<int> modes;

    for (const auto& group : other.groups)
        modes.emplace (caselessKey (group.name), group.mode);

    for (auto& group : groups)
    {
        const auto found = modes.find (caselessKey (group.name));

        // A group whose name the other design lacks keeps its mode.
        if (found != modes.end())
            group.mode = found->second;
    }
}

FilterDesign FilterDesign::withAllModes (int mode) const
{
    // The modes are changed in a copy; this design stays as it is.
    auto copy = *this;

    for (auto& group : copy.groups)
        group.mode = mode;

    return copy;
}

bool FilterDesign::operator== (const FilterDesign& other) const
{
    if (groups.size() != other.groups.size())
        return false;

    // The order of groups and of tags counts, and so does case. The design's own name is not
    // compared.
    for (int i = 0; i < groups.size(); ++i)
    {
        const auto& a = groups.getReference (i);
        const auto& b = other.groups.getReference (i);

        if (a.name != b.name || a.mode != b.mode || a.tags != b.tags)
            return false;
    }

    return true;
}

//==============================================================================
FilterDesign FilterDesign::fromValueTree (const juce::ValueTree& tree)
{
    FilterDesign design;

    if (!tree.hasType ("Filter"))
        return design;

    design.name = tree.getProperty ("name").toString();

    juce::Array<TagGroup> read;

    for (const auto& child : tree)
    {
        // A missing "all" property reads as false, so the group gets the mode any. toValueTree
        // relies on this and writes the property for all alone.
        const auto mode = static_cast<bool> (child.getProperty ("all")) ? TagGroup::all : TagGroup::any;
        read.add (TagGroup (child.getProperty ("name").toString(),
                            parseTags (child.getProperty ("tags").toString()), mode));
    }

    // Of stored groups that clash by name or tag, the first one stays.
    design.addGroups (read);
    return design;
}

juce::ValueTree FilterDesign::toValueTree() const
{
    juce::ValueTree tree ("Filter");

    // An absent name reads back as an empty string, so nothing is lost by leaving it out.
    if (name.isNotEmpty())
        tree.setProperty ("name", name, nullptr);

    for (const auto& group : groups)
    {
        juce::ValueTree child ("group");
        child.setProperty ("name", group.name, nullptr);
        child.setProperty ("tags", group.tags.joinIntoString ("|"), nullptr);

        if (group.mode == TagGroup::all)
            child.setProperty ("all", true, nullptr);

        tree.appendChild (child, nullptr);
    }

    return tree;
}

FilterDesign FilterDesign::fromXmlText (const juce::String& xmlText, bool* whole)
{
    return designFromXml (SafeXml::parse (xmlText, readingOptions()), whole);
}

juce::String FilterDesign::toXmlText() const
{
    auto xml = toValueTree().createXml();
    // Works on the element itself, so it has to come before toString.
    SafeXml::prepareForWriting (*xml);
    return xml->toString();
}

FilterDesign FilterDesign::fromStream (juce::InputStream& stream, bool* whole)
{
    return designFromXml (SafeXml::parseStream (stream, readingOptions()), whole);
}

FilterDesign FilterDesign::fromFile (const juce::File& file, bool* whole)
{
    // The design carries no trace of a reading error; a caller that needs to know must pass whole.
    return designFromXml (SafeXml::parseFile (file, OutsideFile::filter, readingOptions()), whole);
}
