#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Skin;

/** A film-strip image: N frames of equal size stacked from top to bottom,
    N taken from the entry name's last "_N". Frame sizes never divide by zero:
    a strip whose frames would be less than one pixel high holds nothing.
*/
class ImageStrip
{
public:
    ImageStrip() = default;
    ImageStrip (const juce::Image& image, int numFrames);
    /** The image that the node's attribute names, with the name's frame count. */
    ImageStrip (Skin& skin, const juce::ValueTree& node, const juce::Identifier& attribute);
    virtual ~ImageStrip() = default;

    ImageStrip (const ImageStrip&) = default;
    ImageStrip& operator= (const ImageStrip&) = default;

    /** The integer after the last "_" of the name's base (without folder and
        extension) when the base ends with a digit; 1 otherwise and for 0. */
    static int getNumFramesFromFileName (const juce::String& name);

    /** False when the image and count are those held; otherwise takes them
        (or clears the strip for an invalid image, a count below 1 or frames
        less than one pixel high) and returns true. */
    bool setImage (const juce::Image& image, int numFrames);
    bool assign (const ImageStrip& other) { return setImage (other.image, other.numFrames); }
    void clear();

    bool hasImage() const noexcept { return image.isValid(); }
    const juce::Image& getImage() const noexcept { return image; }
    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    /** The frame's region of the image, clipped to it. */
    juce::Image getFrameImage (int frame) const;

    /** The normalised value a frame stands for: 0 without an image and for a
        strip of one frame, else clamp (frame, 0, N - 1) / (N - 1). */
    float getValueForFrame (int frame) const noexcept;

    /** The frame a normalised value selects: floor (clamp (v, 0, 1) x (N - 1)
        + 0.5); 0 without an image or for a value that is not a number. */
    int getFrameForValue (float value) const noexcept;

private:
    juce::Image image;
    int frameWidth = 0, frameHeight = 0, numFrames = 0;
};

/** A widget that takes several named strips. */
class ImageStrippable
{
public:
    virtual ~ImageStrippable() = default;
    virtual bool setImageStrip (const juce::String& name, const ImageStrip& strip) = 0;

    /** Builds the strip the node's attribute names and passes it on under the
        attribute's name; nothing when the node has no such attribute. */
    void loadImageStrip (Skin& skin, const juce::ValueTree& node, const juce::Identifier& attribute);
};
