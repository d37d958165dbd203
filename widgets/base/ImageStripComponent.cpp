/*
 * Connects an image strip to a current frame and paints it. setFrame and setFrameFromValue meet in
 * showFrame, while setImageStrip and loadImage meet in setImage; the subclass then hears of a
 * change through frameChanged or imageChanged. A new strip leaves the current frame number as it
 * was, so drawFrame clamps again when painting.
 */
#include "widgets/base/ImageStripComponent.h"

#include "skin/Skin.h"

bool ImageStripComponent::setFrame (int frame)
{
    return showFrame (frame);
}

bool ImageStripComponent::showFrame (int frame)
{
    // An empty strip has a count of 0; jmax keeps the upper bound at 0 instead of -1, so any
    // request then means frame 0.
    const auto f = juce::jlimit (0, juce::jmax (strip.getNumFrames() - 1, 0), frame);
    if (f == currentFrame)
        return false;

    currentFrame = f;
    frameChanged();
    return true;
}

bool ImageStripComponent::setFrameFromValue (float value)
{
    return showFrame (strip.getFrameForValue (value));
}

bool ImageStripComponent::setImage (const juce::Image& image, int numFrames)
{
    if (!strip.setImage (image, numFrames))
        return false;

    imageChanged();
    return true;
}

bool ImageStripComponent::setImageStrip (const ImageStrip& other)
{
    return setImage (other.getImage(), other.getNumFrames());
}

bool ImageStripComponent::loadImage (const juce::ValueTree& node, Skin& skin)
{
    if (!node.hasProperty ("img"))
        return false;

    const auto name = node.getProperty ("img").toString();
    if (!setImage (skin.getImage (name), ImageStrip::getNumFramesFromFileName (name)))
        return false;

    // A name that yields no valid image has cleared the old strip by now: a change, but not a
    // loaded image.
    return strip.hasImage();
}

void ImageStripComponent::paintFrame (juce::Graphics& g) const
{
    const auto blinking = getAnimationMode() == blink && isBlinkPhaseOn();
    drawFrame (g, blinking ? getBlinkFrame() : currentFrame);
}

void ImageStripComponent::drawFrame (juce::Graphics& g, int frame) const
{
    if (!strip.hasImage())
        return;

    const auto n = juce::jmax (1, getNumFrames());
    const auto h = strip.getFrameHeight();
    const auto w = strip.getFrameWidth();
    // Frame 2 of a strip with frames 40 pixels high is copied from row 80 downwards.
    const auto top = juce::jlimit (0, n - 1, frame) * h;
    g.drawImage (strip.getImage(), 0, 0, w, h, 0, top, w, h);
}
