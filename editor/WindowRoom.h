#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the editor lies on the display it is shown on, and how much its window may grow there.

    A host's window adds its own parts around the editor (the window manager's frame, the
    host's title and tool bars); when the editor grows, the window grows with it and must still
    fit the display's area for windows. All figures are the library's logical screen pixels.
    Message thread. */
struct WindowRoom
{
    /** The display's area for windows (without panels and docks); empty when no display is
        known, and then everything fits. */
    juce::Rectangle<int> display;
    /** The editor on the screen; empty while it is not shown. */
    juce::Rectangle<int> editor;
    /** What the top-level window around the editor adds on each side (0 while not shown). */
    juce::BorderSize<int> frame;

    /** The room of the editor's window as it is now: the display it is on (the main display
        while it is not shown), its place and its window's parts. */
    static WindowRoom of (juce::Component& editor);

    bool isKnown() const noexcept { return !display.isEmpty(); }

    /** Whether a window around an editor of this size on the screen fits the display. */
    bool fits (int screenWidth, int screenHeight) const noexcept;

    /** How far the editor's bottom edge may move down on the screen, its window staying where it
        is, before the window leaves the display; unlimited when nothing is known. */
    int roomBelow() const noexcept;

    /** How far the editor's window may move up on the screen before it leaves the display; 0
        when nothing is known. */
    int roomAbove() const noexcept;

    /** Asks for the top-level window around the editor to move up by the logical screen pixels
        given (down for a negative count; through the window manager when there is one); the
        move shows later. False when the window cannot be told. */
    static bool moveWindowUp (juce::Component& editor, int logicalPixels);
};
