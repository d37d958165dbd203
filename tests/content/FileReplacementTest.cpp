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
