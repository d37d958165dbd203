/*
 * Checks what a content source does apart from its storage: filtering by text, marks and tag
 * groups, refusing writes when read-only, keeping user tags and pins, comparing items and looking
 * them up by name. Most of it runs on a FixedContent list of four entries, marked in the fixture
 * so that every filter has something to keep and something to drop. User tags and favourites pass
 * through side files in the settings folder, while pins pass through the state tree. The last test
 * uses a real folder, because its look-ups have to follow files that are saved, renamed, imported
 * and removed.
 */
#include "ContentFakes.h"

#include <gtest/gtest.h>

namespace
{
using Tags = juce::StringArray;

// The four items cover each combination of the two marks: Dark Bass has both, Lead is only pinned,
// Pad is only a favourite and Keys has neither.
class SearchTest : public ::testing::Test
{
protected:
    SearchTest()
    {
        source.refresh (false);
        source.findItem ("Dark Bass")->setFavourite (true);
        source.findItem ("Dark Bass")->setPinned (true);
        source.findItem ("Lead")->setPinned (true);
        source.findItem ("Pad")->setFavourite (true);
    }

    Tags namesOf (const juce::Array<ContentItem*>& found) const
    {
        Tags names;

        for (auto* item : found)
            names.add (item->name);

        return names;
    }

    // Declared in the order of use: plugin takes its folder from folders, and source refers to
    // plugin, so destruction in reverse order leaves none of them with a dead reference.
    ContentFolders folders;
    FakeContentPlugin plugin{folders.settings};
    FixedContent source{
        plugin,
        "Factory",
        {{"Dark Bass", {"a", "b", "d"}}, {"Lead", {"a", "d"}}, {"Pad", {"c"}}, {"Keys", {"bass"}}}};
};
} // namespace

TEST_F (SearchTest, SearchAndFlags)
{
    // A design without groups lets every item through, so the text and the two flags alone decide.
    const FilterDesign none;

    EXPECT_EQ (namesOf (source.filterItems (none, "", false, false)),
               Tags ({"Dark Bass", "Lead", "Pad", "Keys"}));
    // Keys carries the tag "bass" so that a search which also looked at tags would return it here
    // and fail.
    EXPECT_EQ (namesOf (source.filterItems (none, "BASS", false, false)), Tags ({"Dark Bass"}))
        << "names only, not tags";
    EXPECT_EQ (namesOf (source.filterItems (none, "", true, false)), Tags ({"Dark Bass", "Pad"}));
    EXPECT_EQ (namesOf (source.filterItems (none, "", false, true)), Tags ({"Dark Bass", "Lead"}));
    // The flags combine with "and": the favourites are Dark Bass and Pad, the pinned items Dark
    // Bass and Lead, and just Dark Bass is in both.
    EXPECT_EQ (namesOf (source.filterItems (none, "", true, true)), Tags ({"Dark Bass"}));

    // An inactive source gives nothing, even to a search that asks for nothing.
    source.active = false;
    EXPECT_TRUE (source.filterItems (none, "", false, false).isEmpty());
}

TEST (Search, FindsWhatContainsIgnoreCaseFindsAsNamesChangeAndComeAndGo)
{
    // The search keeps each name in capitals between searches: it must find exactly what a
    // fresh look at every name with containsIgnoreCase finds, also in letters beyond ASCII and
    // after names changed, in place or through a new scan.
    ContentFolders folders;
    FakeContentPlugin plugin{folders.settings};
    // Some literals are split after a hex escape because an escape takes in every hex digit that
    // follows. Joined up, the "e" or "d" of the next piece would become part of the number.
    FixedContent source{plugin,
                        "Factory",
                        {{"Dark Bass", {}},
                         {"dark bass 2", {}},
                         {juce::CharPointer_UTF8 ("Stra\xc3\x9f"
                                                  "e"),
                          {}},
                         {juce::CharPointer_UTF8 ("\xc3\x84"
                                                  "rger \xc3\xb6"
                                                  "de"),
                          {}},
                         {juce::CharPointer_UTF8 ("\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1"), {}},
                         {"Pad", {}},
                         {"", {}}}};
    source.refresh (false);
    const FilterDesign none;

    const juce::String searches[] = {"",
                                     "bass",
                                     "DARK BASS 2",
                                     "k b",
                                     juce::CharPointer_UTF8 ("\xc3\xa4RGER"),
                                     juce::CharPointer_UTF8 ("\xc3\x96"),
                                     juce::CharPointer_UTF8 ("\xc3\x9f"),
                                     juce::CharPointer_UTF8 ("\xcf\x83\xce\x9f"),
                                     "ss",
                                     "pad ",
                                     "x"};

    // Compares the result of filterItems with a plain loop over the items, including the order.
    // The step name and the search go into the message, as one failing line would otherwise not
    // tell which of the many rounds it came from.
    auto expectSameAsFreshLook = [&] (const char* step)
    {
        for (const auto& search : searches)
        {
            juce::StringArray expected, found;

            for (auto* item : source.getItems())
                if (search.isEmpty() || item->name.containsIgnoreCase (search))
                    expected.add (item->name);

            for (auto* item : source.filterItems (none, search, false, false))
                found.add (item->name);

            EXPECT_EQ (found, expected) << step << ", search \"" << search << "\"";
        }
    };

    expectSameAsFreshLook ("first search");
    // Nothing changed since the first round, so this one meets the names as that round left them.
    expectSameAsFreshLook ("again");

    // names changed in place, as a rename does, one to a text another name had
    source.getItems()[0]->name = "Pad Bass";
    // Appending changes the text of the same string object, unlike the assignment above, so both
    // ways of changing a name are covered.
    source.getItems()[5]->name += " Dark";
    source.getItems()[1]->name = source.getItems()[2]->name;
    expectSameAsFreshLook ("after names changed");

    // another scan replaces every item, fewer of them
    source.fixed.resize (3);
    source.fixed[2].first = "DARK";
    // The force is needed: the list was scanned before, and FixedContent would otherwise return at
    // once and keep the seven old items.
    source.refresh (true);
    ASSERT_EQ (source.getItems().size(), 3);
    expectSameAsFreshLook ("after a new scan");
}

// An item has to pass every group, and the empty group restricts nothing. Dark Bass (a, b, d) has
// both a and b, and d satisfies the second group. Lead (a, d) fails for lack of b, and Pad (c) has
// neither a nor b.
TEST_F (SearchTest, TagGroupsCombineWithAnd)
{
    FilterDesign design;
    design.addGroup ("All", {"a", "b"}, TagGroup::all);
    design.addGroup ("Any", {"c", "d"}, TagGroup::any);
    design.addGroup ("Empty", {}, TagGroup::all);
    EXPECT_EQ (namesOf (source.filterItems (design, "", false, false)), Tags ({"Dark Bass"}));

    // Without the "all" group one tag is enough: Dark Bass and Lead pass through d, Pad through c.
    FilterDesign anyOnly;
    anyOnly.addGroup ("Any", {"c", "d"}, TagGroup::any);
    EXPECT_EQ (namesOf (source.filterItems (anyOnly, "", false, false)), Tags ({"Dark Bass", "Lead", "Pad"}));

    FilterDesign exact;
    // Keys has the tag "bass" in small letters, so a group asking for "Bass" finds nothing,
    // although the text search ignores case.
    exact.addGroup ("Case", {"Bass"}, 7);
    EXPECT_TRUE (source.filterItems (exact, "", false, false).isEmpty()) << "tags compare exactly";
}

TEST_F (SearchTest, ReadOnlySourcesRefuseWrites)
{
    // Names are looked up ignoring case, so "lead" finds Lead.
    auto* item = source.findItem ("lead");
    ASSERT_NE (item, nullptr);

    EXPECT_FALSE (source.saveItem ("Lead"));
    EXPECT_TRUE (source.importFile (folders.root.getChildFile ("x.skprs2")).isEmpty());
    // A refusal shows as false, an empty name or an empty file. For setAuthor and remove the test
    // looks at the item and the list instead.
    EXPECT_FALSE (item->rename ("Other"));
    EXPECT_EQ (item->name, "Lead");
    item->setAuthor ("Me");
    EXPECT_EQ (item->author, "");
    item->remove();
    EXPECT_NE (source.findItem ("Lead"), nullptr);
    EXPECT_EQ (item->exportTo (folders.root), juce::File());
}

TEST_F (SearchTest, UserTagsOfAReadOnlySource)
{
    auto* pad = source.findItem ("Pad");
    // For Pad "c" is built in and "Mine" is new. "a" is not one of Pad's own tags, but it is built
    // in elsewhere in the source, which decides below what is stored.
    pad->setTags ({"c", "Mine", "a"});
    EXPECT_EQ (pad->tags, Tags ({"c", "Mine", "a"}));
    source.findItem ("Keys")->setTags ({"bass", "Other"});
    // Runs the pending notification now instead of waiting for a message loop; the side file is
    // read right after it.
    source.changeNotification.handleUpdateNowIfNeeded();

    const auto file = folders.settings.getChildFile ("Factory.tagging");
    const auto xml = juce::parseXML (file.loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "UserTagging");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    // The entries are expected in name order: Keys comes first, although Pad was tagged before it
    // and also precedes it in the list.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "Keys");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("tags"), "Other");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("name"), "Pad");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("tags"), "Mine")
        << "built-in tags are not stored";

    // Tags come in the order first met while walking the items: a, b, d from Dark Bass, nothing
    // new from Lead, c and Mine from Pad, then bass and Other from Keys.
    EXPECT_EQ (source.getAllTags(), Tags ({"a", "b", "d", "c", "Mine", "bass", "Other"}));

    // Only the built-in tag is left, so there is nothing to store for Keys any more.
    source.findItem ("Keys")->setTags ({"bass"});
    source.changeNotification.handleUpdateNowIfNeeded();
    EXPECT_FALSE (file.loadFileAsString().contains ("Keys")) << "an emptied list removes the entry";

    // A second source of the same name reads the same side file. Pad gets back its built-in "c"
    // and the stored "Mine"; the "a" given above is gone, since it counted as built in and was not
    // written.
    FixedContent reopened (plugin, "Factory", source.fixed);
    reopened.refresh (false);
    EXPECT_EQ (reopened.findItem ("Pad")->tags, Tags ({"c", "Mine"}));
}

TEST_F (SearchTest, PinsTravelInTheState)
{
    const auto state = source.writeState();
    EXPECT_TRUE (state.hasType ("ContentSource"));
    EXPECT_EQ (state["name"].toString(), "Factory");
    ASSERT_EQ (state.getNumChildren(), 1);
    const auto pins = state.getChild (0);
    EXPECT_TRUE (pins.hasType ("UserAttributes"));
    EXPECT_EQ (pins["name"].toString(), "pinned");
    ASSERT_EQ (pins.getNumChildren(), 2);
    EXPECT_EQ (pins.getChild (0)["name"].toString(), "Dark Bass");
    // Pins are kept in the state alone, so two plug-in instances may have different ones.
    EXPECT_FALSE (folders.settings.getChildFile ("Factory.pinned").exists());

    // The fixture marked the favourites in memory; this refresh comes before the second source
    // reads, so that the side file holds them by then.
    source.refresh (false);
    FixedContent other (plugin, "Factory", source.fixed);
    other.refresh (false);
    EXPECT_FALSE (other.findItem ("Lead")->pinned);
    EXPECT_TRUE (other.findItem ("Pad")->favourite) << "favourites come from the side file";

    auto foreign = state.createCopy();
    // Differs from the source's name in letter case only, which is enough for the state to be
    // ignored.
    foreign.setProperty ("name", "factory", nullptr);
    other.readState (foreign);
    EXPECT_FALSE (other.findItem ("Lead")->pinned) << "another source's state";

    other.readState (state);
    EXPECT_TRUE (other.findItem ("Lead")->pinned);
    EXPECT_TRUE (other.findItem ("Dark Bass")->pinned);
    EXPECT_FALSE (other.findItem ("Pad")->pinned);
}

TEST (ContentItems, OrderAndIdentity)
{
    ContentFolders folders;
    FakeContentPlugin plugin (folders.settings);
    FixedContent factory (plugin, "Factory", {});
    UserContent user (plugin, "User", 0, folders.presets, ".skprs2");

    const ContentItem two (user, "Preset 2", {});
    const ContentItem ten (user, "preset 10", {});
    const ContentItem factoryTwo (factory, "preset 2", {});

    // Digits compare as a number and case is ignored, so 2 comes before 10. Plain text order would
    // put "1" before "2" and turn this round.
    EXPECT_LT (two.compare (ten), 0);
    EXPECT_GT (ten.compare (two), 0);
    EXPECT_LT (factoryTwo.compare (two), 0) << "read-only first on a tie";
    EXPECT_GT (two.compare (factoryTwo), 0);
    EXPECT_EQ (two.compare (two), 0);

    // Equality needs the same source and the same name ignoring case. The factory item ties with
    // this one on the name and is still a different item.
    EXPECT_TRUE (two == ContentItem (user, "PRESET 2", {}));
    EXPECT_FALSE (two == factoryTwo);
    EXPECT_TRUE (two.matches (&user, "preset 2"));
    EXPECT_FALSE (two.matches (&factory, "Preset 2"));

    EXPECT_TRUE (factoryTwo.isReadOnly());
    EXPECT_FALSE (two.isReadOnly());
    EXPECT_TRUE (two.hasUserTagging() && two.hasUserAttributes());
    EXPECT_EQ (two.getDescription(), "");

    // An item without a source has nowhere to send an operation, so each one has to refuse and
    // leave the fields unchanged.
    ContentItem empty;
    EXPECT_EQ (empty.source, nullptr);
    EXPECT_FALSE (empty.load());
    EXPECT_FALSE (empty.rename ("x"));
    empty.setTags ({"a"});
    EXPECT_TRUE (empty.tags.isEmpty());
}

TEST (ContentSourceLookUp, NamesAreFoundAfterEveryChangeOfTheList)
{
    ContentFolders folders;
    FakeContentPlugin plugin (folders.settings);
    UserContent user (plugin, "User", 0, folders.presets, ".skprs2");
    writePreset (folders.presets.getChildFile ("Bass.skprs2"), "");
    // Together with the line above this needs a file system that tells letter case apart;
    // elsewhere both calls would write one file.
    writePreset (folders.presets.getChildFile ("BASS.skprs2"), "");
    writePreset (folders.presets.getChildFile ("Lead.skprs2"), "");

    // Read at the first question, without a refresh asked for.
    EXPECT_FALSE (user.hasBeenRefreshed());
    auto* upper = user.findItemPreferringExact ("BASS");
    EXPECT_TRUE (user.hasBeenRefreshed());
    ASSERT_NE (upper, nullptr);
    EXPECT_EQ (upper->name, "BASS") << "the exact name first";
    EXPECT_EQ (user.findItem ("bass")->name, user.getItemNames()[0]) << "else the first ignoring case";

    struct Step
    {
        const char* what;
        std::function<bool()> change;
        std::vector<std::pair<const char*, const char*>> expected; // asked name, found (null: none)
    };

    // Each step works on what the earlier ones left. The import, for example, copies the Solo file
    // made by the first rename, and as that name is taken the copy becomes "Solo (1)".
    const Step steps[] = {
        {"rename",
         [&] { return user.findItem ("Lead")->rename ("Solo"); },
         {{"lead", nullptr}, {"SOLO", "Solo"}}},
        {"save new", [&] { return user.saveItem ("Pad"); }, {{"pad", "Pad"}}},
        {"save in another case", [&] { return user.saveItem ("PAD"); }, {{"pad", "PAD"}, {"Pad", "PAD"}}},
        {"import",
         [&] { return user.importFile (folders.presets.getChildFile ("Solo.skprs2")).isNotEmpty(); },
         {{"solo (1)", "Solo (1)"}}},
        {"remove", [&] { return user.removeItem ("BASS"); }, {{"BASS", "Bass"}, {"bass", "Bass"}}},
        {"forced scan",
         [&]
         {
             writePreset (folders.presets.getChildFile ("Keys.skprs2"), "");
             user.refresh (true);
             return true;
         },
         {{"KEYS", "Keys"}, {"Solo", "Solo"}}},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Stops the test at a failed step, since the expectations after it would rest on a list
        // that was not reached.
        ASSERT_TRUE (step.change());

        for (const auto& [asked, found] : step.expected)
        {
            auto* item = user.findItemPreferringExact (asked);
            EXPECT_EQ (item != nullptr ? item->name : juce::String ("(none)"),
                       found != nullptr ? juce::String (found) : juce::String ("(none)"))
                << asked;
            // findItem may return a different letter case than the exact look-up, so just whether
            // it finds something is compared.
            EXPECT_EQ (user.findItem (asked) != nullptr, found != nullptr) << asked;
        }
    }
}
