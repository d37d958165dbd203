/*
 * Turns clicks, wheel steps and slider drags into writes of one enum parameter, and redraws when
 * that parameter reports a change. The constructor works in a fixed order: image, binding, font
 * and colours, then the size measured from them, then the parts of the chosen mode. Clicks, wheel
 * steps and tile choices pass through setValueFromUser, while the front slider writes the
 * parameter itself and has the display tell its listeners. The picker and the slider refer back to
 * the display, which owns both. Telling listeners can delete the display, so code after that call
 * must check for it.
 */
#include "widgets/displays/EnumDisplay.h"

#include "lookandfeel/ScaledGUI.h"
#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "parameters/IntParameter.h"
#include "widgets/displays/TextDisplay.h"

#include <cmath>

namespace
{
// Space between the picker's edge and its tiles; the hover label is kept inside the same margin.
constexpr int pickerMargin = 5;
constexpr int tileGap = 4;

int nearest (float x)
{
    return juce::roundToInt (x);
}

juce::Font defaultFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain);
}

// Rounded up so the last glyph is not cut off, and bounded before the cast so a huge text cannot
// overflow an int.
int textWidth (const juce::Font& font, const juce::String& text)
{
    const auto width = std::ceil (font.getStringWidthFloat (text));
    return (int)juce::jlimit (0.0f, (float)SkinElements::maxExtent, width);
}
} // namespace

//==============================================================================
EnumDisplay::EnumDisplay (const juce::ValueTree& element, Skin& skin)
    : juce::Component (SkinElements::getText (element, "name"))
    , shadow (TextDisplay::getDefaultShadowText())
{
    // Defaults come first, so the properties read further down override just what the element
    // specifies.
    setColour (SkinColourIds::backgroundColourId, juce::Colour (0x00000000));
    setColour (SkinColourIds::textColourId, juce::Colour (0xffffffff));
    setColour (SkinColourIds::shadowColourId, juce::Colour (0x00000000));
    setFont (defaultFont(), false);

    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));
    loadImage (element, skin);

    // A missing or unknown mode name falls through to the combo box.
    const auto modeName = SkinElements::getText (element, "mode");
    mode = modeName == "CyclicButton"     ? cyclicButton
           : modeName == "VerticalSlider" ? verticalSlider
                                          : comboBox;

    // Binding has to precede updateSize and createNamesStrip, which read the items, and the
    // FrontSlider, which takes over the display's parameter.
    bindParameter (element, skin.getParameterManager());

    if (element.hasProperty ("shadow"))
        shadow = SkinElements::getText (element, "shadow");
    if (element.hasProperty ("justification"))
        justification = SkinElements::parseJustification (SkinElements::getText (element, "justification"));
    if (const auto skinFont = TextDisplay::readFont (element, skin))
        setFont (skinFont->font, skinFont->ownTypeface);

    const std::pair<const char*, int> colours[] = {{"txtCol", SkinColourIds::textColourId},
                                                   {"bkgCol", SkinColourIds::backgroundColourId},
                                                   {"shdCol", SkinColourIds::shadowColourId}};
    for (const auto& c : colours)
        if (element.hasProperty (c.first))
            setColour (c.second, SkinElements::getColour (element, c.first, {}));

    // Runs after the shadow text and the font are final, because both are measured, and before
    // createNamesStrip, which uses the resulting size for its frames.
    updateSize();

    if (mode == comboBox)
    {
        showValues = !SkinElements::getFlag (element, "hideValues");
        tilesInRow = juce::jlimit (0, SkinElements::maxExtent, SkinElements::getInt (element, "tilesInRow"));

        if (element.hasProperty ("pickerImg"))
            pickerStrip = ImageStrip (skin, element, "pickerImg");
        // Item names are drawn as tiles only when neither the picker's strip nor the display's own
        // has an image, which is also the order of preference in showPicker.
        if (!pickerStrip.hasImage() && !getStrip().hasImage())
            createNamesStrip();
    }
    else if (mode == verticalSlider)
    {
        frontSlider = std::make_unique<FrontSlider> (*this);
        addAndMakeVisible (*frontSlider);
    }

    createContainer (element, *this);
}

EnumDisplay::~EnumDisplay()
{
    // Both hold a reference to this display. As the first members declared they would otherwise be
    // destroyed last, after the fonts, strips and text they could still reach through it.
    picker.reset();
    frontSlider.reset();
}

// Repaints but does not measure again, so a font change that should affect the size needs
// updateSize afterwards.
void EnumDisplay::setFont (const juce::Font& newFont, bool hasOwnTypeface)
{
    // Fonts the skin does not hold are drawn on the embedded faces, so sizes come out the same
    // on every machine.
    font = hasOwnTypeface ? newFont : fonts->toEmbedded (newFont);
    repaint();
}

int EnumDisplay::getItemCount() const
{
    return enumParameter != nullptr ? enumParameter->getItems().size() : 0;
}

// Without a strip, the display is as wide as its widest text and as high as the font, so changing
// the value does not resize it. Items 12.2 and 30.4 wide with an empty shadow give a width of 31.
void EnumDisplay::updateSize()
{
    if (!getStrip().hasImage() && enumParameter != nullptr)
    {
        auto width = shadow.isNotEmpty() ? textWidth (font, shadow) : 0;
        for (const auto& item : enumParameter->getItems())
            width = juce::jmax (width, textWidth (font, item));

        const auto height =
            (int)juce::jlimit (0.0f, (float)SkinElements::maxExtent, std::ceil (font.getHeight()));
        setSize (width, height);
    }

    // With neither an image nor any text to measure there is no area to see or click, so a
    // placeholder icon is set.
    if (getWidth() < 1 || getHeight() < 1)
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::enumDisplay), 60, 60);
}

// Builds a vertical strip with one display-sized frame per item, so frame i matches item i: three
// items on an 80 x 18 display give an 80 x 54 image. The total height is computed in 64 bits so
// that the limit check itself cannot overflow.
void EnumDisplay::createNamesStrip()
{
    const auto count = getItemCount();
    const auto w = getWidth(), h = getHeight();

    // A strip no skin size could hold is not drawn; the picker then has nothing to show.
    if (count < 1 || w < 1 || h < 1 || (juce::int64)count * h > SkinElements::maxExtent)
        return;

    juce::Image names (juce::Image::ARGB, w, count * h, true);
    {
        // The inner block destroys the Graphics before the image is handed on, so that all drawing
        // has reached it.
        juce::Graphics g (names);
        // The background is forced opaque: the default, transparent black, becomes solid black
        // behind the white names.
        g.fillAll (findColour (SkinColourIds::backgroundColourId).withAlpha (1.0f));
        g.setColour (findColour (SkinColourIds::textColourId));
        g.setFont (font);
        for (int i = 0; i < count; ++i)
            g.drawText (enumParameter->getItems()[i], 0, i * h, w, h, juce::Justification::centred, false);
    }
    pickerStrip.setImage (names, count);
}

//==============================================================================
void EnumDisplay::setValueFromUser (int newValue, bool closePicker)
{
    // Taken before any listener runs, since the raw this pointer cannot tell whether the object
    // survived.
    const juce::Component::SafePointer<EnumDisplay> alive (this);

    beginParameterGesture();
    setParameterIntValue (newValue);
    endParameterGesture();
    sendValueChanged();

    // A listener may have replaced the whole skin.
    if (alive == nullptr || !closePicker || picker == nullptr)
        return;

    // When closeIn returns false, the picker is deleted here; otherwise its deletion is left to
    // frontComponentClosed.
    if (!FrontWindow::closeIn (*this, *picker))
        picker.reset();
}

void EnumDisplay::showPicker()
{
    const auto& shown = pickerStrip.hasImage() ? pickerStrip : getStrip();
    auto* stack = FrontWindow::find (this);

    // Nothing to choose from: no picker of no tiles.
    if (!shown.hasImage() || shown.getNumFrames() < 1 || stack == nullptr)
        return;

    // The old picker goes before the new one is built; assignment alone would keep both alive for
    // a moment.
    picker.reset();
    // The strip is needed only during construction, where its frames become tiles. The width of
    // the stack's owner is the limit at which the grid wraps.
    picker =
        std::make_unique<Picker> (*this, shown, tileBorder, tilesInRow, showValues,
                                  ScaledGUI::getScaleFactorFor (this), stack->getOwnerComponent().getWidth());
    const auto centred = juce::Justification::horizontallyCentred | juce::Justification::verticallyCentred;
    stack->show (this, picker.get(), this, centred, centred, {}, FrontWindow::popup);
}

// Compares addresses, so a notice about a picker that has since been replaced leaves the current
// one open.
void EnumDisplay::frontComponentClosed (juce::Component* closed, juce::Component*)
{
    if (closed != nullptr && closed == picker.get())
        picker.reset();
}

//==============================================================================
void EnumDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Editor gestures and other buttons must not change the value.
    if (MousePressGate::isEditorGesture (e) || !e.mods.isLeftButtonDown())
        return;

    if (mode == cyclicButton)
    {
        // A positive count proves that a parameter is bound and that the modulo is valid. With
        // three items, index 2 gives (2 + 1) % 3 = 0, back to the first.
        if (const auto count = getItemCount(); count > 0)
            setValueFromUser ((enumParameter->getIntValue() + 1) % count, false);
        return;
    }

    showPicker();
}

// The sign of deltaY alone matters, so one event moves one item however far the wheel turned.
// Steps are ignored while a button is held, so they cannot interfere with a press, and while the
// picker is open.
void EnumDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isAnyMouseButtonDown() || picker != nullptr || wheel.deltaY == 0.0f ||
        enumParameter == nullptr)
        return;

    // Up goes to the previous item; the parameter keeps the value inside its items.
    setValueFromUser (enumParameter->getIntValue() + (wheel.deltaY > 0.0f ? -1 : 1), false);
}

void EnumDisplay::paint (juce::Graphics& g)
{
    // With a strip the frame is the whole picture: background, shadow and text are skipped.
    if (getStrip().hasImage())
    {
        paintFrame (g);
        return;
    }

    if (const auto background = findColour (SkinColourIds::backgroundColourId); !background.isTransparent())
        g.fillAll (background);

    const auto area = getLocalBounds();
    const juce::Justification placement (justification);
    g.setFont (font);

    // The shadow goes under the value at the same placement, like the unlit segments of a readout.
    // It is cut off at the edge, while the value text is shortened with an ellipsis.
    if (const auto shadowColour = findColour (SkinColourIds::shadowColourId); !shadowColour.isTransparent())
    {
        g.setColour (shadowColour);
        g.drawText (shadow, area, placement, false);
    }

    if (enumParameter != nullptr)
    {
        g.setColour (findColour (SkinColourIds::textColourId));
        g.drawText (enumParameter->getDisplayText(), area, placement, true);
    }
}

void EnumDisplay::colourChanged()
{
    repaint();
}

//==============================================================================
bool EnumDisplay::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<EnumParameter*> (parameter) != nullptr;
}

// Keeps a typed pointer to the first parameter, so other methods need no cast; while it is null
// the display counts as unbound.
void EnumDisplay::parameterAdded (Parameter* parameter)
{
    if (parameter == getParameter (0))
        enumParameter = dynamic_cast<EnumParameter*> (parameter);
}

void EnumDisplay::parameterChanged (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    // showFrame serves the strip; the repaint is what refreshes a display drawn as text.
    showFrame (parameter->getIntValue());
    repaint();
}

void EnumDisplay::imageChanged()
{
    // Bounded like every skin size: a strip may be any size the package holds.
    if (getStrip().hasImage())
        setSize (juce::jmin (getStrip().getFrameWidth(), SkinElements::maxExtent),
                 juce::jmin (getStrip().getFrameHeight(), SkinElements::maxExtent));
    repaint();
}

void EnumDisplay::frameChanged()
{
    repaint();
}

// Item index and frame number are the same thing while bound, so the parameter is the one source
// of the current frame.
int EnumDisplay::getFrame() const
{
    return enumParameter != nullptr ? enumParameter->getIntValue() : ImageStripComponent::getFrame();
}

bool EnumDisplay::setFrame (int frame)
{
    if (enumParameter == nullptr)
        return ImageStripComponent::setFrame (frame);

    // A bare write, with no gesture and no listener call, unlike setValueFromUser. It returns true
    // even if the value stays the same.
    setParameterIntValue (frame);
    return true;
}

int EnumDisplay::getNumFrames() const
{
    return enumParameter != nullptr ? getItemCount() : ImageStripComponent::getNumFrames();
}

//==============================================================================
EnumDisplay::Tile::Tile (const juce::Image& frame, int borderWidth)
    : border (juce::jmax (0, borderWidth))
{
    // The frame at its own size, lit a little under the mouse.
    button.setImages (true, false, true, frame, 1.0f, juce::Colours::transparentBlack, frame, 1.0f,
                      juce::Colours::white.withAlpha (0.2f), frame, 1.0f, juce::Colours::transparentBlack);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    // The button sits inside the border on all sides: a 32 x 20 frame with a border of 1 makes a
    // 34 x 22 tile.
    button.setTopLeftPosition (border, border);
    addAndMakeVisible (button);
    setSize (button.getWidth() + 2 * border, button.getHeight() + 2 * border);
}

void EnumDisplay::Tile::paint (juce::Graphics& g)
{
    if (border > 0)
        DefaultLookAndFeel::drawRectOutline (g, getLocalBounds(), juce::Colours::black, border);
}

//==============================================================================
int EnumDisplay::Picker::columnsFor (int count, int tilesInRow, int tileWidth, int maxWidth)
{
    // More columns than tiles would only widen the picker with nothing.
    auto columns = juce::jlimit (1, juce::jmax (1, count), tilesInRow > 0 ? tilesInRow : count);

    // Without a usable width the requested columns stand. They are at least 1 even for no tiles,
    // so the constructor can divide by them.
    if (maxWidth <= 0 || tileWidth <= 0)
        return columns;

    // A grid wider than the editor is wrapped into rows of about equal length that fit.
    const auto fitting = juce::jmax (1, (maxWidth - 6) / (tileWidth + tileGap));
    if (columns > fitting)
    {
        // Both divisions round up: first the fewest rows that fit, then the tiles spread over
        // them. Nine tiles 60 wide in a width of 300 allow 294 / 64 = 4 columns, hence 3 rows,
        // hence 3 columns: rows of 3, 3 and 3 instead of 4, 4 and 1.
        const auto rows = (count + fitting - 1) / fitting;
        columns = (count + rows - 1) / rows;
    }
    return columns;
}

EnumDisplay::Picker::Picker (EnumDisplay& owner, const ImageStrip& strip, int tileBorder, int tilesInRow,
                             bool shouldShowValues, float scaleFactor, int maxWidth)
    : display (owner)
    , parameter (owner.getEnumParameter())
    , showValues (shouldShowValues)
    , scale (scaleFactor)
{
    setName ("EnumDisplayPicker");
    setWantsKeyboardFocus (false);

    const auto count = strip.getNumFrames();
    for (int i = 0; i < count; ++i)
        tiles.push_back (std::make_unique<Tile> (strip.getFrameImage (i), tileBorder));

    // The first tile stands for all of them in the size calculation, as they are frames of one
    // strip; an empty strip gives 0.
    const auto tileWidth = tiles.empty() ? 0 : tiles.front()->getWidth();
    const auto tileHeight = tiles.empty() ? 0 : tiles.front()->getHeight();
    const auto columns = columnsFor (count, tilesInRow, tileWidth, maxWidth);

    int x = pickerMargin, y = pickerMargin, inRow = 0;
    for (auto& tile : tiles)
    {
        tile->setTopLeftPosition (x, y);
        // The button inside a tile receives the mouse, so the picker listens to the tile and its
        // children, and findTile maps the event's component back to an index.
        tile->addMouseListener (this, true);
        addAndMakeVisible (*tile);

        if (++inRow == columns)
        {
            inRow = 0;
            x = pickerMargin;
            y += tile->getHeight() + tileGap;
        }
        else
        {
            x += tile->getWidth() + tileGap;
        }
    }

    // The strip can have fewer frames than the parameter has items. A value without a tile leaves
    // the bounds empty, and no outline is drawn.
    if (parameter != nullptr && juce::isPositiveAndBelow (parameter->getIntValue(), count))
        selectedBounds = tiles[(size_t)parameter->getIntValue()]->getBounds();

    const auto rows = (count + columns - 1) / columns;
    // The 6 is two margins of 5 less the gap of 4 that the last column does not need: three tiles
    // 34 wide take 3 * 38 + 6 = 120. The 64-bit product is limited before it is cast.
    const auto width = (juce::int64)columns * (tileWidth + tileGap) + 6;
    // The extra strip at the bottom leaves room for a label under the last row, 24 pixels at scale
    // 1.
    const auto height =
        (juce::int64)rows * (tileHeight + tileGap) + 6 + (showValues ? nearest (24.0f * scale) : 0);
    setSize ((int)juce::jmin (width, (juce::int64)SkinElements::maxExtent),
             (int)juce::jmin (height, (juce::int64)SkinElements::maxExtent));
}

EnumDisplay::Picker::~Picker()
{
    for (auto& tile : tiles)
        tile->removeMouseListener (this);
}

EnumDisplay::Tile* EnumDisplay::Picker::getTile (int index) const
{
    return juce::isPositiveAndBelow (index, (int)tiles.size()) ? tiles[(size_t)index].get() : nullptr;
}

// Accepts the tile itself or anything nested in it. The picker's own background, or null, gives
// -1.
int EnumDisplay::Picker::findTile (const juce::Component* component) const
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (component != nullptr && (component == tiles[i].get() || tiles[i]->isParentOf (component)))
            return (int)i;

    return -1;
}

juce::String EnumDisplay::Picker::getLabelText() const
{
    // A strip with more frames than the parameter has items can be hovered past the last item, so
    // the index is checked against the items.
    if (!showValues || parameter == nullptr || hovered < 0 || hovered >= parameter->getItems().size())
        return {};

    return parameter->getItems()[hovered];
}

juce::Font EnumDisplay::Picker::getLabelFont() const
{
    return DefaultLookAndFeel::getDefaultFont (nearest (18.0f * scale));
}

juce::Rectangle<float> EnumDisplay::Picker::getLabelBox() const
{
    if (!showValues || parameter == nullptr || hovered < 0)
        return {};

    const auto height = (float)juce::jmax (0, nearest (18.0f * scale));
    const auto textW = getLabelFont().getStringWidthFloat (getLabelText());
    const auto pad = (float)nearest (5.0f * scale);
    const auto boxWidth = juce::jmax (textW + 2.0f * pad, 0.0f);
    // Centres the padded text under the hovered tile; the choice below then shifts it inside the
    // margins.
    const auto x0 = anchor.x - (textW / 2.0f + pad);
    const auto right = (float)getWidth() - (float)pickerMargin;

    // In a picker 120 wide, a box of 50 under a tile centred at 22 would start at -3 and moves to
    // 5. Under one centred at 98 it would end at 123, past 115, and moves to 65.
    const auto left = x0 < (float)pickerMargin ? (float)pickerMargin
                      : x0 + boxWidth < right  ? x0
                                               : right - boxWidth;
    return {left, anchor.y + 6.0f, boxWidth, height};
}

void EnumDisplay::Picker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3b3b3b));
    DefaultLookAndFeel::drawRectOutline (g, getLocalBounds(), juce::Colours::black, 1);
}

void EnumDisplay::Picker::paintOverChildren (juce::Graphics& g)
{
    // Painted over the children because the outline surrounds a tile and the label may cover tiles
    // of the next row.
    if (!selectedBounds.isEmpty())
        DefaultLookAndFeel::drawRoundedOutline (g, selectedBounds.expanded (1).toFloat(),
                                                juce::Colour (0xffff8000), 1.5f, 2.0f);

    const auto box = getLabelBox();
    if (box.isEmpty())
        return;

    g.setColour (juce::Colours::white);
    juce::Path pointer;
    // The tip lies half a pixel below the tile, as the box starts 6 below it, and the base reaches
    // half a pixel into the box so that no seam shows.
    pointer.addTriangle (anchor.x, box.getY() - 5.5f, anchor.x - 3.5f, box.getY() + 0.5f, anchor.x + 3.5f,
                         box.getY() + 0.5f);
    g.fillPath (pointer);
    g.fillRoundedRectangle (box, 1.0f);

    g.setColour (juce::Colours::black);
    g.setFont (getLabelFont());
    // Leaves 5 pixels free at both ends: a box 50 wide gives 40 for the text, and one of 10 or
    // less gives none.
    const auto textArea =
        box.withTrimmedLeft (5.0f).withWidth (box.getWidth() > 10.0f ? box.getWidth() - 10.0f : 0.0f);
    g.drawText (getLabelText(), textArea, juce::Justification::centred, true);
}

void EnumDisplay::Picker::setHovered (int index)
{
    if (index == hovered)
        return;

    hovered = index;
    // With index -1 there is no tile and the old anchor stays, which does no harm because
    // getLabelBox returns an empty box first.
    if (auto* tile = getTile (index))
        anchor = {(float)tile->getBounds().getCentreX(), (float)tile->getBottom()};
    repaint();
}

void EnumDisplay::Picker::mouseEnter (const juce::MouseEvent& e)
{
    setHovered (findTile (e.eventComponent));
}

void EnumDisplay::Picker::mouseExit (const juce::MouseEvent& e)
{
    // Leaving a tile clears the label only if that tile is still the hovered one, so a late exit
    // cannot undo the entry into another.
    if (findTile (e.eventComponent) == hovered)
        setHovered (-1);
}

void EnumDisplay::Picker::mouseDown (const juce::MouseEvent& e)
{
    // Closing deletes this picker: nothing may follow the call.
    if (const auto index = findTile (e.eventComponent); index >= 0)
        display.setValueFromUser (index, true);
}

//==============================================================================
EnumDisplay::FrontSlider::FrontSlider (EnumDisplay& owner)
    : display (owner)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // This style turns vertical movement into value changes relative to the press, so pressing
    // alone does not jump to a position.
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setWantsKeyboardFocus (false);
    addParameter (display.getParameter (0));
}

// Called on being added to a parent and on the parent's resize, which keeps the whole display
// draggable.
void EnumDisplay::FrontSlider::fillParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void EnumDisplay::FrontSlider::parentHierarchyChanged()
{
    fillParent();
}

void EnumDisplay::FrontSlider::parentSizeChanged()
{
    fillParent();
}

void EnumDisplay::FrontSlider::mouseDown (const juce::MouseEvent& e)
{
    // The gate decides at the press; drag and release are forwarded only for a press it took, so
    // the slider does not see the middle or end of a refused one.
    if (gate.press (e))
        juce::Slider::mouseDown (e);
}

void EnumDisplay::FrontSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (gate.isTaken())
        juce::Slider::mouseDrag (e);
}

void EnumDisplay::FrontSlider::mouseUp (const juce::MouseEvent& e)
{
    if (gate.release())
        juce::Slider::mouseUp (e);
}

// Opens one gesture for the whole drag, which is why valueChanged writes without a gesture of its
// own.
void EnumDisplay::FrontSlider::startedDragging()
{
    beginParameterGesture();
}

void EnumDisplay::FrontSlider::stoppedDragging()
{
    endParameterGesture();
}

void EnumDisplay::FrontSlider::valueChanged()
{
    if (getParameter (0) == nullptr)
        return;

    // The limits keep the double within int range, where the cast is defined.
    setParameterIntValue ((int)std::trunc (juce::jlimit (-2.0e9, 2.0e9, getValue())));
    display.sendValueChanged();
}

// An item range of 0 to 0 becomes 0 to 1 for the slider.
void EnumDisplay::FrontSlider::parameterAdded (Parameter* parameter)
{
    // A parameter of one value still gets a range JUCE can divide by; it keeps its own value.
    if (auto* stepped = dynamic_cast<IntParameter*> (parameter))
        setRange (stepped->getMinimum(), juce::jmax (stepped->getMaximum(), stepped->getMinimum() + 1), 1.0);
}

void EnumDisplay::FrontSlider::parameterChanged (Parameter* parameter)
{
    // Set without notification, so following the parameter does not reach valueChanged and write
    // the value back.
    if (parameter == getParameter (0))
        setValue (parameter->getIntValue(), juce::dontSendNotification);
}
