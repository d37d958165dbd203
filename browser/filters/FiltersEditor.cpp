/*
 * Keeps the user design, the working design and the pane in step. A design loaded or merged from
 * the file becomes the user design, the working design is cut down to its tags, and the pane is
 * filled from both. Clicks come back through the pane's callbacks into setWorkingDesign, which
 * calls onChange if the result differs. The user design must be current before the working design
 * is set, because it decides which tags survive.
 */
#include "browser/filters/FiltersEditor.h"

FiltersEditor::FiltersEditor (const juce::File& file, const FilterDesign& defaults)
    : filterFile (file, defaults)
{
    workingDesign.name = workingDesignName;

    // The pane is set up before the file fills it, so its boxes are made and configured once.
    pane.setDefaultDesign (defaults);
    pane.setMarkDefaults (true);
    pane.setTagStates (true, false, {}, {}, {});
    pane.setShowOperators (true);
    pane.menusEnabled = true;

    reloadFilterFile();

    // Connected only after the first load, so filling the pane above can't come back as a user's
    // edit.
    pane.onTagStatesChanged = [this] { paneStatesChanged(); };
    pane.onModeChanged = [this] { paneStatesChanged(); };
    addAndMakeVisible (pane);
}

FiltersEditor::~FiltersEditor() = default;

//==============================================================================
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

//==============================================================================
void FiltersEditor::setDefaultFilterDesign (const FilterDesign& design)
{
    if (design == filterFile.getDefaultDesign())
        return;

    filterFile.setDefaultDesign (design);
    pane.setDefaultDesign (design);
    reloadFilterFile();
}

void FiltersEditor::reloadFilterFile()
{
    setFilterDesign (filterFile.load(), false);

    if (onDesignLoaded)
        onDesignLoaded();

    // Needed even when the loaded design equals the present one and setFilterDesign returns early:
    // the pane may just have been given new defaults.
    updatePane();
}

void FiltersEditor::setFilterDesign (const FilterDesign& design, bool save)
{
    if (design == userDesign)
        return;

    userDesign = design;

    // Saving comes first because it can replace userDesign with a merged one, which the two
    // updates below must work from.
    if (save)
        saveFilterFile();

    updateWorkingDesign();
    updatePane();
}

void FiltersEditor::saveFilterFile()
{
    // What another instance wrote since comes back in the user design.
    userDesign = filterFile.save (userDesign);
}

bool FiltersEditor::fileMayHaveChanged() const
{
    return filterFile.mayHaveChanged();
}

bool FiltersEditor::takeChangesFromFile()
{
    const auto taken = filterFile.takeChanges (userDesign);

    if (!taken || *taken == userDesign)
    {
        if (taken)
            userDesign = *taken;
        return false;
    }

    userDesign = *taken;
    updateWorkingDesign();
    updatePane();
    return true;
}

void FiltersEditor::updateWorkingDesign()
{
    setWorkingDesign (restrictToUserTags (workingDesign, userDesign));
    updateTagStates();
}

void FiltersEditor::setWorkingDesign (const FilterDesign& design)
{
    // Cut down before comparing, so a design that differs only by tags the user design lacks
    // causes no onChange.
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
    // readState finds the design by this name, so it is set again on what the pane hands back.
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
    // Resizing the pane can already trigger childBoundsChanged, which still uses the editor's old
    // width; the setSize below then gives the final size.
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

    // Without a matching child the present working design stays, yet the active flag is still
    // read. Tags the user design lacks are dropped here, so the filter file has to be loaded
    // before a state is restored.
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

// Follows a pane that changes its height by itself. Resizing the editor moves no child, so this
// doesn't loop.
void FiltersEditor::childBoundsChanged (juce::Component* child)
{
    if (child == &pane)
        setSize (getWidth(), pane.getBottom());
}
