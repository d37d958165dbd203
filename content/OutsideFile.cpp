#include "content/OutsideFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutsideFile
{
namespace
{
juce::String systemReason (int error)
{
    return juce::String (std::strerror (error));
}

// Why a file of this type is not read, or empty for a regular file.
juce::String describeType (mode_t mode)
{
    if (S_ISREG (mode))
        return {};
    if (S_ISDIR (mode))
        return "it is a folder, not a file";
    if (S_ISFIFO (mode))
        return "it is a named pipe, not a regular file";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK (mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

juce::String tooLarge (juce::int64 size, const FileKind& kind)
{
    return "it holds " + describeSize (size) + ", more than a " + kind.name + " may hold (" +
           describeSize (kind.maxBytes) + ")";
}

juce::String statError (const juce::File& file)
{
    struct stat info;

    if (file == juce::File())
        return "no file was named";

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::String ("it does not exist") : systemReason (errno);

    return describeType (info.st_mode);
}

// The file opened for reading, when it is a regular file; -1 with the reason otherwise.
int openRegular (const juce::File& file, juce::int64& sizeOut, juce::String& errorOut)
{
    // Checked before opening, so that no device is ever opened, and again once open, on
    // what was really opened: a pipe swapped in meanwhile is refused without blocking.
    if (errorOut = statError (file); errorOut.isNotEmpty())
        return -1;

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        errorOut = systemReason (errno);
        return -1;
    }

    struct stat info;

    if (::fstat (fd, &info) != 0)
        errorOut = systemReason (errno);
    else
        errorOut = describeType (info.st_mode);

    if (errorOut.isNotEmpty())
    {
        ::close (fd);
        return -1;
    }

    // A regular file never blocks; the flag is dropped so that reads behave as usual.
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    sizeOut = (juce::int64)info.st_size;
    return fd;
}

// Reads up to numBytes; fewer only at the end of the file. -1 on an error.
juce::int64 readFully (int fd, void* dest, juce::int64 numBytes)
{
    juce::int64 total = 0;

    while (total < numBytes)
    {
        const auto wanted = (size_t)juce::jmin (numBytes - total, (juce::int64) (1 << 20));
        const auto got = ::read (fd, static_cast<char*> (dest) + total, wanted);

        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;

        total += got;
    }

    return total;
}

class RegularFileStream final : public juce::InputStream
{
public:
    RegularFileStream (int fileDescriptor, juce::int64 size)
        : fd (fileDescriptor)
        , length (size)
    {
    }

    ~RegularFileStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || ::lseek (fd, (off_t)newPosition, SEEK_SET) < 0)
            return false;

        position = newPosition;
        return true;
    }

    int read (void* dest, int numBytes) override
    {
        if (numBytes <= 0)
            return 0;

        const auto got = readFully (fd, dest, numBytes);

        if (got <= 0)
            return 0;

        position += got;
        return (int)got;
    }

private:
    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

Contents read (const juce::File& file, const FileKind& kind)
{
    Contents contents;
    juce::int64 size = 0;
    const int fd = openRegular (file, size, contents.error);

    if (fd < 0)
        return contents;

    if (size > kind.maxBytes)
    {
        ::close (fd);
        contents.error = tooLarge (size, kind);
        return contents;
    }

    // Read to the end, whatever the size said: a file that grew since is read whole, or
    // refused once it passes the limit.
    juce::int64 total = 0;
    auto room = size + 1;

    for (;;)
    {
        contents.data.setSize ((size_t)room);
        const auto got = readFully (fd, static_cast<char*> (contents.data.getData()) + total, room - total);

        if (got < 0)
        {
            contents.error = systemReason (errno);
            break;
        }

        total += got;

        if (total > kind.maxBytes)
        {
            contents.error = tooLarge (total, kind);
            break;
        }

        if (total < room)
            break;

        room = juce::jmin (room * 2, kind.maxBytes + 1);
    }

    ::close (fd);
    contents.data.setSize (contents.error.isEmpty() ? (size_t)total : 0);
    return contents;
}

juce::String checkRegularFile (const juce::File& file)
{
    return statError (file);
}

std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::String& errorOut)
{
    juce::int64 size = 0;
    const int fd = openRegular (file, size, errorOut);

    if (fd < 0)
        return nullptr;

    return std::make_unique<RegularFileStream> (fd, size);
}

juce::String describeSize (juce::int64 bytes)
{
    // Whole units where they are whole, as limits are written.
    for (const auto& [unit, size] : {std::pair<const char*, juce::int64>{"GB", (juce::int64)1 << 30},
                                     std::pair<const char*, juce::int64>{"MB", (juce::int64)1 << 20},
                                     std::pair<const char*, juce::int64>{"KB", (juce::int64)1 << 10}})
        if (bytes >= size && bytes % size == 0)
            return juce::String (bytes / size) + " " + unit;

    return juce::File::descriptionOfSizeInBytes (bytes);
}
} // namespace OutsideFile
