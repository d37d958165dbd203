#pragma once

#include "lookandfeel/DefaultSliderLAF.h"
#include "widgets/base/ImageStripComponent.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

class Skin;

/** The skin's multi-position switch: a slider over the integer range of one IntParameter (or
    EnumParameter) with a step of 1, drawn as one frame of a film strip, so every position is one
    parameter value.

    Styles: "Rotary" (dragged vertically like a knob; the values are spread over the frames
    "imgFrames" a to b, 1-based), "Vertical" and "Horizontal" (the click position or the drag
    along the image picks the value; with "imgHasExtraFrame" the strip's last frame is the
    disabled look). "border" start;end insets (pixels along the frame's length) lie outside the
    value range: the first start / L of the track gives the minimum, the last end / L the maximum.
    Insets that leave no track are ignored.

    A press with Shift or the right button is the editor's; every other press-drag-release and
    every wheel step reaches the host as one change gesture. Values from the parameter move the
    frame without a gesture and without telling the listeners.

    Skin element "ImgSwitch": "name", "x", "y", "img" (the switch is one frame large; a 60 x 60
    placeholder without it), "style", "noDrag" (linear styles: clicks only), "imgHasExtraFrame",
    "thumb" (pixels; the linear track is inset by thumb / 2 at each end), "imgFrames", "border",
    "param", child "Container". Message thread, or the skin-loading thread under the
    message-manager lock while it is built.
*/
class ImgSwitch : public juce::Slider,
                  public ImageStripComponent,
                  public ParameterController,
                  public ContainedComponent,
                  public WidgetIcon
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Slider::addListener;
    using juce::Slider::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    enum Style
    {
        rotary = 0,
        vertical = 1,
        horizontal = 2
    };

    /** The slider look whose only change is the thumb radius: half the switch's "thumb". */
    class LF : public DefaultSliderLAF
    {
    public:
        explicit LF (ImgSwitch& owner);
        int getSliderThumbRadius (juce::Slider&) override;

    private:
        ImgSwitch& owner;
    };

    ImgSwitch (const juce::ValueTree& element, Skin& skin);
    ~ImgSwitch() override;

    /** 0 rotary, 1 vertical, 2 horizontal; other values are rotary. Repaints. */
    void setStyle (int newStyle);
    int getStyle() const noexcept { return style; }

    void setNoDrag (bool shouldIgnoreDrags) noexcept { noDrag = shouldIgnoreDrags; }
    void setHasExtraFrame (bool hasExtraFrame);
    /** A change recomputes the border scale. */
    void setThumbSize (int pixels);
    int getThumbSize() const noexcept { return thumb; }
    /** 1-based frames a to b that the rotary style spreads the values over; a change recomputes
        the frame range. */
    void setImageFrames (juce::Range<int> frames);
    /** Start and end insets along the frame's length; a change recomputes the border scale. */
    void setBorder (int start, int end);

    /** The rotary style's 0-based frame range. */
    int getFirstFrame() const noexcept { return firstFrame; }
    int getLastFrame() const noexcept { return lastFrame; }
    double getBorderScale() const noexcept { return scale; }
    double getBorderOffset() const noexcept { return offset; }

    /** The parameter's range (the slider's own is widened to a step when both ends are equal). */
    double getRangeMinimum() const noexcept { return rangeMin; }
    double getRangeMaximum() const noexcept { return rangeMax; }

    /** The value of a track proportion and back, through the border: clamped to the range, the
        minimum for a range without width. */
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    /** Rotary style with a frame range: single steps within it, and the frames of the values one
        below and above the current frame's value. Otherwise the base class's steps. */
    int previousFrame() const override;
    int nextFrame() const override;
    int previousStepFrame() const override;
    int nextStepFrame() const override;

    void imageChanged() override;
    void frameChanged() override;

    /** IntParameter and its kinds only. */
    bool acceptsParameter (Parameter* parameter) override;
    void parameterAdded (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

private:
    void setValueRange (double minimum, double maximum);
    void updateBorderScale();
    void updateFrameRange();
    void updateFrameFromValue();
    int frameOfValue (double value) const;
    double valueOfFrame (int frame) const;
    bool hasFrameRange() const noexcept { return style == rotary && firstFrame != lastFrame; }

    int style = rotary;
    int borderStart = 0, borderEnd = 0;
    int thumb = 0;
    double scale = 1.0, offset = 0.0;
    double rangeMin = 0.0, rangeMax = 1.0;
    bool noDrag = false;
    bool imgHasExtraFrame = false;
    juce::Range<int> imgFrames;
    int firstFrame = 0, lastFrame = 0;
    MousePressGate gate;
    LF lookAndFeel{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgSwitch)
};
