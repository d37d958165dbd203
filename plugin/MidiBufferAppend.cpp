#include "plugin/MidiBufferAppend.h"

#include <cstring>
#include <limits>

// The buffer's bytes as JUCE 7 lays them out (the same layout that addEvent writes and its
// iterator reads): per event, the position as int32, the length as uint16, the message.
void MidiBufferAppend::append (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes,
                               int samplePosition)
{
    if (numBytes <= 0 || numBytes > std::numeric_limits<juce::uint16>::max())
        return;

    const auto length = (juce::uint16)numBytes;
    const int start = buffer.data.size();
    buffer.data.insertMultiple (start, 0, (int)(sizeof (juce::int32) + sizeof (juce::uint16)) + numBytes);

    auto* d = buffer.data.begin() + start;
    juce::writeUnaligned<juce::int32> (d, samplePosition);
    d += sizeof (juce::int32);
    juce::writeUnaligned<juce::uint16> (d, length);
    d += sizeof (juce::uint16);
    std::memcpy (d, data, (size_t)numBytes);
}
