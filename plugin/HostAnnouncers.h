#pragma once

#include <atomic>

#include "parameters/RealtimeAsyncUpdater.h"
#include "plugin/HostSlotTable.h"

class BasePlugin;

/** Tells the host the latency on the message thread when a change that moves it was made
    elsewhere: telling it from the audio thread would post a message there. */
class LatencyAnnouncer : public RealtimeAsyncUpdater
{
public:
    explicit LatencyAnnouncer (BasePlugin& owner)
        : plugin (owner)
    {
    }
    ~LatencyAnnouncer() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override;

private:
    BasePlugin& plugin;
};

/** Tells the host every host parameter's value, from the message thread, when a block asked
    for it (see BasePlugin::announceAllHostValues). */
class AllValuesAnnouncer : public RealtimeAsyncUpdater
{
public:
    explicit AllValuesAnnouncer (BasePlugin& owner)
        : plugin (owner)
    {
    }
    ~AllValuesAnnouncer() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override;

private:
    BasePlugin& plugin;
};

/** Tells the host again, from the message thread, of values that the processing changed
    (a MIDI controller's, on the audio thread). The formats pass such a change on from the
    processing, VST3 as an output parameter change, which not every host takes into its
    own parameters (JUCE's VST3 hosting hands it to the edit controller only); from the
    message thread the change reaches the host as the editor's do, as an edit in a
    gesture. Each slot keeps the last value so announced, so a host echoing an older
    one back never has the last word. */
class HostValueAnnouncer : public RealtimeAsyncUpdater
{
public:
    explicit HostValueAnnouncer (BasePlugin& owner)
        : plugin (owner)
    {
    }
    ~HostValueAnnouncer() override { cancelPendingUpdate(); }

    /** Any thread; takes no lock and allocates nothing. */
    void announce (int slot, float value);
    void handleAsyncUpdate() override;

private:
    BasePlugin& plugin;
    std::atomic<float> values[HostSlotTable::maxSlots]{};
    std::atomic<int> pending[HostSlotTable::maxSlots]{};
};
