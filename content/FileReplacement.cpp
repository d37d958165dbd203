#include "content/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int nameMax = 255;
constexpr int temporaryDigits = 8;

juce::String systemReason (int error)
{
    return juce::String (std::strerror (error));
}

// The longest start of the text, cut between characters, that takes at most maxBytes.
juce::String leadingBytes (const juce::String& text, int maxBytes)
{
    int bytes = 0, characters = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p, ++characters)
    {
        bytes += (int)juce::CharPointer_UTF8::getBytesRequiredFor (*p);

        if (bytes > maxBytes)
            break;
    }

    return text.substring (0, characters);
}

// What a temporary file of the target is named by: "." + stem + "_temp" + digits + ending.
// The stem is the name without extension, cut short where the whole would not fit a file
// name; an extension that leaves no room at all is cut short as part of the stem.
struct TemporaryName
{
    juce::String stem, ending;
};

TemporaryName temporaryNameOf (const juce::File& target)
{
    const auto base = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();
    const int overhead = (int)std::strlen ("._temp") + temporaryDigits;
    const int room = nameMax - overhead - (int)extension.getNumBytesAsUTF8();

    if (room >= 0)
        return {leadingBytes (base, room), extension};

    return {leadingBytes (target.getFileName(), nameMax - overhead), {}};
}

// Removes the file by name when it still is the file the descriptor holds.
void unlinkIfSame (const juce::File& file, int fd)
{
    struct stat byName, held;

    if (::lstat (file.getFullPathName().toRawUTF8(), &byName) == 0 && ::fstat (fd, &held) == 0 &&
        byName.st_dev == held.st_dev && byName.st_ino == held.st_ino)
        ::unlink (file.getFullPathName().toRawUTF8());
}
} // namespace

//==============================================================================
// The stream a writer takes over: JUCE's file stream, whose failures it notes here.
struct ReplacementFile::StreamState
{
    bool failed = false;
    bool closed = false;
    juce::int64 end = 0;
    juce::String error;

    void fail (const juce::Result& status)
    {
        failed = true;

        if (error.isEmpty() && status.failed())
            error = status.getErrorMessage();
    }
};

namespace
{
class CheckedStream final : public juce::OutputStream
{
public:
    CheckedStream (const juce::File& file, std::shared_ptr<ReplacementFile::StreamState> s)
        : out (std::make_unique<juce::FileOutputStream> (file))
        , state (std::move (s))
    {
        if (out->failedToOpen())
            state->fail (out->getStatus());
    }

    ~CheckedStream() override
    {
        // The last bytes reach the disk here: a full disk may say so only now.
        out->flush();
        check (true);
        out.reset();
        state->closed = true;
    }

    void flush() override
    {
        out->flush();
        check (true);
    }

    bool setPosition (juce::int64 position) override { return check (out->setPosition (position)); }
    juce::int64 getPosition() override { return out->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = check (out->write (data, numBytes));
        state->end = juce::jmax (state->end, out->getPosition());
        return ok;
    }

private:
    bool check (bool ok)
    {
        if (!ok || out->getStatus().failed())
        {
            state->fail (out->getStatus());
            return false;
        }

        return true;
    }

    std::unique_ptr<juce::FileOutputStream> out;
    std::shared_ptr<ReplacementFile::StreamState> state;
};
} // namespace

ReplacementFile::ReplacementFile (const juce::File& targetFile)
    : target (targetFile)
{
    if (target == juce::File() || target.isDirectory())
    {
        openError = "it is not a file that can be written";
        return;
    }

    const auto name = temporaryNameOf (target);
    const auto folder = target.getParentDirectory();
    auto& random = juce::Random::getSystemRandom();

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const auto digits =
            juce::String::toHexString ((int)random.nextInt()).paddedLeft ('0', temporaryDigits);
        temporary = folder.getChildFile ("." + name.stem + "_temp" + digits + name.ending);
        fd = ::open (temporary.getFullPathName().toRawUTF8(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        openError = systemReason (errno);
        temporary = juce::File();
        return;
    }

    // A clean-up that opened it first holds the lock only while it looks; it takes no empty
    // file made a moment ago.
    while (::flock (fd, LOCK_EX) != 0 && errno == EINTR)
    {
    }

    // The new file is no more open than the old one: its mode, and its owner where allowed
    // (else no group may read what only the old group could).
    struct stat old;

    if (::stat (target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode))
    {
        auto mode = old.st_mode & 07777;

        if (::fchown (fd, old.st_uid, old.st_gid) != 0 && ::fchown (fd, (uid_t)-1, old.st_gid) != 0)
            mode &= ~(mode_t)(S_IRWXG | S_ISGID);

        ::fchmod (fd, mode);
    }
}

ReplacementFile::~ReplacementFile()
{
    jassert (streamState == nullptr || streamState.use_count() == 1);

    if (fd >= 0)
    {
        if (!committed)
            unlinkIfSame (temporary, fd);

        ::close (fd);
    }
}

bool ReplacementFile::write (const void* data, size_t numBytes)
{
    if (fd < 0 || failed)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto n = ::write (fd, bytes, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            failed = true;
            writeError = n < 0 ? systemReason (errno) : juce::String ("the disk took no more bytes");
            return false;
        }

        bytes += n;
        numBytes -= (size_t)n;
        written += n;
    }

    return true;
}

std::unique_ptr<juce::OutputStream> ReplacementFile::createStream()
{
    jassert (streamState == nullptr);

    if (fd < 0)
        return {};

    streamState = std::make_shared<StreamState>();
    return std::make_unique<CheckedStream> (temporary, streamState);
}

juce::String ReplacementFile::getWriteError() const
{
    if (streamState != nullptr && streamState->failed)
        return streamState->error.isNotEmpty()
                   ? streamState->error
                   : juce::String ("the disk took only part of the bytes (full, or past a size limit)");

    return failed ? writeError : juce::String();
}

ReplacementFile::Result ReplacementFile::commit (bool replaceExisting)
{
    if (fd < 0)
        return {openError.isNotEmpty() ? openError : juce::String ("the file could not be made")};

    if (committed)
        return {};

    auto expected = written;

    if (streamState != nullptr)
    {
        jassert (streamState->closed);

        if (streamState->failed || !streamState->closed)
            return {streamState->error.isNotEmpty() ? streamState->error
                                                    : juce::String ("the disk did not take every byte")};
        expected = streamState->end;
    }

    if (failed)
        return {writeError};

    // A write that the disk cut short (full, or past a size limit) can still look like a
    // success to the stream: only a file holding every byte replaces the old one.
    struct stat held, byName;

    if (::fstat (fd, &held) != 0 || held.st_size != expected)
        return {"the disk did not take every byte (" + juce::String (expected) + " were written, " +
                juce::String ((juce::int64)held.st_size) + " are there)"};

    // The temporary file must still be the one written: a file put there by its name
    // instead is never moved into place.
    if (::lstat (temporary.getFullPathName().toRawUTF8(), &byName) != 0 || byName.st_dev != held.st_dev ||
        byName.st_ino != held.st_ino)
        return {"the file being written was removed before it was in place"};

    const auto from = temporary.getFullPathName();
    const auto to = target.getFullPathName();
    int result;

#if JUCE_LINUX
    result = ::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(),
                          replaceExisting ? 0u : (unsigned int)RENAME_NOREPLACE);

    // File systems without that kind of rename: a hard link never replaces either.
    if (result != 0 && !replaceExisting && (errno == EINVAL || errno == ENOSYS))
    {
        result = ::link (from.toRawUTF8(), to.toRawUTF8());

        if (result == 0)
            ::unlink (from.toRawUTF8());
    }
#else
    if (replaceExisting)
        result = std::rename (from.toRawUTF8(), to.toRawUTF8());
    else if ((result = ::link (from.toRawUTF8(), to.toRawUTF8())) == 0)
        ::unlink (from.toRawUTF8());
#endif

    if (result != 0)
    {
        const int error = errno;
        Result failure{systemReason (error)};
        failure.targetExists = error == EEXIST;
        return failure;
    }

    committed = true;
    return {};
}

namespace
{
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
// for the given name without extension (or any).
bool isTemporaryName (const juce::String& fileName, const juce::String& baseName,
                      const juce::String& extension, bool anyBase)
{
    if (!fileName.startsWithChar ('.') || !fileName.endsWith (extension))
        return false;

    const auto middle = fileName.substring (1, fileName.length() - extension.length());
    const auto marker = anyBase ? middle.lastIndexOf ("_temp") : baseName.length();

    if (marker < (anyBase ? 1 : 0) || !middle.substring (marker).startsWith ("_temp") ||
        (!anyBase && !middle.startsWith (baseName)))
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

        // The name may have been taken meanwhile by the file its writer moved into place, or
        // by a new write: only the file looked at goes.
        struct stat byName;
        const bool same = ::lstat (path.toRawUTF8(), &byName) == 0 && byName.st_dev == info.st_dev &&
                          byName.st_ino == info.st_ino;

        if (!fresh && same)
            removed = ::unlink (path.toRawUTF8()) == 0;
    }

    ::close (fd);
    return removed;
}

int removeMatching (const juce::File& folder, const juce::String& baseName, const juce::String& extension,
                    bool anyBase)
{
    if (folder == juce::File() || !folder.isDirectory())
        return 0;

    int removed = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, ".*_temp*" + extension, juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        if (isTemporaryName (file.getFileName(), baseName, extension, anyBase) && removeWhenStale (file))
            ++removed;
    }

    return removed;
}
} // namespace

bool replaceFileWithData (const juce::File& target, const void* data, size_t numBytes)
{
    ReplacementFile file (target);
    return file.getOpenError().isEmpty() && (numBytes == 0 || file.write (data, numBytes)) &&
           file.commit (true).ok();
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
    return nameMax;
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

    const auto name = temporaryNameOf (target);
    return removeMatching (target.getParentDirectory(), name.stem, name.ending, false);
}

int removeStaleTemporaryFiles (const juce::File& folder, const juce::StringArray& extensions)
{
    int removed = 0;

    for (const auto& extension : extensions)
        removed += removeMatching (folder, {}, extension, true);

    return removed;
}
