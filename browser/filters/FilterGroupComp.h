#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/ContentBrowserLAF.h"
#include "browser/filters/FilterTagButtons.h"
#include "browser/panes/PaneBlockHeader.h"
#include "content/FilterDesign.h"
#include "content/StringSet.h"
#include "lookandfeel/GlobalGuiTheme.h"

class FilterComp;

/** The pane's chip lists as sets, so that configuring a box costs time in its chips alone. */
struct TagStateSets
{
    StringSet on, mixed, locked, startingOn, startingMixed;
};

/** One group of the filter pane, drawn as a framed box: an icon (a factory for a default group,
    a person for one of the user's), the group's name ("Unassigned" for the unnamed group), the
    All/Any switch at the top right, and one chip per tag flowing left to right in rows.

    The box shows a group of its pane's design and is valid until the pane rebuilds its boxes.
    Its height follows the chips (setWidth and the other setters lay it out). Message thread.
*/
class FilterGroupComp : public juce::Component
{
public:
    /** The name shown for the unnamed group. */
    static constexpr const char* unnamedGroupTitle = "Unassigned";

    // Layout of a box.
    static constexpr int iconSize = 17;
    static constexpr int iconIndent = 4;
    static constexpr int margin = 4;
    static constexpr int chipGap = 5;
    static constexpr int chipsTop = 26;
    static constexpr int rowPitch = 21;

    FilterGroupComp (FilterComp& pane, TagGroup& group);
    ~FilterGroupComp() override;

    TagGroup& getGroup() const noexcept { return group; }
    bool isUnnamed() const { return group.name.isEmpty(); }

    /** Deletes the chips and makes one per tag of the group; then lays out. */
    void createTagChips();

    /** When changed: stored and laid out. */
    void setWidth (int newWidth);
    int getBoxWidth() const noexcept { return width; }

    /** Whether the name opens the group menu when clicked. */
    void setUserGroup (bool isUserGroup);
    bool isUserGroup() const noexcept { return userGroup; }

    /** Configures every chip from the pane's lists (mixed before on, else off; all exact) and
        lays out. */
    void setTagStates (bool tagsEnabled, bool showIcons, const juce::StringArray& onTags,
                       const juce::StringArray& mixedTags, const juce::StringArray& lockedTags,
                       const juce::StringArray& startingOnTags, const juce::StringArray& startingMixedTags);
    void setTagStates (bool tagsEnabled, bool showIcons, const TagStateSets& states);

    /** The switch shows while the flag is set and the group has more than one tag. */
    void setOperatorVisible (bool shouldBeVisible);

    /** The tags of the chips in a state, each once. */
    juce::StringArray getTagsInState (int state) const;

    int getNumChips() const noexcept { return chips.size(); }
    FilterTagComp* getChip (int index) const noexcept { return chips[index]; }
    /** The chip of exactly that tag, or null. */
    FilterTagComp* findChip (const juce::String& tag) const;

    juce::DrawableButton& getIconButton() noexcept { return icon; }
    ClickableLabel& getNameLabel() noexcept { return nameLabel; }
    FilterTagsOperatorComp& getOperator() noexcept { return operatorSwitch; }
    /** The pane's look-and-feel of its chips and switches, which every box uses. */
    TagButtonLAF& getTagButtonLookAndFeel() noexcept;

    /** Whether the icon is the factory's (the default design has a group of this name). */
    bool showsFactoryIcon() const noexcept { return factoryIcon; }

    /** The chip state of a tag by the lists: mixed when listed there, else on, else off. */
    static int stateFor (const juce::String& tag, const juce::StringArray& onTags,
                         const juce::StringArray& mixedTags);
    static int stateFor (const juce::String& tag, const StringSet& onTags, const StringSet& mixedTags);

    /** Where chips of the given widths go in a box of the width: left to right from x = 5 with
        5 pixels between them, in rows 21 pixels apart from y = 26; a chip that would end beyond
        width - 5 starts the next row. A chip at least width - 10 wide is narrowed to that
        (widths are changed in place). Returns the box's height: the last row's y + 21, or 26
        without chips. */
    static int flowChips (juce::Array<int>& widths, int boxWidth, juce::Array<juce::Point<int>>& positions);

    /** Places icon, name, switch and chips for the present width and sets the box's height. */
    void layout();

    /** Recolours the icon to the theme's textColour. */
    void lookAndFeelChanged() override;
    /** The frame: a rounded outline in the theme's separatorColour. */
    void paint (juce::Graphics&) override;

private:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    FilterComp& pane;
    TagGroup& group;
    juce::Colour iconColour{0xff000000};
    juce::DrawableButton icon;
    bool factoryIcon = false;
    ClickableLabel nameLabel;
    juce::OwnedArray<FilterTagComp> chips;
    FilterTagsOperatorComp operatorSwitch;
    int width = 0;
    bool userGroup = false;
    bool operatorWanted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGroupComp)
};
