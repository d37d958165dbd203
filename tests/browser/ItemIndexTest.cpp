// The hashed look-ups of the browser's lists against plain walks of the same lists: identity
// and caseless finds with their first-added rule, and a set that items come and go from, over
// names that collide ignoring case and tables that fill and empty.

#include "browser/ItemIndex.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The index only compares and hashes the sources' addresses.
int sourceTokens[3];
// Turns 0, 1 or 2 into a distinct address. No ContentSource lives there, so the pointer must not
// be dereferenced.
ContentSource* sourceNumber (int i)
{
    return reinterpret_cast<ContentSource*> (&sourceTokens[i]);
}

const juce::StringArray& names()
{
    // Names that are equal only when case is ignored, an empty one, and some beyond ASCII. An
    // added ending can also make two entries meet: "Preset 1" with "0" is "Preset 10". The last
    // literal is split because its e would otherwise be read as part of the hex escape.
    static const juce::StringArray all{"a",
                                       "A",
                                       "ab",
                                       "AB",
                                       "aB",
                                       "Preset 1",
                                       "preset 1",
                                       "Preset 10",
                                       "",
                                       juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9"),
                                       juce::CharPointer_UTF8 ("\xc3\x89T\xc3\x89"),
                                       juce::CharPointer_UTF8 ("Stra\xc3\x9f"
                                                               "e")};
    return all;
}

// Only the source and the name are filled in, the two parts that make up an item's identity in
// these tests.
ContentItem itemOf (int source, const juce::String& name)
{
    ContentItem item;
    item.source = sourceNumber (source);
    item.name = name;
    return item;
}
} // namespace

TEST (ItemIndex, FindsWhatAWalkOfTheListFinds)
{
    // The fixed seed gives the same lists on every run, so a failing round can be repeated.
    juce::Random random (46);

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        // a list with repeats in both senses, as the pane's copies may hold
        std::vector<ContentItem> list;
        // Sizes run from 0 to 199, so an empty list is possible too.
        const int size = random.nextInt (200);
        for (int i = 0; i < size; ++i)
            list.push_back (itemOf (random.nextInt (3), names()[random.nextInt (names().size())] +
                                                            (random.nextBool() ? juce::String (i % 7) : "")));

        ItemIndex index;
        // Reserving in only some rounds covers both a table sized ahead and one that grows while
        // items are added.
        if (random.nextBool())
            index.reserve (list.size());
        // Item 5 is stored as 15, which shows that the index hands back the caller's number and
        // not its own count.
        for (size_t i = 0; i < list.size(); ++i)
            index.add (list[i], (int)i * 3); // positions of the caller's own

        for (int source = 0; source < 3; ++source)
            for (const auto& base : names())
                for (const auto& suffix : {juce::String(), juce::String ("3"), juce::String ("9")})
                {
                    const auto probe = itemOf (source, base + suffix);
                    int exact = -1, equal = -1;

                    // Walking backwards leaves the lowest match in place, which is the first-added
                    // rule: matches at 2 and 7 set 21 first and then 6. The decrement inside the
                    // condition also ends the loop properly for an empty list.
                    for (size_t i = list.size(); i-- > 0;)
                    {
                        if (list[i].source == probe.source && list[i].name == probe.name)
                            exact = (int)i * 3;
                        if (list[i] == probe)
                            equal = (int)i * 3;
                    }

                    EXPECT_EQ (index.findExact (probe), exact) << probe.name;
                    EXPECT_EQ (index.findEqual (probe), equal) << probe.name;
                    // An exact match wins even over an equal item added earlier. With "A" at 0 and
                    // "a" at 3, looking for "a" gives 3 here, while findEqual gives 0.
                    EXPECT_EQ (index.find (probe), exact >= 0 ? exact : equal) << probe.name;
                }

        // added to after a caseless find: the new item is found both ways
        const auto late = itemOf (2, "Late " + juce::String (round));
        // 100000 is beyond any position used above, the largest being 198 * 3 = 594.
        index.add (late, 100000);
        EXPECT_EQ (index.findExact (late), 100000);
        EXPECT_EQ (index.findEqual (itemOf (2, late.name.toUpperCase())), 100000);
    }

    ItemIndex empty;
    EXPECT_EQ (empty.find (itemOf (0, "a")), -1);
    empty.add (itemOf (0, "a"), 4);
    empty.clear();
    EXPECT_EQ (empty.find (itemOf (0, "a")), -1);
}

TEST (ItemIdentitySet, HoldsWhatASetOfIdentitiesHolds)
{
    juce::Random random (6);
    ItemIdentitySet set;
    // The reference compares names with their case, so "a1" and "A1" are two entries, and the set
    // under test must keep them apart as well.
    std::set<std::pair<const ContentSource*, juce::String>> expected;

    for (int step = 0; step < 20000; ++step)
    {
        // Three sources, 12 names and 150 endings make 5400 identities, so 20000 steps bring many
        // repeated inserts and erase both present and absent items.
        const auto item = itemOf (random.nextInt (3), names()[random.nextInt (names().size())] +
                                                          juce::String (random.nextInt (150)));
        const auto key = std::make_pair ((const ContentSource*)item.source, item.name);
        const int action = random.nextInt (10);

        if (action < 5)
        {
            // Both report true only when the item was not there yet.
            EXPECT_EQ (set.insert (item), expected.insert (key).second) << step;
        }
        else if (action < 9)
        {
            set.erase (item);
            expected.erase (key);
        }
        else if (step % 5000 == 9)
        {
            set.clear();
            expected.clear();
        }

        ASSERT_EQ (set.size(), expected.size()) << step;

        // The size is checked at each step, membership only at each 97th, as it takes 66 probes.
        if (step % 97 == 0)
            for (int source = 0; source < 3; ++source)
                for (int n = 0; n < 150; n += 7)
                {
                    // For n = 14 the name is number 2, "ab", giving "ab14". Steps of 7 through 12
                    // names reach each name.
                    const auto probe = itemOf (source, names()[n % names().size()] + juce::String (n));
                    ASSERT_EQ (set.contains (probe),
                               expected.count ({(const ContentSource*)probe.source, probe.name}) > 0)
                        << step << " " << probe.name;
                }
    }
}
