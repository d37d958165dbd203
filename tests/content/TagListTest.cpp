/*
 * Checks the tag list helpers against tables of inputs and expected results: reading tags from
 * stored text, testing one list against another, renaming and subtracting. Wherever tags are
 * compared here, the comparison is exact, case included. The last test ties the check for storable
 * tags to the reader, since such a tag must come back from a joined list unchanged.
 */
#include "content/TagList.h"

#include <gtest/gtest.h>

namespace
{
using Tags = juce::StringArray;
} // namespace

TEST (TagLists, ParseTags)
{
    // A colon anywhere switches from a plain list to named groups, whose tags come back in one
    // flat list. So "Bass;Lead" is one tag, while in "G1:A;Solo" the part without a colon gives
    // nothing.
    const std::vector<std::pair<const char*, Tags>> cases{
        {"", {}},
        {"A|B", {"A", "B"}},
        {"|", {"", ""}},
        {"a||b", {"a", "", "b"}},
        {"Solo", {"Solo"}},
        {"A|A", {"A", "A"}},
        {" A | B", {" A ", " B"}},
        {"G1:A|B;G2:C", {"A", "B", "C"}},
        {"G1:A;Solo", {"A"}},
        {"Mood:", {}},
        {"A:B:C", {"B"}},
        {"Bass;Lead", {"Bass;Lead"}},
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseTags (text), expected) << "text: " << text;
}

TEST (TagLists, ContainsAnyAndAll)
{
    const Tags held{"Bass", "Dirty"};

    EXPECT_FALSE (containsAnyTag (held, {}));
    EXPECT_FALSE (containsAnyTag ({}, {}));
    EXPECT_FALSE (containsAnyTag (held, {"bass"})) << "exact comparison";
    EXPECT_TRUE (containsAnyTag (held, {"Lead", "Dirty"}));

    EXPECT_TRUE (containsAllTags (held, {}));
    EXPECT_TRUE (containsAllTags (held, {"Dirty", "Bass"}));
    EXPECT_FALSE (containsAllTags (held, {"Bass", "Lead"}));
    EXPECT_FALSE (containsAllTags (held, {"dirty"}));
}

TEST (TagLists, ReplaceTag)
{
    struct Case
    {
        Tags tags;
        const char* oldTag;
        const char* newTag;
        bool result;
        Tags after;
    };

    // A replacement needs the old tag present and the new one absent, and changes just the first
    // match: A, B, A with A to C gives C, B, A.
    const std::vector<Case> cases{
        {{"A", "B"}, "A", "B", false, {"A", "B"}}, {{"A", "B", "A"}, "A", "C", true, {"C", "B", "A"}},
        {{"A", "B"}, "a", "C", false, {"A", "B"}}, {{"A"}, "A", "A", false, {"A"}},
        {{"A", "B"}, "B", "b", true, {"A", "b"}},  {{}, "A", "B", false, {}},
    };

    // replaceTag edits the list in place, so each case is a copy.
    for (auto c : cases)
    {
        EXPECT_EQ (replaceTag (c.tags, c.oldTag, c.newTag), c.result) << c.oldTag << " -> " << c.newTag;
        EXPECT_EQ (c.tags, c.after);
    }
}

TEST (TagLists, SubtractTagsKeepsOrderAndDropsRepeats)
{
    EXPECT_EQ (subtractTags ({"C", "A", "B", "C", "a"}, {"A"}), Tags ({"C", "B", "a"}));
    EXPECT_EQ (subtractTags ({"A"}, {}), Tags ({"A"}));
    EXPECT_EQ (subtractTags ({}, {"A"}), Tags());
}

TEST (TagLists, StorableTagsSurviveAStoredRoundTrip)
{
    for (const auto* tag : {"Bass", "Lo-Fi", "80's; retro", "a b"})
    {
        EXPECT_TRUE (isStorableTag (tag)) << tag;
        EXPECT_EQ (parseTags (Tags ({"X", tag}).joinIntoString ("|")), Tags ({"X", tag}));
    }

    for (const auto* tag : {"", "Mood:Dark", "A|B", ":"})
        EXPECT_FALSE (isStorableTag (tag)) << tag;
}
