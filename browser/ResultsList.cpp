#include "browser/ResultsList.h"

#include <algorithm>

#include "browser/ContentBrowser.h"
#include "browser/ItemInfo.h"
#include "content/ContentSource.h"
#include "lookandfeel/ScaledGUI.h"
#include "lookandfeel/CharactersInputFilter.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "plugin/BasePlugin.h"

namespace
{
// Identity: same source and exactly the same name.
bool sameItem (const ContentItem& a, const ContentItem& b)
{
    return a.source == b.source && a.name == b.name;
}

void sortItems (std::vector<ContentItem>& items)
{
    std::stable_sort (items.begin(), items.end(),
                      [] (const ContentItem& a, const ContentItem& b) { return a.compare (b) < 0; });
}

juce::Font regularFontOf (juce::Component& component)
{
    if (auto* lf = dynamic_cast<DefaultLookAndFeel*> (&component.getLookAndFeel()))
        return lf->getRegularFont();

    return juce::Font (14.0f);
}

constexpr juce::uint32 orange = 0xffffa500;
} // namespace

//==============================================================================
ResultsList::Item::Item (ResultsList& owner, const ContentItem& shown)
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
        button->setClickingTogglesState (true);
        button->setWantsKeyboardFocus (false);
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        addChildComponent (*button);
        button->addMouseListener (this, false);
    }

    pinButton.onClick = [this] { buttonToggled (true); };
    favouriteButton.onClick = [this] { buttonToggled (false); };
    lookAndFeelChanged();
    updateButtons();
}

void ResultsList::Item::setItem (const ContentItem& newItem)
{
    if (!sameItem (item, newItem))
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

ResultsList::Item::~Item()
{
    pinButton.removeMouseListener (this);
    favouriteButton.removeMouseListener (this);
}

void ResultsList::Item::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

bool ResultsList::Item::isPointerOver() const
{
    return hovering;
}

void ResultsList::Item::updateButtons()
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
        item.pinned = live->pinned;
        item.favourite = live->favourite;
    }

    pinButton.setToggleState (item.pinned, juce::dontSendNotification);
    favouriteButton.setToggleState (item.favourite, juce::dontSendNotification);

    const bool over = isEnabled() && isPointerOver();
    pinButton.setVisible (item.pinned || over);
    favouriteButton.setVisible (item.favourite || over);
}

int ResultsList::Item::getTextEdge() const
{
    if (!item.hasUserAttributes())
        return getWidth();

    if (pinButton.isVisible() || isPointerOver())
        return pinButton.getX();

    if (favouriteButton.isVisible())
        return favouriteButton.getX();

    return getWidth();
}

void ResultsList::Item::buttonToggled (bool pin)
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
void ResultsList::Item::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    updateButtons();
    repaint();
}

void ResultsList::Item::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    updateButtons();
    list.repaint (list.getLocalArea (this, getLocalBounds()).expanded (1));
    repaint();
}

void ResultsList::Item::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    pressLost = false;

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

void ResultsList::Item::mouseDrag (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    if (e.getLengthOfMousePress() <= 125 && e.getDistanceFromDragStart() < 21)
        return;

    if (dragStarted || !e.mods.isLeftButtonDown() || e.mods.isShiftDown() || e.mods.isCommandDown())
        return;

    dragStarted = list.startDrag();
}

void ResultsList::Item::mouseUp (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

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
    juce::Component::SafePointer<Item> safe (this);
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

void ResultsList::Item::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown() && list.onItemDoubleClicked)
        list.onItemDoubleClicked();
}

void ResultsList::Item::lookAndFeelChanged()
{
    auto& listTheme = *list.theme;
    pinButton.setImages (listTheme.pinIconThemed.get(), nullptr, nullptr, nullptr, listTheme.pinIcon.get());
    favouriteButton.setImages (listTheme.heartIconThemed.get(), nullptr, nullptr, nullptr,
                               listTheme.heartIcon.get());
}

void ResultsList::Item::paint (juce::Graphics& g)
{
    const auto& colours = list.theme->colours;
    const bool over = isPointerOver();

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
    g.setFont (regularFontOf (*this).withHeight ((float)getHeight() * 0.665f));
    g.drawText (item.name, juce::Rectangle<int> (5, 0, getTextEdge() - 5, getHeight()),
                juce::Justification::centredLeft, false);
}

void ResultsList::Item::resized()
{
    const int h = getHeight(), w = getWidth();
    const int s = juce::jmax (h - 2, 0);
    favouriteButton.setBounds (w - h + 2, 0, s, s);
    pinButton.setBounds (w - 2 * h + 4, 1, s, s);
}

//==============================================================================
ResultsList::Containter::Containter() = default;

void ResultsList::Containter::paintOverChildren (juce::Graphics& g)
{
    g.setColour (theme->colours[GlobalGuiTheme::listGridLineColour]);

    // only the lines in the clip: the container spans every column
    const auto clip = g.getClipBounds();
    const int first = juce::jmax (1, clip.getX() / columnWidth);

    for (int x = first * columnWidth; x < juce::jmin (getWidth(), clip.getRight() + 1); x += columnWidth)
        g.drawVerticalLine (x, 0.0f, (float)getHeight());
}

//==============================================================================
ResultsList::ResultsList (ContentBrowser& owner, ItemInfo& pane)
    : browser (owner)
    , itemPane (pane)
    , viewport (*this)
{
    viewport.setScrollBarsShown (false, true);
    viewport.setWantsKeyboardFocus (false);
    viewport.setViewedComponent (&container, false);
    addAndMakeVisible (viewport);

    itemPane.deleteButton.onClick = [this]
    {
        if ((int)selection.size() != itemPane.getSelectedItems().size())
            showSelectedOnly (true);

        deleteSelectedItems();
    };

    setWantsKeyboardFocus (true);
}

ResultsList::~ResultsList()
{
    itemPane.deleteButton.onClick = nullptr;
    // Taking the container out moves the view, which would lay out rows over a browser that is
    // already half gone.
    beingDeleted = true;
    viewport.setViewedComponent (nullptr, false);
    deleteDialog.reset();
    renameDialog.reset();
    rows.clear();
}

ContentItem* ResultsList::findLiveItem (const ContentItem& item) const
{
    if (item.source == nullptr || !browser.hasSource (item.source))
        return nullptr;

    return item.source->findItemPreferringExact (item.name);
}

int ResultsList::indexOfShown (const ContentItem& item) const
{
    if (item.source == nullptr)
        return -1;

    int caseless = -1;

    for (size_t i = 0; i < shownItems.size(); ++i)
    {
        if (sameItem (shownItems[i], item))
            return (int)i;

        if (caseless < 0 && shownItems[i] == item)
            caseless = (int)i;
    }

    return caseless;
}

bool ResultsList::isSelected (const ContentItem& item) const
{
    return std::any_of (selection.begin(), selection.end(),
                        [&] (const ContentItem& s) { return sameItem (s, item); });
}

void ResultsList::setCurrent (const ContentItem* item)
{
    currentItem = item != nullptr ? *item : ContentItem();
    anchor = currentItem;
}

void ResultsList::tellPane()
{
    juce::Array<ContentItem*> pointers;

    for (auto& item : selection)
        pointers.add (&item);

    itemPane.setSelection (getCurrentItem(), pointers);
}

bool ResultsList::anySelectedReadOnly() const
{
    return std::any_of (selection.begin(), selection.end(),
                        [] (const ContentItem& item) { return item.isReadOnly(); });
}

//==============================================================================
void ResultsList::setItems (const juce::Array<ContentItem*>& items)
{
    shownItems.clear();

    for (auto* item : items)
        if (item != nullptr)
            shownItems.push_back (*item);

    sortItems (shownItems);

    juce::Array<ContentItem*> candidates;

    for (auto& item : shownItems)
        candidates.add (&item);

    selection.clear();

    for (auto* held : itemPane.getHeldItems (candidates))
        if (!isSelected (*held))
            selection.push_back (*held);

    if (currentItem.source != nullptr)
    {
        const auto& paneItems = itemPane.getSelectedItems();
        const bool stillHeld = std::any_of (paneItems.begin(), paneItems.end(),
                                            [&] (const ContentItem& held) { return held == currentItem; });

        if (!stillHeld)
            currentItem = ContentItem();

        anchor = currentItem;
        rangeEnd = ContentItem();

        if (currentItem.source != nullptr)
            pendingIndex = -1;
    }

    if (currentItem.source == nullptr && pendingIndex != -1)
    {
        const bool inRange = pendingIndex >= 0 && pendingIndex < (int)shownItems.size();
        setCurrent (inRange ? &shownItems[(size_t)pendingIndex] : nullptr);
        pendingIndex = -1;
    }

    rebuildRows();
    updateHighlights();
}

bool ResultsList::selectItem (const ContentItem* itemToSelect, bool deselectOthers, bool notify)
{
    // a copy first: the argument may point into the arrays changed below
    const auto item = itemToSelect != nullptr ? *itemToSelect : ContentItem();

    if (deselectOthers)
    {
        selection.clear();
        setCurrent (nullptr);
    }

    const int index = indexOfShown (item);

    if (index >= 0)
    {
        const auto shown = shownItems[(size_t)index];
        const auto found = std::find_if (selection.begin(), selection.end(),
                                         [&] (const ContentItem& s) { return sameItem (s, shown); });

        if (found == selection.end())
            selection.push_back (shown);
        else if (selection.size() > 1)
            selection.erase (found);

        setCurrent (selection.empty() ? nullptr : &selection.back());
        rangeEnd = ContentItem();
        tellPane();
        updateHighlights();

        if (notify && onSelectionChanged)
            onSelectionChanged();

        return true;
    }

    if (item.source != nullptr)
    {
        setCurrent (&item);

        if (!isSelected (item))
            selection.push_back (item);

        tellPane();
        updateHighlights();

        if (notify && onSelectionChanged)
            onSelectionChanged();
    }

    return false;
}

void ResultsList::selectItems (const juce::Array<ContentItem*>& items, bool deselectFirst)
{
    if (deselectFirst)
    {
        selection.clear();
        setCurrent (nullptr);
    }

    for (auto* item : items)
    {
        if (item == nullptr)
            continue;

        const int index = indexOfShown (*item);

        if (index >= 0 && !isSelected (shownItems[(size_t)index]))
        {
            selection.push_back (shownItems[(size_t)index]);
            setCurrent (&selection.back());
        }
    }

    tellPane();
    updateHighlights();

    if (onSelectionChanged)
        onSelectionChanged();
}

bool ResultsList::extendSelectionTo (const ContentItem* itemToReach)
{
    if (itemToReach == nullptr)
        return false;

    const int index = indexOfShown (*itemToReach);

    if (index < 0)
        return false;

    rangeEnd = shownItems[(size_t)index];
    const int anchorIndex = indexOfShown (anchor);
    const int from = juce::jmax (juce::jmin (anchorIndex, index), 0);
    const int to = juce::jmax (anchorIndex, index);

    selection.assign (shownItems.begin() + from, shownItems.begin() + to + 1);
    currentItem = rangeEnd;
    tellPane();
    updateHighlights();

    if (onSelectionChanged)
        onSelectionChanged();

    return true;
}

bool ResultsList::moveSelection (bool extend, int step, bool noClamp)
{
    if (step == 0 || shownItems.empty())
        return false;

    const auto& reference = rangeEnd.source != nullptr ? rangeEnd : currentItem;
    int target = indexOfShown (reference) + step;
    const int count = (int)shownItems.size();

    if (!noClamp)
        target = juce::jlimit (0, count - 1, target);

    if (target < 0 || target >= count)
        return false;

    const auto targetItem = shownItems[(size_t)target];

    if (extend)
        return extendSelectionTo (&targetItem);

    if (currentItem.source != nullptr && sameItem (targetItem, currentItem))
        return false;

    selectItem (&targetItem, true, true);
    return true;
}

void ResultsList::selectAll()
{
    selection = shownItems;

    if (currentItem.source == nullptr && !selection.empty())
        setCurrent (&selection.front());

    tellPane();
    updateHighlights();

    if (onSelectionChanged)
        onSelectionChanged();
}

void ResultsList::deselectAll()
{
    selection.clear();
    setCurrent (nullptr);
    itemPane.setSelection (nullptr, {});
    updateHighlights();

    if (onSelectionChanged)
        onSelectionChanged();
}

void ResultsList::showSelectedOnly (bool shouldShowSelectedOnly)
{
    if (selectedOnly == shouldShowSelectedOnly)
        return;

    if (shouldShowSelectedOnly)
    {
        if (itemPane.getSelectedItems().size() > 1 || selection.empty())
        {
            selectedOnly = true;
            rebuildRows();
            updateHighlights();
        }
    }
    else
    {
        selectedOnly = false;
        rebuildRows();
        updateHighlights();
    }

    repaint();
}

//==============================================================================
void ResultsList::rebuildRows()
{
    heldItems.clear();

    if (selectedOnly)
    {
        for (const auto& item : itemPane.getSelectedItems())
            heldItems.push_back (item);

        sortItems (heldItems);
    }

    // every row shows whatever its index lists now
    for (auto* row : rows)
        row->index = -1;

    resized();
}

ResultsList::Item* ResultsList::getRow (int index) const
{
    for (auto* row : rows)
        if (row->index == index && index >= 0)
            return row;

    return nullptr;
}

int ResultsList::indexOfListed (const ContentItem& item) const
{
    if (item.source == nullptr)
        return -1;

    const auto& items = listedItems();

    for (size_t i = 0; i < items.size(); ++i)
        if (sameItem (items[i], item))
            return (int)i;

    return -1;
}

void ResultsList::updateVisibleRows()
{
    if (beingDeleted)
        return;

    const auto& items = listedItems();
    const int count = (int)items.size();
    int from = 0, to = 0;

    if (rowsPerColumn > 0 && count > 0)
    {
        // the columns in view and one either side, so a short scroll finds its rows ready
        const int viewX = viewport.getViewPositionX();
        const int firstColumn = juce::jmax (0, viewX / columnWidth - 1);
        const int lastColumn = (viewX + juce::jmax (viewport.getViewWidth(), 1) - 1) / columnWidth + 1;
        from = juce::jmin (count, firstColumn * rowsPerColumn);
        to = juce::jmin (count, (lastColumn + 1) * rowsPerColumn);
    }

    const int needed = to - from;
    std::vector<Item*> byIndex ((size_t)juce::jmax (needed, 0), nullptr);
    juce::Array<Item*> free;

    for (auto* row : rows)
    {
        if (row->index >= from && row->index < to && byIndex[(size_t)(row->index - from)] == nullptr)
            byIndex[(size_t)(row->index - from)] = row;
        else
            free.add (row);
    }

    for (int i = 0; i < needed; ++i)
    {
        auto* row = byIndex[(size_t)i];
        const int index = from + i;
        const auto& item = items[(size_t)index];

        if (row == nullptr)
        {
            if (!free.isEmpty())
            {
                row = free.removeAndReturn (free.size() - 1);
                row->hovering = false;
                row->setItem (item);
            }
            else
            {
                row = rows.add (new Item (*this, item));
                container.addAndMakeVisible (row);
            }

            row->index = index;
        }
        else if (!sameItem (row->getItem(), item))
        {
            row->setItem (item);
        }

        row->setBounds ((index / rowsPerColumn) * columnWidth, (index % rowsPerColumn) * rowHeight,
                        columnWidth, rowHeight);
        row->setSelected (selectedOnly || isSelected (row->getItem()));
    }

    // rows not needed now go; a row under a press stays hidden until the press ends elsewhere
    for (auto* row : free)
    {
        if (row->isMouseButtonDown())
        {
            row->pressLost = true;
            row->pressHandled = false;
            row->index = -1;
            row->setVisible (false);
            continue;
        }

        rows.removeObject (row);
    }

    for (auto* row : rows)
        if (row->index >= 0 && !row->isVisible())
            row->setVisible (true);
}

void ResultsList::updateHighlights()
{
    for (auto* row : rows)
        row->setSelected (selectedOnly || isSelected (row->getItem()));

    scrollToCurrentItem();
    repaint();
}

void ResultsList::scrollToIndex (int index)
{
    if (index < 0 || index >= getNumRows() || rowsPerColumn <= 0)
        return;

    const int left = (index / rowsPerColumn) * columnWidth;
    const int right = left + columnWidth;
    const int viewX = viewport.getViewPositionX();
    const int viewWidth = viewport.getViewWidth();

    if (left < viewX)
        viewport.setViewPosition (left, 0);
    else if (right > viewX + viewWidth)
        viewport.setViewPosition (right - viewWidth, 0);
}

void ResultsList::scrollToCurrentItem()
{
    if (skipNextScroll)
    {
        skipNextScroll = false;
        return;
    }

    const int index = indexOfListed (currentItem);

    if (index < 0)
    {
        viewport.setViewPosition (0, 0);
        return;
    }

    if (rowsPerColumn <= 0)
    {
        // no row has a place yet: the list shows its start
        if (viewport.getViewPositionX() > 0)
            viewport.setViewPosition (0, 0);

        return;
    }

    scrollToIndex (index);
}

void ResultsList::resized()
{
    viewport.setBounds (getLocalBounds().withTrimmedLeft (4).withTrimmedTop (4).withTrimmedRight (4));
    rowsPerColumn = juce::jmax (0, (viewport.getHeight() - viewport.getScrollBarThickness()) / rowHeight);
    container.setSize (container.getWidth(), viewport.getHeight() - viewport.getScrollBarThickness());

    if (rowsPerColumn <= 0)
    {
        updateVisibleRows();
        return;
    }

    const int count = getNumRows();
    const int columns = (count + rowsPerColumn - 1) / rowsPerColumn;
    container.setSize (columnWidth * columns, container.getHeight());
    updateVisibleRows();
}

void ResultsList::lookAndFeelChanged()
{
    resized();
}

void ResultsList::paint (juce::Graphics& g)
{
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    g.setColour (theme->colours[GlobalGuiTheme::listAreaColour].withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    if (selectedOnly)
    {
        g.setColour (juce::Colour (orange).withMultipliedAlpha (alpha));
        g.fillRect (0, 0, getWidth(), (getHeight() / rowHeight) * rowHeight);
    }
}

bool ResultsList::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool shift = mods.isShiftDown();
    const int code = key.getKeyCode();

    const bool arrow = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
                       code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;

    if (arrow)
    {
        if (code == juce::KeyPress::upKey)
            moveSelection (shift, -1, false);
        else if (code == juce::KeyPress::downKey)
            moveSelection (shift, 1, false);
        else if (code == juce::KeyPress::leftKey)
            moveSelection (shift, -rowsPerColumn, true);
        else
            // without Shift a move past the end lands on the last item
            moveSelection (shift, rowsPerColumn, shift);

        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        if (!mods.isCtrlDown())
            return false;

        if (currentItem.source != nullptr && !currentItem.isReadOnly())
            renameItem (&currentItem);

        return true;
    }

    if (mods.isCommandDown() && (code == 'A' || code == 'a'))
    {
        selectAll();
        return true;
    }

    if (code == juce::KeyPress::deleteKey)
    {
        if (!selection.empty() && !anySelectedReadOnly())
            deleteSelectedItems();

        return true;
    }

    return false;
}

//==============================================================================
juce::PopupMenu ResultsList::createItemMenu (const Item& row) const
{
    const auto& item = row.getItem();
    const bool several = selection.size() > 1;
    const bool attributes =
        !selection.empty() && std::all_of (selection.begin(), selection.end(),
                                           [] (const ContentItem& s) { return s.hasUserAttributes(); });

    juce::PopupMenu menu;
    menu.addItem (10, "Select All");
    menu.addItem (11, "Rename", !item.isReadOnly() && !several);
    menu.addItem (12, several ? "Delete items" : "Delete", !anySelectedReadOnly());
    menu.addSeparator();
    menu.addItem (1, "Pin", attributes);
    menu.addItem (2, "Unpin", attributes);
    menu.addSeparator();
    menu.addItem (5, "Set favorite", attributes);
    menu.addItem (6, "Clear favorite", attributes);
    return menu;
}

void ResultsList::showItemMenu (Item& row)
{
    auto menu = createItemMenu (row);
    menu.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<ResultsList> safe (this);
    const auto item = row.getItem();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&row),
                        [safe, item] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (result, item);
                        });
}

void ResultsList::handleMenuResult (int result, const ContentItem& menuItem)
{
    const auto selected = selection;

    auto forSelected = [&] (auto action)
    {
        for (const auto& item : selected)
            if (auto* live = findLiveItem (item))
                action (*live);
    };

    switch (result)
    {
    case 1:
    case 2:
        forSelected ([result] (ContentItem& live) { live.setPinned (result == 1); });
        break;
    case 5:
    case 6:
        forSelected ([result] (ContentItem& live) { live.setFavourite (result == 5); });
        break;
    case 10:
        selectAll();
        break;
    case 11:
        renameItem (&menuItem);
        break;
    case 12:
        deleteSelectedItems();
        break;
    default:
        break;
    }

    for (auto* row : rows)
        row->updateButtons();
}

void ResultsList::renameItem (const ContentItem* item)
{
    if (item == nullptr || item->source == nullptr)
        return;

    renameTarget = *item;
    renameDialog.reset();
    renameDialog.reset (Kelvra::InputTextWindow::show (
        this, "Rename item", "Enter new name:", renameTarget.name, renameTarget.source->getItemNames(),
        "Item already exists.", false, std::make_unique<FileNameInputFilter>()));
}

void ResultsList::deleteSelectedItems()
{
    deleteDialog.reset();
    deleteDialog.reset (Kelvra::AlertWindow::showOkCancel (this, "Delete confirmation",
                                                           "Do you want to delete selected files?"));
}

void ResultsList::alertWindowClosed (Kelvra::AlertWindow* window, int buttonId)
{
    if (window != nullptr && window == deleteDialog.get())
    {
        // deleted when this returns
        std::unique_ptr<Kelvra::AlertWindow> closed (deleteDialog.release());

        if (buttonId == Kelvra::AlertWindow::okId)
        {
            const auto doomed = selection;
            int smallest = -1;
            bool allShown = true;

            for (const auto& item : doomed)
            {
                const int index = indexOfShown (item);
                allShown = allShown && index >= 0;
                smallest = smallest < 0 ? index : juce::jmin (smallest, index);
            }

            if (allShown && !doomed.empty())
                pendingIndex = smallest;

            for (const auto& item : doomed)
                if (auto* live = findLiveItem (item))
                    live->remove();

            itemPane.setSelection (nullptr, {});

            if (onItemsDeleted)
                onItemsDeleted();
        }

        showSelectedOnly (false);
    }
    else if (window != nullptr && window == renameDialog.get())
    {
        std::unique_ptr<Kelvra::InputTextWindow> closed (renameDialog.release());

        if (buttonId == Kelvra::AlertWindow::okId && renameTarget.source != nullptr)
        {
            const auto target = renameTarget;
            const auto newName = closed->getText();
            renameTarget = ContentItem();

            if (auto* live = findLiveItem (target); live != nullptr && live->rename (newName))
            {
                auto renamed = [&] (ContentItem& copy)
                {
                    if (sameItem (copy, target))
                        copy.name = newName;
                };

                for (auto& item : shownItems)
                    renamed (item);
                for (auto& item : selection)
                    renamed (item);
                renamed (currentItem);
                renamed (anchor);
                renamed (rangeEnd);

                sortItems (shownItems);
                rebuildRows();
                updateHighlights();
                itemPane.itemRenamed (target.source, target.name, newName);

                if (onItemRenamed)
                    onItemRenamed (live, target.name);
            }
        }
    }
    else
    {
        return;
    }

    if (isShowing())
        grabKeyboardFocus();
}

//==============================================================================
juce::Image ResultsList::createDragImage()
{
    auto sorted = selection;
    sortItems (sorted);

    const int n = (int)sorted.size();
    const int k = juce::jmin (n, 5);
    const float g = ScaledGUI::getScaleFactorFor (this);
    const auto font = regularFontOf (*this).withHeight (14.0f * g);

    const float firstHeight = rows.isEmpty() ? (float)rowHeight : (float)rows[0]->getHeight();
    const float firstWidth = rows.isEmpty() ? (float)columnWidth : (float)rows[0]->getWidth();
    const int rh = juce::roundToInt (firstHeight * g);
    int width = juce::roundToInt (firstWidth * g);

    for (int i = 0; i < k; ++i)
        width = juce::jmax (width, font.getStringWidth (sorted[(size_t)i].name) + 10);

    const int lines = n > 5 ? k + 1 : k;
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (lines * rh, 1), true);
    juce::Graphics gr (image);
    gr.setColour (juce::Colour (orange).withAlpha (0.75f));
    gr.fillAll();
    gr.setColour (juce::Colours::black);
    gr.setFont (font);

    for (int i = 0; i < k; ++i)
        gr.drawText (sorted[(size_t)i].name, 5, i * rh, width - 10, rh, juce::Justification::centredLeft,
                     true);

    if (n > 5)
        gr.drawText ("+ " + juce::String (n - 5) + " more", 5, k * rh, width - 10, rh,
                     juce::Justification::centredLeft, true);

    dragImageOffset = {-image.getWidth() / 2, -image.getHeight()};
    return image;
}

bool ResultsList::startDrag()
{
    if (selection.empty() || !browser.allowItemDrag)
        return false;

    const auto image = createDragImage();
    startDragging (123, this, juce::ScaledImage (image, 1.0), true, &dragImageOffset);
    return true;
}

bool ResultsList::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                        juce::StringArray& files, bool& canMoveFiles)
{
    canMoveFiles = false;

    if (!browser.allowItemDrag || !browser.allowExternalFileDrag || selection.empty())
        return false;

    const auto folder = browser.getPlugin().getTempFolder();

    if (folder == juce::File())
        return false;

    for (const auto& item : selection)
        if (auto* live = findLiveItem (item))
        {
            const auto file = live->exportTo (folder);

            if (file.existsAsFile())
                files.add (file.getFullPathName());
        }

    return !files.isEmpty();
}

bool ResultsList::isInterestedInFileDrag (const juce::StringArray& files)
{
    return browser.isInterestedInFileDrag (files);
}

void ResultsList::filesDropped (const juce::StringArray& files, int x, int y)
{
    browser.filesDropped (files, x, y);
}
