#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** What a file read from outside is, with the most bytes a file of that kind may hold.
    The limits are far above anything the program writes, and low enough that a wrong file
    (a disk image renamed, a link to a device) is refused before it is read. */
struct FileKind
{
    const char* name; // "preset", "settings file": for messages
    juce::int64 maxBytes;
};

/** The one way the program reads a file that comes from outside: presets, settings and
    state files, controller maps, filter and side files, packages and skins, MIDI and audio
    given to the command-line program.

    Only regular files are read (a link to one is followed); a named pipe, a device, a
    socket or a folder is refused before it is opened, and the file is opened without
    blocking and checked again once open, so that nothing swapped in between is read
    either. The size is checked before any byte is read, and reading stops past the limit
    (a file that grows meanwhile is refused as well). Every refusal comes with a short
    reason a user can act on.

    Any thread; nothing is shared between calls. */
namespace OutsideFile
{
// The kinds of files and their limits.
inline constexpr FileKind preset{"preset", 1024 * 1024};
inline constexpr FileKind settings{"settings or state file", 16 * 1024 * 1024};
inline constexpr FileKind ccMap{"MIDI CC map", 1024 * 1024};
inline constexpr FileKind filter{"filter file", 1024 * 1024};
inline constexpr FileKind sideFile{"tags or favourites file", 8 * 1024 * 1024};
inline constexpr FileKind package{"package", 64 * 1024 * 1024};
inline constexpr FileKind midi{"MIDI file", 16 * 1024 * 1024};
inline constexpr FileKind keyFile{"key file", 1024};

/** A file's bytes, or why they were not read. */
struct Contents
{
    juce::MemoryBlock data;
    /** Empty when the file was read; otherwise a reason such as "it is a named pipe, not
        a regular file", to follow a file's name and "cannot be read: ". */
    juce::String error;

    explicit operator bool() const noexcept { return error.isEmpty(); }
};

/** Reads the whole file when it is a regular file of at most kind.maxBytes. */
Contents read (const juce::File& file, const FileKind& kind);

/** Why the file could not be read as a regular file, checked without opening it: empty
    when it is one (or a link to one). "it does not exist", "it is a folder", "it is a
    device, not a regular file"... */
juce::String checkRegularFile (const juce::File& file);

/** A stream over a regular file of any size (audio), opened as read() opens files; null
    with the reason in errorOut otherwise. */
std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::String& errorOut);

/** "1 MB": a limit as messages show it. */
juce::String describeSize (juce::int64 bytes);
} // namespace OutsideFile
