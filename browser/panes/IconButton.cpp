/*
 * Shows one icon in two copies, one recoloured with the theme and one fixed in white for the
 * toggled state. Each look-and-feel change runs applyColours, which relies on iconColour matching
 * what the off copy was last painted with.
 */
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
    // During construction this runs IconButton's own version, so a subclass using other slots has
    // to apply them in its own constructor.
    lookAndFeelChanged();
}

IconButton::~IconButton() = default;

void IconButton::lookAndFeelChanged()
{
    applyColours (GlobalGuiTheme::buttonTextColour, GlobalGuiTheme::buttonColour,
                  GlobalGuiTheme::accentColour);
}

void IconButton::applyColours (int iconSlot, int backgroundSlot, int backgroundOnSlot)
{
    const auto& colours = theme->colours;
    const auto wanted = colours[(size_t)iconSlot];

    // The off image is recoloured whatever the toggle state, so a theme change while the button
    // is on still reaches it.
    if (normalIcon != nullptr && iconColour != wanted)
    {
        // Recolouring replaces one exact colour by another, hence the tracked iconColour. The
        // button holds its own copies of the images, so they must be handed over again.
        BrowserIcons::recolour (normalIcon.get(), iconColour, wanted);
        setImages (normalIcon.get(), nullptr, nullptr, nullptr, onIcon.get());
    }

    iconColour = wanted;

    setColour (juce::TextButton::textColourOffId, wanted);
    setColour (juce::DrawableButton::backgroundColourId, colours[(size_t)backgroundSlot]);
    setColour (juce::DrawableButton::backgroundOnColourId, colours[(size_t)backgroundOnSlot]);
}

void IconButton::resized()
{
    // Truncated, not rounded: a height of 24 gives 4.8, so 4.
    const auto indent = (int)((float)getHeight() * 0.2f);

    // setEdgeIndent lays the button out again.
    if (indent != getEdgeIndent())
        setEdgeIndent (indent);
    else
        juce::DrawableButton::resized();
}
