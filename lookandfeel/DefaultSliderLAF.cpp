/*
 * Draws a linear slider as a flat bar with small rounded boxes for thumbs, and leaves the thumbs
 * of other styles to JUCE. The box width is taken from the virtual getSliderThumbRadius, so an
 * override there changes the painted thumbs as well as JUCE's layout. The box colour is looked up
 * at paint time, so a changed button colour shows at the next repaint.
 */
#include "lookandfeel/DefaultSliderLAF.h"

DefaultSliderLAF::DefaultSliderLAF()
{
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff808080));
}

void DefaultSliderLAF::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                   float, float, float, juce::Slider::SliderStyle,
                                                   juce::Slider&)
{
    g.setColour (juce::Colour (0xff808080));
    // Centres the bar: y 0 and height 20 give a top of 7, so rows 7 to 12 are filled.
    g.fillRect (x, y + height / 2 - 3, width, 6);
}

int DefaultSliderLAF::getThumbBoxWidth (juce::Slider& slider)
{
    return juce::jmin (getSliderThumbRadius (slider), 8);
}

void DefaultSliderLAF::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearHorizontal)
    {
        const auto w = getThumbBoxWidth (slider);
        drawThumbBox (g, (int)sliderPos - w / 2, y, w, height);
    }
    else if (style == juce::Slider::TwoValueHorizontal)
    {
        const auto w = getThumbBoxWidth (slider);
        // The + 1 makes the box end on the minimum's own pixel: minimum 40 and width 8 cover 33 to
        // 40.
        drawThumbBox (g, (int)minSliderPos - w + 1, y, w, height);
        drawThumbBox (g, (int)maxSliderPos, y, w, height);
    }
    else
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos,
                                                     maxSliderPos, style, slider);
    }
}

void DefaultSliderLAF::drawThumbBox (juce::Graphics& g, int x, int y, int width, int height)
{
    const auto w = (float)width;
    const auto h = (float)height;

    juce::Path shape;
    // The half-pixel inset keeps the 1-pixel outline inside the box: at width 8 the path spans 0.5
    // to 7.5 and its stroke 0 to 8.
    shape.addRoundedRectangle ((float)x + 0.5f, (float)y + 0.5f, w - 1.0f, h - 1.0f, 2.0f, 2.0f);

    const auto base = findColour (juce::TextButton::buttonColourId);
    g.setGradientFill (
        juce::ColourGradient (base.brighter (0.2f), 0.0f, 0.0f, base.darker (0.25f), 0.0f, h, false));
    g.fillPath (shape);

    const auto a = base.getFloatAlpha() * 0.4f;
    const auto b = base.getBrightness();

    // The highlight's scale divides by h.
    if (h > 0.0f)
    {
        // Brightness counts twice, so dark bases get hardly any highlight: opaque at brightness
        // 0.5 gives 0.5 * 0.4 * 0.5 = 0.1.
        g.setColour (juce::Colours::white.withAlpha (b * a * b));
        g.strokePath (shape, juce::PathStrokeType (1.0f),
                      juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));
    }

    g.setColour (juce::Colours::black.withAlpha (a));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

int DefaultSliderLAF::getSliderThumbRadius (juce::Slider&)
{
    return 10;
}

juce::Label* DefaultSliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* box = juce::LookAndFeel_V2::createSliderTextBox (slider);

    // LinearBarVertical keeps the normal font.
    if (slider.getSliderStyle() == juce::Slider::LinearBar)
        box->setFont (box->getFont().boldened());

    return box;
}
