#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Writes a file's new content beside it (as a hidden temporary file) and moves it over the
    old one only when every byte was written (the file's size says so, whatever the stream
    reported), so a failed write never leaves a half-written file in place of a good one.
    The temporary file is removed on failure, and it is marked as being written until it is
    in place (TemporaryFileLock). A file that is replaced keeps its permissions, and its
    owner and group where the system lets the writer keep them. */
bool replaceFileWithData (const juce::File& target, const void* data, size_t numBytes);

/** The text as UTF-8 without byte-order mark, every line end written as "\r\n". */
bool replaceFileWithText (const juce::File& target, const juce::String& text);

/** The longest file name, in bytes of UTF-8, that the functions above can write: a file system
    takes names of at most 255 bytes, and the temporary file's name fits whenever the target's
    does. */
int getLongestReplaceableFileName();

/** The hidden file a new content of a target is written into, and its move into place.
    Its name is "." + the target's name without extension (cut short where the whole would
    not fit a file name) + "_temp" + eight hexadecimal digits + the target's extension. It
    is held (TemporaryFileLock) from its creation until it has taken the target's place or
    is removed, so a clean-up by another instance never takes it. */
class ReplacementFile
{
public:
    /** Creates the temporary file beside target, with the permissions and, where allowed,
        owner of a file already there. */
    explicit ReplacementFile (const juce::File& target);
    /** Removes the temporary file unless it was moved into place. */
    ~ReplacementFile();

    /** Why the temporary file could not be made (the system's reason), or empty. */
    const juce::String& getOpenError() const noexcept { return openError; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** Writes the bytes at the end of the temporary file; false when the disk took fewer. */
    bool write (const void* data, size_t numBytes);

    /** A stream into the temporary file, for a writer that takes one over. Every write, seek
        and the final flush are checked; the file's size must match the end the stream
        reached. It must be deleted before commit(), and not outlive this object. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Why a write, seek or flush failed (the system's reason), or empty while none did. */
    juce::String getWriteError() const;

    /** How commit() ended. */
    struct Result
    {
        juce::String error;        // empty when the file is in place; else why not, the system's reason
        bool targetExists = false; // refused because a file is at the target (replaceExisting off)

        bool ok() const noexcept { return error.isEmpty(); }
    };

    /** Moves the complete temporary file into the target's place with one rename, never by
        copying. Without replaceExisting, a file at the target (also one that appeared while
        writing) is kept and the move refused. A temporary file that was removed meanwhile,
        or holds fewer bytes than were written, is a failure. */
    Result commit (bool replaceExisting);

    /** What the stream of createStream() saw. */
    struct StreamState;

private:
    juce::File target, temporary;
    int fd = -1;
    juce::int64 written = 0;
    bool failed = false, committed = false;
    juce::String openError, writeError;
    std::shared_ptr<StreamState> streamState;

    JUCE_DECLARE_NON_COPYABLE (ReplacementFile)
};

/** Marks a temporary file as being written for as long as it lives, so that
    removeStaleTemporaryFiles leaves it alone: an advisory lock, which the system drops
    when the process ends, however it ends. */
class TemporaryFileLock
{
public:
    explicit TemporaryFileLock (const juce::File& temporaryFile);
    ~TemporaryFileLock();

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFileLock)
};

/** Removes what writes of target that were cut off (the program killed while it wrote)
    left beside it: hidden regular files named as the writes name their temporary files,
    "." + the target's name without extension + "_temp" + hexadecimal digits + the target's
    extension, that no write in progress holds. Nothing else is touched: no other name, no
    link, no folder. Returns how many files were removed. */
int removeStaleTemporaryFiles (const juce::File& target);

/** The same for every target in the folder whose extension is one of these (".skprs2"). */
int removeStaleTemporaryFiles (const juce::File& folder, const juce::StringArray& extensions);
