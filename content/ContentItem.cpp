/*
 * Carries the edits of one item to its source and answers how two items compare. Text edits pass
 * the item's name, and the local field follows when the source returns true; pin and favourite
 * changes pass the item itself, because the source writes the flag back into it. An item without a
 * source refuses edits and counts as read-only. Three comparisons serve different ends: compare
 * sorts, matches tells identity, hasSameContents detects a change.
 */
#include "content/ContentItem.h"

#include "content/TagList.h"
#include "content/ContentSource.h"

ContentItem::ContentItem (ContentSource& owner, const juce::String& itemName, const ContentInfo& info)
    : source (&owner)
    , name (itemName)
    , tags (info.tags)
    , author (info.author)
    , description (info.description)
{
}

bool ContentItem::isReadOnly() const
{
    return source == nullptr || source->readOnly;
}
bool ContentItem::hasUserTagging() const
{
    return source != nullptr && source->userTagging;
}
bool ContentItem::hasUserAttributes() const
{
    return source != nullptr && source->userAttributes;
}

juce::String ContentItem::getDescription() const
{
    if (description.isEmpty() && source != nullptr)
        return source->getDefaultDescription();

    return description;
}

int ContentItem::compare (const ContentItem& other) const
{
    const auto byName = name.compareNatural (other.name, false);

    if (byName != 0)
        return byName;

    // Read-only gives 0 and writable 1, so with equal names a read-only item against a writable
    // one returns 0 - 1 = -1 and sorts first. An item without a source counts as 0 too.
    auto writable = [] (const ContentItem& item)
    { return item.source != nullptr && item.source->isWritable() ? 1 : 0; };
    return writable (*this) - writable (other);
}

bool ContentItem::operator== (const ContentItem& other) const
{
    return matches (other.source, other.name);
}

bool ContentItem::matches (const ContentSource* otherSource, const juce::String& otherName) const
{
    // Two sources may hold items of one name, so the source is part of the identity. "Bass" and
    // "bass" of the same source match.
    return source == otherSource && name.equalsIgnoreCase (otherName);
}

bool ContentItem::hasSameContents (const ContentItem& other) const
{
    return source == other.source && name == other.name && pinned == other.pinned &&
           favourite == other.favourite && tags == other.tags && author == other.author &&
           description == other.description;
}

void ContentItem::setPinned (bool shouldBePinned)
{
    if (source != nullptr)
        source->setPinned (*this, shouldBePinned);
}

void ContentItem::togglePinned()
{
    if (source != nullptr)
        source->togglePinned (*this);
}

void ContentItem::setFavourite (bool shouldBeFavourite)
{
    if (source != nullptr)
        source->setFavourite (*this, shouldBeFavourite);
}

void ContentItem::toggleFavourite()
{
    if (source != nullptr)
        source->toggleFavourite (*this);
}

void ContentItem::setTags (const juce::StringArray& newTags)
{
    // This object may be a copy of the source's own item, so its field has to be set here as well.
    if (source != nullptr && source->setItemTags (name, newTags))
        tags = newTags;
}

void ContentItem::renameTag (const juce::String& oldTag, const juce::String& newTag)
{
    // Edited on a copy, so that a refusal by the source leaves the tags as they were.
    auto copy = tags;
    replaceTag (copy, oldTag, newTag);
    setTags (copy);
}

void ContentItem::setAuthor (const juce::String& newAuthor)
{
    if (source != nullptr && source->setItemAuthor (name, newAuthor))
        author = newAuthor;
}

void ContentItem::setDescription (const juce::String& newDescription)
{
    if (source != nullptr && source->setItemDescription (name, newDescription))
        description = newDescription;
}

bool ContentItem::load()
{
    return source != nullptr && source->loadItem (name);
}

void ContentItem::remove()
{
    if (source == nullptr)
        return;

    // a successful removal deletes this very item when it is the source's own
    const auto nameCopy = name;
    auto* const owner = source;
    owner->removeItem (nameCopy);
}

bool ContentItem::rename (const juce::String& newName)
{
    if (source == nullptr || !source->renameItem (name, newName))
        return false;

    name = newName;
    return true;
}

juce::File ContentItem::exportTo (const juce::File& targetRoot)
{
    return source != nullptr ? source->exportItem (name, targetRoot) : juce::File();
}
