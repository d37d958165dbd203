/*
 * Checks how OutsideFile reads files that come from elsewhere: only regular files, reached
 * directly or through links, and only up to the size their FileKind allows. A refusal comes as a
 * result that tests false, with a reason in words. The tests put ordinary files, pipes, devices,
 * folders and oversized files into a temporary folder and compare the exact reasons, so a change
 * of wording must be made here too. The last test covers the stream that openStream returns.
 */
#include "content/OutsideFile.h"
#include "support/SpecialFiles.h"
#include "support/TempFolder.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

namespace
{
// A small limit, so that a file of exactly the limit and one a byte over it are easily made.
const FileKind tiny{"tiny file", 16};

struct OutsideFileRead : ::testing::Test
{
    // Only forms the path; nothing is created, which lets tests name files that do not exist.
    juce::File file (const juce::String& name) const { return temp.folder.getChildFile (name); }

    TempFolder temp;
};
} // namespace

TEST_F (OutsideFileRead, RegularFilesAndLinksToThemAreReadWhole)
{
    // The text is exactly 16 bytes long, the most that tiny allows.
    ASSERT_TRUE (file ("a.txt").replaceWithText ("sixteen bytes..."));
    ASSERT_TRUE (specialfiles::makeLink (file ("link.txt"), file ("a.txt")));
    ASSERT_TRUE (file ("empty.txt").create());

    for (const auto* name : {"a.txt", "link.txt"})
    {
        const auto contents = OutsideFile::read (file (name), tiny);
        ASSERT_TRUE (contents) << name << ": " << contents.error;
        EXPECT_EQ (contents.data.toString(), "sixteen bytes...") << name;
    }

    // An empty file is a success with no data, so callers must test the result, not the size.
    const auto empty = OutsideFile::read (file ("empty.txt"), tiny);
    EXPECT_TRUE (empty) << empty.error;
    EXPECT_EQ (empty.data.getSize(), 0u);
}

TEST_F (OutsideFileRead, PipesDevicesAndFoldersAreRefusedWithoutWaiting)
{
    ASSERT_TRUE (file ("folder").createDirectory());
    ASSERT_TRUE (specialfiles::makeLink (file ("dangling"), file ("nothing-there")));

    struct Case
    {
        const char* label;
        std::function<bool (const juce::File&)> make;
        const char* reason;
    };

    // A link is judged by what it leads to, so a link to a pipe gives the same reason as the pipe
    // itself.
    const std::vector<Case> cases{
        {"a named pipe", specialfiles::makePipe, "it is a named pipe, not a regular file"},
        {"a link to a named pipe",
         [] (const juce::File& f) { return specialfiles::make (specialfiles::Kind::linkToPipe, f); },
         "it is a named pipe, not a regular file"},
        {"a link to /dev/zero", specialfiles::makeZeroDevice, "it is a device, not a regular file"},
        {"a link to /dev/null",
         [] (const juce::File& f) { return specialfiles::makeLink (f, juce::File ("/dev/null")); },
         "it is a device, not a regular file"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The address of the element gives its index, hence the loop must take it by reference.
        // Each case gets a path of its own, from thing-0 to thing-3.
        const auto target = file ("thing-" + juce::String ((int)(&c - cases.data())));
        ASSERT_TRUE (c.make (target));

        // A reader that opened it as a file would wait for a writer, or read for ever.
        ScopedTimeLimit limit (std::string ("reading ") + c.label);
        const auto contents = OutsideFile::read (target, OutsideFile::package);
        EXPECT_FALSE (contents);
        EXPECT_EQ (contents.error, c.reason);
        EXPECT_EQ (contents.data.getSize(), 0u);
        // The check alone, the reader and the stream must all refuse with the same words.
        EXPECT_EQ (OutsideFile::checkRegularFile (target), c.reason);

        juce::String streamError;
        EXPECT_EQ (OutsideFile::openStream (target, streamError), nullptr);
        EXPECT_EQ (streamError, c.reason);
    }

    EXPECT_EQ (OutsideFile::read (file ("folder"), tiny).error, "it is a folder, not a file");
    EXPECT_EQ (OutsideFile::read (file ("missing"), tiny).error, "it does not exist");
    // A link whose target is missing counts as a missing file, although the link itself is there.
    EXPECT_EQ (OutsideFile::read (file ("dangling"), tiny).error, "it does not exist");
    EXPECT_EQ (OutsideFile::read (juce::File(), tiny).error, "no file was named");
}

TEST_F (OutsideFileRead, TheSizeIsCheckedBeforeAnythingIsRead)
{
    ASSERT_TRUE (file ("limit.txt").replaceWithText (juce::String::repeatedString ("x", 16)));
    ASSERT_TRUE (file ("over.txt").replaceWithText (juce::String::repeatedString ("x", 17)));

    EXPECT_TRUE (OutsideFile::read (file ("limit.txt"), tiny)) << "the limit itself is allowed";

    const auto over = OutsideFile::read (file ("over.txt"), tiny);
    EXPECT_FALSE (over);
    EXPECT_EQ (over.error, "it holds 17 bytes, more than a tiny file may hold (16 bytes)");

    // Far more than memory holds, yet it takes no room on disk: read, it would never end.
    ASSERT_TRUE (specialfiles::makeSparse (file ("huge.skprs2"), (juce::int64)64 << 30));
    ScopedTimeLimit limit ("reading a sparse file of 64 GB");
    const auto huge = OutsideFile::read (file ("huge.skprs2"), OutsideFile::preset);
    EXPECT_FALSE (huge);
    EXPECT_EQ (huge.error, "it holds 64 GB, more than a preset may hold (1 MB)");
}

TEST_F (OutsideFileRead, StreamsReadAndSeekAsFileStreamsDo)
{
    juce::MemoryBlock bytes;
    // Appends the first byte of the counter. On a little-endian machine this gives 0 to 255 over
    // and over, so bytes read from a slightly wrong place do not match.
    for (int i = 0; i < 100000; ++i)
        bytes.append (&i, 1);
    ASSERT_TRUE (file ("data.bin").replaceWithData (bytes.getData(), bytes.getSize()));

    juce::String error;
    auto stream = OutsideFile::openStream (file ("data.bin"), error);
    ASSERT_NE (stream, nullptr) << error;
    EXPECT_EQ (stream->getTotalLength(), 100000);

    char piece[10] = {};
    // Five bytes are left from here to 100,000, so a request for ten is met in part.
    EXPECT_TRUE (stream->setPosition (99995));
    EXPECT_EQ (stream->read (piece, 10), 5) << "only what is there";
    EXPECT_TRUE (stream->isExhausted());
    EXPECT_EQ (std::memcmp (piece, static_cast<const char*> (bytes.getData()) + 99995, 5), 0);

    // Going back must work even after the end has been reached.
    EXPECT_TRUE (stream->setPosition (0));
    juce::MemoryBlock whole;
    EXPECT_EQ (stream->readIntoMemoryBlock (whole), bytes.getSize());
    EXPECT_TRUE (whole == bytes);
}
