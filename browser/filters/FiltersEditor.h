#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/filters/FilterComp.h"
#include "content/FilterDesign.h"
#include "content/UserFilterFile.h"

/** The content of the browser's "Filter" block: a filter pane (FilterComp) in which the user
    arranges tags into groups and switches tags on, and the four designs behind it:

    - the default design: the factory content's groups, fixed (setDefaultFilterDesign);
    - the saved design: the user's own groups, as stored in the filter file "User.filter";
    - the user design: the default groups followed by the user's groups, shown in the pane;
    - the working design, named "State": the groups with at least one tag switched on, each with
      only those tags and its All/Any mode. It is the filter the browser applies while the
      editor is active, and it is kept in the browser's part of the plug-in state.

    Every new user design (setFilterDesign with save) rewrites the filter file with the user's
    own part only; the working design then keeps only tags the user design still holds. Reading,
    merging and writing the file are the file's own (UserFilterFile): this only shows and edits.
    Message thread only.
*/
class FiltersEditor : public juce::Component
{
public:
    /** The name of the working design, in the design and in the state element. */
    static constexpr const char* workingDesignName = "State";
    /** The type of the state element. */
    static constexpr const char* stateType = "FiltersEditor";
    /** The name of the filter file in the content settings folder, and of the factory package's
        entry. */
    static constexpr const char* filterFileName = UserFilterFile::fileName;
    static constexpr const char* packageEntryName = UserFilterFile::packageEntryName;

    /** Reads the filter file behind the default design (none: all of its groups count as the
        user's). */
    explicit FiltersEditor (const juce::File& filterFile, const FilterDesign& defaultDesign = {});
    ~FiltersEditor() override;

    /** After the filter file was read and merged (the browser then takes the pane's design). */
    std::function<void()> onDesignLoaded;
    /** After the active flag or the working design changed (the browser then filters again). */
    std::function<void()> onChange;

    //==============================================================================
    /** A new default design: stored, given to the pane, and the filter file is read again
        behind it. Nothing for a design equal to the present one. */
    void setDefaultFilterDesign (const FilterDesign& design);

    /** A new user design: stored (nothing when equal to the present one); with save, the filter
        file is rewritten; then the working design and the pane follow. */
    void setFilterDesign (const FilterDesign& design, bool save);

    /** Whether the working design applies; the pane is disabled while not. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** The pane gets the width, and the editor the pane's height. */
    void setWidth (int newWidth);

    /** "FiltersEditor" with "active" and the working design's "Filter" element. */
    juce::ValueTree writeState() const;

    /** Takes the working design from a "Filter" child named "State" and the active flag
        ("active", true when missing); a tree of another type changes nothing. */
    void readState (const juce::ValueTree& state);

    //==============================================================================
    /** Reads the filter file and merges it behind the default groups. */
    void reloadFilterFile();

    /** The working design, restricted to the user design's tags, and the chips after it. */
    void updateWorkingDesign();

    /** Takes the design, restricted to the user design's tags, as the working design; onChange
        when that changed it. */
    void setWorkingDesign (const FilterDesign& design);

    /** The pane shows the user design with the working design's modes. */
    void updatePane();

    /** The pane's chips: on for the working design's tags, off for the others. */
    void updateTagStates();

    const FilterDesign& getDefaultDesign() const noexcept { return filterFile.getDefaultDesign(); }
    const FilterDesign& getSavedDesign() const noexcept { return filterFile.getSavedDesign(); }
    const FilterDesign& getUserDesign() const noexcept { return userDesign; }
    const FilterDesign& getWorkingDesign() const noexcept { return workingDesign; }
    FilterComp& getFilterComp() noexcept { return pane; }
    const juce::File& getFilterFile() const noexcept { return filterFile.getFile(); }

    //==============================================================================
    // How the working design and the pane follow the user design.

    /** The design keeping only the user design's tags, groups left empty dropped. */
    static FilterDesign restrictToUserTags (const FilterDesign& design, const FilterDesign& user);

    /** The user design with the working design's modes (groups of the same name, ignoring
        case). */
    static FilterDesign designForPane (const FilterDesign& user, const FilterDesign& working);

    /** Reads the filter file when another instance changed it since this one last read or wrote
        it, and takes the others' groups and tags into the user design (keeping its unnamed group
        of the tags no group holds). False when the file was as last seen. */
    bool takeChangesFromFile();
    /** Whether the file's size or time differs from when it was last read or written: cheap
        enough to ask often. */
    bool fileMayHaveChanged() const;

    void paint (juce::Graphics&) override;
    void enablementChanged() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    void saveFilterFile();
    void paneStatesChanged();

    FilterComp pane;
    /** The default and the saved design are the file's. */
    UserFilterFile filterFile;
    FilterDesign userDesign, workingDesign;
    int width = 0;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiltersEditor)
};
