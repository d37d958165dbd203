#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/BrowserIcons.h"
#include "browser/filters/FilterGroupComp.h"
#include "browser/filters/FilterTagButtons.h"
#include "content/FilterDesign.h"
#include "lookandfeel/ScaledGUI.h"
#include "lookandfeel/CharactersInputFilter.h"
#include "lookandfeel/GlobalGuiTheme.h"
#include "lookandfeel/dialogs/InputTextWindow.h"

/** The filter pane: a FilterDesign shown as a stack of group boxes (FilterGroupComp), 10 pixels
    apart, with one chip per tag, and the menus and dialogs that edit the design.

    It serves two owners: the filter editor, whose chips choose the tags the presets are
    filtered by, and the item pane, whose chips show and set the tags of the selected presets.
    The pane edits only its own copy of the design; every structural edit (groups and tags added,
    renamed, moved, removed) is reported through a hook and the owner sends the design back
    (setFilterDesign). Chip changes are kept in the on and mixed lists and reported through
    onTagStatesChanged; All/Any switches write the group's mode and call onModeChanged.

    The default design's groups and tags are fixed: menu entries that would change them are
    disabled. Tag names never hold "|", ";" or ":" (a stored tag list with ":" reads back in the
    older grouped form), and "New Tag" adds only tags the design does not hold yet.

    The pane's height follows its boxes; its owner gives it its width. Menus open asynchronously
    over an editor (a ScaledGUI ancestor) and dialogs are shown on the editor's front-window
    stack. Message thread only.
*/
class FilterComp : public juce::Component, public Kelvra::AlertWindow::Caller
{
public:
    FilterComp();
    ~FilterComp() override;

    //==============================================================================
    /** A chip's state changed by the user. */
    std::function<void()> onTagStatesChanged;
    /** Tags were added to a group through "New Tag"; text is what was entered. */
    std::function<void (const FilterComp&, juce::StringRef text)> onTagsAdded;
    std::function<void (const FilterComp&, juce::StringRef oldTag, juce::StringRef newTag)> onTagRenamed;
    /** A tag moved to the named group, or out of every group (empty name). */
    std::function<void (const FilterComp&, juce::StringRef tag, juce::StringRef groupName)> onTagMoved;
    /** "New Group" was confirmed, also when the design refused the group. */
    std::function<void (const FilterComp&)> onGroupAdded;
    std::function<void (const FilterComp&, juce::StringRef oldName, juce::StringRef newName)> onGroupRenamed;
    std::function<void (const FilterComp&, juce::StringRef name)> onGroupMoved;
    std::function<void (const FilterComp&, juce::StringRef name)> onGroupRemoved;
    /** A group's All/Any switch was toggled. */
    std::function<void()> onModeChanged;

    /** The default groups: their names and tags cannot be edited here. */
    FilterDesign defaultDesign;

    /** Right clicks on chips open the tag menu. */
    bool menusEnabled = false;

    //==============================================================================
    /** Takes a copy and rebuilds the boxes, unless the design equals the shown one. */
    void setFilterDesign (const FilterDesign& design);

    /** The design as shown, modes included. */
    const FilterDesign& getDesign() const noexcept { return design; }

    /** A copy of the design with every group in mode Any. */
    FilterDesign getFilterDesign() const;

    /** A copy of the design in which every group keeps only its switched-on tags (groups left
        empty stay); modes kept. */
    FilterDesign getSelectedDesign() const;

    /** Stores the default design and, on a change, rebuilds the boxes (icons and fixed groups
        follow it). */
    void setDefaultDesign (const FilterDesign& newDefaultDesign);

    /** While set, the names of the user's own groups open the group menu. */
    void setMarkDefaults (bool shouldMarkDefaults);
    bool getMarkDefaults() const noexcept { return markDefaults; }

    /** When changed: stored and the boxes laid out again. */
    void setWidth (int newWidth);

    /** Stores the five, takes the on and mixed lists as the chips' starting point, and
        configures every box. */
    void setTagStates (bool tagsEnabled, bool showIcons, const juce::StringArray& onTags,
                       const juce::StringArray& mixedTags, const juce::StringArray& lockedTags);

    /** Group boxes of groups with more than one tag show their All/Any switch. */
    void setShowOperators (bool shouldShowOperators);

    /** The tags of every chip in the state, box by box, each once. */
    juce::StringArray getTagsInState (int state) const;

    /** A chip's new state, from the user: off takes the tag out of the on and mixed lists, on
        adds it to the on list and takes it out of the mixed one, mixed the other way round.
        Removal ignores letter case (as adding does not), so every chip is configured again from
        the lists; then onTagStatesChanged. */
    void tagStateChanged (const juce::String& tag, int newState);

    /** Switches the tag on (without a hook) when the on list lacks it. */
    void selectTag (const juce::String& tag);

    /** The tag menu of a chip; nothing unless menusEnabled. */
    void showTagMenu (FilterTagComp& chip);

    /** The group menu of a box. */
    void showGroupMenu (FilterGroupComp& box);

    /** The "New Group" dialog. */
    void showNewGroupDialog();

    //==============================================================================
    /** Item ids of the tag menu: 1 "Rename", 2 "Remove", 100 + group index "Move to". */
    enum TagMenuId
    {
        renameTagId = 1,
        removeTagId = 2,
        moveTagBaseId = 100
    };

    /** Item ids of the group menu. */
    enum GroupMenuId
    {
        renameGroupId = 1,
        removeGroupId = 2,
        moveUpId = 3,
        moveDownId = 4,
        addTagId = 5
    };

    /** The tag menu of a tag: rename, move to another user group, remove; entries that would
        touch a default group's tag are disabled. */
    juce::PopupMenu createTagMenu (const juce::String& tag) const;

    /** Acts on a choice of the tag menu for the tag; 0 (dismissed) and unknown ids do nothing. */
    void tagMenuItemChosen (const juce::String& tag, int itemId);

    /** The group menu of a group: add tag, rename, remove (only while empty), move up and down
        among the user's groups. */
    juce::PopupMenu createGroupMenu (const juce::String& groupName) const;

    /** Acts on a choice of the group menu of the menu group; then forgets the menu group box. */
    void groupMenuItemChosen (int itemId);

    /** The dialogs of the menus, for the menu group (new tag, rename group) and the menu tag
        (rename tag). */
    void showNewTagDialog();
    /** The "New Tag" dialog for the named group, as its menu's "Add tag" opens it. */
    void showNewTagDialog (const juce::String& groupName);
    void showRenameGroupDialog();
    void showRenameTagDialog();

    Kelvra::InputTextWindow* getNewGroupDialog() const noexcept { return newGroupDialog.get(); }
    Kelvra::InputTextWindow* getNewTagDialog() const noexcept { return newTagDialog.get(); }
    Kelvra::InputTextWindow* getRenameGroupDialog() const noexcept { return renameGroupDialog.get(); }
    Kelvra::InputTextWindow* getRenameTagDialog() const noexcept { return renameTagDialog.get(); }

    /** Only "OK" (3) applies a dialog; every dialog is deleted when it closes. */
    void alertWindowClosed (Kelvra::AlertWindow* window, int buttonId) override;

    //==============================================================================
    const juce::StringArray& getOnTags() const noexcept { return onTags; }
    const juce::StringArray& getMixedTags() const noexcept { return mixedTags; }
    const juce::StringArray& getLockedTags() const noexcept { return lockedTags; }
    bool areTagsEnabled() const noexcept { return tagsEnabled; }

    int getNumGroupBoxes() const noexcept { return boxes.size(); }
    FilterGroupComp* getGroupBox (int index) const noexcept { return boxes[index]; }
    /** The box of exactly that group name, or null. */
    FilterGroupComp* findGroupBox (const juce::String& groupName) const;
    /** The chip of exactly that tag, or null. */
    FilterTagComp* findChip (const juce::String& tag) const;

    const juce::String& getMenuGroupName() const noexcept { return menuGroupName; }
    FilterGroupComp* getMenuGroupBox() const noexcept { return menuGroupBox; }
    const juce::String& getMenuTag() const noexcept { return menuTag; }

    GlobalGuiTheme& getTheme() const noexcept { return *theme; }

    /** The parsed icons the boxes copy. */
    BrowserIcons::Cache& getIconCache() noexcept { return *iconCache; }

    /** The look-and-feel of every box's chips and All/Any switches. */
    TagButtonLAF& getTagButtonLookAndFeel() noexcept { return tagButtonLookAndFeel; }

    /** The pane's text filter for tag names: the group-name filter's characters and ":". */
    static std::unique_ptr<CharactersInputFilter> createTagNameFilter();
    /** The filter of "New Tag", which takes several tags separated by "|". */
    static std::unique_ptr<CharactersInputFilter> createNewTagsFilter();
    /** The tags of a "New Tag" text (several separated by "|") that none of the existing tags
        is, ignoring case, and that a stored list keeps; each once. */
    static juce::StringArray newTagsIn (const juce::String& text, const juce::StringArray& existing);

    void paint (juce::Graphics&) override;
    void childBoundsChanged (juce::Component* child) override;

    /** Space below every box. */
    static constexpr int boxGap = 10;

protected:
    /** Opens the menu at target and delivers the chosen id (0 when dismissed) to onResult, later,
        on the message thread. The pane's look-and-feel draws it. */
    virtual void showMenu (const juce::PopupMenu& menu, juce::Component& target,
                           std::function<void (int)> onResult);

private:
    bool isTagMenuItemEnabled (const juce::String& tag, int itemId) const;
    bool isGroupMenuItemEnabled (const juce::String& groupName, int itemId) const;
    bool isFixedTag (const juce::String& tag) const;
    bool isFixedGroup (const juce::String& groupName) const;
    bool isDefaultGroupNameExact (const juce::String& groupName) const;
    int indexOfGroupExact (const juce::String& groupName) const;

    void rebuildBoxes();
    void configureBox (FilterGroupComp& box);
    void configureAllBoxes();
    void layoutBoxes();

    std::unique_ptr<Kelvra::InputTextWindow>
    openDialog (const juce::String& title, const juce::String& message, const juce::String& initialText,
                const juce::StringArray& existingNames, const juce::String& duplicateText,
                std::unique_ptr<CharactersInputFilter> filter);

    void updateStateSets();

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    juce::SharedResourcePointer<BrowserIcons::Cache> iconCache;
    // Before the boxes, whose chips draw with it, so it goes after them.
    TagButtonLAF tagButtonLookAndFeel;
    FilterDesign design;
    juce::OwnedArray<FilterGroupComp> boxes;
    bool markDefaults = false;
    int width = 0;
    bool tagsEnabled = false;
    bool showIcons = false;
    juce::StringArray onTags, mixedTags, startingOnTags, startingMixedTags, lockedTags;
    TagStateSets stateSets;
    bool showOperators = false;
    bool layingOut = false;

    std::unique_ptr<Kelvra::InputTextWindow> newGroupDialog, newTagDialog, renameGroupDialog, renameTagDialog;
    juce::String renameGroupOldName, renameTagOldTag, newTagGroupName;

    FilterGroupComp* menuGroupBox = nullptr;
    juce::String menuGroupName;
    juce::String menuTag;

    std::unique_ptr<ScaledGUI::PopupMenuTargetComponent> menuTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComp)
};
