#pragma once

#include <atomic>
#include <unordered_map>

#include <juce_core/juce_core.h>

class Parameter;

/** The table behind the host's parameter list: up to maxSlots slots, each naming one
    parameter or none, with the reverse map from parameter id to slot, the last value the
    host wrote into each slot and a flag per slot while the host's own write is applied.

    The slot lock and the id map's lock are innermost locks: each is held only around its
    own look-up or update. The entries are atomic, so the audio thread reads them (and
    searches the table) without a lock. */
class HostSlotTable
{
public:
    static constexpr int maxSlots = 256;

    /** Takes the next slot; -1 when all are taken. Only while the table is first filled. */
    int addSlot();
    int getNumUsed() const noexcept { return used; }
    bool isUsed (int slot) const noexcept { return slot >= 0 && slot < used; }

    /** The parameter in the slot, or null. Lock-free. */
    Parameter* get (int slot) const noexcept;
    /** The slot of the parameter with that id, or -1. */
    int slotOfId (int id) const;
    /** The slot holding the parameter, or -1; lock-free, for changes on the audio thread. */
    int find (const Parameter* parameter) const noexcept;

    /** Puts the parameter into the slot and maps its id there; the caller has taken it out
        of any other slot and removed the old occupant's id. */
    void place (int slot, Parameter* parameter);
    /** Empties the slot and removes its parameter's id; the parameter that was there, or
        null. */
    Parameter* clear (int slot);
    void unmapId (int id);
    /** Empties every slot, for the end of the plug-in's life. */
    void clearAll() noexcept;

    float getStoredValue (int slot) const noexcept { return storedValues[slot].load(); }
    void storeValue (int slot, float value) noexcept { storedValues[slot].exchange (value); }

    void setHostWriting (int slot, bool writing) noexcept { hostWriting[slot].exchange (writing ? 1 : 0); }
    bool isHostWriting (int slot) const noexcept { return hostWriting[slot].load() != 0; }

private:
    juce::CriticalSection slotLock;
    std::atomic<Parameter*> slots[maxSlots]{};
    mutable juce::CriticalSection idMapLock;
    std::unordered_map<int, int> slotOfIds;
    std::atomic<float> storedValues[maxSlots]{};
    std::atomic<int> hostWriting[maxSlots]{};
    int used = 0;
};
