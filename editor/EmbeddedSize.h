#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes a host's window around the editor's embedded window as large as the editor.

    A host that embeds the plug-in's window in one of its own (JUCE's hosting, XEmbed-style
    hosts) follows the plug-in's size through the ConfigureNotify events of the plug-in's window,
    which it asks for only once it has handled that window's creation. When the library sizes the
    new window before then, the host never hears of it: its own window keeps its first size of
    one pixel and the editor is never seen.

    So each time the editor is shown or changes size, the refresh timer compares the editor's
    window with its parent for a while, at growing intervals; while the parent is smaller, each
    comparison tells the host the size again with the ConfigureNotify events the server sends
    for a resize: one of the editor's own window and one to the watchers of its parent. The
    latter also wakes a host whose library read the window's creation off its connection during
    a round trip and handles it only when more input arrives (JUCE's, often under load), so that
    it starts watching the window. The intervals grow because the host may get no turn of its
    loop for many ticks (one that drives the library's messages from its own idle call gets it
    back only when they are all done). The first comparison that finds the sizes agreeing ends
    it, and it does nothing where the editor's window is nobody's child (the Standalone). X11
    only; elsewhere it does nothing. Message thread only. */
class EmbeddedSize
{
public:
    /** With embedded false (the Standalone, a program of our own) it never checks. */
    EmbeddedSize (juce::Component& editor, bool embedded);

    /** The editor was shown or resized: the comparisons start again. */
    void arm() noexcept
    {
        ticksLeft = embedded ? ticksPerChange : 0;
        ticksToNextCheck = 1;
        interval = 1;
    }
    bool isArmed() const noexcept { return ticksLeft > 0; }

    /** One tick of the refresh timer; true when it told the host the size again. */
    bool tick();

    /** The ticks after a change during which the host may still be told (10 s at 25 ms). */
    static constexpr int ticksPerChange = 400;
    /** The longest interval between two comparisons, in ticks. */
    static constexpr int longestInterval = 16;

private:
    juce::Component& editor;
    const bool embedded;
    int ticksLeft = 0;
    int ticksToNextCheck = 0;
    int interval = 1;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedSize)
};
