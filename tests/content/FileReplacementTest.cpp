#include "content/FileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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
    file.replaceWithText ("cut off");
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
