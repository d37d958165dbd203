// Every file an instance reads at its start, each replaced by a named pipe, a link to one or
// a link to /dev/zero: the instance starts as it would without the file, at once, and
// says what it could not read where it says anything.

#include "content/FileReplacement.h"
#include "content/PackageContent.h"
#include "content/PackageTestKeys.h"
#include "plugin/PluginFixtures.h"
#include "support/SpecialFiles.h"
#include "support/TimeLimit.h"

using namespace plugintest;

namespace
{
class KeyedSkorvath : public TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;
    juce::String getFactoryPackagePublicKey() const override { return testPublicKey; }
};

// Where an instance in the tree looks for its files, asked of one that was started there
// before any of them existed.
struct InstanceFiles
{
    explicit InstanceFiles (const juce::File& tree)
    {
        // A branch other than the release one also reads the developer key file.
        KeyedSkorvath* plugin = nullptr;
        auto processor = makeProcessor<KeyedSkorvath> (plugin, tree, "develop");
        settings = plugin->getSettingsFile();
        userPresets = plugin->getUserContentFolder (0);
        sideFiles = plugin->getContentSettingsFolder (0);
        developerKey = plugin->getFolderByAlias ("UserData").getChildFile ("superpowers");
        factory = plugin->getFolderByAlias ("AppData").getChildFile ("Presets/Presets.kelvrapkg");
    }

    juce::Array<juce::File> all() const
    {
        return {settings,
                userPresets.getChildFile ("Pipe.skprs2"),
                sideFiles.getChildFile ("User.favorites"),
                sideFiles.getChildFile ("Factory.tagging"),
                sideFiles.getChildFile ("Factory.favorites"),
                sideFiles.getChildFile ("User.filter"),
                developerKey,
                factory};
    }

    juce::File settings, userPresets, sideFiles, developerKey, factory;
};
} // namespace

TEST (OutsideFiles, AnInstanceStartsWhateverStandsInPlaceOfItsFiles)
{
    for (const auto kind : specialfiles::allKinds)
    {
        SCOPED_TRACE (specialfiles::describe (kind));
        TempFolder tree;
        const InstanceFiles files (tree.folder);
        files.factory.getParentDirectory().createDirectory();

        for (const auto& file : files.all())
            ASSERT_TRUE (specialfiles::make (kind, file)) << file.getFullPathName();

        KeyedSkorvath* plugin = nullptr;
        std::unique_ptr<PluginAudioProcessor> processor;
        {
            ScopedTimeLimit limit (std::string ("an instance whose files are ") +
                                   specialfiles::describe (kind));
            processor = makeProcessor<KeyedSkorvath> (plugin, tree.folder, "develop");
        }

        // It started from its own defaults, with no developer mode and no factory presets.
        EXPECT_EQ (plugin->parameterManager->getParameterByName ("Dynamics")->getDisplayText(), "28%");
        EXPECT_FALSE (plugin->isDeveloperMode());
        auto* factory = dynamic_cast<PackageContent*> (plugin->getFactoryContentSource (0));
        ASSERT_NE (factory, nullptr);
        EXPECT_FALSE (factory->getPackage().isValid());
        EXPECT_TRUE (factory->getPackage().getOpenError().endsWith ("not a regular file"))
            << factory->getPackage().getOpenError();

        // The pipe in the user's folder is listed by its name and loads nothing.
        auto* user = plugin->getUserContentSource (0);
        ASSERT_NE (user, nullptr);
        ASSERT_EQ (user->getItems().size(), 1);
        {
            ScopedTimeLimit limit ("loading the item");
            EXPECT_FALSE (plugin->loadContentItem ("Pipe", 0));
            EXPECT_TRUE (user->readItemText ("Pipe").isEmpty());
            EXPECT_EQ (user->exportItem ("Pipe", tree.folder.getChildFile ("export")), juce::File());
        }

        // A controller map read from one changes nothing.
        {
            ScopedTimeLimit limit ("the controller map");
            const auto map = tree.folder.getChildFile ("map.skccmap");
            ASSERT_TRUE (specialfiles::make (kind, map));
            EXPECT_FALSE (plugin->midiCcMap.loadFile (map));
        }
    }
}

// A killed save leaves its temporary file beside the file it was writing; the next
// instance removes its own and nothing else.
TEST (OutsideFiles, TheNextInstanceRemovesWhatKilledSavesLeft)
{
    TempFolder tree;
    const InstanceFiles files (tree.folder);

    const auto leftOver = [] (const juce::File& folder, const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("cut off"));
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));
        return file;
    };

    const juce::File stale[] = {
        leftOver (files.userPresets, ".My Sound_temp3f2a91c0.skprs2"),
        leftOver (files.settings.getParentDirectory(), ".Skorvath 2_temp1b.ini"),
        leftOver (files.sideFiles, ".User_temp77aa.favorites"),
        leftOver (files.sideFiles, ".Factory_tempc0de.tagging"),
        leftOver (files.sideFiles, ".User_temp9e.filter"),
    };
    const juce::File kept[] = {
        leftOver (files.userPresets, "My Sound.skprs2"),
        leftOver (files.userPresets, ".My Sound_notes.skprs2"),
        leftOver (files.userPresets, ".Drums_temp3f2a91c0.wav"),
        leftOver (files.settings.getParentDirectory(), ".Skorvath 2_temp1b.txt"),
    };

    KeyedSkorvath* plugin = nullptr;
    const auto processor = makeProcessor<KeyedSkorvath> (plugin, tree.folder);

    // A new instance does not list the user's presets until they are needed (its cost does not
    // grow with the library), and clears that folder the first time it does.
    for (const auto& file : stale)
        EXPECT_EQ (file.exists(), file.getParentDirectory() == files.userPresets) << file.getFileName();

    auto* user = plugin->getUserContentSource (0);
    ASSERT_NE (user, nullptr);
    EXPECT_EQ (user->getItems().size(), 1);

    for (const auto& file : stale)
        EXPECT_FALSE (file.exists()) << file.getFileName();
    for (const auto& file : kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName();
}
