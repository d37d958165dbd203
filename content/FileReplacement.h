#pragma once

#include <juce_core/juce_core.h>

/** Writes a file's new content beside it (as a hidden temporary file) and moves it over the
    old one only when every byte was written (the file's size says so, whatever the stream
    reported), so a failed write never leaves a half-written file in place of a good one.
    The temporary file is removed on failure. */
bool replaceFileWithData (const juce::File& target, const void* data, size_t numBytes);

/** The text as UTF-8 without byte-order mark, every line end written as "\r\n". */
bool replaceFileWithText (const juce::File& target, const juce::String& text);

/** The longest file name, in bytes of UTF-8, that the functions above can write: the temporary
    file beside the target carries its name with a few more characters, and a file system takes
    names of at most 255 bytes. */
int getLongestReplaceableFileName();
