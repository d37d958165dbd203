#include "browser/ContentBrowser.h"

#include "content/ContentSource.h"
#include "content/TagList.h"
#include "editor/FrontWindow.h"
#include "plugin/BasePlugin.h"

//==============================================================================
ContentBrowser::ContentBrowser (BasePlugin& owner, int index, const Resources& words)
    : plugin (owner)
    , contentIndex (index)
    , resources (words)
    , itemInfo (*this)
    , results (*this, itemInfo)
    , sourcesManager (*this)
{
    const auto userFolder = plugin.getUserContentFolder (contentIndex);

    if (userFolder != juce::File())
        userFolder.createDirectory();

    const auto settingsFolder = plugin.getContentSettingsFolder (contentIndex);

    if (settingsFolder != juce::File())
        settingsFolder.createDirectory();

    setTitle (plugin.getContentTypeName (contentIndex));

    results.onSelectionChanged = [this]
    {
        if (auto* current = results.getCurrentItem())
            if (auto* live = results.findLiveItem (*current))
                live->load();

        results.scrollToCurrentItem();
    };
    results.onItemDoubleClicked = [this] { close (true); };
    results.onItemRenamed = [this] (ContentItem* item, const juce::String& oldName)
    {
        // only the sound that came from this item takes its new name, keeping its edit mark
        const auto current = plugin.getCurrentPresetName (contentIndex);
        const bool edited = current.startsWithChar ('*');

        if (item != nullptr && (edited ? current.substring (1) : current) == oldName)
            plugin.setCurrentPresetName ((edited ? "*" : "") + item->name, contentIndex);
    };
    results.onItemsDeleted = [this] { resized(); };

    asyncFilterDesign.callback = [this] { itemInfo.setFilterDesign (pendingDesign); };

    auto& tagPane = itemInfo.tagsEditor;
    tagPane.onTagsAdded = [this] (const FilterComp& comp, juce::StringRef text)
    {
        applyFilterComp (comp);

        // the dialog's text may hold several tags: each one is switched on
        for (const auto& tag : parseTags (text))
            itemInfo.tagsEditor.selectTag (tag);
    };
    tagPane.onGroupAdded = [this] (const FilterComp& comp) { applyFilterComp (comp); };
    tagPane.onGroupRenamed = [this] (const FilterComp& comp, juce::StringRef, juce::StringRef)
    { applyFilterComp (comp); };
    tagPane.onGroupMoved = [this] (const FilterComp& comp, juce::StringRef) { applyFilterComp (comp); };
    tagPane.onGroupRemoved = [this] (const FilterComp& comp, juce::StringRef) { applyFilterComp (comp); };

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

    addAndMakeVisible (sourcesManager);
    addAndMakeVisible (results);
    addAndMakeVisible (itemInfo);

    sourcesManager.addSources (
        {plugin.getFactoryContentSource (contentIndex), plugin.getUserContentSource (contentIndex)});
}

ContentBrowser::~ContentBrowser() = default;

bool ContentBrowser::canRemoveSource (ContentSource*)
{
    return false;
}

std::unique_ptr<juce::Component> ContentBrowser::createItemExtraInfo (const ContentItem&)
{
    return {};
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

bool ContentBrowser::hasSource (const ContentSource* source) const
{
    return source != nullptr && sourcesManager.hasSource (source);
}

void ContentBrowser::refresh()
{
    updateResults();

    itemInfo.updateSelection (sourcesManager.getAllItems());
}

void ContentBrowser::updateResults()
{
    results.setItems (sourcesManager.findItems ({}, {}, false, false));
}

bool ContentBrowser::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

bool ContentBrowser::filesDropped (const juce::StringArray&, int, int)
{
    return false;
}

void ContentBrowser::resized()
{
    WindowComponent::resized();
    auto area = getContentArea();
    auto left = area.removeFromLeft (200);
    sourcesManager.setWidth (left.getWidth());
    sourcesManager.setTopLeftPosition (left.getPosition());
    area.removeFromLeft (5);
    itemInfo.setBounds (area.removeFromRight (200));
    results.setBounds (area.withTrimmedRight (5));
}

void ContentBrowser::open (bool modal, juce::Component* parent)
{
    shownModally = modal && parent != nullptr && FrontWindow::find (parent) != nullptr;

    itemAtOpen = results.getCurrentItem() != nullptr ? *results.getCurrentItem() : ContentItem();

    if (shownModally)
        FrontWindow::showCentredIn (*parent, *this, FrontWindow::modal);
    else
        setVisible (true);

    if (onOpen)
        onOpen (*this);
}

void ContentBrowser::close (bool accepted)
{
    if (!isVisible())
        return;

    if (!accepted)
    {
        // re-selected by identity: the item the list showed at opening may be gone
        if (itemAtOpen.source != nullptr)
            results.selectItem (&itemAtOpen, true, true);
        else
            results.deselectAll();
    }

    // A modal browser leaves the front-window stack when it hides.
    setVisible (false);
    shownModally = false;

    if (onClose)
        onClose (*this, accepted);
}

void ContentBrowser::buttonClicked (juce::Button* button)
{
    if (button == &getCloseButton())
        close (true);
}

void ContentBrowser::showSaveDialog (const juce::String& name)
{
    requestedSaveName = name.startsWith ("*") ? name.substring (1) : name;
}

juce::ValueTree ContentBrowser::writeState() const
{
    if (state.isValid())
        return state.createCopy();

    juce::ValueTree fresh ("ContentBrowser");
    fresh.setProperty ("name", plugin.getContentTypeName (contentIndex), nullptr);
    return fresh;
}

void ContentBrowser::readState (const juce::ValueTree& newState)
{
    if (newState.hasType ("ContentBrowser") &&
        newState.getProperty ("name").toString() == plugin.getContentTypeName (contentIndex))
        state = newState.createCopy();
}
