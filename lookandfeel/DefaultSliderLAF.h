#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base look-and-feel of the plug-in: JUCE's V3 drawing with a plain 6-pixel grey track and
    small rounded thumbs for horizontal linear sliders, and a bold value box for bar sliders.

    The image sliders' and switches' look-and-feels derive from it; a subclass that answers a
    smaller getSliderThumbRadius gets narrower thumbs (never wider than 8 pixels). Message thread.
*/
class DefaultSliderLAF : public juce::LookAndFeel_V3
{
public:
    DefaultSliderLAF();
    ~DefaultSliderLAF() override = default;

    /** The grey track: (x, y + height / 2 - 3, width, 6), whatever the style. */
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;

    /** One thumb box for horizontal sliders, two for two-value horizontal ones (the first ending at
        the minimum, the second starting at the maximum); JUCE's thumb for every other style. */
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    /** 10 for every slider; linear sliders inset their track by it at each end. */
    int getSliderThumbRadius (juce::Slider&) override;

    /** JUCE's value box, with a bold font for bar sliders. */
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Width of the thumb boxes of a slider: min (thumb radius, 8). */
    int getThumbBoxWidth (juce::Slider&);

    /** A rounded box with a vertical gradient of the look-and-feel's button colour, a faint
        highlight and a black outline. */
    void drawThumbBox (juce::Graphics&, int x, int y, int width, int height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultSliderLAF)
};
