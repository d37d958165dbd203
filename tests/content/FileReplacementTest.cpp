#include "content/FileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// What a failed replacement must leave: the old file whole and no temporary file beside it.
void expectOnlyTheOldFile (const juce::File& folder, const juce::File& target, const juce::String& old)
{
    EXPECT_EQ (target.loadFileAsString(), old);
    EXPECT_EQ (
        folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false)
            .size(),
        1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file is left";
}
} // namespace

TEST (FileReplacement, ReplacesTheWholeFileWithCrLfText)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("state.ini");
    ASSERT_TRUE (target.replaceWithText ("a much longer old content than the new one\n"));

    EXPECT_TRUE (replaceFileWithText (target, "one\ntwo\r\nthree"));
    EXPECT_EQ (target.loadFileAsString(), "one\r\ntwo\r\nthree");
    EXPECT_TRUE (replaceFileWithData (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);
    EXPECT_TRUE (replaceFileWithData (target, "\x01\x02", 2));
    EXPECT_EQ (target.getSize(), 2);
}

// Ways a write fails, for every user: a folder in the way of the file, a folder that is a
// regular file, and a disk that takes only part of the bytes.
TEST (FileReplacement, AFailedWriteKeepsTheOldFile)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("state.ini");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // Small files (settings, presets, maps) reach the disk in one write when the stream is
    // flushed; large ones in several while they are written.
    for (const int lines : {100, 4000})
    {
        juce::String text;
        for (int i = 0; i < lines; ++i)
            text << "line " << i << "\n";

        ScopedFileSizeLimit limit (100);
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (replaceFileWithText (target, text)) << lines << " lines cut short after 100 bytes";
        EXPECT_FALSE (replaceFileWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8())) << lines;
    }
    expectOnlyTheOldFile (temp.folder, target, "old");

    juce::String big;
    for (int i = 0; i < 4000; ++i)
        big << "line " << i << "\n";

    EXPECT_FALSE (replaceFileWithText (target.getChildFile ("below.ini"), "new")) << "below a regular file";
    EXPECT_FALSE (replaceFileWithText (temp.folder, "new")) << "a folder in the way";
    EXPECT_FALSE (replaceFileWithText (juce::File(), "new"));
    expectOnlyTheOldFile (temp.folder, target, "old");

    EXPECT_TRUE (replaceFileWithText (target, big)) << "without the limit";
    EXPECT_EQ (target.getSize(), big.getNumBytesAsUTF8() + 4000) << "every line end is CR LF";
}

namespace
{
// A temporary file as a write that was killed leaves it: some bytes, changed a while ago.
juce::File leftOver (const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name);
    {
        // written in place: JUCE's own replacement would need a longer name beside it
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        out << "cut off";
    }
    file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    return file;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}
} // namespace

// What killed writes left is removed; everything else, even of nearly the same name, stays.
TEST (FileReplacement, StaleTemporaryFilesOfATargetAreRemovedAndNothingElse)
{
    TempFolder temp;
    const auto& folder = temp.folder;
    const auto target = folder.getChildFile ("out.wav");
    ASSERT_TRUE (target.replaceWithText ("the user's file"));

    for (const auto* name : {".out_temp1a2b3c4d.wav", ".out_temp7.wav", ".out_tempffffffff_2.wav"})
        leftOver (folder, name);

    const juce::StringArray kept{
        ".out_temp1a2b3c4d.flac",  // another target's
        ".other_temp1a2b3c4d.wav", // another target's
        ".out_temp123456789.wav",  // nine digits: not a name JUCE gives
        ".out_tempXYZ.wav",        // not hexadecimal
        "out_temp1a2b3c4d.wav",    // not hidden
        ".out_temp.wav",           // no number
        ".out_temp1A2B.wav",       // JUCE writes lower case
    };
    for (const auto& name : kept)
        leftOver (folder, name);

    // One being written (its lock held), one just made and still empty, a link and a folder.
    const auto inUse = leftOver (folder, ".out_temp5e5e.wav");
    const TemporaryFileLock beingWritten (inUse);
    ASSERT_TRUE (folder.getChildFile (".out_temp6f6f.wav").create());
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile (".out_temp8a8a.wav"), false));
    ASSERT_TRUE (folder.getChildFile (".out_temp9b9b.wav").createDirectory());

    EXPECT_EQ (removeStaleTemporaryFiles (target), 3);

    auto expected = kept;
    expected.addArray (
        {"out.wav", ".out_temp5e5e.wav", ".out_temp6f6f.wav", ".out_temp8a8a.wav", ".out_temp9b9b.wav"});
    expected.sort (false);
    EXPECT_EQ (namesIn (folder), expected);
    EXPECT_EQ (target.loadFileAsString(), "the user's file");
}

TEST (FileReplacement, StaleTemporaryFilesOfAFolderGoByExtension)
{
    TempFolder temp;
    const auto& folder = temp.folder;
    leftOver (folder, ".My Preset_temp12ab.skprs2");
    leftOver (folder, ".Other_tempc0ffee.skprs2");
    leftOver (folder, ".User_temp42.favorites");
    leftOver (folder, ".Notes_temp42.txt");
    leftOver (folder, "My Preset.skprs2");

    EXPECT_EQ (removeStaleTemporaryFiles (folder, {".skprs2", ".favorites"}), 3);
    EXPECT_EQ (namesIn (folder), juce::StringArray ({".Notes_temp42.txt", "My Preset.skprs2"}));
}

// A writer holds its temporary file for as long as it writes: a clean-up started meanwhile,
// as the next instance's start does, leaves it alone.
TEST (FileReplacement, AWriteInProgressKeepsItsTemporaryFile)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Skorvath 2.ini");
    const auto big = juce::String::repeatedString ("x", 1 << 20);
    int removedMeanwhile = -1;

    // The clean-up runs while the write is on, once the temporary file holds bytes.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        ASSERT_TRUE (out.openedOk());
        const TemporaryFileLock beingWritten (temporary.getFile());
        out.writeString (big);
        out.flush();
        temporary.getFile().setLastModificationTime (juce::Time::getCurrentTime() -
                                                     juce::RelativeTime::hours (1));
        removedMeanwhile = removeStaleTemporaryFiles (target);
    }

    EXPECT_EQ (removedMeanwhile, 0);
    EXPECT_TRUE (temporary.getFile().existsAsFile());
    EXPECT_EQ (removeStaleTemporaryFiles (target), 1) << "once the writer is gone, it is stale";
}

namespace
{
// Another process that cleans up beside the target without pause, as instances that start
// in a loop do (their folder scan, their settings read), until it is told to stop; then it
// says how many rounds it made.
class CleaningProcess
{
public:
    explicit CleaningProcess (const juce::File& target)
    {
        int toChild[2], fromChild[2];

        if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
            return;

        pid = ::fork();

        if (pid == 0)
        {
            ::close (toChild[1]);
            ::close (fromChild[0]);
            ::fcntl (toChild[0], F_SETFL, O_NONBLOCK);
            int made = 0;
            char byte;

            while (::read (toChild[0], &byte, 1) != 1)
            {
                removeStaleTemporaryFiles (target);
                removeStaleTemporaryFiles (target.getParentDirectory(), {target.getFileExtension()});
                ++made;
            }

            const auto written = ::write (fromChild[1], &made, sizeof (made));
            ::_exit (written == (ssize_t)sizeof (made) ? 0 : 1);
        }

        ::close (toChild[0]);
        ::close (fromChild[1]);
        stopPipe = toChild[1];
        reportPipe = fromChild[0];
    }

    ~CleaningProcess() { stop(); }

    bool started() const { return pid > 0; }

    int stop()
    {
        if (pid <= 0)
            return rounds;

        const char byte = 1;
        int reported = 0;

        if (::write (stopPipe, &byte, 1) == 1 && ::read (reportPipe, &reported, sizeof (reported)) > 0)
            rounds = reported;

        ::waitpid (pid, nullptr, 0);
        ::close (stopPipe);
        ::close (reportPipe);
        pid = -1;
        return rounds;
    }

private:
    pid_t pid = -1;
    int stopPipe = -1, reportPipe = -1, rounds = 0;
};
} // namespace

// The saves of one instance while another cleans up beside them: each save that says it
// worked leaves exactly what it wrote, and none fails because the other took its file.
TEST (FileReplacement, ASaveIsNeverTakenByAnotherProcessCleaningUp)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Skorvath 2.ini");
    ASSERT_TRUE (target.replaceWithText ("old"));
    CleaningProcess other (target);
    ASSERT_TRUE (other.started());

    int failed = 0, wrong = 0;

    for (int i = 0; i < 400; ++i)
    {
        const auto text = juce::String::repeatedString ("save " + juce::String (i) + "\r\n", 2000);

        if (!replaceFileWithText (target, text))
            ++failed;
        else if (target.loadFileAsString() != text)
            ++wrong;
    }

    EXPECT_GT (other.stop(), 400) << "the other process cleaned up all along";
    EXPECT_EQ (failed, 0);
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("Skorvath 2.ini"));
}

// A temporary file that is gone, or another file under its name, is a failed save: the old
// file stays, and it is never emptied.
TEST (FileReplacement, ATemporaryFileTakenAwayIsAFailedSave)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("My Preset.skprs2");

    for (const bool putAnother : {false, true})
    {
        SCOPED_TRACE (putAnother ? "another file in its place" : "removed");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ReplacementFile file (target);
        ASSERT_TRUE (file.getOpenError().isEmpty());
        ASSERT_TRUE (file.write ("new", 3));
        ASSERT_TRUE (file.getTemporaryFile().deleteFile());

        if (putAnother)
        {
            ASSERT_TRUE (file.getTemporaryFile().replaceWithText ("not written by the save"));
        }

        const auto result = file.commit (true);
        EXPECT_FALSE (result.ok());
        EXPECT_EQ (target.loadFileAsString(), "old");
        file.getTemporaryFile().deleteFile();
    }
}

// Without replacing, a file at the target (also one that appeared while writing) is kept.
TEST (FileReplacement, ACommitThatMustNotReplaceKeepsWhatIsThere)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("sound.state");
    {
        ReplacementFile file (target);
        ASSERT_TRUE (file.write ("first", 5));
        ASSERT_TRUE (target.replaceWithText ("appeared meanwhile"));
        const auto result = file.commit (false);
        EXPECT_FALSE (result.ok());
        EXPECT_TRUE (result.targetExists);
    }
    EXPECT_EQ (target.loadFileAsString(), "appeared meanwhile");
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("sound.state")) << "the temporary file is gone";

    ASSERT_TRUE (target.deleteFile());
    ReplacementFile file (target);
    ASSERT_TRUE (file.write ("first", 5));
    EXPECT_TRUE (file.commit (false).ok());
    EXPECT_EQ (target.loadFileAsString(), "first");
}

// Every name a file system takes can be written, and what a killed write of it left is
// found again: the temporary file's name is cut short to fit.
TEST (FileReplacement, NamesUpToTheFileSystemsLongestAreWritten)
{
    TempFolder temp;
    const auto umlaut = juce::String::fromUTF8 ("\xc3\xa4");
    const juce::String names[] = {
        juce::String::repeatedString ("n", 241) + ".wav",
        juce::String::repeatedString ("n", 248) + ".skprs2",
        juce::String::repeatedString (umlaut, 124) + ".state", // 254 bytes, cut between characters
        "x." + juce::String::repeatedString ("e", 253),        // an extension that leaves no room
        juce::String::repeatedString ("n", 255),
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        const auto target = temp.folder.getChildFile (name);
        ASSERT_LE ((int)name.getNumBytesAsUTF8(), getLongestReplaceableFileName());
        EXPECT_TRUE (replaceFileWithText (target, "one"));
        EXPECT_TRUE (replaceFileWithText (target, "two"));
        EXPECT_EQ (target.loadFileAsString(), "two");

        // a write killed before its move leaves its temporary file; the next clean-up finds it
        juce::String leftBehind;
        {
            ReplacementFile file (target);
            ASSERT_TRUE (file.getOpenError().isEmpty());
            leftBehind = file.getTemporaryFile().getFileName();
        }
        EXPECT_LE ((int)leftBehind.getNumBytesAsUTF8(), 255);
        leftOver (temp.folder, leftBehind);
        EXPECT_EQ (removeStaleTemporaryFiles (target), 1);
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray (name));
        ASSERT_TRUE (target.deleteFile());
    }
}

// A replaced file is no more open to others than it was: its permissions stay, and so do its
// owner and group where the writer may keep them (root may).
TEST (FileReplacement, AReplacedFileKeepsItsPermissionsAndOwner)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("private.state");

    for (const mode_t mode : {0600, 0640, 0444, 0664})
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (replaceFileWithText (target, "new"));
        struct stat info;
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, mode);
        EXPECT_EQ (target.loadFileAsString(), "new");
        ::chmod (target.getFullPathName().toRawUTF8(), 0600);
    }

    if (::geteuid() != 0)
    {
        return;
    }

    ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    ASSERT_TRUE (replaceFileWithText (target, "newer"));
    struct stat info;
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_gid, 65534u);
}
