#include "browser/panes/IconButton.h"

#include "browser/BrowserIcons.h"

IconButton::IconButton (std::unique_ptr<juce::Drawable>& icon)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    if (icon != nullptr)
    {
        normalIcon = icon->createCopy();
        onIcon = icon->createCopy();
        onIcon->replaceColour (juce::Colour (0xff000000), juce::Colour (0xffffffff));
    }

    if (normalIcon != nullptr)
        setImages (normalIcon.get(), nullptr, nullptr, nullptr, onIcon.get());

    setWantsKeyboardFocus (false);
    setClickingTogglesState (false);
    lookAndFeelChanged();
}

IconButton::~IconButton() = default;

void IconButton::lookAndFeelChanged()
{
    const auto& colours = theme->colours;

    // The off image is recoloured whatever the toggle state, so a theme change while the button
    // is on still reaches it.
    if (normalIcon != nullptr && iconColour != colours[GlobalGuiTheme::buttonTextColour])
    {
        BrowserIcons::recolour (normalIcon.get(), iconColour, colours[GlobalGuiTheme::buttonTextColour]);
        setImages (normalIcon.get(), nullptr, nullptr, nullptr, onIcon.get());
    }

    iconColour = colours[GlobalGuiTheme::buttonTextColour];

    setColour (juce::TextButton::textColourOffId, colours[GlobalGuiTheme::buttonTextColour]);
    setColour (juce::DrawableButton::backgroundColourId, colours[GlobalGuiTheme::buttonColour]);
    setColour (juce::DrawableButton::backgroundOnColourId, colours[GlobalGuiTheme::accentColour]);
}

void IconButton::resized()
{
    const auto indent = (int)((float)getHeight() * 0.2f);

    // setEdgeIndent lays the button out again.
    if (indent != getEdgeIndent())
        setEdgeIndent (indent);
    else
        juce::DrawableButton::resized();
}
