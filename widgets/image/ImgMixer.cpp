/*
 * Turns mouse positions into parameter writes across a row of columns. The master slider converts
 * the height of the mouse to a value and getColumnAt converts its x to a column; setColumnValue
 * then writes that column's parameter inside a gesture. The mouse handlers share the current
 * column, the painted value and the open gesture, which the release clears. Frames follow through
 * parameterChanged, not from the mouse code. Strips, background and parameter count determine the
 * size, and a change of size lays out the slider and both rows again.
 */
#include "widgets/image/ImgMixer.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "widgets/base/MousePressGate.h"
#include "widgets/image/ImgAnim.h"

#include <cmath>

namespace
{
// A size from a product of skin numbers, bounded like every skin size.
int boundedExtent (juce::int64 size)
{
    // Clamping happens in 64 bits, before the cast: 1,000,000 x 5,000 = 5,000,000,000 does not fit
    // an int and becomes maxExtent instead of wrapping.
    return (int)juce::jlimit ((juce::int64)0, (juce::int64)SkinElements::maxExtent, size);
}
} // namespace

// Runs while the mixer is still being constructed, so it may only keep the reference; the thumb
// size is read later, when the slider asks for its radius.
ImgMixer::MasterSliderLF::MasterSliderLF (ImgMixer& mixer)
    : owner (mixer)
{
}

int ImgMixer::MasterSliderLF::getSliderThumbRadius (juce::Slider&)
{
    return owner.getThumbSize() / 2;
}

ImgMixer::MasterSlider::MasterSlider()
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::LinearVertical);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
}

//==============================================================================
ImgMixer::ImgMixer (const juce::ValueTree& element, Skin& skin)
    : juce::Component (SkinElements::getText (element, "name"))
{
    masterSlider.setLookAndFeel (&masterSliderLookAndFeel);
    // The slider lies over the columns and receives their presses first. Listening to it passes
    // those events on to the mixer's own mouse handlers.
    masterSlider.addMouseListener (this, false);
    addChildComponent (masterSlider);
    // addChildComponent leaves the slider hidden, which counts as read-only here; this call shows
    // it and lets the mouse in.
    setReadOnly (false);

    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    if (element.hasProperty ("background"))
        setBackground (skin.getImage (SkinElements::getText (element, "background")));
    // "w" and "h" count only without a valid background; otherwise updateSize takes the size from
    // the image.
    if (!background.isValid())
        setSize (SkinElements::getExtent (element, "w"), SkinElements::getExtent (element, "h"));

    if (element.hasProperty ("thumb"))
        setThumbSize (SkinElements::getExtent (element, "thumb"));
    if (element.hasProperty ("borderGaps"))
        setBorderGaps (SkinElements::getFlag (element, "borderGaps"));
    if (element.hasProperty ("readOnly"))
        setReadOnly (SkinElements::getFlag (element, "readOnly"));

    loadImageStrip (skin, element, "slider");
    loadImageStrip (skin, element, "display");

    if (auto* manager = skin.getParameterManager())
        bindParameters (element.getChildWithName ("parameters"), *manager);

    // Columns come after the strips and the parameters: addColumn hands over the slider strip as
    // it is now, and adds a display only if hasDisplays is already set.
    for (int i = 0; i < getNumParameters(); ++i)
        addColumn();

    updateSize();
    layoutColumns();
    // The columns were added after the slider, so it has to be brought back to the top. Passing
    // false leaves the keyboard focus alone.
    masterSlider.toFront (false);

    // The parameters were bound before any column existed, so the frames must be set from the
    // current values here.
    for (int i = 0; i < getNumParameters(); ++i)
        parameterChanged (getParameter (i));

    if ((sliderRow.empty() || !sliderStrip.hasImage()) && !background.isValid())
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::imgMixer), 100, 100);

    createContainer (element, *this);
}

ImgMixer::~ImgMixer()
{
    masterSlider.removeMouseListener (this);
    masterSlider.setLookAndFeel (nullptr);
}

//==============================================================================
bool ImgMixer::setImageStrip (const juce::String& name, const ImageStrip& strip)
{
    if (name == "slider")
    {
        if (sliderStrip.assign (strip))
            for (auto& column : sliderRow)
                column->setImageStrip (sliderStrip);
    }
    else if (name == "display")
    {
        if (displayStrip.assign (strip))
        {
            hasDisplays = displayStrip.hasImage();

            if (!hasDisplays)
                displayRow.clear();
            else
            {
                // Tops the row up to one display per parameter: with 4 parameters and 1 display,
                // three are added. Before any parameter is bound this adds nothing, and addColumn
                // makes the displays later.
                while ((int)displayRow.size() < getNumParameters())
                    addDisplay();
                for (auto& display : displayRow)
                    display->setImageStrip (displayStrip);
            }
        }
    }
    else
    {
        return false;
    }

    updateSize();
    layoutColumns();
    return true;
}

void ImgMixer::setBackground (const juce::Image& image)
{
    background = image;
    repaint();
}

void ImgMixer::setReadOnly (bool shouldBeReadOnly)
{
    // Visibility doubles as the read-only flag, so equal values mean the slider is in the wrong
    // state, such as visible when read-only is wanted.
    if (masterSlider.isVisible() == shouldBeReadOnly)
        masterSlider.setVisible (!shouldBeReadOnly);

    setInterceptsMouseClicks (!shouldBeReadOnly, !shouldBeReadOnly);
}

void ImgMixer::setThumbSize (int pixels)
{
    if (pixels == thumb)
        return;

    thumb = pixels;
    // The slider's bounds have not changed, so JUCE would not lay it out by itself; the direct
    // call makes it ask for the thumb radius again.
    masterSlider.resized();
}

void ImgMixer::setBorderGaps (bool shouldHaveGaps)
{
    if (shouldHaveGaps == borderGaps)
        return;

    borderGaps = shouldHaveGaps;
    layoutColumns();
}

//==============================================================================
void ImgMixer::addColumn()
{
    auto column = std::make_unique<ImgAnim> (juce::String());
    // Presses on a column are the mixer's.
    column->setInterceptsMouseClicks (false, false);
    column->setImageStrip (sliderStrip);
    addAndMakeVisible (*column);
    sliderRow.push_back (std::move (column));

    if (hasDisplays)
        addDisplay();
}

void ImgMixer::addDisplay()
{
    auto display = std::make_unique<ImgAnim> (juce::String());
    display->setInterceptsMouseClicks (false, false);
    display->setImageStrip (displayStrip);
    addAndMakeVisible (*display);
    displayRow.push_back (std::move (display));
}

ImgAnim* ImgMixer::getColumn (int index) const
{
    return juce::isPositiveAndBelow (index, (int)sliderRow.size()) ? sliderRow[(size_t)index].get() : nullptr;
}

ImgAnim* ImgMixer::getDisplay (int index) const
{
    return juce::isPositiveAndBelow (index, (int)displayRow.size()) ? displayRow[(size_t)index].get()
                                                                    : nullptr;
}

void ImgMixer::updateSize()
{
    const auto n = (juce::int64)getNumParameters();
    const auto frameWidth =
        (juce::int64)juce::jmax (sliderStrip.getFrameWidth(), displayStrip.getFrameWidth());

    // The current size takes part in the maximum, so the mixer grows but does not shrink here.
    // Five columns of 20 pixels need 100; with a current width of 80 and a background of 120 the
    // result is 120.
    const auto width = juce::jmax (getWidth(), boundedExtent (frameWidth * n), background.getWidth());
    const auto height = juce::jmax (getHeight(),
                                    boundedExtent ((juce::int64)sliderStrip.getFrameHeight() +
                                                   (juce::int64)displayStrip.getFrameHeight()),
                                    background.getHeight());

    if (width >= 1 && height >= 1)
    {
        setSize (juce::jmin (width, SkinElements::maxExtent), juce::jmin (height, SkinElements::maxExtent));
        // setSize calls resized only when the size changes. A new strip can alter the slider's
        // height or the column positions at the same size, so the layout is run in any case.
        resized();
    }
}

void ImgMixer::resized()
{
    // The slider covers just the slider row, so its full value range spans the height of one strip
    // frame and not the displays below.
    masterSlider.setBounds (0, 0, getWidth(),
                            sliderStrip.hasImage() ? sliderStrip.getFrameHeight() : getHeight());
    layoutColumns();
}

void ImgMixer::layoutColumns()
{
    layoutRow (sliderRow, sliderStrip.getFrameWidth(), 0);

    if (hasDisplays)
        layoutRow (displayRow, displayStrip.getFrameWidth(), getHeight() - displayStrip.getFrameHeight());
}

void ImgMixer::layoutRow (std::vector<std::unique_ptr<ImgAnim>>& row, int frameWidth, int y)
{
    const auto n = (int)row.size();

    // A single column stays at the left, in its own row.
    if (n == 1)
        row.front()->setTopLeftPosition (0, y);

    if (n < 2)
        return;

    // Four columns of 20 pixels in a width of 110 leave 30: three gaps of 10 without border gaps,
    // or five of 6 with them, the first column then starting at 6. Columns too wide for the mixer
    // give a negative gap and overlap.
    const auto gap = (double)(getWidth() - n * frameWidth) / (double)(n - 1 + (borderGaps ? 2 : 0));
    auto x = borderGaps ? gap : 0.0;

    for (auto& column : row)
    {
        // Only the position is rounded while x stays fractional, so rounding errors do not add up
        // along the row.
        column->setTopLeftPosition ((int)std::round (x), y);
        x += gap + (double)frameWidth;
    }
}

//==============================================================================
int ImgMixer::getColumnAt (float x) const
{
    const auto n = getNumParameters();
    if (n <= 0)
        return -1;

    const auto width = (double)juce::jmax (1, getWidth());
    // Each column owns an equal slice of the width, gaps included: with 4 columns in 100 pixels, x
    // = 60 gives 2.4, column 2, and x = 130 gives 5.2, clamped to 3. The inner limit keeps the
    // cast to int within range.
    const auto c = (double)n * (double)x / width;
    return std::isfinite (c) ? juce::jlimit (0, n - 1, (int)juce::jlimit (-1.0e9, 1.0e9, c)) : 0;
}

void ImgMixer::setColumnValue (int column, float normalised)
{
    auto* parameter = getParameter (column);
    if (parameter == nullptr)
        return;

    if (parameter != gestureParameter)
    {
        // Closes the previous parameter's gesture before the next one opens, so at most one is
        // open. Repeated writes to the same parameter skip this and stay in one gesture.
        endGesture();
        gestureParameter = parameter;
        beginParameterGesture (parameter);
    }

    setParameterNormalisedValue (normalised, parameter);
}

void ImgMixer::endGesture()
{
    if (gestureParameter != nullptr)
        endParameterGesture (gestureParameter);
    gestureParameter = nullptr;
}

void ImgMixer::mouseDown (const juce::MouseEvent& e)
{
    taken = !MousePressGate::isEditorGesture (e) && getNumParameters() > 0;
    if (!taken)
        return;

    // The event may come from the master slider, so its position is converted to the mixer's
    // coordinates first.
    const auto c = getColumnAt (e.getEventRelativeTo (this).position.x);
    painting = true;
    currentColumn = c;
    // JUCE runs a component's own handler before its mouse listeners, so the slider already holds
    // the value of this press. A press below the slider row does not touch the slider and paints
    // its last value.
    paintValue = e.mods.isAltDown() ? getParameter (c)->getNormalisedValue() : (float)masterSlider.getValue();
    setColumnValue (c, paintValue);
}

void ImgMixer::mouseDrag (const juce::MouseEvent& e)
{
    if (!taken || MousePressGate::isEditorGesture (e) || getNumParameters() <= 0)
        return;

    if (e.mods.isCommandDown())
    {
        // Painting stays off until the next press, so after Command is let go the rest of the drag
        // writes nothing.
        painting = false;
        if (currentColumn >= 0)
            setColumnValue (currentColumn, (float)masterSlider.getValue());
    }

    if (!painting)
        return;

    const auto c = getColumnAt (e.getEventRelativeTo (this).position.x);
    if (!e.mods.isAltDown())
        paintValue = (float)masterSlider.getValue();

    // A fast drag can skip columns between two events, so the whole stretch is written: from 2 to
    // 5 it writes 2, 3, 4, 5, and backwards 5, 4, 3, 2. If the column is unchanged, it is written
    // once.
    const auto step = c >= currentColumn ? 1 : -1;
    for (auto i = currentColumn;; i += step)
    {
        setColumnValue (i, paintValue);
        if (i == c)
            break;
    }
    currentColumn = c;
}

void ImgMixer::mouseUp (const juce::MouseEvent&)
{
    taken = false;
    painting = false;
    currentColumn = -1;
    // Does nothing if no gesture is open, as after a press that was not taken.
    endGesture();
}

void ImgMixer::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

//==============================================================================
void ImgMixer::parameterChanged (Parameter* parameter)
{
    int index = -1;
    for (int i = 0; i < getNumParameters(); ++i)
        if (getParameter (i) == parameter)
            index = i;

    if (index < 0)
        return;

    const auto value = parameter->getNormalisedValue();
    if (auto* column = getColumn (index))
        column->setFrameFromValue (value);
    if (auto* display = hasDisplays ? getDisplay (index) : nullptr)
        display->setFrameFromValue (value);
}

int ImgMixer::getFrame() const
{
    return sliderRow.empty() ? 0 : sliderRow.front()->getFrame();
}

int ImgMixer::getNumFrames() const
{
    return sliderRow.empty() ? 0 : sliderRow.front()->getNumFrames();
}

bool ImgMixer::setFrame (int frame)
{
    if (sliderRow.empty())
        return false;

    // Goes through the value instead of the frame number, so displays whose strip has another
    // frame count show the matching proportion.
    const auto value = sliderRow.front()->getStrip().getValueForFrame (frame);
    for (auto& column : sliderRow)
        column->setFrameFromValue (value);
    for (auto& display : displayRow)
        display->setFrameFromValue (value);
    return true;
}
