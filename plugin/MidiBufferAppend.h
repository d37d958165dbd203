#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Fills a MIDI buffer in time order in one pass. JUCE's addEvent looks for its place from
    the buffer's start, so many events at one time cost the square of their count. */
namespace MidiBufferAppend
{
/** Adds the message after every event in the buffer: samplePosition must be at or after
    the last one's. numBytes is its exact length, as MidiMessage and MidiBuffer give it.
    Grows the buffer's storage only past what it holds already. */
void append (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int samplePosition);
} // namespace MidiBufferAppend
