/*
 * Builds one framed box from a group of the pane's design and works out its own height. The
 * constructor creates the icon, name, switch and chips; the pane then supplies width and tag
 * states, and those setters end in layout(), which measures the children, lets flowChips place the
 * chips in rows and resizes the box. The box holds references to the pane and to the group, so
 * both must outlive it. Clicks go the other way: the name asks the pane for its menu, while chips
 * and switch report to the pane themselves.
 */
#include "browser/filters/FilterGroupComp.h"

#include "browser/BrowserIcons.h"
#include "browser/filters/FilterComp.h"
#include "lookandfeel/DefaultLookAndFeel.h"

namespace
{
// The look-and-feel measures a text button's text in the font of its present height, so the
// height comes first.
void fitToText (juce::TextButton& button, int height)
{
    // The width set here only lasts until the next line replaces it; a button that was never sized
    // gets 1 instead of 0.
    button.setSize (juce::jmax (1, button.getWidth()), height);
    button.changeWidthToFitText (height);
}
} // namespace

FilterGroupComp::FilterGroupComp (FilterComp& owner, TagGroup& tagGroup)
    : pane (owner)
    , group (tagGroup)
    , icon ({}, juce::DrawableButton::ImageFitted)
    , operatorSwitch (owner, tagGroup)
{
    if (!isUnnamed())
    {
        // Looked up once, by name, so a change of the default design shows only in boxes built
        // after it.
        factoryIcon = pane.defaultDesign.indexOfGroup (group.name) >= 0;

        // the button makes its own copy of the pane's parsed icon
        if (auto* drawing =
                pane.getIconCache().get (factoryIcon ? BrowserIcons::factoryGroup : BrowserIcons::userGroup))
            icon.setImages (drawing);

        // With background and outline transparent in both toggle states, nothing of the button but
        // its drawing is seen.
        const auto none = juce::Colour (0x00000000);
        icon.setColour (juce::DrawableButton::backgroundColourId, none);
        icon.setColour (juce::DrawableButton::backgroundOnColourId, none);
        icon.setColour (DefaultLookAndFeel::buttonOutlineColourId, none);
        icon.setColour (DefaultLookAndFeel::buttonOutlineOnColourId, none);
        icon.setClickingTogglesState (false);
        icon.setWantsKeyboardFocus (false);
        icon.setEdgeIndent (iconIndent);
        icon.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (icon);
    }
    else
    {
        nameLabel.setEnabled (false);
    }

    nameLabel.setText (isUnnamed() ? juce::String (unnamedGroupTitle) : group.name,
                       juce::dontSendNotification);
    nameLabel.onClick = [this] { pane.showGroupMenu (*this); };
    addAndMakeVisible (nameLabel);

    // The switch is added hidden; setOperatorVisible decides later whether it shows.
    operatorSwitch.setLookAndFeel (&getTagButtonLookAndFeel());
    addChildComponent (operatorSwitch);

    // The width is still 0 here, so this first layout squeezes the chips to nothing. The first
    // setWidth with a real width places them properly.
    createTagChips();
    lookAndFeelChanged();
}

FilterGroupComp::~FilterGroupComp()
{
    // The look-and-feel belongs to the pane. Deleting the chips ends their use of it, and the
    // switch, a member that is still alive here, is detached by hand.
    chips.clear();
    operatorSwitch.setLookAndFeel (nullptr);
}

// New chips know nothing of the pane's lists, so setTagStates has to follow before they show the
// right states.
void FilterGroupComp::createTagChips()
{
    chips.clear();

    for (const auto& tag : group.tags)
    {
        auto* chip = chips.add (new FilterTagComp (pane, tag));
        chip->setLookAndFeel (&getTagButtonLookAndFeel());
        addAndMakeVisible (chip);
    }

    layout();
}

void FilterGroupComp::setWidth (int newWidth)
{
    if (newWidth == width)
        return;

    width = newWidth;
    layout();
}

void FilterGroupComp::setUserGroup (bool isUser)
{
    if (isUser == userGroup)
        return;

    userGroup = isUser;
    // The click handler stays attached in either case; this flag alone is switched.
    nameLabel.clickable = userGroup;
    // A name that stops being clickable loses the hover colour it may be showing.
    nameLabel.setColour (juce::Label::textColourId, theme->colours[GlobalGuiTheme::textColour]);
    nameLabel.repaint();
    layout();
}

TagButtonLAF& FilterGroupComp::getTagButtonLookAndFeel() noexcept
{
    return pane.getTagButtonLookAndFeel();
}

// A tag in both lists counts as mixed, because that list is asked first. A tag in neither is off.
int FilterGroupComp::stateFor (const juce::String& tag, const juce::StringArray& onTags,
                               const juce::StringArray& mixedTags)
{
    if (mixedTags.contains (tag))
        return FilterTagComp::mixed;

    return onTags.contains (tag) ? FilterTagComp::on : FilterTagComp::off;
}

int FilterGroupComp::stateFor (const juce::String& tag, const StringSet& onTags, const StringSet& mixedTags)
{
    if (mixedTags.count (tag) > 0)
        return FilterTagComp::mixed;

    return onTags.count (tag) > 0 ? FilterTagComp::on : FilterTagComp::off;
}

void FilterGroupComp::setTagStates (bool tagsEnabled, bool showIcons, const juce::StringArray& onTags,
                                    const juce::StringArray& mixedTags, const juce::StringArray& lockedTags,
                                    const juce::StringArray& startingOnTags,
                                    const juce::StringArray& startingMixedTags)
{
    // The sets are built anew on each call, so a caller with several boxes does better to build
    // them once and use the other overload.
    setTagStates (tagsEnabled, showIcons,
                  TagStateSets{makeStringSet (onTags), makeStringSet (mixedTags), makeStringSet (lockedTags),
                               makeStringSet (startingOnTags), makeStringSet (startingMixedTags)});
}

void FilterGroupComp::setTagStates (bool tagsEnabled, bool showIcons, const TagStateSets& states)
{
    for (auto* chip : chips)
    {
        const auto tag = chip->getTag();
        chip->setShowIcons (showIcons);
        chip->setEnabled (tagsEnabled);
        // Present and starting state follow the same rule from different lists. A tag in
        // startingOn that is now in neither on nor mixed gets state off with start on, and so
        // counts as changed.
        chip->setState (stateFor (tag, states.on, states.mixed),
                        stateFor (tag, states.startingOn, states.startingMixed));
        chip->setLocked (states.locked.count (tag) > 0);
        chip->repaint();
    }

    // Showing or hiding icons changes the chips' widths, so the rows have to be flowed again.
    layout();
}

void FilterGroupComp::setOperatorVisible (bool shouldBeVisible)
{
    operatorWanted = shouldBeVisible;
    // With a single tag, All and Any would select the same, so the switch stays hidden. No layout
    // is needed, as layout() reserves the switch's room even while it is hidden.
    operatorSwitch.setVisible (shouldBeVisible && group.tags.size() > 1);
}

juce::StringArray FilterGroupComp::getTagsInState (int state) const
{
    juce::StringArray tags;

    for (auto* chip : chips)
        if (chip->getState() == state)
            tags.addIfNotAlreadyThere (chip->getTag());

    return tags;
}

FilterTagComp* FilterGroupComp::findChip (const juce::String& tag) const
{
    for (auto* chip : chips)
        if (chip->getTag() == tag)
            return chip;

    return nullptr;
}

void FilterGroupComp::layout()
{
    const auto w = width;

    // The icon spans x = 3 to 20; with its indent of 4 the drawing ends at 16, which is where the
    // name starts below. An unnamed group's icon was never made visible, so its name starts at 0.
    icon.setBounds (3, margin, iconSize, iconSize);

    fitToText (operatorSwitch, FilterTagComp::chipHeight);
    operatorSwitch.setTopLeftPosition (w - margin - operatorSwitch.getWidth(), margin);

    const auto labelX = icon.isVisible() ? 16 : 0;
    // The 7 is the switch's margin of 4 plus a gap of 3. At width 200 with a switch 40 wide, the
    // name runs from 16 to 153 and the switch starts at 156.
    nameLabel.setBounds (labelX, margin, juce::jmax (0, w - labelX - operatorSwitch.getWidth() - 7),
                         iconSize);

    juce::Array<int> widths;
    for (auto* chip : chips)
    {
        // Returns the chip to its natural width first, so one that was narrowed in a small box
        // grows back in a wider one.
        chip->updateSize();
        widths.add (chip->getWidth());
    }

    juce::Array<juce::Point<int>> positions;
    // flowChips may narrow entries of widths, so the loop below takes the widths from the array
    // and not from the chips.
    const auto height = flowChips (widths, w, positions);

    for (int i = 0; i < chips.size(); ++i)
        chips[i]->setBounds (positions[i].x, positions[i].y, widths[i], FilterTagComp::chipHeight);

    setSize (w, height);
}

int FilterGroupComp::flowChips (juce::Array<int>& widths, int boxWidth,
                                juce::Array<juce::Point<int>>& positions)
{
    positions.clearQuick();

    if (widths.isEmpty())
        return chipsTop;

    // For widths 60, 50 and 40 in a box of 130, the first two go to x = 5 and x = 70 on y = 26.
    // The third would end at 165, beyond 125, so it starts a row at y = 47, and the height is 68.
    auto x = chipGap;
    auto y = chipsTop;

    for (auto& chipWidth : widths)
    {
        if (chipWidth >= boxWidth - 2 * chipGap)
            chipWidth = juce::jmax (0, boxWidth - 2 * chipGap);

        // The first chip of a row stays in it whatever its width.
        if (x > chipGap && x + chipWidth > boxWidth - chipGap)
        {
            x = chipGap;
            y += rowPitch;
        }

        positions.add ({x, y});
        x += chipWidth + chipGap;
    }

    return y + rowPitch;
}

void FilterGroupComp::lookAndFeelChanged()
{
    // Works on the button's own copy, so the cached drawing that other boxes copy from keeps its
    // colour.
    BrowserIcons::recolour (icon.getNormalImage(), iconColour, theme->colours[GlobalGuiTheme::textColour]);
}

void FilterGroupComp::paint (juce::Graphics& g)
{
    DefaultLookAndFeel::drawRoundedOutline (g, getLocalBounds().toFloat(),
                                            theme->colours[GlobalGuiTheme::separatorColour], 4.0f, 1.0f);
}
