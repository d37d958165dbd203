/*
 * Delivers latency and parameter values to the host from deferred updates. Each handler holds
 * announcementLock across its prepared check and its host calls. For single values, announce
 * leaves a value and a flag per slot for the later update to collect.
 */
#include "plugin/HostAnnouncers.h"

#include "parameters/Parameter.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"

void LatencyAnnouncer::handleAsyncUpdate()
{
    // Not prepared: the next prepare tells the latency.
    const juce::ScopedLock held (plugin.announcementLock);

    if (plugin.prepared.load() != 0 && plugin.owningProcessor != nullptr)
        plugin.owningProcessor->setLatencySamples (plugin.getLatencySamples());
}

void AllValuesAnnouncer::handleAsyncUpdate()
{
    const juce::ScopedLock held (plugin.announcementLock);

    if (plugin.prepared.load() != 0)
        plugin.tellHostAllValues();
}

void HostValueAnnouncer::announce (int slot, float value)
{
    // The value goes in before the flag, so a handler that sees the flag reads this value or a
    // newer one; 0.2 then 0.5 before it runs sends 0.5 once.
    values[slot].store (value);
    pending[slot].store (1);
    triggerFromAnyThread();
}

void HostValueAnnouncer::handleAsyncUpdate()
{
    const juce::ScopedLock held (plugin.announcementLock);

    // The flags stay set, so these values wait for a later update.
    if (plugin.prepared.load() == 0)
        return;

    for (int slot = 0; slot < juce::jmin (plugin.getNumUsedHostSlots(), (int)HostSlotTable::maxSlots); ++slot)
    {
        // Cleared before the value is read, so an announce in between is sent again, not lost.
        if (pending[slot].exchange (0) == 0)
            continue;

        auto* hostParameter = plugin.getHostParameterAt (slot);
        auto* parameter = plugin.getHostSlotParameter (slot);

        if (hostParameter == nullptr || parameter == nullptr)
            continue;

        // A gesture of the user's own (a drag in the editor) is not cut short by one of ours.
        const bool ownGesture = !parameter->isInGesture();

        if (ownGesture)
            hostParameter->beginChangeGesture();

        hostParameter->sendValueChangedMessageToListeners (values[slot].load());

        if (ownGesture)
            hostParameter->endChangeGesture();
    }
}
