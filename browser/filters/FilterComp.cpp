/*
 * Shows a filter design as a column of group boxes with a chip per tag, and lets the user edit it
 * through menus and dialogs. A menu choice is checked against the present design, then either
 * edits it directly or opens a dialog whose answer arrives in alertWindowClosed. Successful edits
 * take the same path: change design, rebuild the boxes, call the matching hook. What belongs to
 * the default design is fixed, so the menus refuse to alter it. Tag states are kept apart from the
 * design, in string lists mirrored by stateSets, which must be brought up to date before the boxes
 * are configured.
 */
#include "browser/filters/FilterComp.h"

#include "content/StringSet.h"
#include "content/TagList.h"
#include "content/UniqueName.h"

namespace
{
// A tag name that reads back as itself from a stored tag list.
bool isUsableTagName (const juce::String& tag)
{
    return isStorableTag (tag) && !tag.containsAnyOf (";");
}
} // namespace

FilterComp::FilterComp() = default;

FilterComp::~FilterComp()
{
    // menuGroupBox points into boxes, so it is cleared before they are deleted.
    menuGroupBox = nullptr;
    boxes.clear();
}

//==============================================================================
void FilterComp::setFilterDesign (const FilterDesign& newDesign)
{
    if (newDesign == design)
        return;

    design = newDesign;
    rebuildBoxes();
}

// Returns a copy with each group set to the mode any, so the modes the design holds at present
// stay behind; getSelectedDesign does not reset them.
FilterDesign FilterComp::getFilterDesign() const
{
    return design.withAllModes (TagGroup::any);
}

FilterDesign FilterComp::getSelectedDesign() const
{
    auto selected = design;
    selected.restrictToTags (onTags, false);
    return selected;
}

void FilterComp::setDefaultDesign (const FilterDesign& newDefaultDesign)
{
    if (newDefaultDesign == defaultDesign)
        return;

    defaultDesign = newDefaultDesign;
    rebuildBoxes();
}

void FilterComp::setMarkDefaults (bool shouldMarkDefaults)
{
    if (shouldMarkDefaults == markDefaults)
        return;

    markDefaults = shouldMarkDefaults;
    configureAllBoxes();
}

void FilterComp::setWidth (int newWidth)
{
    if (newWidth == width)
        return;

    width = newWidth;
    layoutBoxes();
}

// The starting lists keep the states as given here, while tagStateChanged goes on editing onTags
// and mixedTags; the boxes get both through stateSets. The sets must be rebuilt before the boxes
// are configured, or the chips would get the previous states.
void FilterComp::setTagStates (bool enabled, bool icons, const juce::StringArray& on,
                               const juce::StringArray& mixed, const juce::StringArray& locked)
{
    tagsEnabled = enabled;
    showIcons = icons;
    onTags = on;
    mixedTags = mixed;
    lockedTags = locked;
    startingOnTags = on;
    startingMixedTags = mixed;
    updateStateSets();
    configureAllBoxes();
}

void FilterComp::updateStateSets()
{
    // Filled by position, so the order here must be that of the struct's members.
    stateSets = {makeStringSet (onTags), makeStringSet (mixedTags), makeStringSet (lockedTags),
                 makeStringSet (startingOnTags), makeStringSet (startingMixedTags)};
}

void FilterComp::setShowOperators (bool shouldShowOperators)
{
    showOperators = shouldShowOperators;
    configureAllBoxes();
}

juce::StringArray FilterComp::getTagsInState (int state) const
{
    juce::StringArray tags;

    for (auto* box : boxes)
        for (const auto& tag : box->getTagsInState (state))
            tags.addIfNotAlreadyThere (tag);

    return tags;
}

// Moves the tag between the two lists so that it ends up in one at most. Removal ignores case
// while adding compares exactly: with Bass and bass both on, switching bass off takes both out. An
// unknown state leaves the lists alone, yet the listener is still called.
void FilterComp::tagStateChanged (const juce::String& tag, int newState)
{
    switch (newState)
    {
    case FilterTagComp::off:
        onTags.removeString (tag, true);
        mixedTags.removeString (tag, true);
        break;
    case FilterTagComp::on:
        onTags.addIfNotAlreadyThere (tag);
        mixedTags.removeString (tag, true);
        break;
    case FilterTagComp::mixed:
        onTags.removeString (tag, true);
        mixedTags.addIfNotAlreadyThere (tag);
        break;
    default:
        break;
    }

    // The removal above may also have taken a tag of another letter case: its chip must show it.
    updateStateSets();
    configureAllBoxes();

    if (onTagStatesChanged)
        onTagStatesChanged();
}

// Switches a tag on without calling onTagStatesChanged. One insertion keeps the set in step with
// onTags, and just the boxes with a chip for the tag are configured again; a tag without a chip is
// still remembered as on.
void FilterComp::selectTag (const juce::String& tag)
{
    if (onTags.contains (tag))
        return;

    onTags.add (tag);
    stateSets.on.insert (tag);

    for (auto* box : boxes)
        if (box->findChip (tag) != nullptr)
            configureBox (*box);
}

FilterGroupComp* FilterComp::findGroupBox (const juce::String& groupName) const
{
    for (auto* box : boxes)
        if (box->getGroup().name == groupName)
            return box;

    return nullptr;
}

FilterTagComp* FilterComp::findChip (const juce::String& tag) const
{
    for (auto* box : boxes)
        if (auto* chip = box->findChip (tag))
            return chip;

    return nullptr;
}

//==============================================================================
bool FilterComp::isFixedTag (const juce::String& tag) const
{
    return defaultDesign.getAllTags().contains (tag);
}

// The unnamed group counts as fixed, so no group menu item is enabled for it and the tag dialog
// cannot add to it.
bool FilterComp::isFixedGroup (const juce::String& groupName) const
{
    return groupName.isEmpty() || defaultDesign.indexOfGroup (groupName) >= 0;
}

bool FilterComp::isDefaultGroupNameExact (const juce::String& groupName) const
{
    return defaultDesign.getGroupNames().contains (groupName);
}

int FilterComp::indexOfGroupExact (const juce::String& groupName) const
{
    for (int i = 0; i < design.groups.size(); ++i)
        if (design.groups.getReference (i).name == groupName)
            return i;

    return -1;
}

// The one rule for what a tag's menu offers and what a choice may do: createTagMenu and
// tagMenuItemChosen both ask here. Tags of the default design, and tags the design lacks, allow
// nothing. Otherwise renaming works in any group, removal needs a named group, and another id is
// taken as a move to the group at itemId - moveTagBaseId.
bool FilterComp::isTagMenuItemEnabled (const juce::String& tag, int itemId) const
{
    if (isFixedTag (tag))
        return false;

    int tagGroup = -1;
    for (int i = 0; i < design.groups.size() && tagGroup < 0; ++i)
        if (design.groups.getReference (i).tags.contains (tag))
            tagGroup = i;

    if (tagGroup < 0)
        return false;

    const auto& tagGroupName = design.groups.getReference (tagGroup).name;

    if (itemId == renameTagId)
        return true;

    if (itemId == removeTagId)
        return tagGroupName.isNotEmpty();

    const auto target = itemId - moveTagBaseId;
    // Also turns away ids below moveTagBaseId, which make target negative.
    if (!juce::isPositiveAndBelow (target, design.groups.size()))
        return false;

    // A tag cannot be moved to the unnamed group, to the group it is in or to one of the default
    // design.
    const auto& targetName = design.groups.getReference (target).name;
    return targetName.isNotEmpty() && targetName != tagGroupName && !isDefaultGroupNameExact (targetName);
}

bool FilterComp::isGroupMenuItemEnabled (const juce::String& groupName, int itemId) const
{
    if (isFixedGroup (groupName))
        return false;

    const auto index = indexOfGroupExact (groupName);
    if (index < 0)
        return false;

    const auto& groups = design.groups;
    // An unnamed group at the end keeps its place: of five groups with the fifth unnamed,
    // lastMovable is 3, so index 2 may move down and index 3 may not.
    const auto lastMovable = groups.size() - 1 - (groups.getLast().name.isEmpty() ? 1 : 0);

    switch (itemId)
    {
    case addTagId:
    case renameGroupId:
        return true;
    case removeGroupId:
        return groups.getReference (index).tags.isEmpty();
    case moveUpId:
        // Relies on the default groups holding the first places: with two of them, index 2 is the
        // first user group and stays, while index 3 may move up.
        return index > defaultDesign.groups.size();
    case moveDownId:
        return index < lastMovable;
    default:
        return false;
    }
}

juce::PopupMenu FilterComp::createTagMenu (const juce::String& tag) const
{
    juce::PopupMenu menu;
    menu.addItem (renameTagId, "Rename", isTagMenuItemEnabled (tag, renameTagId));

    juce::PopupMenu moveTo;
    // The id carries the group's index, so skipped groups leave gaps: if 0 and 1 are not allowed,
    // the first possible entry is moveTagBaseId + 2.
    for (int i = 0; i < design.groups.size(); ++i)
        if (isTagMenuItemEnabled (tag, moveTagBaseId + i))
            moveTo.addItem (moveTagBaseId + i, design.groups.getReference (i).name);

    menu.addSubMenu ("Move to", moveTo, moveTo.getNumItems() > 0);
    menu.addItem (removeTagId, "Remove", isTagMenuItemEnabled (tag, removeTagId));
    return menu;
}

void FilterComp::tagMenuItemChosen (const juce::String& tag, int itemId)
{
    // A menu shown before the design changed may be answered after: its choice counts only
    // while the design still allows it.
    if (!isTagMenuItemEnabled (tag, itemId))
        return;

    if (itemId == renameTagId)
    {
        menuTag = tag;
        showRenameTagDialog();
        return;
    }

    if (itemId == removeTagId)
    {
        // Removal is a move to no group, reported through onTagMoved with an empty group name.
        if (design.moveTag (tag, nullptr))
        {
            rebuildBoxes();
            if (onTagMoved)
                onTagMoved (*this, tag, juce::String());
        }
        return;
    }

    auto& target = design.groups.getReference (itemId - moveTagBaseId);
    // Copied, since target refers into design.groups, which moveTag is about to edit.
    const auto targetName = target.name;

    if (design.moveTag (tag, &target))
    {
        rebuildBoxes();
        if (onTagMoved)
            onTagMoved (*this, tag, targetName);
    }
}

juce::PopupMenu FilterComp::createGroupMenu (const juce::String& groupName) const
{
    juce::PopupMenu menu;
    menu.addItem (addTagId, "Add tag", isGroupMenuItemEnabled (groupName, addTagId));
    menu.addSeparator();
    menu.addItem (renameGroupId, "Rename", isGroupMenuItemEnabled (groupName, renameGroupId));
    menu.addItem (removeGroupId, "Remove", isGroupMenuItemEnabled (groupName, removeGroupId));
    menu.addSeparator();
    menu.addItem (moveUpId, "Move up", isGroupMenuItemEnabled (groupName, moveUpId));
    menu.addItem (moveDownId, "Move down", isGroupMenuItemEnabled (groupName, moveDownId));
    return menu;
}

void FilterComp::groupMenuItemChosen (int itemId)
{
    // Copied, so that a listener opening another group menu does not change the name in use.
    const auto name = menuGroupName;

    if (isGroupMenuItemEnabled (name, itemId))
    {
        switch (itemId)
        {
        case addTagId:
            showNewTagDialog();
            break;
        case renameGroupId:
            showRenameGroupDialog();
            break;
        case removeGroupId:
            if (design.removeGroup (name))
            {
                rebuildBoxes();
                if (onGroupRemoved)
                    onGroupRemoved (*this, name);
            }
            break;
        case moveUpId:
        case moveDownId:
            if (design.moveGroup (name, itemId == moveUpId ? -1 : 1))
            {
                rebuildBoxes();
                if (onGroupMoved)
                    onGroupMoved (*this, name);
            }
            break;
        default:
            break;
        }
    }

    menuGroupBox = nullptr;
}

void FilterComp::showTagMenu (FilterTagComp& chip)
{
    if (!menusEnabled)
        return;

    menuTag = chip.getTag();
    juce::Component::SafePointer<FilterComp> safe (this);
    // The callback carries its own copy of the tag, as menuTag may change before the menu is
    // answered; tagMenuItemChosen sets it again for the rename dialog.
    const auto tag = menuTag;

    showMenu (createTagMenu (tag), chip,
              [safe, tag] (int itemId)
              {
                  if (safe != nullptr)
                      safe->tagMenuItemChosen (tag, itemId);
              });
}

void FilterComp::showGroupMenu (FilterGroupComp& box)
{
    menuGroupName = box.getGroup().name;
    menuGroupBox = &box;
    juce::Component::SafePointer<FilterComp> safe (this);

    showMenu (createGroupMenu (menuGroupName), box.getNameLabel(),
              [safe] (int itemId)
              {
                  if (safe != nullptr)
                      safe->groupMenuItemChosen (itemId);
              });
}

// Returns while the menu is still open. menuTarget has to live as long as the menu does, so it is
// a member, and the callback does nothing when this component is gone by then.
void FilterComp::showMenu (const juce::PopupMenu& menu, juce::Component& target,
                           std::function<void (int)> onResult)
{
    // Inside an editor the menu opens over a stand-in at the editor's scale.
    menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (&target);
    auto* anchor = menuTarget->getParentComponent() != nullptr
                       ? static_cast<juce::Component*> (menuTarget.get())
                       : &target;

    auto copy = menu;
    copy.setLookAndFeel (&getLookAndFeel());

    juce::Component::SafePointer<FilterComp> safe (this);
    copy.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor),
                        [safe, onResult] (int itemId)
                        {
                            if (safe == nullptr)
                                return;

                            // Goes before the result is handled, because that may rebuild the
                            // boxes and delete the component it was made for.
                            safe->menuTarget.reset();

                            if (onResult)
                                onResult (itemId);
                        });
}

//==============================================================================
std::unique_ptr<CharactersInputFilter> FilterComp::createTagNameFilter()
{
    const TagAndGroupNamesInputFilter groupNames;
    return std::make_unique<CharactersInputFilter> (groupNames.getForbiddenCharacters() + ":");
}

// The caller owns the window and stores it in the member for its kind; alertWindowClosed tells the
// dialogs apart by comparing with those members.
std::unique_ptr<Kelvra::InputTextWindow>
FilterComp::openDialog (const juce::String& title, const juce::String& message,
                        const juce::String& initialText, const juce::StringArray& existingNames,
                        const juce::String& duplicateText, std::unique_ptr<CharactersInputFilter> filter)
{
    return std::unique_ptr<Kelvra::InputTextWindow> (Kelvra::InputTextWindow::show (
        this, title, message, initialText, existingNames, duplicateText, false, std::move (filter), this));
}

void FilterComp::showNewGroupDialog()
{
    newGroupDialog.reset();
    const auto names = design.getGroupNames();
    newGroupDialog = openDialog ("New Group", "Enter name:", makeUniqueName (names, "My Group"), names,
                                 "Group already exists.", std::make_unique<TagAndGroupNamesInputFilter>());
}

void FilterComp::showNewTagDialog()
{
    showNewTagDialog (menuGroupName);
}

void FilterComp::showNewTagDialog (const juce::String& groupName)
{
    newTagDialog.reset();
    // Remembered for alertWindowClosed, as menuGroupName may name another group by the time the
    // dialog closes.
    newTagGroupName = groupName;
    const auto tags = design.getAllTags();
    newTagDialog = openDialog ("New Tag", "Enter name:", makeUniqueName (tags, "My Tag"), tags,
                               "Tag already exists.", createNewTagsFilter());

    // Several tags at once, separated by "|": refused only when none of them is new.
    newTagDialog->setTextCheck (
        [tags] (const juce::String& text) -> juce::String
        {
            // Read against no existing names, to tell text without a usable name from text whose
            // names are all taken. With Warm in the design, "warm" is refused and "warm|Dark"
            // passes because Dark is new.
            const auto entered = newTagsIn (text, {});

            if (entered.isEmpty())
                return "Enter at least one name.";

            return newTagsIn (text, tags).isEmpty() ? "Tag already exists." : juce::String();
        });
}

std::unique_ptr<CharactersInputFilter> FilterComp::createNewTagsFilter()
{
    // The bar separates names here, so it must be possible to type it; the rename dialog takes a
    // single name and uses createTagNameFilter unchanged.
    return std::make_unique<CharactersInputFilter> (
        createTagNameFilter()->getForbiddenCharacters().removeCharacters ("|"));
}

// Names already taken and repeats within the text fall out by the same insertion: with Bass
// existing, "bass|Lead|LEAD" gives Lead. An unusable name is dropped before it can take up a key.
juce::StringArray FilterComp::newTagsIn (const juce::String& text, const juce::StringArray& existing)
{
    // Tags compare exactly, but the dialogs refuse a name differing from another only in case.
    StringSet taken;

    for (const auto& tag : existing)
        taken.insert (caselessKey (tag));

    juce::StringArray fresh;

    for (const auto& tag : parseTags (text))
        if (isUsableTagName (tag) && taken.insert (caselessKey (tag)).second)
            fresh.add (tag);

    return fresh;
}

void FilterComp::showRenameGroupDialog()
{
    renameGroupDialog.reset();
    renameGroupOldName = menuGroupName;
    renameGroupDialog =
        openDialog ("Rename group", "Enter new name:", renameGroupOldName, design.getGroupNames(),
                    "Group already exists.", std::make_unique<TagAndGroupNamesInputFilter>());
}

void FilterComp::showRenameTagDialog()
{
    renameTagDialog.reset();
    renameTagOldTag = menuTag;
    renameTagDialog = openDialog ("Rename Tag", "Enter new name:", renameTagOldTag, design.getAllTags(),
                                  "Tag already exists.", createTagNameFilter());
}

// Handles the answer of each dialog, cancelled ones too. The window is moved out of its member
// first, so the member is free if a listener opens a new dialog, and closing keeps the window
// until the method ends. Fixed tags and groups are tested again because the designs may have
// changed while the dialog was open. A window matching no member is ignored.
void FilterComp::alertWindowClosed (Kelvra::AlertWindow* window, int buttonId)
{
    if (window == nullptr)
        return;

    const auto confirmed = buttonId == Kelvra::AlertWindow::okId;
    std::unique_ptr<Kelvra::InputTextWindow> closing;

    if (window == newGroupDialog.get())
    {
        closing = std::move (newGroupDialog);

        if (confirmed)
        {
            design.addGroup (closing->getText(), {}, TagGroup::any);
            rebuildBoxes();
            if (onGroupAdded)
                onGroupAdded (*this);
        }
    }
    else if (window == newTagDialog.get())
    {
        closing = std::move (newTagDialog);
        const auto text = closing->getText();

        // Only tags the design does not hold yet: a tag in two groups would cost the later group
        // at the next reading of the filter file.
        const auto fresh = newTagsIn (text, design.getAllTags());

        if (confirmed && !fresh.isEmpty() && !isFixedGroup (newTagGroupName) &&
            design.addTagsToGroup (fresh, newTagGroupName))
        {
            rebuildBoxes();
            // The listener gets the text as typed, which may hold names that were not added.
            if (onTagsAdded)
                onTagsAdded (*this, text);
        }
    }
    else if (window == renameGroupDialog.get())
    {
        closing = std::move (renameGroupDialog);
        const auto newName = closing->getText();

        if (confirmed && !isFixedGroup (renameGroupOldName) &&
            design.renameGroup (renameGroupOldName, newName))
        {
            rebuildBoxes();
            if (onGroupRenamed)
                onGroupRenamed (*this, renameGroupOldName, newName);
        }
    }
    else if (window == renameTagDialog.get())
    {
        closing = std::move (renameTagDialog);
        const auto newTag = closing->getText();

        if (confirmed && isUsableTagName (newTag) && !isFixedTag (renameTagOldTag) &&
            design.renameTag (renameTagOldTag, newTag))
        {
            rebuildBoxes();
            if (onTagRenamed)
                onTagRenamed (*this, renameTagOldTag, newTag);
        }
    }
    else
    {
        return;
    }

    // JUCE expects a component to be showing when it asks for the focus.
    if (isShowing())
        grabKeyboardFocus();
}

//==============================================================================
void FilterComp::rebuildBoxes()
{
    // Each edit of the design comes here before its listener is called, so the listener finds
    // boxes that match the design. Box and chip pointers taken earlier are invalid afterwards.
    menuGroupBox = nullptr;
    boxes.clear();

    for (auto& group : design.groups)
    {
        auto* box = boxes.add (new FilterGroupComp (*this, group));
        configureBox (*box);
        addAndMakeVisible (box);
    }

    layoutBoxes();
}

void FilterComp::configureBox (FilterGroupComp& box)
{
    const auto& name = box.getGroup().name;
    // The unnamed group is not marked, even when the default design has no such group.
    box.setUserGroup (markDefaults && name.isNotEmpty() && defaultDesign.indexOfGroup (name) < 0);
    box.setTagStates (tagsEnabled, showIcons, stateSets);
    box.setOperatorVisible (showOperators);
}

void FilterComp::configureAllBoxes()
{
    for (auto* box : boxes)
        configureBox (*box);
}

void FilterComp::layoutBoxes()
{
    // Boxes that change their height while being placed report it back through
    // childBoundsChanged; the loop below takes their new heights anyway.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    auto y = 0;

    for (auto* box : boxes)
    {
        // The width is set before the height is read, as a box may change its height in response.
        // Boxes 40 and 60 high with a gap g start at 0 and 40 + g, and the total is 100 + 2g: the
        // last gap counts too.
        box->setWidth (width);
        box->setTopLeftPosition (0, y);
        y += box->getHeight() + boxGap;
    }

    setSize (width, y);
}

void FilterComp::paint (juce::Graphics&)
{
}

// A box that changes its size by itself shifts those below it; while layoutBoxes runs, the changes
// it causes must not start it again.
void FilterComp::childBoundsChanged (juce::Component*)
{
    if (!layingOut)
        layoutBoxes();
}
