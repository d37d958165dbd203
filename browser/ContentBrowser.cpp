#include "browser/ContentBrowser.h"

#include "browser/BrowserIcons.h"
#include "content/ContentSource.h"
#include "content/PackageContent.h"
#include "content/TagList.h"
#include "lookandfeel/FrontWindow.h"
#include "lookandfeel/CharactersInputFilter.h"
#include "plugin/BasePlugin.h"

namespace
{
std::unique_ptr<juce::Drawable> iconFor (BrowserIcons::Id id)
{
    return BrowserIcons::create (id);
}

// Three dots one above the other, in black.
std::unique_ptr<juce::Drawable> createDotsIcon()
{
    juce::Path dots;

    for (int i = 0; i < 3; ++i)
        dots.addEllipse (6.0f, 2.0f + (float)i * 9.0f, 4.0f, 4.0f);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (dots);
    drawable->setFill (juce::Colours::black);
    return drawable;
}

bool hasExtensionIn (const juce::File& file, const juce::String& list)
{
    const auto extension = file.getFileExtension();

    for (const auto& entry : juce::StringArray::fromTokens (list, ";", {}))
        if (entry.isNotEmpty() && extension.equalsIgnoreCase (entry))
            return true;

    return false;
}

// A name proposed for saving may come from a host project: nothing a file name cannot hold.
juce::String safeInitialName (const juce::String& name)
{
    const FileNameInputFilter filter;
    const auto forbidden = filter.getForbiddenCharacters();
    juce::String result;

    for (auto c : name)
        if (c >= 0x20 && c != 0x7f && !forbidden.containsChar (c))
            result += juce::String::charToString (c);

    return result.trim();
}
} // namespace

//==============================================================================
ContentBrowser::ContentPanel::Container::Container (ContentPanel& owner)
    : panel (owner)
{
}

void ContentBrowser::ContentPanel::Container::childBoundsChanged (juce::Component*)
{
    panel.resized();
}

ContentBrowser::ContentPanel::ContentPanel (SourcesManager& sources, FiltersEditor& filters)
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

ContentBrowser::ContentPanel::~ContentPanel()
{
    viewport.setViewedComponent (nullptr, false);
    container.removeAllChildren();
}

juce::PopupMenu ContentBrowser::ContentPanel::createAddGroupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (addGroupId, "Add group");
    return menu;
}

void ContentBrowser::ContentPanel::addGroupMenuItemChosen (int result)
{
    if (result == addGroupId)
        filtersEditor.getFilterComp().showNewGroupDialog();
}

void ContentBrowser::ContentPanel::showAddGroupMenu()
{
    juce::Component::SafePointer<ContentPanel> safe (this);

    createAddGroupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&filterHeader),
                                        [safe] (int result)
                                        {
                                            if (safe != nullptr)
                                                safe->addGroupMenuItemChosen (result);
                                        });
}

void ContentBrowser::ContentPanel::resized()
{
    viewport.setBounds (getLocalBounds());
    const int w = getWidth() - viewport.getScrollBarThickness();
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

    grid.performLayout ({0, 0, juce::jmax (w, 0), getHeight()});

    const int bottom = filtersEditor.isVisible() ? filtersEditor.getBottom() : filterHeader.getBottom();
    container.setSize (w, bottom);
}

//==============================================================================
ContentBrowser::Resizer::Resizer (int& drivenWidth, std::function<void (int, int)> onDrag)
    : button ({}, juce::DrawableButton::ImageFitted)
    , width (drivenWidth)
    , callback (std::move (onDrag))
{
    for (auto id :
         {(int)juce::DrawableButton::backgroundColourId, (int)juce::DrawableButton::backgroundOnColourId,
          (int)DefaultLookAndFeel::buttonOutlineColourId, (int)DefaultLookAndFeel::buttonOutlineOnColourId})
        button.setColour (id, juce::Colours::transparentBlack);

    button.setClickingTogglesState (false);
    button.setWantsKeyboardFocus (false);
    button.setEdgeIndent (0);
    button.addMouseListener (this, false);
    lookAndFeelChanged();
    addAndMakeVisible (button);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void ContentBrowser::Resizer::mouseDown (const juce::MouseEvent&)
{
    startWidth = width;
}

void ContentBrowser::Resizer::mouseDrag (const juce::MouseEvent& e)
{
    if (callback)
        callback (startWidth, e.getDistanceFromDragStartX());
}

void ContentBrowser::Resizer::lookAndFeelChanged()
{
    const auto colour = theme->colours[GlobalGuiTheme::iconColour];
    auto normal = createDotsIcon();
    normal->replaceColour (juce::Colours::black, colour);
    auto over = createDotsIcon();
    over->replaceColour (juce::Colours::black, colour.contrasting (0.95f));
    button.setImages (normal.get(), over.get(), over.get());
}

void ContentBrowser::Resizer::resized()
{
    const int side = juce::roundToInt ((float)getWidth() * 1.5f);
    button.setBounds (getLocalBounds().withSizeKeepingCentre (side, side));
}

//==============================================================================
ContentBrowser::FocusTraverser::FocusTraverser (ContentBrowser& owner)
    : browser (owner)
{
}

juce::Component* ContentBrowser::FocusTraverser::getNextComponent (juce::Component* current)
{
    if (auto* editor = browser.itemInfo.getActiveEditor())
        return editor;

    if (current == &browser.resultsList)
        return &browser.searchInput;

    return &browser.resultsList;
}

juce::Component* ContentBrowser::FocusTraverser::getPreviousComponent (juce::Component* current)
{
    return getNextComponent (current);
}

juce::Component* ContentBrowser::FocusTraverser::getDefaultComponent (juce::Component* parent)
{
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
                       leftPaneWidth = juce::jmax (juce::jmin (start + distance, maxPaneWidth), minPaneWidth);
                       resized();
                   })
    , rightResizer (rightPaneWidth,
                    [this] (int start, int distance)
                    {
                        rightPaneWidth =
                            juce::jmax (juce::jmin (start - distance, maxPaneWidth), minPaneWidth);
                        resized();
                    })
    , plugin (owner)
    , contentIndex (index)
    , userContentFolder (owner.getUserContentFolder (index))
    , settingsFolder (owner.getContentSettingsFolder (index))
    , itemInfo (*this)
    , resultsList (*this, itemInfo)
    , sourcesManager (*this)
    , filtersEditor (settingsFolder == juce::File()
                         ? juce::File()
                         : settingsFolder.getChildFile (FiltersEditor::filterFileName))
    , contentPanel (sourcesManager, filtersEditor)
    , searchInput ("Find preset...")
    , resources (words)
{
    if (userContentFolder != juce::File())
        userContentFolder.createDirectory();

    if (settingsFolder != juce::File())
        settingsFolder.createDirectory();

    setTitle (plugin.getContentTypeName (contentIndex));

    auto* factory = plugin.getFactoryContentSource (contentIndex);

    if (!plugin.isDeveloperMode())
        if (auto* package = dynamic_cast<PackageContent*> (factory))
        {
            defaultFilterDesign = FiltersEditor::readPackageFilterDesign (package->getPackage());
            filtersEditor.setDefaultFilterDesign (defaultFilterDesign);
            itemInfo.setDefaultDesign (defaultFilterDesign);
        }

    auto* user = plugin.getUserContentSource (contentIndex);

    auto sourcesChanged = [this]
    {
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
        if (canRemoveSource (source))
            sourcesManager.removeSource (source);
    };

    filtersEditor.onDesignLoaded = [this]
    {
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

    resultsList.onItemsDeleted = [this] { resized(); };
    resultsList.onSelectionChanged = [this]
    {
        if (auto* current = resultsList.getCurrentItem())
            if (auto* live = resultsList.findLiveItem (*current))
                live->load();

        resized();
        resultsList.scrollToCurrentItem();
    };
    resultsList.onItemDoubleClicked = [this] { close (true); };
    resultsList.onItemRenamed = [this] (ContentItem* item, const juce::String& oldName)
    {
        // only the sound that came from this item takes its new name, keeping its edit mark
        const auto current = plugin.getCurrentPresetName (contentIndex);
        const bool edited = current.startsWithChar ('*');

        if (item != nullptr && (edited ? current.substring (1) : current) == oldName)
            plugin.setCurrentPresetName ((edited ? "*" : "") + item->name, contentIndex);
    };

    itemInfo.onEditModeChange = [this] { editModeChanged(); };
    wireTagPane (filtersEditor.getFilterComp(), false);
    wireTagPane (itemInfo.tagsEditor, true);

    searchInput.onSearchChange = [this] { updateResults(); };
    searchInput.onSearchReturn = [this] { moveKeyboardFocusToSibling (true); };
    searchInput.onSearchFocusLost = [this]
    {
        if (onStateChanged)
            onStateChanged (*this);
    };

    asyncFilterDesign.callback = [this]
    {
        const auto design = pendingDesign;
        filtersEditor.setFilterDesign (design, true);
        itemInfo.setFilterDesign (design);
    };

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

    sourcesManager.addSources ({factory, user});
    itemInfo.setFilterDesign (filtersEditor.getUserDesign());
    lookAndFeelChanged();
}

ContentBrowser::~ContentBrowser()
{
    asyncFilterDesign.cancelPendingUpdate();
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
    saveDialog.reset();
    overwriteConfirmation.reset();
    importMessage.reset();
    saveFailure.reset();
}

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
        sourcesManager.renameTag (oldTag, newTag);
        applyFilterComp (pane);
    };
    comp.onTagMoved = [this] (const FilterComp& pane, juce::StringRef, juce::StringRef groupName)
    {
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
    auto defaults = defaultFilterDesign;

    for (const auto& group : filtersEditor.getSavedDesign().groups)
        defaults.addGroup (group);

    const auto shown = filtersEditor.getUserDesign();
    const auto sourceTags = sourcesManager.getAllTags();
    const auto defaultTags = defaults.getAllTags();

    int known = 0;
    for (const auto& tag : defaultTags)
        if (sourceTags.contains (tag))
            ++known;

    const bool rebuild = known != sourceTags.size() || shown.getAllTags().size() > sourceTags.size();

    if (rebuild)
    {
        auto design = defaults;
        design.addNewTags (sourceTags, {});
        setFilterDesign (design);
    }

    filtersEditor.updateWorkingDesign();
    updateResults();
    itemInfo.updateSelection (sourcesManager.getAllItems());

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

void ContentBrowser::editModeChanged()
{
    const bool editing = itemInfo.getEditMode() != ItemInfo::none;
    resultsList.showSelectedOnly (editing);

    for (juce::Component* child :
         {(juce::Component*)&sourcesManager, (juce::Component*)&filtersEditor, (juce::Component*)&resultsList,
          (juce::Component*)&searchInput, (juce::Component*)&pinnedButton, (juce::Component*)&favouriteButton,
          (juce::Component*)&okButton, (juce::Component*)&cancelButton})
        child->setEnabled (!editing);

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
    itemAtOpen = resultsList.getCurrentItem() != nullptr ? *resultsList.getCurrentItem() : ContentItem();

    const bool asFront = modal && parent != nullptr && FrontWindow::find (parent) != nullptr;

    if (asFront)
        FrontWindow::showCentredIn (*parent, *this, FrontWindow::modal);
    else
        setVisible (true);

    openedModally = asFront;
    resultsList.scrollToCurrentItem();

    if (isShowing())
        resultsList.grabKeyboardFocus();

    if (onOpen)
        onOpen (*this);
}

void ContentBrowser::close (bool accepted)
{
    if (!isVisible())
        return;

    if (!accepted)
    {
        // by identity: the item shown at opening may have been replaced or removed since
        if (itemAtOpen.source != nullptr)
            resultsList.selectItem (&itemAtOpen, true, true);
        else
            resultsList.deselectAll();
    }

    // a modal browser leaves the front-window stack when it hides
    setVisible (false);
    openedModally = false;
    juce::Component::unfocusAllComponents();
    itemInfo.cancelEdit();

    if (onClose)
        onClose (*this, accepted);
}

bool ContentBrowser::keyPressed (const juce::KeyPress& key)
{
    if (!openedModally)
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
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
    const int mainHeight = juce::jmax (c.getHeight() - buttonRowHeight - 10, 0);
    const bool infoShown = showInfoPane && itemInfo.getFocusItem().source != nullptr;
    rightResizer.setVisible (infoShown);
    itemInfo.setVisible (infoShown);
    contentPanel.setVisible (showLeftPane);
    leftResizer.setVisible (showLeftPane);

    juce::Grid main;
    main.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));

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
    row.items.add (juce::GridItem());
    row.items.add (juce::GridItem (cancelButton));
    row.items.add (juce::GridItem (okButton));

    const int left = resultsList.getX();
    const int right = infoShown ? itemInfo.getRight() : resultsList.getRight();
    row.performLayout ({left, resultsList.getBottom() + 10, juce::jmax (right - left, 0), buttonRowHeight});
}

//==============================================================================
juce::ValueTree ContentBrowser::writeState() const
{
    juce::ValueTree tree ("ContentBrowser");
    tree.setProperty ("name", plugin.getContentTypeName (contentIndex), nullptr);
    tree.setProperty ("leftPane", leftPaneWidth, nullptr);
    tree.setProperty ("rightPane", rightPaneWidth, nullptr);
    tree.setProperty ("sourcesExpanded", contentPanel.sourcesHeader.isExpanded(), nullptr);
    tree.setProperty ("filtersExpanded", contentPanel.filterHeader.isExpanded(), nullptr);
    tree.setProperty ("tagsExpanded", itemInfo.tagsHeader.isExpanded(), nullptr);
    tree.setProperty ("authorExpanded", itemInfo.authorHeader.isExpanded(), nullptr);
    tree.setProperty ("descExpanded", itemInfo.descHeader.isExpanded(), nullptr);

    if (searchInput.getText().isNotEmpty())
        tree.setProperty ("search", searchInput.getText(), nullptr);

    if (pinnedButton.getToggleState())
        tree.setProperty ("pinned", true, nullptr);

    if (favouriteButton.getToggleState())
        tree.setProperty ("favorite", true, nullptr);

    tree.appendChild (sourcesManager.writeState(), nullptr);
    tree.appendChild (filtersEditor.writeState(), nullptr);
    return tree;
}

void ContentBrowser::readState (const juce::ValueTree& tree)
{
    if (!tree.hasType ("ContentBrowser") ||
        tree.getProperty ("name").toString() != plugin.getContentTypeName (contentIndex))
        return;

    searchInput.setText (tree.getProperty ("search").toString(), true);
    pinnedButton.setToggleState ((bool)tree.getProperty ("pinned", false), juce::dontSendNotification);
    favouriteButton.setToggleState ((bool)tree.getProperty ("favorite", false), juce::dontSendNotification);

    const auto sources = tree.getChildWithName ("SourcesManager");
    if (sources.isValid())
        sourcesManager.readState (sources);

    const auto filters = tree.getChildWithName (FiltersEditor::stateType);
    if (filters.isValid())
    {
        filtersEditor.readState (filters);
        contentPanel.filterHeader.activityButton.setToggleState (filtersEditor.isActive(),
                                                                 juce::sendNotificationSync);
    }

    refresh();

    auto clampedWidth = [&tree] (const char* key, int& width)
    {
        if (tree.hasProperty (key))
            width = juce::jlimit (minPaneWidth, maxPaneWidth, (int)tree.getProperty (key));
    };
    clampedWidth ("leftPane", leftPaneWidth);
    resized();
    clampedWidth ("rightPane", rightPaneWidth);
    resized();

    const std::pair<const char*, PaneBlockHeader*> expandedBlocks[] = {
        {"sourcesExpanded", &contentPanel.sourcesHeader},
        {"filtersExpanded", &contentPanel.filterHeader},
        {"tagsExpanded", &itemInfo.tagsHeader},
        {"authorExpanded", &itemInfo.authorHeader},
        {"descExpanded", &itemInfo.descHeader}};

    for (const auto& [key, header] : expandedBlocks)
        header->expandButton.setToggleState ((bool)tree.getProperty (key, true), juce::sendNotificationSync);

    resized();
}

//==============================================================================
void ContentBrowser::showSaveDialog (const juce::String& name)
{
    if (getTargetSource() == nullptr)
        return;

    const auto initial = safeInitialName (name.startsWith ("*") ? name.substring (1) : name);
    saveDialog.reset();
    saveDialog.reset (Kelvra::InputTextWindow::show (
        this, "Save " + resources.contentWord + " " + resources.itemWord, "Enter name:", initial, {},
        "File already exists.", false, std::make_unique<FileNameInputFilter>()));
}

bool ContentBrowser::saveItem (const juce::String& name)
{
    auto* target = getTargetSource();

    if (target == nullptr)
        return false;

    if (!target->saveItem (name))
    {
        // a failure is never silent: the user's sound is not stored
        saveFailure.reset();
        saveFailure.reset (Kelvra::AlertWindow::showOk (this, "Save", "Could not save preset."));
        return false;
    }

    nameToSelect = name;
    return true;
}

void ContentBrowser::alertWindowClosed (Kelvra::AlertWindow* window, int buttonId)
{
    if (window == nullptr)
        return;

    if (window == saveDialog.get())
    {
        const auto text = saveDialog->getText();
        std::unique_ptr<Kelvra::InputTextWindow> closed (saveDialog.release());
        auto* target = getTargetSource();

        if (buttonId != Kelvra::AlertWindow::okId || target == nullptr)
            return;

        if (target->findItem (text) != nullptr)
        {
            pendingOverwriteName = text;
            const auto shown = text.length() <= 64 ? text : text.substring (0, 63) + "...";
            overwriteConfirmation.reset();
            overwriteConfirmation.reset (Kelvra::AlertWindow::showOkCancel (
                this, "Overwrite confirmation",
                "'" + shown + "'  already exists.\nDo you want to overwrite it?"));
        }
        else
        {
            saveItem (text);
        }
    }
    else if (window == overwriteConfirmation.get())
    {
        std::unique_ptr<Kelvra::AlertWindow> closed (overwriteConfirmation.release());

        if (getTargetSource() == nullptr)
            return;

        if (buttonId == Kelvra::AlertWindow::okId)
            saveItem (pendingOverwriteName);
        else
            showSaveDialog (pendingOverwriteName);
    }
    else if (window == saveFailure.get())
    {
        saveFailure.reset();
    }
}

bool ContentBrowser::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* target = getTargetSource();

    if (target == nullptr || !target->canImportFiles())
        return false;

    const auto temp = plugin.getTempFolder();

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (temp != juce::File() && file.isAChildOf (temp))
            continue;

        if (hasExtensionIn (file, target->getFileExtension()) || hasExtensionIn (file, extraExtensions))
            return true;
    }

    return false;
}

bool ContentBrowser::filesDropped (const juce::StringArray& files, int, int)
{
    auto* target = getTargetSource();

    if (target == nullptr || !target->canImportFiles())
        return false;

    importedNames.clear();
    importAttempts = 0;
    const auto temp = plugin.getTempFolder();

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (temp != juce::File() && file.isAChildOf (temp))
            continue;

        if (hasExtensionIn (file, target->getFileExtension()))
        {
            ++importAttempts;
            const auto newName = target->importFile (file);

            if (newName.isNotEmpty())
                importedNames.add (newName);
        }
        else if (hasExtensionIn (file, extraExtensions))
        {
            importExtraFile (file);
        }
    }

    return true;
}

void ContentBrowser::showImportResult()
{
    auto* target = getTargetSource();
    juce::Array<ContentItem*> items;

    for (const auto& name : importedNames)
        if (auto* item = target->findItem (name))
            items.add (item);

    resultsList.selectItems (items, true);

    const int n = importedNames.size();
    const auto text = n == importAttempts ? juce::String (n) + " item(s) successfully imported."
                                          : juce::String (n) + " of " + juce::String (importAttempts) +
                                                " item(s) successfully imported.";
    importedNames.clear();
    importMessage.reset();
    importMessage.reset (Kelvra::AlertWindow::showOk (this, "Import completed", text));
}
