#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/FrontWindow.h"
#include "lookandfeel/ScaledGUI.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/dialogs/AlertWindow.h"
#include "lookandfeel/dialogs/ModalComponent.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "support/Snapshot.h"

namespace dialogtest
{
//==============================================================================
// A window peer that lives only in memory: it gives a component tree real mouse, keyboard and
// focus dispatch without a display.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& owner, int flags)
        : juce::ComponentPeer (owner, flags)
        , bounds (owner.getBounds())
    {
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override
    {
        return p + bounds.getPosition().toFloat();
    }
    juce::Point<float> globalToLocal (juce::Point<float> p) override
    {
        return p - bounds.getPosition().toFloat();
    }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    juce::BorderSize<int> getFrameSize() const override
    {
        return {};
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    bool setAlwaysOnTop (bool) override
    {
        return false;
    }
    void toFront (bool) override
    {
    }
    void toBehind (juce::ComponentPeer*) override
    {
    }
    bool isFocused() const override
    {
        return true;
    }
    void grabFocus() override
    {
    }
    void repaint (const juce::Rectangle<int>&) override
    {
    }
    void performAnyPendingRepaintsNow() override
    {
    }
    void setAlpha (float) override
    {
    }
    juce::StringArray getAvailableRenderingEngines() override
    {
        return {"Software Renderer"};
    }

private:
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override
    {
    }

    juce::Rectangle<int> bounds;
};

//==============================================================================
// What the Parts ask of the editor: the front-window stack, its GUI scale, the home of modal
// layers, and the callbacks of what it shows itself. It records every callback.
class TestEditor : public juce::Component,
                   public FrontWindow,
                   public ScaledGUI,
                   public ModalComponent::Desktop,
                   public FrontWindow::Callback,
                   public Kelvra::AlertWindow::Caller
{
public:
    explicit TestEditor (int width = 600, int height = 400)
        : FrontWindow (static_cast<juce::Component&> (*this))
    {
        setName ("TestEditor");
        setLookAndFeel (&lookAndFeel);
        setSize (width, height);
    }

    ~TestEditor() override
    {
        closeAll();
        if (isOnDesktop())
            removeFromDesktop();
        setLookAndFeel (nullptr);
    }

    // Gives the editor a headless window peer, for mouse, keyboard and focus.
    void attachPeer()
    {
        setVisible (true);
        addToDesktop (0);
    }

    juce::Rectangle<int> getModalArea() override
    {
        return modalArea.isEmpty() ? getLocalBounds() : modalArea;
    }

    void frontComponentClosed (juce::Component* closed, juce::Component* cause) override
    {
        closedFronts.emplace_back (closed, cause);
        if (deleteClosedFronts)
            delete closed;
    }

    void alertWindowClosed (Kelvra::AlertWindow* window, int buttonId) override
    {
        alertResults.emplace_back (window, buttonId);
        if (deleteClosedAlerts)
            delete window;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (lookAndFeel.findColour (DefaultLookAndFeel::windowBackgroundColourId).darker (0.4f));
    }

    DefaultLookAndFeel lookAndFeel;
    juce::Rectangle<int> modalArea;
    std::vector<std::pair<juce::Component*, juce::Component*>> closedFronts;
    std::vector<std::pair<Kelvra::AlertWindow*, int>> alertResults;
    bool deleteClosedAlerts = false;
    bool deleteClosedFronts = false;

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new HeadlessPeer (*this, styleFlags);
    }
};

//==============================================================================
// Real mouse and key events through the editor's peer, at points in the editor's coordinates.
class Input
{
public:
    explicit Input (juce::Component& top)
        : editor (top)
    {
    }

    void move (juce::Point<int> position) { send (position, {}); }

    void press (juce::Point<int> position) { send (position, juce::ModifierKeys::leftButtonModifier); }

    // A press with other buttons or keys held (the modifiers include the buttons).
    void press (juce::Point<int> position, juce::ModifierKeys mods) { send (position, mods); }

    // A move with the left button held.
    void drag (juce::Point<int> position) { send (position, juce::ModifierKeys::leftButtonModifier); }

    void release (juce::Point<int> position) { send (position, {}); }

    void click (juce::Point<int> position)
    {
        press (position);
        release (position);
        // Far apart in time, so no two clicks count as a double click.
        time += 1000;
    }

    // A click at the centre of a component inside the editor.
    void click (juce::Component& component)
    {
        click (editor.getLocalPoint (&component, component.getLocalBounds().getCentre()));
    }

    void moveOnto (juce::Component& component, juce::Point<int> local)
    {
        move (editor.getLocalPoint (&component, local));
    }

    bool key (const juce::KeyPress& key)
    {
        auto* peer = editor.getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
        {
            key (juce::KeyPress (0, juce::ModifierKeys(), c));
            runMessageLoop();
        }
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr) << "the editor needs a peer";
        time += 10;
        // JUCE takes the keys held from the process-wide state, as a window peer sets it.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& editor;
    juce::int64 time = juce::Time::currentTimeMillis();
};

//==============================================================================
// A component inside the editor that shows front components and records its callbacks.
class RecordingCaller : public juce::Component, public FrontWindow::Callback
{
public:
    void frontComponentClosed (juce::Component* closed, juce::Component* cause) override
    {
        closed_.emplace_back (closed, cause);
    }

    std::vector<std::pair<juce::Component*, juce::Component*>> closed_;
};

// A plain front component of a given size, with a child for clicks inside it.
class Front : public juce::Component
{
public:
    Front (int width, int height, const juce::String& name = "front")
    {
        setName (name);
        setSize (width, height);
        inner.setBounds (getLocalBounds().reduced (width / 4, height / 4));
        addAndMakeVisible (inner);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    juce::Component inner;
};

// Records mouse presses.
class ClickTarget : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

//==============================================================================
inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFileIn ("dialogs", name + ".png");
    writeSnapshotPng (image, file);
    return file;
}

inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

using ::channelDistance;
using ::countPixels;

inline ::testing::AssertionResult pixelNear (const juce::Image& image, juce::Point<int> p,
                                             juce::Colour expected, int tolerance = 3)
{
    return ::pixelNear (image, p.x, p.y, expected, tolerance);
}

// Sets the shared theme for a test's lifetime (the light one afterwards).
class ScopedTheme
{
public:
    explicit ScopedTheme (const juce::String& name) { theme->setTheme (name); }
    ~ScopedTheme() { theme->setTheme ("Light"); }

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};

inline int indexOfChild (juce::Component& parent, juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}
} // namespace dialogtest
