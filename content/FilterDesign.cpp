#include "content/FilterDesign.h"

#include "content/SafeXml.h"

#include <unordered_set>

namespace
{
struct StringHash
{
    size_t operator() (const juce::String& text) const noexcept { return (size_t)text.hashCode64(); }
};

using StringSet = std::unordered_set<juce::String, StringHash>;

void keepListedTags (juce::StringArray& groupTags, const juce::StringArray& list)
{
    if (groupTags.isEmpty())
        return;

    juce::StringArray kept;

    for (const auto& tag : groupTags)
        if (list.contains (tag))
            kept.addIfNotAlreadyThere (tag);

    groupTags = kept;
}

FilterDesign designFromXml (const juce::XmlElement* xml)
{
    return xml != nullptr ? FilterDesign::fromValueTree (juce::ValueTree::fromXml (*xml)) : FilterDesign();
}
} // namespace

juce::StringArray FilterDesign::getAllTags() const
{
    juce::StringArray result;

    for (const auto& group : groups)
        for (const auto& tag : group.tags)
            result.addIfNotAlreadyThere (tag);

    return result;
}

juce::StringArray FilterDesign::getGroupNames() const
{
    juce::StringArray result;

    for (const auto& group : groups)
        result.add (group.name);

    return result;
}

void FilterDesign::addGroup (const TagGroup& group)
{
    if (indexOfGroup (group.name) >= 0)
        return;

    if (containsAnyTag (getAllTags(), group.tags))
        return;

    if (groups.isEmpty() || groups.getLast().name.isNotEmpty())
        groups.add (group);
    else
        groups.insert (groups.size() - 1, group);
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
            for (const auto& tag : tags)
                group.tags.addIfNotAlreadyThere (tag);

            return true;
        }
    }

    addGroup (groupName, tags, TagGroup::any);
    return true;
}

bool FilterDesign::addNewTags (const juce::StringArray& tags, const juce::String& groupName)
{
    return addTagsToGroup (subtractTags (tags, getAllTags()), groupName);
}

bool FilterDesign::removeGroup (const juce::String& groupName)
{
    const auto index = indexOfGroup (groupName);

    if (index < 0 || !groups.getReference (index).tags.isEmpty())
        return false;

    groups.remove (index);
    return true;
}

void FilterDesign::removeGroupsNamed (const juce::StringArray& groupNames)
{
    for (int i = groups.size(); --i >= 0;)
        if (groupNames.contains (groups.getReference (i).name))
            groups.remove (i);
}

void FilterDesign::removeEmptyGroups()
{
    for (int i = groups.size(); --i >= 0;)
        if (groups.getReference (i).tags.isEmpty())
            groups.remove (i);
}

bool FilterDesign::renameGroup (const juce::String& oldName, const juce::String& newName)
{
    const auto index = indexOfGroup (oldName);

    if (index < 0)
        return false;

    groups.getReference (index).name = newName;
    return true;
}

bool FilterDesign::renameTag (const juce::String& oldTag, const juce::String& newTag)
{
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

            if (target != nullptr)
                target->tags.addIfNotAlreadyThere (tag);

            return true;
        }
    }

    return false;
}

int FilterDesign::indexOfGroup (const juce::String& groupName) const
{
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

    const auto newIndex = juce::jlimit (0, groups.size() - 1, oldIndex + step);

    if (newIndex == oldIndex)
        return false;

    groups.move (oldIndex, newIndex);
    return true;
}

void FilterDesign::restrictToTags (const juce::StringArray& tags, bool dropEmptyGroups)
{
    for (auto& group : groups)
        keepListedTags (group.tags, tags);

    if (dropEmptyGroups)
        removeEmptyGroups();
}

void FilterDesign::takeModesFrom (const FilterDesign& other)
{
    for (auto& group : groups)
    {
        const auto index = other.indexOfGroup (group.name);

        if (index >= 0)
            group.mode = other.groups.getReference (index).mode;
    }
}

FilterDesign FilterDesign::withAllModes (int mode) const
{
    auto copy = *this;

    for (auto& group : copy.groups)
        group.mode = mode;

    return copy;
}

bool FilterDesign::operator== (const FilterDesign& other) const
{
    if (groups.size() != other.groups.size())
        return false;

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

    // What addGroup does one group at a time, with sets of the names and tags taken so
    // far, so that a long filter reads in time linear in its size. Names compare ignoring
    // case as equalsIgnoreCase does, character by character in upper case.
    StringSet namesSeen, tagsSeen;
    TagGroup unnamed;
    bool hasUnnamed = false;

    for (const auto& child : tree)
    {
        const auto mode = static_cast<bool> (child.getProperty ("all")) ? TagGroup::all : TagGroup::any;
        TagGroup group (child.getProperty ("name").toString(),
                        parseTags (child.getProperty ("tags").toString()), mode);

        if (namesSeen.count (group.name.toUpperCase()) > 0)
            continue;

        if (std::any_of (group.tags.begin(), group.tags.end(),
                         [&tagsSeen] (const juce::String& tag) { return tagsSeen.count (tag) > 0; }))
            continue;

        namesSeen.insert (group.name.toUpperCase());

        for (const auto& tag : group.tags)
            tagsSeen.insert (tag);

        // The one unnamed group stays last.
        if (group.name.isEmpty())
        {
            unnamed = group;
            hasUnnamed = true;
        }
        else
        {
            design.groups.add (group);
        }
    }

    if (hasUnnamed)
        design.groups.add (unnamed);

    return design;
}

juce::ValueTree FilterDesign::toValueTree() const
{
    juce::ValueTree tree ("Filter");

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

FilterDesign FilterDesign::fromXmlText (const juce::String& xmlText)
{
    return designFromXml (SafeXml::parse (xmlText).element.get());
}

juce::String FilterDesign::toXmlText() const
{
    auto xml = toValueTree().createXml();
    SafeXml::prepareForWriting (*xml);
    return xml->toString();
}

FilterDesign FilterDesign::fromStream (juce::InputStream& stream)
{
    return designFromXml (SafeXml::parseStream (stream).element.get());
}

FilterDesign FilterDesign::fromFile (const juce::File& file)
{
    return designFromXml (SafeXml::parseFile (file, OutsideFile::filter).element.get());
}
