#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "cli/HostError.h"

class MidiCcMap;

namespace host
{

/** The MIDI file of `render --midi`: read, checked for controllers that move nothing, and
    handed to the plug-in block by block. */
namespace RenderMidi
{
/** Every track of the file merged into one sequence, timed in seconds; nothing for no file. */
HostError read (const juce::File& file, juce::MidiMessageSequence& midi);

/** What the file's controllers will do, when that is nothing (a render that ignores them
    looks like any other), or empty. */
juce::String describeUnmappedControllers (const juce::File& file, const juce::MidiMessageSequence& midi,
                                          const MidiCcMap& map);

/** The events of the sequence that fall into the block [pos, pos + n), from nextEvent on, at
    their sample positions in the block; meta events are dropped. */
void collect (const juce::MidiMessageSequence& midi, int& nextEvent, juce::int64 pos, int n,
              double sampleRate, juce::MidiBuffer& block);
} // namespace RenderMidi

} // namespace host
