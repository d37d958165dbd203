/*
 * Joins the panes of the preset browser through callbacks and lays them out around the result
 * list. A change in the sources runs refresh, which may queue a new tag design before it filters
 * the items again, while a change of filter, search or toggles goes straight to updateResults. Tag
 * designs take one road: setFilterDesign keeps the latest in pendingDesign, and asyncFilterDesign
 * hands it to the filter editor, whose resulting design then goes to the item pane. open and close
 * bracket the time in which the shared files are watched, and close can go back to the item
 * remembered by open.
 */
#include "browser/ContentBrowser.h"

#include "browser/BrowserIcons.h"
#include "content/ContentSource.h"
#include "content/PackageContent.h"
#include "content/StringSet.h"
#include "content/UserFilterFile.h"
#include "content/TagList.h"
#include "lookandfeel/FrontWindow.h"
#include "plugin/BasePlugin.h"

namespace
{
std::unique_ptr<juce::Drawable> iconFor (BrowserIcons::Id id)
{
    return BrowserIcons::create (id);
}
} // namespace

//==============================================================================
ContentBrowser::FocusTraverser::FocusTraverser (ContentBrowser& owner)
    : browser (owner)
{
}

juce::Component* ContentBrowser::FocusTraverser::getNextComponent (juce::Component* current)
{
    // An open editor in the item pane comes before the two regular stops, so Tab cannot leave it
    // whatever current is.
    if (auto* editor = browser.itemInfo.getActiveEditor())
        return editor;

    if (current == &browser.resultsList)
        return &browser.searchInput;

    // Reached from the search field, but also for null or the browser itself, so the result list
    // is where focus starts.
    return &browser.resultsList;
}

juce::Component* ContentBrowser::FocusTraverser::getPreviousComponent (juce::Component* current)
{
    // With two stops the previous one is also the next one, so both directions share one rule.
    return getNextComponent (current);
}

juce::Component* ContentBrowser::FocusTraverser::getDefaultComponent (juce::Component* parent)
{
    // Null while nothing is edited; during an edit, focus given to the pane as a whole lands in
    // its open editor.
    if (parent == &browser.itemInfo)
        return browser.itemInfo.getActiveEditor();

    if (parent == &browser)
        return getNextComponent (nullptr);

    return nullptr;
}

//==============================================================================
ContentBrowser::ContentBrowser (BasePlugin& owner, int index, const Resources& words)
    : pinnedButton (iconFor (BrowserIcons::pin))
    , favouriteButton (iconFor (BrowserIcons::heart))
    , okButton ("OK", {})
    , cancelButton ("Cancel", {})
    , leftResizer (leftPaneWidth,
                   [this] (int start, int distance)
                   {
                       // Measured from the width at mouse down, not the last one, so the limits
                       // lose no distance: start 200 and distance 150 give 350, held at 300, and
                       // distance -100 gives 100, raised to 150.
                       leftPaneWidth = juce::jmax (juce::jmin (start + distance, maxPaneWidth), minPaneWidth);
                       resized();
                   })
    , rightResizer (rightPaneWidth,
                    [this] (int start, int distance)
                    {
                        // The pane lies to the right of its handle, so a drag to the right narrows
                        // it: start 200 and distance 30 give 170.
                        rightPaneWidth =
                            juce::jmax (juce::jmin (start - distance, maxPaneWidth), minPaneWidth);
                        resized();
                    })
    , plugin (owner)
    , contentIndex (index)
    , userContentFolder (owner.getUserContentFolder (index))
    , settingsFolder (owner.getContentSettingsFolder (index))
    , defaultFilterDesign (readDefaultDesign (owner, index))
    , itemInfo (*this)
    , resultsList (*this, itemInfo)
    , sourcesManager (*this)
    , filtersEditor (settingsFolder == juce::File()
                         ? juce::File()
                         : settingsFolder.getChildFile (FiltersEditor::filterFileName),
                     defaultFilterDesign)
    , contentPanel (sourcesManager, filtersEditor)
    , searchInput ("Find preset...")
    , resources (words)
{
    createFolders();
    setTitle (plugin.getContentTypeName (contentIndex));

    auto* factory = plugin.getFactoryContentSource (contentIndex);
    takeDefaultDesign();
    auto* user = plugin.getUserContentSource (contentIndex);

    // The callbacks are set before addSources below, so whatever the sources report while they are
    // added already finds its handler.
    wireSources();
    wireFilters();
    wireResults();
    itemInfo.onEditModeChange = [this] { editModeChanged(); };
    wireTagPane (filtersEditor.getFilterComp(), false);
    wireTagPane (itemInfo.tagsEditor, true);
    wireSearch();
    asyncFilterDesign.callback = [this]
    {
        // A copy, because a setFilterDesign call made during the next steps overwrites
        // pendingDesign, and the comparison below needs the design this pass asked for.
        const auto design = pendingDesign;
        filtersEditor.setFilterDesign (design, true);

        // The write may have taken in another instance's groups: the panes show what it left.
        itemInfo.setFilterDesign (filtersEditor.getUserDesign());

        // The editor ended with another design than the one requested, so tags and results are
        // worked out again; that may queue one more pass.
        if (filtersEditor.getUserDesign() != design)
            refresh();
    };
    sharedFilesWatch.callback = [this] { takeChangesFromOtherInstances (true); };

    addChildren();

    sourcesManager.addSources ({factory, user});
    itemInfo.setFilterDesign (filtersEditor.getUserDesign());
    lookAndFeelChanged();
}

void ContentBrowser::createFolders()
{
    // a folder that cannot be made is left to the writes that need it
    if (userContentFolder != juce::File())
        userContentFolder.createDirectory();

    if (settingsFolder != juce::File())
        settingsFolder.createDirectory();
}

// Static because it runs in the constructor's initialiser list. defaultFilterDesign is declared
// ahead of the filter editor, which takes it in its own constructor, so that order of members must
// stay. Developer mode, and a factory source that is no PackageContent, give an empty design.
FilterDesign ContentBrowser::readDefaultDesign (BasePlugin& owner, int index)
{
    if (owner.isDeveloperMode())
        return {};

    if (auto* package = dynamic_cast<PackageContent*> (owner.getFactoryContentSource (index)))
        return UserFilterFile::readPackageDesign (package->getPackage());

    return {};
}

void ContentBrowser::takeDefaultDesign()
{
    // The filter editor was made with it (and read its file behind it only once).
    filtersEditor.setDefaultFilterDesign (defaultFilterDesign);
    itemInfo.setDefaultDesign (defaultFilterDesign);
}

void ContentBrowser::wireSources()
{
    auto sourcesChanged = [this]
    {
        // Comes before the state callback, so a listener finds the results already filtered again,
        // though a rebuilt tag design is still only queued at that point.
        refresh();
        if (onStateChanged)
            onStateChanged (*this);
    };
    sourcesManager.onSourcesAdded = sourcesChanged;
    sourcesManager.onSourceRemoved = sourcesChanged;
    sourcesManager.onSourceActivated = sourcesChanged;
    sourcesManager.onSourceDeactivated = sourcesChanged;
    sourcesManager.onSourceChanged = sourcesChanged;
    sourcesManager.onRemoveRequested = [this] (ContentSource* source)
    {
        // The class itself refuses each removal; a subclass opens this path by overriding
        // canRemoveSource.
        if (canRemoveSource (source))
            sourcesManager.removeSource (source);
    };
}

void ContentBrowser::wireFilters()
{
    filtersEditor.onDesignLoaded = [this]
    {
        // Sent through the queue rather than straight to the item pane, so both panes receive the
        // loaded design in the usual order.
        applyFilterComp (filtersEditor.getFilterComp());
        if (onStateChanged)
            onStateChanged (*this);
    };
    filtersEditor.onChange = [this]
    {
        updateResults();
        if (onStateChanged)
            onStateChanged (*this);
    };
}

void ContentBrowser::wireResults()
{
    // A deletion can leave the item pane without an item in focus, and only a new layout hides it
    // and gives its width back to the list.
    resultsList.onItemsDeleted = [this] { resized(); };
    resultsList.onSelectionChanged = [this]
    {
        loadCurrentItem();

        // Compares 1 or 0 with the last layout: going from one item to another gives 1 against 1
        // and skips the work, while clearing the selection gives 0 against 1 and lays out again.
        // The starting value -1 differs from both.
        if (laidOutWithInfo != (showInfoPane && itemInfo.getFocusItem().source != nullptr ? 1 : 0))
            resized();

        // Last, because the layout above can change the size of the list and with it what is in
        // view.
        resultsList.scrollToCurrentItem();
    };
    resultsList.onItemDoubleClicked = [this] { close (true); };
    resultsList.onItemRenamed = [this] (ContentItem* item, const juce::String& oldName)
    {
        // only the sound that came from this item takes its new name, keeping its edit mark
        const auto current = plugin.getCurrentPresetName (contentIndex);
        // The mark is left out of the comparison and put back afterwards: with "*Bass" current,
        // renaming "Bass" to "Sub" gives "*Sub". If another preset is current, nothing changes.
        const bool edited = current.startsWithChar ('*');

        if (item != nullptr && (edited ? current.substring (1) : current) == oldName)
            plugin.setCurrentPresetName ((edited ? "*" : "") + item->name, contentIndex);
    };
}

void ContentBrowser::wireSearch()
{
    searchInput.onSearchChange = [this] { updateResults(); };
    // Asked of the browser itself, so its FocusTraverser answers with the result list, unless an
    // item editor is open.
    searchInput.onSearchReturn = [this] { moveKeyboardFocusToSibling (true); };
    // Typing only filters the results; the state is reported once, when the field loses focus,
    // rather than at each keystroke.
    searchInput.onSearchFocusLost = [this]
    {
        if (onStateChanged)
            onStateChanged (*this);
    };
}

void ContentBrowser::addChildren()
{
    // The casts give the list one element type, which the compiler could not deduce from the
    // different classes.
    for (juce::Component* child :
         {(juce::Component*)&leftResizer, (juce::Component*)&rightResizer, (juce::Component*)&contentPanel,
          (juce::Component*)&resultsList, (juce::Component*)&itemInfo, (juce::Component*)&searchInput,
          (juce::Component*)&pinnedButton, (juce::Component*)&favouriteButton, (juce::Component*)&okButton,
          (juce::Component*)&cancelButton})
        addAndMakeVisible (child);

    for (auto* toggle : {&pinnedButton, &favouriteButton})
    {
        toggle->setClickingTogglesState (true);
        toggle->onClick = [this] { updateResults(); };
    }

    pinnedButton.setTooltip ("Pinned presets only");
    favouriteButton.setTooltip ("Favourite presets only");

    for (auto* button : {&okButton, &cancelButton})
    {
        button->setLookAndFeel (&dialogButtonLF);
        button->setWantsKeyboardFocus (false);
    }

    okButton.onClick = [this] { close (true); };
    cancelButton.onClick = [this] { close (false); };
}

ContentBrowser::~ContentBrowser()
{
    // Both callbacks capture this, so neither may fire once the members begin to go.
    sharedFilesWatch.stopTimer();
    asyncFilterDesign.cancelPendingUpdate();
    // dialogButtonLF is declared after the buttons and so is destroyed before them; they have to
    // let go of it first.
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
    // The dialogs go while the browser they belong to still has all its other members.
    saveDialog.reset();
    overwriteConfirmation.reset();
    importMessage.reset();
    saveFailure.reset();
    loadFailure.reset();
}

// Serves the filter pane and the item pane alike: an edit in either queues that pane's whole
// design, which then reaches both.
void ContentBrowser::wireTagPane (FilterComp& comp, bool isItemPane)
{
    comp.onTagsAdded = [this, isItemPane] (const FilterComp& pane, juce::StringRef text)
    {
        applyFilterComp (pane);

        // the dialog's text may hold several tags: each one is switched on for the shown items
        if (isItemPane)
            for (const auto& tag : parseTags (text))
                itemInfo.tagsEditor.selectTag (tag);
    };
    comp.onTagRenamed = [this] (const FilterComp& pane, juce::StringRef oldTag, juce::StringRef newTag)
    {
        // The sources are told first. The design is applied only later, and refresh compares it
        // with the sources' tags, where the old name would count as a tag of its own.
        sourcesManager.renameTag (oldTag, newTag);
        applyFilterComp (pane);
    };
    comp.onTagMoved = [this] (const FilterComp& pane, juce::StringRef, juce::StringRef groupName)
    {
        // Changes a copy; the pane takes the result only when the queued design comes back to it.
        // A nameless group found after the move is dropped before that.
        auto design = pane.getFilterDesign();

        if (juce::String (groupName).isEmpty())
            design.addNewTags (sourcesManager.getAllTags(), {});

        if (design.indexOfGroup ({}) >= 0)
            design.removeGroup ({});

        setFilterDesign (design);
    };
    comp.onGroupAdded = [this] (const FilterComp& pane) { applyFilterComp (pane); };
    comp.onGroupRenamed = [this] (const FilterComp& pane, juce::StringRef, juce::StringRef)
    { applyFilterComp (pane); };
    comp.onGroupMoved = [this] (const FilterComp& pane, juce::StringRef) { applyFilterComp (pane); };
    comp.onGroupRemoved = [this] (const FilterComp& pane, juce::StringRef) { applyFilterComp (pane); };
}

//==============================================================================
std::unique_ptr<juce::Component> ContentBrowser::createItemExtraInfo (const ContentItem&)
{
    return {};
}

bool ContentBrowser::canRemoveSource (ContentSource*)
{
    return false;
}

void ContentBrowser::importExtraFile (const juce::File&)
{
}

bool ContentBrowser::hasSource (const ContentSource* source) const
{
    return source != nullptr && sourcesManager.hasSource (source);
}

//==============================================================================
void ContentBrowser::refresh()
{
    // The known design is the default one plus the groups saved in the filter file, built afresh
    // on each call so that defaultFilterDesign stays as it was read.
    auto defaults = defaultFilterDesign;
    defaults.addGroups (filtersEditor.getSavedDesign().groups);

    const auto shown = filtersEditor.getUserDesign();
    const auto sourceTags = sourcesManager.getAllTags();
    const auto defaultTags = defaults.getAllTags();
    const auto sourceTagSet = makeStringSet (sourceTags);

    int known = 0;
    for (const auto& tag : defaultTags)
        if (sourceTagSet.count (tag) > 0)
            ++known;

    // Two reasons to rebuild. With source tags Bass, Lead and Warm and only Bass and Lead known, 2
    // differs from 3, so a tag has no place yet. With two source tags, both known, but three
    // shown, 3 exceeds 2, so the panes show a tag that no source has.
    const bool rebuild = known != sourceTags.size() || shown.getAllTags().size() > sourceTags.size();

    if (rebuild)
    {
        auto design = defaults;
        design.addNewTags (sourceTags, {});
        // Only queued: the steps below still run with the design in use until now.
        setFilterDesign (design);
    }

    // Must precede updateResults, which filters by the working design.
    filtersEditor.updateWorkingDesign();
    updateResults();
    // Takes the items of the sources manager rather than the filtered results, so the filter and
    // the search do not decide what the pane can find.
    itemInfo.updateSelection (sourcesManager.getAllItems());

    // Waits until the results are up to date. The name is tried once and then cleared, even if the
    // target source does not have it, so a later refresh cannot move the selection unexpectedly.
    if (nameToSelect.isNotEmpty())
    {
        if (auto* target = getTargetSource())
            if (auto* item = target->findItem (nameToSelect))
                resultsList.selectItem (item, true, true);

        nameToSelect.clear();
    }

    if (!importedNames.isEmpty() && getTargetSource() != nullptr)
        showImportResult();
}

void ContentBrowser::updateResults()
{
    // Reads each criterion from its control at the moment of the call, so a caller changes the
    // control first and passes nothing.
    resultsList.setItems (sourcesManager.findItems (getActiveFilter(), searchInput.getText(),
                                                    favouriteButton.getToggleState(),
                                                    pinnedButton.getToggleState()));
}

FilterDesign ContentBrowser::getActiveFilter() const
{
    return filtersEditor.isActive() ? filtersEditor.getWorkingDesign() : FilterDesign();
}

void ContentBrowser::setFilterDesign (const FilterDesign& design)
{
    pendingDesign = design;
    asyncFilterDesign.notify();
}

void ContentBrowser::applyFilterComp (const FilterComp& comp)
{
    setFilterDesign (comp.getFilterDesign());
}

void ContentBrowser::takeChangesFromOtherInstances (bool onlyWhenFilesMoved)
{
    if (!onlyWhenFilesMoved || filtersEditor.fileMayHaveChanged())
    {
        // A file that moved without bringing anything new costs no refresh, which matters because
        // the watch asks again and again.
        if (filtersEditor.takeChangesFromFile())
        {
            itemInfo.setFilterDesign (filtersEditor.getUserDesign());
            refresh();
        }
    }

    // A source that reads its marks again announces a change, and the browser refreshes.
    for (auto* source : sourcesManager.getSources())
        if (source->sideFilesChanged())
            source->refresh (false);
}

void ContentBrowser::editModeChanged()
{
    const bool editing = itemInfo.getEditMode() != ItemInfo::none;
    // The list is narrowed and the other controls are disabled, so the selection cannot be changed
    // from them in the middle of an edit.
    resultsList.showSelectedOnly (editing);

    for (juce::Component* child :
         {(juce::Component*)&sourcesManager, (juce::Component*)&filtersEditor, (juce::Component*)&resultsList,
          (juce::Component*)&searchInput, (juce::Component*)&pinnedButton, (juce::Component*)&favouriteButton,
          (juce::Component*)&okButton, (juce::Component*)&cancelButton})
        child->setEnabled (!editing);

    // close hides the browser before it cancels an edit, so ending the edit that way does not pull
    // the focus back into the list.
    if (isVisible())
    {
        if (editing)
            itemInfo.grabKeyboardFocus();
        else
            resultsList.grabKeyboardFocus();
    }

    repaint();
}

//==============================================================================
void ContentBrowser::open (bool modal, juce::Component* parent)
{
    // Read without asking whether files moved, since nothing was watching while the browser was
    // closed; from the next line on the timer looks for changes.
    takeChangesFromOtherInstances (false);
    sharedFilesWatch.startTimer (sharedFilesCheckInterval);

    // A copy rather than a pointer, so it outlasts a refresh that replaces the items. An empty
    // item, whose source is null, records that nothing was selected.
    itemAtOpen = resultsList.getCurrentItem() != nullptr ? *resultsList.getCurrentItem() : ContentItem();

    // A modal request needs a parent inside a FrontWindow; otherwise the browser is merely made
    // visible and counts as not modal, so keyPressed leaves Escape and Return alone.
    const bool asFront = modal && parent != nullptr && FrontWindow::find (parent) != nullptr;

    if (asFront)
        FrontWindow::showCentredIn (*parent, *this, FrontWindow::modal);
    else
        setVisible (true);

    openedModally = asFront;
    resultsList.scrollToCurrentItem();

    // JUCE gives keyboard focus only to a component that is on screen, and a visible browser may
    // sit in a hidden parent.
    if (isShowing())
        resultsList.grabKeyboardFocus();

    if (onOpen)
        onOpen (*this);
}

void ContentBrowser::close (bool accepted)
{
    if (!isVisible())
        return;

    // Done while the browser is still visible and before onClose, so a listener finds the earlier
    // selection restored.
    if (!accepted)
    {
        // by identity: the item shown at opening may have been replaced or removed since
        if (itemAtOpen.source != nullptr)
            resultsList.selectItem (&itemAtOpen, true, true);
        else
            resultsList.deselectAll();
    }

    // a modal browser leaves the front-window stack when it hides
    sharedFilesWatch.stopTimer();
    setVisible (false);
    openedModally = false;
    juce::Component::unfocusAllComponents();
    itemInfo.cancelEdit();

    // Comes last, so a listener sees the finished state: isOpen and wasOpenedModally both return
    // false by now, even after a modal opening.
    if (onClose)
        onClose (*this, accepted);
}

bool ContentBrowser::keyPressed (const juce::KeyPress& key)
{
    // Docked, the browser passes the keys on to its parents.
    if (!openedModally)
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Goes through the button rather than calling close: JUCE delivers the click later and
        // ignores it on a disabled button, so during an edit Escape and Return are taken but close
        // nothing.
        cancelButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        okButton.triggerClick();
        return true;
    }

    return false;
}

void ContentBrowser::buttonClicked (juce::Button* button)
{
    // Closing by the window's own button keeps the current selection, as OK does.
    if (button == &getCloseButton())
        close (true);
}

void ContentBrowser::lookAndFeelChanged()
{
    WindowComponent::lookAndFeelChanged();
    DefaultLookAndFeel::applyDefaultButtonColours (okButton, *juce::SharedResourcePointer<GlobalGuiTheme>());
}

std::unique_ptr<juce::ComponentTraverser> ContentBrowser::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

void ContentBrowser::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    WindowComponent::resized();
    const auto c = getContentArea();
    // Leaves room for the button row and a gap of 10: a content height of 400 gives 365 to the
    // panes. A very low window gives 0 rather than a negative height.
    const int mainHeight = juce::jmax (c.getHeight() - buttonRowHeight - 10, 0);
    // Has to stay the same test as in onSelectionChanged, which compares it with laidOutWithInfo
    // to decide whether to lay out.
    const bool infoShown = showInfoPane && itemInfo.getFocusItem().source != nullptr;
    rightResizer.setVisible (infoShown);
    itemInfo.setVisible (infoShown);
    contentPanel.setVisible (showLeftPane);
    leftResizer.setVisible (showLeftPane);

    juce::Grid main;
    main.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));

    // Columns and items are added side by side because the grid fills its cells in order; an item
    // without its column would push the later ones out of place. With both side panes at 200 in a
    // width of 800, the list gets 800 - 2 * 212 = 376.
    if (showLeftPane)
    {
        main.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (leftPaneWidth)));
        main.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (12)));
        main.items.add (juce::GridItem (contentPanel));
        main.items.add (juce::GridItem (leftResizer));
    }

    main.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    main.items.add (juce::GridItem (resultsList));

    if (infoShown)
    {
        main.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (12)));
        main.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (rightPaneWidth)));
        main.items.add (juce::GridItem (rightResizer));
        main.items.add (juce::GridItem (itemInfo));
    }

    main.performLayout ({c.getX(), c.getY(), c.getWidth(), mainHeight});

    // The row below reads these widths for its last two columns, so they must be fitted first.
    okButton.changeWidthToFitText (buttonRowHeight);
    cancelButton.changeWidthToFitText (buttonRowHeight);

    juce::Grid row;
    row.columnGap = juce::Grid::Px (10);
    row.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    for (int width : {300, 25, 25})
        row.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (width)));
    row.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    row.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (cancelButton.getWidth())));
    row.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (okButton.getWidth())));
    row.items.add (juce::GridItem (searchInput));
    row.items.add (juce::GridItem (pinnedButton));
    row.items.add (juce::GridItem (favouriteButton));
    // An empty item takes up the stretching column, which pushes Cancel and OK to the right edge.
    row.items.add (juce::GridItem());
    row.items.add (juce::GridItem (cancelButton));
    row.items.add (juce::GridItem (okButton));

    // Uses the bounds just set by the main grid: the row starts under the list, not under the left
    // pane, and ends with the item pane when that is shown.
    const int left = resultsList.getX();
    const int right = infoShown ? itemInfo.getRight() : resultsList.getRight();
    row.performLayout ({left, resultsList.getBottom() + 10, juce::jmax (right - left, 0), buttonRowHeight});
    // Recorded only after a full layout; the early return for an empty size leaves the old value,
    // so a later selection still notices the difference.
    laidOutWithInfo = infoShown ? 1 : 0;
}
