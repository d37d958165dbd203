/*
 * Gives the browser tests simulated mouse input, the colours found in drawings, and a place to
 * save pictures. Mouse turns positions into editor coordinates and hands them to the window peer,
 * so events take the route of real ones; the editor must have its peer before the first call. The
 * colour helpers return sets of ARGB values, so a test can compare all of a drawing's colours at
 * once.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

#include "content/FilterDesign.h"
#include "dialogs/DialogTestSupport.h"
#include "support/DesignText.h"
#include "support/Snapshot.h"

namespace browsertest
{
inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFileIn ("browser", name + ".png");
    writeSnapshotPng (image, file);
    return file;
}

using designtext::designOf;
using designtext::textOf;

// Mouse presses with any buttons, through the editor's peer.
class Mouse
{
public:
    explicit Mouse (juce::Component& top)
        : editor (top)
    {
    }

    void click (juce::Component& component,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        clickAt (editor.getLocalPoint (&component, component.getLocalBounds().getCentre()), buttons);
    }

    void clickAt (juce::Point<int> position,
                  juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        // The pointer first arrives without a button, so the component under it is entered before
        // the press; the last event releases the button in the same place.
        send (position, {});
        send (position, buttons);
        send (position, {});
        // Far apart in time, so no two clicks count as a double click.
        time += 1000;
    }

    void moveOnto (juce::Component& component)
    {
        send (editor.getLocalPoint (&component, component.getLocalBounds().getCentre()), {});
    }

    // Goes to the last pixel inside the editor, (899, 499) in one of 900 x 500.
    void moveAway() { send ({editor.getWidth() - 1, editor.getHeight() - 1}, {}); }

    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        auto* peer = editor.getPeer();
        // A failed ASSERT leaves only this function: the test is marked as failed but goes on.
        ASSERT_NE (peer, nullptr) << "the editor needs a peer";
        time += 10;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& editor;
    // Event time in milliseconds, advanced by hand so that no test has to wait: one click adds 3 x
    // 10 + 1000 = 1030.
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Every solid colour a drawing fills or strokes with.
inline std::set<juce::uint32> coloursIn (const juce::Drawable* drawable)
{
    std::set<juce::uint32> colours;

    if (drawable == nullptr)
        return colours;

    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (drawable))
    {
        if (shape->getFill().isColour() && !shape->getFill().colour.isTransparent())
            colours.insert (shape->getFill().colour.getARGB());
        // A stroke without thickness draws nothing, so its colour does not count.
        if (shape->getStrokeFill().isColour() && !shape->getStrokeFill().colour.isTransparent() &&
            shape->getStrokeType().getStrokeThickness() > 0.0f)
            colours.insert (shape->getStrokeFill().colour.getARGB());
    }

    // Goes down through nested drawings; children that are not drawables are passed over.
    for (auto* child : drawable->getChildren())
        if (auto* d = dynamic_cast<const juce::Drawable*> (child))
            for (auto c : coloursIn (d))
                colours.insert (c);

    return colours;
}

inline std::set<juce::uint32> onlyColour (juce::Colour colour)
{
    return {colour.getARGB()};
}
} // namespace browsertest
