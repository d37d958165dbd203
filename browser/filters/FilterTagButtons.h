#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/FilterDesign.h"
#include "lookandfeel/GlobalGuiTheme.h"

class FilterComp;

/** One tag of a group box of the filter pane: a chip 16 pixels high that shows the tag's state
    for the pane's current use and cycles it on a left click.

    States (State): inactive (-1, never changed by clicking), mixed (0: the tag is on some of the
    items concerned), on (1), off (2). A click moves to the next state; after off comes the state
    the owner started the chip from (stateAfterOff: mixed for a chip that started mixed, else on),
    so a mixed chip cycles mixed, on, off, mixed and the others between on and off. A locked chip
    ignores left clicks. Every change by the user goes to FilterComp::tagStateChanged; a right
    click opens the pane's tag menu.

    With icons shown the chip is 12 pixels wider and marks a changed state with an asterisk, or a
    locked one with a crossed circle. Colours are the theme's chip slots 17 to 22, read while
    painting. Message thread.
*/
class FilterTagComp : public juce::TextButton
{
public:
    enum State
    {
        inactive = -1,
        mixed = 0,
        on = 1,
        off = 2
    };

    /** The chip's fixed height and the inset of its icon area. */
    static constexpr int chipHeight = 16;
    static constexpr int iconInset = 4;

    FilterTagComp (FilterComp& owner, const juce::String& tag);
    ~FilterTagComp() override;

    juce::String getTag() const { return getButtonText(); }

    /** Sets the state and the state the owner starts the chip from. A state equal to the present
        one keeps the chip as it is, but a new starting state is still taken (the changed mark
        and the click cycle follow it). */
    void setState (const int& newState, const int& newStartingState);
    int getState() const noexcept { return state; }
    int getStartingState() const noexcept { return startingState; }
    int getStateAfterOff() const noexcept { return stateAfterOff; }

    void setLocked (bool shouldBeLocked);
    bool isLocked() const noexcept { return locked; }

    /** On a change the chip refits its width. */
    void setShowIcons (bool shouldShowIcons);
    bool getShowIcons() const noexcept { return showIcons; }

    /** Width: the text button's best width at 16 pixels, plus the icon area while icons are
        shown; height 16. */
    void updateSize();

    /** Where the icons are drawn: (4, 4, 8, 8). */
    juce::Rectangle<float> getIconArea() const noexcept { return iconArea; }

    bool isChangedIconVisible() const;
    bool isLockedIconVisible() const;

    /** The state that follows off, for a starting state of -1 to 2 (-1, 0, 1, 1). */
    static int stateAfterOffFor (int startingState);

    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void lookAndFeelChanged() override;
    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    void updateIcons();
    /** The icon, made when it is first shown: a pane of thousands of chips shows none. */
    juce::Drawable* makeIcon (std::unique_ptr<juce::Drawable>& icon, int id);

    FilterComp& owner;
    int state = inactive;
    int startingState = inactive;
    int stateAfterOff = inactive;
    bool showIcons = false;
    bool locked = false;
    const juce::Rectangle<float> iconArea{(float)iconInset, (float)iconInset,
                                          (float)(chipHeight - 2 * iconInset),
                                          (float)(chipHeight - 2 * iconInset)};
    std::unique_ptr<juce::Drawable> changedIcon, lockedIcon;
    // The text's fitting width, measured again only for another text or look-and-feel.
    int textWidth = -1;
    juce::String measuredText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTagComp)
};

/** A group's All/Any switch: on ("All") while the group needs all of its tags, off ("Any")
    while one is enough. A click writes the group's mode in place and calls the owner's
    FilterComp::onModeChanged. Message thread.
*/
class FilterTagsOperatorComp : public juce::TextButton
{
public:
    /** The group belongs to the owner's design and must outlive the switch. */
    FilterTagsOperatorComp (FilterComp& owner, TagGroup& group);
    ~FilterTagsOperatorComp() override;

    void lookAndFeelChanged() override;
    void clicked() override;

private:
    void updateText();

    FilterComp& owner;
    TagGroup& group;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTagsOperatorComp)
};
