// The browser over a real signed factory package: the default tag design it reads from the
// package, and the developer command "Rewrite" of the sources list.

#include <sys/stat.h>

#include "browser/PackageFixture.h"
#include "support/FileSizeLimit.h"

using namespace browsertest;

namespace
{
// Lists one level only, folders and hidden files included, so a leftover temporary file shows up
// as an extra name. Sorting makes two listings comparable, as the order in which a directory is
// read is not fixed.
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                   juce::File::FollowSymlinks::no))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

// The inode number tells a replaced file from one overwritten in place: writing into a file keeps
// its number, while renaming a new file over it brings another. A file that can't be examined
// gives 0.
ino_t inodeOf (const juce::File& file)
{
    struct stat info;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
    return info.st_ino;
}
} // namespace

//==============================================================================
TEST (FactoryPackageDesign, TheDefaultDesignComesFromTheSignedPackage)
{
    if (BasePlugin::getDeveloperKeyDigest().isEmpty())
        GTEST_SKIP() << "this build sets no developer key";

    struct Case
    {
        const char* label;
        const char* filterEntry; // null: the package has none
        bool developer;
        // Designs are compared as text: group name, colon, tags parted by "|", and ";" between
        // groups. A group without a name holds the tags that no default group has. With the
        // default "Texture:Soft|Hard" only Warm is left over, hence "Texture:Soft|Hard;:Warm";
        // with no default, all three tags land in the nameless group.
        const char* defaults;
        const char* design; // what the filter pane shows once the sources were read
    };

    // A missing entry, a damaged one and developer mode must all end in the same state: no default
    // groups. The last row has an intact entry, so there it is the mode alone that makes the
    // difference.
    const Case cases[] = {
        {"with a design", textureFilter, false, "Texture:Soft|Hard", "Texture:Soft|Hard;:Warm"},
        {"without the entry", nullptr, false, "", ":Soft|Warm|Hard"},
        {"damaged entry", "<Filter><group name=", false, "", ":Soft|Warm|Hard"},
        {"developer mode", textureFilter, true, "", ":Soft|Warm|Hard"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PackageFixture f (c.filterEntry, c.developer);
        // Without this check, a package that failed to load would look just like the cases that
        // expect no defaults.
        ASSERT_NE (dynamic_cast<PackageContent*> (f.factory()), nullptr) << "the package was read";
        ASSERT_EQ (f.plugin->isDeveloperMode(), c.developer);

        EXPECT_EQ (textOf (f.browser->getDefaultFilterDesign()), c.defaults);
        EXPECT_EQ (textOf (f.browser->getFiltersEditor().getUserDesign()), c.design);
        // The editor's design and the one its filter component displays are held apart, so both
        // have to match.
        EXPECT_EQ (textOf (f.browser->getFiltersEditor().getFilterComp().getDesign()), c.design);

        // The default groups are the factory's: never written to the user's filter file.
        EXPECT_FALSE (FilterDesign::fromFile (f.browser->getFiltersEditor().getFilterFile())
                          .getAllTags()
                          .contains ("Hard"));

        // A factory preset's default tags are locked in the item pane.
        auto& list = f.browser->getResultsList();
        list.selectItem (f.factory()->findItem ("Crunch"), true, true);
        const auto locked = f.browser->getItemInfo().getLockedTags().joinIntoString ("|");
        // The expected tags are what follows the first colon: "Texture:Soft|Hard" gives
        // "Soft|Hard". An empty default has no colon and gives an empty string, so nothing may be
        // locked. This works because the table has at most one default group.
        EXPECT_EQ (locked, juce::String (c.defaults).fromFirstOccurrenceOf (":", false, false));
    }
}

//==============================================================================
TEST (FactoryPackageRewrite, OfferedForTheUsersSourceInDeveloperModeOnly)
{
    if (BasePlugin::getDeveloperKeyDigest().isEmpty())
        GTEST_SKIP() << "this build sets no developer key";

    for (bool developer : {false, true})
    {
        SCOPED_TRACE (developer ? "developer mode" : "release");
        PackageFixture f (textureFilter, developer);
        // The menus below are fetched by row number, so the order of the rows is settled first:
        // factory, then user.
        ASSERT_EQ (&f.sources().getRow (0)->getSource(), f.factory());
        ASSERT_EQ (&f.sources().getRow (1)->getSource(), f.user());

        // Each entry reads as its menu id and its text. The id 3 of "Rewrite" is what the tests
        // below pass to handleMenuResult.
        EXPECT_EQ (f.menuOf (0), juce::StringArray ({"1 Reload"})) << "never for the factory package";
        EXPECT_EQ (f.menuOf (1), developer ? juce::StringArray ({"1 Reload", "3 Rewrite"})
                                           : juce::StringArray ({"1 Reload"}));
    }
}

TEST (FactoryPackageRewrite, WritesEveryUserPresetBackInPlaceAndKeepsTheSound)
{
    if (BasePlugin::getDeveloperKeyDigest().isEmpty())
        GTEST_SKIP() << "this build sets no developer key";

    PackageFixture f (textureFilter, true, {"Alpha", "Beta"});
    const auto package = f.plugin->getFolderByAlias ("AppData").getChildFile ("Presets/Presets.kelvrapkg");
    juce::MemoryBlock packageBefore;
    ASSERT_TRUE (package.loadFileAsData (packageBefore));

    // 0.55 differs from the 0.1 and 0.2 of the two presets, so a preset left loaded by the command
    // would show in the comparison.
    f.plugin->parameterManager->setParameterValueFromText (0, "0.55");
    const auto soundBefore = f.dynamics();
    const auto alpha = f.userFolder().getChildFile ("Alpha.skprs2");
    const auto beta = f.userFolder().getChildFile ("Beta.skprs2");
    const auto alphaBefore = alpha.loadFileAsString();
    const auto alphaInode = inodeOf (alpha);
    const auto filesBefore = filesIn (f.userFolder());

    // Calls the handler directly, with no menu opened. The checks follow without running the
    // message loop, so the command has to be finished when it returns.
    f.sources().handleMenuResult (3, f.user());

    EXPECT_EQ (f.dynamics(), soundBefore) << "the sound from before the command is back";
    EXPECT_EQ (filesIn (f.userFolder()), filesBefore) << "no file more, none less, no temporary left";

    // Each file now holds the plug-in's own full form of its preset, values and tags kept.
    EXPECT_NE (alpha.loadFileAsString(), alphaBefore);
    EXPECT_NE (inodeOf (alpha), alphaInode) << "replaced by a new file, not written over in place";

    for (const auto& [file, value] : {std::pair (alpha, "0.1"), std::pair (beta, "0.2")})
    {
        SCOPED_TRACE (file.getFileName());
        const auto xml = juce::parseXML (file.loadFileAsString());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("tags"), "Mine");
        EXPECT_EQ (xml->getStringAttribute ("author"), "Factory Team");
        const auto* parameters = xml->getChildByName ("Parameters");
        ASSERT_NE (parameters, nullptr);
        EXPECT_GT (parameters->getNumChildElements(), 1) << "every parameter, not only the one read";

        // Loading changes the current sound, so this has to come after the check that the earlier
        // sound is back. The value passes through text on its way, hence a tolerance and not an
        // exact match.
        ASSERT_TRUE (f.user()->loadItem (file.getFileNameWithoutExtension()));
        EXPECT_NEAR (f.dynamics().getDoubleValue(), juce::String (value).getDoubleValue(), 1.0e-6);
    }

    juce::MemoryBlock packageAfter;
    ASSERT_TRUE (package.loadFileAsData (packageAfter));
    // Compared byte by byte, so even a rewrite that kept the same presets would be noticed.
    EXPECT_EQ (packageAfter, packageBefore) << "the factory package is never written";
}

TEST (FactoryPackageRewrite, AFailedWriteLeavesEveryPresetWhole)
{
    if (BasePlugin::getDeveloperKeyDigest().isEmpty())
        GTEST_SKIP() << "this build sets no developer key";

    PackageFixture f (textureFilter, true, {"Alpha", "Beta"});
    const auto alpha = f.userFolder().getChildFile ("Alpha.skprs2");
    const auto beta = f.userFolder().getChildFile ("Beta.skprs2");
    // The contents and the folder listing are taken before the limit applies, as the state that
    // the failed command must leave behind.
    const auto alphaBefore = alpha.loadFileAsString();
    const auto betaBefore = beta.loadFileAsString();
    const auto filesBefore = filesIn (f.userFolder());

    {
        // Room for less than a full preset: every write stops part-way, as on a full disk.
        ScopedFileSizeLimit limit ((rlim_t)alphaBefore.length() + 20);
        // If the limit did not take hold, the rewrite would succeed and the checks below would
        // fail for the wrong reason.
        ASSERT_TRUE (limit.active);
        // The limit lives only for this block, so it covers the command and not the checks after
        // it.
        f.sources().handleMenuResult (3, f.user());
    }

    EXPECT_EQ (alpha.loadFileAsString(), alphaBefore);
    // Both files are checked, since a failure on the first preset must not harm the other either.
    EXPECT_EQ (beta.loadFileAsString(), betaBefore);
    EXPECT_EQ (filesIn (f.userFolder()), filesBefore) << "no half-written temporary file is left";
}
