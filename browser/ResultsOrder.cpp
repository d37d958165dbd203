#include "browser/ResultsOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The sources list their items in order already, so found items are mostly one sorted run per
// source: those are merged in linear time, as a stable sort would order them.
template <typename Iterator, typename Less> void sortRuns (Iterator begin, Iterator end, Less less)
{
    const auto firstRunEnd = std::is_sorted_until (begin, end, less);

    if (firstRunEnd == end)
        return;

    if (std::is_sorted (firstRunEnd, end, less))
        std::inplace_merge (begin, firstRunEnd, end, less);
    else
        std::stable_sort (begin, end, less);
}

/** Positions by the address of the item they were copied from; open addressing, linear probing. */
class PositionsByAddress
{
public:
    explicit PositionsByAddress (size_t count)
    {
        size_t size = 16;

        while (size < count * 2)
            size *= 2;

        slots.assign (size, {nullptr, -1});
        mask = size - 1;
    }

    void add (const ContentItem* item, int position)
    {
        for (size_t i = slotOf (item);; i = (i + 1) & mask)
            if (slots[i].item == nullptr)
            {
                slots[i] = {item, position};
                return;
            }
    }

    int find (const ContentItem* item) const
    {
        for (size_t i = slotOf (item);; i = (i + 1) & mask)
        {
            if (slots[i].item == item)
                return slots[i].position;

            if (slots[i].item == nullptr)
                return -1;
        }
    }

private:
    size_t slotOf (const ContentItem* item) const
    {
        const auto bits = (uint64_t)(uintptr_t)item;
        return (size_t)((bits * 0x9e3779b97f4a7c15ull) >> 20) & mask;
    }

    struct Slot
    {
        const ContentItem* item;
        int position;
    };

    std::vector<Slot> slots;
    size_t mask = 0;
};
} // namespace

void ResultsOrder::sortItems (std::vector<ContentItem>& items)
{
    sortRuns (items.begin(), items.end(),
              [] (const ContentItem& a, const ContentItem& b) { return a.compare (b) < 0; });
}

bool ResultsOrder::update (std::vector<ContentItem>& shown, const juce::Array<ContentItem*>& found)
{
    std::vector<const ContentItem*> live;
    live.reserve ((size_t)found.size());

    for (auto* item : found)
        if (item != nullptr)
            live.push_back (item);

    const auto count = live.size();
    const auto oldCount = shown.size();

    // The copy a found item may keep: made from the same address, still equal in every field.
    // Kept copies keep their order only while those found are in the order they were found
    // before, since that order breaks their ties (and an item found twice is copied twice);
    // else every item is sorted again.
    std::vector<int> keptFrom (count, -1);

    if (!origins.empty() && origins.size() == oldCount)
    {
        PositionsByAddress positions (oldCount);

        for (size_t j = 0; j < oldCount; ++j)
            positions.add (origins[j].live, (int)j);

        int lastRank = -1;

        for (size_t i = 0; i < count; ++i)
        {
            const int j = positions.find (live[i]);

            if (j < 0)
                continue;

            const auto& origin = origins[(size_t)j];

            if (!shown[(size_t)j].hasSameContents (*live[i]))
                continue;

            if (origin.rank <= lastRank)
            {
                std::fill (keptFrom.begin(), keptFrom.end(), -1);
                break;
            }

            lastRank = origin.rank;
            keptFrom[i] = j;
        }
    }

    // the kept ones in the order they had, and the others sorted
    std::vector<int> foundAt (oldCount, -1), kept, fresh;

    for (size_t i = 0; i < count; ++i)
        if (keptFrom[i] >= 0)
            foundAt[(size_t)keptFrom[i]] = (int)i;
        else
            fresh.push_back ((int)i);

    kept.reserve (count - fresh.size());

    for (const int i : foundAt)
        if (i >= 0)
            kept.push_back (i);

    if (fresh.empty() && kept.size() == oldCount)
    {
        for (size_t j = 0; j < oldCount; ++j)
            origins[j].rank = kept[j];

        return false;
    }

    const auto less = [&live] (int a, int b)
    {
        const int byItem = live[(size_t)a]->compare (*live[(size_t)b]);
        return byItem < 0 || (byItem == 0 && a < b);
    };

    // A few new items are sorted and placed among the kept ones by halving. Many are not: an
    // order check of every neighbour of the whole list (which the sources mostly give sorted)
    // costs less than one of the new ones and a merge with the kept ones besides.
    std::vector<int> order;
    order.reserve (count);
    const double halvings = std::log2 ((double)kept.size() + 1.0) + 1.0;

    if ((double)fresh.size() * halvings < (double)count)
    {
        sortRuns (fresh.begin(), fresh.end(), less);
        auto from = kept.begin();

        for (const int item : fresh)
        {
            const auto to = std::upper_bound (from, kept.end(), item, less);
            order.insert (order.end(), from, to);
            order.push_back (item);
            from = to;
        }

        order.insert (order.end(), from, kept.end());
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            order.push_back ((int)i);

        sortRuns (order.begin(), order.end(), less);
    }

    std::vector<ContentItem> copies;
    std::vector<Origin> made;
    copies.reserve (count);
    made.reserve (count);

    for (const int i : order)
    {
        const int j = keptFrom[(size_t)i];

        if (j >= 0)
            copies.push_back (std::move (shown[(size_t)j]));
        else
            copies.push_back (*live[(size_t)i]);

        made.push_back ({live[(size_t)i], i});
    }

    shown.swap (copies);
    origins.swap (made);
    return true;
}
