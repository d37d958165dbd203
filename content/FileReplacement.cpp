#include "content/FileReplacement.h"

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
