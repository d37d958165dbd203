#include "cli/RenderMidi.h"

#include "content/OutsideFile.h"
#include "plugin/MidiCcMap.h"

#include <set>

HostError RenderMidi::read (const juce::File& file, juce::MidiMessageSequence& midi)
{
    if (file == juce::File())
        return {};

    if (file.isDirectory())
        return HostError::failure (quotedPath (file) + " is a folder, not a MIDI file.");
    if (!file.exists())
        return HostError::failure ("MIDI file " + quotedPath (file) + " not found.");

    const auto contents = OutsideFile::read (file, OutsideFile::midi);
    if (!contents)
        return HostError::failure ("Cannot read the MIDI file " + quotedPath (file) + ": " + contents.error +
                                   ".");

    juce::MemoryInputStream stream (contents.data, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (stream))
        return HostError::failure (quotedPath (file) + " is not a MIDI file, or it is damaged.");

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        midi.addSequence (*midiFile.getTrack (t), 0.0);
    midi.sort();
    return {};
}

juce::String RenderMidi::describeUnmappedControllers (const juce::File& file,
                                                      const juce::MidiMessageSequence& midi,
                                                      const MidiCcMap& map)
{
    std::set<int> inFile;
    for (int i = 0; i < midi.getNumEvents(); ++i)
        if (const auto& message = midi.getEventPointer (i)->message; message.isController())
            inFile.insert (message.getControllerNumber());

    if (inFile.empty())
        return quotedPath (file) + " holds no controller messages: it moves no parameter.";

    bool anyMapped = false, fileMapped = false;
    for (int cc = 0; cc < 128; ++cc)
        if (map.getParameterForController (cc) != nullptr)
        {
            anyMapped = true;
            fileMapped = fileMapped || inFile.count (cc) > 0;
        }

    if (fileMapped)
        return {};

    juce::StringArray numbers;
    for (const int cc : inFile)
        numbers.add ("CC " + juce::String (cc));

    return juce::String (anyMapped ? "None of the controllers in "
                                   : "No MIDI controller is mapped to a parameter, "
                                     "so the controllers in ") +
           quotedPath (file) + " (" + numbers.joinIntoString (", ") + ") " +
           (anyMapped ? "is mapped to a parameter" : "move nothing") +
           ": map one with --cc N=NAME (as in --cc \"" + juce::String (*inFile.begin()) +
           "=Dynamics\"), or start from a state whose MIDI CC map has it.";
}

void RenderMidi::collect (const juce::MidiMessageSequence& midi, int& nextEvent, juce::int64 pos, int n,
                          double sampleRate, juce::MidiBuffer& block)
{
    block.clear();
    while (nextEvent < midi.getNumEvents())
    {
        const auto& message = midi.getEventPointer (nextEvent)->message;
        const auto at = (juce::int64)std::llround (message.getTimeStamp() * sampleRate);
        if (at >= pos + n)
            break;
        if (!message.isMetaEvent())
            block.addEvent (message, (int)juce::jmax ((juce::int64)0, at - pos));
        ++nextEvent;
    }
}
