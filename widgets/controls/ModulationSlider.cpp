/*
 * Draws a horizontal slider from -1 to 1 over a labelled scale, with a bar from the centre showing
 * source value times slider value. resized stores the label widths and track geometry for the
 * current size, and computeScale turns them into rectangles. The nested look-and-feel paints bar,
 * scale and labels as the background, then the thumb from createThumb on top. A new source value
 * changes only the bar and asks for a repaint.
 */
#include "widgets/controls/ModulationSlider.h"

#include <cmath>

namespace
{
// Drops the fraction towards zero, so -1.5 gives -1 where floor would give -2.
int trunc (float v)
{
    return (int)v;
}

const juce::Colour barColour (0xffa90000);
const juce::Colour scaleColour (0xff000000);
} // namespace

ModulationSlider::ModulationSlider()
    : juce::Slider (juce::String())
{
    labelFont = fonts->toEmbedded (juce::Font ("Tahoma", 13.0f, juce::Font::plain));
    setValue (0.0, juce::dontSendNotification);
    setRange (-1.0, 1.0, 0.0001);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setLookAndFeel (&lookAndFeel);
}

ModulationSlider::~ModulationSlider()
{
    // The look is a member and is destroyed before the Slider base, which must not still refer to
    // it.
    setLookAndFeel (nullptr);
}

void ModulationSlider::setSourceValue (float newValue)
{
    // NaN becomes 0: it would otherwise never equal the stored value and would reach the drawing
    // code. A steady source causes no repaints.
    newValue = std::isnan (newValue) ? 0.0f : juce::jlimit (-1.0f, 1.0f, newValue);
    if (newValue == sourceValue)
        return;

    sourceValue = newValue;
    repaint();
}

ModulationSlider::Geometry ModulationSlider::computeGeometry (int w, int h, float thumb)
{
    Geometry g;
    g.halfHeight = (float)h / 2.0f;
    // The thumb's centre can travel from half a thumb inside the left edge to half a thumb inside
    // the right. Width 200 and thumb 16 give start 8, length 184 and scale 0.92; width 0 gives
    // scale 0 instead of a division by zero.
    g.trackLength = (float)w - thumb;
    g.trackStart = thumb / 2.0f;
    g.trackScale = w > 0 ? g.trackLength / (float)w : 0.0f;
    return g;
}

void ModulationSlider::resized()
{
    juce::Slider::resized();

    // The order must match the LabelWidth values used as indices. "-0" and "+0" are never drawn;
    // their widths serve to line up the half labels.
    const char* const texts[numLabelWidths] = {"-1.0", "-0.5", "-0", "0.0", "+0", "+0.5", "+1.0"};
    // Rounding up keeps a label from being wider than its box and getting shortened with dots.
    for (int i = 0; i < numLabelWidths; ++i)
        labelWidths[i] = (int)std::ceil (labelFont.getStringWidthFloat (texts[i]));

    geometry = computeGeometry (getWidth(), getHeight(), thumbWidth);
}

ModulationSlider::Scale ModulationSlider::computeScale() const
{
    const auto w = getWidth();
    const auto hh = geometry.halfHeight;
    const auto length = geometry.trackLength;
    const auto start = geometry.trackStart;

    Scale scale;
    scale.track = {std::floor (start) - 2.0f, (float)(trunc (hh) + 12), std::ceil ((float)w - start - 3.0f),
                   3.0f};

    // Twenty steps of 0.1 span the range; every fifth is left to the major ticks, which leaves 16
    // minor ones. With width 200 and thumb 16 the first lies at 8 + trunc (9.2) = 17.
    for (int i = 1; i < 20; ++i)
        if (i % 5 != 0)
            scale.minorTicks.push_back (
                {(float)(trunc (start) + trunc ((float)i * geometry.trackScale * (float)w / 20.0f)),
                 hh + 7.0f, 1.0f, 7.0f});

    const auto majorTop = (float)(trunc (hh) - 1);
    const auto major = [&] (int x, int width) {
        scale.majorTicks.push_back ({(float)x, majorTop, (float)width, 15.0f});
    };
    // The ticks stand for -1, 0, 1, -0.5 and 0.5. With width 200 and thumb 16 they start at 6, 99,
    // 192, 54 and 145.
    major (trunc (start) - 2, 3);
    major (w / 2 - 1, 3);
    major (trunc (length + start), 3);
    major (trunc (start + length / 4.0f), 2);
    major (trunc (start + 3.0f * length / 4.0f) - 1, 2);

    const auto top = trunc (hh) - 15;
    const auto box = [&] (int x, LabelWidth which) {
        scale.labelBoxes.push_back ({x, top, labelWidths[which], 13});
    };
    // The boxes must be added from left to right, because the drawing code pairs them by index
    // with its texts and placements.
    box (trunc (thumbWidth / 2.0f), minusOne);
    // Moved left by the width of "-0", so that the decimal point of "-0.5", not the text's middle,
    // falls at the tick. "+0.5" is placed likewise.
    box (trunc (start + length / 4.0f - (float)labelWidths[minusZero]), minusHalf);
    box (trunc (start + length / 2.0f - (float)(labelWidths[zero] / 2)), zero);
    box (trunc (start + 3.0f * length / 4.0f - (float)labelWidths[plusZero]) - 1, plusHalf);
    box (w - (trunc (thumbWidth / 2.0f) + labelWidths[plusOne]), plusOne);
    return scale;
}

juce::Path ModulationSlider::createThumb (float p, float y, float height) const
{
    juce::Path thumb;
    thumb.addTriangle (1.0f, 0.5f, thumbWidth - 1.0f, 0.5f, thumbWidth / 2.0f, 13.0f);
    // Puts the tip at x = p + 0.5, 13 pixels below the middle of the given area. With y 0 and the
    // slider's full height it just reaches the track, which starts about 12 below.
    thumb.applyTransform (
        juce::AffineTransform::translation (p + 0.5f - thumbWidth / 2.0f, y + height / 2.0f));
    return thumb;
}

//==============================================================================
void ModulationSlider::OwnLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int,
                                                                   float, float, float,
                                                                   juce::Slider::SliderStyle, juce::Slider& s)
{
    auto* slider = dynamic_cast<ModulationSlider*> (&s);
    if (slider == nullptr)
        return;

    const auto& metrics = slider->getGeometry();
    const auto w = (float)slider->getWidth();
    const auto barY = metrics.halfHeight + 10.0f;

    g.setFont (slider->getLabelFont());

    // Source -0.5 and value 0.8 give -0.4: the bar runs left from the centre over a fifth of the
    // track length. It is drawn before the scale, so the ticks stay visible over it.
    const auto amount = slider->getSourceValue() * (float)slider->getValue();
    if (amount != 0.0f)
    {
        g.setColour (barColour);
        g.drawLine (w / 2.0f, barY, w / 2.0f + amount * metrics.trackLength / 2.0f, barY, 4.0f);
    }

    g.setColour (scaleColour);

    const auto scale = slider->computeScale();
    g.fillRect (scale.track);
    for (const auto& tick : scale.minorTicks)
        g.fillRect (tick);
    for (const auto& tick : scale.majorTicks)
        g.fillRect (tick);

    // One placement for each label box, in the order computeScale adds them.
    const juce::Justification placements[] = {juce::Justification::right, juce::Justification::left,
                                              juce::Justification::centred, juce::Justification::left,
                                              juce::Justification::left};
    for (size_t i = 0; i < scale.labelBoxes.size(); ++i)
        g.drawText (labelTexts[i], scale.labelBoxes[i], placements[i], true);
}

void ModulationSlider::OwnLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int y, int, int height,
                                                              float sliderPos, float, float,
                                                              juce::Slider::SliderStyle, juce::Slider& s)
{
    auto* slider = dynamic_cast<ModulationSlider*> (&s);
    if (slider == nullptr)
        return;

    const auto thumb = slider->createThumb (sliderPos, (float)y, (float)height);
    g.setColour (juce::Colours::white);
    g.fillPath (thumb);
    g.setColour (scaleColour);
    g.strokePath (thumb, juce::PathStrokeType (1.0f));
}

int ModulationSlider::OwnLookAndFeel::getSliderThumbRadius (juce::Slider& s)
{
    // The base slider insets its travel by this radius, so it has to agree with trackStart, or the
    // thumb would drift off the ticks. Other kinds of slider get 8.
    if (auto* slider = dynamic_cast<ModulationSlider*> (&s))
        return (int)(slider->getThumbWidth() / 2.0f);
    return 8;
}
