/*
 * Draws a toggle button as a flat box with text beside it and a tick as a separate child drawable.
 * Changes run both ways: a parameter change sets the toggle state, and a change of the button's
 * state goes out through writeBoolState. updateTick derives the tick's look from toggle state,
 * enablement and height, so the handlers for button state, enablement and size end by calling it.
 */
#include "widgets/controls/CheckBox.h"

#include "lookandfeel/DefaultLookAndFeel.h"

#include <cstring>

namespace
{
// A bold tick on a 32 x 32 grid, black, over a transparent square that fixes the grid's size.
const char* const tickSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32" width="32" height="32">
<rect x="0" y="0" width="32" height="32" fill="none"/>
<polygon points="14.0,24.9 4.3,15.2 8.4,11.1 14.0,16.7 23.6,7.1 27.7,11.2" fill="#000000"/>
</svg>)";
} // namespace

CheckBox::CheckBox (const juce::String& name)
    : juce::TextButton (name)
    , tick (DefaultLookAndFeel::createDrawableFromSvg (tickSvg, std::strlen (tickSvg)))
{
    jassert (tick != nullptr);
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true);

    // Clicks on the tick have to reach the button beneath it.
    tick->setInterceptsMouseClicks (false, false);
    tick->setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (*tick);
    updateTick();
}

CheckBox::~CheckBox() = default;

juce::Rectangle<int> CheckBox::getBoxArea() const
{
    const auto s = juce::jmax (0, getHeight() - 4);
    return {2, 2, s, s};
}

juce::Rectangle<int> CheckBox::getTextArea() const
{
    // At height 20 the text starts at 24, leaving 6 pixels after the box, which ends at 2 + 16 =
    // 18.
    const auto t = (int)((float)getHeight() * 1.2f);
    return {t, 0, juce::jmax (0, getWidth() - t), getHeight()};
}

void CheckBox::parameterChanged (Parameter* parameter)
{
    // Only the first parameter drives the box; setting it without notification keeps button
    // listeners from hearing a change that came from the parameter.
    if (parameter == getParameter (0))
        setToggleState (parameter->getBoolValue(), juce::dontSendNotification);
}

void CheckBox::enablementChanged()
{
    juce::TextButton::enablementChanged();
    updateTick();
}

void CheckBox::resized()
{
    // One pixel further in than the box: at height 20 the box is 16 wide from 2 and the tick's
    // area 14 wide from 3.
    const auto s = juce::jmax (0, getHeight() - 6);
    if (s > 0)
        tick->setTransformToFit (juce::Rectangle<int> (3, 3, s, s).toFloat(),
                                 juce::RectanglePlacement::centred);
    updateTick();
}

void CheckBox::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // The product's look-and-feel gives the box its colour; another one falls back to white.
    const auto boxId = DefaultLookAndFeel::checkBoxColourId;
    const auto boxColour = isColourSpecified (boxId) || getLookAndFeel().isColourSpecified (boxId)
                               ? findColour (boxId)
                               : juce::Colour (0xffffffff);
    DefaultLookAndFeel::drawFlatButtonBackground (g, getBoxArea(), *this, boxColour, highlighted);

    if (getButtonText().isEmpty())
        return;

    g.setFont (getLookAndFeel().getTextButtonFont (*this, 0));
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (getButtonText(), getTextArea(), juce::Justification::centredLeft, false);
}

void CheckBox::buttonStateChanged()
{
    // JUCE also calls this when the mouse enters or presses the button, so the state written may
    // be unchanged.
    writeBoolState (getToggleState());
    updateTick();
}

void CheckBox::updateTick()
{
    tick->setAlpha (isEnabled() ? 1.0f : 0.5f);
    // A box too low for a tick shows none rather than one at its drawing's own size.
    tick->setVisible (getToggleState() && getHeight() > 6);
}
