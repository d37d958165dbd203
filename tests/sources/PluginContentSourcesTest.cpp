// The product's user and factory sources, through a real plug-in object whose base
// folders lie in a temporary tree.

#include "browser/ContentBrowser.h"
#include "content/PackageTestKeys.h"
#include "editor/BasePluginEditor.h"
#include "parameters/SkorvathParameterIds.h"
#include "support/MessageLoop.h"
#include "plugin/PluginFixtures.h"
#include "tools/PackageWriter.h"

#include <thread>

using namespace plugintest;

namespace
{
// Reads its factory package with the test key.
template <typename Base> class KeyedPlugin : public Base
{
public:
    using Base::Base;
    // This key pairs with testPrivateKey, the default of writePackage(), so packages signed with
    // otherPrivateKey fail their check here.
    juce::String getFactoryPackagePublicKey() const override { return testPublicKey; }
};

using KeyedSkorvath = KeyedPlugin<TestSkorvath>;
using KeyedBareSkorvath = KeyedPlugin<DefinitionDefaultsSkorvath>;

// One running plug-in. The processor owns the object and plugin is a plain pointer to it, so the
// pointer is good only as long as the processor lives. Moving an Instance hands over ownership
// without moving the plug-in, so pointers to its sources stay valid.
struct Instance
{
    // The template argument selects the plug-in class and so the package key and starting state;
    // the base folder decides which presets and side files it finds. Two instances started on the
    // same folder share those files.
    template <typename PluginType = KeyedSkorvath> static Instance start (const juce::File& base)
    {
        Instance instance;
        PluginType* plugin = nullptr;
        instance.processor = makeProcessor<PluginType> (plugin, base);
        instance.plugin = plugin;
        return instance;
    }

    ContentSource* user() const { return plugin->getUserContentSource (0); }
    ContentSource* factory() const { return plugin->getFactoryContentSource (0); }
    juce::String text (int id) const { return plugin->parameterManager->getParameterText (id); }

    std::unique_ptr<PluginAudioProcessor> processor;
    BasePlugin* plugin = nullptr;
};

// Each test fills the folders below tree first and then starts instances there, because what a
// plug-in finds at its start is part of what is tested. The scratch instance lives in a tree of
// its own and serves only to make presets, so its files never mix with those under test.
class PluginSources : public ::testing::Test
{
protected:
    juce::File userFolder() const
    {
        return tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2/UserStore/Presets");
    }
    // The side files for favourites and factory tags lie in a subfolder of the user's presets,
    // also those of the read-only factory source.
    juce::File settingsFolder() const { return userFolder().getChildFile ("settings"); }
    juce::File sharedPresets() const
    {
        return tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2/Presets");
    }

    // A preset of all 21 values, distinct for each seed, captured from a scratch instance.
    Preset makePreset (const juce::String& name, int seed, const juce::String& tag)
    {
        // The scratch plug-in keeps the values of the last call, but each call sets every preset
        // parameter again, so no preset depends on the ones made before it.
        auto& p = *scratch.plugin;

        // The values are tenths from 0.0 to 1.0. With seed 1, id 0 gives 3 % 11 = 3, so 0.3, and
        // id 1 gives 10 % 11 = 10, so 1.0. Seeds that differ by a multiple of 11 would give the
        // same preset.
        for (int id = 0; id < SkorvathParameterIds::numPresetParameters; ++id)
            p.parameterManager->getParameterById (id)->setNormalisedValue (
                (float)((id * 7 + seed * 3) % 11) / 10.0f, true);

        Preset preset;
        // The capture comes before the name and info are set, so that these are the test's own and
        // not those of the scratch plug-in.
        p.capturePreset (&preset, 0);
        preset.name = name;
        // Both tags become part of the preset itself. FactoryTagsAndFavouritesLiveInTheirSideFiles
        // relies on them as the built-in tags that a side file must leave out.
        preset.info = {
            {tag, "Seed " + juce::String (seed)}, "Kelvra", "made for seed " + juce::String (seed)};
        return preset;
    }

    juce::String presetText (const Preset& preset) const
    {
        return preset.toXmlString (scratch.plugin->getPresetParameterNames());
    }

    void writeUserPreset (const juce::String& name, int seed)
    {
        // Presets are often written before an instance has started in the tree, so the folder may
        // not exist yet.
        userFolder().createDirectory();
        ASSERT_TRUE (makePreset (name, seed, "User")
                         .saveToFile (userFolder().getChildFile (name + ".skprs2"),
                                      scratch.plugin->getPresetParameterNames()));
    }

    static PackageWriter::Entry entry (const juce::String& name, const juce::String& text)
    {
        return {name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())};
    }

    // Writes a package of presets named after the seeds' names, plus extra entries.
    void writePackage (const juce::File& file, const std::vector<std::pair<juce::String, int>>& presets,
                       const char* privateKey = testPrivateKey, std::vector<PackageWriter::Entry> extra = {})
    {
        // The order matters: the presets come first and the extra entries after them, and the
        // tests expect the factory source to list its items in package order, not sorted by name.
        std::vector<PackageWriter::Entry> entries;

        for (const auto& [name, seed] : presets)
            entries.push_back (entry (name + ".skprs2", presetText (makePreset (name, seed, "Factory"))));

        // The vector was taken by value, so its entries can be moved out without touching the
        // caller's.
        for (auto& e : extra)
            entries.push_back (std::move (e));

        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (PackageWriter::pack (file, entries, juce::RSAKey (privateKey)).wasOk());
    }

    // Every value of the preset text is what the plug-in now holds: the file's text, read
    // by a detached copy of the parameter, gives the live parameter's value.
    static void expectValuesOf (const Instance& instance, const juce::String& text, const juce::String& name)
    {
        // The expected values come from the preset's text and not from the seed, so the same check
        // works for presets that no seed made, such as those of the built factory package.
        Preset expected;
        ASSERT_TRUE (expected.loadFromText (text, instance.plugin->getPresetParameterNames(), false)) << name;
        // The loop below visits only what was parsed, so a text with missing values would pass
        // unnoticed without this count.
        ASSERT_EQ (expected.getNumParameters(), 21) << name;

        for (const auto& value : expected.parameters)
        {
            auto* live = instance.plugin->parameterManager->getParameterById (value.id);
            ASSERT_NE (live, nullptr) << name << ", parameter " << value.id;
            // The clone turns the text into a value by the parameter's own rules without changing
            // the live one. Comparing what both then display avoids a false failure where the file
            // writes a value differently from the parameter.
            std::unique_ptr<Parameter> probe (live->clone (live->getId(), live->getName()));
            probe->setValueFromText (value.text, false);
            EXPECT_EQ (live->getText(), probe->getText())
                << name << ", " << live->getName() << " = " << value.text;
        }

        // Loading has to replace the name and the info along with the values, so both are checked
        // against the same text.
        EXPECT_EQ (instance.plugin->getCurrentPresetName (0), name);
        EXPECT_EQ (instance.plugin->getCurrentItemInfo (0), expected.info) << name;
    }

    // A source that does not exist gives an empty list, so a comparison fails with a readable
    // message instead of a crash.
    static juce::StringArray names (ContentSource* source)
    {
        return source != nullptr ? source->getItemNames() : juce::StringArray();
    }

    // Returns the names of the items pinned in a state, in the order they are written. A state
    // without the elements on the way there counts as one without pins.
    static juce::StringArray pinnedIn (const juce::XmlElement& state, const juce::String& sourceName)
    {
        juce::StringArray result;
        auto* sources = state.getChildByName ("Editor");

        // Descends one level for each tag. Once a level is missing the pointer stays null through
        // the remaining tags.
        for (auto* tag : {"Browsers", "ContentBrowser", "SourcesManager", "Sources"})
            sources = sources != nullptr ? sources->getChildByName (tag) : nullptr;

        if (sources == nullptr)
            return result;

        // An item counts as pinned by standing below UserAttributes of the source with this name;
        // nothing but its name is read.
        for (auto* source : sources->getChildWithTagNameIterator ("ContentSource"))
            if (source->getStringAttribute ("name") == sourceName)
                if (auto* pins = source->getChildByName ("UserAttributes"))
                    for (auto* item : pins->getChildWithTagNameIterator ("item"))
                        result.add (item->getStringAttribute ("name"));

        return result;
    }

    TempFolder tree;
    TempFolder scratchTree;
    // This uses scratchTree's folder, so it must be declared after it; it is then also destroyed
    // before it.
    Instance scratch = Instance::start<KeyedBareSkorvath> (scratchTree.folder);
};
} // namespace

//==============================================================================
TEST_F (PluginSources, UserPresetsAreListedSavedAndLoadedThroughThePlugin)
{
    writeUserPreset ("Warm", 1);
    writeUserPreset ("Crunch", 2);
    // Read before anything is loaded, so the comparison is with the file as it was written.
    const auto crunchText = userFolder().getChildFile ("Crunch.skprs2").loadFileAsString();

    auto instance = Instance::start (tree.folder);
    auto* user = instance.user();
    ASSERT_NE (user, nullptr);
    EXPECT_EQ (user->name, "User");
    EXPECT_FALSE (user->readOnly);
    EXPECT_EQ (user->getFileExtension(), ".skprs2");
    // The user source lists by name, though Warm was written first.
    EXPECT_EQ (names (user), juce::StringArray ({"Crunch", "Warm"}));
    EXPECT_EQ (instance.factory(), nullptr) << "no factory package installed";
    EXPECT_TRUE (settingsFolder().isDirectory());

    std::vector<int> changed;
    instance.plugin->contentChangedCallback = [&changed] (int type) { changed.push_back (type); };

    ASSERT_TRUE (instance.plugin->loadContentItem ("crunch", 0)) << "names are found ignoring case";
    expectValuesOf (instance, crunchText, "Crunch");
    // The notification arrives through the message loop, so it has to run before the recorded
    // calls are checked.
    runMessageLoop();
    EXPECT_EQ (changed, std::vector<int> ({0}));

    // Saving captures the current sound under the new name; loading brings it back.
    instance.plugin->parameterManager->getParameterById (SkorvathParameterIds::dynamics)
        ->setNormalisedValue (0.25f, true);
    // The displayed text is remembered instead of the number 0.25, since text is what the later
    // checks compare.
    const auto saved = instance.text (0);
    ASSERT_TRUE (user->saveItem ("Mine"));
    ASSERT_TRUE (userFolder().getChildFile ("Mine.skprs2").existsAsFile());

    instance.plugin->parameterManager->getParameterById (SkorvathParameterIds::dynamics)
        ->setNormalisedValue (0.75f, true);
    // Makes sure the sound has really moved away from the saved one; otherwise a load that does
    // nothing would pass.
    ASSERT_NE (instance.text (0), saved);
    ASSERT_TRUE (instance.plugin->loadContentItem ("Mine", 0));
    EXPECT_EQ (instance.text (0), saved);
    EXPECT_EQ (instance.plugin->getCurrentPresetName (0), "Mine");
    runMessageLoop();
    // The first 0 belongs to Crunch, the second to everything since the loop last ran, which is
    // the save and the load of Mine.
    EXPECT_EQ (changed, std::vector<int> ({0, 0}));

    // A missing item, an unparsable file and other content types change nothing.
    userFolder().getChildFile ("Broken.skprs2").replaceWithText ("no preset here");
    // The file was written behind the source's back after it had read the folder, so the source
    // has to be told to read it again.
    user->refresh (true);
    // An unparsable file is still listed. This makes sure the refusal below comes from reading the
    // preset and not from a name that was not found.
    ASSERT_NE (user->findItem ("Broken"), nullptr);

    // Missing has no file, Broken has one that is no preset, and Warm is a good preset asked for
    // under types other than 0, the type that presets have here.
    for (const auto& [name, type] : std::vector<std::pair<juce::String, int>>{
             {"Missing", 0}, {"Broken", 0}, {"Warm", 1}, {"Warm", -1}, {"Warm", 16}})
    {
        EXPECT_FALSE (instance.plugin->loadContentItem (name, type)) << name << " " << type;
        EXPECT_EQ (instance.plugin->getCurrentPresetName (0), "Mine") << name << " " << type;
        EXPECT_EQ (instance.text (0), saved) << name << " " << type;
    }

    // Gives a notification that was wrongly posted by one of the refused loads the chance to
    // arrive before the count is checked.
    runMessageLoop();
    EXPECT_EQ (changed, std::vector<int> ({0, 0}));
    EXPECT_EQ (instance.plugin->getUserContentSource (1), nullptr);
    EXPECT_EQ (instance.plugin->findContentSourceOfItem ("Warm", 1), nullptr);
}

TEST_F (PluginSources, ANewInstanceReadsTheUserFolderOnlyWhenItsPresetsAreNeeded)
{
    writeUserPreset ("Warm", 1);
    writePackage (sharedPresets().getChildFile ("Presets.kelvrapkg"), {{"Tube", 5}});
    auto instance = Instance::start (tree.folder);

    // The factory package is read with the instance; the user's folder is not, and neither is
    // the browser made.
    EXPECT_EQ (names (instance.factory()), juce::StringArray ({"Tube"}));
    // This has to be asked before anything about the user's items: listing or finding them reads
    // the folder, and the check would then say nothing about the start.
    EXPECT_FALSE (instance.user()->hasBeenRefreshed());
    EXPECT_EQ (BasePluginEditor::of (*instance.plugin)->findContentBrowser (0), nullptr);

    // So a preset written meanwhile is there at the first question, without a reload.
    writeUserPreset ("Late", 2);
    // This is the first question about the user's items. It makes the source read the folder,
    // which by now holds Late as well.
    EXPECT_EQ (instance.plugin->findContentSourceOfItem ("Late", 0), instance.user());
    EXPECT_EQ (names (instance.user()), juce::StringArray ({"Late", "Warm"}));

    // Unlike findContentBrowser(), which only looks for an existing browser and gave null above,
    // this one makes it.
    auto* browser = BasePluginEditor::of (*instance.plugin)->getContentBrowser (0);
    ASSERT_NE (browser, nullptr);
    juce::StringArray listed;
    for (const auto& item : browser->getResultsList().getShownItems())
        listed.add (item.name);
    // The browser shows the items of both sources as one list by name, so Tube from the package
    // stands between the user's two presets.
    EXPECT_EQ (listed, juce::StringArray ({"Late", "Tube", "Warm"}));
}

TEST_F (PluginSources, PinsOfAProjectKeepOnlyThePresetsThereAreOnceTheFolderIsRead)
{
    writeUserPreset ("Warm", 1);
    writeUserPreset ("Gone", 2);
    juce::MemoryBlock chunk;
    {
        // The scope ends this instance before the preset's file is deleted, so only the chunk
        // carries the pin of Gone further.
        auto instance = Instance::start (tree.folder);
        for (const auto* name : {"Warm", "Gone"})
            instance.user()->setPinned (*instance.user()->findItem (name), true);
        runMessageLoop();
        instance.processor->getStateInformation (chunk);
    }
    ASSERT_TRUE (userFolder().getChildFile ("Gone.skprs2").deleteFile());

    // The project's pins reach the source before it has read the folder, and are kept whole
    // until it does.
    auto instance = Instance::start (tree.folder);
    instance.processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    // Taking the state must not make the source read the folder, or restoring a project would cost
    // as much as listing the whole library.
    EXPECT_FALSE (instance.user()->hasBeenRefreshed());
    // Gone is still written although its file no longer exists. Until the folder is read nobody
    // can tell which pins have an item, and dropping them now could lose good ones.
    EXPECT_EQ (pinnedIn (*instance.plugin->createStateXml (false), "User"),
               juce::StringArray ({"Gone", "Warm"}));

    // Finding an item is what reads the folder here. The waiting pins are matched with the items
    // then: Warm gets its mark, and Gone, having no item, is missing from the next state.
    EXPECT_TRUE (instance.user()->findItem ("Warm")->pinned);
    runMessageLoop();
    EXPECT_EQ (pinnedIn (*instance.plugin->createStateXml (false), "User"), juce::StringArray ("Warm"));
}

TEST_F (PluginSources, AnItemInBothSourcesIsTheUsersOne)
{
    writeUserPreset ("Shared", 1);
    // The package's Shared has another seed than the user's, so the values tell which was loaded:
    // parameter 0 is set to 0.3 for seed 1 and to 0.4 for seed 5.
    writePackage (sharedPresets().getChildFile ("Presets.kelvrapkg"), {{"Shared", 5}, {"Only Factory", 6}});

    auto instance = Instance::start (tree.folder);
    ASSERT_NE (instance.factory(), nullptr);
    // Package order, not name order: sorted by name, Only Factory would come first.
    EXPECT_EQ (names (instance.factory()), juce::StringArray ({"Shared", "Only Factory"}));

    EXPECT_EQ (instance.plugin->findContentSourceOfItem ("Shared", 0), instance.user());
    EXPECT_EQ (instance.plugin->findContentSourceOfItem ("SHARED", 0), instance.user());
    EXPECT_EQ (instance.plugin->findContentSourceOfItem ("Only Factory", 0), instance.factory());
    // A name found nowhere is answered with the factory source, not with null. A source returned
    // here is therefore no proof that the item exists; findContentItem() gives that answer.
    EXPECT_EQ (instance.plugin->findContentSourceOfItem ("Missing", 0), instance.factory());
    EXPECT_EQ (instance.plugin->findContentItem ("Shared", 0), instance.user()->findItem ("Shared"));
    EXPECT_EQ (instance.plugin->findContentItem ("Only Factory", 0),
               instance.factory()->findItem ("Only Factory"));
    EXPECT_EQ (instance.plugin->findContentItem ("Missing", 0), nullptr);

    ASSERT_TRUE (instance.plugin->loadContentItem ("Shared", 0));
    expectValuesOf (instance, userFolder().getChildFile ("Shared.skprs2").loadFileAsString(), "Shared");
}

TEST_F (PluginSources, TheFactoryPackageIsFoundByNameOrAsTheFirstFactoryFile)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> packages; // each holds one preset named after its file
        std::vector<const char*> otherFiles;
        const char* chosen; // empty: no factory source
    };

    // Every case also gets a folder called A Factory.kelvrapkg. It sorts before Alpha
    // Factory.kelvrapkg and its name would match, so the cases with no package and the one
    // choosing by name would both go wrong if folders were taken.
    const std::vector<Case> cases{
        {"the presets package wins", {"B Factory.kelvrapkg", "Presets.kelvrapkg"}, {}, "Presets.kelvrapkg"},
        {"first factory file by name",
         {"Zeta Factory.kelvrapkg", "Alpha Factory.kelvrapkg", "Mid Factory.kelvrapkg"},
         {},
         "Alpha Factory.kelvrapkg"},
        {"Factory anywhere in the name", {"OldFactoryPresets.kelvrapkg"}, {}, "OldFactoryPresets.kelvrapkg"},
        {"other names and extensions are not taken",
         {"Extra.kelvrapkg"},
         {"Factory.txt", "Factory.kelvrapkg.bak"},
         ""},
        {"the match ignores letter case, as folder scans do",
         {"old factory.KELVRAPKG"},
         {},
         "old factory.KELVRAPKG"},
        {"nothing installed", {}, {}, ""},
    };

    for (const auto& c : cases)
    {
        // A tree for each case keeps the packages of one from being found in the next.
        TempFolder caseTree;
        const auto folder = caseTree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2/Presets");
        folder.createDirectory();

        // The preset carries the file's name without extension, so the list of the factory source
        // shows which package was opened.
        for (auto* file : c.packages)
            writePackage (
                folder.getChildFile (file),
                {{juce::File::createFileWithoutCheckingPath (file).getFileNameWithoutExtension(), 3}});

        for (auto* file : c.otherFiles)
            folder.getChildFile (file).replaceWithText ("x");

        // A folder of a matching name is not a package.
        folder.getChildFile ("A Factory.kelvrapkg").createDirectory();

        auto instance = Instance::start (caseTree.folder);
        const juce::String chosen (c.chosen);

        if (chosen.isEmpty())
        {
            // Without a package there is no source at all, which differs from a package that
            // cannot be used: that one gives a source with an empty list.
            EXPECT_EQ (instance.factory(), nullptr) << c.what;
            EXPECT_EQ (instance.plugin->findFactoryPackageFile(), juce::File()) << c.what;
            continue;
        }

        EXPECT_EQ (instance.plugin->findFactoryPackageFile(), folder.getChildFile (chosen)) << c.what;
        ASSERT_NE (instance.factory(), nullptr) << c.what;
        EXPECT_EQ (instance.factory()->name, "Factory");
        EXPECT_EQ (names (instance.factory()),
                   juce::StringArray (
                       juce::File::createFileWithoutCheckingPath (chosen).getFileNameWithoutExtension()))
            << c.what;
    }
}

TEST_F (PluginSources, TheFactorySourceLoadsEveryEntryAndRefusesWrites)
{
    const auto package = sharedPresets().getChildFile ("Presets.kelvrapkg");
    const std::vector<std::pair<juce::String, int>> presets{
        {"Alpha", 1}, {"Bravo", 2}, {"Charlie", 3}, {"Delta", 4}};
    // The extra entries are a preset name with unusable content, an entry without the preset
    // extension and a preset inside a folder. Only the first of them is to be listed.
    writePackage (package, presets, testPrivateKey,
                  {entry ("Broken.skprs2", "not a preset"), entry (".filter", "<Filter/>"),
                   entry ("Sub/Nested.skprs2", "x")});

    // The whole file is kept to show at the end that no refused write has changed a byte of it.
    juce::MemoryBlock packageBefore;
    package.loadFileAsData (packageBefore);

    // A real preset, so that the refused import below is owed to the source and not to the file.
    writeUserPreset ("Outside", 9);
    const auto outside = userFolder().getChildFile ("Outside.skprs2");

    auto instance = Instance::start (tree.folder);
    auto* factory = instance.factory();
    ASSERT_NE (factory, nullptr);
    EXPECT_TRUE (factory->readOnly);
    EXPECT_TRUE (factory->userTagging);
    EXPECT_TRUE (factory->userAttributes);
    // Broken is listed because an item is known by its entry's name; its content is looked at only
    // when it is loaded.
    EXPECT_EQ (names (factory), juce::StringArray ({"Alpha", "Bravo", "Charlie", "Delta", "Broken"}));

    std::vector<int> changed;
    instance.plugin->contentChangedCallback = [&changed] (int type) { changed.push_back (type); };

    for (const auto& [name, seed] : presets)
    {
        ASSERT_TRUE (instance.plugin->loadContentItem (name, 0)) << name;
        // The expected text is read through the source itself, so this covers reading an item as
        // well as loading it.
        expectValuesOf (instance, factory->readItemText (name), name);
    }

    runMessageLoop();
    EXPECT_EQ (changed.size(), 1u) << "one notification however many loads came before";

    // The entry that does not parse changes nothing.
    changed.clear();
    EXPECT_FALSE (instance.plugin->loadContentItem ("Broken", 0));
    runMessageLoop();
    EXPECT_TRUE (changed.empty());
    // Delta was the last preset loaded in the loop, so it must still be the current one, with its
    // values, name and info.
    expectValuesOf (instance, factory->readItemText ("Delta"), "Delta");

    EXPECT_FALSE (factory->saveItem ("Alpha"));
    EXPECT_FALSE (factory->saveItem ("New"));
    EXPECT_TRUE (factory->importFile (outside).isEmpty());
    EXPECT_FALSE (factory->renameItem ("Alpha", "Other"));
    EXPECT_FALSE (factory->removeItem ("Alpha"));
    EXPECT_FALSE (factory->setItemAuthor ("Alpha", "Someone"));
    EXPECT_FALSE (factory->setItemDescription ("Alpha", "Text"));

    juce::MemoryBlock packageAfter;
    package.loadFileAsData (packageAfter);
    EXPECT_EQ (packageAfter, packageBefore);
    // The list in memory must not have changed either; the bytes alone would not show an item
    // renamed or removed only there.
    EXPECT_EQ (names (factory), juce::StringArray ({"Alpha", "Bravo", "Charlie", "Delta", "Broken"}));
}

TEST_F (PluginSources, FactoryTagsAndFavouritesLiveInTheirSideFiles)
{
    const auto package = sharedPresets().getChildFile ("Presets.kelvrapkg");
    writePackage (package, {{"Alpha", 1}, {"Bravo", 2}});
    // The package is read-only, so what the user adds to its items has to be stored elsewhere.
    const auto tagging = settingsFolder().getChildFile ("Factory.tagging");
    const auto favourites = settingsFolder().getChildFile ("Factory.favorites");

    {
        auto instance = Instance::start (tree.folder);
        auto* factory = instance.factory();
        ASSERT_NE (factory, nullptr);
        // Bravo was made with seed 2, so Factory and Seed 2 are already in the preset and Gritty
        // is the only tag the user adds.
        ASSERT_TRUE (factory->setItemTags ("Bravo", {"Factory", "Seed 2", "Gritty"}));
        factory->setFavourite (*factory->findItem ("Alpha"), true);
        // Lets the updates started by both changes run while the instance still exists.
        runMessageLoop();
    }

    ASSERT_TRUE (tagging.existsAsFile());
    ASSERT_TRUE (favourites.existsAsFile());

    auto taggingXml = juce::parseXML (tagging);
    ASSERT_NE (taggingXml, nullptr);
    EXPECT_EQ (taggingXml->getTagName(), "UserTagging");
    // Alpha has only its built-in tags and therefore no element here.
    ASSERT_EQ (taggingXml->getNumChildElements(), 1);
    EXPECT_EQ (taggingXml->getChildElement (0)->getStringAttribute ("name"), "Bravo");
    EXPECT_EQ (taggingXml->getChildElement (0)->getStringAttribute ("tags"), "Gritty")
        << "built-in tags are not stored";

    auto favouritesXml = juce::parseXML (favourites);
    ASSERT_NE (favouritesXml, nullptr);
    EXPECT_EQ (favouritesXml->getStringAttribute ("name"), "favorites");
    ASSERT_EQ (favouritesXml->getNumChildElements(), 1);
    EXPECT_EQ (favouritesXml->getChildElement (0)->getStringAttribute ("name"), "Alpha");

    EXPECT_FALSE (settingsFolder().getChildFile ("User.tagging").exists())
        << "the user source keeps tags in its files";

    // A fresh instance knows the marks only from the side files, so this checks the reading half.
    auto instance = Instance::start (tree.folder);
    auto* factory = instance.factory();
    ASSERT_NE (factory, nullptr);
    EXPECT_TRUE (factory->findItem ("Alpha")->favourite);
    EXPECT_FALSE (factory->findItem ("Bravo")->favourite);
    EXPECT_TRUE (factory->findItem ("Bravo")->tags.contains ("Gritty"));
    EXPECT_TRUE (factory->getAllTags().contains ("Gritty"));
}

TEST_F (PluginSources, APackageFailingItsSignatureListsNothingAndKeepsTheSideFiles)
{
    const auto package = sharedPresets().getChildFile ("Presets.kelvrapkg");
    writePackage (package, {{"Alpha", 1}, {"Bravo", 2}});
    const auto tagging = settingsFolder().getChildFile ("Factory.tagging");
    const auto favourites = settingsFolder().getChildFile ("Factory.favorites");

    {
        // This first run with a good package creates the side files that the second must leave
        // alone.
        auto instance = Instance::start (tree.folder);
        ASSERT_TRUE (instance.factory()->setItemTags ("Alpha", {"Mine"}));
        instance.factory()->setFavourite (*instance.factory()->findItem ("Bravo"), true);
        runMessageLoop();
    }

    const auto taggingBefore = tagging.loadFileAsString();
    const auto favouritesBefore = favourites.loadFileAsString();
    // Both files must hold something of the user's first; two empty texts would compare equal and
    // prove nothing.
    ASSERT_TRUE (taggingBefore.contains ("Mine"));
    ASSERT_TRUE (favouritesBefore.contains ("Bravo"));

    // The same entries signed with another key.
    writePackage (package, {{"Alpha", 1}, {"Bravo", 2}}, otherPrivateKey);

    {
        auto instance = Instance::start (tree.folder);
        auto* factory = instance.factory();
        ASSERT_NE (factory, nullptr) << "the file exists, so the source does";
        EXPECT_TRUE (factory->getItemNames().isEmpty());
        EXPECT_EQ (instance.plugin->findContentItem ("Alpha", 0), nullptr);

        // The name is compared with itself before and after, so the test does not depend on what a
        // new instance is called.
        const auto nameBefore = instance.plugin->getCurrentPresetName (0);
        EXPECT_FALSE (instance.plugin->loadContentItem ("Alpha", 0));
        EXPECT_EQ (instance.plugin->getCurrentPresetName (0), nameBefore);

        // A forced reading that finds no items is the moment when marks without an item could be
        // thrown away and the files written again.
        factory->refresh (true);
        runMessageLoop();
    }

    // Checked after the instance is gone, so anything written while it was closing is covered too.
    EXPECT_EQ (tagging.loadFileAsString(), taggingBefore);
    EXPECT_EQ (favourites.loadFileAsString(), favouritesBefore);
}

TEST_F (PluginSources, PinsTravelInTheStateChunk)
{
    writeUserPreset ("Warm", 1);
    writeUserPreset ("Crunch", 2);
    writePackage (sharedPresets().getChildFile ("Presets.kelvrapkg"), {{"Alpha", 1}, {"Bravo", 2}});

    juce::MemoryBlock chunk;
    {
        auto instance = Instance::start (tree.folder);
        // One item is pinned in each source, and the other one stays unpinned as the counterpart
        // for the checks after loading.
        instance.user()->setPinned (*instance.user()->findItem ("Crunch"), true);
        instance.factory()->setPinned (*instance.factory()->findItem ("Bravo"), true);

        // Written at once, before the pins' own asynchronous update has run.
        auto state = instance.plugin->createStateXml (false);
        EXPECT_EQ (pinnedIn (*state, "User"), juce::StringArray ("Crunch"));
        EXPECT_EQ (pinnedIn (*state, "Factory"), juce::StringArray ("Bravo"));

        // The rest of the editor's element is kept as the embedded state has it.
        auto embedded = juce::parseXML (juce::String::fromUTF8 (instance.plugin->getDefaultStateData(),
                                                                instance.plugin->getDefaultStateSize()));
        auto* editor = state->getChildByName ("Editor");
        ASSERT_NE (editor, nullptr);
        auto* embeddedEditor = embedded->getChildByName ("Editor");
        // Writing the pins must change only their own part of the editor's element, so these
        // neighbours have to equal the embedded state's.
        for (auto* part : {"Skin", "Preset"})
            EXPECT_TRUE (
                editor->getChildByName (part)->isEquivalentTo (embeddedEditor->getChildByName (part), false))
                << part;
        auto* browser = editor->getChildByName ("Browsers")->getChildByName ("ContentBrowser");
        EXPECT_EQ (browser->getStringAttribute ("leftPane"), "200");
        EXPECT_EQ (browser->getChildByName ("SourcesManager")->getStringAttribute ("activeSources"),
                   "Factory;User");
        EXPECT_NE (browser->getChildByName ("FiltersEditor"), nullptr);
        // One element for each source, User and Factory: pins go into the existing elements
        // instead of adding further ones.
        EXPECT_EQ (
            browser->getChildByName ("SourcesManager")->getChildByName ("Sources")->getNumChildElements(), 2);

        runMessageLoop();
        instance.processor->getStateInformation (chunk);
    }

    auto instance = Instance::start (tree.folder);
    // Finding the item has also read the folder, so the state set next meets a source that already
    // knows its items, unlike in the test where the pins had to wait.
    EXPECT_FALSE (instance.user()->findItem ("Crunch")->pinned) << "pins do not live in a side file";

    instance.processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    // On the message thread the pins are in force as soon as the call returns, with no run of the
    // loop in between.
    EXPECT_TRUE (instance.user()->findItem ("Crunch")->pinned);
    EXPECT_FALSE (instance.user()->findItem ("Warm")->pinned);
    EXPECT_TRUE (instance.factory()->findItem ("Bravo")->pinned);
    EXPECT_FALSE (instance.factory()->findItem ("Alpha")->pinned);

    // Unpinning reaches the next chunk.
    instance.user()->setPinned (*instance.user()->findItem ("Crunch"), false);
    runMessageLoop();
    juce::MemoryBlock next;
    instance.processor->getStateInformation (next);
    auto state = juce::AudioProcessor::getXmlFromBinary (next.getData(), (int)next.getSize());
    ASSERT_NE (state, nullptr);
    // The factory's pin checked next shows that only the one mark was taken out and the restored
    // ones are written again.
    EXPECT_TRUE (pinnedIn (*state, "User").isEmpty());
    EXPECT_EQ (pinnedIn (*state, "Factory"), juce::StringArray ("Bravo"));
}

TEST_F (PluginSources, PinsSetFromAnotherThreadReachTheSourcesOnTheMessageThread)
{
    writeUserPreset ("Warm", 1);
    writeUserPreset ("Crunch", 2);

    juce::MemoryBlock chunk;
    {
        auto instance = Instance::start (tree.folder);
        instance.user()->setPinned (*instance.user()->findItem ("Warm"), true);
        // Taken without running the message loop: the state asks for the pins as they are now.
        instance.processor->getStateInformation (chunk);
    }

    auto instance = Instance::start (tree.folder);
    juce::StringArray pinsWrittenMeanwhile;

    // Plays a host that restores and saves a project from a thread of its own. The message loop
    // does not run meanwhile, so whatever is left for the message thread is still waiting after
    // the join.
    std::thread host (
        [&]
        {
            instance.processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
            auto state = instance.plugin->createStateXml (false);
            pinsWrittenMeanwhile = pinnedIn (*state, "User");
        });
    // Joining first means the list filled by the thread can be read here without a lock.
    host.join();

    EXPECT_EQ (pinsWrittenMeanwhile, juce::StringArray ("Warm")) << "the state read is what is written back";
    EXPECT_FALSE (instance.user()->findItem ("Warm")->pinned) << "not touched from the host's thread";

    // Now the waiting update runs on this thread and puts the pins on the items.
    runMessageLoop();
    EXPECT_TRUE (instance.user()->findItem ("Warm")->pinned);
    EXPECT_EQ (pinnedIn (*instance.plugin->createStateXml (false), "User"), juce::StringArray ("Warm"));
}

TEST_F (PluginSources, PinsFindAPlaceInAStateWithoutEditorElement)
{
    writeUserPreset ("Warm", 1);

    // Without the embedded state the editor's element holds only what the editor writes, and a
    // browser that was never made writes nothing.
    auto instance = Instance::start<KeyedBareSkorvath> (tree.folder);
    {
        auto bare = instance.plugin->createStateXml (false);
        auto* editor = bare->getChildByName ("Editor");
        ASSERT_NE (editor, nullptr);
        // The Browsers element itself is expected even here; only the browser's own element is
        // absent.
        EXPECT_EQ (editor->getChildByName ("Browsers")->getChildByName ("ContentBrowser"), nullptr);
        EXPECT_TRUE (pinnedIn (*bare, "User").isEmpty()) << "no pins, nothing added";
    }

    instance.user()->setPinned (*instance.user()->findItem ("Warm"), true);
    auto state = instance.plugin->createStateXml (false);
    // With a pin to keep, the missing elements down to the source are made, though there is still
    // no browser.
    EXPECT_EQ (pinnedIn (*state, "User"), juce::StringArray ("Warm"));

    auto* editor = state->getChildByName ("Editor");
    ASSERT_NE (editor, nullptr);
    auto* browser = editor->getChildByName ("Browsers")->getChildByName ("ContentBrowser");
    EXPECT_EQ (browser->getStringAttribute ("name"), "Presets");
    auto* manager = browser->getChildByName ("SourcesManager");
    EXPECT_EQ (manager->getStringAttribute ("activeSources"), "User")
        << "a browser reading it keeps the source on";

    juce::MemoryBlock chunk;
    // Puts the XML into the binary form in which a host hands a state back, so that
    // setStateInformation() can read it.
    juce::AudioProcessor::copyXmlToBinary (*state, chunk);
    auto other = Instance::start<KeyedBareSkorvath> (tree.folder);
    other.processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    // A second bare instance has no embedded state to help it, so the pin can come only from the
    // elements made above.
    EXPECT_TRUE (other.user()->findItem ("Warm")->pinned);
}

TEST_F (PluginSources, ASecondInstanceDoesNotUndoTheFirstsFavourites)
{
    writeUserPreset ("Warm", 1);
    writeUserPreset ("Crunch", 2);
    writePackage (sharedPresets().getChildFile ("Presets.kelvrapkg"), {{"Alpha", 1}, {"Bravo", 2}});

    for (const auto* sourceName : {"User", "Factory"})
    {
        SCOPED_TRACE (sourceName);
        const auto favourites = settingsFolder().getChildFile (juce::String (sourceName) + ".favorites");
        // Each round begins without marks of its source, so those found later were made in this
        // round.
        favourites.deleteFile();

        auto sourceOf = [sourceName] (const Instance& instance)
        { return juce::String (sourceName) == "User" ? instance.user() : instance.factory(); };

        auto first = Instance::start (tree.folder);
        // Both start before any mark exists, so the second holds an outdated view once the first
        // has set one.
        auto second = Instance::start (tree.folder);
        // The names are taken from the list to fit either source: Crunch and Warm for the user's,
        // Alpha and Bravo for the factory's.
        auto firstName = sourceOf (first)->getItemNames()[0];
        auto secondName = sourceOf (first)->getItemNames()[1];

        sourceOf (first)->setFavourite (*sourceOf (first)->findItem (firstName), true);
        runMessageLoop();
        ASSERT_TRUE (favourites.loadFileAsString().contains (firstName));

        // The second instance never saw the mark; going away it must not drop it.
        second = {};
        EXPECT_TRUE (favourites.loadFileAsString().contains (firstName));

        // A third one adds its own mark beside the first's.
        auto third = Instance::start (tree.folder);
        // Having started after the first mark was written, the third instance must read it from
        // the file.
        EXPECT_TRUE (sourceOf (third)->findItem (firstName)->favourite);
        sourceOf (third)->setFavourite (*sourceOf (third)->findItem (secondName), true);
        runMessageLoop();

        // Assigning an empty Instance destroys the plug-in right here. The first goes before the
        // third, so an instance that did not make the second mark closes while that mark is in the
        // file.
        first = {};
        third = {};
        // Read only after all the instances are gone, so the last word of each is in the text.
        const auto text = favourites.loadFileAsString();
        EXPECT_TRUE (text.contains (firstName));
        EXPECT_TRUE (text.contains (secondName));
    }
}

TEST_F (PluginSources, TheBuiltFactoryPackageListsAndLoadsEveryPreset)
{
#ifndef SKORVATH_BUILT_FACTORY_PACKAGE
    GTEST_SKIP() << "this build has no factory presets";
#else
    const juce::File built (SKORVATH_BUILT_FACTORY_PACKAGE);
    ASSERT_TRUE (built.existsAsFile());
    sharedPresets().createDirectory();
    ASSERT_TRUE (built.copyFileTo (sharedPresets().getChildFile ("Presets.kelvrapkg")));

    // Opened with the key built into the plug-in.
    auto instance = Instance::start<TestSkorvath> (tree.folder);
    auto* factory = instance.factory();
    ASSERT_NE (factory, nullptr);

    // The package is also opened directly, which gives a list to compare with that does not come
    // from the source under test.
    const Package package (built);
    ASSERT_TRUE (package.isValid());
    juce::StringArray expected;
    // Only entries at the root count as items. Cutting at the last dot keeps dots inside a name:
    // A.B.skprs2 becomes A.B.
    for (const auto& entryName : package.findEntries ("*.skprs2", false, 0))
        if (!entryName.containsChar ('/'))
            expected.add (entryName.upToLastOccurrenceOf (".", false, false));

    // Compared as lists, so the order of the package counts as well as the names.
    EXPECT_EQ (factory->getItemNames(), expected);
    // The plug-in refers to this preset by name, so a package built without it would leave that
    // name pointing at nothing.
    EXPECT_TRUE (expected.contains (instance.plugin->getBypassPresetName()));

    for (const auto& name : expected)
    {
        ASSERT_TRUE (instance.plugin->loadContentItem (name, 0)) << name;
        expectValuesOf (instance, factory->readItemText (name), name);
    }

    EXPECT_FALSE (factory->saveItem (expected[0]));
    EXPECT_FALSE (factory->renameItem (expected[0], "Other"));
    EXPECT_FALSE (factory->removeItem (expected[0]));
#endif
}
