/*
 * Reads an image strip, a size and a position from a skin element, given as XML or as a value
 * tree. The XML path stores the geometry in fields and announces changes through sizeChanged and
 * positionChanged; the value tree path sets the component's bounds directly and leaves the stored
 * x and y as they were. In both, a changed strip arrives at imageChanged through setImage, and the
 * stored size then follows that of one frame.
 */
#include "widgets/base/BaseGFXController.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"

namespace
{
int intAttribute (const juce::XmlElement& e, const char* name)
{
    return SkinElements::parseLeadingInteger (e.getStringAttribute (name));
}
} // namespace

void BaseGFXController::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    GUIController::loadFromXml (element, skin);

    numFrames = 1;

    if (const auto* gfx = element.getChildByName ("gfx"))
    {
        numFrames = gfx->hasAttribute ("framesNum") ? intAttribute (*gfx, "framesNum") : 1;
        const auto image = skin.getImage (gfx->getStringAttribute ("resource"));
        // setImage would clear the strip for an invalid image, so a resource that yields none
        // leaves the strip already held in place.
        if (image.isValid())
            setImage (image, numFrames);
    }

    // The frame size of an image outranks "w" and "h", which count only while no strip is held.
    // That includes a frame count larger than the image's height, because setImage clears the
    // strip then.
    if (!getStrip().hasImage())
    {
        const auto w = juce::jlimit (0, SkinElements::maxExtent, intAttribute (element, "w"));
        const auto h = juce::jlimit (0, SkinElements::maxExtent, intAttribute (element, "h"));
        if (w != width || h != height)
        {
            // Stored before the hook runs, so that an override reads the new size from the
            // getters.
            width = w;
            height = h;
            sizeChanged();
        }
    }

    const auto newX =
        juce::jlimit (-SkinElements::maxCoordinate, SkinElements::maxCoordinate, intAttribute (element, "x"));
    const auto newY =
        juce::jlimit (-SkinElements::maxCoordinate, SkinElements::maxCoordinate, intAttribute (element, "y"));
    if (newX != x || newY != y)
    {
        x = newX;
        y = newY;
        positionChanged();
    }
}

void BaseGFXController::loadFromValueTree (const juce::ValueTree& node, Skin& skin)
{
    if (auto* component = dynamic_cast<juce::Component*> (this))
    {
        component->setTopLeftPosition (SkinElements::getCoordinate (node, "x"),
                                       SkinElements::getCoordinate (node, "y"));
        component->setSize (SkinElements::getExtent (node, "w"), SkinElements::getExtent (node, "h"));
    }

    const auto gfx = node.getChildWithName ("gfx");
    const auto image = skin.getImage (gfx.getProperty ("resource").toString());
    if (image.isValid())
        setImage (image, SkinElements::getInt (gfx, "framesNum", 1));
}

void BaseGFXController::imageChanged()
{
    numFrames = getStrip().getNumFrames();

    // An empty strip keeps the stored size, so clearing the image does not shrink the widget to 0
    // x 0.
    if (getStrip().hasImage() &&
        (getStrip().getFrameWidth() != width || getStrip().getFrameHeight() != height))
    {
        width = getStrip().getFrameWidth();
        height = getStrip().getFrameHeight();
        sizeChanged();
    }
}
