#include "browser/filters/FiltersEditor.h"

#include "content/FileReplacement.h"
#include "content/OutsideFile.h"
#include "content/TagList.h"

#include <algorithm>

namespace
{
// The group keeps, in order and once each, the tags the list does not hold; an empty group or
// an empty list changes nothing.
void removeListedTags (juce::StringArray& groupTags, const juce::StringArray& list)
{
    if (groupTags.isEmpty() || list.isEmpty())
        return;

    juce::StringArray kept;

    for (const auto& tag : groupTags)
        if (!list.contains (tag))
            kept.addIfNotAlreadyThere (tag);

    groupTags = kept;
}
} // namespace

FiltersEditor::FiltersEditor (const juce::File& file)
    : filterFile (file)
{
    workingDesign.name = workingDesignName;

    reloadFilterFile();

    pane.onTagStatesChanged = [this] { paneStatesChanged(); };
    pane.onModeChanged = [this] { paneStatesChanged(); };

    pane.setMarkDefaults (true);
    pane.setTagStates (true, false, {}, {}, {});
    pane.setShowOperators (true);
    pane.menusEnabled = true;
    addAndMakeVisible (pane);
}

FiltersEditor::~FiltersEditor() = default;

//==============================================================================
FilterDesign FiltersEditor::userPartOfSaved (const FilterDesign& saved, const FilterDesign& defaults)
{
    auto part = saved;
    part.removeGroupsNamed (defaults.getGroupNames());

    const auto defaultTags = defaults.getAllTags();

    for (auto& group : part.groups)
    {
        removeListedTags (group.tags, defaultTags);

        // What a damaged file holds beyond valid tags is left out.
        for (int i = group.tags.size(); --i >= 0;)
            if (!isStorableTag (group.tags[i]))
                group.tags.remove (i);
    }

    return part;
}

FilterDesign FiltersEditor::mergeWithDefaults (const FilterDesign& defaults, const FilterDesign& userPart)
{
    auto merged = defaults;

    for (const auto& group : userPart.groups)
        merged.addGroup (group);

    return merged;
}

FilterDesign FiltersEditor::userPartForFile (const FilterDesign& user, const FilterDesign& defaults)
{
    auto part = user;
    const auto defaultTags = defaults.getAllTags();

    for (auto& group : part.groups)
        removeListedTags (group.tags, defaultTags);

    part.removeGroupsNamed (defaults.getGroupNames());
    part.removeGroupsNamed (juce::StringArray (juce::String()));
    return part;
}

FilterDesign FiltersEditor::restrictToUserTags (const FilterDesign& design, const FilterDesign& user)
{
    auto restricted = design;
    restricted.restrictToTags (user.getAllTags(), true);
    return restricted;
}

FilterDesign FiltersEditor::designForPane (const FilterDesign& user, const FilterDesign& working)
{
    auto shown = user;
    shown.takeModesFrom (working);
    return shown;
}

FilterDesign FiltersEditor::readFilterFile (const juce::File& file, bool* hasUnreadContent)
{
    // The file's bytes go to the safe reader as they are; only whether anything but blanks
    // was there is asked of them here.
    const auto contents = OutsideFile::read (file, OutsideFile::filter);
    const auto& bytes = contents.data;

    juce::MemoryInputStream stream (bytes, false);
    auto design = FilterDesign::fromStream (stream);

    if (hasUnreadContent != nullptr)
    {
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        const bool onlyBlanks =
            std::all_of (data, data + bytes.getSize(),
                         [] (unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        // Something there that could not be read at all (too large, a pipe) is never
        // replaced unseen either.
        *hasUnreadContent = (!onlyBlanks && design.groups.isEmpty()) || (!contents && file.exists());
    }

    return design;
}

FilterDesign FiltersEditor::readPackageFilterDesign (const Package& package)
{
    juce::MemoryBlock data;

    if (!package.isValid() || !package.readEntry (packageEntryName, data))
        return {};

    juce::MemoryInputStream stream (data, false);
    return FilterDesign::fromStream (stream);
}

juce::File FiltersEditor::getBackupFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bak");
}

//==============================================================================
void FiltersEditor::setDefaultFilterDesign (const FilterDesign& design)
{
    if (design == defaultDesign)
        return;

    defaultDesign = design;
    pane.setDefaultDesign (design);
    reloadFilterFile();
}

void FiltersEditor::reloadFilterFile()
{
    auto unread = false;
    savedDesign = userPartOfSaved (readFilterFile (filterFile, &unread), defaultDesign);
    keepCopyBeforeSaving = keepCopyBeforeSaving || unread;

    setFilterDesign (mergeWithDefaults (defaultDesign, savedDesign), false);

    if (onDesignLoaded)
        onDesignLoaded();

    updatePane();
}

void FiltersEditor::setFilterDesign (const FilterDesign& design, bool save)
{
    if (design == userDesign)
        return;

    userDesign = design;

    if (save)
        saveFilterFile();

    updateWorkingDesign();
    updatePane();
}

void FiltersEditor::saveFilterFile()
{
    savedDesign = userPartForFile (userDesign, defaultDesign);

    // A file that could not be read is kept before it is replaced; while that fails, it is
    // not replaced at all.
    if (keepCopyBeforeSaving && filterFile.existsAsFile())
    {
        const auto old = OutsideFile::read (filterFile, OutsideFile::filter);

        if (!old || !replaceFileWithData (getBackupFile (filterFile), old.data.getData(), old.data.getSize()))
            return;
    }

    keepCopyBeforeSaving = false;

    // A failed write leaves the old file as it was; the next edit writes again.
    replaceFileWithText (filterFile, savedDesign.toXmlText());
}

void FiltersEditor::updateWorkingDesign()
{
    setWorkingDesign (restrictToUserTags (workingDesign, userDesign));
    updateTagStates();
}

void FiltersEditor::setWorkingDesign (const FilterDesign& design)
{
    const auto restricted = restrictToUserTags (design, userDesign);

    if (restricted == workingDesign)
        return;

    workingDesign = restricted;

    if (onChange)
        onChange();
}

void FiltersEditor::updatePane()
{
    pane.setFilterDesign (designForPane (userDesign, workingDesign));
}

void FiltersEditor::updateTagStates()
{
    pane.setTagStates (true, false, workingDesign.getAllTags(), {}, {});
}

void FiltersEditor::paneStatesChanged()
{
    auto selected = pane.getSelectedDesign();
    selected.name = workingDesignName;
    setWorkingDesign (selected);
}

//==============================================================================
void FiltersEditor::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    pane.setEnabled (active);

    if (onChange)
        onChange();
}

void FiltersEditor::setWidth (int newWidth)
{
    if (newWidth == width)
        return;

    width = newWidth;
    pane.setWidth (width);
    pane.setTopLeftPosition (0, 0);
    setSize (width, pane.getBottom());
    repaint();
}

juce::ValueTree FiltersEditor::writeState() const
{
    juce::ValueTree state (stateType);
    state.setProperty ("active", active, nullptr);
    state.appendChild (workingDesign.toValueTree(), nullptr);
    return state;
}

void FiltersEditor::readState (const juce::ValueTree& state)
{
    if (!state.hasType (stateType))
        return;

    for (const auto& child : state)
    {
        if (child.hasType ("Filter") && child.getProperty ("name").toString() == workingDesign.name)
        {
            setWorkingDesign (FilterDesign::fromValueTree (child));
            updatePane();
            updateTagStates();
            break;
        }
    }

    setActive (static_cast<bool> (state.getProperty ("active", true)));
}

//==============================================================================
void FiltersEditor::paint (juce::Graphics&)
{
}

void FiltersEditor::enablementChanged()
{
    repaint();
}

void FiltersEditor::childBoundsChanged (juce::Component* child)
{
    if (child == &pane)
        setSize (getWidth(), pane.getBottom());
}
