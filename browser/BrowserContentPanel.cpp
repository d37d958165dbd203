/*
 * Builds one scrolling column from two foldable blocks handed in by reference, each under a
 * header, with a line between them. Folding a block, a change in a child's bounds and a new
 * look-and-feel all end in resized(), which sets the blocks' widths, reads back their heights,
 * stacks the rows and sizes the container to the last one.
 */
#include "browser/BrowserContentPanel.h"

BrowserContentPanel::Container::Container (BrowserContentPanel& owner)
    : panel (owner)
{
}

void BrowserContentPanel::Container::childBoundsChanged (juce::Component*)
{
    // resized() places these same children, so it can come back here; that ends because JUCE
    // reports bounds only when they really change.
    panel.resized();
}

BrowserContentPanel::BrowserContentPanel (SourcesManager& sources, FiltersEditor& filters)
    : container (*this)
    , sourcesManager (sources)
    , filtersEditor (filters)
    , sourcesHeader ("Sources")
    , filterHeader ("Filter")
{
    separator.setBorder (5, 0, 5, 0);

    container.addAndMakeVisible (sourcesHeader);
    container.addAndMakeVisible (sourcesManager);
    container.addAndMakeVisible (separator);
    container.addAndMakeVisible (filterHeader);
    container.addAndMakeVisible (filtersEditor);

    viewport.setWantsKeyboardFocus (false);
    viewport.setViewedComponent (&container, false);
    addAndMakeVisible (viewport);

    sourcesHeader.onExpandedChange = [this] (bool expanded)
    {
        // Visibility is not a bounds change, so childBoundsChanged stays silent and the layout has
        // to be asked for.
        sourcesManager.setVisible (expanded);
        resized();
    };
    filterHeader.onExpandedChange = [this] (bool expanded)
    {
        filtersEditor.setVisible (expanded);
        resized();
    };
    filterHeader.onActivityChange = [this] (ActivityHeader& header)
    { filtersEditor.setActive (header.activityButton.getToggleState()); };
    filterHeader.onTitleClick = [this] { showAddGroupMenu(); };
}

BrowserContentPanel::~BrowserContentPanel()
{
    // The two blocks belong to the caller, so they are detached from the container here and not
    // deleted.
    viewport.setViewedComponent (nullptr, false);
    container.removeAllChildren();
}

juce::PopupMenu BrowserContentPanel::createAddGroupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (addGroupId, "Add group");
    return menu;
}

void BrowserContentPanel::addGroupMenuItemChosen (int result)
{
    if (result == addGroupId)
        filtersEditor.getFilterComp().showNewGroupDialog();
}

void BrowserContentPanel::showAddGroupMenu()
{
    juce::Component::SafePointer<BrowserContentPanel> safe (this);

    createAddGroupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&filterHeader),
                                        [safe] (int result)
                                        {
                                            // The menu is still open after showAddGroupMenu
                                            // returns, and the panel may be gone by the time it
                                            // closes.
                                            if (safe != nullptr)
                                                safe->addGroupMenuItemChosen (result);
                                        });
}

void BrowserContentPanel::lookAndFeelChanged()
{
    // The viewport hears of a new look-and-feel only after this panel, and its scroll bar then
    // takes the new width: it is given that width first, so the column is laid out beside it.
    viewport.setScrollBarThickness (getLookAndFeel().getDefaultScrollbarWidth());
    resized();
}

void BrowserContentPanel::resized()
{
    viewport.setBounds (getLocalBounds());
    // Room for the scroll bar is kept even while it is hidden, so the column keeps its width when
    // the bar comes or goes.
    const int w = getWidth() - viewport.getScrollBarThickness();
    // Widths are set first because the rows below read heights that may follow from them.
    sourcesManager.setWidth (w);
    filtersEditor.setWidth (w);

    juce::Grid grid;
    grid.rowGap = juce::Grid::Px (5);
    grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));

    auto addRow = [&grid] (juce::Component& component, int height)
    {
        grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (height)));
        grid.items.add (juce::GridItem (component));
    };

    addRow (sourcesHeader, 22);
    if (sourcesManager.isVisible())
        addRow (sourcesManager, sourcesManager.getHeight());
    addRow (separator, separator.getPreferredHeight());
    addRow (filterHeader, 22);
    if (filtersEditor.isVisible())
        addRow (filtersEditor, filtersEditor.getHeight());

    // A panel narrower than the scroll bar makes w negative, hence the floor at 0.
    grid.performLayout ({0, 0, juce::jmax (w, 0), getHeight()});

    // With both blocks folded the height is 22 + 5 + line + 5 + 22, so 54 plus the line's own
    // height.
    const int bottom = filtersEditor.isVisible() ? filtersEditor.getBottom() : filterHeader.getBottom();
    container.setSize (w, bottom);
}
