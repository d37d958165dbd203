/*
 * A press picks a half, sends that half's action at once and holds the half as the state until
 * release. The state values double as strip frame numbers, so they must keep the strip's order. A
 * drag outside sets only dragFlag, so the pressed half is still known when the pointer returns.
 * Drags and releases act only after a press the gate has accepted.
 */
#include "widgets/controls/GFXRocker.h"

GFXRocker::GFXRocker (const juce::String& name)
    : juce::Component (name)
{
}

void GFXRocker::setAction (const juce::String& eventName, int actionId)
{
    // Other event names are ignored, and an action left at -1 sends nothing.
    if (eventName == "onLessClick")
        lessAction = actionId;
    else if (eventName == "onMoreClick")
        moreAction = actionId;
    else if (eventName == "onLessClickWithCtrl")
        lessCommandAction = actionId;
    else if (eventName == "onMoreClickWithCtrl")
        moreCommandAction = actionId;
}

void GFXRocker::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    BaseGFXController::loadFromXml (element, skin);

    if (element.hasTagName ("Rocker"))
    {
        // A missing attribute means vertical; an unknown word leaves the orientation as it was.
        const auto type = element.getStringAttribute ("type", "vertical");
        if (type == "vertical")
            orientation = vertical;
        else if (type == "horizontal")
            orientation = horizontal;
    }

    setBounds (getStoredX(), getStoredY(), getStoredWidth(), getStoredHeight());
    repaint();
}

void GFXRocker::sizeChanged()
{
    setSize (getStoredWidth(), getStoredHeight());
}

void GFXRocker::positionChanged()
{
    setTopLeftPosition (getStoredX(), getStoredY());
}

GFXRocker::State GFXRocker::halfAt (juce::Point<int> p, int width, int height, int orientation) noexcept
{
    // The middle goes to "less" in both directions. At height 21 rows 0 to 9 are "more" and 10 to
    // 20 "less"; at width 21 columns 0 to 10 are "less" and 11 to 20 "more".
    if (orientation == horizontal)
        return p.x > width / 2 ? morePressed : lessPressed;
    return p.y < height / 2 ? morePressed : lessPressed;
}

void GFXRocker::paint (juce::Graphics& g)
{
    if (getStrip().hasImage())
    {
        drawFrame (g, dragFlag ? (int)neutral : state);
        return;
    }

    const auto w = getStoredWidth(), h = getStoredHeight();
    const auto pressed = juce::Colour::greyLevel (0.5f), released = juce::Colour::greyLevel (0.7f);

    g.fillAll (juce::Colour::greyLevel (0.9f));

    if (orientation == horizontal)
    {
        g.setColour (state == lessPressed ? pressed : released);
        // Each half stops a pixel short of the middle, so the light background shows as a divider:
        // at width 40 the halves cover 0 to 18 and 21 to 39.
        g.fillRect (0, 0, w / 2 - 1, h);
        g.setColour (state == morePressed ? pressed : released);
        g.fillRect (w / 2 + 1, 0, w / 2 - 1, h);
    }
    else
    {
        g.setColour (state == morePressed ? pressed : released);
        g.fillRect (0, 0, w, h / 2 - 1);
        g.setColour (state == lessPressed ? pressed : released);
        g.fillRect (0, h / 2 + 1, w, h / 2 - 1);
    }

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}

void GFXRocker::mouseDown (const juce::MouseEvent& e)
{
    // A refused press changes nothing, and the drag and release that follow it are dropped by the
    // same gate.
    if (!gate.press (e))
        return;

    dragFlag = false;
    state = halfAt (e.getPosition(), getWidth(), getHeight(), orientation);

    const auto command = e.mods.isCommandDown();
    // The modifier is read once, at the press. An unbound command action is not replaced by the
    // half's plain one.
    const auto action = state == lessPressed ? (command ? lessCommandAction : lessAction)
                                             : (command ? moreCommandAction : moreAction);
    if (action != -1)
        sendAction (action);

    repaint();
}

void GFXRocker::mouseDrag (const juce::MouseEvent& e)
{
    if (!gate.isTaken())
        return;

    // Outside itself the rocker shows neutral, as a button that lets go; back inside, pressed.
    const auto outside = !getLocalBounds().contains (e.getPosition());
    // Repaints only when the pointer crosses the edge, not on every drag event.
    if (outside != dragFlag)
    {
        dragFlag = outside;
        repaint();
    }
}

void GFXRocker::mouseUp (const juce::MouseEvent&)
{
    if (!gate.release())
        return;

    // The release sends nothing; it only restores the neutral look.
    state = neutral;
    dragFlag = false;
    repaint();
}
