#pragma once

#include "lookandfeel/DefaultSliderLAF.h"
#include "widgets/base/AnimatedComponent.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

class Skin;

/** The skin's linear fader: a vertical or horizontal slider without a drawn track whose thumb is
    a skin image. Bound to a FloatParameter (its normalised value, continuously) or to an
    IntParameter or BoolParameter (its integer value, in whole steps).

    As a frame display (AnimatedComponent) it has one frame per step in the integer kinds and
    one per pixel of its length otherwise. A press with Shift or the right button is the
    editor's; every other press-drag-release and every wheel step is one change gesture.

    Skin element "ImgSlider": "name", "dragOnly" (a press does not move the value, a drag moves
    it by the distance dragged), "thumb" (image), "style" ("Horizontal", exactly; anything else
    is vertical), "x", "y", "w" (length of a horizontal slider), "h" (of a vertical one), "param",
    child "Container". The other extent is the thumb's; a missing one is 60 with the placeholder.
*/
class ImgSlider : public juce::Slider,
                  public ParameterController,
                  public ContainedComponent,
                  public WidgetIcon,
                  public AnimatedComponent
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Slider::addListener;
    using juce::Slider::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    enum Orientation
    {
        vertical = 0,
        horizontal = 1
    };

    /** Draws the thumb image and no track. */
    class LF : public DefaultSliderLAF
    {
    public:
        explicit LF (ImgSlider& owner);

        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle, juce::Slider&) override;
        /** The thumb image at its own size, centred on the slider position along the axis. */
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        /** Half the thumb's extent along the axis. */
        int getSliderThumbRadius (juce::Slider&) override;

    private:
        ImgSlider& slider;
    };

    ImgSlider (const juce::ValueTree& element, Skin& skin);
    ~ImgSlider() override;

    /** 1 horizontal, 0 vertical; other values only stored. */
    void setOrientation (int orientation);
    int getOrientation() const noexcept { return orientation; }
    /** A new thumb lays the slider out again for its radius. */
    void setThumbImage (const juce::Image& image);
    const juce::Image& getThumbImage() const noexcept { return thumb; }
    /** True while bound to an IntParameter or BoolParameter. */
    bool isIntegerMode() const noexcept { return integerMode; }

    int getFrame() const override;
    /** Moves the value to the frame's value, which writes the parameter. Always true. */
    bool setFrame (int frame) override;
    int getNumFrames() const override;

    bool acceptsParameter (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;
    void parameterAdded (Parameter* parameter) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

private:
    juce::Image thumb;
    int orientation = vertical;
    bool integerMode = false;
    LF lookAndFeel{*this};
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgSlider)
};
