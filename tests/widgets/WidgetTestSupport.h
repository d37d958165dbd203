#pragma once

#include "PluginHost.h"
#include "skin/SkinTestSupport.h"
#include "support/MessageLoop.h"

#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/controls/ParameterController.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WidgetTest
{
using namespace SkinTest;

/** The editor's side of the binding: counts the user edits it is told of. */
struct EditRecorder : ParameterController::Listener
{
    void controllerValueChanged (ParameterController* c) override { edits.push_back (c); }
    std::vector<ParameterController*> edits;
};

/** Mouse events delivered straight to a component, as its peer would. Each event has a time of
    its own, so that wheel steps are not taken for repeats. */
class Mouse
{
public:
    explicit Mouse (juce::Component& target)
        : component (target)
    {
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
    static juce::ModifierKeys shiftLeft()
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    }

    void down (juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        downAt = at;
        component.mouseDown (event (at, mods, false));
    }

    void drag (juce::Point<float> to, juce::ModifierKeys mods = left())
    {
        component.mouseDrag (event (to, mods, true));
    }

    /** Mouse up: the modifiers still hold the button that was released, as JUCE reports them. */
    void up (juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        component.mouseUp (event (at, mods, at != downAt));
    }

    void click (juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        down (at, mods);
        up (at, mods);
    }

    void enter() { component.mouseEnter (event (downAt, {}, false)); }
    void exit() { component.mouseExit (event (downAt, {}, false)); }

    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        component.mouseWheelMove (event (component.getLocalBounds().getCentre().toFloat(), {}, false),
                                  details);
    }

private:
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    {
        const auto now = juce::Time (startTime + 10 * ++ticks);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, now, downAt, now, 1, dragged);
    }

    juce::Component& component;
    juce::Point<float> downAt;
    juce::int64 startTime = juce::Time::currentTimeMillis();
    juce::int64 ticks = 0;
};

/** A strip whose frame i is filled with a colour that encodes i (red i, green 0x60), so a
    drawn frame tells which one it was. Frames 0 to 255. */
inline juce::Colour codeOf (int frame)
{
    return juce::Colour ((juce::uint8)frame, (juce::uint8)0x60, (juce::uint8)0x30, (juce::uint8)255);
}

inline juce::Image indexCodedStrip (int frames, int w, int h)
{
    juce::Image strip (juce::Image::ARGB, w, frames * h, true);
    for (int f = 0; f < frames; ++f)
        strip.clear ({0, f * h, w, h}, codeOf (f));
    return strip;
}

/** The frame a widget painted, read from the centre of a snapshot; -1 when it shows no
    index-coded frame there. */
inline int paintedFrame (juce::Component& c)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
    const auto p = image.getPixelAt (c.getWidth() / 2, c.getHeight() / 2);
    return p.getGreen() == 0x60 && p.getBlue() == 0x30 && p.getAlpha() == 255 ? p.getRed() : -1;
}

/** The skin of the widget tests: index-coded strips, a thumb, pictures; the parameters are the
    real plug-in object's. */
inline Entries widgetSkinEntries()
{
    return {image ("knob_101.png", indexCodedStrip (101, 40, 40)),
            image ("knob_64.png", indexCodedStrip (64, 30, 30)),
            image ("knob_1.png", indexCodedStrip (1, 30, 30)),
            image ("button_2.png", indexCodedStrip (2, 24, 16)),
            image ("toggle_3.png", indexCodedStrip (3, 24, 16)),
            image ("toggle_4.png", indexCodedStrip (4, 24, 16)),
            image ("thumb.png", filled (20, 30, juce::Colour (0xff20a040))),
            image ("pic_a.png", filled (50, 40, juce::Colour (0xffa02020))),
            image ("pic_b.png", filled (50, 40, juce::Colour (0xff2020a0)))};
}

inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (writeSnapshotPng (image, snapshotFileIn ("widgets", name)));
}

inline juce::ValueTree element (const char* type,
                                std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    juce::ValueTree e (type);
    for (const auto& a : attributes)
        e.setProperty (a.first, a.second, nullptr);
    return e;
}

/** The element with a "Container" child of the given attributes. */
inline juce::ValueTree withContainer (juce::ValueTree e,
                                      std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    e.appendChild (element ("Container", attributes), nullptr);
    return e;
}
} // namespace WidgetTest
