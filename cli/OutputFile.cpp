#include "cli/OutputFile.h"

#include "content/FileReplacement.h"
#include "content/OutsideFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
juce::String systemReason()
{
    return juce::String (std::strerror (errno));
}
} // namespace

bool OutputFile::isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa, sb;
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) != 0 ||
        ::stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

HostError OutputFile::resolve (const juce::File& requested, bool overwrite,
                               const juce::Array<juce::File>& inputs, juce::File& target)
{
    target = requested;

    // Follow a chain of links to the file they name.
    for (int hops = 0; target.isSymbolicLink(); ++hops)
    {
        if (hops == 40)
            return HostError::failure (quotedPath (requested) +
                                       " is a symbolic link that leads in a circle.");
        target = target.getLinkedTarget();
    }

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
            const auto what = reason.fromFirstOccurrenceOf ("it is ", false, false);
            return HostError::failure (quotedPath (requested) +
                                       (viaLink
                                            ? " is a symbolic link to " + quotedPath (target) + ", which is "
                                            : juce::String (" is ")) +
                                       what + ": only regular files are written over. Name another output.");
        }

    const auto folder = target.getParentDirectory();
    if (!folder.exists())
        return HostError::failure ("Cannot write " + quotedPath (requested) + ": the folder " +
                                   quotedPath (folder) + " does not exist.");
    if (!folder.isDirectory())
        return HostError::failure ("Cannot write " + quotedPath (requested) + ": " + quotedPath (folder) +
                                   " is not a folder.");

    for (const auto& input : inputs)
        if (input != juce::File() && (input == target || isSameFile (input, target)))
            return HostError::usage (
                quotedPath (requested) + " is the input file " + quotedPath (input) +
                (input == requested ? juce::String() : " (the same file by another name)") +
                ": writing it would destroy what is being read. Name another output.");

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
    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);

    auto file = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (file->failedToOpen())
        openError =
            HostError::failure ("Cannot write into the folder " + quotedPath (target.getParentDirectory()) +
                                ": " + file->getStatus().getErrorMessage() + ".");
    else
    {
        lock = std::make_unique<TemporaryFileLock> (temporary->getFile());
        stream = std::move (file);
    }
}

OutputFile::~OutputFile()
{
    stream.reset();
    lock.reset();
    // The temporary file's destructor removes what was not moved into place.
    temporary.reset();
}

HostError OutputFile::commit()
{
    jassert (stream == nullptr);
    const auto from = temporary->getFile().getFullPathName();
    const auto to = target.getFullPathName();

#if JUCE_LINUX
    // Without --overwrite, a file that appeared at the target while rendering stays.
    const unsigned int flags = overwrite ? 0 : RENAME_NOREPLACE;
    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), flags) != 0)
#else
    if ((!overwrite && target.exists()) || std::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
#endif
    {
        if (errno == EEXIST)
            return HostError::failure (quotedPath (target) +
                                       " appeared while writing; it was kept as it is.");
        return HostError::failure ("Cannot move the finished file to " + quotedPath (target) + ": " +
                                   systemReason() + ".");
    }
    return {};
}
