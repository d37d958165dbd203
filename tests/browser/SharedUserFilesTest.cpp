// Several instances (tracks of a project, or hosts side by side) over one user's files: each
// writes only what it changed on top of what the others wrote, and sees their changes when it
// next reads (at every opening of its browser, and while it is open).

#include "browser/BrowserFixture.h"
#include "support/MessageLoop.h"
#include "support/SpecialFiles.h"
#include "support/TimeLimit.h"

#include <sys/stat.h>

using namespace browsertest;

namespace
{
// One instance over a data root that others share: the product with the fake factory list
// and its own browser, as the editor makes it.
struct SharedInstance
{
    explicit SharedInstance (const juce::File& root)
    {
        processor = plugintest::makeProcessor<BrowserPlugin> (plugin, root);
        plugin->factory = std::make_unique<FixedContent> (
            *plugin, "Factory",
            std::vector<std::pair<juce::String, juce::StringArray>>{{"Factory 0", {"Bright"}}});
        browser = std::make_unique<ContentBrowser> (*plugin, 0,
                                                    ContentBrowser::Resources{"main", "preset", "presets"});
        browser->setSize (900, 500);
        runMessageLoop();
    }

    ~SharedInstance()
    {
        browser.reset();
        processor.reset();
    }

    ContentSource& user() { return *plugin->getUserContentSource (0); }
    FilterComp& pane() { return browser->getFiltersEditor().getFilterComp(); }
    juce::File filterFile() const
    {
        return plugin->getContentSettingsFolder (0).getChildFile ("User.filter");
    }

    /** "New Group" in the filter pane, as a user confirms it. */
    void addGroup (const juce::String& name)
    {
        pane().showNewGroupDialog();
        auto* dialog = pane().getNewGroupDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor().setText (name, true);
        dialog->exitWithResult (Kelvra::AlertWindow::okId);
        runMessageLoop();
    }

    /** Tags a preset through its source, as the item pane does. */
    void tag (const juce::String& preset, const juce::StringArray& tags)
    {
        auto* item = user().findItem (preset);
        ASSERT_NE (item, nullptr);
        item->setTags (tags);
        runMessageLoop();
        runMessageLoop();
    }

    void reopen()
    {
        browser->close (true);
        browser->open (false, nullptr);
        runMessageLoop();
        runMessageLoop();
    }

    juce::StringArray shownGroups() { return pane().getDesign().getGroupNames(); }

    BrowserPlugin* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<ContentBrowser> browser;
};

juce::StringArray groupsInFile (const juce::File& file)
{
    return FilterDesign::fromFile (file).getGroupNames();
}

juce::File userPresets (const juce::File& root)
{
    return root.getChildFile ("user/Kelvra Group/Skorvath 2/UserStore/Presets");
}
} // namespace

TEST (SharedUserFiles, TwoInstancesKeepEachOthersTagGroups)
{
    TempFolder root;
    userPresets (root.folder).createDirectory();
    writePreset (userPresets (root.folder).getChildFile ("Kick 1.skprs2"), "");
    writePreset (userPresets (root.folder).getChildFile ("Snare 1.skprs2"), "");

    SharedInstance a (root.folder), b (root.folder);

    // The two tracks: a group made in A, then a preset tagged in B. B once wrote the
    // file from the copy it read when it was made, and "My Drums" was gone.
    a.addGroup ("My Drums");
    ASSERT_EQ (groupsInFile (a.filterFile()), juce::StringArray ("My Drums"));
    b.tag ("Snare 1", {"Snappy"});
    EXPECT_TRUE (b.shownGroups().contains ("")) << "the new tag waits in Unassigned";
    EXPECT_EQ (groupsInFile (b.filterFile()), juce::StringArray ("My Drums"));
    EXPECT_TRUE (b.shownGroups().contains ("My Drums")) << "B's write took A's group in";

    // A group made in A while B writes nothing shows in B at its next opening.
    a.addGroup ("Hats");
    EXPECT_FALSE (b.shownGroups().contains ("Hats"));
    b.reopen();
    EXPECT_TRUE (b.shownGroups().contains ("Hats"));
    b.addGroup ("Snares");
    EXPECT_EQ (groupsInFile (b.filterFile()), juce::StringArray ({"My Drums", "Hats", "Snares"}));

    // A, open meanwhile, follows once it looks at the file again.
    a.browser->open (false, nullptr);
    a.browser->takeChangesFromOtherInstances (true);
    runMessageLoop();
    EXPECT_EQ (a.shownGroups(), juce::StringArray ({"My Drums", "Hats", "Snares", ""}));

    // A renames its group while B's tag moves into B's group: each keeps the other's change.
    auto renamed = a.pane().getFilterDesign();
    renamed.renameGroup ("My Drums", "Drum Kit");
    a.browser->setFilterDesign (renamed);
    runMessageLoop();
    auto moved = b.pane().getFilterDesign();
    moved.moveTag ("Snappy", &moved.groups.getReference (moved.indexOfGroup ("Snares")));
    b.browser->setFilterDesign (moved);
    runMessageLoop();

    const auto file = FilterDesign::fromFile (a.filterFile());
    EXPECT_EQ (textOf (file), "Drum Kit:;Hats:;Snares:Snappy");

    // Favourites made in one instance show in the other at its next opening.
    a.user().setFavourite (*a.user().findItem ("Kick 1"), true);
    runMessageLoop();
    EXPECT_FALSE (b.user().findItem ("Kick 1")->favourite);
    b.reopen();
    EXPECT_TRUE (b.user().findItem ("Kick 1")->favourite);
}

TEST (SharedUserFiles, TwoProcessesKeepEachOthersTagGroups)
{
    // The same test run as the other process: it adds its group and tags a preset.
    const auto sharedRoot = juce::SystemStats::getEnvironmentVariable ("SKORVATH_SHARED_ROOT", {});

    if (sharedRoot.isNotEmpty())
    {
        SharedInstance other ((juce::File (sharedRoot)));
        other.tag ("Kick 1", {"Boom"});
        other.addGroup ("From Elsewhere");
        EXPECT_TRUE (other.shownGroups().contains ("Mine")) << "it read the first process's group";
        return;
    }

    TempFolder root;
    userPresets (root.folder).createDirectory();
    writePreset (userPresets (root.folder).getChildFile ("Kick 1.skprs2"), "");
    SharedInstance mine (root.folder);
    mine.addGroup ("Mine");

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray{
        "/usr/bin/env", "SKORVATH_SHARED_ROOT=" + root.folder.getFullPathName(), self.getFullPathName(),
        juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name()}));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    ASSERT_EQ (child.getExitCode(), 0u) << output;
    ASSERT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_EQ (groupsInFile (mine.filterFile()), juce::StringArray ({"Mine", "From Elsewhere"}));

    // This process, which still holds the file as it first wrote it, adds a group of its own.
    mine.addGroup ("Later");
    EXPECT_EQ (groupsInFile (mine.filterFile()), juce::StringArray ({"Mine", "From Elsewhere", "Later"}));
    EXPECT_TRUE (mine.shownGroups().contains ("From Elsewhere"));
}

TEST (SharedUserFiles, ATruncatedFilterFileKeepsItsWholeGroupsInTheBrowser)
{
    TempFolder root;
    SharedInstance first (root.folder);
    first.addGroup ("Drums");
    first.addGroup ("Keys");
    first.addGroup ("Pads");
    const auto file = first.filterFile();
    const auto full = file.loadFileAsString();
    const auto cut = full.substring (0, full.indexOf ("Pads") + 2);
    ASSERT_TRUE (file.replaceWithText (cut));

    SharedInstance later (root.folder);
    EXPECT_TRUE (later.shownGroups().contains ("Drums"));
    EXPECT_TRUE (later.shownGroups().contains ("Keys"));
    EXPECT_FALSE (later.shownGroups().contains ("Pads")) << "its element was cut";

    // The next write keeps them, and the damaged file aside.
    later.addGroup ("Leads");
    EXPECT_EQ (groupsInFile (file), juce::StringArray ({"Drums", "Keys", "Leads"}));
    EXPECT_EQ (UserFilterFile::getBackupFile (file).loadFileAsString(), cut);
}

TEST (SharedUserFiles, AFilterFileThatIsNoRegularFileIsNeverReplaced)
{
    for (const auto kind : specialfiles::allKinds)
    {
        SCOPED_TRACE (specialfiles::describe (kind));
        TempFolder root;
        juce::File file;
        {
            SharedInstance first (root.folder);
            file = first.filterFile();
        }
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        file.deleteFile();
        ASSERT_TRUE (specialfiles::make (kind, file));

        std::unique_ptr<SharedInstance> instance;
        {
            ScopedTimeLimit limit ("an instance whose filter file is not a regular file");
            instance = std::make_unique<SharedInstance> (root.folder);
            instance->addGroup ("Drums");
        }

        // The group is there to use, and whatever stood in the file's place still does.
        EXPECT_TRUE (instance->shownGroups().contains ("Drums"));
        struct stat info;
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (kind == specialfiles::Kind::pipe ? S_ISFIFO (info.st_mode) : S_ISLNK (info.st_mode));
        EXPECT_FALSE (UserFilterFile::getBackupFile (file).exists());
    }
}
