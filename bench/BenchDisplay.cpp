// JUCE's own X11 declarations: its window system's count of frames on their way to the screen.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchDisplay.h"

// Lets the benchmarks run on past X protocol errors, and drains a window's pending frames by
// repeated round trips to the server.
void ignoreXErrors()
{
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
}

bool finishFrames (juce::ComponentPeer& peer, bool wait)
{
    auto* windows = juce::XWindowSystem::getInstance();
    const auto window = (::Window)peer.getNativeHandle();

    for (int attempt = 0; windows->getNumPaintsPendingForWindow (window) > 0; ++attempt)
    {
        if (attempt > 0 && !wait)
            return false;

        // Even with wait, 2001 round trips are the limit, so a count that never reaches zero
        // cannot hang the caller.
        if (attempt > 2000)
            return false;

        if (attempt > 0)
            juce::Thread::sleep (0);

        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            // False keeps the received events queued; True would discard the completion events
            // that the next call collects.
            XSync (windows->getDisplay(), False);
        }

        windows->processPendingPaintsForWindow (window);
    }

    return true;
}
