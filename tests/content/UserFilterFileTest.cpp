// The user's tag-group file behind the factory's groups: what it keeps of a user design, how
// a damaged or foreign file is read and kept aside, and how instances sharing it keep each
// other's changes.

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "content/PackageTestKeys.h"
#include "content/UserFilterFile.h"
#include "support/DesignText.h"
#include "support/SpecialFiles.h"
#include "support/TempFolder.h"
#include "support/TimeLimit.h"
#include "tools/PackageWriter.h"

using designtext::designOf;
using designtext::textOf;

namespace
{
// Designs are written here as name:tag|tag, with semicolons between groups. A leading ! marks the
// mode that the file stores as all="1", and a group with nothing before its colon is the unnamed
// one.
const char* const defaults = "Genre:Rock|Pop;Mood:Dark";

juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.replaceWithText (text, false, false, "\r\n");
    return file;
}

juce::String filterXml (const juce::String& groups)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Filter>" + groups + "</Filter>\n";
}

// Parses the file afresh, so a check against it sees what reached the disk and not what an
// instance holds in memory.
juce::String fileText (const juce::File& file)
{
    return textOf (FilterDesign::fromFile (file));
}

// A design of the defaults followed by the given groups.
FilterDesign withDefaults (const juce::String& groups)
{
    return designOf (juce::String (defaults) + (groups.isEmpty() ? "" : ";" + groups));
}
} // namespace

//==============================================================================
TEST (UserFilterReconciliation, ReadingTheFileBehindTheDefaults)
{
    struct Case
    {
        const char* name;
        const char* saved;
        // The two results differ where one step is stricter: userPartOfSaved drops a default's
        // name only on an exact match, so genre:Jazz stays here, and mergeWithDefaults then drops
        // it as a duplicate of Genre.
        const char* userPart; // what the file keeps as the user's own groups
        const char* merged;   // the user design
    };
    // Default tags are taken out of the user's groups one by one, whichever default group holds
    // them. From Mine:Rock|Lo-Fi|Dark, Rock goes because of Genre and Dark because of Mood, which
    // leaves Mine:Lo-Fi.
    const Case cases[] = {
        {"no file", "", "", "Genre:Rock|Pop;Mood:Dark"},
        {"own groups follow the defaults", "Mine:Lo-Fi|Kick;!Drums:Tom", "Mine:Lo-Fi|Kick;!Drums:Tom",
         "Genre:Rock|Pop;Mood:Dark;Mine:Lo-Fi|Kick;!Drums:Tom"},
        {"a default group's name, exactly, is dropped", "Genre:Jazz;Mine:Kick", "Mine:Kick",
         "Genre:Rock|Pop;Mood:Dark;Mine:Kick"},
        {"in another case it is a duplicate of the default", "genre:Jazz;Mine:Kick", "genre:Jazz;Mine:Kick",
         "Genre:Rock|Pop;Mood:Dark;Mine:Kick"},
        {"with a trailing blank it is another group", "Genre :Jazz", "Genre :Jazz",
         "Genre:Rock|Pop;Mood:Dark;Genre :Jazz"},
        {"default tags leave the user's groups", "Mine:Rock|Lo-Fi|Dark", "Mine:Lo-Fi",
         "Genre:Rock|Pop;Mood:Dark;Mine:Lo-Fi"},
        {"only default tags: the group stays, empty", "Mine:Rock", "Mine:", "Genre:Rock|Pop;Mood:Dark;Mine:"},
        {"an unnamed group stays last", ":Bright;Mine:Kick", ":Bright;Mine:Kick",
         "Genre:Rock|Pop;Mood:Dark;Mine:Kick;:Bright"},
        {"empty tags of a damaged file are left out", "Mine:a||b|", "Mine:a|b",
         "Genre:Rock|Pop;Mood:Dark;Mine:a|b"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // designOf keeps empty tags, as a damaged list is read.
        const auto saved = designOf (c.saved);
        const auto part = UserFilterFile::userPartOfSaved (saved, designOf (defaults));
        EXPECT_EQ (textOf (part), c.userPart);
        EXPECT_EQ (textOf (UserFilterFile::mergeWithDefaults (designOf (defaults), part)), c.merged);
    }
}

TEST (UserFilterReconciliation, WhatTheFileKeepsOfTheUserDesign)
{
    // The reverse direction: the whole user design goes in and the part to store comes out.
    // Default groups, the unnamed group and default tags inside the user's own groups are left
    // out, so Mine:Lo-Fi|Rock;:Bright behind the defaults is stored as Mine:Lo-Fi.
    struct Case
    {
        const char* name;
        const char* user;
        const char* file;
    };
    const Case cases[] = {
        {"only the user's own groups", "Genre:Rock|Pop;Mood:Dark;Mine:Lo-Fi|Rock;:Bright", "Mine:Lo-Fi"},
        {"modes as they are", "Genre:Rock|Pop;Mood:Dark;!Mine:Lo-Fi;Drums:Kick", "!Mine:Lo-Fi;Drums:Kick"},
        {"all tags default: kept empty", "Genre:Rock|Pop;Mood:Dark;Mine:Pop", "Mine:"},
        {"a case variant of a default name is the user's", "Genre:Rock|Pop;Mood:Dark;mood:Tape", "mood:Tape"},
        {"nothing of the user's", "Genre:Rock|Pop;Mood:Dark;:Bright|Tape", ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (textOf (UserFilterFile::userPartForFile (designOf (c.user), designOf (defaults))), c.file)
            << c.name;
}

TEST (UserFilterReconciliation, AWriteDoesToTheOthersGroupsOnlyWhatThisInstanceChanged)
{
    // A three-way merge. The difference between base and ours is what this instance did, and it is
    // replayed on theirs; what is equal in base and ours follows theirs. Without the base, a group
    // missing from ours could not be told from one that another instance has just added.
    struct Case
    {
        const char* name;
        const char* base;   // the file as this instance last read it
        const char* ours;   // this instance's user part now
        const char* theirs; // the file as another instance left it since
        const char* merged;
    };
    // Take the tag moved to another group: base A:t|u;B:v against ours A:u;B:v|t says that t went
    // from A to B. Theirs has gained w in A, so the result is A:u|w;B:v|t, with both changes.
    // Where both sides place the same tag, this instance's placing stands. Group names match
    // without regard to case: New:a and new:b become new:b|a, in their spelling and with their tag
    // first.
    const Case cases[] = {
        {"nothing changed here", "Mine:a", "Mine:a", "Mine:a;Theirs:b", "Mine:a;Theirs:b"},
        {"both added a group", "", "Mine:a", "Theirs:b", "Theirs:b;Mine:a"},
        {"a tag given here, a group added there", "Drums:Kick", "Drums:Kick|Snare", "Drums:Kick;Lo-Fi:Tape",
         "Drums:Kick|Snare;Lo-Fi:Tape"},
        {"an empty group removed here", "Drums:Kick;Spare:", "Drums:Kick", "Drums:Kick;Spare:;Lo-Fi:Tape",
         "Drums:Kick;Lo-Fi:Tape"},
        {"a group renamed here keeps their new tag", "Drums:Kick", "Beats:Kick", "Drums:Kick|Ride",
         "Beats:Kick|Ride"},
        {"a tag moved here to another group", "A:t|u;B:v", "A:u;B:v|t", "A:t|u|w;B:v", "A:u|w;B:v|t"},
        {"a tag moved there, a tag added here", "A:t;C:", "A:t|v;C:", "A:;C:t", "A:v;C:t"},
        {"the same tag placed on both sides: here wins", "A:;B:", "A:x;B:", "A:;B:x", "A:x;B:"},
        {"a tag taken out of every group here", "A:t|u", "A:u", "A:t|u;B:w", "A:u;B:w"},
        {"groups moved here keep this order, theirs follow", "A:a;B:b", "B:b;A:a", "A:a;B:b;C:c",
         "B:b;A:a;C:c"},
        {"the same group added on both sides", "", "New:a", "new:b", "new:b|a"},
        {"a group they removed that was given a tag here", "Spare:", "Spare:x", "", "Spare:x"},
        {"a group they removed, untouched here", "Spare:", "Spare:", "", ""},
        {"the mode changed here", "A:a|b", "!A:a|b", "A:a|b|c", "!A:a|b|c"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto merged =
            UserFilterFile::mergeChanges (designOf (c.base), designOf (c.ours), designOf (c.theirs));
        EXPECT_EQ (textOf (merged), juce::String (c.merged));
        // The lambda adds up the groups' tags, so a tag held by two groups counts twice in it and
        // the sum exceeds a list of distinct tags.
        EXPECT_EQ (merged.getAllTags().size(),
                   [&]
                   {
                       int n = 0;
                       for (const auto& g : merged.groups)
                           n += g.tags.size();
                       return n;
                   }())
            << "no tag in two groups";
    }
}

//==============================================================================
TEST (UserFilterFile, WritesOnlyTheUsersPartThroughTheAtomicWriter)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("User.filter");
    UserFilterFile filters (file, designOf (defaults));
    EXPECT_EQ (textOf (filters.load()), defaults);
    EXPECT_FALSE (file.exists()) << "reading wrote the file";

    // Rock and Pop are default tags, so in the file Mine keeps just Lo-Fi and Pure stays with no
    // tags. The design that save returns still holds both, along with the unnamed group, so the
    // user's view doesn't lose them.
    const auto user = designOf ("Genre:Rock|Pop;Mood:Dark;!Mine:Lo-Fi|Rock;Pure:Pop;:Bright");
    EXPECT_EQ (textOf (filters.save (user)), textOf (user)) << "nothing of others came in";

    EXPECT_EQ (fileText (file), "!Mine:Lo-Fi;Pure:");
    EXPECT_EQ (textOf (filters.getSavedDesign()), "!Mine:Lo-Fi;Pure:");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << "a byte-order mark or no declaration";
    EXPECT_TRUE (text.contains ("\r\n"));
    // Taking out every CR LF pair first leaves a line feed only where one stood without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "a line end without CR";
    for (const auto* absent : {"Rock", "Genre", "Mood", "Bright", "name=\"\""})
        EXPECT_FALSE (text.contains (absent)) << absent;
    EXPECT_TRUE (text.contains ("all=\"1\""));

    // No temporary file is left beside it.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (UserFilterFile, DuplicateGroupsAndSharedTagsKeepTheFirst)
{
    TempFolder temp;
    // Group names clash without regard to case, so MINE is dropped with its Tom. Drums repeats
    // Snare, which Mine already holds, and goes as a whole: Ride is lost with it. The item element
    // is read as a group all the same.
    const auto file = writeFile (temp.folder.getChildFile ("User.filter"),
                                 filterXml ("<group name=\"Mine\" tags=\"Kick|Snare\"/>"
                                            "<group name=\"MINE\" tags=\"Tom\"/>"
                                            "<group name=\"Drums\" tags=\"Snare|Ride\"/>"
                                            "<item name=\"Other\" tags=\"Tape\"/>"));

    EXPECT_EQ (textOf (UserFilterFile (file).load()), "Mine:Kick|Snare;Other:Tape");
}

TEST (UserFilterFile, DamagedOrForeignFilesOpenAndAreKeptBeforeTheyAreReplaced)
{
    struct Case
    {
        const char* name;
        // A std::string with an explicit length, because one case has a zero byte in its middle
        // and would end there as a C string.
        std::string bytes;
        // True where the original bytes must be in the backup once the first save has replaced
        // them. An empty file has nothing to keep, while an empty Filter element is still kept.
        bool keptAside;
        const char* userGroups; // what the file gives behind the defaults
    };
    // The file cut short still yields Mine, whose element is complete; the group broken off after
    // it is lost. With another root nothing is taken, though the group inside is well formed.
    const Case cases[] = {
        {"cut short", "<?xml version=\"1.0\"?>\n<Filter><group name=\"Mine\" tags=\"Kick\"/><group na", true,
         ";Mine:Kick"},
        {"another root", "<Presets><group name=\"Mine\" tags=\"Kick\"/></Presets>", true, ""},
        {"not XML", std::string ("\x01\x02 binary\0junk \xff\xfe", 17), true, ""},
        {"empty filter", "<Filter/>", true, ""},
        {"empty file", "", false, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        const auto file = temp.folder.getChildFile ("User.filter");
        const juce::MemoryBlock original (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (file.replaceWithData (original.getData(), original.getSize()));

        // The first load runs with no defaults and the second after they are set. Reading twice
        // must not lose the knowledge that the file is damaged, since the save below depends on it
        // for the backup.
        UserFilterFile filters (file);
        filters.load();
        filters.setDefaultDesign (designOf (defaults));
        EXPECT_EQ (textOf (filters.load()), juce::String (defaults) + c.userGroups);

        filters.save (withDefaults ("Mine:Tape"));
        EXPECT_EQ (fileText (file), "Mine:Tape");

        const auto backup = UserFilterFile::getBackupFile (file);
        EXPECT_EQ (backup.getFileName(), "User.filter.bak");
        EXPECT_EQ (backup.existsAsFile(), c.keptAside);
        if (c.keptAside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (backup.loadFileAsData (kept));
            EXPECT_EQ (kept, original);

            // Kept once: later saves only replace the file.
            backup.deleteFile();
            // With the backup deleted, a second save would create it again if the instance still
            // took the file for damaged; by now the file holds what the first save wrote.
            filters.save (withDefaults ("Mine:Vinyl"));
            EXPECT_FALSE (backup.exists());
        }
    }
}

TEST (UserFilterFile, AFileThatCannotBeKeptIsNotReplaced)
{
    TempFolder temp;
    const auto file = writeFile (temp.folder.getChildFile ("User.filter"), "<Presets/>");
    // The backup's place is taken by a folder.
    ASSERT_TRUE (UserFilterFile::getBackupFile (file).createDirectory());

    UserFilterFile filters (file);
    filters.load();
    // save returns the user's design even though nothing is written, so the caller goes on with
    // the edit; the file staying as it was is checked next.
    EXPECT_EQ (textOf (filters.save (designOf ("Mine:Tape"))), "Mine:Tape") << "the edit is kept";
    EXPECT_EQ (file.loadFileAsString().trim(), "<Presets/>");

    // A filter file whose folder is gone: the save fails quietly, and the next one tries again.
    const auto gone = temp.folder.getChildFile ("gone");
    UserFilterFile lost (gone.getChildFile ("User.filter"));
    lost.load();
    EXPECT_EQ (textOf (lost.save (designOf ("Mine:Tape"))), "Mine:Tape");
    ASSERT_TRUE (gone.createDirectory());
    lost.save (designOf ("Mine:Tape|Vinyl"));
    EXPECT_EQ (fileText (gone.getChildFile ("User.filter")), "Mine:Tape|Vinyl");
}

//==============================================================================
TEST (UserFilterFile, TwoInstancesKeepEachOthersGroups)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("User.filter");
    // Each instance remembers the file as it last saw it, and these two views drift apart through
    // the test. Both load before either writes, so each starts from an absent file.
    UserFilterFile a (file, designOf (defaults)), b (file, designOf (defaults));
    auto userA = a.load(), userB = b.load();

    // B writes from the copy it read before A wrote: A's group stays, and comes back to B.
    userA = a.save (withDefaults ("Mine:Kick"));
    EXPECT_EQ (fileText (file), "Mine:Kick");
    EXPECT_TRUE (b.mayHaveChanged());
    // B's design has no Mine, yet that isn't a removal: B never saw the group, so it counts as
    // added by the other side.
    userB = b.save (withDefaults ("Theirs:Snare"));
    EXPECT_EQ (fileText (file), "Mine:Kick;Theirs:Snare");
    EXPECT_EQ (textOf (userB), textOf (withDefaults ("Mine:Kick;Theirs:Snare")));

    // A takes B's group when it looks; once taken, the file is as it last saw it.
    EXPECT_TRUE (a.mayHaveChanged());
    // takeChanges gets A's current design and returns the merged one, or nothing when the file
    // holds no news. The caller has to adopt the returned design, as userA does here.
    const auto taken = a.takeChanges (userA);
    ASSERT_TRUE (taken.has_value());
    userA = *taken;
    EXPECT_EQ (textOf (userA), textOf (withDefaults ("Mine:Kick;Theirs:Snare")));
    EXPECT_FALSE (a.mayHaveChanged());
    EXPECT_FALSE (a.takeChanges (userA).has_value());

    // A renames its group while B gives its own a tag: each keeps the other's change.
    userA = a.save (withDefaults ("Drums:Kick;Theirs:Snare"));
    // B passes Mine:Kick as it last saw it. Unchanged on B's side, it gives way to A's rename to
    // Drums, and just Hat counts as B's change.
    userB = b.save (withDefaults ("Mine:Kick;Theirs:Snare|Hat"));
    EXPECT_EQ (fileText (file), "Drums:Kick;Theirs:Snare|Hat");
    EXPECT_EQ (textOf (userB), textOf (withDefaults ("Drums:Kick;Theirs:Snare|Hat")));

    // A change of A's not yet written goes into the file when A takes B's; A's loose tags stay
    // in its unnamed group, less those a group holds now.
    userB = b.save (withDefaults ("Drums:Kick;Theirs:Snare|Hat;Later:Ride"));
    // Compared with A's last view, Extra is the only new named group. Hat and Later come from B,
    // and Ride leaves the unnamed group because Later holds it, so :Ride|Loose ends as :Loose.
    // That loose tag stays out of the file.
    const auto withOwn = a.takeChanges (withDefaults ("Drums:Kick;Theirs:Snare;Extra:Tom;:Ride|Loose"));
    ASSERT_TRUE (withOwn.has_value());
    EXPECT_EQ (textOf (*withOwn),
               textOf (withDefaults ("Drums:Kick;Theirs:Snare|Hat;Later:Ride;Extra:Tom;:Loose")));
    EXPECT_EQ (fileText (file), "Drums:Kick;Theirs:Snare|Hat;Later:Ride;Extra:Tom");
}

TEST (UserFilterFile, AFileCutShortKeepsItsWholeGroupsAndIsKeptAside)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("User.filter");
    UserFilterFile first (file);
    first.load();
    first.save (designOf ("Drums:Kick;Keys:Rhodes;Pads:Warm"));
    const auto full = file.loadFileAsString();
    // The cut falls two characters into the name Pads, so the third group's element is incomplete
    // while the two before it are whole.
    const auto cut = full.substring (0, full.indexOf ("Pads") + 2);
    ASSERT_TRUE (file.replaceWithText (cut));

    // A new instance reads the groups read whole; its next write keeps them, and the damaged
    // bytes aside.
    UserFilterFile later (file);
    EXPECT_EQ (textOf (later.load()), "Drums:Kick;Keys:Rhodes");
    later.save (designOf ("Drums:Kick;Keys:Rhodes;Leads:Saw"));
    EXPECT_EQ (fileText (file), "Drums:Kick;Keys:Rhodes;Leads:Saw");
    EXPECT_EQ (UserFilterFile::getBackupFile (file).loadFileAsString(), cut);

    // An instance that finds the file cut short under it takes nothing from it, and keeps it
    // aside before its next write.
    UserFilterFile::getBackupFile (file).deleteFile();
    ASSERT_TRUE (file.replaceWithText (cut));
    // This instance still remembers three whole groups. Taking the cut file at face value would
    // look as if another instance had removed Pads, so no change is reported and the design in
    // hand stays.
    EXPECT_FALSE (first.takeChanges (designOf ("Drums:Kick;Keys:Rhodes;Pads:Warm")).has_value());
    first.save (designOf ("Drums:Kick;Keys:Rhodes;Pads:Warm;Bass:Sub"));
    EXPECT_EQ (UserFilterFile::getBackupFile (file).loadFileAsString(), cut);
    EXPECT_EQ (fileText (file), "Drums:Kick;Keys:Rhodes;Pads:Warm;Bass:Sub")
        << "nothing of either is dropped";
}

TEST (UserFilterFile, AFileThatIsNoRegularFileIsNeverReplaced)
{
    for (const auto kind : specialfiles::allKinds)
    {
        SCOPED_TRACE (specialfiles::describe (kind));
        TempFolder temp;
        const auto file = temp.folder.getChildFile ("User.filter");
        ASSERT_TRUE (specialfiles::make (kind, file));

        UserFilterFile filters (file, designOf (defaults));
        {
            // Opening a pipe for reading normally blocks until something opens it for writing, so
            // without the limit a load that opened it could hang the whole test run.
            ScopedTimeLimit limit ("a filter file that is not a regular file");
            EXPECT_EQ (textOf (filters.load()), defaults);
            // The group is there to use, and whatever stood in the file's place still does.
            EXPECT_EQ (textOf (filters.save (withDefaults ("Drums:Kick"))),
                       textOf (withDefaults ("Drums:Kick")));
            EXPECT_FALSE (filters.takeChanges (withDefaults ("Drums:Kick")).has_value());
        }

        // lstat looks at the link itself, where stat would follow it and report on the target. The
        // struct keyword is needed because a function has the same name.
        struct stat info;
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        // A kind that isn't a pipe is expected to be a link, and a save that replaced either would
        // leave a regular file here.
        EXPECT_TRUE (kind == specialfiles::Kind::pipe ? S_ISFIFO (info.st_mode) : S_ISLNK (info.st_mode));
        EXPECT_FALSE (UserFilterFile::getBackupFile (file).exists());
    }
}

//==============================================================================
TEST (UserFilterFile, ReadsTheFactoryPackagesFilterEntry)
{
    TempFolder temp;
    // Packs the entries into a file signed with the test's private key. The check inside is EXPECT
    // because gtest's ASSERT returns without a value, which a lambda that returns the file can't
    // do.
    const auto write = [&] (const juce::String& name, std::vector<PackageWriter::Entry> entries)
    {
        const auto file = temp.folder.getChildFile (name);
        EXPECT_TRUE (PackageWriter::pack (file, entries, juce::RSAKey (testPrivateKey)).wasOk());
        return file;
    };
    const auto entry = [] (const juce::String& name, const juce::String& text) {
        return PackageWriter::Entry{name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())};
    };

    const auto withFilter = write (
        "with.kelvrapkg", {entry (".filter", filterXml ("<group name=\"Genre\" tags=\"Rock|Pop\"/>"
                                                        "<group name=\"Mood\" tags=\"Dark\" all=\"1\"/>")),
                           entry ("Tube Drive.skprs2", "<Preset/>")});
    const auto without = write ("without.kelvrapkg", {entry ("Tube Drive.skprs2", "<Preset/>")});
    // The entry is there but its XML breaks off inside a tag; the result is the same empty design
    // as for a package without the entry.
    const auto damaged = write ("damaged.kelvrapkg", {entry (".filter", "<Filter><group name=")});

    EXPECT_EQ (textOf (UserFilterFile::readPackageDesign (Package (withFilter, testPublicKey))),
               "Genre:Rock|Pop;!Mood:Dark");
    EXPECT_TRUE (UserFilterFile::readPackageDesign (Package (without, testPublicKey)).groups.isEmpty());
    EXPECT_TRUE (UserFilterFile::readPackageDesign (Package (damaged, testPublicKey)).groups.isEmpty());
    // A package signed with another key is not read at all.
    EXPECT_TRUE (UserFilterFile::readPackageDesign (Package (withFilter, otherPublicKey)).groups.isEmpty());
}
