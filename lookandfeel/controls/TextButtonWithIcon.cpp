/*
 * Draws a button's icon by swapping between recoloured copies, of which at most one is a child
 * component at a time. setIcon makes the copies, updateIconColours tints them, chooseShownIcon
 * picks one by enablement, mouse state and toggle state, and fitShownIcon places it in the area
 * that resized computes. Toggle changes pass through buttonStateChanged to writeBoolState, while
 * parameterChanged feeds the main parameter's value back into the toggle state.
 */
#include "lookandfeel/controls/TextButtonWithIcon.h"

#include <cmath>

#include "lookandfeel/DefaultLookAndFeel.h"

TextButtonWithIcon::TextButtonWithIcon (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    appliedColours.fill (juce::Colour (0xff000000));
    setWantsKeyboardFocus (false);
}

TextButtonWithIcon::TextButtonWithIcon (const juce::String& buttonText, std::unique_ptr<juce::Drawable> icon)
    : TextButtonWithIcon (buttonText)
{
    setIcon (std::move (icon));
}

TextButtonWithIcon::~TextButtonWithIcon() = default;

void TextButtonWithIcon::setIcon (std::unique_ptr<juce::Drawable> icon)
{
    if (shownIcon != nullptr)
        removeChildComponent (shownIcon);

    // shownIcon points into icons without owning anything, so it is cleared before the loop
    // destroys the old copies; otherwise chooseShownIcon would work on a dead component.
    shownIcon = nullptr;

    for (auto& copy : icons)
    {
        copy = icon != nullptr ? icon->createCopy() : nullptr;

        if (copy != nullptr)
        {
            copy->setInterceptsMouseClicks (false, false);
            copy->setMouseClickGrabsKeyboardFocus (false);
        }
    }

    // Fresh copies carry the drawing's black again, whatever the old ones were tinted to, and
    // replaceColour finds only the colour it is given.
    appliedColours.fill (juce::Colour (0xff000000));
    chooseShownIcon();
    updateIconColours();
}

void TextButtonWithIcon::updateIconColours()
{
    const auto offColour = findColour (juce::TextButton::textColourOffId);
    const auto onColour = findColour (juce::TextButton::textColourOnId);
    // The order must follow Copy, because the loop pairs copies and colours by index.
    const std::array<juce::Colour, numCopies> targets{
        offColour, onColour, offColour, onColour, offColour.withAlpha (0.5f), onColour.withAlpha (0.5f)};

    for (size_t i = 0; i < icons.size(); ++i)
    {
        if (icons[i] != nullptr && appliedColours[i] != targets[i])
            icons[i]->replaceColour (appliedColours[i], targets[i]);

        // This is the colour to search for next time: once black has become white, a change to red
        // must replace white.
        appliedColours[i] = targets[i];
    }

    repaint();
}

void TextButtonWithIcon::changeWidthToFitText (int height)
{
    if (height < 0)
        height = getHeight();

    // The look-and-feel's button font follows the actual height, so that comes first.
    setSize (getWidth(), height);

    const auto h = (float)height;
    const auto font = getLookAndFeel().getTextButtonFont (*this, 0);
    // At height 40 with the default ratios this is the text width plus 30 + 26 + 20 + 6. The text
    // starts at 56, which leaves 26 free behind it.
    const auto width = font.getStringWidth (getButtonText()) + (int)(iconSizeRatio * h) +
                       (int)std::ceil (gapRatio * h) + (int)std::ceil (gapRatio * h * 0.75f) + 6;
    setSize (width, height);
}

void TextButtonWithIcon::setIconSizeRatio (float ratio)
{
    if (ratio != iconSizeRatio)
    {
        iconSizeRatio = ratio;
        resized();
        repaint();
    }
}

int TextButtonWithIcon::getTextLeft() const
{
    const auto h = (float)getHeight();
    return (int)(iconSizeRatio * h) + (int)std::ceil (h * gapRatio * 0.75f) + 6;
}

void TextButtonWithIcon::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                      bool shouldDrawButtonAsDown)
{
    auto& lf = getLookAndFeel();
    const auto colour =
        findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    lf.drawButtonBackground (g, *this, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    auto textArea = getLocalBounds();
    textArea.setLeft (juce::jmin (getTextLeft(), getWidth()));

    DefaultLookAndFeel::drawButtonLabel (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                                         textArea, lf.getTextButtonFont (*this, getHeight()),
                                         juce::Justification::centredLeft);
}

void TextButtonWithIcon::resized()
{
    // At height 40 and ratio 0.75, s is 30 and m is 5, so the icon spans x 11 to 41, ahead of the
    // text at 56.
    const auto s = (int)((float)getHeight() * iconSizeRatio);
    const auto m = (getHeight() - s) / 2;
    iconArea = {m + 6, m, s, s};
    fitShownIcon();
}

void TextButtonWithIcon::lookAndFeelChanged()
{
    juce::TextButton::lookAndFeelChanged();
    updateIconColours();
}

void TextButtonWithIcon::buttonStateChanged()
{
    juce::TextButton::buttonStateChanged();
    // This also runs for hovering and pressing; writeBoolState drops the calls in which the toggle
    // state is unchanged.
    writeBoolState (getToggleState());
    chooseShownIcon();
}

void TextButtonWithIcon::parameterChanged (Parameter* parameter)
{
    if (parameter == getParameter (0))
        setToggleState (parameter->getBoolValue(), juce::dontSendNotification);
}

void TextButtonWithIcon::enablementChanged()
{
    juce::TextButton::enablementChanged();
    chooseShownIcon();
}

void TextButtonWithIcon::chooseShownIcon()
{
    const auto toggled = getToggleState();
    Copy copy;

    // Disabled wins over the mouse state. Any state but normal, so a pressed button too, uses the
    // over copies.
    if (!isEnabled())
        copy = toggled ? onDisabled : offDisabled;
    else if (getState() != buttonNormal)
        copy = toggled ? onOver : offOver;
    else
        copy = toggled ? on : off;

    auto* wanted = icons[(size_t)copy].get();

    if (wanted != shownIcon)
    {
        if (shownIcon != nullptr)
            removeChildComponent (shownIcon);

        shownIcon = wanted;

        if (shownIcon != nullptr)
            addAndMakeVisible (shownIcon);
    }

    // Needed after a swap as well: only the shown copy is fitted on a resize, so one that was
    // hidden may still hold the transform for an earlier size.
    fitShownIcon();
}

void TextButtonWithIcon::fitShownIcon()
{
    if (shownIcon != nullptr)
        shownIcon->setTransformToFit (iconArea.toFloat(), juce::RectanglePlacement::centred);
}
