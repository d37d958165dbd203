/*
 * Gives two image knobs a rest value of 0, which each returns to when its drag stops, and maps the
 * bender's two-sided value to and from its parameter's normalised one.
 */
#include "widgets/image/SpringKnobs.h"

PitchBender::PitchBender (const juce::String& name)
    : ImgKnob (name)
{
    setRange (-1.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
    updateFrameFromValue();
}

void PitchBender::stoppedDragging()
{
    ImgKnob::stoppedDragging();
    // The notification makes JUCE call valueChanged, which writes 0.5 to a bound parameter; a
    // silent set would leave it at the released bend.
    setValue (0.0, juce::sendNotificationAsync);
}

void PitchBender::valueChanged()
{
    updateFrameFromValue();

    if (getParameter (0) == nullptr)
        return;

    setParameterNormalisedValue ((float)((getValue() + 1.0) * 0.5));
    sendValueChanged();
}

void PitchBender::parameterChanged (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    setValue (parameter->getNormalisedValue() * 2.0 - 1.0, juce::dontSendNotification);
    updateFrameFromValue();
}

//==============================================================================
ModWheel::ModWheel (const juce::String& name)
    : ImgKnob (name)
{
    setValue (0.0, juce::dontSendNotification);
}

void ModWheel::stoppedDragging()
{
    ImgKnob::stoppedDragging();
    setValue (0.0, juce::sendNotificationAsync);
}
