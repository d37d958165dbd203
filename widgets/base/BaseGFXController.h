#pragma once

#include "widgets/base/GUIController.h"
#include "widgets/base/ImageStripComponent.h"

/** A GUIController that is also an ImageStripComponent: takes its strip, size
    and position from the element's "gfx" child and "w", "h", "x", "y". The
    stored values reach the component through sizeChanged and
    positionChanged, which subclasses implement.
*/
class BaseGFXController : public GUIController, public ImageStripComponent
{
public:
    BaseGFXController() = default;

    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;
    /** The same vocabulary from a value tree, applied straight to the
        component when the object is one. */
    virtual void loadFromValueTree (const juce::ValueTree& node, Skin& skin);
    virtual void sizeChanged() {}
    virtual void positionChanged() {}

    void imageChanged() override;

    int getStoredNumFrames() const noexcept { return numFrames; }
    int getStoredWidth() const noexcept { return width; }
    int getStoredHeight() const noexcept { return height; }
    int getStoredX() const noexcept { return x; }
    int getStoredY() const noexcept { return y; }

private:
    int numFrames = 0, width = 0, height = 0, x = 0, y = 0;
};
