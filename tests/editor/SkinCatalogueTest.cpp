/*
 * Checks how skin packages are found on disk and which one the editor takes as its default. The
 * catalogue tests fill a temporary folder with placeholder files, scan it and compare the
 * resulting keys as text, so package content plays no part in them. The editor tests fill the
 * skins folder through the callback given to Instance and then read the editor's default, pending
 * and current skins. Both groups create their files with the same helper, and each case starts
 * from a fresh folder or instance.
 */
#include "EditorTestSupport.h"

#include "skin/SkinCatalogue.h"

using namespace EditorTest;

namespace
{
// Files of the given paths below a folder ("Dark/1180" is Dark/1180.kelvraskin); any content.
void touch (const juce::File& folder, std::initializer_list<const char*> paths)
{
    for (const auto* path : paths)
    {
        // The extension is appended to the text, so a path is given without it and may contain
        // folders.
        auto file = folder.getChildFile (juce::String (path) + SkinCatalogue::packageExtension);
        // Writing a file does not create missing parents, so "Dark/1180" needs Dark made first.
        // Creating a folder that exists already does no harm.
        file.getParentDirectory().createDirectory();
        // A failed ASSERT leaves only this helper. The calling test carries on and fails later on
        // the missing file.
        ASSERT_TRUE (file.replaceWithText ("x"));
    }
}

// The catalogue's keys as plain strings in its own order, so that one comparison checks content
// and order together and a failure prints readably.
std::vector<std::string> listed (const SkinCatalogue& catalogue)
{
    std::vector<std::string> out;
    for (const auto& key : catalogue.getKeys())
        out.push_back (key.toString().toStdString());
    return out;
}
} // namespace

TEST (SkinCatalogue, ListsPackagesOfTheFolderAndItsSubFoldersInNaturalOrderIgnoringCase)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> files;
        std::vector<std::string> expected;
    };

    // A package directly in the scanned folder has the theme ".", hence "./1180". Natural order
    // compares numbers by value: 990 comes before 1180, although as text "1180" would come first
    // because '1' sorts before '9'.
    const std::vector<Case> cases{
        {"the shipped layout", {"1180", "Dark/1475", "Dark/1180"}, {"./1180", "Dark/1180", "Dark/1475"}},
        {"numbers by value", {"2360", "1180", "1475", "990"}, {"./990", "./1180", "./1475", "./2360"}},
        {"themes ignoring case, the folder itself first",
         {"zeta/1180", "Alpha/1180", "beta/1180", "1180"},
         {"./1180", "Alpha/1180", "beta/1180", "zeta/1180"}},
        {"names ignoring case", {"b", "A", "c"}, {"./A", "./b", "./c"}},
        {"deeper folders and other files are not skins", {"Dark/Deeper/1180", "1180"}, {"./1180"}},
        {"hidden folders count", {".hidden/1180"}, {".hidden/1180"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder temp;
        for (const auto* file : c.files)
            touch (temp.folder, {file});
        // Shares its base name with a skin, so only the extension keeps it out. If it were
        // accepted, an additional entry would break the expected list.
        temp.folder.getChildFile ("1180.txt").replaceWithText ("not a skin");

        SkinCatalogue catalogue;
        catalogue.scan (temp.folder);
        EXPECT_EQ (listed (catalogue), c.expected);
    }
}

TEST (SkinCatalogue, KeysMatchIgnoringCaseAndPathsComeOnlyFromTheCatalogue)
{
    TempFolder temp;
    touch (temp.folder, {"1180", "Dark/1475"});
    temp.folder.getChildFile ("Outside").createDirectory();

    SkinCatalogue catalogue;
    catalogue.scan (temp.folder);

    struct Case
    {
        // The key as a saved state or a caller might spell it, which need not be the catalogue's
        // spelling.
        SkinKey asked;
        const char* matched; // null: not installed
        const char* file;    // relative to the skins folder
    };

    // An empty theme and "." both mean the skins folder itself. "Dark/1180" finds nothing although
    // "./1180" exists, because a match never moves to another theme. Keys with path steps in the
    // theme or the name equal no listed key, so they yield no file.
    const std::vector<Case> cases{
        {{"dark", "1475"}, "Dark/1475", "Dark/1475.kelvraskin"},
        {{"DARK", "1475"}, "Dark/1475", "Dark/1475.kelvraskin"},
        {{"", "1180"}, "./1180", "1180.kelvraskin"},
        {{".", "1180"}, "./1180", "1180.kelvraskin"},
        {{"Dark", "1180"}, nullptr, nullptr},
        {{"Neon", "1180"}, nullptr, nullptr},
        {{"../Outside", "1180"}, nullptr, nullptr},
        {{"Dark/../..", "1475"}, nullptr, nullptr},
        {{".", "../Dark/1475"}, nullptr, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        const auto match = catalogue.match (c.asked);
        const auto file = catalogue.getPackageFile (c.asked);

        if (c.matched == nullptr)
        {
            EXPECT_FALSE (match.has_value());
            EXPECT_EQ (file, juce::File());
            continue;
        }

        // Must stop the test here, because the optional is dereferenced below.
        ASSERT_TRUE (match.has_value());
        EXPECT_EQ (match->toString(), juce::String (c.matched)) << "the catalogue's own spelling";
        EXPECT_EQ (file, temp.folder.getChildFile (c.file));
        // On a case-sensitive file system this fails if the path is built from the asked "DARK"
        // instead of the listed "Dark".
        EXPECT_TRUE (file.existsAsFile()) << "the path is the installed file's, in its own letter case";
    }

    EXPECT_EQ (catalogue.getThemes(), juce::StringArray (".", "Dark"));
    EXPECT_EQ (catalogue.getSkinNames ("Dark"), juce::StringArray ("1475"));
    EXPECT_TRUE (catalogue.getSkinNames ("dark").isEmpty()) << "menus list a theme's names exactly";
}

TEST (SkinCatalogue, AMissingFolderListsNothing)
{
    TempFolder temp;
    SkinCatalogue catalogue;
    // The sub-folder is never created, so the scan meets a path that does not exist and must leave
    // the catalogue empty.
    catalogue.scan (temp.folder.getChildFile ("None"));
    EXPECT_TRUE (catalogue.isEmpty());
    EXPECT_EQ (catalogue.getPackageFile ({".", "1180"}), juce::File());
}

//==============================================================================
TEST (EditorSkins, TheDefaultIsTheReferenceWidthThenThePrototypeThenTheBase)
{
    struct Case
    {
        std::vector<const char*> files;
        const char* expected; // null: none
    };

    // Only packages directly in the skins folder qualify, so "Dark/_prototype_" loses to "_base_"
    // and "Dark/1180" alone gives no default. "1475" is never chosen, even as the only sized skin
    // beside "_base_". The last case shows that the name is matched ignoring case but returned as
    // spelled on disk.
    const std::vector<Case> cases{
        {{"1180", "1475", "_prototype_", "_base_"}, "./1180"},
        {{"1475", "_prototype_", "_base_"}, "./_prototype_"},
        {{"1475", "_base_"}, "./_base_"},
        {{"Dark/_prototype_", "_base_"}, "./_base_"},
        {{"Dark/1180"}, nullptr},
        {{"_PROTOTYPE_"}, "./_PROTOTYPE_"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::StringArray (c.files.data(), (int)c.files.size()).joinIntoString (" "));
        Instance instance (
            [&] (const juce::File& skins)
            {
                for (const auto* file : c.files)
                    touch (skins, {file});
            });
        auto& editor = instance.editor();

        if (c.expected == nullptr)
        {
            // The lack of a default shows as an empty name, and then nothing is requested either.
            EXPECT_EQ (editor.getDefaultSkin().name, "");
            EXPECT_EQ (editor.getPendingSkin().name, "");
            continue;
        }

        EXPECT_EQ (editor.getDefaultSkin().toString(), juce::String (c.expected));
        EXPECT_EQ (editor.getPendingSkin(), editor.getDefaultSkin()) << "the default is requested";
        EXPECT_EQ (editor.getCurrentSkin().name, "") << "nothing loads before a window opens";
        // The packages hold only "x", yet there is no error, because the content is not read until
        // a window opens.
        EXPECT_EQ (editor.getErrorAlert(), nullptr);
    }
}

TEST (EditorSkins, WithoutSkinsTheWindowShowsSkinError)
{
    // The folder exists but is empty, so the error comes from the lack of packages, not of the
    // folder.
    Instance instance ([] (const juce::File& skins) { skins.createDirectory(); });
    auto& editor = instance.editor();

    // The alert exists before any window does. Opening one below only has to show it.
    auto* alert = editor.getErrorAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Skin error");
    EXPECT_EQ (alert->getMessage(), "Plugin skins not found in directory:\n" +
                                        instance.skinsFolder().getFullPathName() +
                                        "\nPlease reinstall to repair.");

    auto& window = instance.open();
    EXPECT_EQ (editor.getRootPanel(), nullptr);
    EXPECT_EQ (editor.getWidth(), BasePluginEditor::defaultWidth);
    EXPECT_EQ (editor.getHeight(), BasePluginEditor::defaultHeight);
    EXPECT_EQ (fronts (editor), std::vector<juce::String>{"Skin error"});
    EXPECT_TRUE (alert->isVisible());

    saveSnapshot (dialogtest::snapshotOf (window), "skin-error");
}
