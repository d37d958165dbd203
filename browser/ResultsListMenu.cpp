// The result list's item menu and its rename and delete dialogs.

#include "browser/ResultsList.h"

#include "browser/ItemInfo.h"
#include "content/ContentSource.h"
#include "lookandfeel/CharactersInputFilter.h"

juce::PopupMenu ResultsList::createItemMenu (const Item& row) const
{
    const auto& item = row.getItem();
    const bool several = selection.size() > 1;
    // std::all_of is true for an empty range, so emptiness is ruled out first. One selected item
    // without user attributes disables all four pin and favourite entries.
    const bool attributes =
        !selection.empty() && std::all_of (selection.begin(), selection.end(),
                                           [] (const ContentItem& s) { return s.hasUserAttributes(); });

    juce::PopupMenu menu;
    menu.addItem (10, "Select All");
    // Rename acts on the clicked row's item, while Delete and the pin and favourite entries act on
    // the whole selection. The ids must match the cases in handleMenuResult.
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
    // The menu is asynchronous, so its result may arrive after the list is gone or the row shows
    // another item; hence the safe pointer and the item taken by value.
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
    // The actions run over a copy, so a change to the selection during one of them cannot disturb
    // the loop.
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
    // A menu dismissed without a choice gives 0 and ends here.
    default:
        break;
    }

    // Each row reads its flags again from the source's item, which is how a changed pin or
    // favourite reaches the buttons.
    for (auto* row : rows)
        row->updateButtons();
}

void ResultsList::renameItem (const ContentItem* item)
{
    if (item == nullptr || item->source == nullptr)
        return;

    // Kept by value until the dialog closes, since the pointer passed in may refer to a copy that
    // is replaced meanwhile.
    renameTarget = *item;

    // The item's own name is no clash: a rename may change its letter case alone.
    auto others = renameTarget.source->getItemNames();
    // Removal is case-sensitive: only the exact spelling is taken out, so another item whose name
    // differs just in case stays in the clash list.
    others.removeString (renameTarget.name, false);

    renameDialog.reset();
    renameDialog.reset (Kelvra::InputTextWindow::show (
        this, "Rename item", "Enter new name:", renameTarget.name, others, "Item already exists.", false,
        std::make_unique<FileNameInputFilter>()));
    auto* source = renameTarget.source;
    renameDialog->setTextCheck ([source] (const juce::String& text)
                                { return source->checkNewItemName (text); });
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
            // The selection is copied because the removals and hooks below may change it.
            const auto doomed = selection;
            int smallest = -1;
            bool allShown = true;

            for (const auto& item : doomed)
            {
                const int index = indexOfShown (item);
                allShown = allShown && index >= 0;
                smallest = smallest < 0 ? index : juce::jmin (smallest, index);
            }

            // The lowest index of the deleted items becomes the pending one: deleting 7, 4 and 9
            // gives 4, where the next list finds its new current item. If one of them is not
            // shown, its index is -1 and the pending index stays as it was.
            if (allShown && !doomed.empty())
                pendingIndex = smallest;

            for (const auto& item : doomed)
                if (auto* live = findLiveItem (item))
                    live->remove();

            // The pane is emptied before the hook runs, because setItems keeps what the pane still
            // holds selected.
            itemPane.setSelection (nullptr, {});

            if (onItemsDeleted)
                onItemsDeleted();
        }

        // Reached on cancel as well as on OK, so closing the delete dialog either way leaves
        // selected-only mode.
        showSelectedOnly (false);
    }
    else if (window != nullptr && window == renameDialog.get())
    {
        std::unique_ptr<Kelvra::InputTextWindow> closed (renameDialog.release());

        if (buttonId == Kelvra::AlertWindow::okId && renameTarget.source != nullptr)
        {
            // The old identity is saved before renameTarget is cleared: it finds the live item now
            // and then the held copies that still carry the old name.
            const auto target = renameTarget;
            const auto newName = closed->getText();
            renameTarget = ContentItem();

            if (auto* live = findLiveItem (target); live != nullptr && live->rename (newName))
            {
                auto renamed = [&] (ContentItem& copy)
                {
                    if (isSameItem (copy, target))
                        copy.name = newName;
                };

                for (auto& item : shownItems)
                    renamed (item);
                // Names are part of the identity that the selection's key set is built on, so the
                // renamed copies go in through assignSelection, which changes both together,
                // rather than being edited in place.
                auto renamedSelection = selection;
                for (auto& item : renamedSelection)
                    renamed (item);
                assignSelection (std::move (renamedSelection));
                renamed (currentItem);
                renamed (anchor);
                renamed (rangeEnd);

                sortItems (shownItems);
                // ResultsOrder pairs its origins with the shown items by position, and the sort
                // just above moves those items, so the pairing must be dropped. The index is then
                // rebuilt before the rows that depend on it.
                shownOrder.forget();
                indexShownItems();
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

    // The dialog had the keyboard; taking the focus back lets the arrow keys work on the list
    // again.
    if (isShowing())
        grabKeyboardFocus();
}
