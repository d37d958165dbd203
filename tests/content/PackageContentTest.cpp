/*
 * Checks PresetsPackageContent, which offers the presets inside a signed package as items that can
 * be loaded and exported but not changed. Each test packs entries with a private key, and
 * makeSource opens the package with the public key and scans it. What the user adds, new tags and
 * favourites, goes into files in the settings folder, so it outlives the source object. The fake
 * plugin records the calls and values that reach it, which shows whether a load did anything.
 */
#include "content/PackageContent.h"
#include "tools/PackageWriter.h"
#include "ContentFakes.h"
#include "PackageTestKeys.h"

#include <gtest/gtest.h>

namespace
{
using FactoryContent = PresetsPackageContent<Preset>;

// The size counts the UTF-8 bytes without the closing zero, so an entry holds just the text.
PackageWriter::Entry textEntry (const juce::String& name, const juce::String& text)
{
    return {name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())};
}

// The tags are given as one text split at "|". The single parameter has index 0, so after a load
// its value is found in plugin.values[0].
PackageWriter::Entry presetEntry (const juce::String& name, const juce::String& tags,
                                  const juce::String& dynamics)
{
    Preset preset;
    preset.info.tags = juce::StringArray::fromTokens (tags, "|", "");
    preset.info.author = "Factory Team";
    preset.addParameter (0, dynamics);
    return textEntry (name, preset.toXmlString (FakeParameterNames()));
}

// Gives each test a freshly written package, a settings folder and a fake plugin.
class PackageContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        packageFile = folders.root.getChildFile ("Presets.kelvrapkg");
        // Only Warm, Crunch and Broken are meant to be listed. The others each miss one condition:
        // they lie in a subfolder or outside the root, write the extension in capitals, have no
        // name before it or are no presets. The order matters too, since items are expected in the
        // order of the package.
        write (packageFile,
               {presetEntry ("Warm.skprs2", "Character|Soft", "5"),
                textEntry ("__desc__", "<Package name=\"Factory\"/>"),
                presetEntry ("Crunch.skprs2", "Character|Hard", "9"), textEntry (".filter", "<Filter/>"),
                presetEntry ("Sub/Nested.skprs2", "Nested", "1"),
                presetEntry ("../Escape.skprs2", "Escape", "1"), presetEntry ("Upper.SKPRS2", "Upper", "1"),
                presetEntry (".skprs2", "Nameless", "1"), textEntry ("Broken.skprs2", "this is no preset"),
                textEntry ("notes.txt", "notes")},
               testPrivateKey);
    }

    static void write (const juce::File& file, const std::vector<PackageWriter::Entry>& entries,
                       const char* privateKey)
    {
        // A failed assertion leaves only this function and the calling test goes on, so its later
        // checks fail as well.
        ASSERT_TRUE (PackageWriter::pack (file, entries, juce::RSAKey (privateKey)).wasOk());
    }

    std::unique_ptr<FactoryContent> makeSource (const juce::File& file)
    {
        auto source = std::make_unique<FactoryContent> (
            plugin, "Factory", std::make_unique<Package> (file, testPublicKey), 0, ".skprs2", true, true);
        // The first refresh scans even without force, because nothing has been scanned yet. Later
        // ones need true, as the last test shows.
        source->refresh (false);
        return source;
    }

    // Must stay before plugin, which is built from its settings folder; members are initialised in
    // the order they are declared.
    ContentFolders folders;
    FakeContentPlugin plugin{folders.settings};
    juce::File packageFile;
};
} // namespace

TEST_F (PackageContentTest, ListsRootEntriesWithTheExtensionOnly)
{
    auto source = makeSource (packageFile);

    // Broken is listed although its text is no preset: the name decides about listing, and the
    // content shows only on loading.
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({"Warm", "Crunch", "Broken"}));
    // The tags of all items are joined without repeats in the order first met. "Nested" and
    // "Upper" are missing because their entries are no items.
    EXPECT_EQ (source->getBuiltInTags(), juce::StringArray ({"Character", "Soft", "Hard"}));

    auto* warm = source->findItem ("Warm");
    ASSERT_NE (warm, nullptr);
    EXPECT_EQ (warm->tags, juce::StringArray ({"Character", "Soft"}));
    EXPECT_EQ (warm->author, "Factory Team");
    EXPECT_TRUE (warm->isReadOnly());
    EXPECT_FALSE (source->canImportFiles());
    EXPECT_TRUE (source->getFileExtension().isEmpty());

    // The package's own entries stay reachable for the browser's filter.
    EXPECT_NE (source->getPackage().createInputStream (".filter"), nullptr);
}

TEST_F (PackageContentTest, LoadsItemsAsPresets)
{
    auto source = makeSource (packageFile);

    ASSERT_TRUE (source->loadItem ("Warm"));
    // The new state is applied between one begin and one end, in a single step.
    EXPECT_EQ (plugin.calls, (std::vector<juce::String>{"begin", "apply+snapshot", "end"}));
    EXPECT_EQ (plugin.values[0], "5");
    EXPECT_EQ (plugin.presetName, "Warm");

    ASSERT_TRUE (source->loadItem ("Crunch"));
    EXPECT_EQ (plugin.values[0], "9");

    // An entry that does not parse fails and changes nothing, not even the name.
    const auto infoBefore = plugin.currentInfo;
    // The record grows with each load, so it is emptied to show that the failed one makes no call
    // at all.
    plugin.calls.clear();
    EXPECT_FALSE (source->loadItem ("Broken"));
    EXPECT_TRUE (plugin.calls.empty());
    EXPECT_EQ (plugin.values[0], "9");
    EXPECT_EQ (plugin.presetName, "Crunch");
    EXPECT_EQ (plugin.currentInfo, infoBefore);
}

TEST_F (PackageContentTest, ReadsAndExportsEntries)
{
    auto source = makeSource (packageFile);

    EXPECT_TRUE (source->readItemText ("Warm").contains ("Factory Team"));
    // The entry exists as Sub/Nested.skprs2 but is no item, so it reads as empty text, just like a
    // name that is not there.
    EXPECT_TRUE (source->readItemText ("Nested").isEmpty());
    EXPECT_TRUE (source->readItemText ("Missing").isEmpty());

    auto targetRoot = folders.root.getChildFile ("Drag");
    auto first = source->exportItem ("Warm", targetRoot);
    // Exporting again must give the same path and leave one file, not a numbered copy.
    auto second = source->exportItem ("Warm", targetRoot);

    EXPECT_EQ (first, targetRoot.getChildFile ("Factory/Warm.skprs2"));
    EXPECT_EQ (second, first);
    EXPECT_EQ (first.loadFileAsString(), source->readItemText ("Warm"));
    EXPECT_EQ (fileNamesIn (targetRoot.getChildFile ("Factory")), juce::StringArray ("Warm.skprs2"));

    // A name that would leave the export folder is refused, though the entry exists.
    EXPECT_TRUE (source->getPackage().hasEntry ("../Escape.skprs2"));
    // Joined to the Factory folder, this name would lead one level up, to Escape.skprs2 in the
    // target root. An empty juce::File reports the refusal.
    EXPECT_EQ (source->exportItem ("../Escape", targetRoot), juce::File());
    EXPECT_FALSE (targetRoot.getChildFile ("Escape.skprs2").exists());
    EXPECT_EQ (source->exportItem ("Missing", targetRoot), juce::File());
}

TEST_F (PackageContentTest, RefusesEveryWrite)
{
    juce::MemoryBlock before;
    packageFile.loadFileAsData (before);

    auto source = makeSource (packageFile);
    auto outside = folders.root.getChildFile ("Other.skprs2");
    writePreset (outside, "Other");

    // Both a new name and an existing one are tried, as adding and overwriting are different
    // writes.
    EXPECT_FALSE (source->saveItem ("New"));
    EXPECT_FALSE (source->saveItem ("Warm"));
    EXPECT_TRUE (source->importFile (outside).isEmpty());
    EXPECT_FALSE (source->renameItem ("Warm", "Hot"));
    EXPECT_FALSE (source->removeItem ("Warm"));
    EXPECT_FALSE (source->setItemAuthor ("Warm", "Someone"));
    EXPECT_FALSE (source->setItemDescription ("Warm", "Text"));

    EXPECT_EQ (source->getItemNames(), juce::StringArray ({"Warm", "Crunch", "Broken"}));
    juce::MemoryBlock after;
    packageFile.loadFileAsData (after);
    EXPECT_EQ (after, before);
}

TEST_F (PackageContentTest, StoresOnlyNewTagsAndFavouritesBesideTheUser)
{
    {
        auto source = makeSource (packageFile);

        // Every tag here is built into some factory item, so nothing is stored for it.
        ASSERT_TRUE (source->setItemTags ("Warm", {"Character", "Soft", "Hard"}));
        // "Character" and "Hard" are built in, so of these three only "Gritty" needs storing. Warm
        // gets no new tag and does not appear in the file at all.
        ASSERT_TRUE (source->setItemTags ("Crunch", {"Character", "Hard", "Gritty"}));
        source->setFavourite (*source->findItem ("Crunch"), true);
    }

    auto tagging = folders.settings.getChildFile ("Factory.tagging");
    auto favourites = folders.settings.getChildFile ("Factory.favorites");
    ASSERT_TRUE (tagging.existsAsFile());
    ASSERT_TRUE (favourites.existsAsFile());

    auto taggingText = tagging.loadFileAsString();
    EXPECT_TRUE (taggingText.contains ("Gritty"));
    EXPECT_FALSE (taggingText.contains ("Warm"));
    EXPECT_FALSE (taggingText.contains ("Hard"));
    EXPECT_TRUE (favourites.loadFileAsString().contains ("Crunch"));

    // A new source over the same package reads them back.
    auto source = makeSource (packageFile);
    // The stored tag is added to those from the package when the source is scanned.
    EXPECT_TRUE (source->findItem ("Crunch")->tags.contains ("Gritty"));
    EXPECT_TRUE (source->findItem ("Crunch")->favourite);
    EXPECT_FALSE (source->findItem ("Warm")->favourite);
}

TEST_F (PackageContentTest, PackageFailingItsSignatureListsNothingAndKeepsTheSideFiles)
{
    auto tagging = folders.settings.getChildFile ("Factory.tagging");
    auto favourites = folders.settings.getChildFile ("Factory.favorites");

    {
        // The side files are first filled through the valid package, so that there is something to
        // lose.
        auto source = makeSource (packageFile);
        ASSERT_TRUE (source->setItemTags ("Crunch", {"Gritty"}));
        source->setFavourite (*source->findItem ("Warm"), true);
    }

    const auto taggingBefore = tagging.loadFileAsString();
    const auto favouritesBefore = favourites.loadFileAsString();
    ASSERT_TRUE (taggingBefore.contains ("Gritty"));

    // The same kind of package with an item Warm, but signed with another key. If the signature
    // were ignored, Warm would be listed and the checks below would fail.
    auto foreign = folders.root.getChildFile ("Foreign.kelvrapkg");
    write (foreign, {presetEntry ("Warm.skprs2", "Character", "5")}, otherPrivateKey);

    // The second file is never written, so a missing package must behave like one that fails its
    // signature.
    for (auto& file : {foreign, folders.root.getChildFile ("Missing.kelvrapkg")})
    {
        auto source = makeSource (file);
        EXPECT_TRUE (source->getItemNames().isEmpty());
        EXPECT_FALSE (source->loadItem ("Warm"));
        EXPECT_TRUE (source->readItemText ("Warm").isEmpty());
        EXPECT_EQ (source->exportItem ("Warm", folders.root.getChildFile ("Drag")), juce::File());
        // With no items listed, tags and favourites could be taken for stale and written over. A
        // forced refresh and the pending notification are run here to show that the files stay as
        // they were.
        source->refresh (true);
        source->changeNotification.handleUpdateNowIfNeeded();
    }

    EXPECT_EQ (tagging.loadFileAsString(), taggingBefore);
    EXPECT_EQ (favourites.loadFileAsString(), favouritesBefore);
    EXPECT_TRUE (plugin.calls.empty());
}

TEST_F (PackageContentTest, ForcedRefreshScansAgain)
{
    auto source = makeSource (packageFile);
    // Emptying the list by hand makes a scan visible: the refresh without force leaves it empty,
    // and the forced one fills it again.
    source->items.clear();
    source->refresh (false);
    EXPECT_TRUE (source->getItemNames().isEmpty());

    source->refresh (true);
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({"Warm", "Crunch", "Broken"}));
}
