/*
 * Shows one item copy as a name with pin and favourite buttons, and turns mouse presses into
 * selection, drags and menus on the owning list. A press that changes the selection at once is
 * marked as handled; otherwise the release may do it, unless a drag began or the row was given
 * another item in between. Button clicks change the source's own item, and the row then reads the
 * flags back into its copy. Calls into the list can delete or reuse the row, so its handlers pass
 * the list copies of the item.
 */
#include "browser/ResultsListRow.h"

#include "browser/ResultsList.h"

ResultsListRow::ResultsListRow (ResultsList& owner, const ContentItem& shown)
    : pinButton ({}, juce::DrawableButton::ImageFitted)
    , favouriteButton ({}, juce::DrawableButton::ImageFitted)
    , list (owner)
    , item (shown)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // the buttons exist on every row, since a reused row may next show an item that has them
    for (auto* button : {&pinButton, &favouriteButton})
    {
        // A click flips the button by itself; updateButtons afterwards sets it to the item's real
        // flag.
        button->setClickingTogglesState (true);
        button->setWantsKeyboardFocus (false);
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        // Added hidden; updateButtons decides what shows.
        addChildComponent (*button);
        button->addMouseListener (this, false);
    }

    pinButton.onClick = [this] { buttonToggled (true); };
    favouriteButton.onClick = [this] { buttonToggled (false); };
    lookAndFeelChanged();
    updateButtons();
}

void ResultsListRow::setItem (const ContentItem& newItem)
{
    // The same item with new fields needs no dropped press: a reload in the middle of a click
    // leaves that click working.
    if (!ResultsList::isSameItem (item, newItem))
    {
        // a release must not act on an item the press never saw
        pressLost = pressLost || isMouseButtonDown();
        pressHandled = false;
        item = newItem;
        repaint();
    }
    else
    {
        item = newItem;
    }

    updateButtons();
}

ResultsListRow::~ResultsListRow()
{
    // The buttons are members and are destroyed after this body, so they must stop reporting to
    // the row first.
    pinButton.removeMouseListener (this);
    favouriteButton.removeMouseListener (this);
}

void ResultsListRow::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

bool ResultsListRow::isPointerOver() const
{
    return hovering;
}

void ResultsListRow::updateButtons()
{
    if (!item.hasUserAttributes())
    {
        pinButton.setVisible (false);
        favouriteButton.setVisible (false);
        return;
    }

    // the flags are read again from the source's own item, found by name
    if (auto* live = list.findLiveItem (item))
    {
        // If the source no longer has the item, the copy keeps its last known flags.
        item.pinned = live->pinned;
        item.favourite = live->favourite;
    }

    // No notification is sent, since this only mirrors the item and must not count as a click.
    pinButton.setToggleState (item.pinned, juce::dontSendNotification);
    favouriteButton.setToggleState (item.favourite, juce::dontSendNotification);

    const bool over = isEnabled() && isPointerOver();
    pinButton.setVisible (item.pinned || over);
    favouriteButton.setVisible (item.favourite || over);
    setImagesWhenShown();
}

int ResultsListRow::getTextEdge() const
{
    if (!item.hasUserAttributes())
        return getWidth();

    // While the pointer is over, room is kept for both buttons. In a 200 by 20 row the edge is 164
    // then, 182 with just the favourite showing, and 200 with neither.
    if (pinButton.isVisible() || isPointerOver())
        return pinButton.getX();

    if (favouriteButton.isVisible())
        return favouriteButton.getX();

    return getWidth();
}

void ResultsListRow::buttonToggled (bool pin)
{
    list.skipNextScroll = true;

    if (auto* live = list.findLiveItem (item))
    {
        if (pin)
            live->togglePinned();
        else
            live->toggleFavourite();
    }

    updateButtons();
}

// The row hears its buttons' events too: leaving the row for a button is an exit followed by an
// enter, so the flag ends up right. Mouse sources report the old position during these calls.
void ResultsListRow::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    updateButtons();
    repaint();
}

void ResultsListRow::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    updateButtons();
    list.repaint (list.getLocalArea (this, getLocalBounds()).expanded (1));
    repaint();
}

void ResultsListRow::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    pressLost = false;

    // A right press on a selected row leaves the selection whole for the menu that opens on
    // release.
    if (e.mods.isRightButtonDown() && selected)
        return;

    bool handled = false;

    if (e.x < getTextEdge())
    {
        const auto copy = item;

        if (e.mods.isShiftDown())
            handled = list.extendSelectionTo (&copy);
        else if (!e.mods.isCommandDown())
            handled = selected ? false : list.selectItem (&copy, true, true);
        else
            handled = list.selectItem (&copy, false, true);
    }

    pressHandled = handled;
}

void ResultsListRow::mouseDrag (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    // A drag needs either a press longer than 125 ms or 21 pixels of travel: 30 pixels after 60 ms
    // starts one, 3 pixels after 60 ms does not.
    if (e.getLengthOfMousePress() <= 125 && e.getDistanceFromDragStart() < 21)
        return;

    if (dragStarted || !e.mods.isLeftButtonDown() || e.mods.isShiftDown() || e.mods.isCommandDown())
        return;

    dragStarted = list.startDrag();
}

void ResultsListRow::mouseUp (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    // The release that ends a drag must not also select the item or open a menu.
    if (dragStarted)
    {
        dragStarted = false;
        return;
    }

    if (pressLost)
    {
        pressLost = false;
        pressHandled = false;
        return;
    }

    // a hook may rebuild the rows, which deletes this one
    juce::Component::SafePointer<ResultsListRow> safe (this);
    // Both stay usable if the row is deleted during the calls below, where the members would not.
    auto& owner = list;
    const auto copy = item;

    if (e.mods.isRightButtonDown() && selected)
    {
        pressHandled = false;
        owner.showItemMenu (*this);
        return;
    }

    if (e.x < getTextEdge() && !e.mods.isShiftDown() && !e.mods.isCommandDown() && !pressHandled)
        owner.selectItem (&copy, true, true);

    if (safe == nullptr)
        return;

    pressHandled = false;

    if (e.mods.isRightButtonDown())
        owner.showItemMenu (*this);
}

void ResultsListRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown() && list.onItemDoubleClicked)
        list.onItemDoubleClicked();
}

void ResultsListRow::lookAndFeelChanged()
{
    // The icons come from the theme, so they are fetched again now if a button shows, else when
    // one first does.
    imagesSet = false;
    setImagesWhenShown();
}

void ResultsListRow::setImagesWhenShown()
{
    // copying the icons strokes their paths: only rows that show a button pay for it
    if (imagesSet || !(pinButton.isVisible() || favouriteButton.isVisible()))
        return;

    auto& listTheme = *list.theme;
    pinButton.setImages (listTheme.pinIconThemed.get(), nullptr, nullptr, nullptr, listTheme.pinIcon.get());
    favouriteButton.setImages (listTheme.heartIconThemed.get(), nullptr, nullptr, nullptr,
                               listTheme.heartIcon.get());
    imagesSet = true;
}

void ResultsListRow::paint (juce::Graphics& g)
{
    const auto& colours = list.theme->colours;
    const bool over = isPointerOver();

    // In selected-only mode rows paint no background of their own.
    if (!list.selectedOnly)
    {
        if (selected)
            g.fillAll (colours[GlobalGuiTheme::selectedRowColour]);
        else if (over && isEnabled())
            g.fillAll (colours[GlobalGuiTheme::rowHoverColour]);
    }

    const auto colour = (over && selected && isEnabled()) ? colours[GlobalGuiTheme::selectedHoverTextColour]
                                                          : colours[GlobalGuiTheme::rowTextColour];
    g.setColour (colour.withAlpha (isEnabled() ? 1.0f : 0.5f));
    // A 20-pixel row gives text 13.3 high.
    g.setFont (ResultsList::regularFontOf (*this).withHeight ((float)getHeight() * 0.665f));
    g.drawText (item.name, juce::Rectangle<int> (5, 0, getTextEdge() - 5, getHeight()),
                juce::Justification::centredLeft, false);
}

void ResultsListRow::resized()
{
    const int h = getHeight(), w = getWidth();
    const int s = juce::jmax (h - 2, 0);
    // For 200 by 20 both buttons are 18 square, the favourite at x = 182 and the pin at 164, so
    // they meet without overlapping. getTextEdge relies on these positions.
    favouriteButton.setBounds (w - h + 2, 0, s, s);
    pinButton.setBounds (w - 2 * h + 4, 1, s, s);
}
