#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/ItemIndex.h"
#include "browser/filters/FilterComp.h"
#include "browser/panes/IconButton.h"
#include "browser/panes/PaneBlockHeader.h"
#include "content/ContentItem.h"
#include "content/FilterDesign.h"
#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/GlobalGuiTheme.h"
#include "lookandfeel/TextWidgets.h"

class ContentBrowser;

/** The browser's right-hand pane: the name of the item in focus, "+ N more" for a larger
    selection, and the Tags, Author and Description blocks, each edited one at a time and
    written to every selected item on confirm.

    It keeps copies of the selected items (source and name are their identity), never pointers
    into a source's list, and finds an item again through its source when it writes; so a source
    that rescans or loses an item leaves nothing dangling here. Message thread only. */
class ItemInfo : public juce::Component
{
public:
    enum EditMode : int
    {
        none = 0,
        tags = 1,
        author = 2,
        description = 3
    };

    /** A block header with an edit button that turns into cancel and confirm buttons. */
    class Header : public PaneBlockHeader
    {
    public:
        /** The check button: accent-coloured while on. */
        class ButtonOK : public IconButton
        {
        public:
            ButtonOK();
            void lookAndFeelChanged() override;
        };

        Header (const juce::String& title, bool withEditButton);
        ~Header() override;

        std::function<void()> onEditStart, onEditCancel, onEditConfirm;

        ButtonOK okButton;
        IconButton cancelButton, editButton;

        void resized() override;
        /** While editing the block cannot collapse and its title is clickable. */
        virtual void setEditing (bool editing);

    private:
        void showEditButtons (bool editing);
    };

    explicit ItemInfo (ContentBrowser& browser);
    ~ItemInfo() override;

    /** Called after every change of the edit mode; set by the browser. */
    std::function<void()> onEditModeChange;

    /** Copies the item in focus (null: none) and the selection, then re-reads the pane. */
    void setSelection (const ContentItem* focus, const juce::Array<ContentItem*>& items);

    /** For each held item in selection order, the candidate of the same source and name: the
        one of exactly this name when there is one, else the first equal ignoring case. */
    juce::Array<ContentItem*> getHeldItems (const juce::Array<ContentItem*>& candidates) const;
    /** The same through an index of the candidates kept by the caller: the positions of the held
        items' candidates, in selection order. */
    std::vector<int> findHeld (const ItemIndex& candidates) const;

    /** After the sources were refreshed: keeps the held items that still exist, the focus on
        the same item when it survived, else on the first kept one. */
    void updateSelection (const juce::Array<ContentItem*>& available);

    /** The copies named oldName of that source take newName. */
    void itemRenamed (const ContentSource* source, const juce::String& oldName, const juce::String& newName);

    /** The factory's design: its tags are locked while a read-only item is selected. */
    void setDefaultDesign (const FilterDesign& design);
    /** The user's complete design. */
    void setFilterDesign (const FilterDesign& design);

    void setEditMode (int mode);
    int getEditMode() const noexcept { return editMode; }
    /** Cancels the running edit, if any. */
    void cancelEdit();
    /** The text editor of the running author or description edit; null otherwise. */
    juce::TextEditor* getActiveEditor();

    /** Re-reads the held items into the pane. */
    void updateData();

    /** The held copies; the focus has a null source when nothing is selected. */
    const ContentItem& getFocusItem() const noexcept { return focusItem; }
    const juce::Array<ContentItem>& getSelectedItems() const noexcept { return selectedItems; }
    bool isReadOnlySelection() const noexcept { return readOnly; }
    const juce::StringArray& getCommonTags() const noexcept { return commonTags; }
    const juce::StringArray& getPartialTags() const noexcept { return partialTags; }
    const juce::StringArray& getLockedTags() const noexcept { return lockedTags; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }
    juce::Component* getExtraInfo() const noexcept { return extraInfo.get(); }

    void resized() override;
    void lookAndFeelChanged() override;

    /** The menu of the "Tags" title, which is clickable only while tags are edited. */
    void showAddGroupMenu();
    juce::PopupMenu createAddGroupMenu();
    /** Result 1 opens the tag pane's "New Group" dialog; any other does nothing. */
    void addGroupMenuItemChosen (int result);
    static constexpr int addGroupId = 1;

    static constexpr int authorLimit = 64;
    static constexpr int descriptionLimit = 1024;

private:
    // First in, last out: the text editors below must never be the last holders of the fonts,
    // whose going also resets the default look-and-feel while the editors still draw with it.
    juce::SharedResourcePointer<EmbeddedFonts> fonts;

public:
    MultiLineText nameText;
    juce::Label moreLabel;
    HorizontalLine separator;
    /** Its onClick is set by the result list, which deletes the selection. */
    IconButton deleteButton;
    FilterComp tagsEditor;
    TextEditorEx authorEditor, descEditor;
    Header extraHeader, tagsHeader, authorHeader, descHeader;

private:
    // The constructor's wiring of each block: its header's edit hooks and its editor.
    void setUpTagsBlock();
    void setUpAuthorBlock();
    void setUpDescriptionBlock();

    void collectItemTags();
    void updateFilterDesign();
    void applyEditMode();
    void updateDeleteButton();
    void startEdit (Header& header, int mode);
    void confirmTags();
    void confirmText (TextEditorEx& editor, const juce::String& before, bool isAuthor);
    void bringIntoView (juce::Component& header, juce::Component& editor);
    ContentItem* findInSource (const ContentItem& item) const;

    ContentBrowser& browser;
    ContentItem focusItem;
    juce::Array<ContentItem> selectedItems;
    bool readOnly = false;
    bool userTagging = true;
    FilterDesign filterDesign, defaultDesign;
    juce::StringArray commonTags, partialTags, lockedTags;
    int editMode = none;
    juce::String authorBeforeEdit, descBeforeEdit;
    juce::Viewport viewport;
    juce::Component content;
    std::unique_ptr<juce::Component> extraInfo;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemInfo)
};
