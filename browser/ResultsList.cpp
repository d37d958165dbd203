/*
 * Lays items out in fixed-width columns that scroll sideways and keeps the selection made over
 * them. The selecting methods change the ordered copies and their key set together, set the
 * current item, pass the copies to the pane and then refresh the highlights, which also scrolls. A
 * new list runs the other way: setItems reads the selection back from what the pane holds, so the
 * shown items must be indexed first. Row components exist just for the columns near the view and
 * are given other items as it moves. Layout runs from resized into updateVisibleRows, also when
 * only the list has changed.
 */
#include "browser/ResultsList.h"

#include <algorithm>

#include "browser/ContentBrowser.h"
#include "browser/ItemInfo.h"
#include "content/ContentSource.h"
#include "lookandfeel/DefaultLookAndFeel.h"

//==============================================================================
bool ResultsList::isSameItem (const ContentItem& a, const ContentItem& b)
{
    return a.source == b.source && a.name == b.name;
}

void ResultsList::sortItems (std::vector<ContentItem>& items)
{
    ResultsOrder::sortItems (items);
}

juce::Font ResultsList::regularFontOf (juce::Component& component)
{
    // A component drawn with some other look-and-feel still gets a usable font, at a fixed height
    // of 14.
    if (auto* lf = dynamic_cast<DefaultLookAndFeel*> (&component.getLookAndFeel()))
        return lf->getRegularFont();

    return juce::Font (14.0f);
}

//==============================================================================
ResultsList::Containter::Containter() = default;

void ResultsList::Containter::paintOverChildren (juce::Graphics& g)
{
    g.setColour (theme->colours[GlobalGuiTheme::listGridLineColour]);

    // only the lines in the clip: the container spans every column
    const auto clip = g.getClipBounds();
    // Starts at the line on or just left of the clip and never at x = 0. With columns 200 wide and
    // a clip from 450, 450 / 200 = 2, so the first line is at 400.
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
    // A focused viewport would use the arrow keys for scrolling; the list takes the focus itself
    // so that they reach keyPressed.
    viewport.setWantsKeyboardFocus (false);
    // The false leaves ownership here: the container is a member and must not be deleted by the
    // viewport.
    viewport.setViewedComponent (&container, false);
    addAndMakeVisible (viewport);

    itemPane.deleteButton.onClick = [this]
    {
        // The counts can differ because setItems selects only those of the pane's items that are
        // in the shown list. The list then switches to what the pane holds before the deletion
        // starts.
        if ((int)selection.size() != itemPane.getSelectedItems().size())
            showSelectedOnly (true);

        deleteSelectedItems();
    };

    setWantsKeyboardFocus (true);
}

ResultsList::~ResultsList()
{
    // The callback captures this list, and the pane must not be able to call it once the list is
    // gone.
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
    // The item is a copy and may outlive its source, so the pointer is looked up in the browser
    // before it is followed.
    if (item.source == nullptr || !browser.hasSource (item.source))
        return nullptr;

    return item.source->findItemPreferringExact (item.name);
}

int ResultsList::indexOfShown (const ContentItem& item) const
{
    if (item.source == nullptr)
        return -1;

    return shownIndex.find (item);
}

bool ResultsList::isSelected (const ContentItem& item) const
{
    return selectedKeys.contains (item);
}

// Maps each shown item to its position in shownItems, so it has to run again whenever that vector
// changes.
void ResultsList::indexShownItems()
{
    shownIndex.clear();
    shownIndex.reserve (shownItems.size());

    for (size_t i = 0; i < shownItems.size(); ++i)
        shownIndex.add (shownItems[i], (int)i);
}

void ResultsList::clearSelection()
{
    selection.clear();
    selectedKeys.clear();
}

// The vector keeps the order of selection and the key set answers isSelected; both must hold the
// same items. A repeated item is refused by the set and so never reaches the vector.
bool ResultsList::addToSelection (const ContentItem& item)
{
    if (!selectedKeys.insert (item))
        return false;

    selection.push_back (item);
    return true;
}

// Takes its own copy, so a caller may pass shownItems itself. Repeats are not filtered out of the
// vector here.
void ResultsList::assignSelection (std::vector<ContentItem> items)
{
    selection = std::move (items);
    selectedKeys.clear();
    selectedKeys.reserve (selection.size());

    for (const auto& item : selection)
        selectedKeys.insert (item);
}

void ResultsList::selectShown (const std::vector<int>& positions)
{
    // Copies of the selection that are still the same are kept, so a new list with most of the
    // same items selected copies and hashes only those that changed. Both lists are mostly in
    // the pane's order; where they are not, a copy passed over is made again when it comes.
    if (positions.empty())
    {
        clearSelection();
        return;
    }

    // Walks the old selection with k beside the new positions. From A B C to A C D: A is moved
    // over, B is passed and its key erased, C is moved over, and D, whose key is new, is copied
    // in.
    std::vector<ContentItem> next;
    next.reserve (positions.size());
    size_t k = 0;

    for (const auto position : positions)
    {
        const auto& item = shownItems[(size_t)position];

        for (;;)
        {
            if (k < selection.size() && selection[k].hasSameContents (item))
            {
                // Only the copy moves; its key is already in the set and stays there.
                next.push_back (std::move (selection[k++]));
                break;
            }

            if (selectedKeys.insert (item))
            {
                next.push_back (item);
                break;
            }

            if (k >= selection.size())
                break; // found twice

            // Passing an old copy frees its key. If it was this same item with changed contents,
            // the next turn can insert the key again and take a fresh copy. Each such turn
            // advances k, so the loop ends.
            selectedKeys.erase (selection[k++]);
        }
    }

    // Old copies never reached are no longer selected, but their keys are still in the set.
    for (; k < selection.size(); ++k)
        selectedKeys.erase (selection[k]);

    selection = std::move (next);
}

void ResultsList::setCurrent (const ContentItem* item)
{
    // Null stores an empty item, whose null source means "no current item" throughout. The anchor
    // follows, so a later range starts here.
    currentItem = item != nullptr ? *item : ContentItem();
    anchor = currentItem;
}

void ResultsList::tellPane()
{
    // The pointers lead into the selection's own storage and hold only until it next changes; the
    // pane takes copies during the call.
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
    // The index must match the new order before the pane's items are looked up through it below.
    if (shownOrder.update (shownItems, items))
        indexShownItems();

    // the shown items' own index finds what the pane holds
    std::vector<int> heldPositions;

    if (!itemPane.getSelectedItems().isEmpty())
        heldPositions = itemPane.findHeld (shownIndex);

    selectShown (heldPositions);

    if (currentItem.source != nullptr)
    {
        const auto& paneItems = itemPane.getSelectedItems();
        const bool stillHeld = std::any_of (paneItems.begin(), paneItems.end(),
                                            [&] (const ContentItem& held) { return held == currentItem; });

        if (!stillHeld)
            currentItem = ContentItem();

        // The former anchor or range end may no longer be listed, so the next Shift step starts
        // from the current item.
        anchor = currentItem;
        rangeEnd = ContentItem();

        if (currentItem.source != nullptr)
            pendingIndex = -1;
    }

    if (currentItem.source == nullptr && pendingIndex != -1)
    {
        // A waiting position is used once, and only when no current item is left. With 5 items
        // shown, position 4 takes the last one, while 5 is out of range and leaves none.
        const bool inRange = pendingIndex >= 0 && pendingIndex < (int)shownItems.size();
        setCurrent (inRange ? &shownItems[(size_t)pendingIndex] : nullptr);
        pendingIndex = -1;
    }

    // Rows come first: updateHighlights marks the rows that exist and scrolls by their layout.
    rebuildRows();
    updateHighlights();
}

// Toggles a shown item, except that the only selected one stays selected. With A and B selected,
// choosing B without deselecting others leaves A as current; choosing A again then removes
// nothing. The result tells whether the item is in the shown list, not whether the selection
// changed.
bool ResultsList::selectItem (const ContentItem* itemToSelect, bool deselectOthers, bool notify)
{
    // a copy first: the argument may point into the arrays changed below
    const auto item = itemToSelect != nullptr ? *itemToSelect : ContentItem();

    if (deselectOthers)
    {
        clearSelection();
        setCurrent (nullptr);
    }

    const int index = indexOfShown (item);

    if (index >= 0)
    {
        const auto shown = shownItems[(size_t)index];

        if (!isSelected (shown))
        {
            addToSelection (shown);
        }
        else if (selection.size() > 1)
        {
            selection.erase (std::find_if (selection.begin(), selection.end(),
                                           [&] (const ContentItem& s) { return isSameItem (s, shown); }));
            // The key has to go with the copy, or isSelected would still report the item.
            selectedKeys.erase (shown);
        }

        setCurrent (selection.empty() ? nullptr : &selection.back());
        rangeEnd = ContentItem();
        tellPane();
        updateHighlights();

        if (notify && onSelectionChanged)
            onSelectionChanged();

        return true;
    }

    // An item outside the shown list is still selected and passed to the pane, though the result
    // is false.
    if (item.source != nullptr)
    {
        setCurrent (&item);
        addToSelection (item);

        tellPane();
        updateHighlights();

        if (notify && onSelectionChanged)
            onSelectionChanged();
    }

    return false;
}

// Null entries, items not shown and items already selected are passed over. The last one newly
// added becomes current, and the pane and listener are told once for the whole batch.
void ResultsList::selectItems (const juce::Array<ContentItem*>& items, bool deselectFirst)
{
    if (deselectFirst)
    {
        clearSelection();
        setCurrent (nullptr);
    }

    for (auto* item : items)
    {
        if (item == nullptr)
            continue;

        const int index = indexOfShown (*item);

        if (index >= 0 && addToSelection (shownItems[(size_t)index]))
            setCurrent (&selection.back());
    }

    tellPane();
    updateHighlights();

    if (onSelectionChanged)
        onSelectionChanged();
}

// Replaces the selection with the run between the anchor and this item. The anchor stays, so
// repeated calls grow or shrink the run: from anchor 3, reaching 6 selects 3 to 6, and then
// reaching 1 selects 1 to 3.
bool ResultsList::extendSelectionTo (const ContentItem* itemToReach)
{
    if (itemToReach == nullptr)
        return false;

    const int index = indexOfShown (*itemToReach);

    if (index < 0)
        return false;

    rangeEnd = shownItems[(size_t)index];
    const int anchorIndex = indexOfShown (anchor);
    // Without a listed anchor its index is -1, and the run starts at the first item.
    const int from = juce::jmax (juce::jmin (anchorIndex, index), 0);
    const int to = juce::jmax (anchorIndex, index);

    assignSelection ({shownItems.begin() + from, shownItems.begin() + to + 1});
    // Assigned directly because setCurrent would move the anchor along.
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
    // With no reference the index is -1, so one step down lands on the first item.
    int target = indexOfShown (reference) + step;
    const int count = (int)shownItems.size();

    if (!noClamp)
        target = juce::jlimit (0, count - 1, target);

    // Reached only without clamping: from index 3, a step of -10 gives -7 and the selection stays
    // as it is.
    if (target < 0 || target >= count)
        return false;

    const auto targetItem = shownItems[(size_t)target];

    if (extend)
        return extendSelectionTo (&targetItem);

    // A clamped step at either end meets the current item again; nothing is changed or announced.
    if (currentItem.source != nullptr && isSameItem (targetItem, currentItem))
        return false;

    selectItem (&targetItem, true, true);
    return true;
}

void ResultsList::selectAll()
{
    assignSelection (shownItems);

    // An existing current item is kept, so selecting everything does not scroll away from it.
    if (currentItem.source == nullptr && !selection.empty())
        setCurrent (&selection.front());

    tellPane();
    updateHighlights();

    if (onSelectionChanged)
        onSelectionChanged();
}

void ResultsList::deselectAll()
{
    clearSelection();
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
        // Counts the pane's items because those are what the rows will list. A single selected
        // item does not turn the mode on.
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
    heldIndex.clear();

    if (selectedOnly)
    {
        for (const auto& item : itemPane.getSelectedItems())
            heldItems.push_back (item);

        sortItems (heldItems);

        // Indexed after sorting, since the stored positions are those of the sorted list.
        for (size_t i = 0; i < heldItems.size(); ++i)
            heldIndex.add (heldItems[i], (int)i);
    }

    // every row shows whatever its index lists now, staying in its place (a row moved costs a
    // repaint of both places)
    rowItemsStale = true;
    // Recomputes the column count for the new list and fills the rows through updateVisibleRows.
    resized();
}

ResultsList::Item* ResultsList::getRow (int index) const
{
    // Hidden spare rows carry index -1, so a request for -1 must not return one of them.
    for (auto* row : rows)
        if (row->index == index && index >= 0)
            return row;

    return nullptr;
}

int ResultsList::indexOfListed (const ContentItem& item) const
{
    if (item.source == nullptr)
        return -1;

    return (selectedOnly ? heldIndex : shownIndex).findExact (item);
}

// Keeps rows that already stand at a needed position, fills the gaps from free rows or new ones,
// then hides or deletes the rest.
void ResultsList::updateVisibleRows()
{
    if (beingDeleted)
        return;

    const auto& items = listedItems();
    const int count = (int)items.size();
    int from = 0, to = 0, spares = 0;

    if (rowsPerColumn > 0 && count > 0)
    {
        // the columns in view and one either side, so a short scroll finds its rows ready
        const int viewX = viewport.getViewPositionX();
        // With columns 200 wide, 10 rows each, and a 600 wide view at 450, the columns are 1 to 6
        // and the positions 10 up to but not including 70, cut to the item count. The spare limit
        // is then (599 / 200 + 4) * 10 = 60.
        const int firstColumn = juce::jmax (0, viewX / columnWidth - 1);
        const int lastColumn = (viewX + juce::jmax (viewport.getViewWidth(), 1) - 1) / columnWidth + 1;
        from = juce::jmin (count, firstColumn * rowsPerColumn);
        to = juce::jmin (count, (lastColumn + 1) * rowsPerColumn);
        // rows a longer list or another view would use again are kept hidden rather than made
        // anew, as many as a view of this width may need (an empty list keeps none)
        spares = ((juce::jmax (viewport.getViewWidth(), 1) - 1) / columnWidth + 4) * rowsPerColumn;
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
                // The row last stood somewhere else, so its hover state does not apply to the new
                // place.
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
        else if (rowItemsStale || !isSameItem (row->getItem(), item))
        {
            // After a rebuild even a row with the same source and name is filled again, as other
            // contents may have changed.
            row->setItem (item);
        }

        // Positions run down a column before going right: with 10 rows per column, index 23 is
        // column 2, row 3.
        row->setBounds ((index / rowsPerColumn) * columnWidth, (index % rowsPerColumn) * rowHeight,
                        columnWidth, rowHeight);
        row->setSelected (selectedOnly || isSelected (row->getItem()));
    }

    // rows not needed now are hidden, or go when more are left than the view could use; a row
    // under a press stays hidden until the press ends elsewhere
    int kept = rows.size() - free.size();

    for (auto* row : free)
    {
        const bool pressed = row->isMouseButtonDown();

        if (pressed || kept < spares)
        {
            if (pressed)
            {
                row->pressLost = true;
                row->pressHandled = false;
            }

            // Index -1 keeps a hidden row from matching any position until it is used again.
            row->index = -1;
            row->setVisible (false);
            ++kept;
            continue;
        }

        // Deletes the row as well; the loop runs over the separate free list, so removing from
        // rows does not disturb it.
        rows.removeObject (row);
    }

    for (auto* row : rows)
        if (row->index >= 0 && !row->isVisible())
            row->setVisible (true);

    // With no room for a row nothing was refilled, so the flag waits for a layout that has room.
    if (rowsPerColumn > 0)
        rowItemsStale = false;
}

void ResultsList::updateHighlights()
{
    for (auto* row : rows)
        row->setSelected (selectedOnly || isSelected (row->getItem()));

    scrollToCurrentItem();
    repaint();
}

// Moves the view no further than needed to show the whole column. With columns 200 wide, 10 rows
// each, and a 600 wide view at 0, index 35 spans 600 to 800 and the view moves to 200.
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
    // The flag holds back a single scroll and is spent here.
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
    // Counts only full rows above the scroll bar, whose space is taken off whether or not it
    // shows.
    rowsPerColumn = juce::jmax (0, (viewport.getHeight() - viewport.getScrollBarThickness()) / rowHeight);
    container.setSize (container.getWidth(), viewport.getHeight() - viewport.getScrollBarThickness());

    if (rowsPerColumn <= 0)
    {
        // With no rows per column every row counts as free, so all go except one under a press.
        updateVisibleRows();
        return;
    }

    const int count = getNumRows();
    // Rounds up: 25 items at 10 per column give (25 + 9) / 10 = 3 columns, and no items give 0.
    const int columns = (count + rowsPerColumn - 1) / rowsPerColumn;
    container.setSize (columnWidth * columns, container.getHeight());
    updateVisibleRows();
}

void ResultsList::lookAndFeelChanged()
{
    // the horizontal scroll bar's new height first, then the rows above it
    viewport.setScrollBarThickness (getLookAndFeel().getDefaultScrollbarWidth());
    resized();
}

void ResultsList::paint (juce::Graphics& g)
{
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    g.setColour (theme->colours[GlobalGuiTheme::listAreaColour].withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    if (selectedOnly)
    {
        g.setColour (juce::Colour (highlightOrange).withMultipliedAlpha (alpha));
        // The division trims the fill to whole row heights: a height of 215 with rows of 20 fills
        // 200.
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

        // Arrows count as handled even when the selection could not move, so they are not passed
        // on to a parent.
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        // Plain Return is left for a parent component to handle.
        if (!mods.isCtrlDown())
            return false;

        if (currentItem.source != nullptr && !currentItem.isReadOnly())
            renameItem (&currentItem);

        return true;
    }

    // The command modifier is Cmd on macOS and Ctrl elsewhere.
    if (mods.isCommandDown() && (code == 'A' || code == 'a'))
    {
        selectAll();
        return true;
    }

    if (code == juce::KeyPress::deleteKey)
    {
        // One read-only item blocks deletion of the whole selection, and the key is still
        // consumed.
        if (!selection.empty() && !anySelectedReadOnly())
            deleteSelectedItems();

        return true;
    }

    return false;
}
