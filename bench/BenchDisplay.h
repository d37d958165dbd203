#pragma once

namespace juce
{
class ComponentPeer;
}

// The display under the benchmarks that show real windows, apart from their sources, whose
// JUCE names Xlib's macros would take.

/** JUCE sets window properties that a display without a window manager refuses; Xlib's default
    handler would end the program on the first such error. */
void ignoreXErrors();

/** Until the X server has copied every frame the peer sent it to the window (JUCE's shared-memory
    copies; the peer paints no new frame before), taking the server's answers at once rather than
    at the peer's next frame; without wait, one round trip. False when frames are still on
    their way. */
bool finishFrames (juce::ComponentPeer& peer, bool wait);
