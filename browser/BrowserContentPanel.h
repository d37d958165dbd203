#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/SourcesManager.h"
#include "browser/filters/FiltersEditor.h"
#include "browser/panes/PaneBlockHeader.h"
#include "lookandfeel/TextWidgets.h"

/** The browser's left column (ContentBrowser::ContentPanel): the "Sources" block and the "Filter"
    block with its on/off switch, scrolled when taller than the window. The browser owns the
    sources list and the filter editor; the column only places and shows them. Message thread. */
class BrowserContentPanel : public juce::Component
{
public:
    class Container : public juce::Component
    {
    public:
        explicit Container (BrowserContentPanel& panel);
        void childBoundsChanged (juce::Component*) override;

    private:
        BrowserContentPanel& panel;
    };

    BrowserContentPanel (SourcesManager& sources, FiltersEditor& filters);
    ~BrowserContentPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;

    /** The menu of the "Filter" title, which is clickable only while the filter is on. */
    void showAddGroupMenu();
    juce::PopupMenu createAddGroupMenu();
    /** Result 1 opens the filter pane's "New Group" dialog; any other does nothing. */
    void addGroupMenuItemChosen (int result);
    static constexpr int addGroupId = 1;

    Container container;
    juce::Viewport viewport;
    SourcesManager& sourcesManager;
    FiltersEditor& filtersEditor;
    PaneBlockHeader sourcesHeader;
    HorizontalLine separator;
    ActivityHeader filterHeader;
};
