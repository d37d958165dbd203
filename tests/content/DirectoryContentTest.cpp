/*
 * Runs a folder source against real preset files in a temporary folder and checks the list, the
 * files on disk and the plug-in object after each operation. A test writes files, refreshes the
 * source, acts through the source or one of its items and then reads the files again, because the
 * list in memory and the folder must agree. Favourites and pins are followed through renames,
 * removals and second instances. The last tests cover what a scan reports about files and folders
 * it could not list, one of them in a forked process without root rights.
 */
#include "ContentFakes.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The source is created before a test writes its files, so each test calls refresh once the folder
// is filled.
class FolderSourceTest : public ::testing::Test
{
protected:
    // Joins the name unchecked, so tests can also make files whose names the source refuses or
    // skips. The extension is in small letters; files in another case are built by hand.
    juce::File presetFile (const juce::String& name) const
    {
        return folders.presets.getChildFile (name + ".skprs2");
    }

    juce::StringArray presetFiles() const
    {
        auto names = fileNamesIn (folders.presets);
        names.removeString ("settings");
        return names;
    }

    // Marks are written to the side file when the pending notification runs; this runs it at once,
    // so that a test can read the file on the next line.
    void deliver() { source.changeNotification.handleUpdateNowIfNeeded(); }

    ContentFolders folders;
    FakeContentPlugin plugin{folders.settings};
    UserContent source{plugin, "User", 0, folders.presets, ".skprs2"};
};
} // namespace

// The list should hold A, b, Preset 2 and Preset 10. Letter case does not affect the order, and
// the digits count as numbers. The dot files, the "~" backup, the text file and everything below a
// subfolder stay out.
TEST_F (FolderSourceTest, ScanListsMatchingFilesInNaturalOrder)
{
    writePreset (presetFile ("b"), "");
    // The extension is matched ignoring case, so this file is listed as "A".
    writePreset (folders.presets.getChildFile ("A.SKPRS2"), "");
    writePreset (presetFile (".hidden"), "");
    writePreset (presetFile (".Lead_temp5f3a91c2"), ""); // left by a write that was cut off
    writePreset (presetFile ("Preset 10"), "");
    writePreset (presetFile ("Preset 2"), "");
    writePreset (folders.presets.getChildFile ("notes.txt"), "");
    folders.presets.getChildFile ("Sub").createDirectory();
    writePreset (folders.presets.getChildFile ("Sub/c.skprs2"), "");
    // A folder whose name ends in the extension must not be taken for a preset.
    folders.presets.getChildFile ("Folder.skprs2").createDirectory();
    writePreset (presetFile ("~backup"), "");

    // One refresh has to report once, however many files it found.
    int changes = 0;
    source.onChange = [&] { ++changes; };
    source.refresh (false);

    EXPECT_EQ (source.getItemNames().joinIntoString (","), "A,b,Preset 2,Preset 10") << "no hidden files";
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (source.loadItem ("A")) << "an item whose extension is in capitals";

    // The file appears after the scan, so an unforced refresh still shows four names and only the
    // forced one brings the fifth.
    writePreset (presetFile ("Late"), "");
    source.refresh (false);
    EXPECT_EQ (source.getItemNames().size(), 4) << "no rescan without force";
    source.refresh (true);
    EXPECT_EQ (source.getItemNames().size(), 5);
}

TEST_F (FolderSourceTest, ExtensionsInAnyLetterCaseAreListedOnceAndReachTheirOwnFiles)
{
    // "Both" has a file of each case: the exact one is the item's, the other is not listed.
    writePreset (folders.presets.getChildFile ("Upper.SKPRS2"), "", "1");
    writePreset (folders.presets.getChildFile ("Mixed.Skprs2"), "", "2");
    writePreset (presetFile ("Both"), "", "3");
    writePreset (folders.presets.getChildFile ("Both.SKPRS2"), "", "4");
    source.refresh (false);
    // Four files give three names, since the two "Both" files share one entry.
    ASSERT_EQ (source.getItemNames().joinIntoString (","), "Both,Mixed,Upper");

    // Each file holds a different value, so the value that reaches the plug-in tells which file
    // was opened. For "Both" it must be 3, from the file with the exact extension, and not 4.
    for (const auto& [name, value] :
         std::vector<std::pair<juce::String, juce::String>>{{"Upper", "1"}, {"Mixed", "2"}, {"Both", "3"}})
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (source.loadItem (name));
        EXPECT_EQ (plugin.values[0], value) << "the item's own file was read";
    }

    // Edits, renames and removals act on the file of the other case, and the scan's notes follow.
    EXPECT_TRUE (source.findItem ("Upper")->rename ("Upper Two"));
    EXPECT_TRUE (source.setItemAuthor ("Upper Two", "Me"));
    EXPECT_TRUE (source.loadItem ("Upper Two"));
    // The value goes back to 1 from the 3 that "Both" left, so the renamed item still reaches the
    // content of the former Upper.SKPRS2.
    EXPECT_EQ (plugin.values[0], "1");
    EXPECT_TRUE (source.removeItem ("Mixed"));
    // The rename also gave the file the extension in small letters, and Mixed.Skprs2 is gone.
    // Both.SKPRS2 is still there, untouched by any of these operations.
    EXPECT_EQ (presetFiles(), juce::StringArray ({"Both.SKPRS2", "Both.skprs2", "Upper Two.skprs2"}));

    // The new scan reads everything from disk, so the author shown below must have been written to
    // the renamed file.
    source.refresh (true);
    EXPECT_EQ (source.getItemNames().joinIntoString (","), "Both,Upper Two");
    EXPECT_EQ (source.findItem ("upper two")->author, "Me");
}

TEST_F (FolderSourceTest, AFolderOfCapitalExtensionsIsScannedInOnePass)
{
    // Each such file made the scan list the whole folder again: 6,000 took minutes.
    constexpr int count = 6000;

    for (int i = 0; i < count; ++i)
        writePreset (folders.presets.getChildFile ("Preset " + juce::String (i) + ".SKPRS2"), "");

    // Created after the loop, so writing the 6,000 files falls outside its scope.
    ScopedTimeLimit limit ("scanning 6,000 presets named *.SKPRS2");
    source.refresh (false);
    ASSERT_EQ (source.getItemNames().size(), count);
    // Holds only for number order. In plain text order "Preset 999" would be the last name.
    EXPECT_EQ (source.getItemNames()[count - 1], "Preset 5999");
}

TEST_F (FolderSourceTest, ScanReadsHeadersOnly)
{
    // Nothing is loaded in this test: tags and author have to be in the item from the scan alone.
    writePreset (presetFile ("Lead"), "Bright|Lead", "7", "Me");
    source.refresh (false);

    auto* item = source.findItem ("LEAD");
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->name, "Lead");
    EXPECT_EQ (item->tags, juce::StringArray ({"Bright", "Lead"}));
    EXPECT_EQ (item->author, "Me");
    // An empty name is not a wildcard; it finds nothing.
    EXPECT_EQ (source.findItem (""), nullptr);
    EXPECT_EQ (source.getAllTags(), juce::StringArray ({"Bright", "Lead"}));
}

// The steps form one story on one folder, so their order matters and a new step changes the
// expected files of those after it. After each, the answer, the files and the length of the list
// are compared, which shows whether the source and the disk moved together.
TEST_F (FolderSourceTest, OperationsTable)
{
    const auto outside = folders.root.getChildFile ("Import");
    outside.createDirectory();
    writePreset (outside.getChildFile ("Pad.skprs2"), "Soft", "3");
    outside.getChildFile ("Junk.skprs2").replaceWithText ("not a preset at all");
    // Not created here, so the export step has to make the folder and the one for the source
    // inside it.
    const auto exportRoot = folders.root.getChildFile ("Export");
    source.refresh (false);

    struct Step
    {
        const char* label;
        std::function<bool()> run;
        bool expected;
        // The complete folder after the step, sorted with capitals first, so a stray or leftover
        // file fails the step as well.
        juce::StringArray files;
    };

    const std::vector<Step> steps{
        {"save new", [&] { return source.saveItem ("Lead"); }, true, {"Lead.skprs2"}},
        {"save second", [&] { return source.saveItem ("Bass"); }, true, {"Bass.skprs2", "Lead.skprs2"}},
        {"save new refuses an existing name",
         [&] { return source.saveNewItem ("Lead"); },
         false,
         {"Bass.skprs2", "Lead.skprs2"}},
        {"overwrite keeps the list position",
         [&]
         {
             // Changes the sound first, so that the quoted 99 in the file proves it was written
             // again.
             plugin.values[0] = "99";
             const auto before = source.getItemNames().indexOf ("Lead");
             const auto ok = source.saveItem ("Lead");
             return ok && source.getItemNames().indexOf ("Lead") == before &&
                    presetFile ("Lead").loadFileAsString().contains ("\"99\"");
         },
         true,
         {"Bass.skprs2", "Lead.skprs2"}},
        {"rename to the same name",
         [&] { return source.findItem ("Bass")->rename ("Bass"); },
         false,
         {"Bass.skprs2", "Lead.skprs2"}},
        {"rename in case only",
         [&] { return source.findItem ("Lead")->rename ("lead"); },
         true,
         {"Bass.skprs2", "lead.skprs2"}},
        {"rename onto another item",
         [&]
         {
             // The step answers true if the rename succeeded or if the content of Bass changed.
             // Expecting false therefore demands both a refusal and an untouched target.
             const auto before = presetFile ("Bass").loadFileAsString();
             const auto ok = source.findItem ("lead")->rename ("Bass");
             return ok || presetFile ("Bass").loadFileAsString() != before;
         },
         false,
         {"Bass.skprs2", "lead.skprs2"}},
        {"rename",
         [&] { return source.findItem ("lead")->rename ("Keys"); },
         true,
         {"Bass.skprs2", "Keys.skprs2"}},
        {"remove", [&] { return source.removeItem ("bass"); }, true, {"Keys.skprs2"}},
        {"remove after the file vanished",
         [&]
         {
             // Deletes the file behind the source's back. The removal still has to succeed and
             // drop the item, or the entry could not be got rid of.
             presetFile ("Keys").deleteFile();
             return source.removeItem ("Keys") && source.findItem ("Keys") == nullptr;
         },
         true,
         {}},
        {"remove an unknown name", [&] { return source.removeItem ("Nope"); }, false, {}},
        {"import",
         [&] { return source.importFile (outside.getChildFile ("Pad.skprs2")) == "Pad"; },
         true,
         {"Pad.skprs2"}},
        {"import again",
         [&] { return source.importFile (outside.getChildFile ("Pad.skprs2")) == "Pad (1)"; },
         true,
         {"Pad (1).skprs2", "Pad.skprs2"}},
        {"import a third time",
         [&] { return source.importFile (outside.getChildFile ("Pad.skprs2")) == "Pad (2)"; },
         true,
         {"Pad (1).skprs2", "Pad (2).skprs2", "Pad.skprs2"}},
        {"import an unparsable file",
         [&] { return source.importFile (outside.getChildFile ("Junk.skprs2")).isEmpty(); },
         true,
         {"Pad (1).skprs2", "Pad (2).skprs2", "Pad.skprs2"}},
        {"import a missing file",
         [&] { return source.importFile (outside.getChildFile ("Gone.skprs2")).isEmpty(); },
         true,
         {"Pad (1).skprs2", "Pad (2).skprs2", "Pad.skprs2"}},
        {"export",
         [&] {
             // The copy goes into a subfolder named after the source: Export/User/Pad.skprs2.
             return source.findItem ("Pad")->exportTo (exportRoot) ==
                    exportRoot.getChildFile ("User/Pad.skprs2");
         },
         true,
         {"Pad (1).skprs2", "Pad (2).skprs2", "Pad.skprs2"}},
        {"export again replaces the first copy",
         [&]
         {
             // Puts a different text in the way first. An export replaces the earlier copy, where
             // an import would choose a numbered name.
             exportRoot.getChildFile ("User/Pad.skprs2").replaceWithText ("old copy");
             const auto file = source.findItem ("Pad")->exportTo (exportRoot);
             return file.loadFileAsString() == presetFile ("Pad").loadFileAsString();
         },
         true,
         {"Pad (1).skprs2", "Pad (2).skprs2", "Pad.skprs2"}},
    };

    for (const auto& step : steps)
    {
        EXPECT_EQ (step.run(), step.expected) << step.label;
        EXPECT_EQ (presetFiles(), step.files) << step.label;
        // The counts can be compared because every file in this table has a name that gets listed.
        EXPECT_EQ (source.getItemNames().size(), step.files.size()) << step.label;
    }

    // The tests pass false here when they look at parameters, and true when they read just the
    // tags or the version.
    Preset imported (presetFile ("Pad"), plugin.parameterNames, false);
    EXPECT_EQ (imported.info.tags, juce::StringArray ({"Soft"}));
    ASSERT_EQ (imported.getNumParameters(), 1);
    EXPECT_EQ (imported.getParameterValue (0)->text, "3");
}

TEST_F (FolderSourceTest, ImportStampsTheVersionAndAvoidsNamesDifferingInCase)
{
    const auto outside = folders.root.getChildFile ("pad.skprs2");
    writePreset (outside, "");
    writePreset (presetFile ("Pad"), "");
    source.refresh (false);
    // The source file was written without setting a version, so the 2.1 found in the copy can only
    // come from the plug-in.
    plugin.version = "2.1";

    // Pad exists and "pad" differs from it in case only. Both files could exist side by side here,
    // but the import still moves on to the numbered name.
    EXPECT_EQ (source.importFile (outside), "pad (1)");
    Preset imported (presetFile ("pad (1)"), plugin.parameterNames, true);
    EXPECT_EQ (imported.version, "2.1");
}

TEST_F (FolderSourceTest, UnsafeNamesAreRefusedAndNothingIsWrittenOutside)
{
    writePreset (presetFile ("Real"), "");
    source.refresh (false);
    // Taken before the attempts and compared afterwards, so a file that slipped out of the preset
    // folder into the one above it would show up.
    const auto outsideBefore = fileNamesIn (folders.root);

    // Covers the empty name, steps to a parent folder, an absolute path, both kinds of slash,
    // reserved characters, a tab and a line break, names of blanks and dots only, and leading dots
    // or a tilde, which mark hidden files and backups.
    for (const auto* name :
         {"",    ".",   "..",   "../x", "../../x", "~Lead",   "a/b",       "a\\b",        "a:b",
          "a*b", "a?b", "a\"b", "a<b",  "a>b",     "a|b",     "tab\there", "line\nbreak", "/tmp/abs",
          " ",   "   ", "...",  ". .",  " . ",     ".hidden", ".Real",     "..Lead"})
    {
        // An empty File means the name is refused. Saving and renaming are tried with the same
        // names, so that neither can get around the check.
        EXPECT_EQ (DirectoryContent::getSafeItemFile (folders.presets, name, ".skprs2"), juce::File())
            << name;
        EXPECT_FALSE (source.saveItem (name)) << name;
        EXPECT_FALSE (source.findItem ("Real")->rename (name)) << name;
    }

    EXPECT_EQ (presetFiles(), juce::StringArray ({"Real.skprs2"}));
    EXPECT_EQ (fileNamesIn (folders.root), outsideBefore);
    // This is where "../x" would have ended up.
    EXPECT_FALSE (folders.root.getChildFile ("x.skprs2").exists());
    EXPECT_EQ (DirectoryContent::getSafeItemFile (folders.presets, "Lead (2) - 80's", ".skprs2"),
               presetFile ("Lead (2) - 80's"));
    // dots and blanks among other characters are ordinary
    for (const auto* name : {"Lead.", "A. B", " Pad", "Lead...", "1.5"})
        EXPECT_EQ (DirectoryContent::getSafeItemFile (folders.presets, name, ".skprs2"), presetFile (name))
            << name;
}

TEST_F (FolderSourceTest, NamesDifferingInCaseAreDifferentItems)
{
    // The values 1 and 2 tell the two files apart after each operation.
    writePreset (presetFile ("Lead"), "", "1");
    writePreset (presetFile ("lead"), "", "2");
    source.refresh (false);
    ASSERT_EQ (source.getItemNames(), juce::StringArray ({"Lead", "lead"}));

    // A change of case alone is normally allowed, but here a separate file already has exactly
    // that name.
    EXPECT_FALSE (source.findItem ("Lead")->rename ("lead")) << "would replace the other file";
    EXPECT_TRUE (presetFile ("lead").loadFileAsString().contains ("\"2\""));

    // With an exact match in the list the save must go to "lead", although "Lead" comes first and
    // also matches ignoring case.
    plugin.values[0] = "55";
    EXPECT_TRUE (source.saveItem ("lead")) << "the item of exactly this name";
    EXPECT_TRUE (presetFile ("lead").loadFileAsString().contains ("\"55\""));
    EXPECT_TRUE (presetFile ("Lead").loadFileAsString().contains ("\"1\""));

    // No item is called exactly LEAD, so the save takes the first that matches ignoring case. That
    // is Lead, which is overwritten and takes the new spelling, while "lead" is left alone.
    EXPECT_TRUE (source.saveItem ("LEAD")) << "a new letter case of the first one";
    EXPECT_EQ (presetFiles(), juce::StringArray ({"LEAD.skprs2", "lead.skprs2"}));
    EXPECT_EQ (source.getItemNames(), juce::StringArray ({"LEAD", "lead"}));
}

TEST_F (FolderSourceTest, SavingInAnotherCaseMovesPinAndFavourite)
{
    writePreset (presetFile ("Lead"), "");
    source.refresh (false);
    source.findItem ("Lead")->setPinned (true);
    source.findItem ("Lead")->setFavourite (true);

    ASSERT_TRUE (source.saveItem ("LEAD"));
    deliver();

    EXPECT_EQ (presetFiles(), juce::StringArray ({"LEAD.skprs2"}));
    // The look-up ignores case, so it finds the item under either spelling; the new name is
    // checked separately.
    auto* item = source.findItem ("lead");
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->name, "LEAD");
    EXPECT_TRUE (item->pinned);
    EXPECT_TRUE (item->favourite);
    // The mark list tells letter case apart, so the old spelling has to be gone and not just
    // joined by the new one.
    EXPECT_TRUE (source.favourites.contains ("LEAD"));
    EXPECT_FALSE (source.favourites.contains ("Lead"));
}

TEST_F (FolderSourceTest, RenamingThroughTheItemMovesPinAndFavourite)
{
    writePreset (presetFile ("Lead"), "");
    writePreset (presetFile ("Bass"), "");
    source.refresh (false);
    auto* item = source.findItem ("Lead");
    item->setPinned (true);
    item->setFavourite (true);
    // Writes the favourite under the old name first, so the rename has an entry in the side file
    // to replace.
    deliver();

    ASSERT_TRUE (item->rename ("Solo"));
    // The rename changes this item in place, so the pointer taken before it is still the one to
    // ask.
    EXPECT_EQ (item->name, "Solo");
    EXPECT_TRUE (source.pinned.contains ("Solo"));
    EXPECT_TRUE (source.favourites.contains ("Solo"));
    EXPECT_FALSE (source.pinned.contains ("Lead"));
    EXPECT_FALSE (source.favourites.contains ("Lead"));

    // a rescan, and another instance reading the side file and the state, see the marks
    // under the new name
    source.refresh (true);
    // Looked up again instead of using the earlier pointer, since a forced scan may replace the
    // items.
    ASSERT_NE (source.findItem ("Solo"), nullptr);
    EXPECT_TRUE (source.findItem ("Solo")->pinned);
    EXPECT_TRUE (source.findItem ("Solo")->favourite);
    EXPECT_FALSE (source.findItem ("Bass")->pinned);

    // The quotes are part of the search, so just a complete attribute value matches and not a
    // longer name that contains it.
    const auto favouritesText = folders.settings.getChildFile ("User.favorites").loadFileAsString();
    EXPECT_TRUE (favouritesText.contains ("\"Solo\"")) << favouritesText;
    EXPECT_FALSE (favouritesText.contains ("\"Lead\"")) << favouritesText;

    FakeContentPlugin otherPlugin (folders.settings);
    UserContent reloaded (otherPlugin, "User", 0, folders.presets, ".skprs2");
    reloaded.refresh (false);
    // The favourite comes from the side file during the refresh, but pins are not stored there and
    // need the state of the first source.
    reloaded.readState (source.writeState());
    ASSERT_NE (reloaded.findItem ("Solo"), nullptr);
    EXPECT_TRUE (reloaded.findItem ("Solo")->favourite);
    EXPECT_TRUE (reloaded.findItem ("Solo")->pinned);
}

TEST_F (FolderSourceTest, LoadingAppliesInsidePresetBrackets)
{
    writePreset (presetFile ("Lead"), "Bright", "42", "Me");
    // The tags are not closed, so this file cannot be parsed; it is still in the folder under a
    // valid name.
    presetFile ("Broken").replaceWithText ("<Preset><Parameters>");
    source.refresh (false);

    EXPECT_TRUE (source.findItem ("lead")->load());
    // The order matters: the values are applied, with a snapshot, between begin and end.
    EXPECT_EQ (plugin.calls, (std::vector<juce::String>{"begin", "apply+snapshot", "end"}));
    EXPECT_EQ (plugin.values[0], "42");
    EXPECT_EQ (plugin.presetName, "Lead");
    EXPECT_EQ (plugin.currentInfo.author, "Me");

    // Clears the log of the successful load, so that the check below sees the failed ones alone.
    plugin.calls.clear();
    EXPECT_FALSE (source.loadItem ("Broken"));
    EXPECT_FALSE (source.loadItem ("Nope"));
    // Not even "begin" may be logged: the preset has to be read completely before the plug-in is
    // told of a change.
    EXPECT_TRUE (plugin.calls.empty()) << "nothing applied";
    EXPECT_EQ (plugin.presetName, "Lead");

    // The item is still in the list when its file is gone, so the failure has to be noticed while
    // loading.
    presetFile ("Lead").deleteFile();
    EXPECT_FALSE (source.loadItem ("Lead"));
}

TEST_F (FolderSourceTest, EditsRewriteTheFileAndReachTheCurrentInfoOnlyForTheLoadedItem)
{
    writePreset (presetFile ("Lead"), "A", "1", "Me");
    writePreset (presetFile ("Bass"), "B", "2", "You");
    presetFile ("Broken").replaceWithText ("<Preset><Parameters>");
    source.refresh (false);
    // Loading makes Lead the current preset in the plug-in; an edit to an item of that name also
    // has to update the plug-in's info.
    ASSERT_TRUE (source.loadItem ("Lead"));

    auto* bass = source.findItem ("Bass");
    bass->setTags ({"Deep", "Sub"});
    bass->setAuthor ("Them");
    EXPECT_EQ (bass->tags, juce::StringArray ({"Deep", "Sub"}));
    EXPECT_EQ (plugin.currentInfo.author, "Me") << "another item's edit";
    // Reads the file afresh, so this checks what was written to disk and not what the item
    // remembers.
    Preset bassFile (presetFile ("Bass"), plugin.parameterNames, false);
    EXPECT_EQ (bassFile.info.tags, juce::StringArray ({"Deep", "Sub"}));
    EXPECT_EQ (bassFile.info.author, "Them");
    EXPECT_EQ (bassFile.getNumParameters(), 1) << "values survive the edit";

    // A copy by value, separate from the item in the source's list. An edit made through it has to
    // reach the file, the plug-in and the listed item.
    auto copy = *source.findItem ("Lead");
    copy.setDescription ("Warm");
    EXPECT_EQ (plugin.currentInfo.description, "Warm");
    EXPECT_EQ (source.findItem ("Lead")->description, "Warm") << "the source's own item follows a copy";

    // The star in front of the name marks a changed preset. It must be left out when deciding
    // whether the edited item is the loaded one.
    plugin.presetName = "*Lead";
    copy.setAuthor ("Changed");
    EXPECT_EQ (plugin.currentInfo.author, "Changed") << "the change mark keeps it the loaded item";

    auto* broken = source.findItem ("Broken");
    broken->setAuthor ("X");
    // The edit needs the rest of the preset to write it back. As the file cannot be read, the item
    // keeps its empty author too, so memory and disk stay alike.
    EXPECT_EQ (broken->author, "");
    EXPECT_EQ (presetFile ("Broken").loadFileAsString(), "<Preset><Parameters>")
        << "an unreadable file is not rewritten";

    auto* lead = source.findItem ("Lead");
    lead->setTags ({"Mood:Dark"});
    // "|" separates tags in a preset's tag text, so a tag holding it would come back as two. The
    // whole call is refused and the "A" from the file remains.
    lead->setTags ({"A|B"});
    EXPECT_EQ (lead->tags, juce::StringArray ({"A"})) << "tags holding : or | are refused";
}

TEST_F (FolderSourceTest, RenameTagAcrossItems)
{
    writePreset (presetFile ("One"), "x|y");
    writePreset (presetFile ("Two"), "x");
    writePreset (presetFile ("Three"), "z");
    source.refresh (false);

    // "One" goes from x, y to w, y with the position kept, and "Three" does not have the tag and
    // stays as it is. Items and files are both checked below.
    source.renameTag ("x", "w");

    for (const auto& [name, tags] : std::vector<std::pair<const char*, juce::StringArray>>{
             {"One", {"w", "y"}}, {"Two", {"w"}}, {"Three", {"z"}}})
    {
        EXPECT_EQ (source.findItem (name)->tags, tags) << name;
        EXPECT_EQ (Preset (presetFile (name), plugin.parameterNames, true).info.tags, tags) << name;
    }

    // The new name holds a colon, so the items keep the old tag.
    source.renameTag ("w", "bad:tag");
    EXPECT_EQ (source.findItem ("One")->tags, juce::StringArray ({"w", "y"}));
}

TEST_F (FolderSourceTest, RewriteAllKeepsUnreadableItemsAndRestoresTheSound)
{
    writePreset (presetFile ("Lead"), "A", "5");
    presetFile ("Broken").replaceWithText ("<Preset><Parameters>");
    source.refresh (false);
    // Differs from the 5 in the file, so a mix-up shows either way: the plug-in must still have 77
    // at the end and the file must still have 5.
    plugin.values[0] = "77";

    source.rewriteAllItems();

    EXPECT_EQ (plugin.values[0], "77");
    EXPECT_EQ (presetFile ("Broken").loadFileAsString(), "<Preset><Parameters>");
    EXPECT_TRUE (presetFile ("Lead").loadFileAsString().contains ("\"5\""));
}

TEST_F (FolderSourceTest, FavouritesFileFormatAndPruning)
{
    writePreset (presetFile ("Preset 10"), "");
    writePreset (presetFile ("Preset 2"), "");
    source.refresh (false);

    // Marked in the order 10, 2, while the file is expected to list 2 before 10, in the order of
    // the item list.
    source.findItem ("Preset 10")->setFavourite (true);
    source.findItem ("Preset 2")->toggleFavourite();
    deliver();

    const auto file = folders.settings.getChildFile ("User.favorites");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // Takes out the complete line ends first. Any line feed still there would be one without its
    // carriage return.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "UserAttributes");
    EXPECT_EQ (xml->getStringAttribute ("name"), "favorites");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "Preset 2");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("name"), "Preset 10");
    EXPECT_FALSE (folders.settings.getChildFile ("User.tagging").exists())
        << "a folder source keeps tags in its files";

    // Replaces the file as another instance might: Preset 10 has lost its mark, and "Gone" names
    // no existing item.
    file.replaceWithText (
        R"(<UserAttributes name="favorites"><item name="Preset 2"/><item name="Gone"/></UserAttributes>)");
    // Even without force the side file is read again. "Gone" is dropped because no item has that
    // name.
    source.refresh (false);
    EXPECT_TRUE (source.favourites.contains ("Preset 2"));
    EXPECT_FALSE (source.favourites.contains ("Gone"));
    EXPECT_FALSE (source.findItem ("Preset 10")->favourite);

    // The empty second argument gives no item names to compare with, so every entry is kept,
    // including the one dropped above.
    source.favourites.fromValueTree (juce::ValueTree::fromXml (*juce::parseXML (file.loadFileAsString())),
                                     {});
    EXPECT_TRUE (source.favourites.contains ("Gone")) << "no pruning without names";

    // A side file that cannot be parsed counts as one without marks.
    file.replaceWithText ("garbage");
    source.refresh (false);
    EXPECT_FALSE (source.findItem ("Preset 2")->favourite);
}

TEST_F (FolderSourceTest, RemovingAnItemDropsItsMarks)
{
    writePreset (presetFile ("Lead"), "");
    source.refresh (false);
    source.findItem ("Lead")->setFavourite (true);
    source.findItem ("Lead")->setPinned (true);
    // Gets the favourite into the side file before the removal, which otherwise would have nothing
    // to take out of it.
    deliver();

    source.findItem ("Lead")->remove();
    deliver();

    EXPECT_FALSE (source.favourites.contains ("Lead"));
    EXPECT_FALSE (source.pinned.contains ("Lead"));
    EXPECT_FALSE (folders.settings.getChildFile ("User.favorites").loadFileAsString().contains ("Lead"));
}

// Both sources share one favourites file, and each holds its own list in memory. Writing that
// whole list would bring back or lose marks set by the other, so just an instance's own changes
// may reach the file.
TEST (FolderSourceInstances, TwoInstancesNeverUndoEachOthersFavourites)
{
    ContentFolders folders;
    writePreset (folders.presets.getChildFile ("A.skprs2"), "");
    writePreset (folders.presets.getChildFile ("B.skprs2"), "");
    FakeContentPlugin pluginA (folders.settings), pluginB (folders.settings);
    const auto file = folders.settings.getChildFile ("User.favorites");

    // Held by pointers, so that the test decides when each source is destroyed.
    auto first = std::make_unique<UserContent> (pluginA, "User", 0, folders.presets, ".skprs2");
    auto second = std::make_unique<UserContent> (pluginB, "User", 0, folders.presets, ".skprs2");
    first->refresh (false);
    second->refresh (false);

    first->findItem ("A")->setFavourite (true);
    first->refresh (false);
    // The second source was refreshed before A was marked. Its write must add B to the file and
    // leave the A that it has not yet seen.
    second->findItem ("B")->setFavourite (true);
    second->refresh (false);

    EXPECT_TRUE (file.loadFileAsString().contains ("\"A\""));
    EXPECT_TRUE (file.loadFileAsString().contains ("\"B\""));
    EXPECT_TRUE (second->findItem ("A")->favourite) << "the reload sees the other instance's mark";

    // The second source still has A marked in memory. As it has changed nothing since its last
    // refresh, its destruction must not write that old mark back.
    first->findItem ("A")->setFavourite (false);
    first->refresh (false);
    second.reset();
    EXPECT_FALSE (file.loadFileAsString().contains ("\"A\""))
        << "an unchanged instance writes nothing on its way out";

    // No refresh or delivery follows, so the destructor is the last chance to write this change.
    first->findItem ("B")->setFavourite (false);
    first.reset();
    EXPECT_FALSE (file.loadFileAsString().contains ("\"B\"")) << "unsaved changes are written on destruction";
}

// Files of the extension whose names no item can have are not listed, and the source says
// which and why; hidden files and backups are left out on purpose, without a word.
TEST_F (FolderSourceTest, FilesThatAreNotListedAreToldWithTheReason)
{
    // Of these eight files one is listed, five are explained and two, the hidden one and the
    // backup, are left out silently.
    for (const auto* name : {"Good", "Tab\there", "Line\nbreak", " ", "  .", ".hidden", "~backup", "Co:lon"})
        writePreset (presetFile (name), "");

    source.refresh (false);
    EXPECT_EQ (source.getItemNames(), juce::StringArray ("Good"));

    auto told = source.explainUnlisted();
    // Sorted here, so the test does not depend on the order in which the folder gives its files.
    told.sort (false);
    // The name is shown with its extension, so "  ." appears with two dots. A tab or line break in
    // a name is written as an escape, which keeps each explanation on one line.
    EXPECT_EQ (
        told,
        juce::StringArray ({
            "\"  ..skprs2\" is not listed: its name is only blanks and dots. Rename the file to list it.",
            "\" .skprs2\" is not listed: its name is only blanks. Rename the file to list it.",
            "\"Co:lon.skprs2\" is not listed: its name holds one of \\ / : * ? \" < > |. Rename "
            "the file to list it.",
            "\"Line\\nbreak.skprs2\" is not listed: its name holds a line break. Rename the file to "
            "list it.",
            "\"Tab\\there.skprs2\" is not listed: its name holds a tab. Rename the file to list it.",
        }));

    // The hidden file and the backup stay in the folder, so the empty answer after the rescan also
    // shows that they go unmentioned.
    for (const auto* name : {"Tab\there", "Line\nbreak", " ", "  .", "Co:lon"})
        ASSERT_TRUE (presetFile (name).deleteFile());
    source.refresh (true);
    EXPECT_TRUE (source.explainUnlisted().isEmpty()) << "a rescan tells what is true now";
}

// A folder that cannot be read is told with the system's reason, not listed as empty. Root
// reads every folder: the scan then runs in a process of an ordinary user.
TEST_F (FolderSourceTest, AFolderThatCannotBeReadIsToldWithTheReason)
{
    writePreset (presetFile ("Good"), "");
    const auto path = folders.presets.getFullPathName();

    // Returns the names and the explanations as one text with "#" between them, so that the result
    // can also travel through a pipe. A text that starts with "#" means that no item was listed.
    const auto scanAs = [this] (bool dropRoot)
    {
        // The group has to change first: once the process has given up the root user it may no
        // longer change its group.
        if (dropRoot && (::setgid (65534) != 0 || ::setuid (65534) != 0))
            return juce::String ("cannot become another user");
        source.refresh (true);
        return source.getItemNames().joinIntoString ("|") + "#" +
               source.explainUnlisted().joinIntoString ("|");
    };

    // The folder above it lets the other user through.
    ASSERT_EQ (::chmod (folders.root.getFullPathName().toRawUTF8(), 0755), 0);
    // Mode 0 takes away every right on the folder, for its owner too. Just root would still get
    // through.
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0), 0);

    juce::String seen;

    if (::geteuid() != 0)
        seen = scanAs (false);
    else
    {
        int report[2];
        ASSERT_EQ (::pipe (report), 0);
        // The scan gets its own process because the change of user cannot be undone; the test
        // process has to stay root.
        const auto pid = ::fork();

        // The child writes its text and leaves through _exit, so it runs neither destructors nor
        // the remaining tests, and the temporary folder it shares with the parent is left alone.
        if (pid == 0)
        {
            const auto text = scanAs (true).toStdString();
            const auto written = ::write (report[1], text.data(), text.size());
            ::_exit (written == (ssize_t)text.size() ? 0 : 1);
        }

        ::close (report[1]);
        char buffer[4096];
        ssize_t n;
        std::string text;
        // Reading ends when every write end of the pipe is closed: the parent closed its own
        // above, and the child's closes as it exits. Without the first of these the loop would
        // wait forever. The child is waited for only after its text has been read, so it cannot
        // get stuck on a full pipe.
        while ((n = ::read (report[0], buffer, sizeof (buffer))) > 0)
            text.append (buffer, (size_t)n);
        ::close (report[0]);
        ::waitpid (pid, nullptr, 0);
        seen = juce::String (text);
    }

    ::chmod (path.toRawUTF8(), 0755);
    // The text starts with "#", so Good is not listed, and the reason is the one the system gives.
    // The rights were restored first, so the folder can be cleaned up even if this comparison
    // fails.
    EXPECT_EQ (seen, "#The folder " + path + " cannot be read (Permission denied).");
}
