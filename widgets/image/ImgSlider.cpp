/*
 * Ties a linear slider to one parameter and shows it as a thumb image. parameterAdded chooses
 * between the continuous range and whole steps, and integerMode then decides how values are read,
 * written and counted as frames. User moves and setFrame pass through valueChanged to the
 * parameter, while changes from the parameter enter silently through parameterChanged. The thumb
 * image supplies both the size across the axis and the radius the look and feel reports, so it is
 * set before the bounds are worked out.
 */
#include "widgets/image/ImgSlider.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"

#include <cmath>

ImgSlider::LF::LF (ImgSlider& owner)
    : slider (owner)
{
}

void ImgSlider::LF::drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                                juce::Slider::SliderStyle, juce::Slider&)
{
}

void ImgSlider::LF::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int, int, float sliderPos, float,
                                           float, juce::Slider::SliderStyle style, juce::Slider& s)
{
    const auto& image = slider.getThumbImage();
    const auto radius = getSliderThumbRadius (s);

    // sliderPos is the centre of the thumb: an image 21 pixels wide has radius 10, so at position
    // 100 it is drawn from 90.
    if (style == juce::Slider::LinearHorizontal)
        g.drawImageAt (image, (int)sliderPos - radius, y);
    else if (style == juce::Slider::LinearVertical)
        g.drawImageAt (image, x, (int)sliderPos - radius);
}

int ImgSlider::LF::getSliderThumbRadius (juce::Slider&)
{
    const auto& image = slider.getThumbImage();
    return slider.getOrientation() == horizontal ? image.getWidth() / 2 : image.getHeight() / 2;
}

//==============================================================================
ImgSlider::ImgSlider (const juce::ValueTree& element, Skin& skin)
    : juce::Slider (SkinElements::getText (element, "name"))
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::LinearVertical);
    repaint();
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);

    setSliderSnapsToMousePosition (!SkinElements::getFlag (element, "dragOnly"));
    setThumbImage (skin.getImage (SkinElements::getText (element, "thumb")));

    if (element.hasProperty ("style"))
        setOrientation (SkinElements::getText (element, "style") == "Horizontal" ? horizontal : vertical);

    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    // Bounded like every skin size: a thumb image is any size the package holds.
    const auto thumbWidth = juce::jmin (thumb.getWidth(), SkinElements::maxExtent);
    const auto thumbHeight = juce::jmin (thumb.getHeight(), SkinElements::maxExtent);
    // Needs the orientation and thumb set above: a 12 x 20 image with "h" = 100 makes a vertical
    // slider of 12 x 100.
    if (orientation == horizontal)
        setSize (SkinElements::getExtent (element, "w"), thumbHeight);
    else
        setSize (thumbWidth, SkinElements::getExtent (element, "h"));

    if (getWidth() <= 0 || getHeight() <= 0)
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::imgSlider), 60, 60);

    bindParameter (element, skin.getParameterManager());
    setLookAndFeel (&lookAndFeel);
    createContainer (element, *this);
}

ImgSlider::~ImgSlider()
{
    // The look and feel is a member and is destroyed before the juce::Slider base, which must not
    // be left pointing to it.
    setLookAndFeel (nullptr);
}

void ImgSlider::setOrientation (int newOrientation)
{
    orientation = newOrientation;

    if (orientation == horizontal)
        setSliderStyle (juce::Slider::LinearHorizontal);
    else if (orientation == vertical)
        setSliderStyle (juce::Slider::LinearVertical);

    repaint();
}

void ImgSlider::setThumbImage (const juce::Image& image)
{
    // JUCE images compare equal when they share the same pixel data, so a separate copy with
    // identical pixels still counts as new.
    if (image == thumb)
        return;

    thumb = image;
    sendLookAndFeelChange();
    repaint();
}

int ImgSlider::getNumFrames() const
{
    // Both ends count: a range of 2 to 5 has 4 frames.
    if (integerMode)
        return (int)(getMaximum() - getMinimum() + 1.0);

    return juce::jmax (1, orientation == horizontal ? getWidth() : getHeight());
}

int ImgSlider::getFrame() const
{
    // In whole steps the frame is the value itself, not its distance from the minimum; setFrame
    // uses the same numbering.
    if (integerMode)
        return (int)getValue();

    const auto range = getMaximum() - getMinimum();
    const auto proportion = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // The first pixel is frame 0 and the last is the length minus 1: at a length of 101, the value
    // 0.5 gives frame 50.
    return (int)std::lround (proportion * (double)(float)(getNumFrames() - 1));
}

bool ImgSlider::setFrame (int frame)
{
    if (integerMode)
    {
        setValue (frame, juce::sendNotificationAsync);
        return true;
    }

    // A slider one pixel long has one frame, the minimum.
    const auto n = getNumFrames();
    // The reverse of getFrame: frame 50 of 101 gives 0.5. A frame outside the strip is not clamped
    // here; setValue holds the result within the slider's range.
    const auto proportion = n > 1 ? (float)frame / (float)(n - 1) : 0.0f;
    setValue (getMinimum() + proportion * (getMaximum() - getMinimum()), juce::sendNotificationAsync);
    return true;
}

bool ImgSlider::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<FloatParameter*> (parameter) != nullptr ||
           dynamic_cast<IntParameter*> (parameter) != nullptr ||
           dynamic_cast<BoolParameter*> (parameter) != nullptr;
}

void ImgSlider::parameterAdded (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    if (auto* stepped = dynamic_cast<IntParameter*> (parameter))
    {
        // A parameter of one value still gets a range JUCE can divide by.
        const auto low = stepped->getMinimum();
        const auto high = juce::jmax (stepped->getMaximum(), low + 1);
        // Setting the range may move the current value into it, but JUCE does so without a
        // notification, so binding does not write to the parameter.
        setRange (low, high, 1.0);
        integerMode = true;
    }
    else if (dynamic_cast<BoolParameter*> (parameter) != nullptr)
    {
        setRange (0.0, 1.0, 1.0);
        integerMode = true;
    }
}

void ImgSlider::parameterChanged (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    // The range matches the kind of parameter, so the value must too: integer for whole steps,
    // normalised otherwise. Both calls are silent to keep valueChanged from writing the value
    // back.
    if (integerMode)
        setValue (parameter->getIntValue(), juce::dontSendNotification);
    else
        setValue (parameter->getNormalisedValue(), juce::dontSendNotification);
}

void ImgSlider::mouseDown (const juce::MouseEvent& e)
{
    if (gate.press (e))
        juce::Slider::mouseDown (e);
}

void ImgSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The decision made at the press holds for the whole drag, so changing modifiers midway
    // neither starts nor stops it.
    if (gate.isTaken())
        juce::Slider::mouseDrag (e);
}

void ImgSlider::mouseUp (const juce::MouseEvent& e)
{
    if (gate.release())
        juce::Slider::mouseUp (e);
}

void ImgSlider::paint (juce::Graphics& g)
{
    // Without a valid thumb image the slider draws nothing of its own.
    if (thumb.isValid())
        juce::Slider::paint (g);
}

void ImgSlider::startedDragging()
{
    beginParameterGesture();
}

void ImgSlider::stoppedDragging()
{
    endParameterGesture();
}

void ImgSlider::valueChanged()
{
    // An unbound slider still moves, but writes nothing and does not call sendValueChanged.
    if (getParameter (0) == nullptr)
        return;

    if (integerMode)
        setParameterIntValue ((int)getValue());
    else
        setParameterNormalisedValue ((float)getValue());

    // Comes after the write, so the parameter has been set before this notification goes out.
    sendValueChanged();
}
