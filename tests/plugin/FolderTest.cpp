/*
 * Tests where the plug-in puts its folders and when developer mode turns on. Each test starts a
 * plug-in over its own temporary tree, with user and shared data below "user" and "shared", and
 * checks both the returned paths and what exists on disk. Start-up picks the folders and opens the
 * developer log, so whatever steers those choices has to be in place before initialise, while the
 * key file still counts when it is written later. Links, pipes and environment variables are set
 * up with POSIX calls.
 */
#include "PluginFixtures.h"

#include <future>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace plugintest;

namespace
{
// Returns the plug-in already initialised, since the aliases are registered by then. The caller
// owns it, and resetting the pointer ends the instance, which the temporary folder test uses to
// trigger the clean-up.
std::unique_ptr<TestSkorvath> startPlugin (const juce::File& base, const juce::String& branch = "master")
{
    auto plugin = std::make_unique<TestSkorvath> (base, branch);
    plugin->initialise();
    return plugin;
}
} // namespace

TEST (BasePluginFolders, AliasesAndFolders)
{
    TempFolder tree;
    auto plugin = startPlugin (tree.folder);

    const auto user = tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2");
    const auto shared = tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2");

    EXPECT_EQ (plugin->getFolderByAlias ("UserData"), user);
    EXPECT_EQ (plugin->getFolderByAlias ("AppData"), shared);
    EXPECT_EQ (plugin->getFolderByAlias ("UserStore"), user.getChildFile ("UserStore"));
    EXPECT_TRUE (user.isDirectory());
    EXPECT_TRUE (user.getChildFile ("UserStore").isDirectory());
    EXPECT_FALSE (shared.exists()) << "the shared folder is never created";

    EXPECT_EQ (plugin->getFolderByAlias ("userdata"), juce::File()) << "aliases compare exactly";
    EXPECT_FALSE (plugin->aliasExists ("Nothing"));

    // A second registration keeps the first folder.
    EXPECT_FALSE (plugin->registerFolderAlias ("UserData", tree.folder.getChildFile ("other"), true));
    EXPECT_EQ (plugin->getFolderByAlias ("UserData"), user);
    // The refused call asked for the folder to be made, yet nothing is created, so a taken alias
    // must be turned down before any work on disk.
    EXPECT_FALSE (tree.folder.getChildFile ("other").exists());

    EXPECT_TRUE (plugin->registerFolderAlias ("Extra", tree.folder.getChildFile ("extra"), false));
    EXPECT_FALSE (tree.folder.getChildFile ("extra").exists());
}

// Sub-folders named after the build id, when present at start-up, replace the plain folders for
// both aliases, and UserStore moves along because it lies below the user folder.
TEST (BasePluginFolders, BuildIdSubFolderTakesOver)
{
    TempFolder tree;
    const auto user = tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2");
    const auto shared = tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2");
    user.getChildFile ("698C5A4").createDirectory();
    shared.getChildFile ("698C5A4").createDirectory();

    auto plugin = startPlugin (tree.folder);

    EXPECT_EQ (plugin->getFolderByAlias ("UserData"), user.getChildFile ("698C5A4"));
    EXPECT_EQ (plugin->getFolderByAlias ("AppData"), shared.getChildFile ("698C5A4"));
    EXPECT_EQ (plugin->getFolderByAlias ("UserStore"), user.getChildFile ("698C5A4/UserStore"));
}

// The check asks for a directory. With a plain existence check the file would become UserData and
// nothing could be stored below it.
TEST (BasePluginFolders, BuildIdMustBeAFolder)
{
    TempFolder tree;
    const auto user = tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2");
    user.createDirectory();
    user.getChildFile ("698C5A4").create(); // a file, not a folder

    auto plugin = startPlugin (tree.folder);
    EXPECT_EQ (plugin->getFolderByAlias ("UserData"), user);
}

TEST (BasePluginFolders, PrivateTempFolderPerInstance)
{
    TempFolder tree;
    auto first = startPlugin (tree.folder);
    auto second = startPlugin (tree.folder);

    const auto a = first->getTempFolder();
    const auto b = second->getTempFolder();

    ASSERT_TRUE (a.isDirectory());
    ASSERT_TRUE (b.isDirectory());
    EXPECT_NE (a, b);
    // Works out the expected root the way the plug-in must: the runtime folder if the variable
    // names an existing directory, otherwise the system's temporary folder. The test thus holds on
    // machines with and without the variable.
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    const auto root = runtime.isNotEmpty() && juce::File (runtime).isDirectory()
                          ? juce::File (runtime)
                          : juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_EQ (a.getParentDirectory(), root.getChildFile ("Kelvra Group/Skorvath 2"));
    EXPECT_EQ (a.getFileName().length(), 32);
    EXPECT_TRUE (a.getFileName().containsOnly ("0123456789abcdef"));

    struct stat info
    {
    };
    ASSERT_EQ (::stat (a.getFullPathName().toRawUTF8(), &info), 0);
    // The mask strips the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // What a link points to outside the folder survives the clean-up.
    const auto outside = tree.folder.getChildFile ("outside");
    outside.createDirectory();
    outside.getChildFile ("keep.txt").replaceWithText ("keep");
    a.getChildFile ("export.txt").replaceWithText ("x");
    // The link sits in the private folder and points outside, so a clean-up that followed it would
    // delete keep.txt.
    ASSERT_TRUE (outside.createSymbolicLink (a.getChildFile ("link"), true));

    first.reset();
    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (b.isDirectory()) << "the other instance keeps its folder";

    second.reset();
    EXPECT_FALSE (b.exists());
}

// The key file must hold the digest text exactly: a trailing line feed or upper-case letters turn
// it down, and on master even the right text has no effect.
TEST (BasePluginDeveloperMode, KeyFileAndBranch)
{
    const auto digest = BasePlugin::getDeveloperKeyDigest();

    if (digest.isEmpty())
        GTEST_SKIP() << "this build sets no developer key";

    ASSERT_EQ (
        digest,
        juce::MD5 (juce::String ("Quick amber lynx vaults across nine dim ridges").toUTF8()).toHexString());

    struct Case
    {
        const char* branch;
        bool hasKey;
        juce::String keyText;
        bool expected;
    };

    const Case cases[] = {
        {"develop", false, {}, false},           {"develop", true, digest, true},
        {"develop", true, digest + "\n", false}, {"develop", true, digest.toUpperCase(), false},
        {"master", true, digest, false},
    };

    for (const auto& c : cases)
    {
        TempFolder tree;
        ScopedUserFolders folders (tree.folder);
        auto plugin = std::make_unique<TestSkorvath> (tree.folder, c.branch);
        plugin->initialise();

        // Written after initialise, which registers the alias the path comes from. The mode still
        // turns on, so the answer is not fixed at start-up. The explicit "\n" keeps JUCE from
        // writing the added line feed as two characters.
        if (c.hasKey)
            plugin->getFolderByAlias ("UserData")
                .getChildFile ("superpowers")
                .replaceWithText (c.keyText, false, false, "\n");

        EXPECT_EQ (plugin->isDeveloperMode(), c.expected) << c.branch << " / " << c.keyText;
    }
}

TEST (BasePluginDeveloperMode, OnlyTheDigestsOwnBytesAreAKey)
{
    const auto digest = BasePlugin::getDeveloperKeyDigest();
    ASSERT_TRUE (digest.isNotEmpty());

    const std::string text = digest.toStdString();
    // Each key starts with the right digest and adds bytes that a text reader could drop or trim:
    // an unfinished UTF-8 sequence, a zero byte that ends a C string, and a long tail of spaces.
    // The comparison therefore has to cover the raw bytes and the length.
    const std::vector<std::string> keys{text + "\xC3", text + std::string (1, '\0'),
                                        text + std::string (4096, ' ')};

    for (const auto& bytes : keys)
    {
        TempFolder tree;
        auto plugin = startPlugin (tree.folder, "develop");
        const auto key = plugin->getFolderByAlias ("UserData").getChildFile ("superpowers");
        ASSERT_TRUE (key.replaceWithData (bytes.data(), bytes.size()));
        EXPECT_FALSE (plugin->isDeveloperMode()) << bytes.size() << " bytes";
    }
}

TEST (BasePluginDeveloperMode, MasterNeverReadsTheKeyFile)
{
    TempFolder tree;
    auto plugin = startPlugin (tree.folder, "master");

    // A pipe blocks whoever opens it for reading until a writer comes.
    const auto key = plugin->getFolderByAlias ("UserData").getChildFile ("superpowers");
    ASSERT_EQ (::mkfifo (key.getFullPathName().toRawUTF8(), 0600), 0);

    // Asks on another thread, because a read of the pipe would hang the test. Half a second
    // without an answer counts as an opened file.
    auto answer = std::async (std::launch::async, [&] { return plugin->isDeveloperMode(); });
    const bool finished = answer.wait_for (std::chrono::milliseconds (500)) == std::future_status::ready;

    if (!finished)
    {
        // Opening the write end releases the blocked reader, and closing it gives an end of file.
        // Without this, answer.get() below would wait forever.
        const int fd = ::open (key.getFullPathName().toRawUTF8(), O_WRONLY);
        ::close (fd);
    }

    EXPECT_TRUE (finished) << "the key file was opened";
    EXPECT_FALSE (answer.get());
}

// The branch and version end the file name: a slash becomes a dash, since it would split the path,
// and an empty version is left out together with its dot.
TEST (BasePluginDeveloperMode, LogFileNamesAndWelcome)
{
    if (BasePlugin::getDeveloperKeyDigest().isEmpty())
        GTEST_SKIP() << "this build sets no developer key";

    struct Case
    {
        const char* branch;
        const char* fullVersion;
        const char* nameEnd;
    };

    const Case cases[] = {
        {"feature/log", "2.3.2", ".feature-log.2.3.2.txt"},
        {"develop", "", ".develop.txt"},
    };

    for (const auto& c : cases)
    {
        TempFolder tree;
        ScopedUserFolders folders (tree.folder);

        // The key must be in place before start-up opens the log.
        const auto user = tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2");
        user.createDirectory();
        user.getChildFile ("superpowers").replaceWithText (BasePlugin::getDeveloperKeyDigest());

        VersionedSkorvath plugin (tree.folder, c.branch, c.fullVersion);
        plugin.initialise();

        auto* logger = plugin.getDeveloperLogger();
        ASSERT_NE (logger, nullptr) << c.branch;
        const auto file = logger->getLogFile();
        EXPECT_EQ (file.getParentDirectory(),
                   tree.folder.getChildFile ("home/.config/Kelvra Group/Skorvath 2"));
        EXPECT_TRUE (file.getFileName().startsWith ("Skorvath 2Log_")) << file.getFileName();
        EXPECT_TRUE (file.getFileName().endsWith (c.nameEnd)) << file.getFileName();
        // The heading inside the log keeps the branch as given, so feature/log still has its slash
        // there.
        EXPECT_TRUE (file.loadFileAsString().contains ("Skorvath 2 (698C5A4 | 2023-02-06 | " +
                                                       juce::String (c.branch) + ")"));
    }
}

TEST (BasePluginDeveloperMode, NoLogOnMaster)
{
    TempFolder tree;
    ScopedUserFolders folders (tree.folder);
    auto plugin = startPlugin (tree.folder, "master");
    EXPECT_EQ (plugin->getDeveloperLogger(), nullptr);
}

namespace
{
// Points XDG_RUNTIME_DIR somewhere for the lifetime of the object.
struct ScopedRuntimeFolder
{
    explicit ScopedRuntimeFolder (const juce::String& path)
        : old (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}))
        , hadOne (::getenv ("XDG_RUNTIME_DIR") != nullptr)
    {
        if (path.isEmpty())
            ::unsetenv ("XDG_RUNTIME_DIR");
        else
            ::setenv ("XDG_RUNTIME_DIR", path.toRawUTF8(), 1);
    }

    ~ScopedRuntimeFolder()
    {
        // The variable belongs to the whole process, so it is put back for later tests. hadOne
        // tells an unset variable from an empty one, which old alone cannot.
        if (hadOne)
            ::setenv ("XDG_RUNTIME_DIR", old.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }

    juce::String old;
    bool hadOne;
};
} // namespace

TEST (BasePluginFolders, TempFolderGoesIntoTheRuntimeFolderAndNeverThroughALink)
{
    TempFolder tree;
    const auto runtime = tree.folder.getChildFile ("runtime");
    runtime.createDirectory();
    const auto elsewhere = tree.folder.getChildFile ("elsewhere");
    elsewhere.createDirectory();

    struct Case
    {
        const char* label;
        const char* planted; // what stands where the maker's folder goes: "" nothing, "link", "file"
        bool made;
    };
    const Case cases[] = {{"runtime folder", "", true},
                          {"maker folder is a link", "link", false},
                          {"maker folder is a file", "file", false}};

    for (const auto& c : cases)
    {
        // Clears what the last case planted. The false keeps the deletion from following the link
        // into elsewhere.
        runtime.deleteRecursively (false);
        runtime.createDirectory();
        const auto maker = runtime.getChildFile ("Kelvra Group");

        if (juce::String (c.planted) == "link")
            ASSERT_TRUE (elsewhere.createSymbolicLink (maker, true));
        else if (juce::String (c.planted) == "file")
            maker.replaceWithText ("x");

        // Declared before the plug-in, so the variable is set before start-up and restored after
        // the plug-in has gone.
        ScopedRuntimeFolder scoped (runtime.getFullPathName());
        auto plugin = startPlugin (tree.folder);
        const auto temp = plugin->getTempFolder();

        if (c.made)
        {
            ASSERT_TRUE (temp.isDirectory()) << c.label;
            EXPECT_EQ (temp.getParentDirectory(), maker.getChildFile ("Skorvath 2")) << c.label;
            struct stat info
            {
            };
            // lstat looks at the entry itself, so a link in place of the folder would not pass
            // with its target's mode.
            ASSERT_EQ (::lstat (temp.getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_EQ (info.st_mode & 0777, 0700u) << c.label;
        }
        else
        {
            EXPECT_EQ (temp, juce::File()) << c.label << ": no folder rather than one behind a link";
        }

        EXPECT_TRUE (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty())
            << c.label << ": nothing was made through the link";
    }

    // without a runtime folder: the system's temporary folder
    ScopedRuntimeFolder none ({});
    auto plugin = startPlugin (tree.folder);
    EXPECT_TRUE (
        plugin->getTempFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
}
