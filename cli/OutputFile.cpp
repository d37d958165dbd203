/*
 * Decides where a command's output may go and puts it there through a ReplacementFile. The order
 * is resolve() first, then an OutputFile on the target it found, then either getStream() with a
 * later commit(), or writeAll() alone. A failure to open is kept in openError and reported by
 * whichever of commit() or writeAll() is called next, so the constructor itself reports nothing.
 */
#include "cli/OutputFile.h"

#include "content/FileReplacement.h"
#include "content/OutsideFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace
{
// No write permission at all: also for root, whom the system lets write anyway.
bool isReadOnly (const juce::File& file)
{
    // 0222 covers the write bits of owner, group and others; a single one of them makes the file
    // writable here. A file that stat cannot examine does not count as read-only.
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0222) == 0;
}
} // namespace

bool OutputFile::isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa, sb;
    // stat follows symbolic links, so a link and its target compare equal, as do two hard links,
    // which share device and inode. If either file is missing the answer is no.
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) != 0 ||
        ::stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The checks run from the path itself to what lies there, and the first that fails gives the
// message. The target is set even when an error is returned, so use it only after success.
HostError OutputFile::resolve (const juce::File& requested, bool overwrite,
                               const juce::Array<juce::File>& inputs, juce::File& target)
{
    target = requested;

    // Follow a chain of links to the file they name.
    for (int hops = 0; target.isSymbolicLink(); ++hops)
    {
        // Ends a loop of links, which would otherwise be followed forever: a target that is still
        // a link after 40 steps is refused.
        if (hops == 40)
            return HostError::failure (quotedPath (requested) +
                                       " is a symbolic link that leads in a circle.");
        target = target.getLinkedTarget();
    }

    // Also chooses the wording of later messages, which name both the link and its target.
    const bool viaLink = target != requested;
    if (viaLink && !target.exists())
        return HostError::failure (quotedPath (requested) + " is a symbolic link to " + quotedPath (target) +
                                   ", which does not exist: name a file, or remove the link.");

    if (target.isDirectory())
        return HostError::failure (quotedPath (requested) + " is a folder: name a file to write in it.");

    // Only a regular file is ever replaced: a pipe or a device stays what it is.
    if (target.exists())
        if (const auto reason = OutsideFile::checkRegularFile (target); reason.isNotEmpty())
        {
            // Keeps only what follows "it is " in the reason, so that "it is a pipe" becomes "a
            // pipe" in the sentence built below.
            const auto what = reason.fromFirstOccurrenceOf ("it is ", false, false);
            return HostError::failure (quotedPath (requested) +
                                       (viaLink
                                            ? " is a symbolic link to " + quotedPath (target) + ", which is "
                                            : juce::String (" is ")) +
                                       what + ": only regular files are written over. Name another output.");
        }

    // The folder of the resolved target, not of the link, since the new file is made beside the
    // target.
    const auto folder = target.getParentDirectory();
    if (!folder.exists())
        return HostError::failure ("Cannot write " + quotedPath (requested) + ": the folder " +
                                   quotedPath (folder) + " does not exist.");
    if (!folder.isDirectory())
        return HostError::failure ("Cannot write " + quotedPath (requested) + ": " + quotedPath (folder) +
                                   " is not a folder.");

    // Refused even with overwrite. Equal paths are compared first, as isSameFile says no when a
    // file does not exist; empty entries among the inputs are skipped.
    for (const auto& input : inputs)
        if (input != juce::File() && (input == target || isSameFile (input, target)))
            return HostError::usage (
                quotedPath (requested) + " is the input file " + quotedPath (input) +
                (input == requested ? juce::String() : " (the same file by another name)") +
                ": writing it would destroy what is being read. Name another output.");

    // A file made read-only is kept so on purpose: replaced only once the user lifts that.
    if (target.exists() && overwrite &&
        (::access (target.getFullPathName().toRawUTF8(), W_OK) != 0 || isReadOnly (target)))
        return HostError::failure (quotedPath (target) + " is read-only, so --overwrite leaves it. Make it " +
                                   "writable (chmod u+w) to replace it, or name another output.");

    if (target.exists() && !overwrite)
        return HostError::failure (
            viaLink
                ? quotedPath (requested) + " is a symbolic link to " + quotedPath (target) +
                      ", which exists. Add --overwrite to replace " + quotedPath (target) +
                      " (the link stays)."
                : quotedPath (requested) + " exists. Add --overwrite to replace it, or name another output.");

    return {};
}

OutputFile::OutputFile (const juce::File& targetFile, bool shouldOverwrite)
    : target (targetFile)
    , overwrite (shouldOverwrite)
{
    // What an earlier write of this target that was killed left beside it goes first; the
    // lock keeps a later run from taking this one's file while it is written.
    removeStaleTemporaryFiles (target);
    replacement = std::make_unique<ReplacementFile> (target);

    if (replacement->getOpenError().isNotEmpty())
        openError =
            HostError::failure ("Cannot write into the folder " + quotedPath (target.getParentDirectory()) +
                                ": " + replacement->getOpenError() + ".");
}

std::unique_ptr<juce::OutputStream>& OutputFile::getStream()
{
    // Tests streamMade, not the pointer: a caller may have moved the stream out, and a second call
    // must not make another. After a failed open the result is null.
    if (!streamMade && !openError.failed())
        stream = replacement->createStream();

    streamMade = true;
    return stream;
}

OutputFile::~OutputFile()
{
    // A stream still held here is closed before the replacement that made it is destroyed.
    stream.reset();
    // The replacement removes what was not moved into place.
    replacement.reset();
}

HostError OutputFile::failedWrite (const juce::String& reason) const
{
    // Looks at the target at the time of the failure. The reason is placed inside a sentence, so
    // it should come without a full stop.
    const auto unchanged =
        target.exists() ? quotedPath (target) + " is as it was." : juce::String ("Nothing was written.");
    return HostError::failure ("Writing " + quotedPath (target) + " failed: " + reason + ". " + unchanged);
}

HostError OutputFile::commit()
{
    // Sees only a stream still held here. One moved out to a writer leaves null behind, and its
    // new owner must have destroyed it before this call.
    jassert (stream == nullptr);
    stream.reset();

    if (openError.failed())
        return openError;

    const auto result = replacement->commit (overwrite);

    if (result.ok())
        return {};

    // Without --overwrite, a file that appeared at the target while writing stays.
    if (result.targetExists)
        return HostError::failure (quotedPath (target) + " appeared while writing; it was kept as it is.");

    return failedWrite (result.error);
}

juce::String OutputFile::getWriteError() const
{
    return replacement->getWriteError();
}

HostError OutputFile::writeAll (const void* data, size_t numBytes)
{
    jassert (!streamMade);

    if (openError.failed())
        return openError;

    // After a failed write, commit() is called only to fetch the reason: it refuses to move the
    // file, so the target stays untouched.
    if (!replacement->write (data, numBytes))
        return failedWrite (replacement->commit (overwrite).error);

    return commit();
}

} // namespace host
