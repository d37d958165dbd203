#include "content/FileReplacement.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
template <typename WriteFunction>
bool replaceThroughTemporary (const juce::File& target, juce::int64 expectedSize, WriteFunction&& write)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk())
            return false;

        const TemporaryFileLock beingWritten (temporary.getFile());

        if (!write (out))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A write that the disk cut short (full, or past a size limit) can still look like a
    // success to the stream: only a file holding every byte replaces the old one.
    if (temporary.getFile().getSize() != expectedSize)
        return false;

    // the temporary file's destructor removes it when the move did not happen
    return temporary.overwriteTargetFileWithTemporary();
}

bool isHexDigit (juce::juce_wchar c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// What follows "_temp" in a temporary file's name: JUCE's hexadecimal random number (no
// leading zeros, so up to eight digits), and the number it adds in the rare case that
// name was taken, after an underscore when the name ended in a digit.
bool isTemporarySuffix (const juce::String& suffix)
{
    int hexDigits = 0;
    auto p = suffix.getCharPointer();

    while (isHexDigit (*p) && hexDigits <= 8)
    {
        ++p;
        ++hexDigits;
    }

    if (hexDigits == 0 || hexDigits > 8)
        return false;

    if (*p == '_')
        ++p;

    int digits = 0;

    while (*p >= '0' && *p <= '9' && digits <= 4)
    {
        ++p;
        ++digits;
    }

    return p.isEmpty() && digits <= 4;
}

// Whether the name is one a write of a file with this extension gives its temporary file,
// for the given name without extension (any, when it is empty).
bool isTemporaryName (const juce::String& fileName, const juce::String& baseName,
                      const juce::String& extension)
{
    if (!fileName.startsWithChar ('.') || !fileName.endsWith (extension))
        return false;

    const auto middle = fileName.substring (1, fileName.length() - extension.length());
    const auto marker = baseName.isEmpty() ? middle.lastIndexOf ("_temp") : baseName.length();

    if (marker <= 0 || !middle.substring (marker).startsWith ("_temp") ||
        (baseName.isNotEmpty() && !middle.startsWith (baseName)))
        return false;

    return isTemporarySuffix (middle.substring (marker + 5));
}

// Removes the file when it is a regular file (not a link) that no write holds. An empty
// file made moments ago may be one whose writer has not taken its lock yet.
bool removeWhenStale (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info;

    if (::lstat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return false;

    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return false;

    bool removed = false;

    if (::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        const bool fresh = info.st_size == 0 && std::abs (std::time (nullptr) - info.st_mtime) < 60;

        if (!fresh)
            removed = ::unlink (path.toRawUTF8()) == 0;
    }

    ::close (fd);
    return removed;
}

int removeMatching (const juce::File& folder, const juce::String& baseName, const juce::String& extension)
{
    if (folder == juce::File() || !folder.isDirectory())
        return 0;

    int removed = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, ".*_temp*" + extension, juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        if (isTemporaryName (file.getFileName(), baseName, extension) && removeWhenStale (file))
            ++removed;
    }

    return removed;
}
} // namespace

bool replaceFileWithData (const juce::File& target, const void* data, size_t numBytes)
{
    return replaceThroughTemporary (target, (juce::int64)numBytes,
                                    [&] (juce::OutputStream& out)
                                    { return numBytes == 0 || out.write (data, numBytes); });
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    juce::MemoryOutputStream bytes;

    if (!bytes.writeText (text, false, false, "\r\n"))
        return false;

    return replaceFileWithData (target, bytes.getData(), bytes.getDataSize());
}

int getLongestReplaceableFileName()
{
    // juce::TemporaryFile names it "." + the name without extension + "_temp" + up to eight
    // hexadecimal digits + the extension.
    constexpr int nameMax = 255;
    return nameMax - (int)std::strlen ("._temp") - 8;
}

//==============================================================================
TemporaryFileLock::TemporaryFileLock (const juce::File& temporaryFile)
    : fd (::open (temporaryFile.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY))
{
    // Without the lock the write goes on: only a clean-up could then take the file early.
    if (fd >= 0)
        ::flock (fd, LOCK_EX | LOCK_NB);
}

TemporaryFileLock::~TemporaryFileLock()
{
    if (fd >= 0)
        ::close (fd);
}

int removeStaleTemporaryFiles (const juce::File& target)
{
    if (target == juce::File())
        return 0;

    return removeMatching (target.getParentDirectory(), target.getFileNameWithoutExtension(),
                           target.getFileExtension());
}

int removeStaleTemporaryFiles (const juce::File& folder, const juce::StringArray& extensions)
{
    int removed = 0;

    for (const auto& extension : extensions)
        removed += removeMatching (folder, {}, extension);

    return removed;
}
