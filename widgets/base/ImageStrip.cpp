/*
 * Cuts a tall image into equal frames stacked from the top and converts between frame numbers and
 * normalised values. The constructors that take an image and assign all go through setImage, which
 * either fills the image, count and frame size together or clears them together. A held image
 * therefore has at least one frame, at least one pixel high, and the lookups rely on that.
 */
#include "widgets/base/ImageStrip.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"

#include <cmath>

ImageStrip::ImageStrip (const juce::Image& i, int n)
{
    setImage (i, n);
}

ImageStrip::ImageStrip (Skin& skin, const juce::ValueTree& node, const juce::Identifier& attribute)
{
    const auto name = node.getProperty (attribute).toString();
    setImage (skin.getImage (name), getNumFramesFromFileName (name));
}

int ImageStrip::getNumFramesFromFileName (const juce::String& name)
{
    // "knobs/dial_64.png" is reduced to "dial_64" and yields 64. The folder goes first so that a
    // dot or underscore in it is not taken for one in the name.
    auto base = name.fromLastOccurrenceOf ("/", false, false);
    if (base.containsChar ('.'))
        base = base.upToLastOccurrenceOf (".", false, false);

    if (base.isEmpty() || !juce::CharacterFunctions::isDigit (base.getLastCharacter()) ||
        !base.containsChar ('_'))
        return 1;

    const auto n = SkinElements::parseLeadingInteger (base.fromLastOccurrenceOf ("_", false, false));
    return n <= 0 ? 1 : n;
}

bool ImageStrip::setImage (const juce::Image& newImage, int count)
{
    // JUCE images compare equal when they share the same pixel data, so a separate copy with
    // identical pixels counts as new.
    if (newImage == image && count == numFrames)
        return false;

    if (!newImage.isValid() || count < 1 || count > newImage.getHeight())
    {
        clear();
        return true;
    }

    image = newImage;
    numFrames = count;
    frameWidth = image.getWidth();
    // Integer division leaves spare rows at the bottom: 100 rows in 3 frames give frames of 33
    // rows and one row over.
    frameHeight = image.getHeight() / count;
    return true;
}

void ImageStrip::clear()
{
    image = {};
    numFrames = frameWidth = frameHeight = 0;
}

juce::Image ImageStrip::getFrameImage (int frame) const
{
    if (!image.isValid())
        return {};

    // Widened to 64 bits because a large frame number times the height could overflow an int
    // before the range test rejects it.
    const auto top = (juce::int64)frame * frameHeight;
    if (top < 0 || top >= image.getHeight())
        return {};

    return image.getClippedImage ({0, (int)top, frameWidth, frameHeight});
}

float ImageStrip::getValueForFrame (int frame) const noexcept
{
    if (!image.isValid() || numFrames < 2)
        return 0.0f;

    // With 5 frames, frame 2 gives 2 / 4 = 0.5 and frame 9 is clamped to 4, giving 1.0. The test
    // above keeps a single frame from dividing by zero.
    return (float)juce::jlimit (0, numFrames - 1, frame) / (float)(numFrames - 1);
}

int ImageStrip::getFrameForValue (float value) const noexcept
{
    if (!image.isValid() || std::isnan (value))
        return 0;

    // With 5 frames, 0.6 gives floor (2.4 + 0.5) = 2. Clamping would let a NaN through to the int
    // conversion, which is undefined for it, hence the earlier test.
    const auto f = (int)std::floor (juce::jlimit (0.0f, 1.0f, value) * (float)(numFrames - 1) + 0.5f);
    return juce::jlimit (0, juce::jmax (numFrames - 1, 0), f);
}

void ImageStrippable::loadImageStrip (Skin& skin, const juce::ValueTree& node,
                                      const juce::Identifier& attribute)
{
    if (node.hasProperty (attribute))
        setImageStrip (attribute.toString(), ImageStrip (skin, node, attribute));
}
