#pragma once

/** JUCE sets window properties that a display without a window manager refuses; Xlib's default
    handler would end the program on the first such error. Apart from the benchmarks' sources,
    whose JUCE names Xlib's macros would take. */
void ignoreXErrors();
