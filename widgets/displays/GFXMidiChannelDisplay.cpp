/*
 * Maps a slider running from 0 to 1 onto 17 channel choices and keeps it in step with the bound
 * parameter. User drags pass the press gate to the Slider, whose callbacks write the parameter and
 * tell the listeners; parameter changes come back through parameterChanged without a notification.
 * The slider value stays continuous, and rounding to a channel or strip frame happens only for
 * drawing.
 */
#include "widgets/displays/GFXMidiChannelDisplay.h"

#include <cmath>

GFXMidiChannelDisplay::GFXMidiChannelDisplay (const juce::String& name)
    : juce::Slider (name)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
}

int GFXMidiChannelDisplay::channelForValue (double value) noexcept
{
    // Rounds to the nearest sixteenth: 0.3 gives floor (4.8 + 0.5) = 5, and 1.0 gives 16.
    return (int)std::floor (value * 16.0 + 0.5);
}

juce::String GFXMidiChannelDisplay::channelText (int channel)
{
    return channel == 0 ? juce::String ("ALL") : juce::String (channel);
}

int GFXMidiChannelDisplay::frameForValue (double value, int numFrames, bool enabled) noexcept
{
    if (!enabled || numFrames < 1)
        return 0;
    // Frame 0 is kept for the disabled look, so the values spread over the rest: with 18 frames,
    // 0.5 gives floor (8 + 0.5) + 1 = 9 and 1.0 gives 17. The clamp matters for a strip of one
    // frame, where value 0 would give 1.
    const auto frame = (int)std::floor (value * (double)(numFrames - 2) + 0.5) + 1;
    return juce::jlimit (0, numFrames - 1, frame);
}

void GFXMidiChannelDisplay::parameterChanged (Parameter* changed)
{
    // Silent, because a notification would run valueChanged and write the value straight back to
    // the parameter.
    if (changed != nullptr)
        setValue (changed->getNormalisedValue(), juce::dontSendNotification);
}

void GFXMidiChannelDisplay::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    BaseGFXController::loadFromXml (element, skin);
    setBounds (getStoredX(), getStoredY(), getStoredWidth(), getStoredHeight());
    repaint();
}

void GFXMidiChannelDisplay::sizeChanged()
{
    setSize (getStoredWidth(), getStoredHeight());
}

void GFXMidiChannelDisplay::positionChanged()
{
    setTopLeftPosition (getStoredX(), getStoredY());
}

void GFXMidiChannelDisplay::valueChanged()
{
    if (auto* p = getParameter())
    {
        p->setNormalisedValue ((float)getValue(), true);
        sendValueChanged();
    }
}

void GFXMidiChannelDisplay::startedDragging()
{
    if (auto* p = getParameter())
    {
        p->beginChangeGesture();
        sendGestureBegan();
    }
}

void GFXMidiChannelDisplay::stoppedDragging()
{
    if (auto* p = getParameter())
    {
        p->endChangeGesture();
        sendGestureEnded();
    }
}

void GFXMidiChannelDisplay::paint (juce::Graphics& g)
{
    if (getStrip().hasImage())
    {
        drawFrame (g, frameForValue (getValue(), getStoredNumFrames(), isEnabled()));
        return;
    }

    const auto colour = isEnabled() ? juce::Colours::black : juce::Colour::greyLevel (0.7f);
    g.setColour (colour);
    g.setFont (fonts->toEmbedded (juce::Font ("Tahoma", 0.75f * (float)getHeight(), juce::Font::plain)));
    g.drawRect (getLocalBounds(), 1);
    g.drawFittedText (channelText (channelForValue (getValue())), 3, 0, getWidth() - 6, getHeight(),
                      juce::Justification::centred, 1);
}

void GFXMidiChannelDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A refused press never reaches the Slider. Drag and release ask the same gate, so the Slider
    // does not see them without their press.
    if (gate.press (e))
        juce::Slider::mouseDown (e);
}

void GFXMidiChannelDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (gate.isTaken())
        juce::Slider::mouseDrag (e);
}

void GFXMidiChannelDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (gate.release())
        juce::Slider::mouseUp (e);
}
