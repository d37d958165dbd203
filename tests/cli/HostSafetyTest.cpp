#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "HostFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TimeLimit.h"

namespace
{
// The user's folder: a song, an earlier render, a saved state, and links to them.
class HostSafety : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_TRUE (writeWav (file ("song.wav"), makeInput (44100.0, 8820), 44100.0, 24));
        ASSERT_TRUE (writeWav (file ("earlier.wav"), makeInput (44100.0, 4410), 44100.0, 16));
        ASSERT_TRUE (file ("song.state").replaceWithText ("my state"));
        ASSERT_TRUE (file ("sub").createDirectory());
        ASSERT_EQ (symlink ("song.wav", path ("song-link.wav").toRawUTF8()), 0);
        ASSERT_EQ (symlink ("earlier.wav", path ("earlier-link.wav").toRawUTF8()), 0);
        ASSERT_EQ (symlink ("gone.wav", path ("dangling.wav").toRawUTF8()), 0);
        ASSERT_EQ (link (path ("song.wav").toRawUTF8(), path ("song-hard.wav").toRawUTF8()), 0);
    }
};

TEST_F (HostSafety, NothingOfTheUsersIsWrittenOver)
{
    const int usage = 2, failure = 1;
    struct Case
    {
        juce::StringArray args;
        int status;
        juce::String message;
    };

    const Case cases[] = {
        // The output's name forgotten: the one file is not written over.
        {{"render", path ("song.wav")}, usage, "render needs IN and OUT, got only"},
        {{"render", path ("song.wav"), "--preset", "Tube Drive"}, usage, "render needs IN and OUT, got only"},
        {{"render", "song.wav"}, usage, "render needs IN and OUT, got only \"song.wav\""},
        // The output is the input, by its name, another path, a link or a second name.
        {{"render", path ("song.wav"), path ("song.wav")}, usage, "is the input file"},
        {{"render", path ("song.wav"), path ("sub/../song.wav"), "--overwrite"}, usage, "is the input file"},
        {{"render", path ("song.wav"), path ("song-link.wav"), "--overwrite"},
         usage,
         "(the same file by another name)"},
        {{"render", path ("song.wav"), path ("song-hard.wav"), "--overwrite"},
         usage,
         "(the same file by another name)"},
        {{"render", path ("song-link.wav"), path ("song.wav"), "--overwrite"},
         usage,
         "(the same file by another name)"},
        // An existing output, also behind a link, only with --overwrite.
        {{"render", path ("song.wav"), path ("earlier.wav")},
         failure,
         "exists. Add --overwrite to replace it"},
        {{"render", "--test-signal", path ("earlier.wav")}, failure, "exists. Add --overwrite to replace it"},
        {{"render", path ("song.wav"), path ("earlier-link.wav")},
         failure,
         "is a symbolic link to \"" + path ("earlier.wav") + "\", which exists. Add --overwrite to replace"},
        {{"render", path ("song.wav"), path ("dangling.wav"), "--overwrite"},
         failure,
         "which does not exist"},
        {{"state", "save", path ("song.state")}, failure, "exists. Add --overwrite to replace it"},
        // An error found after the output was checked still writes nothing.
        {{"render", path ("song.wav"), path ("earlier.wav"), "--overwrite", "--set", "Dynamics=300%"},
         usage,
         "out of range"},
    };

    const auto before = snapshot();
    ASSERT_EQ (before.size(), 8u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, c.status);
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        EXPECT_TRUE (snapshot() == before) << "a file was changed, added or removed";
    }
    EXPECT_TRUE (file ("earlier-link.wav").isSymbolicLink());
}

TEST_F (HostSafety, OverwriteReplacesTheOutputAndKeepsLinks)
{
    const auto song = snapshot()["song.wav"];

    const auto earlier = snapshot()["earlier.wav"];
    auto run = runHost ({"render", path ("song.wav"), path ("earlier.wav"), "--overwrite"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (snapshot()["earlier.wav"] == earlier);
    EXPECT_GT (readAudio (file ("earlier.wav")).getNumSamples(), 8820) << "the song and the latency's tail";

    // Through a link: the file it names is replaced, the link stays.
    ASSERT_TRUE (writeWav (file ("earlier.wav"), makeInput (44100.0, 4410), 44100.0, 16));
    run = runHost ({"render", path ("song.wav"), path ("earlier-link.wav"), "--overwrite", "--trim-latency"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.out.contains ("(a link to \"" + path ("earlier.wav") + "\")")) << run.out;
    EXPECT_TRUE (file ("earlier-link.wav").isSymbolicLink());
    EXPECT_EQ (file ("earlier-link.wav").getLinkedTarget(), file ("earlier.wav"));
    EXPECT_EQ (readAudio (file ("earlier.wav")).getNumSamples(), 8820);

    // A state is replaced through the atomic writer the same way.
    run = runHost ({"state", "save", path ("song.state"), "--overwrite", "--quiet"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (file ("song.state").loadFileAsString(), "my state");

    EXPECT_TRUE (snapshot()["song.wav"] == song);
    for (const auto& [name, bytes] : snapshot())
        EXPECT_FALSE (juce::File (name).getFileName().startsWithChar ('.')) << name << " was left behind";
}

// A folder no one may write into: immutable, which holds for root too, or else read-only.
struct LockedFolder
{
    explicit LockedFolder (const juce::File& f)
        : folder (f)
    {
        folder.createDirectory();
        const int fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            immutable = ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close (fd);
        if (!immutable)
            chmod (folder.getFullPathName().toRawUTF8(), 0555);
    }

    ~LockedFolder()
    {
        const int fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && immutable && ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl (fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close (fd);
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    // Whether a file can in fact not be made there (root passes a read-only mode).
    bool isLocked() const { return !folder.getChildFile ("probe").create().wasOk(); }

    juce::File folder;
    bool immutable = false;
};

TEST_F (HostSafety, UnwritableFolderIsReportedWithTheSystemsReason)
{
    LockedFolder locked (file ("locked"));
    if (!locked.isLocked())
        GTEST_SKIP() << "this file system lets this user write into every folder";

    for (const juce::StringArray& args :
         {juce::StringArray{"render", path ("song.wav"), path ("locked/out.wav")},
          juce::StringArray{"state", "save", path ("locked/a.state")}})
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = runHost (args);
        EXPECT_EQ (run.exitCode, 1);
        const auto reason = locked.immutable ? "Operation not permitted" : "Permission denied";
        EXPECT_TRUE (run.err.contains ("into the folder \"" + path ("locked") + "\": " + reason + "."))
            << run.err;
        EXPECT_EQ (locked.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

// A render stopped by a signal removes its hidden file and leaves the old output as it was.
TEST_F (HostSafety, InterruptedRenderLeavesTheOutputAsItWas)
{
    // Long enough that the signal always arrives while the render runs.
    ASSERT_TRUE (writeWav (file ("long.wav"), makeInput (48000.0, 48000 * 120), 48000.0, 16));
    const auto before = snapshot();

    for (const int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE (signal);
        HostProcess process (hostArgs ({"render", path ("long.wav"), path ("earlier.wav"), "--overwrite",
                                        "--offline", "--quality", "Ultra", "--block", "64"}),
                             root, home);
        ASSERT_TRUE (process.started());

        // The render has begun once its hidden file is there.
        auto hiddenFiles = [this] { return root.findChildFiles (juce::File::findFiles, false, ".earlier*"); };
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (hiddenFiles().isEmpty() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        ASSERT_FALSE (hiddenFiles().isEmpty()) << "the render never started";

        process.sendSignal (signal);
        const auto run = process.wait();
        EXPECT_EQ (run.signal, signal) << "ends by the signal, as shells expect";
        EXPECT_TRUE (run.err.contains ("Interrupted. \"" + path ("earlier.wav") + "\" is as it was."))
            << run.err;
        EXPECT_TRUE (hiddenFiles().isEmpty());
        EXPECT_TRUE (snapshot() == before);
    }
}
} // namespace

// A disk that takes only part of a file (full, or a size limit, which the program inherits and
// which binds root too): every type of output and a state fail with the reason and keep the
// old file, a new one is never made, and nothing hidden is left.
TEST_F (HostSafety, AFullDiskKeepsEveryOldFile)
{
    const juce::StringArray outputs{"out.wav", "out.aiff", "out.flac", "out.ogg"};
    for (const auto& name : outputs)
        ASSERT_TRUE (file (name).replaceWithText ("my earlier " + name));

    struct Case
    {
        juce::StringArray args;
        juce::String written;
    };
    std::vector<Case> cases;
    for (const auto& name : outputs)
    {
        cases.push_back ({{"render", path ("song.wav"), path ("new-" + name)}, "new-" + name});
        cases.push_back ({{"render", path ("song.wav"), path (name), "--overwrite"}, name});
    }
    cases.push_back ({{"state", "save", path ("new.state")}, "new.state"});
    cases.push_back ({{"state", "save", path ("song.state"), "--overwrite"}, "song.state"});

    const auto before = snapshot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        HostRun run;
        {
            ScopedFileSizeLimit limit (1000);
            ASSERT_TRUE (limit.active);
            run = runHost (c.args);
        }
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.err.contains ("Writing \"" + path (c.written) + "\" failed: ")) << run.err;
        EXPECT_TRUE (snapshot() == before) << "every old file as it was, no new or hidden one";
    }
}

// Saves of a new state started together: one writes it, every other one says it did not.
TEST_F (HostSafety, StateSavesStartedTogetherWriteOneFile)
{
    std::vector<std::unique_ptr<HostProcess>> saves;
    for (int i = 0; i < 6; ++i)
        saves.push_back (
            std::make_unique<HostProcess> (hostArgs ({"state", "save", path ("new.state"), "--set",
                                                      "Dynamics=" + juce::String (10 * i) + "%"}),
                                           root, home));

    int saved = 0;
    for (auto& save : saves)
    {
        const auto run = save->wait();
        if (run.exitCode == 0)
            ++saved;
        else
            EXPECT_TRUE (run.err.contains ("exists") || run.err.contains ("appeared while writing"))
                << run.err;
    }
    EXPECT_EQ (saved, 1);
    EXPECT_TRUE (file ("new.state").existsAsFile());
}

// --overwrite keeps who may read the file, and leaves a read-only one until the user lifts that.
TEST_F (HostSafety, OverwriteKeepsPermissionsAndLeavesReadOnlyFiles)
{
    const auto modeOf = [this] (const juce::String& name)
    {
        struct stat info;
        return ::stat (path (name).toRawUTF8(), &info) == 0 ? (int)(info.st_mode & 07777) : -1;
    };

    for (const juce::StringArray& args :
         {juce::StringArray{"render", path ("song.wav"), path ("earlier.wav"), "--overwrite"},
          juce::StringArray{"state", "save", path ("song.state"), "--overwrite"}})
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto& name = juce::File (args[args.size() - 2]).getFileName();
        ASSERT_EQ (::chmod (path (name).toRawUTF8(), 0600), 0);
        auto run = runHost (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (modeOf (name), 0600) << "private stays private";

        ASSERT_EQ (::chmod (path (name).toRawUTF8(), 0444), 0);
        const auto before = snapshot();
        run = runHost (args);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (
            run.err.contains (path (name) + "\" is read-only, so --overwrite leaves it. Make it writable"))
            << run.err;
        EXPECT_TRUE (snapshot() == before);
        EXPECT_EQ (modeOf (name), 0444);

        ASSERT_EQ (::chmod (path (name).toRawUTF8(), 0644), 0);
        run = runHost (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
    }

    const auto help = runHost ({"help", "render"});
    EXPECT_TRUE (help.out.contains ("hard link")) << help.out;
}

// Every name the file system takes is a name to write: up to 255 bytes.
TEST_F (HostSafety, OutputNamesUpToTheLongestAreWritten)
{
    for (const int bytes : {242, 250, 255})
    {
        SCOPED_TRACE (bytes);
        const auto audio = juce::String::repeatedString ("a", bytes - 4) + ".wav";
        const auto state = juce::String::repeatedString ("s", bytes - 6) + ".state";
        auto run = runHost ({"render", "--test-signal", path (audio), "--quiet"});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (file (audio).existsAsFile());
        run = runHost ({"state", "save", path (state), "--quiet"});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (file (state).existsAsFile());
    }
}

// An input cut short while the render reads it (a copy still arriving, a download stopped):
// the render notices when it reaches the cut, and writes nothing.
TEST_F (HostSafety, AnInputCutShortWhileItIsReadWritesNothing)
{
    const int rate = 48000, seconds = 60;
    const juce::String kinds[] = {"wav", "aiff", "flac"};

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind);
        const auto input = file ("growing." + kind);
        if (kind == "wav")
            ASSERT_TRUE (writeWav (input, makeInput (rate, rate * seconds), rate, 16));
        else
        {
            // The program writes the other types itself: a render of a WAV file with no effect
            // on its length.
            ASSERT_TRUE (writeWav (file ("source.wav"), makeInput (rate, rate * seconds), rate, 16));
            const auto made = runHost ({"render", path ("source.wav"), input.getFullPathName(), "--bits",
                                        "16", "--quiet", "--overwrite"});
            ASSERT_EQ (made.exitCode, 0) << made.output;
        }
        const auto before = snapshot();

        HostProcess process (hostArgs ({"render", input.getFullPathName(), path ("cut.wav"), "--offline",
                                        "--quality", "Ultra", "--block", "64"}),
                             root, home);
        ASSERT_TRUE (process.started());

        // Its output's hidden file is made once the whole input was read once: cut it then.
        auto hiddenFiles = [this] { return root.findChildFiles (juce::File::findFiles, false, ".cut*"); };
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (hiddenFiles().isEmpty() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        ASSERT_FALSE (hiddenFiles().isEmpty()) << "the render never started";
        ASSERT_EQ (::truncate (input.getFullPathName().toRawUTF8(), input.getSize() / 2), 0);

        HostRun run;
        {
            ScopedTimeLimit limit ("a render of " + input.getFileName().toStdString() + " cut short");
            run = process.wait();
        }
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.err.contains (input.getFullPathName() + "\" is cut short or damaged")) << run.err;
        EXPECT_TRUE (run.err.contains ("Nothing was written.")) << run.err;
        EXPECT_FALSE (file ("cut.wav").exists());
        EXPECT_TRUE (hiddenFiles().isEmpty());
        ASSERT_TRUE (input.deleteFile());
    }
}
