#pragma once

#include "widgets/base/AnimatedComponent.h"
#include "widgets/base/ImageStrip.h"

class Skin;

/** The frame display over one image strip: the base of the image widgets. The
    widget that derives from it is the component; this part holds the strip
    and the current frame and draws it. Message thread only.
*/
class ImageStripComponent : public AnimatedComponent
{
public:
    ImageStripComponent() = default;

    int getFrame() const override { return currentFrame; }
    int getNumFrames() const override { return strip.getNumFrames(); }

    /** Clamps to the strip; runs frameChanged and returns true when the frame
        changed. */
    bool setFrame (int frame) override;
    /** The frame of a normalised value over N - 1 frames (0 without image),
        shown through showFrame: a widget whose setFrame moves its value
        (a knob) does not have its value snapped to a frame by this. */
    bool setFrameFromValue (float value) override;

    /** What setFrame does in this class, whatever a subclass's setFrame does:
        clamps, stores, runs frameChanged; true when the frame changed. */
    bool showFrame (int frame);

    /** Sets the strip; runs imageChanged when it changed. */
    bool setImage (const juce::Image& image, int numFrames);
    bool setImageStrip (const ImageStrip& other);

    /** The image the node's "img" names, with the name's frame count. True
        when the strip changed and now holds an image. */
    bool loadImage (const juce::ValueTree& node, Skin& skin);

    /** Draws the current frame (the blink frame while blinking) at (0, 0). */
    void paintFrame (juce::Graphics& g) const;
    /** Draws a frame, clamped to the strip, unscaled at (0, 0). */
    void drawFrame (juce::Graphics& g, int frame) const;

    const ImageStrip& getStrip() const noexcept { return strip; }

    virtual void imageChanged() {}
    virtual void frameChanged() {}

private:
    ImageStrip strip;
    int currentFrame = 0;
};
