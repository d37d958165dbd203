/*
 * Builds the header row of a pane block: an arrow that toggles expansion, a title that can be
 * clicked, and room for extra items at the right. Subclasses fill extraItems and extraColumns, and
 * PaneBlockHeader::resized places them in a grid; ActivityHeader adds an on/off switch this way
 * and lets it decide whether the title reacts. The icons are kept as black originals and copied in
 * the current colours whenever the look-and-feel changes, so a theme change never depends on the
 * previous colour.
 */
#include "browser/panes/PaneBlockHeader.h"

#include "browser/BrowserIcons.h"
#include "lookandfeel/DefaultLookAndFeel.h"

namespace
{
// Drawable buttons of the panes draw no background and no outline of their own.
void makeTransparent (juce::Button& button)
{
    const auto none = juce::Colour (0x00000000);
    button.setColour (juce::DrawableButton::backgroundColourId, none);
    button.setColour (juce::DrawableButton::backgroundOnColourId, none);
    button.setColour (DefaultLookAndFeel::buttonOutlineColourId, none);
    button.setColour (DefaultLookAndFeel::buttonOutlineOnColourId, none);
}

// Gives null for a missing drawing, so callers check before setting images. Only parts drawn in
// opaque black take the new colour; the source stays black for the next call.
std::unique_ptr<juce::Drawable> copyIn (const std::unique_ptr<juce::Drawable>& drawable, juce::Colour colour)
{
    if (drawable == nullptr)
        return nullptr;

    auto copy = drawable->createCopy();
    copy->replaceColour (juce::Colour (0xff000000), colour);
    return copy;
}
} // namespace

//==============================================================================
ClickableLabel::ClickableLabel (const juce::String& text)
    : juce::Label ({}, text)
{
    const auto insets = getBorderSize();
    // Drops the top and bottom insets and keeps the side ones, so the text can use the label's
    // full height.
    setBorderSize ({0, insets.getLeft(), 0, insets.getRight()});
    lookAndFeelChanged();
}

void ClickableLabel::mouseEnter (const juce::MouseEvent&)
{
    if (clickable && isEnabled())
        setColour (textColourId, theme->colours[GlobalGuiTheme::buttonTextColour]);
}

void ClickableLabel::mouseExit (const juce::MouseEvent&)
{
    // The same condition as on entering, so a title made inert while hovered isn't reset here;
    // ActivityHeader::activityClicked restores its colour instead.
    if (clickable && isEnabled())
        setColour (textColourId, theme->colours[GlobalGuiTheme::textColour]);
}

// Acts on the press, not the release, so dragging off the label doesn't cancel the click.
void ClickableLabel::mouseDown (const juce::MouseEvent&)
{
    if (clickable && isEnabled() && onClick)
        onClick();
}

void ClickableLabel::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    setColour (textColourId, theme->colours[GlobalGuiTheme::textColour]);
}

//==============================================================================
PaneBlockHeader::PaneBlockHeader (const juce::String& title)
    : expandButton ({}, juce::DrawableButton::ImageFitted)
    , caretDown (BrowserIcons::create (BrowserIcons::caretDown))
    , caretRight (BrowserIcons::create (BrowserIcons::caretRight))
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setBorderSize ({0, 0, 0, 0});

    makeTransparent (expandButton);
    expandButton.setClickingTogglesState (true);
    expandButton.setWantsKeyboardFocus (false);
    // Starts expanded without a notification; onExpandedChange is called only for later clicks.
    expandButton.setToggleState (true, juce::dontSendNotification);

    expandButton.onClick = [this]
    {
        // The button has already toggled when onClick runs, so this passes on the new state.
        if (onExpandedChange)
            onExpandedChange (expandButton.getToggleState());
    };

    titleLabel.onClick = [this]
    {
        if (onTitleClick)
            onTitleClick();
    };

    addAndMakeVisible (expandButton);
    addAndMakeVisible (titleLabel);

    // The arrow is drawn from the first moment, also in a tree whose look-and-feel was set
    // before the header joined it.
    updateArrowImages();
}

PaneBlockHeader::~PaneBlockHeader() = default;

void PaneBlockHeader::lookAndFeelChanged()
{
    updateArrowImages();
}

void PaneBlockHeader::updateArrowImages()
{
    const auto arrow = theme->colours[GlobalGuiTheme::buttonTextColour];
    // Close to black for a light arrow and close to white for a dark one.
    const auto hover = arrow.contrasting (0.95f);

    const auto downNormal = copyIn (caretDown, arrow);
    const auto rightNormal = copyIn (caretRight, arrow);
    const auto downHover = copyIn (caretDown, hover);
    const auto rightHover = copyIn (caretRight, hover);

    // A button needs a normal image, so without one the earlier images stay.
    if (rightNormal == nullptr)
        return;

    // Untoggled (collapsed) shows the right arrow, toggled (expanded) the down arrow. The button
    // copies the drawings, so the local ones may go out of scope.
    expandButton.setImages (rightNormal.get(), rightHover.get(), rightHover.get(), nullptr, downNormal.get(),
                            downHover.get(), downHover.get(), nullptr);
}

void PaneBlockHeader::resized()
{
    const auto height = getHeight();
    const auto indent = juce::roundToInt ((float)height * 0.225f);

    expandButton.setEdgeIndent (indent);
    // Shifted left by its own indent so the arrow itself starts at the header's left edge: at
    // height 40 the indent is 9, the button spans -9 to 31 and the icon area starts at 0.
    expandButton.setBounds (-indent, 0, height, height);

    // The label's font follows its height, so it gets that height before it is measured.
    titleLabel.setSize (titleLabel.getWidth(), height);
    // Rounded up so a fractional text width doesn't leave the column slightly too narrow.
    const auto titleWidth =
        std::ceil (getLookAndFeel().getLabelFont (titleLabel).getStringWidthFloat (titleLabel.getText()));

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    grid.templateRows = {Track (juce::Grid::Fr (1))};
    // The stretching second column, held by the empty item below, pushes the extra items to the
    // right. In a header 200 by 40 with a title of 60 and one extra column of 40, the grid starts
    // at 31 and is 169 wide, the filler gets 69 and the extra item ends at 200. Extra items beyond
    // the listed columns share the space through autoColumns.
    grid.templateColumns = {Track (juce::Grid::Px (titleWidth)), Track (juce::Grid::Fr (1))};
    grid.templateColumns.addArray (extraColumns);
    grid.autoColumns = Track (juce::Grid::Fr (1));
    grid.autoFlow = juce::Grid::AutoFlow::column;

    grid.items = {juce::GridItem (titleLabel), juce::GridItem()};
    grid.items.addArray (extraItems);

    const auto right = expandButton.getRight();
    // The width is kept at zero or more for a header narrower than the arrow button.
    grid.performLayout ({right, 0, juce::jmax (0, getWidth() - right), height});
}

//==============================================================================
ActivityButton::ActivityButton()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
    , switchOn (BrowserIcons::create (BrowserIcons::switchOn))
    , switchOff (BrowserIcons::create (BrowserIcons::switchOff))
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setToggleState (true, juce::dontSendNotification);
    makeTransparent (*this);
    setEdgeIndent (0);
    lookAndFeelChanged();
}

void ActivityButton::lookAndFeelChanged()
{
    // Outside a tree of the plug-in's look-and-feel the theme gives the same colour.
    const auto id = DefaultLookAndFeel::buttonIconColourId;
    // Asked first because findColour has no meaningful answer for an id that neither the button
    // nor its look-and-feel defines.
    const auto colour = isColourSpecified (id) || getLookAndFeel().isColourSpecified (id)
                            ? findColour (id)
                            : theme->colours[GlobalGuiTheme::buttonTextColour];

    const auto on = copyIn (switchOn, colour);
    const auto off = copyIn (switchOff, colour);

    if (on == nullptr || off == nullptr)
        return;

    // Normal, hover and pressed share one image, so only the toggle state changes the picture.
    setImages (off.get(), off.get(), off.get(), nullptr, on.get(), on.get(), on.get(), nullptr);
}

//==============================================================================
ActivityHeader::ActivityHeader (const juce::String& title)
    : PaneBlockHeader (title)
{
    // Added once, as the grid item refers to the button itself; its column is rebuilt on each
    // resize.
    extraItems.add (juce::GridItem (activityButton));
    addAndMakeVisible (activityButton);
    activityButton.onClick = [this] { activityClicked(); };

    // The switch starts on, so the title starts clickable.
    activityClicked();
}

// Ties the title to the switch, then tells the owner. The constructor's call reaches no one, since
// onActivityChange is still empty then.
void ActivityHeader::activityClicked()
{
    titleLabel.clickable = activityButton.getToggleState();

    // An inert title loses the hover colour it may be showing.
    if (!titleLabel.clickable)
        titleLabel.setColour (juce::Label::textColourId, theme->colours[GlobalGuiTheme::textColour]);

    titleLabel.repaint();

    if (onActivityChange)
        onActivityChange (*this);
}

void ActivityHeader::resized()
{
    const auto height = getHeight();
    activityButton.setEdgeIndent (juce::roundToInt ((double)height * 0.15));
    activityButton.setSize (height, height);

    // Cleared first, or each resize would add another column. The base class reads this list, so
    // it must be filled before PaneBlockHeader::resized runs.
    extraColumns.clearQuick();
    extraColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (activityButton.getWidth())));

    PaneBlockHeader::resized();
}
