#pragma once

// A musician's hand on the plug-in's editor inside a host: the host drivers that show the built
// editor in a host's window, the map of a skin's controls with what each one draws, and input
// through the X server (quick and slow presses, drags, the wheel, typing).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "WindowTestSupport.h"
#include "skin/SkinCatalogue.h"
#include "support/HostedPlugin.h"

namespace realhand
{
//==============================================================================
/** One control of a skin as the editor draws it: where (editor coordinates), what kind, and
    the parameter it changes. */
struct Control
{
    enum Kind
    {
        knob,
        selector,
        toggle,
        momentary,
        choice,
        presetName,
        settings,
        /** A value display bound to a parameter (a knob's readout). */
        readout
    };

    juce::String name;
    Kind kind = knob;
    juce::Rectangle<int> drawn;
    juce::String parameter;
    /** The items of a selector or a choice, in order. */
    juce::StringArray items;
};

/** The product built into this program with the shipped skins, showing one skin: it tells
    where the hosted editor's controls are and what they look like in a given state. */
class Reference
{
public:
    explicit Reference (const SkinKey& key);
    ~Reference();

    bool isShowing() const;
    juce::Rectangle<int> size() const;
    std::vector<Control> controls() const;

    /** A menu as the editor shows it: its window and its items by their texts (editor
        coordinates). Its submenus open beside it with their items at the same offsets. */
    struct Menu
    {
        juce::Rectangle<int> window;
        std::map<juce::String, juce::Rectangle<int>> items;
        /** Where the first item lies in the window, and each item's height. */
        juce::Point<int> firstItemOffset;
        int itemHeight = 0;
        /** What the window shows. */
        juce::Image look;

        /** The place of the item of the index in a submenu shown in the window given. */
        juce::Rectangle<int> itemOf (juce::Rectangle<int> submenuWindow, int index) const
        {
            return {submenuWindow.getX() + firstItemOffset.x,
                    submenuWindow.getY() + firstItemOffset.y + index * itemHeight,
                    submenuWindow.getWidth() - 2 * firstItemOffset.x, itemHeight};
        }
    };

    /** The settings menu as it opens at the settings widget. */
    Menu settingsMenu();

    /** The docked preset browser's search field and buttons, each relative to the browser's
        bottom left corner, which is the editor's while the browser is open. */
    struct BrowserParts
    {
        juce::Rectangle<int> search, ok, cancel;
    };
    BrowserParts browserParts();

    /** What the control draws with its parameter at the text given (none: as it is). */
    juce::Image look (const Control& control, const juce::String& parameterText = {});
    /** What the control shows under the question whether to keep a new size, which dims the
        editor while it is open. */
    juce::Image lookUnderTheSizeQuestion (const Control& control);
    /** What the control draws with its parameter at the value given, 0 to 1, as a host sets it. */
    juce::Image lookAt (const Control& control, float normalised);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

//==============================================================================
/** A host showing the built editor. A driver that cannot read a parameter answers nothing for
    it, and the checks then go by the screen alone. */
class HostDriver
{
public:
    virtual ~HostDriver() = default;

    virtual juce::String getName() const = 0;
    /** Shows the editor; false with the reason when it could not. */
    virtual bool open (juce::String& error) = 0;
    /** The editor's area on the screen (empty while it is not shown). */
    virtual juce::Rectangle<int> editorOnScreen() = 0;
    /** The host's top-level window around the editor on the screen (empty while there is none). */
    virtual juce::Rectangle<int> hostWindowOnScreen() = 0;
    /** The host's text of a parameter, when the host tells it. */
    virtual std::optional<juce::String> parameterText (const juce::String& name) = 0;
    virtual bool setParameterText (const juce::String& name, const juce::String& text) = 0;
    /** The host's value of a parameter, 0 to 1, when the host tells it. */
    virtual std::optional<float> parameterValue (const juce::String& name) = 0;
    /** Sets a parameter as host automation does, 0 to 1. */
    virtual bool setParameterValue (const juce::String& name, float normalised) = 0;
    /** Runs the host until done() holds or the limit passes; false when it passed. */
    virtual bool runUntil (const std::function<bool()>& done, int limitMilliseconds = 8000) = 0;
    /** The plug-in's own folders below the host's home. */
    virtual juce::File userPresets() const = 0;
    /** Whether the X server's keyboard focus is in the editor's window (or one inside it), so
        that keys typed reach the editor rather than the host. */
    virtual bool keyboardInEditor() = 0;
    /** Whether the X keyboard focus is the host's: in its top-level window, not in the editor's. */
    virtual bool hostHasKeyboard() = 0;
    /** Moves the X keyboard focus to the host's own top-level window, as hosts that keep the keys
        for their shortcuts do after a click into the plug-in; false when it could not. */
    virtual bool hostTakesKeyboard() = 0;
};

/** The user's settings file that every instance made afterwards starts from: the skin given. */
bool writeSettings (const juce::File& home, const SkinKey& skin);

/** JUCE's hosting of the built VST3 in a window of this program, as an embedding host does. */
std::unique_ptr<HostDriver> makeEmbeddedVst3Host (const juce::File& home);

/** Whether this program runs with the address sanitizer: its bundles then need the sanitizer's
    runtime preloaded into a host built without, and jalv.gtk3 does not start so (it waits for
    ever in GTK's set-up), so the jalv cases are left to the plain build. */
bool runsSanitized();

/** jalv.gtk3 showing the built LV2 (GTK's embedding of a foreign window) on a JACK server of
    its own without a sound card, under a window manager that takes the focus on clicks. The
    host tells no parameter: its checks go by the screen. Null with the reason when jalv,
    jackd or the window manager is missing. */
std::unique_ptr<HostDriver> makeJalvHost (const juce::File& home, juce::Point<int> editorSize,
                                          juce::String& whyNot);

/** Starts openbox, a window manager that gives the focus to the window clicked, as on a
    musician's desktop, and waits until it manages the display; false with the reason. It ends
    with this program. */
bool startWindowManager (juce::ChildProcess& process, juce::String& error);

/** Another application's window on the display, at the screen's top left corner, which a click
    gives the keyboard focus, as when a musician comes to the plug-in from another program. */
class OtherApplication
{
public:
    OtherApplication();
    ~OtherApplication();

    bool isShown() const;
    juce::Rectangle<int> bounds() const;
    /** Whether the X keyboard focus is in this window. */
    bool hasKeyboard() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

//==============================================================================
// Input through the X server.

/** Moves the pointer there without a button. */
bool moveTo (juce::Point<int> screen);
/** A press and release at once (a tap), or held for the time given while the host runs. */
bool press (HostDriver& host, juce::Point<int> screen, int holdMilliseconds = 0);
/** The left button, or another (3: the right one), held down at the point, and let go. */
bool buttonDown (juce::Point<int> screen, unsigned int button = 1);
bool buttonUp (unsigned int button = 1);
/** A quick click of the right button. */
bool rightClick (juce::Point<int> screen);
/** A quick click with Shift held. */
bool shiftClick (juce::Point<int> screen);
/** Presses at from, moves to to in steps while the host runs, releases. */
bool drag (HostDriver& host, juce::Point<int> from, juce::Point<int> to);
/** Wheel steps up (positive) or down at the point. */
bool wheel (juce::Point<int> screen, int steps);

using windowtest::differingPixels;
/** Pictures of the same drawing on the screen and in memory differ in a few pixels at most. */
constexpr int sameLook = 24;
} // namespace realhand
