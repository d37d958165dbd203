#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Showing the built plug-ins' windows on the display the tests run on, with the skins
// installed where a host finds them, and reading what the display shows back.
namespace windowtest
{
/** A host's window around the plug-in's editor: a desktop window of its own at the screen's
    corner, following the size the editor asks for. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessor& processor)
    {
        setName ("Skorvath test host");
        setOpaque (true);
        editor.reset (processor.createEditorIfNeeded());
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            childBoundsChanged (editor.get());
        }
        setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        if (editor != nullptr)
            if (auto* processor = editor->getAudioProcessor())
                processor->editorBeingDeleted (editor.get());
        editor.reset();
        removeFromDesktop();
    }

    void childBoundsChanged (juce::Component*) override
    {
        if (editor != nullptr)
            setSize (juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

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

/** Installs a copy of the built skins as the only ones in installedSkins(). */
inline void replaceInstalledSkins (const juce::File& builtSkins)
{
    installedSkins().deleteRecursively();
    installedSkins().getParentDirectory().createDirectory();
    builtSkins.copyDirectoryTo (installedSkins());
}

/** Makes X protocol errors harmless from now on: the bundles' own copies of the library put the
    handler of their choice in place and take it away again, which leaves Xlib's, which exits
    the program on the first error (a property a display without a window manager lacks). */
void ignoreXErrors();

/** Whether the X display named by DISPLAY answers. */
bool hasDisplay();

/** Whether the run was given a display (DISPLAY is set), answering or not. */
bool displayWasGiven();

/** What the display shows in an area of the screen, read from the root window. */
juce::Image grabScreen (juce::Rectangle<int> area);
/** The whole display. */
juce::Image grabDisplay();

/** The top-level windows the display shows, bottom first, with their places on the screen. */
struct ScreenWindow
{
    juce::String name;
    juce::Rectangle<int> bounds;
};
std::vector<ScreenWindow> findWindows();
/** The shown windows at any depth (inside a window manager's frames too) whose names contain
    the text, with their places on the screen. */
std::vector<ScreenWindow> findWindowsNamed (const juce::String& nameContains);
/** The name of the window that has the keyboard (of the nearest named one around it), or
    empty. */
juce::String focusedWindowName();

/** The number of different colours in the image, counted on a grid (a blank or a
    one-colour window has a handful). */
int distinctColours (const juce::Image& image);

/** The number of pixels that differ visibly between two equally large pictures (all of them
    when the sizes differ). */
int differingPixels (const juce::Image& a, const juce::Image& b);

/** The mean perceived brightness of the picture, on a grid: 0 black, 1 white. */
double meanBrightness (const juce::Image& image);

/** Runs the host's message loop, as a host does between its callbacks, until done() holds or
    the limit passes; false when it passed. */
bool pumpUntil (const std::function<bool()>& done, int limitMilliseconds = 10000);

/** Real input through the X server's test extension, as a user's mouse and keyboard give it:
    whichever window is under the pointer (or has the input focus) receives it. False when the
    display or the extension is missing. */
bool clickAt (juce::Point<int> screenPosition, int clicks = 1);
/** The left button pressed at one place and released at another, through the given number of
    moves in between (a drag); the same place and no moves make a click. */
bool dragFrom (juce::Point<int> from, juce::Point<int> to, int moves = 12);
/** The left button held down over a place while the host runs for the time given (a slow
    press, as a hand gives one), then released. */
bool pressAndHoldAt (juce::Point<int> screenPosition, int milliseconds);
bool typeText (const juce::String& asciiText);
/** One press and release of the key of an X key symbol name ("Escape", "Return", "Down"),
    with the key of the second name ("Control_L") held down around it when one is given. */
bool pressKey (const char* keySymbolName, const char* heldKeySymbolName = nullptr);

/** Writes the picture under the build tree's snapshots/windows. */
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);
} // namespace windowtest
