#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/ItemIndex.h"
#include "browser/ResultsOrder.h"
#include "browser/ResultsListRow.h"
#include "content/ContentItem.h"
#include "lookandfeel/GlobalGuiTheme.h"
#include "lookandfeel/dialogs/AlertWindow.h"
#include "lookandfeel/dialogs/InputTextWindow.h"

class ContentBrowser;
class ItemInfo;

/** The browser's result list: the found items in columns of 20-pixel rows, 200 pixels wide,
    scrolled horizontally, with a selection driven by mouse and keyboard that is mirrored into
    the item pane.

    Row components exist only for the columns in view and one column either side; they are
    reused for other items as the list scrolls or changes, so a list of thousands of items
    costs no more to update than the rows it shows.

    Every item here (shown, selected, current, anchor, range end, rows) is a copy whose source
    and name are its identity; an action on an item looks it up again through its source, so a
    save, import or delete that replaces a source's items leaves nothing dangling until the
    browser hands over the new list. Message thread only.
*/
class ResultsList : public juce::Component,
                    public Kelvra::AlertWindow::Caller,
                    public juce::FileDragAndDropTarget,
                    public juce::DragAndDropContainer
{
public:
    /** One row: an item copy with its pin and favourite buttons (browser/ResultsListRow.h). */
    using Item = ResultsListRow;

    /** The scrolled component holding the rows; draws the column lines over them. */
    class Containter : public juce::Component
    {
    public:
        Containter();
        void paintOverChildren (juce::Graphics&) override;

    private:
        juce::SharedResourcePointer<GlobalGuiTheme> theme;
    };

    ResultsList (ContentBrowser& browser, ItemInfo& itemPane);
    ~ResultsList() override;

    std::function<void()> onSelectionChanged;
    std::function<void()> onItemDoubleClicked;
    /** The item is the source's own, valid during the call. */
    std::function<void (ContentItem*, const juce::String& oldName)> onItemRenamed;
    std::function<void()> onItemsDeleted;

    /** Copies and sorts the found items (copies of those unchanged are kept); keeps what the pane still holds
       selected and the current item when it survived, else the item at the pending index becomes current. */
    void setItems (const juce::Array<ContentItem*>& items);
    /** Selects or toggles one item; true when it is shown. */
    bool selectItem (const ContentItem* item, bool deselectOthers, bool notify);
    void selectItems (const juce::Array<ContentItem*>& items, bool deselectFirst);
    bool extendSelectionTo (const ContentItem* item);
    bool moveSelection (bool extend, int step, bool noClamp);
    void selectAll();
    void deselectAll();
    void showSelectedOnly (bool shouldShowSelectedOnly);
    void scrollToCurrentItem();
    void showItemMenu (Item& row);
    void renameItem (const ContentItem* item);
    void deleteSelectedItems();
    bool startDrag();

    /** The menu of a row, and what a chosen id does. */
    juce::PopupMenu createItemMenu (const Item& row) const;
    void handleMenuResult (int result, const ContentItem& menuItem);

    /** The picture a drag of the selection shows: up to five names and "+ N more". */
    juce::Image createDragImage();

    /** The source's own item for a held copy; null when the source no longer has it. */
    ContentItem* findLiveItem (const ContentItem& item) const;

    /** The current item's copy; null when there is none. */
    const ContentItem* getCurrentItem() const
    {
        return currentItem.source != nullptr ? &currentItem : nullptr;
    }
    const ContentItem* getAnchor() const { return anchor.source != nullptr ? &anchor : nullptr; }
    const ContentItem* getRangeEnd() const { return rangeEnd.source != nullptr ? &rangeEnd : nullptr; }
    const std::vector<ContentItem>& getShownItems() const noexcept { return shownItems; }
    const std::vector<ContentItem>& getSelection() const noexcept { return selection; }
    int getPendingIndex() const noexcept { return pendingIndex; }
    bool isShowingSelectedOnly() const noexcept { return selectedOnly; }
    int getRowsPerColumn() const noexcept { return rowsPerColumn; }
    /** How many items the columns list: the shown items, or the held ones while only the
        selection is shown. */
    int getNumRows() const noexcept { return (int)listedItems().size(); }
    /** The row showing the listed item at this index; null while that item is out of view. */
    Item* getRow (int index) const;
    /** The row components that exist now (the columns in view and their neighbours). */
    int getNumRowComponents() const noexcept { return rows.size(); }
    /** Scrolls the least distance that brings the listed item's column fully into view. */
    void scrollToIndex (int index);
    juce::Viewport& getViewport() noexcept { return viewport; }
    Containter& getContainer() noexcept { return container; }
    juce::Point<int> getDragImageOffset() const noexcept { return dragImageOffset; }
    Kelvra::AlertWindow* getDeleteDialog() const noexcept { return deleteDialog.get(); }
    Kelvra::InputTextWindow* getRenameDialog() const noexcept { return renameDialog.get(); }

    static constexpr int rowHeight = 20;
    static constexpr int columnWidth = 200;
    /** The colour of selected-only mode and of the drag picture. */
    static constexpr juce::uint32 highlightOrange = 0xffffa500;

    /** Identity: the same source and exactly the same name. */
    static bool isSameItem (const ContentItem& a, const ContentItem& b);
    /** Sorted as the list shows items (ContentItem::compare), stable. */
    static void sortItems (std::vector<ContentItem>& items);
    /** The component's regular font of the look-and-feel (14 high without one of ours). */
    static juce::Font regularFontOf (juce::Component& component);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void alertWindowClosed (Kelvra::AlertWindow* window, int buttonId) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                               juce::StringArray& files, bool& canMoveFiles) override;

private:
    int indexOfShown (const ContentItem& item) const;
    bool isSelected (const ContentItem& item) const;
    void indexShownItems();
    // The selection and its index change only together.
    void clearSelection();
    bool addToSelection (const ContentItem& item);
    void assignSelection (std::vector<ContentItem> items);
    /** The selection made the shown items at these positions, in this order, once each. */
    void selectShown (const std::vector<int>& positions);
    void tellPane();
    /** The viewport that lays out the rows whenever what it shows moves. */
    class ListViewport : public juce::Viewport
    {
    public:
        explicit ListViewport (ResultsList& owner)
            : list (owner)
        {
        }
        void visibleAreaChanged (const juce::Rectangle<int>&) override { list.updateVisibleRows(); }

    private:
        ResultsList& list;
    };

    const std::vector<ContentItem>& listedItems() const noexcept
    {
        return selectedOnly ? heldItems : shownItems;
    }
    int indexOfListed (const ContentItem& item) const;
    void rebuildRows();
    void updateVisibleRows();
    void updateHighlights();
    void setCurrent (const ContentItem* item);
    bool anySelectedReadOnly() const;

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    ContentBrowser& browser;
    ItemInfo& itemPane;
    ListViewport viewport;
    Containter container;
    juce::OwnedArray<Item> rows;
    bool selectedOnly = false;
    bool beingDeleted = false;
    std::vector<ContentItem> shownItems, heldItems;
    ItemIndex shownIndex, heldIndex;
    ResultsOrder shownOrder;
    std::vector<ContentItem> selection;
    ItemIdentitySet selectedKeys;
    ContentItem currentItem, rangeEnd, anchor;
    int pendingIndex = -1;
    std::unique_ptr<Kelvra::AlertWindow> deleteDialog;
    std::unique_ptr<Kelvra::InputTextWindow> renameDialog;
    ContentItem renameTarget;
    int rowsPerColumn = 0;
    bool skipNextScroll = false;
    /** The rows' item copies are of an earlier list: each takes its index's item again. */
    bool rowItemsStale = false;
    juce::Point<int> dragImageOffset;

    friend class ResultsListRow;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultsList)
};
