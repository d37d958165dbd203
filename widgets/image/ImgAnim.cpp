/*
 * Shows the frame of a film strip that the first parameter's normalised value selects. The strip's
 * size becomes the component's size, and changes of image, frame or blink state each end in a
 * repaint that draws the current frame. Mouse input is not handled here.
 */
#include "widgets/image/ImgAnim.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"

ImgAnim::ImgAnim (const juce::ValueTree& element, Skin& skin)
    : ImgAnim (SkinElements::getText (element, "name"))
{
    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    if (!loadImage (element, skin))
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::imgAnim), 60, 60);

    // Bound after the image is loaded, so a value arriving from here on finds the strip's frames
    // in place.
    bindParameter (element, skin.getParameterManager());
    createContainer (element, *this);
}

ImgAnim::ImgAnim (const juce::String& name)
    : juce::Component (name)
{
}

ImgAnim::~ImgAnim() = default;

void ImgAnim::paint (juce::Graphics& g)
{
    paintFrame (g);
}

void ImgAnim::parameterChanged (Parameter* parameter)
{
    if (parameter == getParameter (0))
        setFrameFromValue (parameter->getNormalisedValue());
}

// Without an image the present size is kept, which leaves the placeholder's size alone.
void ImgAnim::imageChanged()
{
    // Bounded like every skin size: a strip may be any size the package holds.
    if (getStrip().hasImage())
        setSize (juce::jmin (getStrip().getFrameWidth(), SkinElements::maxExtent),
                 juce::jmin (getStrip().getFrameHeight(), SkinElements::maxExtent));
    repaint();
}

void ImgAnim::frameChanged()
{
    repaint();
}

void ImgAnim::blinkToggled()
{
    repaint();
}
