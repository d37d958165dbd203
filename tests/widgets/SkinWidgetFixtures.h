#pragma once

#include "WidgetTestSupport.h"

#include "parameters/ParameterManager.h"
#include "widgets/base/GUIController.h"

#include <cstring>

/** Fixtures of the special skin widgets: a parameter set with the kinds they bind (room sizes and
    positions, a note, a channel, a mode), the artwork of their skins drawn here, and helpers that
    render a widget the way its parent would. */
namespace SkinWidgetTest
{
using namespace WidgetTest;

inline const char* const parameterDefinitions = R"xml(<?xml version="1.0" encoding="utf-8"?>
<PluginParameters application='Widget Tests'>
<param index='0' name='Room Width' type='float' min='0' max='50' value='10'/>
<param index='1' name='Room Length' type='float' min='0' max='50' value='5'/>
<param index='2' name='Mic 1 X' type='float' min='0' max='50' value='2.5'/>
<param index='3' name='Mic 1 Y' type='float' min='0' max='50' value='1'/>
<param index='4' name='Mic 1 Angle' type='float' min='-180' max='180' value='45'/>
<param index='5' name='Mic 2 X' type='float' min='0' max='50' value='7.5'/>
<param index='6' name='Mic 2 Y' type='float' min='0' max='50' value='1'/>
<param index='7' name='Mic 2 Angle' type='float' min='-180' max='180' value='135'/>
<param index='8' name='Speaker 1 X' type='float' min='0' max='50' value='3'/>
<param index='9' name='Speaker 1 Y' type='float' min='0' max='50' value='4'/>
<param index='10' name='Speaker 1 Angle' type='float' min='-180' max='180' value='90'/>
<param index='11' name='Speaker 2 X' type='float' min='0' max='50' value='7'/>
<param index='12' name='Speaker 2 Y' type='float' min='0' max='50' value='4'/>
<param index='13' name='Speaker 2 Angle' type='float' min='-180' max='180' value='90'/>
<param index='14' name='Note' type='note' value='C-5'/>
<param index='15' name='Channel' type='int' min='0' max='16' value='0'/>
<param index='16' name='Mode' type='enum' enum='Off;Armed;Learning' value='Off'/>
<param index='17' name='Pattern' type='int' min='-1000' max='1000' value='61'/>
<param index='18' name='Level' type='float' value='0.5'/>
<param index='19' name='Title' type='string' value='HELLO'/>
<param index='20' name='Wide Room' type='float' min='0' max='1000000' value='1000000'/>
</PluginParameters>)xml";

/** The parameters above, as a skin's parameter manager. */
struct TestParameters : ParameterManager
{
    TestParameters()
        : ParameterManager (parameterDefinitions, (int)std::strlen (parameterDefinitions))
    {
        loadDefinitions();
    }

    Parameter& operator[] (const char* name) { return *getParameterByName (name); }
};

//==============================================================================
// Artwork. Every picture is drawn here: dark anodised panels, amber read-outs, grey hardware.

inline const juce::Colour panelColour (0xff24272c), inkColour (0xffffb347), dimInkColour (0x30ffb347);

/** A font for the embedded faces at the given height. */
inline juce::Font artFont (float height, bool bold = false)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height,
                       bold ? juce::Font::bold : juce::Font::plain);
}

/** A bitmap font of cellW x cellH cells for the characters 32 to 127: amber on black, and below
    them the same characters black on amber (the caret's cells). */
inline juce::Image bitmapFont (int cellW, int cellH)
{
    constexpr int count = 96;
    juce::Image image (juce::Image::ARGB, cellW, 2 * count * cellH, true);
    juce::Graphics g (image);
    g.setFont (artFont ((float)cellH * 0.8f, true));

    for (int half = 0; half < 2; ++half)
    {
        for (int i = 0; i < count; ++i)
        {
            const juce::Rectangle<int> cell (0, (half * count + i) * cellH, cellW, cellH);
            g.setColour (half == 0 ? juce::Colour (0xff101114) : inkColour);
            g.fillRect (cell);
            g.setColour (half == 0 ? inkColour : juce::Colour (0xff101114));
            g.drawText (juce::String::charToString ((juce::juce_wchar) (32 + i)), cell,
                        juce::Justification::centred, false);
        }
    }
    return image;
}

/** A strip of read-out cells: each frame's text in amber over a dim "8" on black. */
inline juce::Image readoutStrip (const juce::StringArray& frames, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, frames.size() * h, true);
    juce::Graphics g (image);
    g.setFont (artFont ((float)h * 0.75f, true));

    for (int f = 0; f < frames.size(); ++f)
    {
        const juce::Rectangle<int> cell (0, f * h, w, h);
        g.setColour (juce::Colour (0xff101114));
        g.fillRect (cell);
        g.setColour (dimInkColour);
        g.drawText ("8", cell, juce::Justification::centred, false);
        g.setColour (inkColour);
        g.drawText (frames[f], cell, juce::Justification::centred, false);
    }
    return image;
}

/** Frames of a vertical rocker w x h: "less" pressed, neutral, "more" pressed. */
inline juce::Image rockerStrip (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, 3 * h, true);
    juce::Graphics g (image);

    for (int f = 0; f < 3; ++f)
    {
        const auto frame = juce::Rectangle<float> (0.0f, (float)(f * h), (float)w, (float)h);
        const auto body = frame.reduced (1.0f);
        g.setColour (juce::Colour (0xff3a3e45));
        g.fillRoundedRectangle (body, 4.0f);

        const auto top = body.withHeight (body.getHeight() / 2.0f).reduced (2.0f);
        const auto bottom = top.translated (0.0f, body.getHeight() / 2.0f);
        g.setColour (f == 2 ? juce::Colour (0xff1d2024) : juce::Colour (0xff5a606a));
        g.fillRoundedRectangle (top, 3.0f);
        g.setColour (f == 0 ? juce::Colour (0xff1d2024) : juce::Colour (0xff5a606a));
        g.fillRoundedRectangle (bottom, 3.0f);

        juce::Path up, down;
        up.addTriangle (top.getCentreX() - 5.0f, top.getCentreY() + 3.0f, top.getCentreX() + 5.0f,
                        top.getCentreY() + 3.0f, top.getCentreX(), top.getCentreY() - 4.0f);
        down.addTriangle (bottom.getCentreX() - 5.0f, bottom.getCentreY() - 3.0f, bottom.getCentreX() + 5.0f,
                          bottom.getCentreY() - 3.0f, bottom.getCentreX(), bottom.getCentreY() + 4.0f);
        g.setColour (f == 2 ? inkColour : juce::Colour (0xffd8dce2));
        g.fillPath (up);
        g.setColour (f == 0 ? inkColour : juce::Colour (0xffd8dce2));
        g.fillPath (down);
    }
    return image;
}

/** A round LED button w x h per frame; frames alternate released / pressed when pressedFrames,
    and the LED's colour steps through the states. */
inline juce::Image ledButtonStrip (int states, bool pressedFrames, int w, int h)
{
    const auto perState = pressedFrames ? 2 : 1;
    juce::Image image (juce::Image::ARGB, w, states * perState * h, true);
    juce::Graphics g (image);
    const juce::Colour leds[] = {juce::Colour (0xff3a2a1a), inkColour, juce::Colour (0xffff4a3a)};

    for (int s = 0; s < states; ++s)
    {
        for (int p = 0; p < perState; ++p)
        {
            const auto frame =
                juce::Rectangle<float> (0.0f, (float)((s * perState + p) * h), (float)w, (float)h);
            g.setColour (p == 1 ? juce::Colour (0xff2c3036) : juce::Colour (0xff474c54));
            g.fillRoundedRectangle (frame.reduced (1.0f), 4.0f);
            g.setColour (leds[juce::jmin (s, 2)]);
            g.fillEllipse (frame.withSizeKeepingCentre (10.0f, 10.0f));
        }
    }
    return image;
}

/** A knob of size per frame, 64 frames, pointer from -150 to +150 degrees. */
inline juce::Image dialStrip (int size)
{
    constexpr int frames = 64;
    juce::Image image (juce::Image::ARGB, size, frames * size, true);
    juce::Graphics g (image);

    for (int f = 0; f < frames; ++f)
    {
        const auto frame = juce::Rectangle<float> (0.0f, (float)(f * size), (float)size, (float)size);
        const auto body = frame.reduced ((float)size * 0.18f);
        g.setColour (juce::Colour (0xff2e3238));
        g.fillEllipse (body);
        g.setColour (juce::Colour (0xff6b717b));
        g.drawEllipse (body, 1.5f);

        const auto angle = juce::degreesToRadians (-150.0f + 300.0f * (float)f / (float)(frames - 1));
        const auto c = body.getCentre();
        const auto r = body.getWidth() / 2.0f - 3.0f;
        g.setColour (inkColour);
        g.drawLine (c.x, c.y, c.x + std::sin (angle) * r, c.y - std::cos (angle) * r, 2.5f);
    }
    return image;
}

/** A slider thumb: a grey cap with an amber line. */
inline juce::Image sliderThumb (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffc9ced6));
    g.fillRoundedRectangle (image.getBounds().toFloat().reduced (1.0f), 3.0f);
    g.setColour (inkColour.darker (0.2f));
    g.fillRect (2, h / 2 - 1, w - 4, 2);
    return image;
}

/** The skin entries of the special widgets: drawn artwork and index-coded strips for frame checks. */
inline Entries specialWidgetEntries()
{
    juce::StringArray notes{"", "C", "D", "E", "F", "G", "A", "B", ""};
    juce::StringArray tones{"", "#", "-"};
    juce::StringArray octaves{""};
    for (int i = 0; i <= 10; ++i)
        octaves.add (juce::String (i));
    octaves.add ("");

    juce::StringArray digits{""};
    for (int i = 0; i <= 9; ++i)
        digits.add (juce::String (i));
    auto first = digits, second = digits, third = digits;
    first.add ("P.");
    second.addArray (juce::StringArray{"C", "D", "E", "F", "G", "A", "B", "-"});
    third.addArray (juce::StringArray{"#", "-"});

    juce::StringArray channels{"--", "ALL"};
    for (int c = 1; c <= 16; ++c)
        channels.add (juce::String (c));

    return {image ("lcdfont.png", bitmapFont (10, 16)),
            image ("rocker_3.png", rockerStrip (28, 48)),
            image ("notes_9.png", readoutStrip (notes, 16, 24)),
            image ("tones_3.png", readoutStrip (tones, 12, 24)),
            image ("octaves_13.png", readoutStrip (octaves, 22, 24)),
            image ("digit1.png", readoutStrip (first, 20, 28)),
            image ("digit2.png", readoutStrip (second, 20, 28)),
            image ("digit3.png", readoutStrip (third, 20, 28)),
            image ("digit4.png", readoutStrip (digits, 20, 28)),
            image ("learn.png", ledButtonStrip (3, false, 28, 28)),
            image ("power.png", ledButtonStrip (2, true, 28, 28)),
            image ("channel_18.png", readoutStrip (channels, 44, 24)),
            image ("dial_64.png", dialStrip (56)),
            image ("cap.png", sliderThumb (26, 14)),
            image ("knob.png", sliderThumb (14, 26)),
            image ("coded_3.png", indexCodedStrip (3, 20, 40)),
            image ("coded_4.png", indexCodedStrip (4, 24, 24)),
            image ("coded_18.png", indexCodedStrip (18, 30, 20)),
            image ("coded_19.png", indexCodedStrip (19, 12, 16)),
            image ("coded_9.png", indexCodedStrip (9, 12, 16)),
            image ("coded_13.png", indexCodedStrip (13, 12, 16)),
            image ("tiny.png", filled (8, 2, juce::Colours::red))};
}

//==============================================================================
/** The component and its children painted over a background, as its parent would show it. */
inline juce::Image render (juce::Component& c, juce::Colour under = juce::Colour (0xff808080))
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (under);
    c.paintEntireComponent (g, false);
    return image;
}

/** The pixels of an area that differ from a colour. */
inline int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int ink = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += image.getPixelAt (x, y) != background ? 1 : 0;
    return ink;
}

/** An element with a "links" child binding a parameter by name. */
inline juce::ValueTree linked (juce::ValueTree e, const char* parameterName)
{
    juce::ValueTree links ("links");
    juce::ValueTree link ("link");
    link.setProperty ("as", "connectedTo", nullptr);
    link.setProperty ("param", parameterName, nullptr);
    links.appendChild (link, nullptr);
    e.appendChild (links, nullptr);
    return e;
}

/** Adds a child element and returns the parent. */
inline juce::ValueTree withChild (juce::ValueTree e, juce::ValueTree child)
{
    e.appendChild (child, nullptr);
    return e;
}

/** A GUIController listener that records what it is told. */
struct ControllerRecorder : GUIController::Listener
{
    void controllerTextChanged (GUIController*) override { events.push_back ("text"); }
    void controllerGestureBegan (GUIController*) override { events.push_back ("begin"); }
    void controllerGestureEnded (GUIController*) override { events.push_back ("end"); }
    void controllerValueChanged (GUIController*) override { events.push_back ("value"); }
    void controllerActionPerformed (GUIController*, int id) override
    {
        events.push_back ("action " + std::to_string (id));
    }
    std::vector<std::string> events;
};

/** A mouse move delivered straight to a component. */
inline void moveMouse (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    c.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                   juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                   now, at, now, 0, false));
}

/** A wheel event at a point with a time of its own choosing, so repeats can be made on purpose. */
inline void wheel (juce::Component& c, juce::Point<float> at, float deltaX, float deltaY, juce::Time time)
{
    juce::MouseWheelDetails details{};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    c.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                        juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                                        &c, time, at, time, 0, false),
                      details);
}
} // namespace SkinWidgetTest
