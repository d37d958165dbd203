/*
 * Keeps three things in step: the slider's value, the frame shown and the bound parameter. A turn
 * by the user or a call to setFrame ends in valueChanged, which picks the frame and then writes
 * the parameter. A change from the parameter enters through parameterChanged, which sets the value
 * silently and picks the frame itself. Both paths share updateFrameFromValue.
 */
#include "widgets/image/ImgKnob.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/FloatParameter.h"

ImgKnob::ImgKnob (const juce::ValueTree& element, Skin& skin)
    : juce::Slider (SkinElements::getText (element, "name"))
{
    configure();
    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    if (!loadImage (element, skin))
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::imgKnob), 60, 60);

    bindParameter (element, skin.getParameterManager());
    createContainer (element, *this);
}

ImgKnob::ImgKnob (const juce::String& name)
    : juce::Slider (name)
{
    configure();
}

ImgKnob::~ImgKnob() = default;

void ImgKnob::configure()
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
}

bool ImgKnob::setFrame (int frame)
{
    // JUCE calls valueChanged inside setValue even for an asynchronous notification, so a changed
    // value reaches the parameter before this returns; just the slider's listeners hear of it
    // later.
    setValue (getStrip().getValueForFrame (frame), juce::sendNotificationAsync);
    return true;
}

int ImgKnob::stepFrame (int direction) const
{
    const auto n = getNumFrames();
    // Rounds down: 64 frames give a step of 6, while a strip of fewer than 10 frames gives 0 and
    // the frame stays where it is.
    const auto step = (int)((float)n / 10.0f);
    return juce::jlimit (0, juce::jmax (n - 1, 0), getFrame() + direction * step);
}

int ImgKnob::previousStepFrame() const
{
    return stepFrame (-1);
}

int ImgKnob::nextStepFrame() const
{
    return stepFrame (1);
}

void ImgKnob::imageChanged()
{
    // Bounded like every skin size: a strip may be any size the package holds.
    if (getStrip().hasImage())
        setSize (juce::jmin (getStrip().getFrameWidth(), SkinElements::maxExtent),
                 juce::jmin (getStrip().getFrameHeight(), SkinElements::maxExtent));
    repaint();
}

void ImgKnob::frameChanged()
{
    repaint();
}

bool ImgKnob::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<FloatParameter*> (parameter) != nullptr;
}

void ImgKnob::parameterChanged (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    // Silent, because a notification would run valueChanged and write the value back to the
    // parameter. The frame therefore has to be updated by hand on the next line.
    setValue (parameter->getNormalisedValue(), juce::dontSendNotification);
    updateFrameFromValue();
}

void ImgKnob::updateFrameFromValue()
{
    const auto range = (float)(getMaximum() - getMinimum());
    const auto proportion = range > 0.0f ? (float)(getValue() - getMinimum()) / range : 0.0f;
    setFrameFromValue (proportion);
}

void ImgKnob::mouseDown (const juce::MouseEvent& e)
{
    // A press refused here never reaches juce::Slider, so startedDragging is not called and no
    // parameter gesture opens.
    if (gate.press (e))
        juce::Slider::mouseDown (e);
}

void ImgKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (gate.isTaken())
        juce::Slider::mouseDrag (e);
}

void ImgKnob::mouseUp (const juce::MouseEvent& e)
{
    if (gate.release())
        juce::Slider::mouseUp (e);
}

void ImgKnob::paint (juce::Graphics& g)
{
    paintFrame (g);
}

void ImgKnob::startedDragging()
{
    beginParameterGesture();
}

void ImgKnob::stoppedDragging()
{
    endParameterGesture();
}

void ImgKnob::valueChanged()
{
    updateFrameFromValue();

    // Without a parameter the frame still follows the value, but nothing is written and
    // sendValueChanged is skipped.
    if (getParameter (0) == nullptr)
        return;

    setParameterNormalisedValue ((float)getValue());
    sendValueChanged();
}
