/*
 * Checks FilterDesign, an ordered list of tag groups that each carry an any or all mode. The first
 * tests edit a design in memory, the later ones send it through its XML form, cut it short at each
 * byte or load it with thousands of groups. Adding groups one by one with addGroup is the
 * yardstick: both the bulk addGroups and the reader must end in the same design. The design's own
 * name takes no part in ==, so where it matters it is compared by itself.
 */
#include "content/FilterDesign.h"
#include "support/TestData.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

namespace
{
using Tags = juce::StringArray;

// Holds one example of each special case: tags that differ only in case, a group in all mode and
// an unnamed group. It returns a new design each time, so a test may edit its own freely. The
// tests rely on the positions 0 Character, 1 Source and 2 unnamed.
FilterDesign makeDesign()
{
    FilterDesign design;
    design.name = "Default";
    design.addGroup ("Character", {"Dark", "dark", "Bright"}, TagGroup::any);
    design.addGroup ("Source", {"Bass", "Drums"}, TagGroup::all);
    design.addGroup ("", {"Misc"}, TagGroup::any);
    return design;
}
} // namespace

TEST (FilterDesignGroups, AddGroupRules)
{
    auto design = makeDesign();
    ASSERT_EQ (design.getGroupNames(), Tags ({"Character", "Source", ""}));

    // The tag "New" is used nowhere else, so only the name can be the reason for refusing this
    // group.
    design.addGroup ("character", {"New"}, TagGroup::any);
    EXPECT_EQ (design.groups.size(), 3) << "group names compare ignoring case";

    // Here the name is free and only "Bass", held by Source, clashes. The group is refused as a
    // whole, so "Calm" does not come in either.
    design.addGroup ("Mood", {"Calm", "Bass"}, TagGroup::any);
    EXPECT_EQ (design.groups.size(), 3) << "a shared tag refuses the group";

    // A group without tags shares none and is accepted. It takes index 2 and pushes the unnamed
    // group to index 3.
    design.addGroup ("Empty", {}, TagGroup::any);
    EXPECT_EQ (design.getGroupNames(), Tags ({"Character", "Source", "Empty", ""}))
        << "inserted before the unnamed group";

    design.addGroup ("", {"Other"}, TagGroup::any);
    EXPECT_EQ (design.groups.size(), 4) << "never a second unnamed group";

    // With no unnamed group to stay in front of, new groups simply go to the end in the order of
    // the calls.
    FilterDesign plain;
    plain.addGroup ("First", {}, TagGroup::any);
    plain.addGroup ("Second", {}, TagGroup::all);
    EXPECT_EQ (plain.getGroupNames(), Tags ({"First", "Second"}));
}

TEST (FilterDesignGroups, TagsAndGroupsOperations)
{
    // The steps below build on each other, so their order matters. Index 2 is the unnamed group at
    // first and belongs to Genre, later Style, once that group has been made.
    auto design = makeDesign();

    EXPECT_EQ (design.getAllTags(), Tags ({"Dark", "dark", "Bright", "Bass", "Drums", "Misc"}));

    EXPECT_FALSE (design.addTagsToGroup ({}, "Source"));
    // "Bass" is already in Source and is skipped, so only "Keys" is appended.
    EXPECT_TRUE (design.addTagsToGroup ({"Bass", "Keys"}, "Source"));
    EXPECT_EQ (design.groups[1].tags, Tags ({"Bass", "Drums", "Keys"}));
    // "Misc" belongs to the unnamed group, so a new group holding it breaks the rule against
    // shared tags. The result therefore does not tell whether the tags arrived; indexOfGroup does.
    EXPECT_TRUE (design.addTagsToGroup ({"Misc"}, "Genre")) << "true even when the new group is refused";
    EXPECT_EQ (design.indexOfGroup ("Genre"), -1);

    // Tags held by some group are dropped first: "Bass" is in Source, which leaves "Pads". Genre
    // is then made for it at index 2, in front of the unnamed group.
    EXPECT_TRUE (design.addNewTags ({"Bass", "Pads"}, "Genre"));
    EXPECT_EQ (design.indexOfGroup ("genre"), 2);
    EXPECT_EQ (design.groups[2].tags, Tags ({"Pads"}));

    EXPECT_FALSE (design.removeGroup ("Genre")) << "still has tags";
    EXPECT_FALSE (design.removeGroup ("Nope"));
    // An empty group may be removed, unlike Genre above, and its name is found in any case.
    design.addGroup ("Spare", {}, TagGroup::any);
    EXPECT_TRUE (design.removeGroup ("SPARE"));

    EXPECT_TRUE (design.renameGroup ("genre", "Style"));
    EXPECT_FALSE (design.renameGroup ("Nope", "X"));
    EXPECT_EQ (design.groups[2].name, "Style");

    EXPECT_TRUE (design.renameTag ("Keys", "Piano"));
    // Source holds both tags at this point, so the new name would appear twice in it. The call
    // changes nothing, as the list below shows.
    EXPECT_FALSE (design.renameTag ("Piano", "Bass")) << "already in that group";
    EXPECT_FALSE (design.renameTag ("Nope", "X"));
    EXPECT_EQ (design.groups[1].tags, Tags ({"Bass", "Drums", "Piano"}));

    // The target points into the design's own array, so it holds only as long as no group is added
    // or removed. The tag is taken out ignoring case, which removes "Dark" and "dark" from
    // Character, but only the spelling passed in is added to the target.
    EXPECT_TRUE (design.moveTag ("Dark", &design.groups.getReference (2)));
    EXPECT_EQ (design.groups[0].tags, Tags ({"Bright"})) << "dark goes too";
    EXPECT_EQ (design.groups[2].tags, Tags ({"Pads", "Dark"}));
    // A null target is allowed: "Pads" leaves its group and the call still reports success. Only a
    // tag that is not found gives false.
    EXPECT_TRUE (design.moveTag ("Pads", nullptr));
    EXPECT_EQ (design.groups[2].tags, Tags ({"Dark"}));
    EXPECT_FALSE (design.moveTag ("Nope", nullptr));

    // Unlike removeGroup, this call compares names by case, so "character" matches nothing, and it
    // removes Style although that group still holds "Dark".
    design.removeGroupsNamed ({"Style", "character"});
    EXPECT_EQ (design.getGroupNames(), Tags ({"Character", "Source", ""})) << "exact names";
    design.removeGroupsNamed ({"Character"});
    EXPECT_EQ (design.getGroupNames(), Tags ({"Source", ""}));
}

TEST (FilterDesignGroups, MoveGroup)
{
    auto design = makeDesign();

    // The number is an offset from the group's present place. The first group cannot go up, the
    // last cannot go down, and an offset of 0 or an unknown name moves nothing; each of these
    // gives false.
    EXPECT_FALSE (design.moveGroup ("Character", -1));
    EXPECT_FALSE (design.moveGroup ("", 1));
    EXPECT_FALSE (design.moveGroup ("Source", 0));
    EXPECT_FALSE (design.moveGroup ("Nope", 1));
    // An offset too large is cut to the last place: 0 + 5 ends at index 2. That is behind the
    // unnamed group, so only adding keeps the unnamed group last, not moving.
    EXPECT_TRUE (design.moveGroup ("character", 5));
    EXPECT_EQ (design.getGroupNames(), Tags ({"Source", "", "Character"}));
    EXPECT_TRUE (design.moveGroup ("Character", -1));
    EXPECT_EQ (design.getGroupNames(), Tags ({"Source", "Character", ""}));
}

TEST (FilterDesignGroups, RestrictEmptyAndModes)
{
    auto design = makeDesign();
    // This goes in before the unnamed group, so the indices below are 0 Character, 1 Source, 2
    // Empty and 3 unnamed.
    design.addGroup ("Empty", {}, TagGroup::any);

    auto restricted = design;
    // With false, groups that lose their last tag stay in place. The unnamed group loses "Misc"
    // and remains as an empty fourth group. Naming "Bright" twice has no effect on the result.
    restricted.restrictToTags ({"Bass", "Bright", "Bright"}, false);
    EXPECT_EQ (restricted.groups[0].tags, Tags ({"Bright"}));
    EXPECT_EQ (restricted.groups[1].tags, Tags ({"Bass"}));
    EXPECT_TRUE (restricted.groups[3].tags.isEmpty());
    EXPECT_EQ (restricted.groups.size(), 4);

    // With true, the groups left without tags go too: Empty, which had none from the start, and
    // the unnamed group emptied by the call above.
    restricted.restrictToTags ({"Bass", "Bright"}, true);
    EXPECT_EQ (restricted.getGroupNames(), Tags ({"Character", "Source"}));

    auto cleared = design;
    // An empty list means that no tag is kept, not that there is no restriction.
    cleared.restrictToTags ({}, true);
    EXPECT_TRUE (cleared.groups.isEmpty());

    auto noEmpty = design;
    // Only the group named "Empty" goes. The unnamed group stays because it holds "Misc"; a
    // missing name does not make a group empty.
    noEmpty.removeEmptyGroups();
    EXPECT_EQ (noEmpty.getGroupNames(), Tags ({"Character", "Source", ""}));

    const auto allModes = design.withAllModes (TagGroup::all);
    for (const auto& group : allModes.groups)
        EXPECT_EQ (group.mode, TagGroup::all);
    EXPECT_EQ (design.groups[0].mode, TagGroup::any) << "the original is left alone";

    // The groups are paired by name, ignoring case, and only the mode is taken over. The partners
    // have no tags here and the tags of the receiving design do not matter. Both modes are the
    // opposite of those in makeDesign, so each pair shows a change.
    FilterDesign other;
    other.addGroup ("CHARACTER", {}, TagGroup::all);
    other.addGroup ("Source", {}, TagGroup::any);
    auto taking = design;
    taking.takeModesFrom (other);
    EXPECT_EQ (taking.groups[0].mode, TagGroup::all);
    EXPECT_EQ (taking.groups[1].mode, TagGroup::any);
    EXPECT_EQ (taking.groups[2].mode, TagGroup::any) << "no partner keeps its mode";
}

TEST (FilterDesignGroups, Equality)
{
    auto a = makeDesign();
    auto b = makeDesign();
    b.name = "Other";
    EXPECT_TRUE (a == b) << "names are not compared";

    // The same groups in another order make a different design.
    b.moveGroup ("Source", -1);
    EXPECT_FALSE (a == b);

    auto c = makeDesign();
    // getReference is needed to write into the design's array; the index operator of juce::Array
    // returns a copy, and a change to that would be lost.
    c.groups.getReference (0).mode = TagGroup::all;
    EXPECT_FALSE (a == c);

    auto d = makeDesign();
    d.groups.getReference (0).tags = {"Bright", "Dark", "dark"};
    EXPECT_FALSE (a == d) << "tag order counts";
}

TEST (FilterDesignXml, WriteForm)
{
    auto design = makeDesign();
    // An empty design name is left out of the tree altogether, which the missing property below
    // shows.
    design.name = {};

    const auto tree = design.toValueTree();
    EXPECT_TRUE (tree.hasType ("Filter"));
    EXPECT_FALSE (tree.hasProperty ("name"));
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (1).getType().toString(), "group");
    EXPECT_EQ (tree.getChild (1)["tags"].toString(), "Bass|Drums");
    // The any mode is the default and is written by leaving "all" out. Only Source, in all mode,
    // writes it, as all="1" in the text.
    EXPECT_FALSE (tree.getChild (0).hasProperty ("all"));
    // An unnamed group does write its empty name, unlike an unnamed design.
    EXPECT_TRUE (tree.getChild (2).hasProperty ("name"));
    EXPECT_EQ (tree.getChild (2)["name"].toString(), "");

    const auto text = design.toXmlText();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_TRUE (text.contains ("all=\"1\"")) << text;

    EXPECT_TRUE (FilterDesign::fromXmlText (text) == design);
    // The comparison above would pass with a lost design name, since == ignores it, so the name
    // makes its own round trip here.
    design.name = "Mine";
    EXPECT_EQ (FilterDesign::fromXmlText (design.toXmlText()).name, "Mine");
}

TEST (FilterDesignXml, ReadForm)
{
    // "drums" is refused because "Drums" exists, and "Overlap" because it shares "Kick". The
    // element called thing is still read as a group. Its tags are split at both "|" and ";", and
    // what stands before a colon is dropped, so "G:Dark|Calm;H:Warm" gives Dark, Calm and Warm.
    // "yes" counts as all, "0" as any. The group without a name attribute is the unnamed one and
    // ends up last, although Late follows it in the text.
    const auto design = FilterDesign::fromXmlText (R"(<Filter name="F">
        <group name="Drums" tags="Kick|Snare" all="1"/>
        <group name="drums" tags="Hat"/>
        <thing name="Mood" tags="G:Dark|Calm;H:Warm" all="yes"/>
        <group name="Overlap" tags="Kick|New"/>
        <group tags="Rest"/>
        <group name="Late" all="0"/>
        </Filter>)");

    EXPECT_EQ (design.name, "F");
    EXPECT_EQ (design.getGroupNames(), Tags ({"Drums", "Mood", "Late", ""}));
    EXPECT_EQ (design.groups[0].mode, TagGroup::all);
    EXPECT_EQ (design.groups[1].tags, Tags ({"Dark", "Calm", "Warm"}));
    EXPECT_EQ (design.groups[1].mode, TagGroup::all);
    EXPECT_EQ (design.groups[2].mode, TagGroup::any);
    EXPECT_EQ (design.groups[3].tags, Tags ({"Rest"}));

    // Empty text, text that is no XML and a root of another type all give an empty design. This
    // reader reports no error, so a caller cannot tell them from a filter without groups.
    for (const auto* text : {"", "not xml", "<Other><group name=\"A\" tags=\"B\"/></Other>"})
    {
        const auto empty = FilterDesign::fromXmlText (text);
        EXPECT_TRUE (empty.groups.isEmpty()) << text;
        EXPECT_TRUE (empty.name.isEmpty());
    }
}

TEST (FilterDesignXml, FilesAndStreams)
{
    // The random part of the name keeps test runs going on at the same time apart, and makes sure
    // that the file does not exist for the first check.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("filter-test-" + juce::Uuid().toString() + ".filter");
    EXPECT_TRUE (FilterDesign::fromFile (file).groups.isEmpty()) << "missing file";

    const auto design = makeDesign();
    ASSERT_TRUE (file.replaceWithText (design.toXmlText()));
    EXPECT_TRUE (FilterDesign::fromFile (file) == design);

    juce::FileInputStream stream (file);
    EXPECT_TRUE (FilterDesign::fromStream (stream) == design);
    file.deleteFile();
}

TEST (FilterDesignXml, ReadingKeepsTheRulesOfAddingGroupsOneByOne)
{
    // Repeated names in any case, shared tags (also within the refused groups), unnamed
    // groups early and twice, empty tag lists and empty tags.
    const std::vector<std::vector<TagGroup>> cases{
        {{"A", {"x", "y"}, TagGroup::all},
         {"a", {"z"}, TagGroup::any},
         {"B", {"y", "w"}, TagGroup::any},
         {"C", {"w"}, TagGroup::any}},
        {{"", {"u"}, TagGroup::any},
         {"N", {"v"}, TagGroup::all},
         {"", {"t"}, TagGroup::any},
         {"M", {}, TagGroup::any}},
        {{"E", {}, TagGroup::any}, {"F", {}, TagGroup::any}, {"e", {"q"}, TagGroup::any}},
        {{"G", {"", "p"}, TagGroup::any}, {"H", {""}, TagGroup::any}, {"I", {"P"}, TagGroup::any}},
        {{"\xC3\x9F", {"s"}, TagGroup::any},
         {"\xC3\x9F", {"r"}, TagGroup::any},
         {"SS", {"o"}, TagGroup::any}},
    };

    // In the first case "a" is refused by its name and "B" by the tag "y", yet "C" comes in: the
    // "w" of a refused group is not taken. A reader that notes the tags it has seen must note
    // those of accepted groups only.
    for (const auto& groups : cases)
    {
        FilterDesign oneByOne;
        juce::ValueTree tree ("Filter");

        for (auto group : groups)
        {
            group.name = juce::String (juce::CharPointer_UTF8 (group.name.toRawUTF8()));
            // Both sides start from the same joined text, one through parseTags and the other
            // through the tags property. The list {"", "p"} becomes "|p", so empty tags reach both
            // in the same form.
            const auto stored = group.tags.joinIntoString ("|");
            oneByOne.addGroup (group.name, parseTags (stored), group.mode);

            juce::ValueTree child ("group");
            child.setProperty ("name", group.name, nullptr);
            child.setProperty ("tags", stored, nullptr);
            if (group.mode == TagGroup::all)
                child.setProperty ("all", true, nullptr);
            tree.appendChild (child, nullptr);
        }

        const auto read = FilterDesign::fromValueTree (tree);
        SCOPED_TRACE (tree.toXmlString().toStdString());
        EXPECT_TRUE (read == oneByOne);
        // Comparing the joined names makes a failure show the order of the groups. The second case
        // gives "N/M/": both named groups stand before the unnamed one, which came first.
        EXPECT_EQ (read.getGroupNames().joinIntoString ("/"), oneByOne.getGroupNames().joinIntoString ("/"));
    }
}

TEST (FilterDesignGroups, AddingManyAtOnceKeepsTheRulesOfAddingOneByOne)
{
    using G = TagGroup;
    // Fills the array directly and goes round the checks of addGroup, so a list can hold clashes
    // and repeated tags for the calls under test to deal with.
    auto designOf = [] (std::initializer_list<TagGroup> groups)
    {
        FilterDesign design;
        for (const auto& group : groups)
            design.groups.add (group);
        return design;
    };

    // Designs to add to: none, one ending in the unnamed group, one with a group "A".
    const FilterDesign bases[] = {
        {},
        designOf ({G ("Genre", {"Rock"}, G::any), G ("", {"Loose"}, G::any)}),
        designOf ({G ("A", {"x"}, G::all)}),
    };
    // Which groups are refused depends on the base. In the second one "B" fails by "Rock" and "E"
    // by "Loose"; in the third "a" fails by its name and "F" by "x". The second unnamed group is
    // refused in all three.
    const auto added =
        designOf ({G ("a", {"z"}, G::any), G ("B", {"y", "Rock"}, G::any), G ("", {"u"}, G::any),
                   G ("C", {"w"}, G::all), G ("", {"t"}, G::any), G ("D", {}, G::any),
                   G ("E", {"Loose"}, G::any), G ("F", {"x"}, G::any), G ("G", {"g", "g"}, G::any)})
            .groups;

    for (const auto& base : bases)
    {
        auto oneByOne = base, atOnce = base;

        for (const auto& group : added)
            oneByOne.addGroup (group);

        atOnce.addGroups (added);
        SCOPED_TRACE (base.getGroupNames().joinIntoString ("/").toStdString());
        EXPECT_TRUE (atOnce == oneByOne);
        EXPECT_EQ (atOnce.getGroupNames().joinIntoString ("/"),
                   oneByOne.getGroupNames().joinIntoString ("/"));
    }
}

TEST (FilterDesignGroups, LongDesignsMergeInTimeLinearInTheirSize)
{
    // Each group added by a look at every tag of the design, which was made anew each time:
    // 3,000 groups took minutes to merge and to restrict.
    FilterDesign defaults;
    juce::Array<TagGroup> user;

    // All names and tags are distinct, so no group is refused and the sizes below are exact.
    for (int g = 0; g < 3000; ++g)
        user.add (TagGroup ("g" + juce::String (g), {"a" + juce::String (g), "b" + juce::String (g)}, 0));

    // The limit lasts to the end of the test, so it also covers adding the groups one by one in
    // the last loop.
    ScopedTimeLimit limit ("merging, restricting and subtracting 3,000 groups");
    auto merged = defaults;
    merged.addGroups (user);
    ASSERT_EQ (merged.groups.size(), 3000);

    auto restricted = merged;
    // Restricting a design to its own 6,000 tags must drop nothing, which gives the full amount of
    // work and a result that is easy to check.
    restricted.restrictToTags (merged.getAllTags(), true);
    EXPECT_TRUE (restricted == merged);
    EXPECT_EQ (subtractTags (merged.getAllTags(), restricted.getAllTags()).size(), 0);
    // No tag is new here, so the call returns false and makes no group, not even an unnamed one;
    // the last comparison would show it.
    EXPECT_TRUE (merged.addNewTags (merged.getAllTags(), {}) == false);

    for (const auto& group : user)
        defaults.addGroup (group);
    EXPECT_TRUE (defaults == merged);
}

TEST (FilterDesignXml, AFileCutShortAnywhereKeepsEveryGroupReadWhole)
{
    FilterDesign design;
    design.addGroup ("Drums", {"Kick", "Snare"}, TagGroup::all);
    // The literal is in two parts because "e" is a hexadecimal digit: written in one, it would be
    // taken into the escape before it.
    design.addGroup (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                             "e"),
                     {juce::String::fromUTF8 ("\xe6\x97\xa5")}, TagGroup::any);
    design.addGroup ("Mood", {"Dark"}, TagGroup::any);
    design.addGroup ("", {"Loose"}, TagGroup::any);

    juce::MemoryOutputStream written;
    // Writes UTF-8 without a byte order mark and with two-byte line ends, so the cuts below also
    // fall inside characters and between "\r" and "\n".
    written.writeText (design.toXmlText(), false, false, "\r\n");
    const auto* bytes = static_cast<const char*> (written.getData());
    const auto size = written.getDataSize();
    const std::string text (bytes, size);

    // The length counts bytes and includes 0 and the full size, so both an empty file and the
    // uncut one are read.
    for (size_t length = 0; length <= size; ++length)
    {
        // The groups whose element ends within the bytes kept.
        int complete = 0;
        // Each group element ends in "/>". The XML declaration ends in "?>" and the root in a
        // closing tag, and no name or tag here contains "/>", so the count is that of the groups.
        // The two bytes added make sure that the whole mark lies within the part kept.
        for (auto end = text.find ("/>"); end != std::string::npos && end + 2 <= length;
             end = text.find ("/>", end + 2))
            ++complete;

        juce::MemoryInputStream stream (bytes, length, false);
        bool whole = true;
        const auto read = FilterDesign::fromStream (stream, &whole);
        SCOPED_TRACE (text.substr (0, length));
        ASSERT_EQ (read.groups.size(), complete);
        // A file that lost only blanks or line ends after the root still counts as whole; any
        // other cut must clear the flag.
        EXPECT_EQ (whole, length == size || text.find_first_not_of (" \r\n", length) == std::string::npos);

        // The unnamed group was added last, so groups are read in the order written and can be
        // compared by index. A group cut in the middle must leave nothing behind, or the size
        // checked above would be off by one.
        for (int g = 0; g < complete; ++g)
        {
            EXPECT_EQ (read.groups[g].name, design.groups[g].name);
            EXPECT_EQ (read.groups[g].tags, design.groups[g].tags);
            EXPECT_EQ (read.groups[g].mode, design.groups[g].mode);
        }
    }
}

TEST (FilterDesignXml, HostileFilesEndInASafeReading)
{
    struct Case
    {
        const char* file;
        int groups;
    };

    // An instruction followed by text is well-formed; the text is no group.
    for (const auto& c : std::vector<Case>{{"filter-entity-recursion.filter", 0},
                                           {"filter-pi-then-text-hang.filter", 0},
                                           {"filter-pi-then-text-hang-fuzzer-min.filter", 0},
                                           {"filter-500-groups-slow.filter", 500}})
    {
        SCOPED_TRACE (c.file);
        // Made anew for each file, so a slow one cannot use up the time of the others.
        ScopedTimeLimit limit (std::string ("reading ") + c.file);
        const auto design = FilterDesign::fromFile (hostileInput (c.file));
        EXPECT_EQ (design.groups.size(), c.groups);
        EXPECT_TRUE (design.name.isEmpty());
    }

    // The count alone would not show lost tags. 500 groups of 10 tags must give 5,000, and the
    // last group must be the last one in the file.
    const auto many = FilterDesign::fromFile (hostileInput ("filter-500-groups-slow.filter"));
    ASSERT_EQ (many.groups.size(), 500);
    EXPECT_EQ (many.groups[499].name, "g499");
    EXPECT_EQ (many.groups[499].tags.size(), 10);
    EXPECT_EQ (many.getAllTags().size(), 5000);
}

TEST (FilterDesignXml, LongFiltersReadInTimeLinearInTheirSize)
{
    // Ten times the groups of the slow file: a reader cubic in the groups would take days.
    juce::MemoryOutputStream text;
    text << "<Filter>";

    for (int g = 0; g < 5000; ++g)
    {
        // Each tag carries the numbers of its group and place, such as "t4999_9", so all 50,000
        // differ and no group is refused for a shared tag.
        text << "<group name=\"g" << g << "\" tags=\"";
        for (int t = 0; t < 10; ++t)
            text << (t > 0 ? "|" : "") << "t" << g << "_" << t;
        text << "\"/>";
    }

    text << "</Filter>";

    // Starts only once the text has been put together, so building it does not count.
    ScopedTimeLimit limit ("reading 5000 groups of 10 tags");
    const auto design = FilterDesign::fromXmlText (text.toString());
    ASSERT_EQ (design.groups.size(), 5000);
    EXPECT_EQ (design.groups[4999].tags[9], "t4999_9");
}
