/*
 * Shows the focused item's name, author and description with the tags of the whole selection, and
 * writes confirmed edits to each selected item still found. It works on copies: setSelection takes
 * them, updateData fills the controls from them, and a confirm looks each item up in its source
 * again before writing. One edit mode says which block is being edited. The header buttons start,
 * cancel or confirm an edit through callbacks, and these end in setEditMode, which enables,
 * restyles and lays out the blocks.
 */
#include "browser/ItemInfo.h"

#include "browser/BrowserIcons.h"
#include "browser/ContentBrowser.h"
#include "browser/ItemIndex.h"
#include "content/ContentSource.h"
#include "content/TagList.h"

namespace
{
std::unique_ptr<juce::Drawable> iconFor (BrowserIcons::Id id)
{
    return BrowserIcons::create (id);
}

constexpr float editorFontHeight = 13.6f;

// The tags of item that keep holds, in item's order, each once.
juce::StringArray keptTags (const juce::StringArray& itemTags, const juce::StringArray& keep)
{
    juce::StringArray result;

    for (const auto& tag : itemTags)
        if (keep.contains (tag) && !result.contains (tag))
            result.add (tag);

    return result;
}

// Case counts here: "Bass" and "bass" are two different tags.
bool containsExactly (const juce::StringArray& list, const juce::String& text)
{
    for (const auto& entry : list)
        if (entry == text)
            return true;

    return false;
}
} // namespace

//==============================================================================
ItemInfo::Header::ButtonOK::ButtonOK()
    : IconButton (iconFor (BrowserIcons::checkMark))
{
    // Gives the button its colours at once, before a look-and-feel change is ever announced.
    lookAndFeelChanged();
}

void ItemInfo::Header::ButtonOK::lookAndFeelChanged()
{
    applyColours (GlobalGuiTheme::buttonColour, GlobalGuiTheme::defaultButtonColour,
                  GlobalGuiTheme::accentColour);
}

ItemInfo::Header::Header (const juce::String& title, bool withEditButton)
    : PaneBlockHeader (title)
    , cancelButton (iconFor (BrowserIcons::xMark))
    , editButton (iconFor (BrowserIcons::pencil))
{
    // Three cells, the middle one an empty spacer; they must match the three columns that resized
    // sets up.
    extraItems.add (juce::GridItem (cancelButton));
    extraItems.add (juce::GridItem());
    extraItems.add (juce::GridItem (okButton));

    // The buttons are added hidden, so OK and Cancel appear only when an edit starts.
    addChildComponent (cancelButton);
    addChildComponent (okButton);
    addChildComponent (editButton);
    editButton.setVisible (withEditButton);

    editButton.onClick = [this]
    {
        showEditButtons (true);
        setEditing (true);
        if (onEditStart)
            onEditStart();
    };
    // The buttons are switched back before the callback runs. The text blocks' callback calls
    // updateData, which shows the pencil only while the OK button is hidden, so the other order
    // would leave the pencil hidden.
    cancelButton.onClick = [this]
    {
        showEditButtons (false);
        setEditing (false);
        if (onEditCancel)
            onEditCancel();
    };
    okButton.onClick = [this]
    {
        showEditButtons (false);
        setEditing (false);
        if (onEditConfirm)
            onEditConfirm();
    };

    cancelButton.setTooltip ("Cancel");
    okButton.setTooltip ("Confirm");
    editButton.setTooltip ("Edit");
    lookAndFeelChanged();
}

ItemInfo::Header::~Header() = default;

void ItemInfo::Header::showEditButtons (bool editing)
{
    editButton.setVisible (!editing);
    cancelButton.setVisible (editing);
    okButton.setVisible (editing);
}

// The columns follow the header's height: at 20 pixels they are 20, 5 and 20 wide. The pencil
// takes the OK button's place, so its bounds can be copied only after the base class has laid out
// the row.
void ItemInfo::Header::resized()
{
    const int h = getHeight();
    extraColumns.clearQuick();
    extraColumns.add (juce::Grid::Px (h));
    extraColumns.add (juce::Grid::Px (5));
    extraColumns.add (juce::Grid::Px (h));
    cancelButton.setSize (h, h);
    okButton.setSize (h, h);
    PaneBlockHeader::resized();
    editButton.setBounds (okButton.getBounds());
}

// A block cannot be collapsed while it is edited, and its title then takes clicks, which the tags
// block uses for its add-group menu.
void ItemInfo::Header::setEditing (bool editing)
{
    expandButton.setEnabled (!editing);
    titleLabel.clickable = editing;
    titleLabel.repaint();
}

//==============================================================================
ItemInfo::ItemInfo (ContentBrowser& owner)
    : deleteButton (iconFor (BrowserIcons::trashCan))
    , extraHeader ("Extra", false)
    , tagsHeader ("Tags", true)
    , authorHeader ("Author", true)
    , descHeader ("Description", true)
    , browser (owner)
{
    nameText.setBorderSize ({0, 0, 0, 5});
    nameText.setTopLeftPosition (0, 1);
    nameText.setFont (nameText.getFont().withHeight (22.0f * 0.8f));
    nameText.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    nameText.setJustificationType (juce::Justification::topLeft);
    nameText.setNumberOfLines (2);
    addAndMakeVisible (nameText);

    moreLabel.setBorderSize ({});
    moreLabel.setEnabled (false);
    addChildComponent (moreLabel);

    separator.setBorder (5, 0, 5, 5);
    addAndMakeVisible (separator);

    setUpTagsBlock();
    setUpAuthorBlock();
    setUpDescriptionBlock();

    deleteButton.setTooltip ("Delete");
    addChildComponent (deleteButton);
    tagsEditor.setDefaultDesign (defaultDesign);

    // Only added here, not shown; updateData shows it when the browser supplies extra information
    // for the item.
    content.addChildComponent (extraHeader);
    for (juce::Component* child :
         {(juce::Component*)&tagsHeader, (juce::Component*)&tagsEditor, (juce::Component*)&authorHeader,
          (juce::Component*)&authorEditor, (juce::Component*)&descHeader, (juce::Component*)&descEditor})
        content.addAndMakeVisible (child);

    viewport.setWantsKeyboardFocus (false);
    // The content is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    updateData();
    // Called directly, because setEditMode returns early when the mode does not change and would
    // otherwise also call onEditModeChange.
    applyEditMode();
    lookAndFeelChanged();
}

void ItemInfo::setUpTagsBlock()
{
    tagsHeader.onTitleClick = [this] { showAddGroupMenu(); };
    tagsHeader.onEditStart = [this] { startEdit (tagsHeader, tags); };
    // The tag states are set again from the copies, which drops whatever was switched during the
    // edit.
    tagsHeader.onEditCancel = [this]
    {
        collectItemTags();
        setEditMode (none);
    };
    tagsHeader.onEditConfirm = [this] { confirmTags(); };
    tagsHeader.onExpandedChange = [this] (bool expanded)
    {
        tagsEditor.setVisible (expanded);
        resized();
    };
}

void ItemInfo::setUpAuthorBlock()
{
    authorEditor.setName ("AuthorTextEditor");
    authorEditor.setFontHeight (editorFontHeight);
    // Escape and Return press the header's buttons instead of ending the edit themselves, so the
    // buttons, the title and the mode change back together.
    authorEditor.onEscapeKey = [this] { authorHeader.cancelButton.triggerClick(); };
    // Losing the focus counts as a cancel. The mode check ignores focus changes while the author
    // is not being edited.
    authorEditor.onFocusLost = [this]
    {
        if (editMode == author)
            authorHeader.cancelButton.triggerClick();
    };
    authorEditor.onReturnKey = [this] { authorHeader.okButton.triggerClick(); };
    // Text over the limit is cut to it. Setting it calls this again, but by then the length equals
    // the limit, so the second pass stops.
    authorEditor.onTextChange = [this]
    {
        if (authorEditor.getText().length() > authorLimit)
            authorEditor.setText (authorEditor.getText().substring (0, authorLimit), true);
    };

    // The text is noted before the edit begins, so that confirmText can tell whether it was
    // changed.
    authorHeader.onEditStart = [this]
    {
        authorBeforeEdit = authorEditor.getText();
        startEdit (authorHeader, author);
    };
    // Filling the controls from the copies again brings back the text from before the edit.
    authorHeader.onEditCancel = [this]
    {
        updateData();
        setEditMode (none);
    };
    authorHeader.onEditConfirm = [this] { confirmText (authorEditor, authorBeforeEdit, true); };
    authorHeader.onExpandedChange = [this] (bool expanded)
    {
        authorEditor.setVisible (expanded);
        resized();
    };
}

void ItemInfo::setUpDescriptionBlock()
{
    descEditor.setName ("DescTextEditor");
    descEditor.setFontHeight (editorFontHeight);
    descEditor.setMultiLine (true, true);
    // Return belongs to the text here, so only the OK button confirms, unlike in the author block.
    descEditor.setReturnKeyStartsNewLine (true);
    descEditor.setScrollbarsShown (true);
    descEditor.onEscapeKey = [this] { descHeader.cancelButton.triggerClick(); };
    descEditor.onFocusLost = [this]
    {
        if (editMode == description)
            descHeader.cancelButton.triggerClick();
    };
    descEditor.onTextChange = [this]
    {
        if (descEditor.getText().length() > descriptionLimit)
            descEditor.setText (descEditor.getText().substring (0, descriptionLimit), true);
    };

    // Works as the author block does, with its own noted text and limit.
    descHeader.onEditStart = [this]
    {
        descBeforeEdit = descEditor.getText();
        startEdit (descHeader, description);
    };
    descHeader.onEditCancel = [this]
    {
        updateData();
        setEditMode (none);
    };
    descHeader.onEditConfirm = [this] { confirmText (descEditor, descBeforeEdit, false); };
    descHeader.onExpandedChange = [this] (bool expanded)
    {
        descEditor.setVisible (expanded);
        resized();
    };
}

ItemInfo::~ItemInfo()
{
    // the viewport outlives the content it shows
    viewport.setViewedComponent (nullptr, false);
    extraInfo.reset();
    content.removeAllChildren();
}

//==============================================================================
void ItemInfo::setSelection (const ContentItem* focus, const juce::Array<ContentItem*>& items)
{
    // copies first: the arguments may point into what is replaced
    ContentItem newFocus = focus != nullptr ? *focus : ContentItem();
    juce::Array<ContentItem> newItems;
    newItems.ensureStorageAllocated (items.size());

    for (auto* item : items)
        if (item != nullptr)
            newItems.add (*item);

    focusItem = newFocus;
    // The swap leaves the old copies in the local array, to be freed on return, when the arguments
    // are no longer read.
    selectedItems.swapWith (newItems);
    updateData();
    // A new selection starts at the top of the scrolled content.
    content.setTopLeftPosition (0, 0);
}

// Candidates are indexed once under their places in the array, so a big selection does not search
// the whole list for each item. Null candidates are skipped without shifting those places. The
// result follows the order of the selection, not of the candidates.
juce::Array<ContentItem*> ItemInfo::getHeldItems (const juce::Array<ContentItem*>& candidates) const
{
    ItemIndex index;
    index.reserve ((size_t)candidates.size());

    for (int i = 0; i < candidates.size(); ++i)
        if (auto* candidate = candidates.getUnchecked (i))
            index.add (*candidate, i);

    juce::Array<ContentItem*> held;
    held.ensureStorageAllocated (selectedItems.size());

    for (const auto position : findHeld (index))
        held.add (candidates.getUnchecked (position));

    return held;
}

// Items no longer among the candidates are left out, so the result can be shorter than the
// selection. A name whose case has changed is still found, through the index's caseless fallback.
std::vector<int> ItemInfo::findHeld (const ItemIndex& candidates) const
{
    std::vector<int> positions;
    positions.reserve ((size_t)selectedItems.size());

    for (const auto& item : selectedItems)
    {
        const auto position = candidates.find (item);

        if (position >= 0)
            positions.push_back (position);
    }

    return positions;
}

// Takes fresh copies of the selected items that are still available. The focus stays on its item
// if that was kept, else moves to the first one kept; when none was, the pane empties.
void ItemInfo::updateSelection (const juce::Array<ContentItem*>& available)
{
    const auto kept = getHeldItems (available);
    const ContentItem* focus = nullptr;

    if (focusItem.source != nullptr)
        for (auto* item : kept)
            if (*item == focusItem)
            {
                focus = item;
                break;
            }

    if (focus == nullptr && !kept.isEmpty())
        focus = kept.getFirst();

    setSelection (focus, kept);
}

void ItemInfo::itemRenamed (const ContentSource* source, const juce::String& oldName,
                            const juce::String& newName)
{
    // A null source stands for no focused item, so there is nothing to rename.
    if (focusItem.source == nullptr)
        return;

    bool any = false;

    // The copies must follow the new name, as a later confirm finds the live items by source and
    // name.
    auto rename = [&] (ContentItem& item)
    {
        if (item.matches (source, oldName))
        {
            item.name = newName;
            any = true;
        }
    };

    rename (focusItem);

    for (auto& item : selectedItems)
        rename (item);

    if (any)
        updateData();
}

void ItemInfo::setDefaultDesign (const FilterDesign& design)
{
    // Equal designs end here, sparing a rebuild of the whole pane.
    if (design == defaultDesign)
        return;

    defaultDesign = design;
    tagsEditor.setDefaultDesign (defaultDesign);
    // The full update is needed because the locked tags come from the default design.
    updateData();
}

void ItemInfo::setFilterDesign (const FilterDesign& design)
{
    if (design == filterDesign)
        return;

    filterDesign = design;
    updateFilterDesign();
}

//==============================================================================
void ItemInfo::collectItemTags()
{
    readOnly = false;
    userTagging = true;
    // The common tags start as the focused item's and are narrowed by each selected one. With
    // focus tags A, B and items holding A, B and A, C, the common tags are A, all tags A, B, C and
    // the partial ones B, C.
    commonTags = focusItem.source != nullptr ? focusItem.tags : juce::StringArray();
    juce::StringArray all;

    for (const auto& item : selectedItems)
    {
        // One read-only item makes the whole selection read-only, while user tagging needs every
        // selected item to allow it.
        readOnly = readOnly || item.isReadOnly();
        userTagging = userTagging && item.hasUserTagging();

        juce::StringArray common;
        for (const auto& tag : commonTags)
            if (containsExactly (item.tags, tag) && !containsExactly (common, tag))
                common.add (tag);
        commonTags = common;

        for (const auto& tag : item.tags)
            if (!containsExactly (all, tag))
                all.add (tag);
    }

    partialTags = subtractTags (all, commonTags);
    // In a read-only selection the default design's tags are locked; tags outside it can still be
    // changed where user tagging is allowed.
    lockedTags = readOnly ? defaultDesign.getAllTags() : juce::StringArray();

    updateFilterDesign();
    tagsEditor.setTagStates (editMode == tags, editMode == tags, commonTags, partialTags, lockedTags);
}

void ItemInfo::updateFilterDesign()
{
    // A copy is narrowed, so filterDesign stays complete. Outside tag editing only tags found in
    // the selection are shown; during it the full design is there to choose from.
    auto design = filterDesign;

    if (editMode != tags)
    {
        auto shown = commonTags;
        shown.addArray (partialTags);
        design.restrictToTags (shown, true);
    }

    tagsEditor.setFilterDesign (design);
    resized();
}

void ItemInfo::updateData()
{
    collectItemTags();

    // The old component is destroyed before the browser makes the next. Null means there is
    // nothing extra, and the block is hidden.
    extraInfo.reset();
    extraInfo = browser.createItemExtraInfo (focusItem);

    if (extraInfo != nullptr)
    {
        content.addChildComponent (*extraInfo);
        // The header outlives the component it controls, so the callback checks the pointer each
        // time.
        extraHeader.onExpandedChange = [this] (bool expanded)
        {
            if (extraInfo != nullptr)
                extraInfo->setVisible (expanded);
            resized();
        };
        extraInfo->setVisible (extraHeader.isExpanded());
        extraHeader.titleLabel.setText (extraInfo->getName(), juce::dontSendNotification);
    }

    extraHeader.setVisible (extraInfo != nullptr);

    const bool hasFocus = focusItem.source != nullptr;
    nameText.setVisible (hasFocus);
    separator.setVisible (hasFocus);
    viewport.setVisible (hasFocus);
    moreLabel.setVisible (selectedItems.size() > 1);

    // A visible OK button means this block is being edited, and its pencil then stays hidden. Tags
    // depend on user tagging, the texts on the selection not being read-only.
    tagsHeader.editButton.setVisible (userTagging && !tagsHeader.okButton.isVisible());
    authorHeader.editButton.setVisible (!readOnly && !authorHeader.okButton.isVisible());
    descHeader.editButton.setVisible (!readOnly && !descHeader.okButton.isVisible());
    updateDeleteButton();

    if (hasFocus)
    {
        nameText.setText (focusItem.name, juce::dontSendNotification);

        // The focused item is the one named above, so 3 selected items give "+ 2 more".
        if (moreLabel.isVisible())
            moreLabel.setText ("+ " + juce::String (selectedItems.size() - 1) + " more",
                               juce::dontSendNotification);

        // Set without a change message, so filling the fields does not run the length checks. The
        // caret at 0 shows the start of a long text.
        authorEditor.setText (focusItem.author, false);
        authorEditor.setCaretPosition (0);
        descEditor.setText (focusItem.getDescription(), false);
        descEditor.setCaretPosition (0);
    }

    resized();
}

void ItemInfo::updateDeleteButton()
{
    // Hidden during any edit, and for a selection with a read-only item in it.
    deleteButton.setVisible (focusItem.source != nullptr && !readOnly && editMode == none);
}

//==============================================================================
void ItemInfo::setEditMode (int mode)
{
    if (mode == editMode)
        return;

    // The mode is stored first, as applyEditMode reads it. The callback comes last, so its
    // receiver finds the pane already switched.
    editMode = mode;
    applyEditMode();

    if (onEditModeChange)
        onEditModeChange();
}

// When idle the blocks are enabled; during an edit only the edited one stays so. It also runs from
// the constructor, so it must not rely on an earlier mode.
void ItemInfo::applyEditMode()
{
    tagsHeader.setEnabled (editMode == none || editMode == tags);

    const bool idle = editMode == none;
    authorEditor.setEnabled (idle || editMode == author);
    authorHeader.setEnabled (idle || editMode == author);
    descHeader.setEnabled (idle || editMode == description);
    descEditor.setEnabled (idle || editMode == description);
    extraHeader.setEnabled (idle);

    tagsEditor.setMarkDefaults (editMode == tags);
    authorEditor.setReadOnlyLook (editMode != author);
    descEditor.setReadOnlyLook (editMode != description);

    // The mode decides between the narrowed and the full design, so the design is renewed on each
    // switch, then the states are set for it.
    updateFilterDesign();
    tagsEditor.setTagStates (editMode == tags, editMode == tags, commonTags, partialTags, lockedTags);
    updateDeleteButton();
    resized();

    // Comes after the layout, since it measures the block's final bounds.
    if (editMode == tags)
        bringIntoView (tagsHeader, tagsEditor);
    else if (editMode == author)
        bringIntoView (authorHeader, authorEditor);
    else if (editMode == description)
        bringIntoView (descHeader, descEditor);
}

// Scrolls only when needed. With the view showing 100 to 300, a block from 250 to 350 moves the
// view to 150, just far enough for its end. A block taller than the view, or starting above it,
// gets its top at the view's top.
void ItemInfo::bringIntoView (juce::Component& header, juce::Component& editor)
{
    const auto area = header.getBounds().getUnion (editor.getBounds());
    const int top = viewport.getViewPositionY();
    const int height = viewport.getViewHeight();

    if (area.getHeight() <= height && area.getY() >= top)
    {
        if (area.getBottom() > top + height)
            viewport.setViewPosition (0, area.getBottom() - height);
    }
    else
    {
        viewport.setViewPosition (0, area.getY());
    }
}

void ItemInfo::startEdit (Header& header, int mode)
{
    // opens a collapsed block; its expanded-change callback shows the editor
    header.expandButton.setToggleState (true, juce::sendNotificationSync);
    // Comes after the block is opened, so that bringing it into view counts the editor's full
    // height.
    setEditMode (mode);
}

// Goes through the button, so the header resets too. triggerClick only posts the click, so the
// edit is still on when this returns.
void ItemInfo::cancelEdit()
{
    if (editMode == tags)
        tagsHeader.cancelButton.triggerClick();
    else if (editMode == author)
        authorHeader.cancelButton.triggerClick();
    else if (editMode == description)
        descHeader.cancelButton.triggerClick();
}

// Null while tags are edited, as that block has no text editor of its own here.
juce::TextEditor* ItemInfo::getActiveEditor()
{
    if (editMode == description)
        return &descEditor;

    if (editMode == author)
        return &authorEditor;

    return nullptr;
}

ContentItem* ItemInfo::findInSource (const ContentItem& item) const
{
    // The copy's source may have been removed, so the browser is asked before the pointer is
    // followed.
    if (item.source == nullptr || !browser.hasSource (item.source))
        return nullptr;

    return item.source->findItemPreferringExact (item.name);
}

// Builds a separate list for each item. With B and C mixed and D on, an item holding A, B ends
// with B, D and one holding A, C with C, D; A is neither on nor mixed, so it goes.
void ItemInfo::confirmTags()
{
    const auto on = tagsEditor.getTagsInState (1);
    const auto mixed = tagsEditor.getTagsInState (0);
    // Locked tags are not given to items lacking them. Those that are on join the kept tags
    // instead, so an item that has one does not lose it.
    const auto added = subtractTags (on, lockedTags);

    auto keep = mixed;
    for (const auto& tag : on)
        if (containsExactly (lockedTags, tag) && !containsExactly (keep, tag))
            keep.add (tag);

    // a copy: a write may make the source announce a change; each copy's tags are those the
    // pane read
    const auto items = selectedItems;

    for (int i = 0; i < items.size(); ++i)
    {
        auto newTags = keptTags (items.getReference (i).tags, keep);

        for (const auto& tag : added)
            if (!containsExactly (newTags, tag))
                newTags.add (tag);

        // Items that have gone since they were selected are skipped.
        if (auto* live = findInSource (items.getReference (i)))
            live->setTags (newTags);
    }

    setEditMode (none);
}

void ItemInfo::confirmText (TextEditorEx& editor, const juce::String& before, bool isAuthor)
{
    const auto text = editor.getText().trim();

    // Unchanged text writes nothing. The field shows only the focused item's text, so confirming
    // it untouched would otherwise put that text on every selected item.
    if (text != before)
    {
        // Copied as in confirmTags, because a write may lead to a new selection while the loop
        // runs.
        const auto items = selectedItems;

        for (const auto& item : items)
            if (auto* live = findInSource (item))
            {
                if (isAuthor)
                    live->setAuthor (text);
                else
                    live->setDescription (text);
            }
    }

    setEditMode (none);
}

juce::PopupMenu ItemInfo::createAddGroupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (addGroupId, "Add group", true, false);
    return menu;
}

void ItemInfo::addGroupMenuItemChosen (int result)
{
    // A menu dismissed without a choice gives 0, which does nothing here.
    if (result == addGroupId)
        tagsEditor.showNewGroupDialog();
}

void ItemInfo::showAddGroupMenu()
{
    // The menu answers later, when the pane may be gone; the safe pointer is then null and the
    // choice is dropped.
    juce::Component::SafePointer<ItemInfo> safe (this);

    createAddGroupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&tagsHeader),
                                        [safe] (int result)
                                        {
                                            if (safe != nullptr)
                                                safe->addGroupMenuItemChosen (result);
                                        });
}

//==============================================================================
void ItemInfo::resized()
{
    const auto b = getLocalBounds();
    // The name leaves 22 pixels at the right for the delete button, even while that is hidden.
    nameText.fitToWidth (b.getWidth() - 22);
    deleteButton.setBounds (b.getRight() - 22, b.getY(), 22, 22);
    moreLabel.setBounds (b.getX(), nameText.getBottom(), b.getWidth(), 15);

    // The "more" label counts only when visible, so a single item leaves no gap above the
    // separator.
    const int bottom = moreLabel.isVisible() ? moreLabel.getBottom() : nameText.getBottom();
    separator.fitToWidth (getWidth());
    separator.setTopLeftPosition (0, bottom + 5);

    const int viewTop = separator.getBottom() + 5;
    viewport.setBounds (b.getX(), viewTop, b.getWidth(), juce::jmax (0, b.getBottom() - viewTop));

    // The scroll bar's width is always left free, so the content does not change width when the
    // bar appears.
    const int cw = viewport.getWidth() - viewport.getScrollBarThickness();
    // The width is set before the rows are made, because the tags editor's row takes its height
    // from the editor.
    tagsEditor.setWidth (cw);

    juce::Grid grid;
    grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    grid.rowGap = juce::Grid::Px (5);

    auto addRow = [&grid] (juce::Component& component, int height)
    {
        grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (height)));
        grid.items.add (juce::GridItem (component));
    };

    if (extraInfo != nullptr)
    {
        addRow (extraHeader, 20);
        if (extraInfo->isVisible())
            addRow (*extraInfo, extraInfo->getHeight());
    }

    // A collapsed block keeps only its header row. With all three collapsed and no extra block,
    // the rows take 3 * 20 and two gaps of 5, together 70 pixels.
    addRow (tagsHeader, 20);
    if (tagsEditor.isVisible())
        addRow (tagsEditor, tagsEditor.getHeight());
    addRow (authorHeader, 20);
    if (authorEditor.isVisible())
        addRow (authorEditor, 20);
    addRow (descHeader, 20);
    if (descEditor.isVisible())
        addRow (descEditor, 100);

    // The rows have fixed heights, so they may run on below the given area, and the viewport
    // scrolls to them.
    grid.performLayout ({b.getX(), b.getY(), juce::jmax (0, cw), b.getHeight()});

    // Hidden children keep old bounds, so only the visible ones set the content's size and with it
    // the scroll range.
    juce::Rectangle<int> used;
    for (auto* child : content.getChildren())
        if (child->isVisible())
            used = used.getUnion (child->getBounds());

    content.setSize (used.getRight(), used.getBottom());
}

void ItemInfo::lookAndFeelChanged()
{
    // as the left column: the scroll bar's new width first, then the blocks beside it
    viewport.setScrollBarThickness (getLookAndFeel().getDefaultScrollbarWidth());
    resized();

    // Colours set on a component do not follow the theme by themselves, so they are read again
    // here.
    nameText.setColour (juce::Label::textColourId, theme->colours[GlobalGuiTheme::textColour]);
    authorEditor.setColour (juce::TextEditor::outlineColourId,
                            theme->colours[GlobalGuiTheme::separatorColour]);
    descEditor.setColour (juce::TextEditor::outlineColourId, theme->colours[GlobalGuiTheme::separatorColour]);
}
