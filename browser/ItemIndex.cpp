/*
 * Implements an index and a set as hash tables with linear probing. Table sizes are powers of two,
 * so a mask replaces the modulo, and at most half the slots are taken, so each probe loop meets a
 * free slot and ends. The index keeps its entries in one vector, and its tables hold only numbers
 * into it; the set keeps the keys in the slots themselves. Adding an entry makes the index's
 * caseless table stale, and the next caseless question rebuilds it, so it is cheapest to add
 * everything before asking.
 */
#include "browser/ItemIndex.h"

namespace
{
// The source takes part, so that one name in two sources gives two keys. Different keys may still
// share a hash, which is why each lookup also compares the source and name.
size_t combine (const ContentSource* source, size_t nameHash) noexcept
{
    return std::hash<const void*>() (source) ^ (nameHash * 31u);
}

size_t exactHash (const ContentSource* source, const juce::String& name) noexcept
{
    return combine (source, (size_t)name.hashCode64());
}

bool sameIdentity (const ContentItem& a, const ContentItem& b) noexcept
{
    return a.source == b.source && a.name == b.name;
}
} // namespace

// Unsigned overflow simply wraps. "ab" and "AB" both give 65 * 101 + 66 = 6631, and an empty name
// gives 0.
size_t ItemIndex::caselessHash (const juce::String& name) noexcept
{
    // equalsIgnoreCase compares characters through toUpperCase, so equal names meet here
    size_t hash = 0;

    for (auto p = name.getCharPointer(); !p.isEmpty();)
        hash = hash * 101u + (size_t)juce::CharacterFunctions::toUpperCase (p.getAndAdvance());

    return hash;
}

// The smallest power of two, from 16 up, with two slots per entry: 8 entries need 16 slots, 9 need
// 32 and 20 need 64.
size_t ItemIndex::slotCountFor (size_t count)
{
    size_t slots = 16;

    while (slots < count * 2)
        slots *= 2;

    return slots;
}

// With no entries the lookups return before they compute a mask, which would wrap round on an
// empty table.
void ItemIndex::clear()
{
    entries.clear();
    exactSlots.clear();
    equalSlots.clear();
    equalHashes.clear();
    equalBuilt = false;
}

void ItemIndex::reserve (size_t size)
{
    entries.reserve (size);

    if (exactSlots.size() < slotCountFor (size))
    {
        // A new size means a new mask, so each entry is placed again. The stored hashes spare
        // rehashing names, and no comparison is needed since the entries are already distinct.
        exactSlots.assign (slotCountFor (size), 0);

        for (size_t i = 0; i < entries.size(); ++i)
        {
            auto slot = entries[i].hash & (exactSlots.size() - 1);

            while (exactSlots[slot] != 0)
                slot = (slot + 1) & (exactSlots.size() - 1);

            exactSlots[slot] = (uint32_t)(i + 1);
        }
    }
}

// Called when one more entry would fill over half the table: with 8 entries in 16 slots it
// reserves for 16, giving 32 slots.
void ItemIndex::growExact()
{
    reserve (juce::jmax ((size_t)8, entries.size() * 2));
}

void ItemIndex::add (const ContentItem& item, int position)
{
    if (exactSlots.size() < (entries.size() + 1) * 2)
        growExact();

    const auto hash = exactHash (item.source, item.name);
    const auto mask = exactSlots.size() - 1;
    auto slot = hash & mask;

    // The loop ends on the free slot where the new entry belongs. An identical item met on the way
    // keeps its earlier position.
    for (; exactSlots[slot] != 0; slot = (slot + 1) & mask)
    {
        const auto& entry = entries[exactSlots[slot] - 1];

        if (entry.hash == hash && sameIdentity (*entry.item, item))
            return;
    }

    entries.push_back ({&item, position, hash});
    exactSlots[slot] = (uint32_t)entries.size();
    equalBuilt = false;
}

int ItemIndex::findExact (const ContentItem& item) const
{
    if (entries.empty())
        return -1;

    const auto hash = exactHash (item.source, item.name);
    const auto mask = exactSlots.size() - 1;

    for (auto slot = hash & mask; exactSlots[slot] != 0; slot = (slot + 1) & mask)
    {
        const auto& entry = entries[exactSlots[slot] - 1];

        if (entry.hash == hash && sameIdentity (*entry.item, item))
            return entry.position;
    }

    return -1;
}

// Each entry's hash is stored, but of names differing only in case just the first gets a slot:
// with "Bass" added before "bass", both lead to the position of "Bass".
void ItemIndex::buildEqual() const
{
    equalSlots.assign (slotCountFor (entries.size()), 0);
    equalHashes.resize (entries.size());
    const auto mask = equalSlots.size() - 1;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& item = *entries[i].item;
        const auto hash = combine (item.source, caselessHash (item.name));
        equalHashes[i] = hash;
        auto slot = hash & mask;
        bool taken = false;

        for (; equalSlots[slot] != 0; slot = (slot + 1) & mask)
        {
            const auto other = equalSlots[slot] - 1;

            if (equalHashes[other] == hash && entries[other].item->matches (item.source, item.name))
            {
                taken = true;
                break;
            }
        }

        if (!taken)
            equalSlots[slot] = (uint32_t)(i + 1);
    }

    equalBuilt = true;
}

int ItemIndex::findEqual (const ContentItem& item) const
{
    if (entries.empty())
        return -1;

    // The table is made inside a const call, through mutable members, so even lookups must not run
    // at the same time.
    if (!equalBuilt)
        buildEqual();

    const auto hash = combine (item.source, caselessHash (item.name));
    const auto mask = equalSlots.size() - 1;

    for (auto slot = hash & mask; equalSlots[slot] != 0; slot = (slot + 1) & mask)
    {
        const auto entry = equalSlots[slot] - 1;

        if (equalHashes[entry] == hash && entries[entry].item->matches (item.source, item.name))
            return entries[entry].position;
    }

    return -1;
}

// The exact name goes first, so "bass" finds its own position even when "Bass" was added earlier.
int ItemIndex::find (const ContentItem& item) const
{
    const auto position = findExact (item);
    return position >= 0 ? position : findEqual (item);
}

//==============================================================================
void ItemIdentitySet::clear()
{
    // The table keeps its size for the next filling, while the names are let go.
    for (auto& slot : slots)
        slot = Slot();

    count = 0;
}

void ItemIdentitySet::reserve (size_t size)
{
    if (slots.size() >= size * 2)
        return;

    size_t wanted = 16;

    while (wanted < size * 2)
        wanted *= 2;

    auto old = std::move (slots);
    slots.clear();
    slots.resize (wanted);

    // The used slots move over with their stored hashes; only their places are worked out again
    // for the new mask.
    for (auto& slot : old)
        if (slot.used)
            slots[findSlot (slot.source, slot.name, slot.hash)] = std::move (slot);
}

void ItemIdentitySet::grow()
{
    reserve (juce::jmax ((size_t)8, count * 2));
}

// Gives the slot holding the key, or the free one where it would go. The table must not be empty;
// callers grow it first or return when count is 0.
size_t ItemIdentitySet::findSlot (const ContentSource* source, const juce::String& name, size_t hash) const
{
    const auto mask = slots.size() - 1;
    auto at = hash & mask;

    while (slots[at].used &&
           !(slots[at].hash == hash && slots[at].source == source && slots[at].name == name))
        at = (at + 1) & mask;

    return at;
}

bool ItemIdentitySet::insert (const ContentItem& item)
{
    if (slots.size() < (count + 1) * 2)
        grow();

    const auto hash = exactHash (item.source, item.name);
    // The reference stays valid because growing, which replaces the slots, has already happened.
    auto& slot = slots[findSlot (item.source, item.name, hash)];

    if (slot.used)
        return false;

    slot.source = item.source;
    slot.name = item.name;
    slot.hash = hash;
    slot.used = true;
    ++count;
    return true;
}

void ItemIdentitySet::erase (const ContentItem& item)
{
    if (count == 0)
        return;

    const auto mask = slots.size() - 1;
    auto hole = findSlot (item.source, item.name, exactHash (item.source, item.name));

    if (!slots[hole].used)
        return;

    slots[hole] = Slot();
    --count;

    // linear probing: the entries after the hole that would not be found past it move into it
    for (auto next = (hole + 1) & mask; slots[next].used; next = (next + 1) & mask)
    {
        // An entry stays if its home lies after the hole and up to its own slot. With the hole at
        // 5 and an entry at 6, home 6 stays but home 5 moves back. The second form handles the
        // wrap: with the hole at 15 and an entry at 0, home 0 stays and home 15 moves.
        const auto home = slots[next].hash & mask;
        const bool between = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);

        if (!between)
        {
            slots[hole] = std::move (slots[next]);
            slots[next] = Slot();
            hole = next;
        }
    }
}

bool ItemIdentitySet::contains (const ContentItem& item) const
{
    if (count == 0)
        return false;

    return slots[findSlot (item.source, item.name, exactHash (item.source, item.name))].used;
}
