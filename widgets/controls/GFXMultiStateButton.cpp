/*
 * Turns a parameter's value into one of N states, the state into a strip frame, and a click into
 * an action id for the listeners. parameterChanged sets the state, and updateFrame combines it
 * with the style and the mouse state into a frame number. A click leaves the state alone: the
 * display moves on when the parameter reports a new value.
 */
#include "widgets/controls/GFXMultiStateButton.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"

#include <cmath>

GFXMultiStateButton::GFXMultiStateButton (const juce::String& name)
    : juce::Button (name)
{
    // The button's own toggle state must not flip on a click, since what is shown follows the
    // parameter.
    setClickingTogglesState (false);
    setWantsKeyboardFocus (false);
}

void GFXMultiStateButton::setAction (const juce::String& eventName, int actionId)
{
    if (eventName == "onClick")
        clickAction = actionId;
    else if (eventName == "onClickWithCtrl")
        commandClickAction = actionId;
    else if (eventName == "onClickWithShift")
        shiftClickAction = actionId;
    else if (eventName == "onRightClick")
        rightClickAction = actionId;
}

int GFXMultiStateButton::stateForValue (float normalised, int numStates) noexcept
{
    const auto v = std::isnan (normalised) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalised);
    // Rounds to the nearest state: with three states 0.2 gives 0, 0.25 gives 1 and 0.8 gives 2.
    // NaN was turned into 0 above because converting it to int is undefined.
    return (int)std::floor (v * (float)(numStates - 1) + 0.5f);
}

float GFXMultiStateButton::dotDiameter (int s, int numStates) noexcept
{
    // Runs from 2 pixels at state 0 to 12 at the last, inside the 16-pixel box; state 2 of 5 gives
    // 7. The count must be above 1, or this divides by zero.
    return (float)s / (float)(numStates - 1) * 10.0f + 2.0f;
}

void GFXMultiStateButton::parameterChanged (Parameter* changed)
{
    if (changed == nullptr)
        return;

    const auto newState = stateForValue (changed->getNormalisedValue(), states);
    // Value changes within one state's span cause no repaint.
    if (newState != state)
    {
        state = newState;
        updateFrame();
    }
}

void GFXMultiStateButton::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    // Position and size as every image controller reads them; the strip's frame count comes
    // from the states below, not from "framesNum".
    juce::XmlElement placement (element);
    placement.deleteAllChildElementsWithTagName ("gfx");
    BaseGFXController::loadFromXml (placement, skin);

    if (element.hasTagName ("MultiStateButton"))
    {
        const auto node = juce::ValueTree::fromXml (element);

        const auto styleText = SkinElements::getText (node, "style");
        if (styleText == "2D" || styleText == "3D")
        {
            style = styleText == "3D" ? pressed : flat;
            updateFrame();
        }

        const auto count = SkinElements::getInt (node, "states", 2);
        // A count of 1 or less keeps the previous number, so the divisor states - 1 stays above
        // zero here and in dotDiameter.
        if (count > 1)
        {
            states = juce::jmin (count, maxStates);
            updateFrame();
        }

        const auto gfx = node.getChildWithName ("gfx");
        if (gfx.isValid())
        {
            const auto image = skin.getImage (SkinElements::getText (gfx, "resource"));
            // Style and state count must have been read by now, as they decide how the strip is
            // cut: three states need 3 frames in 2D and 6 in 3D.
            if (image.isValid())
                setImage (image, style == pressed ? 2 * states : states);
        }

        const auto clickEvent = SkinElements::getText (node, "clickEvent");
        if (clickEvent == "onPress")
            setTriggeredOnMouseDown (true);
        else if (clickEvent == "onRelease")
            setTriggeredOnMouseDown (false);

        setRadioGroupId (SkinElements::getInt (node, "radioGroupId"), juce::sendNotification);
    }

    repaint();
}

void GFXMultiStateButton::imageChanged()
{
    BaseGFXController::imageChanged();
    repaint();
}

void GFXMultiStateButton::sizeChanged()
{
    setSize (getStoredWidth(), getStoredHeight());
}

void GFXMultiStateButton::positionChanged()
{
    setTopLeftPosition (getStoredX(), getStoredY());
}

void GFXMultiStateButton::blinkStateChanged()
{
    updateFrame();
}

bool GFXMultiStateButton::setFrame (int newFrame)
{
    if (newFrame == frame)
        return false;
    frame = newFrame;
    repaint();
    return true;
}

void GFXMultiStateButton::updateFrame()
{
    const auto down = getState() == juce::Button::buttonDown;
    // In 3D, state 2 shows frame 4 released and 5 pressed; in 2D it shows frame 2 either way.
    setFrame (style == pressed ? 2 * state + (down ? 1 : 0) : state);
}

void GFXMultiStateButton::clicked (const juce::ModifierKeys& modifiers)
{
    // Shift and the right button belong to the editor.
    if (modifiers.isShiftDown() || modifiers.isRightButtonDown())
        return;

    // -1 means unbound. A Command click without its own action falls through to the plain click
    // action.
    if (modifiers.isCommandDown() && commandClickAction != -1)
        sendAction (commandClickAction);
    else if (clickAction != -1)
        sendAction (clickAction);
}

void GFXMultiStateButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (getStrip().hasImage())
    {
        drawFrame (g, frame);
        return;
    }

    // The box is centred in the stored size; below 16 pixels it starts at 0 and runs over the far
    // edge.
    const auto left = juce::jmax (0, (getStoredWidth() - 16) / 2);
    const auto top = juce::jmax (0, (getStoredHeight() - 16) / 2);
    const juce::Rectangle<int> box (left, top, 16, 16);

    g.setColour (juce::Colour::greyLevel (highlighted && down ? 0.4f : 0.9f));
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.drawRect (box, 1);

    const auto d = dotDiameter (state, states);
    g.fillEllipse ((float)left + 8.0f - d / 2.0f, (float)top + 8.0f - d / 2.0f, d, d);
}

void GFXMultiStateButton::buttonStateChanged()
{
    updateFrame();
}
