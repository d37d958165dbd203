#include "content/FileReplacement.h"

namespace
{
template <typename WriteFunction>
bool replaceThroughTemporary (const juce::File& target, WriteFunction&& write)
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

    // the temporary file's destructor removes it when the move did not happen
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

bool replaceFileWithData (const juce::File& target, const void* data, size_t numBytes)
{
    return replaceThroughTemporary (target, [&] (juce::OutputStream& out)
                                    { return numBytes == 0 || out.write (data, numBytes); });
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    return replaceThroughTemporary (target, [&] (juce::OutputStream& out)
                                    { return out.writeText (text, false, false, "\r\n"); });
}
