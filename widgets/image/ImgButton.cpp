/*
 * Turns mouse presses into writes of a boolean parameter and shows the button's state as a frame
 * of a film strip. The press gate decides which presses count, and an accepted one is wrapped in a
 * parameter gesture. A toggle writes from clicked, a momentary button from buttonStateChanged.
 * Values coming from the parameter take the opposite way through parameterChanged, and both
 * directions end in updateFrame.
 */
#include "widgets/image/ImgButton.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/BoolParameter.h"

ImgButton::ImgButton (const juce::ValueTree& element, Skin& skin)
    : juce::Button (SkinElements::getText (element, "name"))
{
    setWantsKeyboardFocus (false);
    // Also selects the mode, since isMomentary() reads this setting back; it has to be set before
    // binding because parameterChanged branches on it.
    setClickingTogglesState (SkinElements::getFlag (element, "toggle"));
    setTriggeredOnMouseDown (SkinElements::getFlag (element, "clickOnPress"));
    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    if (!loadImage (element, skin))
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::imgButton), 60, 60);

    bindParameter (element, skin.getParameterManager());
    createContainer (element, *this);
}

ImgButton::~ImgButton()
{
    // Deleted while held (a skin replaced under the mouse): the release never comes.
    if (gate.release() && isMomentary() && lastDown)
        setParameterBoolValue (false);
}

void ImgButton::mouseEnter (const juce::MouseEvent&)
{
    updateFrame();
}

void ImgButton::mouseExit (const juce::MouseEvent&)
{
    updateFrame();
}

void ImgButton::enablementChanged()
{
    updateFrame();
}

void ImgButton::mouseDown (const juce::MouseEvent& e)
{
    if (!gate.press (e))
        return;

    // The gesture opens before the base class sees the press, because that call can already write:
    // a momentary button goes down in it, and with "clickOnPress" a toggle clicks in it.
    beginParameterGesture();
    juce::Button::mouseDown (e);
}

void ImgButton::mouseDrag (const juce::MouseEvent& e)
{
    if (gate.isTaken())
        juce::Button::mouseDrag (e);
}

void ImgButton::mouseUp (const juce::MouseEvent& e)
{
    // The gate closes first: from here on the button's state (a release flash included) is no
    // longer the user's press.
    if (!gate.release())
        return;

    // The base call may still write, either the momentary false or the toggle's click, so the
    // gesture ends after it.
    juce::Button::mouseUp (e);
    endParameterGesture();
}

bool ImgButton::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<BoolParameter*> (parameter) != nullptr;
}

void ImgButton::parameterChanged (Parameter* parameter)
{
    if (parameter != getParameter (0))
        return;

    const auto on = parameter->getBoolValue();

    // Setting the state calls buttonStateChanged, which writes nothing while a parameter value is
    // being shown. A toggle is set without notification, so clicked does not run.
    if (isMomentary())
        setState (on ? buttonDown : buttonNormal);
    else
        setToggleState (on, juce::dontSendNotification);

    updateFrame();
}

void ImgButton::clicked (const juce::ModifierKeys&)
{
    if (!isMomentary())
    {
        // The base class has flipped the toggle state before this call, so a click on a button
        // that was off writes true.
        setParameterBoolValue (getToggleState());
        sendValueChanged();
    }

    updateFrame();
}

void ImgButton::buttonStateChanged()
{
    if (isMomentary())
    {
        if (isShowingParameter())
        {
            lastDown = getState() == buttonDown;
        }
        else
        {
            // Only the user's press counts as down; a state set by anything else is shown only.
            const auto down = getState() == buttonDown && gate.isTaken();
            // Moving between normal and hover leaves down false and writes nothing. lastDown is
            // stored before the write, so a state change caused by that write is compared with the
            // new value.
            if (down != lastDown)
            {
                lastDown = down;
                setParameterBoolValue (down);
                sendValueChanged();
            }
        }
    }

    updateFrame();
}

void ImgButton::updateFrame()
{
    const auto n = getNumFrames();
    const auto pressed = getState() == buttonDown;
    int frame = 0;

    // With four frames, a toggle that is on and pressed gives 2 * 1 + 1 = 3. With two frames the
    // press is not shown and on gives 1.
    if (!isEnabled())
        frame = 0;
    else if (!isMomentary())
        frame = n >= 3 ? 2 * (getToggleState() ? 1 : 0) + (pressed ? 1 : 0) : (getToggleState() ? 1 : 0);
    else
        frame = pressed ? 1 : 0;

    setFrame (frame);
}

// The hover and down arguments are unused because updateFrame has already put the state into the
// frame.
void ImgButton::paintButton (juce::Graphics& g, bool, bool)
{
    paintFrame (g);
}

void ImgButton::imageChanged()
{
    // Bounded like every skin size: a strip may be any size the package holds.
    if (getStrip().hasImage())
        setSize (juce::jmin (getStrip().getFrameWidth(), SkinElements::maxExtent),
                 juce::jmin (getStrip().getFrameHeight(), SkinElements::maxExtent));
    repaint();
}

void ImgButton::blinkToggled()
{
    repaint();
}

void ImgButton::frameChanged()
{
    repaint();
}
