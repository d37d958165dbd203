/*
 * Implements the two buttons of a group box: the tag chip, which steps through its states on a
 * left click, and the All/Any switch. A chip changes its own state first and then tells the pane,
 * which configures the chips again from its lists through setState, setLocked and setShowIcons;
 * values that match what the chip already has change nothing. The switch writes the mode straight
 * into the group it refers to and then calls the pane's hook. Both keep a reference to the pane,
 * and the switch also one to its group, so these must outlive them.
 */
#include "browser/filters/FilterTagButtons.h"

#include "browser/BrowserIcons.h"
#include "browser/filters/FilterComp.h"
#include "lookandfeel/DefaultLookAndFeel.h"

//==============================================================================
FilterTagComp::FilterTagComp (FilterComp& pane, const juce::String& tag)
    : juce::TextButton (tag)
    , owner (pane)
{
    setButtonText (tag);
    setWantsKeyboardFocus (false);

    // No outline: the font is then measured at the full chip height.
    setColour (DefaultLookAndFeel::buttonOutlineColourId, juce::Colour (0x00000000));
    setColour (DefaultLookAndFeel::buttonOutlineOnColourId, juce::Colour (0x00000000));

    // This measures with whatever look-and-feel applies now. When the box assigns its own,
    // lookAndFeelChanged discards the result and the next updateSize measures again.
    updateSize();
}

juce::Drawable* FilterTagComp::makeIcon (std::unique_ptr<juce::Drawable>& icon, int id)
{
    // Icons are made on first need, so a chip that never shows a mark never creates one. If
    // creation yields null, the next request tries again.
    if (icon == nullptr)
    {
        icon = BrowserIcons::create ((BrowserIcons::Id)id, juce::Colour (0xffffffff));

        if (icon != nullptr)
        {
            // The icon lies over the chip, so clicks on it have to fall through to the chip. It is
            // added hidden, and updateIcons shows it.
            icon->setInterceptsMouseClicks (false, false);
            addChildComponent (*icon);
            icon->setTransformToFit (iconArea, juce::RectanglePlacement::centred);
        }
    }

    return icon.get();
}

FilterTagComp::~FilterTagComp() = default;

int FilterTagComp::stateAfterOffFor (int start)
{
    // Indexed by start + 1, as the lowest start is -1. A start of 0 gives mixed, 1 and 2 give on,
    // and -1 or a value out of range gives inactive. Mixed can therefore be clicked back to only
    // on a chip that started mixed.
    static constexpr int table[] = {inactive, mixed, on, on};
    return juce::isPositiveAndBelow (start + 1, 4) ? table[start + 1] : inactive;
}

void FilterTagComp::setState (const int& newState, const int& newStartingState)
{
    // A starting state outside the known range is still stored, but leaves the click cycle as it
    // was.
    const auto startKnown = newStartingState >= inactive && newStartingState <= off;

    if (newState == state)
    {
        // The owner may start an unchanged chip from another state (a new selection in the item
        // pane); the changed mark and the cycle must follow it.
        if (newStartingState != startingState)
        {
            startingState = newStartingState;
            if (startKnown)
                stateAfterOff = stateAfterOffFor (startingState);
            updateIcons();
        }
        return;
    }

    // Both values are stored before updateIcons, which compares them to decide on the changed
    // mark.
    state = newState;
    startingState = newStartingState;

    if (startKnown)
        stateAfterOff = stateAfterOffFor (startingState);

    updateIcons();
    repaint();
}

void FilterTagComp::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    // Locking also hides the changed mark, so both icons are decided anew.
    updateIcons();
}

void FilterTagComp::setShowIcons (bool shouldShowIcons)
{
    if (shouldShowIcons == showIcons)
        return;

    showIcons = shouldShowIcons;
    // The icons take a strip at the left of the chip, so its width changes with them. The other
    // chips of the row move only when the box lays out again.
    updateSize();
    updateIcons();
}

void FilterTagComp::updateSize()
{
    // The look-and-feel measures the text in the font of the button's present height.
    if (textWidth < 0 || measuredText != getButtonText())
    {
        setSize (juce::jmax (1, getWidth()), chipHeight);
        textWidth = getBestWidthForHeight (chipHeight);
        measuredText = getButtonText();
    }

    auto width = textWidth;
    if (showIcons)
        width += (int)iconArea.getRight();

    // Sets the full natural width, undoing any narrowing by the box, which applies its limit again
    // afterwards.
    setSize (width, chipHeight);
}

bool FilterTagComp::isChangedIconVisible() const
{
    return changedIcon != nullptr && changedIcon->isVisible();
}

bool FilterTagComp::isLockedIconVisible() const
{
    return lockedIcon != nullptr && lockedIcon->isVisible();
}

void FilterTagComp::updateIcons()
{
    // Both icons use the same area, so at most one shows, and the lock wins over the changed mark.
    const auto showLocked = showIcons && locked;
    const auto showChanged = showIcons && !locked && state != startingState;

    // Only showing may create an icon. Hiding uses the existing pointer, which is null if the icon
    // was never needed.
    if (auto* icon = showLocked ? makeIcon (lockedIcon, BrowserIcons::locked) : lockedIcon.get())
        icon->setVisible (showLocked);

    if (auto* icon = showChanged ? makeIcon (changedIcon, BrowserIcons::changed) : changedIcon.get())
        icon->setVisible (showChanged);
}

void FilterTagComp::mouseUp (const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        if (e.mods.isLeftButtonDown())
        {
            // A locked or inactive chip ignores left clicks, yet a right click still reaches the
            // pane's tag menu.
            if (!locked && state != inactive)
            {
                // States 0, 1 and 2 follow one another, and the step after 2 goes to
                // stateAfterOff. A chip that started at 0 runs 0, 1, 2, 0; one that started at 1
                // runs 1, 2, 1.
                auto next = state + 1;
                if (next == 3)
                    next = stateAfterOff;

                state = next;
                repaint();
                updateIcons();
                // The new state is stored before this call, so when the pane configures the chips
                // from its lists, this one already agrees. The chip is still used after the call
                // returns, so a handler of the pane's hook must not delete it.
                owner.tagStateChanged (getTag(), state);
            }
        }
        else if (e.mods.isRightButtonDown())
        {
            owner.showTagMenu (*this);
        }
    }

    // The base still ends the press, so a refused click leaves no pressed look behind. Nothing
    // listens to the chip's own click.
    juce::TextButton::mouseUp (e);
}

void FilterTagComp::enablementChanged()
{
    juce::TextButton::enablementChanged();
    repaint();
}

void FilterTagComp::lookAndFeelChanged()
{
    juce::TextButton::lookAndFeelChanged();

    // another font may fit the text to another width
    textWidth = -1;
}

void FilterTagComp::resized()
{
    juce::TextButton::resized();

    for (auto* icon : {changedIcon.get(), lockedIcon.get()})
        if (icon != nullptr)
            icon->setTransformToFit (iconArea, juce::RectanglePlacement::centred);
}

void FilterTagComp::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    // Colours are read from the theme at each paint, so a theme change needs only a repaint here.
    const auto& colours = owner.getTheme().colours;
    const auto enabled = isEnabled();
    const auto offColour = colours[enabled ? GlobalGuiTheme::paletteSlot17 : GlobalGuiTheme::paletteSlot20];
    const auto onColour = colours[enabled ? GlobalGuiTheme::accentColour2 : GlobalGuiTheme::paletteSlot21];
    // The text takes the colour that stands out from the ground beneath it: on a chip that is on,
    // and on the lower half of a mixed one, the accent's own text colour.
    const auto offText = colours[enabled ? GlobalGuiTheme::paletteSlot19 : GlobalGuiTheme::paletteSlot22];
    // A disabled chip uses one text colour for both grounds.
    const auto onText = enabled ? colours[GlobalGuiTheme::accentTextColour] : offText;

    const auto bounds = getLocalBounds();
    constexpr auto corner = 4.0f;

    if (state == on)
    {
        DefaultLookAndFeel::fillRoundedRect (
            g, bounds.toFloat(), DefaultLookAndFeel::pressedColour (onColour, isButtonDown), corner);
    }
    else
    {
        DefaultLookAndFeel::fillRoundedRect (
            g, bounds.toFloat(), DefaultLookAndFeel::pressedColour (offColour, isButtonDown), corner);

        if (state == mixed)
        {
            // An odd height gives the extra pixel to the lower half: 17 would split into 8 and 9.
            const auto half = bounds.getHeight() / 2;
            const auto lower = juce::Rectangle<int> (bounds.getX(), bounds.getY() + half, bounds.getWidth(),
                                                     juce::jmax (0, bounds.getHeight() - half));
            DefaultLookAndFeel::fillRoundedRectOnSide (g, lower.toFloat(), juce::Justification::bottom,
                                                       onColour, corner);
        }
    }

    const auto height = getHeight();
    const auto rightInset = (int)((float)height * 0.25f);
    // Keeps the label clear of the icon strip, also while no icon is visible in it, so the text
    // does not shift when a mark appears.
    const auto leftInset = showIcons ? (int)iconArea.getRight() : rightInset;

    g.setFont (getLookAndFeel().getTextButtonFont (*this, height));
    // Both passes of a mixed chip draw the text at the same place, so the two halves join into one
    // label.
    const auto drawLabel = [&] (juce::Colour colour)
    {
        g.setColour (colour);
        g.drawText (getButtonText(), leftInset, 0, juce::jmax (0, getWidth() - leftInset - rightInset),
                    height, juce::Justification::centred, false);
    };

    if (state != mixed)
    {
        drawLabel (state == on ? onText : offText);
        return;
    }

    // The same split as for the ground above, so the text changes colour on the row where the
    // ground does.
    const auto half = bounds.getHeight() / 2;
    {
        // The inner block ends this clip before the next one is set. Clip regions only shrink, so
        // without the restore the lower half would be cut down to nothing.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (bounds.withHeight (half));
        drawLabel (offText);
    }
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (bounds.withTrimmedTop (half));
    drawLabel (onText);
}

//==============================================================================
FilterTagsOperatorComp::FilterTagsOperatorComp (FilterComp& pane, TagGroup& tagGroup)
    : juce::TextButton (juce::String())
    , owner (pane)
    , group (tagGroup)
{
    // The toggle state flips before clicked() runs, so clicked() reads the new state.
    setClickingTogglesState (true);
    updateText();
    setWantsKeyboardFocus (false);
    lookAndFeelChanged();
    // Without notification, since this only shows the stored mode; a notification would run
    // clicked() and call the pane's hook while the box is still being built.
    setToggleState (group.mode == TagGroup::all, juce::dontSendNotification);
    // The text does not follow the toggle state by itself, so it is set again now that the state
    // matches the group.
    updateText();
}

FilterTagsOperatorComp::~FilterTagsOperatorComp() = default;

void FilterTagsOperatorComp::updateText()
{
    setButtonText (getToggleState() ? "All" : "Any");
}

void FilterTagsOperatorComp::clicked()
{
    // The group is part of the pane's design, so a handler of the hook already finds the new mode
    // there.
    group.mode = getToggleState() ? TagGroup::all : TagGroup::any;
    updateText();

    if (owner.onModeChanged)
        owner.onModeChanged();
}

void FilterTagsOperatorComp::lookAndFeelChanged()
{
    juce::TextButton::lookAndFeelChanged();

    // The button keeps copies of these colours, so they have to be set again when the look
    // changes. On and off get the same pair, which leaves the text alone to tell All from Any.
    const auto& colours = theme->colours;
    setColour (juce::TextButton::textColourOffId, colours[GlobalGuiTheme::buttonTextColour]);
    setColour (juce::TextButton::textColourOnId, colours[GlobalGuiTheme::buttonTextColour]);
    setColour (juce::TextButton::buttonColourId, colours[GlobalGuiTheme::buttonColour]);
    setColour (juce::TextButton::buttonOnColourId, colours[GlobalGuiTheme::buttonColour]);
}
