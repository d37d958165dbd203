/*
 * Maps a slider's value to one frame of an image strip and keeps both in step with an integer
 * parameter. A user's change goes through JUCE's slider to valueChanged, which picks the frame
 * and, when a parameter is bound, writes it and tells the listeners. A change from the parameter
 * enters at parameterChanged and moves only the value and the frame. Offset and scale are cached
 * from the border and the strip's size, firstFrame and lastFrame from the image frames and the
 * strip's length, so a change to one of these inputs has to refresh the cache before a position or
 * frame is read from it.
 */
#include "widgets/image/ImgSwitch.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/IntParameter.h"

#include <cmath>

namespace
{
// The nearest integer, halves away from zero; 0 for what is not a number.
int nearest (double x)
{
    if (!std::isfinite (x))
        return 0;
    // The limit comes before the cast, because converting a double outside int's range is
    // undefined. 2.5 gives 3 and -2.5 gives -3.
    return (int)std::round (juce::jlimit (-1.0e9, 1.0e9, x));
}

juce::Slider::SliderStyle sliderStyleOf (int style)
{
    switch (style)
    {
    case ImgSwitch::vertical:
        return juce::Slider::LinearVertical;
    case ImgSwitch::horizontal:
        return juce::Slider::LinearHorizontal;
    default:
        return juce::Slider::RotaryVerticalDrag;
    }
}
} // namespace

ImgSwitch::LF::LF (ImgSwitch& switchToUse)
    : owner (switchToUse)
{
}

// Read from the switch at each call rather than stored here, so a new thumb size needs only a
// fresh layout. Integer division drops an odd pixel: 15 gives 7.
int ImgSwitch::LF::getSliderThumbRadius (juce::Slider&)
{
    return owner.getThumbSize() / 2;
}

//==============================================================================
ImgSwitch::ImgSwitch (const juce::ValueTree& element, Skin& skin)
    : juce::Slider (SkinElements::getText (element, "name"))
{
    // Unbound, the switch moves continuously between 0 and 1 and writes nothing.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
    setStyle (rotary);
    setLookAndFeel (&lookAndFeel);

    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    if (!loadImage (element, skin))
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::imgSwitch), 60, 60);

    // Each attribute is applied only when the element has it, so a missing one keeps the member's
    // default.
    if (element.hasProperty ("style"))
    {
        const auto name = SkinElements::getText (element, "style");
        setStyle (name == "Vertical" ? vertical : name == "Horizontal" ? horizontal : rotary);
    }
    if (element.hasProperty ("noDrag"))
        setNoDrag (SkinElements::getFlag (element, "noDrag"));
    if (element.hasProperty ("imgHasExtraFrame"))
        setHasExtraFrame (SkinElements::getFlag (element, "imgHasExtraFrame"));
    if (element.hasProperty ("thumb"))
        setThumbSize (SkinElements::getExtent (element, "thumb"));
    if (element.hasProperty ("imgFrames"))
        setImageFrames (SkinElements::parseRange (SkinElements::getText (element, "imgFrames")));
    if (element.hasProperty ("border"))
    {
        // "10;30" gives a start of 10 and an end of 30; "10" alone gives an end of 0.
        const auto text = SkinElements::getText (element, "border");
        setBorder (SkinElements::parseLeadingInteger (text.upToFirstOccurrenceOf (";", false, false)),
                   text.containsChar (';')
                       ? SkinElements::parseLeadingInteger (text.fromFirstOccurrenceOf (";", false, false))
                       : 0);
    }

    // setStyle leaves the border scale alone, yet the scale is measured along the frame's width
    // for a horizontal switch and its height otherwise. It is computed again here, now that the
    // style is known.
    updateBorderScale();
    bindParameter (element, skin.getParameterManager());
    createContainer (element, *this);
}

ImgSwitch::~ImgSwitch()
{
    // The look is a member and dies before the Slider base does, so the slider must let go of it
    // first.
    setLookAndFeel (nullptr);
}

//==============================================================================
void ImgSwitch::setStyle (int newStyle)
{
    style = (newStyle == vertical || newStyle == horizontal) ? newStyle : rotary;
    setSliderStyle (sliderStyleOf (style));
    repaint();
}

void ImgSwitch::setHasExtraFrame (bool hasExtraFrame)
{
    if (hasExtraFrame == imgHasExtraFrame)
        return;

    imgHasExtraFrame = hasExtraFrame;
    // The extra frame takes one frame away from the values in the linear styles, so the same value
    // may now fall on another frame.
    updateFrameFromValue();
}

void ImgSwitch::setThumbSize (int pixels)
{
    if (pixels == thumb)
        return;

    thumb = pixels;
    // Offset and scale do not depend on the thumb; the call is needed for the new layout that
    // updateBorderScale asks for at its end.
    updateBorderScale();
}

void ImgSwitch::setImageFrames (juce::Range<int> frames)
{
    if (frames == imgFrames)
        return;

    imgFrames = frames;
    updateFrameRange();
}

void ImgSwitch::setBorder (int start, int end)
{
    // An inset is a distance into the frame; a negative one insets nothing.
    start = juce::jmax (0, start);
    end = juce::jmax (0, end);

    if (start == borderStart && end == borderEnd)
        return;

    borderStart = start;
    borderEnd = end;
    updateBorderScale();
}

void ImgSwitch::setValueRange (double minimum, double maximum)
{
    // rangeMin and rangeMax hold the true range while the slider may get a wider one: for a
    // parameter fixed at 5 they are both 5 and the slider runs from 5 to 6.
    rangeMin = minimum;
    rangeMax = juce::jmax (minimum, maximum);

    // JUCE's slider needs a range with width to take drags at all; a parameter of one value
    // still maps every position to that value.
    setRange (rangeMin, rangeMax > rangeMin ? rangeMax : rangeMin + 1.0, 1.0);
}

//==============================================================================
void ImgSwitch::updateBorderScale()
{
    // Without a strip there is no length to measure, so the last offset and scale stay;
    // imageChanged comes back here.
    if (!getStrip().hasImage())
        return;

    const auto length = style == horizontal ? getStrip().getFrameWidth() : getStrip().getFrameHeight();

    // Insets that leave no track between them are ignored.
    if (length <= 0 || borderStart + borderEnd >= length)
    {
        offset = 0.0;
        scale = 1.0;
    }
    else
    {
        // A length of 100 with insets 10 and 30 gives an offset of 0.1 and a scale of 100 / 60, so
        // the track from 0.1 to 0.7 covers the whole range.
        const auto l = (double)length;
        offset = (double)borderStart / l;
        scale = l / (l - (double)borderStart - (double)borderEnd);
    }

    // The slider lays itself out again with the current thumb radius.
    sendLookAndFeelChange();
}

void ImgSwitch::updateFrameRange()
{
    const auto n = juce::jmax (1, getNumFrames());
    const auto a = imgFrames.getStart(), b = imgFrames.getEnd();

    // Equal ends, as in the default empty range, select the whole strip.
    if (a == b)
    {
        firstFrame = 0;
        lastFrame = n - 1;
    }
    else
    {
        // Turns 1-based frames into 0-based ones held inside the strip: 3 to 8 of 10 frames gives
        // 2 to 7, and 20 to 25 gives 9 for both. The first frame never passes the last.
        firstFrame = a <= 0 ? 0 : a > n ? n - 1 : a - 1;
        lastFrame = b - 1 < 0 ? 0 : juce::jmin (b - 1, n - 1);
        lastFrame = juce::jmax (lastFrame, firstFrame);
    }

    updateFrameFromValue();
}

// The rotary style spreads the range over firstFrame to lastFrame: with values 0 to 4 on frames 2
// to 7, value 1 lands at 3.25 and shows frame 3. The linear styles start at frame 0 and ignore
// that frame range.
int ImgSwitch::frameOfValue (double value) const
{
    const auto width = rangeMax - rangeMin;
    const auto n = getNumFrames();

    if (style == rotary)
    {
        if (!(width > 0.0))
            return firstFrame;

        const auto proportion = (juce::jlimit (rangeMin, rangeMax, value) - rangeMin) / width;
        return nearest (proportion * (double)(lastFrame - firstFrame) + (double)firstFrame);
    }

    // Tested before the width, so a disabled switch shows its disabled frame even for a one-value
    // range.
    if (imgHasExtraFrame && !isEnabled())
        return n - 1;

    if (!(width > 0.0))
        return 0;

    // Five frames with the extra one leave 3 steps for frames 0 to 3, so in a range of 0 to 3 each
    // value has its own frame.
    const auto steps = imgHasExtraFrame ? n - 2 : n - 1;
    return nearest ((value - rangeMin) / width * (double)steps);
}

// The rotary inverse of frameOfValue, rounded to a whole value. The span is a divisor, so callers
// check hasFrameRange first. With values 0 to 4 on frames 2 to 7, frame 5 gives 2.4 and so 2.
double ImgSwitch::valueOfFrame (int frame) const
{
    const auto span = (double)(lastFrame - firstFrame);
    return (double)nearest (rangeMin + (double)(frame - firstFrame) / span * (rangeMax - rangeMin));
}

void ImgSwitch::updateFrameFromValue()
{
    setFrame (frameOfValue (getValue()));
}

//==============================================================================
double ImgSwitch::proportionOfLengthToValue (double proportion)
{
    const auto width = rangeMax - rangeMin;
    // With an offset of 0.1 and a scale of 100 / 60, proportion 0.4 is the middle of the range.
    // Positions inside an inset fall outside the range and are clamped to its nearer end below.
    const auto value = rangeMin + (proportion - offset) * scale * width;

    if (!(width > 0.0) || !std::isfinite (value))
        return rangeMin;

    return juce::jlimit (rangeMin, rangeMax, value);
}

double ImgSwitch::valueToProportionOfLength (double value)
{
    const auto width = rangeMax - rangeMin;
    // Undoes proportionOfLengthToValue step by step, so the thumb is drawn where a click would
    // pick the same value. A zero width makes the division meaningless, which the test below
    // catches.
    const auto proportion = (value - rangeMin) / width / scale + offset;

    if (!(width > 0.0) || !std::isfinite (proportion))
        return 0.0;

    return proportion;
}

//==============================================================================
int ImgSwitch::previousFrame() const
{
    if (hasFrameRange())
        return juce::jlimit (firstFrame, lastFrame, getFrame() - 1);
    return ImageStripComponent::previousFrame();
}

int ImgSwitch::nextFrame() const
{
    if (hasFrameRange())
        return juce::jlimit (firstFrame, lastFrame, getFrame() + 1);
    return ImageStripComponent::nextFrame();
}

int ImgSwitch::previousStepFrame() const
{
    // Goes through the value because neighbouring values may lie several frames apart. A value
    // below the minimum is clamped by frameOfValue, so stepping stops at the first frame.
    if (hasFrameRange())
        return frameOfValue (valueOfFrame (getFrame()) - 1.0);
    return previousFrame();
}

int ImgSwitch::nextStepFrame() const
{
    if (hasFrameRange())
        return frameOfValue (valueOfFrame (getFrame()) + 1.0);
    return nextFrame();
}

void ImgSwitch::imageChanged()
{
    // Bounded like every skin size: a strip may be any size the package holds.
    if (getStrip().hasImage())
        setSize (juce::jmin (getStrip().getFrameWidth(), SkinElements::maxExtent),
                 juce::jmin (getStrip().getFrameHeight(), SkinElements::maxExtent));

    updateBorderScale();
    updateFrameRange();
    repaint();
}

void ImgSwitch::frameChanged()
{
    repaint();
}

//==============================================================================
bool ImgSwitch::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<IntParameter*> (parameter) != nullptr;
}

void ImgSwitch::parameterAdded (Parameter* parameter)
{
    // Only the first parameter sets the range; others leave it as it is.
    if (auto* stepped = dynamic_cast<IntParameter*> (parameter);
        stepped != nullptr && parameter == getParameter (0))
        setValueRange (stepped->getMinimum(), stepped->getMaximum());
}

void ImgSwitch::parameterChanged (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    // Without a notification JUCE does not call valueChanged, so nothing is written back to the
    // parameter; the frame must then be updated by hand.
    setValue (parameter->getIntValue(), juce::dontSendNotification);
    updateFrameFromValue();
}

//==============================================================================
void ImgSwitch::mouseDown (const juce::MouseEvent& e)
{
    // JUCE starts its drag in mouseDown and ends it in mouseUp, and the parameter gesture hangs on
    // both, so the gate decides for the press and the release alike.
    if (gate.press (e))
        juce::Slider::mouseDown (e);
}

void ImgSwitch::mouseDrag (const juce::MouseEvent& e)
{
    // The press itself has set the value already; with "noDrag" only clicks count.
    if (gate.isTaken() && !(noDrag && style != rotary))
        juce::Slider::mouseDrag (e);
}

void ImgSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (gate.release())
        juce::Slider::mouseUp (e);
}

void ImgSwitch::enablementChanged()
{
    juce::Slider::enablementChanged();

    // Only with the extra frame can the enabled state change the picture.
    if (imgHasExtraFrame)
    {
        updateFrameFromValue();
        repaint();
    }
}

void ImgSwitch::paint (juce::Graphics& g)
{
    paintFrame (g);
}

void ImgSwitch::startedDragging()
{
    beginParameterGesture();
}

void ImgSwitch::stoppedDragging()
{
    endParameterGesture();
}

void ImgSwitch::valueChanged()
{
    // A wheel step past a one-value range lands outside it: back to the range, quietly.
    if (const auto v = getValue(); v < rangeMin || v > rangeMax)
        setValue (juce::jlimit (rangeMin, rangeMax, v), juce::dontSendNotification);

    // The frame follows the value even when no parameter is bound.
    updateFrameFromValue();

    if (getParameter (0) == nullptr)
        return;

    const auto value = getValue();
    if (!std::isfinite (value))
        return;

    // Both limits fit an int, so the cast is defined. Truncation drops a fraction toward zero: 2.9
    // would be written as 2.
    setParameterIntValue ((int)std::trunc (juce::jlimit (-2.0e9, 2.0e9, value)));
    sendValueChanged();
}
