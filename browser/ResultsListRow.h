#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/ContentItem.h"

class ResultsList;

/** One row of the result list (ResultsList::Item): an item copy with its pin and favourite
    buttons. The list reuses a row for other items as it scrolls or changes. Message thread. */
class ResultsListRow : public juce::Component
{
public:
    ResultsListRow (ResultsList& list, const ContentItem& item);
    ~ResultsListRow() override;

    const ContentItem& getItem() const noexcept { return item; }
    /** Shows another item; a press begun on the old item is dropped. */
    void setItem (const ContentItem& newItem);
    /** The listed index this row shows; -1 while it is free. */
    int getIndex() const noexcept { return index; }
    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected);

    /** Toggle states from the item's flags, visibility from the pointer. */
    void updateButtons();
    /** Where the name ends: the pin button's x while it shows or the pointer is over the row,
        else the favourite button's x while it shows, else the width. */
    int getTextEdge() const;

    juce::DrawableButton pinButton, favouriteButton;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool isPointerOver() const;
    void buttonToggled (bool pin);
    /** The buttons' icons, once a button shows. */
    void setImagesWhenShown();

    ResultsList& list;
    ContentItem item;
    bool selected = false, dragStarted = false, pressHandled = false, hovering = false;
    bool pressLost = false;
    bool imagesSet = false;
    int index = -1;

    friend class ResultsList;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultsListRow)
};
