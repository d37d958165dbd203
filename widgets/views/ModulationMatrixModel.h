#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

/** One routing: a modulation source (0 to 8, -1 none) to a destination (-1 none) with an
    amount from -1 to +1. */
struct ModulationMatrixEntry
{
    int source = -1;
    int destination = -1;
    float amount = 0.0f;

    bool operator== (const ModulationMatrixEntry& other) const noexcept
    {
        return source == other.source && destination == other.destination && amount == other.amount;
    }
    bool operator!= (const ModulationMatrixEntry& other) const noexcept { return !operator== (other); }
};

/** The routings a modulation matrix edits, with lookups by source and by destination, the
    sources' current values and change notifications.

    Every operation holds the model's recursive lock for its whole duration, listener calls
    included, so a thread that updates source values never meets a half-changed table. Listeners
    are not owned and are told last registered first. Entries with a destination below 0 or a
    source outside 0..8 are stored but in no lookup.
*/
class ModulationMatrixModel
{
public:
    static constexpr int numSources = 9;

    /** Told of the model's changes, while the model's lock is held. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void entryAdded (ModulationMatrixModel*, const ModulationMatrixEntry&) {}
        virtual void entryRemoved (ModulationMatrixModel*, const ModulationMatrixEntry& removed) {}
        virtual void entryChanged (ModulationMatrixModel*, const ModulationMatrixEntry& before,
                                   const ModulationMatrixEntry& after)
        {
        }
    };

    using Entries = std::vector<ModulationMatrixEntry>;

    ModulationMatrixModel();
    ~ModulationMatrixModel();

    /** The source's display name; empty outside 0..8. */
    static juce::String getSourceName (int source);
    /** Velocity and pitch follow each note; the other sources are global. */
    static bool isNoteSource (int source) noexcept { return source == 3 || source == 4; }
    static bool isValidSource (int source) noexcept { return source >= 0 && source < numSources; }

    int getNumEntries() const;
    /** A copy of the entry; the empty entry when the index is out of range. */
    ModulationMatrixEntry getEntry (int index) const;

    /** Appends (index -1 or past the end) or inserts a copy; with notify, tells entryAdded. */
    void insertEntry (const ModulationMatrixEntry& entry, int index, bool notify);
    /** Nothing out of range; else removes the entry and tells entryRemoved with a copy. */
    void removeEntry (int index);
    /** Moves an entry (to clamped to the last index); the lookups keep their contents and nobody
        is told. */
    void moveEntry (int from, int to);
    /** Nothing out of range or when nothing differs; else stores the new values, rebuilds the
        lookups when source or destination changed, and tells entryChanged. */
    void replaceEntry (int index, const ModulationMatrixEntry& newEntry);

    /** 0 outside 0..8. */
    float getSourceValue (int source) const;
    /** Stores a source's current value; ignored outside 0..8. Any thread. */
    void setSourceValue (int source, float value);

    //==============================================================================
    // Lookups. Each returns copies made under the lock.
    Entries getEntriesForSource (int source) const;
    std::vector<int> getDestinationsForSource (int source) const;
    std::vector<int> getGlobalDestinations() const;
    std::vector<int> getNoteDestinations() const;
    Entries getGlobalEntries (int destination) const;
    Entries getNoteEntries (int destination) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The matrix refreshes its rows' source values on the first and rebuilds its rows on the
        second. */
    juce::ChangeBroadcaster valuesChanged, entriesChanged;

private:
    using EntryList = std::vector<const ModulationMatrixEntry*>;

    void rebuildLookups();
    void clearLookups();
    template <class Call> void callListeners (Call&& call);

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<ModulationMatrixEntry>> entries;
    std::array<EntryList, numSources> entriesBySource;
    std::array<std::vector<int>, numSources> destinationsBySource;
    std::vector<int> globalDestinations, noteDestinations;
    std::map<int, EntryList> globalMap, noteMap;
    std::array<float, numSources> sourceValues{};
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixModel)
};
