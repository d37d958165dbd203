#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Showing the built plug-ins' windows on the display the tests run on, with the skins
// installed where a host finds them, and reading what the display shows back.
namespace windowtest
{
/** The folder that this test program sees as the system's shared data root ("/opt"), or the
    empty file when the program could not give itself one (then nothing is installed). The
    program binds a temporary folder over it in a mount namespace of its own before main, so
    the real folder is never read or written, and the bundles and child programs it starts see
    the same temporary folder. */
juce::File isolatedSharedRoot();

/** Why isolatedSharedRoot() is empty. */
juce::String isolationError();

/** The shared data folder's "Skins" as the bundles see it, below the isolated root. */
inline juce::File installedSkins()
{
    return isolatedSharedRoot().getChildFile ("Kelvra Group/Skorvath 2/Skins");
}

/** Makes X protocol errors harmless from now on: the bundles' own copies of the library put the
    handler of their choice in place and take it away again, which leaves Xlib's, which exits
    the program on the first error (a property a display without a window manager lacks). */
void ignoreXErrors();

/** Whether the X display named by DISPLAY answers. */
bool hasDisplay();

/** What the display shows in an area of the screen, read from the root window. */
juce::Image grabScreen (juce::Rectangle<int> area);

/** The top-level windows the display shows, bottom first, with their places on the screen. */
struct ScreenWindow
{
    juce::String name;
    juce::Rectangle<int> bounds;
};
std::vector<ScreenWindow> findWindows();

/** The number of different colours in the image, counted on a grid (a blank or a
    one-colour window has a handful). */
int distinctColours (const juce::Image& image);

/** Runs the host's message loop, as a host does between its callbacks, until done() holds or
    the limit passes; false when it passed. */
bool pumpUntil (const std::function<bool()>& done, int limitMilliseconds = 10000);

/** Writes the picture under $SKORVATH_BINARY_DIR/snapshots/windows. */
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);
} // namespace windowtest
