#include "cli/RenderMidi.h"

#include "content/OutsideFile.h"
#include "plugin/MidiBufferAppend.h"
#include "plugin/MidiCcMap.h"

#include <algorithm>
#include <set>
#include <vector>

namespace host
{

namespace
{
using Events = std::vector<const juce::MidiMessage*>;

void sortByTime (Events& events)
{
    std::stable_sort (events.begin(), events.end(),
                      [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
                      { return a->getTimeStamp() < b->getTimeStamp(); });
}

// Every track's events in time order (at one time, in the order of the tracks), timed in
// seconds as MidiFile::convertTimestampTicksToSeconds times them. That looks through the
// tempo changes from the start for each event, and merging the tracks one by one sorts
// again for each: here the events are sorted once and the tempo is followed as they go.
void mergeInSeconds (const juce::MidiFile& file, juce::MidiMessageSequence& merged)
{
    Events events, tempoChanges;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            events.push_back (&holder->message);
    // The changes as MidiFile gathers them: the tempo's, then the time signatures'.
    for (auto isChange : {&juce::MidiMessage::isTempoMetaEvent, &juce::MidiMessage::isTimeSignatureMetaEvent})
        for (const auto* event : events)
            if ((event->*isChange)())
                tempoChanges.push_back (event);
    sortByTime (events);
    sortByTime (tempoChanges);

    const int timeFormat = file.getTimeFormat();
    const double tickLength = 1.0 / (timeFormat & 0x7fff);
    double lastTime = 0.0, correctedTime = 0.0, secondsPerTick = 0.5 * tickLength;
    size_t nextChange = 0;

    for (const auto* event : events)
    {
        const double ticks = event->getTimeStamp();
        double seconds = ticks;
        if (timeFormat < 0)
            seconds = ticks / (-(timeFormat >> 8) * (timeFormat & 0xff));
        else if (timeFormat > 0)
        {
            // The changes before this event, as far as the one before took them.
            for (; nextChange < tempoChanges.size() && tempoChanges[nextChange]->getTimeStamp() < ticks;
                 ++nextChange)
            {
                const auto& change = *tempoChanges[nextChange];
                correctedTime += (change.getTimeStamp() - lastTime) * secondsPerTick;
                lastTime = change.getTimeStamp();
                if (change.isTempoMetaEvent())
                    secondsPerTick = tickLength * change.getTempoSecondsPerQuarterNote();
            }
            seconds = correctedTime + (ticks - lastTime) * secondsPerTick;
        }

        juce::MidiMessage timed (*event);
        timed.setTimeStamp (seconds);
        merged.addEvent (std::move (timed)); // in order: appended at the end
    }
}
} // namespace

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

    // Without matching note-offs to note-ons, which looks ahead through the track for each
    // note-on: the plug-in plays the controllers.
    juce::MemoryInputStream stream (contents.data, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (stream, false))
        return HostError::failure (quotedPath (file) + " is not a MIDI file, or it is damaged.");

    mergeInSeconds (midiFile, midi);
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
        // In time order: appended, not looked up from the start as addEvent does.
        if (!message.isMetaEvent())
            MidiBufferAppend::append (block, message.getRawData(), message.getRawDataSize(),
                                      (int)juce::jmax ((juce::int64)0, at - pos));
        ++nextEvent;
    }
}

} // namespace host
