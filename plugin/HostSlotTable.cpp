/*
 * Fills and empties slots in two steps, the atomic pointer first and the id map second, under
 * separate locks, so between them slotOfId can disagree with get.
 */
#include "plugin/HostSlotTable.h"

#include "parameters/Parameter.h"

int HostSlotTable::addSlot()
{
    // Gives out slots 0 to 255; after that used stays at 256.
    return used < maxSlots ? used++ : -1;
}

Parameter* HostSlotTable::get (int slot) const noexcept
{
    if (slot < 0 || slot >= maxSlots)
        return nullptr;

    return slots[slot].load();
}

int HostSlotTable::slotOfId (int id) const
{
    const juce::ScopedLock sl (idMapLock);
    auto found = slotOfIds.find (id);
    return found != slotOfIds.end() ? found->second : -1;
}

int HostSlotTable::find (const Parameter* parameter) const noexcept
{
    const int count = juce::jmin (used, (int)maxSlots);

    // A null parameter matches the first empty slot in use.
    for (int slot = 0; slot < count; ++slot)
        if (slots[slot].load() == parameter)
            return slot;

    return -1;
}

void HostSlotTable::place (int slot, Parameter* parameter)
{
    {
        const juce::ScopedLock sl (slotLock);
        slots[slot].exchange (parameter);
    }

    const juce::ScopedLock sl (idMapLock);
    slotOfIds[parameter->getId()] = slot;
}

void HostSlotTable::unmapId (int id)
{
    const juce::ScopedLock sl (idMapLock);
    slotOfIds.erase (id);
}

Parameter* HostSlotTable::clear (int slot)
{
    Parameter* removed = nullptr;

    {
        const juce::ScopedLock sl (slotLock);
        removed = slots[slot].exchange (nullptr);
    }

    // The id is read from the removed parameter, so it must still exist here.
    if (removed != nullptr)
        unmapId (removed->getId());

    return removed;
}

void HostSlotTable::clearAll() noexcept
{
    // The id map and used stay as they were, so slotOfId still answers for old ids.
    for (auto& slot : slots)
        slot.store (nullptr);
}
