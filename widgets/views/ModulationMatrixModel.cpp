/*
 * Keeps an ordered list of routings and derives from it lookup tables by source and by
 * destination. Each routing lives in its own heap block, and the tables hold plain pointers to
 * those blocks, so a change of the list's members, or of a routing's source or destination, has to
 * be followed by rebuildLookups before the lock is released or a listener runs. Readers get
 * copies, made under the same recursive lock, which a listener may take again when it calls back
 * into the model.
 */
#include "widgets/views/ModulationMatrixModel.h"

#include <algorithm>

namespace
{
void addOnce (std::vector<int>& list, int value)
{
    if (std::find (list.begin(), list.end(), value) == list.end())
        list.push_back (value);
}

// Copies the entries themselves, so the result stays usable after the lock is released and the
// originals are changed or deleted.
template <class List> ModulationMatrixModel::Entries copies (const List& list)
{
    ModulationMatrixModel::Entries out;
    out.reserve (list.size());
    for (const auto* entry : list)
        out.push_back (*entry);
    return out;
}
} // namespace

ModulationMatrixModel::ModulationMatrixModel() = default;
ModulationMatrixModel::~ModulationMatrixModel() = default;

juce::String ModulationMatrixModel::getSourceName (int source)
{
    static const char* const names[numSources] = {"Modulation", "Expression", "Pitch Bend",
                                                  "Velocity",   "Pitch",      "Channel Pressure",
                                                  "Sustain",    "Arpe Gate",  "Arpe Tie"};
    // The range check comes first because source indexes the array directly; -1, the value for no
    // source, gives an empty string.
    return isValidSource (source) ? juce::String (names[source]) : juce::String();
}

int ModulationMatrixModel::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return (int)entries.size();
}

ModulationMatrixEntry ModulationMatrixModel::getEntry (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int)entries.size()) ? *entries[(size_t)index]
                                                                 : ModulationMatrixEntry{};
}

void ModulationMatrixModel::insertEntry (const ModulationMatrixEntry& entry, int index, bool notify)
{
    const juce::ScopedLock sl (lock);

    // The heap block keeps the entry's address fixed while the vector grows or shifts, which the
    // pointers in the lookups depend on.
    auto copy = std::make_unique<ModulationMatrixEntry> (entry);
    if (juce::isPositiveAndBelow (index, (int)entries.size()))
        entries.insert (entries.begin() + index, std::move (copy));
    else
        entries.push_back (std::move (copy));

    rebuildLookups();

    if (notify)
        callListeners ([this, &entry] (Listener& l) { l.entryAdded (this, entry); });
}

void ModulationMatrixModel::removeEntry (int index)
{
    const juce::ScopedLock sl (lock);

    if (!juce::isPositiveAndBelow (index, (int)entries.size()))
        return;

    // The listeners receive this copy, since the erase below destroys the stored entry.
    const auto removed = *entries[(size_t)index];
    entries.erase (entries.begin() + index);
    // Until this has run the lookups still point at the deleted entry, so it must come before the
    // listeners, which may query them.
    rebuildLookups();
    callListeners ([this, &removed] (Listener& l) { l.entryRemoved (this, removed); });
}

void ModulationMatrixModel::moveEntry (int from, int to)
{
    const juce::ScopedLock sl (lock);

    const auto size = (int)entries.size();
    if (from == to || !juce::isPositiveAndBelow (from, size))
        return;

    // The target counts positions after the removal: moving 0 to 2 in A, B, C gives B, C, A. Only
    // the owning pointers change place, so the lookups' pointers stay valid and keep the order of
    // the last rebuild.
    to = juce::jlimit (0, size - 1, to);
    auto moved = std::move (entries[(size_t)from]);
    entries.erase (entries.begin() + from);
    entries.insert (entries.begin() + to, std::move (moved));
}

void ModulationMatrixModel::replaceEntry (int index, const ModulationMatrixEntry& newEntry)
{
    const juce::ScopedLock sl (lock);

    if (!juce::isPositiveAndBelow (index, (int)entries.size()))
        return;

    auto& stored = *entries[(size_t)index];
    // Storing equal values ends here, so a listener that writes the same entry back does not set
    // off another round of calls.
    if (stored == newEntry)
        return;

    const auto before = stored;
    stored = newEntry;

    // A new amount alone needs no rebuild: the lookups point at the stored entry and see it at
    // once.
    if (before.source != newEntry.source || before.destination != newEntry.destination)
        rebuildLookups();

    callListeners ([this, &before, &newEntry] (Listener& l) { l.entryChanged (this, before, newEntry); });
}

float ModulationMatrixModel::getSourceValue (int source) const
{
    const juce::ScopedLock sl (lock);
    return isValidSource (source) ? sourceValues[(size_t)source] : 0.0f;
}

void ModulationMatrixModel::setSourceValue (int source, float value)
{
    const juce::ScopedLock sl (lock);
    if (isValidSource (source))
        sourceValues[(size_t)source] = value;
}

//==============================================================================
void ModulationMatrixModel::clearLookups()
{
    for (auto& list : entriesBySource)
        list.clear();
    for (auto& list : destinationsBySource)
        list.clear();
    globalDestinations.clear();
    noteDestinations.clear();
    globalMap.clear();
    noteMap.clear();
}

// Expects the caller to hold the lock. Walking the entries in order gives each list the table's
// order at this moment.
void ModulationMatrixModel::rebuildLookups()
{
    clearLookups();

    for (const auto& entry : entries)
    {
        const auto source = entry->source;
        const auto destination = entry->destination;
        if (destination < 0 || !isValidSource (source))
            continue;

        entriesBySource[(size_t)source].push_back (entry.get());
        // Several routings may share a source and destination: two from 0 to 7 give two entries in
        // entriesBySource[0] but a single 7 here.
        addOnce (destinationsBySource[(size_t)source], destination);

        if (isNoteSource (source))
        {
            addOnce (noteDestinations, destination);
            noteMap[destination].push_back (entry.get());
        }
        else
        {
            addOnce (globalDestinations, destination);
            globalMap[destination].push_back (entry.get());
        }
    }
}

ModulationMatrixModel::Entries ModulationMatrixModel::getEntriesForSource (int source) const
{
    const juce::ScopedLock sl (lock);
    return isValidSource (source) ? copies (entriesBySource[(size_t)source]) : Entries{};
}

std::vector<int> ModulationMatrixModel::getDestinationsForSource (int source) const
{
    const juce::ScopedLock sl (lock);
    return isValidSource (source) ? destinationsBySource[(size_t)source] : std::vector<int>{};
}

std::vector<int> ModulationMatrixModel::getGlobalDestinations() const
{
    const juce::ScopedLock sl (lock);
    return globalDestinations;
}

std::vector<int> ModulationMatrixModel::getNoteDestinations() const
{
    const juce::ScopedLock sl (lock);
    return noteDestinations;
}

ModulationMatrixModel::Entries ModulationMatrixModel::getGlobalEntries (int destination) const
{
    const juce::ScopedLock sl (lock);
    // find, unlike operator[], works on a const map and adds no empty list for an unknown
    // destination.
    const auto found = globalMap.find (destination);
    return found != globalMap.end() ? copies (found->second) : Entries{};
}

ModulationMatrixModel::Entries ModulationMatrixModel::getNoteEntries (int destination) const
{
    const juce::ScopedLock sl (lock);
    const auto found = noteMap.find (destination);
    return found != noteMap.end() ? copies (found->second) : Entries{};
}

void ModulationMatrixModel::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ModulationMatrixModel::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeFirstMatchingValue (listener);
}

template <class Call> void ModulationMatrixModel::callListeners (Call&& call)
{
    // Runs backwards and caps the index after each call, because a listener may remove itself or
    // others. With four listeners, if the call at index 3 leaves one, i becomes 1 and the loop
    // goes on with index 0.
    for (int i = listeners.size(); --i >= 0;)
    {
        call (*listeners.getUnchecked (i));
        i = juce::jmin (i, listeners.size());
    }
}
