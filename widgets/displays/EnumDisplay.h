#pragma once

#include "lookandfeel/FrontWindow.h"
#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/SkinColourIds.h"
#include "widgets/base/ImageStripComponent.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

#include <memory>
#include <vector>

class EnumParameter;
class Skin;

/** Shows the current item of one EnumParameter, as a frame of a film strip (frame i = item i) or
    as text, and lets the user choose another:

    - "ComboBox": a click opens the picker, a grid of one tile per item (the "pickerImg" strip,
      else the display's own strip, else the item names drawn in the display's colours and font),
      as a pop-up on the front-window stack of the editor, centred on the display. A click on a
      tile chooses it and closes the picker; a click elsewhere only closes it. With "hideValues"
      no label names the hovered tile.
    - "CyclicButton": a click steps to the next item, after the last to the first.
    - "VerticalSlider": an invisible slider over the display is dragged vertically.

    The wheel steps one item (up goes to the previous one), without wrapping. Each choice (tile,
    click, wheel step) is one change gesture with one write, then the listeners are told; a drag
    of the slider is one gesture. A press with Shift or the right button is the editor's.

    Skin element "EnumDisplay": "name", "x", "y", "img", "mode", "param", child "Container",
    "shadow" (default 200 x U+00A5; without "img" it counts in the width), "justification"
    (default centredLeft), child "font" (default monospaced, 15), "txtCol" (default white),
    "bkgCol", "shdCol" (default none), "hideValues", "tilesInRow" (picker columns; all in one row
    when not above 0), "pickerImg". Message thread, or the skin-loading thread under the
    message-manager lock while it is built.
*/
class EnumDisplay : public juce::Component,
                    public ImageStripComponent,
                    public ParameterController,
                    public FrontWindow::Callback,
                    public ContainedComponent,
                    public WidgetIcon
{
public:
    enum Mode
    {
        comboBox = 0,
        cyclicButton = 1,
        verticalSlider = 2
    };

    class Picker;
    class Tile;
    class FrontSlider;

    EnumDisplay (const juce::ValueTree& element, Skin& skin);
    ~EnumDisplay() override;

    int getMode() const noexcept { return mode; }
    EnumParameter* getEnumParameter() const noexcept { return enumParameter; }
    const juce::Font& getFont() const noexcept { return font; }
    int getJustification() const noexcept { return justification; }
    const juce::String& getShadowText() const noexcept { return shadow; }
    int getTilesInRow() const noexcept { return tilesInRow; }
    bool showsValues() const noexcept { return showValues; }
    /** The strip the picker shows: "pickerImg" or the generated names, when there is one. */
    const ImageStrip& getPickerStrip() const noexcept { return pickerStrip; }

    /** One user choice: a gesture around one write of the value, then the listeners; with
        closePicker the open picker closes. */
    void setValueFromUser (int newValue, bool closePicker);

    /** Opens the picker (replacing an open one). Nothing when there is nothing to choose from or
        no front-window stack above the display. */
    void showPicker();
    /** The open picker, or null. */
    Picker* getPicker() const noexcept { return picker.get(); }
    FrontSlider* getFrontSlider() const noexcept { return frontSlider.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void colourChanged() override;

    /** EnumParameter only. */
    bool acceptsParameter (Parameter* parameter) override;
    void parameterAdded (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;

    /** The picker was closed by the front windows: it is deleted. */
    void frontComponentClosed (juce::Component* closed, juce::Component* cause) override;

    void imageChanged() override;
    void frameChanged() override;
    /** While bound: the item index, a write of it, and the item count; else the strip's. */
    int getFrame() const override;
    bool setFrame (int frame) override;
    int getNumFrames() const override;

private:
    void setFont (const juce::Font& newFont, bool hasOwnTypeface);
    void updateSize();
    void createNamesStrip();
    int getItemCount() const;

    std::unique_ptr<Picker> picker;
    std::unique_ptr<FrontSlider> frontSlider;
    int tilesInRow = 0;
    int tileBorder = 1;
    bool showValues = true;
    int mode = comboBox;
    EnumParameter* enumParameter = nullptr;
    juce::String shadow;
    int justification = juce::Justification::centredLeft;
    ImageStrip pickerStrip;
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnumDisplay)
};

/** One frame of the picker's strip as a button, in a black border. */
class EnumDisplay::Tile : public juce::Component
{
public:
    Tile (const juce::Image& frame, int border);

    juce::ImageButton& getButton() noexcept { return button; }
    void paint (juce::Graphics& g) override;

private:
    juce::ImageButton button;
    int border;
};

/** The grid of tiles, with the current item outlined and the hovered tile's item named below
    it. Laid out in the editor's pixels: tiles are their frames' size, labels grow with the GUI
    scale. */
class EnumDisplay::Picker : public juce::Component
{
public:
    /** maxWidth: the width of the editor it is shown in (0: no limit); a grid wider than that
        is wrapped into more rows. */
    Picker (EnumDisplay& display, const ImageStrip& strip, int tileBorder, int tilesInRow, bool showValues,
            float scale, int maxWidth = 0);
    ~Picker() override;

    /** The columns of a grid of count tiles tileWidth wide: tilesInRow (all in one row when 0 or
        less), fewer when the grid would be wider than maxWidth (0: no limit), as many rows as
        that takes and no more, their lengths as even as they can be. */
    static int columnsFor (int count, int tilesInRow, int tileWidth, int maxWidth);

    int getNumTiles() const noexcept { return (int)tiles.size(); }
    Tile* getTile (int index) const;
    /** The tile the component is, or lies in; -1 for others. */
    int findTile (const juce::Component* component) const;
    int getHoveredIndex() const noexcept { return hovered; }
    juce::Rectangle<int> getSelectedBounds() const noexcept { return selectedBounds; }
    /** The hover label's box for the hovered tile; empty without one. */
    juce::Rectangle<float> getLabelBox() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::String getLabelText() const;
    juce::Font getLabelFont() const;
    void setHovered (int index);

    EnumDisplay& display;
    EnumParameter* parameter;
    std::vector<std::unique_ptr<Tile>> tiles;
    juce::Rectangle<int> selectedBounds;
    int hovered = -1;
    juce::Point<float> anchor;
    bool showValues;
    float scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Picker)
};

/** The invisible slider of the "VerticalSlider" mode: it covers the display, follows the
    display's parameter and writes it while dragged vertically, telling the display's
    listeners. */
class EnumDisplay::FrontSlider : public juce::Slider, public ParameterController
{
public:
    using juce::Slider::addListener;
    using juce::Slider::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    explicit FrontSlider (EnumDisplay& display);

    void paint (juce::Graphics&) override {}
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    void parameterAdded (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;

private:
    void fillParent();

    EnumDisplay& display;
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontSlider)
};
