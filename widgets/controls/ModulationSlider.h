#pragma once

#include "lookandfeel/EmbeddedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The depth control of one modulation-matrix row: a horizontal slider from -1 to +1 (steps of
    0.0001) drawn as a scale with ticks and the labels -1.0 to +1.0, a white triangular thumb
    pointing down at the depth, and a red bar from the centre showing depth x the current value
    of the row's source.

    Bound to no parameter: its owner listens to it as a juce::Slider::Listener. It draws through
    its own look-and-feel, which it owns and detaches before it goes; the geometry (and the label
    widths, measured in the label font) is recomputed on every resize, never while painting.
    Message thread only.
*/
class ModulationSlider : public juce::Slider
{
public:
    /** The slider's drawing: scale, bar and thumb. Reads the slider it draws as a
        ModulationSlider. */
    class OwnLookAndFeel : public juce::LookAndFeel_V2
    {
    public:
        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle, juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        /** Half the thumb width: the track's inset at each end. */
        int getSliderThumbRadius (juce::Slider&) override;
    };

    /** Geometry of a slider of a given size, the figures the drawing uses. */
    struct Geometry
    {
        float halfHeight = 0.0f;
        float trackLength = 0.0f;
        float trackStart = 0.0f;
        float trackScale = 0.0f;
    };

    ModulationSlider();
    ~ModulationSlider() override;

    /** Clamps to -1 .. +1; repaints when the stored value changed. */
    void setSourceValue (float newValue);
    float getSourceValue() const noexcept { return sourceValue; }

    float getThumbWidth() const noexcept { return thumbWidth; }
    const juce::Font& getLabelFont() const noexcept { return labelFont; }
    const Geometry& getGeometry() const noexcept { return geometry; }

    /** Label widths in the label font, rounded up: "-1.0", "-0.5", "-0", "0.0", "+0", "+0.5",
        "+1.0". "-0" and "+0" are never drawn; they place the half-way labels' points. */
    enum LabelWidth
    {
        minusOne,
        minusHalf,
        minusZero,
        zero,
        plusZero,
        plusHalf,
        plusOne,
        numLabelWidths
    };
    int getLabelWidth (LabelWidth which) const noexcept { return labelWidths[which]; }

    /** The geometry of a slider w x h with the given thumb width. */
    static Geometry computeGeometry (int w, int h, float thumbWidth);

    /** Where the scale's pieces go for a slider w x h (the drawing's figures, exposed so they can
        be checked): the track, the 16 minor and 5 major ticks, and the 5 labels' boxes. */
    struct Scale
    {
        juce::Rectangle<float> track;
        std::vector<juce::Rectangle<float>> minorTicks, majorTicks;
        std::vector<juce::Rectangle<int>> labelBoxes;
    };
    Scale computeScale() const;

    /** The thumb's outline for a value drawn at x position p in a slider area starting at y
        with the given height. */
    juce::Path createThumb (float p, float y, float height) const;

    void resized() override;

    static constexpr const char* labelTexts[] = {"-1.0", "-0.5", "0.0", "+0.5", "+1.0"};

private:
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    float sourceValue = 0.0f;
    float thumbWidth = 16.0f;
    OwnLookAndFeel lookAndFeel;
    juce::Font labelFont;
    int labelWidths[numLabelWidths] = {};
    Geometry geometry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSlider)
};
