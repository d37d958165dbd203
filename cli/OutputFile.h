#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "cli/HostError.h"

class ReplacementFile;

namespace host
{

/** A file that a command writes, checked before anything is written and written so that
    the user's files survive every failure: the content goes into a hidden file beside the
    target, which takes the target's place only when it is complete (every write and the
    final flush succeeded, and the file holds every byte). A symbolic link named as the
    output is followed, so the link stays and its target is replaced. A replaced file's
    permissions (and owner, where allowed) are kept; other hard links to it keep the old
    content, since the new file is a new one. */
class OutputFile
{
public:
    /** Where the bytes for requested go, or the error that stops the command: a missing
        or non-folder parent, a folder or dangling link as the output, an output that is
        not a regular file (a pipe, a device: also through a link), the output being one of
        the inputs (through any path or link), an existing output without overwrite, or a
        read-only one (it is replaced only once the user made it writable). Touches nothing. */
    static HostError resolve (const juce::File& requested, bool overwrite,
                              const juce::Array<juce::File>& inputs, juce::File& target);

    /** Whether the two names reach the same existing file. */
    static bool isSameFile (const juce::File& a, const juce::File& b);

    /** Removes what killed earlier writes of target left beside it, then opens the hidden
        file beside target (resolved by resolve()). */
    OutputFile (const juce::File& target, bool overwrite);
    /** Removes the hidden file unless it was committed. */
    ~OutputFile();

    /** Why the hidden file could not be made (the system's reason), or no error. */
    HostError getOpenError() const { return openError; }

    /** The stream to write; hand it to a writer or write it directly. Made on the first call;
        use either it or writeAll(). */
    std::unique_ptr<juce::OutputStream>& getStream();

    /** Moves the finished file into place (the stream must be gone): refused when a write
        or the final flush failed, or the file is shorter than what was written. Without
        overwrite, a file that appeared at the target meanwhile is kept and the move refused. */
    HostError commit();

    /** Why a write into the stream failed (the system's reason), or empty. */
    juce::String getWriteError() const;

    /** Writes the bytes and moves them into place, as the stream and commit() do. */
    HostError writeAll (const void* data, size_t numBytes);

private:
    HostError failedWrite (const juce::String& reason) const;

    juce::File target;
    bool overwrite;
    std::unique_ptr<ReplacementFile> replacement;
    std::unique_ptr<juce::OutputStream> stream;
    bool streamMade = false;
    HostError openError;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

} // namespace host
