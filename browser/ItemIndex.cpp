#include "browser/ItemIndex.h"

#include "content/StringSet.h"

namespace
{
size_t combine (const ContentSource* source, const juce::String& name) noexcept
{
    return std::hash<const void*>() (source) ^ ((size_t)name.hashCode64() * 31u);
}
} // namespace

size_t ItemIndex::KeyHash::operator() (const Key& key) const noexcept
{
    return combine (key.source, key.name);
}

void ItemIndex::clear()
{
    exact.clear();
    equal.clear();
}

void ItemIndex::reserve (size_t size)
{
    exact.reserve (size);
    equal.reserve (size);
}

void ItemIndex::add (const ContentItem& item, int position)
{
    exact.emplace (Key{item.source, item.name}, position);
    equal.emplace (Key{item.source, caselessKey (item.name)}, position);
}

int ItemIndex::findExact (const ContentItem& item) const
{
    const auto found = exact.find (Key{item.source, item.name});
    return found != exact.end() ? found->second : -1;
}

int ItemIndex::findEqual (const ContentItem& item) const
{
    const auto found = equal.find (Key{item.source, caselessKey (item.name)});
    return found != equal.end() ? found->second : -1;
}

int ItemIndex::find (const ContentItem& item) const
{
    const auto position = findExact (item);
    return position >= 0 ? position : findEqual (item);
}

//==============================================================================
size_t
ItemIdentitySet::KeyHash::operator() (const std::pair<const ContentSource*, juce::String>& key) const noexcept
{
    return combine (key.first, key.second);
}

bool ItemIdentitySet::insert (const ContentItem& item)
{
    return keys.emplace (item.source, item.name).second;
}

void ItemIdentitySet::erase (const ContentItem& item)
{
    keys.erase ({item.source, item.name});
}

bool ItemIdentitySet::contains (const ContentItem& item) const
{
    return keys.count ({item.source, item.name}) > 0;
}
