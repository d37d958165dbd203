/*
 * Ties an icon button's toggle state to one parameter in both directions: parameterChanged sets
 * the toggle without notifying button listeners, and buttonStateChanged writes it back.
 * Recolouring replaces the last applied colour inside the icon, so iconColour has to match what
 * the icon holds.
 */
#include "widgets/controls/ToolbarDrawableButton.h"

#include "lookandfeel/DefaultLookAndFeel.h"

ToolbarDrawableButton::ToolbarDrawableButton (const juce::String& name, int iconIndex)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted)
{
    setButtonStyle (juce::DrawableButton::ImageRaw);
    setWantsKeyboardFocus (false);
    DefaultLookAndFeel::setStandardIcon (*this, (unsigned int)juce::jmax (0, iconIndex));
    // Called by hand once the icon is set, so the configured text colour applies from the start.
    lookAndFeelChanged();
}

ToolbarDrawableButton::~ToolbarDrawableButton() = default;

void ToolbarDrawableButton::parameterChanged (Parameter* parameter)
{
    if (parameter == getParameter (0))
        setToggleState (parameter->getBoolValue(), juce::dontSendNotification);
}

void ToolbarDrawableButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();

    // A colour set on the button or its look-and-feel wins; with neither, the icon goes to black.
    const auto id = juce::DrawableButton::textColourId;
    const auto wanted = isColourSpecified (id) || getLookAndFeel().isColourSpecified (id)
                            ? findColour (id)
                            : juce::Colour (0xff000000);
    if (wanted == iconColour)
        return;

    // The icon remembers the colour it was given, so a later change replaces that one again.
    if (auto* icon = getNormalImage())
        icon->replaceColour (iconColour, wanted);
    iconColour = wanted;
    repaint();
}

void ToolbarDrawableButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (!(getClickingTogglesState() || highlighted || down))
        return;

    const auto colour =
        findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, colour, highlighted, down);
}

void ToolbarDrawableButton::buttonStateChanged()
{
    // Hover and press changes arrive here too, so an unchanged toggle value may be written again.
    juce::DrawableButton::buttonStateChanged();
    writeBoolState (getToggleState());
}
