#pragma once

#include <juce_core/juce_core.h>

/** Writes a file's new content beside it (as a hidden temporary file) and moves it over the
    old one only when every byte was written (the file's size says so, whatever the stream
    reported), so a failed write never leaves a half-written file in place of a good one.
    The temporary file is removed on failure, and it is marked as being written while it
    is (TemporaryFileLock). */
bool replaceFileWithData (const juce::File& target, const void* data, size_t numBytes);

/** The text as UTF-8 without byte-order mark, every line end written as "\r\n". */
bool replaceFileWithText (const juce::File& target, const juce::String& text);

/** The longest file name, in bytes of UTF-8, that the functions above can write: the temporary
    file beside the target carries its name with a few more characters, and a file system takes
    names of at most 255 bytes. */
int getLongestReplaceableFileName();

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
