#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files of the kinds a reader must never wait on or read whole, made in a test's own folder:
// a named pipe nobody writes into, links to one and to /dev/zero, a sparse file far larger
// than it takes on disk.
namespace specialfiles
{
/** A named pipe at file, with no writer. */
inline bool makePipe (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** A symbolic link at link to target. */
inline bool makeLink (const juce::File& link, const juce::File& target)
{
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

/** A link at file to the endless device /dev/zero. */
inline bool makeZeroDevice (const juce::File& file)
{
    return makeLink (file, juce::File ("/dev/zero"));
}

/** A file of that size that holds (almost) nothing on disk. */
inline bool makeSparse (const juce::File& file, juce::int64 size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate (fd, (off_t)size) == 0;
    ::close (fd);
    return ok;
}

/** The kinds of things in place of a file that must be refused without waiting. */
enum class Kind
{
    pipe,
    linkToPipe,
    zeroDevice,
};

inline const char* describe (Kind kind)
{
    switch (kind)
    {
    case Kind::pipe:
        return "a named pipe";
    case Kind::linkToPipe:
        return "a link to a named pipe";
    case Kind::zeroDevice:
        return "a link to /dev/zero";
    }
    return "";
}

/** Puts a thing of that kind at file (a pipe beside it for the link). */
inline bool make (Kind kind, const juce::File& file)
{
    switch (kind)
    {
    case Kind::pipe:
        return makePipe (file);
    case Kind::linkToPipe:
    {
        const auto pipe = file.getSiblingFile (".pipe-" + file.getFileName());
        return makePipe (pipe) && makeLink (file, pipe);
    }
    case Kind::zeroDevice:
        return makeZeroDevice (file);
    }
    return false;
}

inline constexpr Kind allKinds[] = {Kind::pipe, Kind::linkToPipe, Kind::zeroDevice};
} // namespace specialfiles
