#pragma once

#include "lookandfeel/DefaultSliderLAF.h"
#include "widgets/base/AnimatedComponent.h"
#include "widgets/base/ImageStrip.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

#include <memory>
#include <vector>

class ImgAnim;
class Skin;

/** A row of columns, one per bound parameter, each showing its parameter's normalised value as a
    frame of the "slider" strip (and of the "display" strip in a row below), over an optional
    background image. The user paints values: a press sets the column under the mouse to the
    height of the press, and dragging sideways writes that height into every column passed over.
    The height is read from an invisible vertical slider over the slider row.

    Modifiers: Alt at the press paints the value of the pressed column instead; Command (Ctrl on
    Linux) while dragging stops painting and sets only the current column. Shift and the right
    button are the editor's (it resets or MIDI-learns the first parameter).

    Each parameter written gets its own change gesture: it opens when the parameter is first
    written and closes when another parameter is written or the mouse is released. The mixer
    writes parameters only; it does not tell its ParameterController listeners.

    Skin element "ImgMixer": "name", "x", "y", "background" (else "w", "h"), "thumb", "borderGaps"
    (spacing before the first and after the last column too), "readOnly", "slider", "display",
    child "parameters" with "param" children {"name"}, child "Container". A 100 x 100 placeholder
    without columns or strip and without background. Message thread, or the skin-loading thread
    under the message-manager lock while it is built.
*/
class ImgMixer : public juce::Component,
                 public ImageStrippable,
                 public ParameterController,
                 public AnimatedComponent,
                 public ContainedComponent,
                 public WidgetIcon
{
public:
    /** The master slider's look: its only change is the thumb radius, half the mixer's "thumb". */
    class MasterSliderLF : public DefaultSliderLAF
    {
    public:
        explicit MasterSliderLF (ImgMixer& owner);
        int getSliderThumbRadius (juce::Slider&) override;

    private:
        ImgMixer& owner;
    };

    /** The invisible vertical slider (0 to 1) whose value is the height being painted. */
    class MasterSlider : public juce::Slider
    {
    public:
        MasterSlider();
        void paint (juce::Graphics&) override {}
    };

    ImgMixer (const juce::ValueTree& element, Skin& skin);
    ~ImgMixer() override;

    /** "slider" and "display" strips; other names change nothing. */
    bool setImageStrip (const juce::String& name, const ImageStrip& strip) override;

    void setBackground (const juce::Image& image);
    /** Hides the master slider and refuses the mouse (on itself and its columns). */
    void setReadOnly (bool shouldBeReadOnly);
    bool isReadOnly() const noexcept { return !masterSlider.isVisible(); }
    /** A change makes the master slider lay itself out again. */
    void setThumbSize (int pixels);
    int getThumbSize() const noexcept { return thumb; }
    /** A change lays the columns out again. */
    void setBorderGaps (bool shouldHaveGaps);

    /** Sets a column's parameter to the normalised value, inside that parameter's gesture. */
    void setColumnValue (int column, float normalised);
    /** The column under an x position in the mixer, clamped to the columns; -1 without any. */
    int getColumnAt (float x) const;

    int getNumColumns() const noexcept { return (int)sliderRow.size(); }
    ImgAnim* getColumn (int index) const;
    ImgAnim* getDisplay (int index) const;
    MasterSlider& getMasterSlider() noexcept { return masterSlider; }

    /** The first column's frame and frame count; setFrame sets every column from the value of
        the first column's frame, without writing any parameter. */
    int getFrame() const override;
    bool setFrame (int frame) override;
    int getNumFrames() const override;

    /** The frames of the parameter's columns follow its normalised value. */
    void parameterChanged (Parameter* parameter) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addColumn();
    void addDisplay();
    void updateSize();
    void layoutColumns();
    void layoutRow (std::vector<std::unique_ptr<ImgAnim>>& row, int frameWidth, int y);
    void endGesture();

    MasterSliderLF masterSliderLookAndFeel{*this};
    MasterSlider masterSlider;
    int currentColumn = -1;
    bool painting = false;
    float paintValue = 0.0f;
    int thumb = 0;
    juce::Image background;
    bool hasDisplays = false;
    bool borderGaps = false;
    ImageStrip sliderStrip, displayStrip;
    std::vector<std::unique_ptr<ImgAnim>> sliderRow, displayRow;
    Parameter* gestureParameter = nullptr;
    bool taken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgMixer)
};
