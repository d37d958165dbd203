#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "skin/SkinCatalogue.h"

class Skin;

/** Loads one skin package for an editor and hands the result back on the message thread, under
    a dimming overlay that says what is happening ("LOADING SKIN" or "RESTORING SKIN").

    A synchronous load (the editor's first showing) opens the package and builds its widget tree
    before load() returns. An asynchronous load shows the overlay, waits one 50 ms timer tick so
    that the overlay is painted, then opens the package on the thread "SkinLoader", which holds
    the message-manager lock for the whole opening and building: no message-thread code runs
    meanwhile. The timer sees the thread finish and hands the skin and its root to the owner.

    One load at a time: load() refuses while a load runs. The thread gets the key and the path by
    value. The destructor stops the thread (which then builds nothing) before the members go.
    Message thread, apart from the thread's own work. */
class SkinLoader : public juce::Component, private juce::Thread, private juce::Timer
{
public:
    /** The editor's side of a load. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** Opens the package: on the loading thread while it holds the message-manager lock, or
            on the message thread for a synchronous load. */
        virtual std::unique_ptr<Skin> openSkinPackage (const juce::File& package) = 0;

        /** Message thread: takes what the load made (either may be null). Whatever is left in
            the pointers is deleted afterwards, the skin always. */
        virtual void skinLoaded (const SkinKey& key, const juce::File& package, std::unique_ptr<Skin>& skin,
                                 std::unique_ptr<juce::Component>& root) = 0;

        /** Message thread: the overlay has gone and the next load may start. */
        virtual void skinLoadFinished() = 0;
    };

    static constexpr int tickMilliseconds = 50;

    /** The overlay is shown over editor, which must be a FrontWindow owner. */
    SkinLoader (juce::Component& editor, Owner& owner);
    ~SkinLoader() override;

    /** Starts a load; false, doing nothing, while another one runs. */
    bool load (const SkinKey& key, const juce::File& package, bool async, bool restoring);

    /** From load() until the owner has been told that the load finished. */
    bool isBusy() const noexcept { return busy; }

    /** 1 while an asynchronous load runs, from its first timer tick to its finish. Any thread. */
    bool isStarted() const noexcept { return started.load() != 0; }

    const juce::String& getStatusText() const noexcept { return statusText; }
    const SkinKey& getKey() const noexcept { return key; }

    static const char* const loadingText;   // "LOADING SKIN"
    static const char* const restoringText; // "RESTORING SKIN"

    void paint (juce::Graphics&) override;
    void parentSizeChanged() override;

private:
    void run() override;
    void timerCallback() override;

    /** Opens the package and builds its root panel (anything but a Panel counts as none). */
    static void loadSkin (Owner& owner, const juce::File& package, std::unique_ptr<Skin>& skin,
                          std::unique_ptr<juce::Component>& root);
    void finish();

    juce::Component& editor;
    Owner& owner;
    SkinKey key;
    juce::File path;
    std::unique_ptr<Skin> skin;
    std::unique_ptr<juce::Component> root;
    juce::String statusText;
    std::atomic<int> started{0};
    std::atomic<int> done{0};
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinLoader)
};
