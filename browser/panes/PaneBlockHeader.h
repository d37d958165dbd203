#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/GlobalGuiTheme.h"

/** A label that reacts to the pointer and to clicks while its owner makes it clickable: it shows
    the theme's buttonTextColour under the pointer and calls onClick when pressed. A label that is
    not clickable, or disabled, keeps the theme's textColour and ignores clicks. Message thread.
*/
class ClickableLabel : public juce::Label
{
public:
    explicit ClickableLabel (const juce::String& text = {});
    ~ClickableLabel() override = default;

    /** Called on a press while clickable and enabled; set by the owner. */
    std::function<void()> onClick;

    /** Gates the hover colour and onClick; owners write it directly. */
    bool clickable = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

protected:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabel)
};

/** The header of a collapsible block of a browser pane: a disclosure arrow flush with the left
    edge, the title right of it, and room for a subclass's controls at the right end
    (extraItems, one width per item in extraColumns). It draws nothing itself.

    The arrow button's toggle state is the block's expanded state (on = expanded, the start);
    clicking it reports the new state through onExpandedChange. The header hides or shows
    nothing: its owner does. Message thread.
*/
class PaneBlockHeader : public juce::Component
{
public:
    explicit PaneBlockHeader (const juce::String& title);
    ~PaneBlockHeader() override;

    /** The new expanded state, after a click on the arrow (or a notifying setToggleState). */
    std::function<void (bool)> onExpandedChange;
    /** A click on the title while it is clickable. */
    std::function<void()> onTitleClick;

    /** Components right of the title, left to right, and their column widths. */
    juce::Array<juce::GridItem> extraItems;
    juce::Array<juce::Grid::TrackInfo> extraColumns;

    /** Toggle state = expanded. Owners read and restore it directly. */
    juce::DrawableButton expandButton;
    ClickableLabel titleLabel;

    bool isExpanded() const { return expandButton.getToggleState(); }

    /** Recolours the arrow: theme buttonTextColour, and its contrasting colour under the
        pointer. */
    void lookAndFeelChanged() override;
    void resized() override;

protected:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    void updateArrowImages();

    std::unique_ptr<juce::Drawable> caretDown, caretRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaneBlockHeader)
};

/** The on/off switch of a pane: a toggling drawable button that starts on, its icon in the
    look-and-feel's buttonIconColourId (theme buttonTextColour). Message thread. */
class ActivityButton : public juce::DrawableButton
{
public:
    ActivityButton();
    ~ActivityButton() override = default;

    void lookAndFeelChanged() override;

private:
    std::unique_ptr<juce::Drawable> switchOn, switchOff;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityButton)
};

/** A pane header with an on/off switch at its right end: the title is clickable exactly while
    the switch is on, and every click on the switch is reported through onActivityChange.
    Message thread. */
class ActivityHeader : public PaneBlockHeader
{
public:
    explicit ActivityHeader (const juce::String& title);
    ~ActivityHeader() override = default;

    /** The header, after its switch changed. */
    std::function<void (ActivityHeader&)> onActivityChange;

    /** Toggle state = the pane is active. */
    ActivityButton activityButton;

    bool isActive() const { return activityButton.getToggleState(); }

    void resized() override;

private:
    void activityClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityHeader)
};
