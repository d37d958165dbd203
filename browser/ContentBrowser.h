#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/ItemInfo.h"
#include "parameters/AsyncNotification.h"
#include "browser/ResultsList.h"
#include "browser/SourcesManager.h"
#include "lookandfeel/dialogs/WindowComponent.h"

class BasePlugin;
class ContentSource;

/** The preset browser of one content type, as far as the editor uses it: it opens and closes
    (modal over the editor, or docked where the editor put it), tells the editor through its
    three hooks, and keeps its part of the editor's state. It shows no content of its own and
    offers no saving: a stand-in that the browser window replaces. The editor owns it, adds it as
    a hidden child and sets its size. Message thread. */
class ContentBrowser : public WindowComponent
{
public:
    /** The words the browser puts into its texts: "main", "preset", "presets" for the presets. */
    struct Resources
    {
        juce::String contentWord, itemWord, pluralWord;
    };

    /** Creates the user folder of the content type and its settings folder when missing. */
    ContentBrowser (BasePlugin& plugin, int contentIndex, const Resources& words);
    ~ContentBrowser() override;

    /** modal: centred over parent behind the dimming cover; otherwise made visible where it is.
        Then onOpen. */
    void open (bool modal, juce::Component* parent);
    /** Nothing while closed; otherwise hides the browser and calls onClose. */
    void close (bool accepted);
    bool isOpen() const noexcept { return isVisible(); }

    /** Asks for the name to save the current sound under; the stand-in keeps only the request
        (the name without a leading "*"). */
    void showSaveDialog (const juce::String& name);
    const juce::String& getRequestedSaveName() const noexcept { return requestedSaveName; }

    /** The browser's state "ContentBrowser" with "name" = the content type's name: as last read,
        so nothing of it is lost. */
    juce::ValueTree writeState() const;
    /** Takes a state whose "name" is the content type's name; ignores any other. */
    void readState (const juce::ValueTree& state);

    /** Scans the sources again and shows what they hold. */
    void refresh();
    /** Hands the sources' items to the result list. */
    void updateResults();

    /** The component of the item pane's "Extra" block for the item in focus; none here. */
    virtual std::unique_ptr<juce::Component> createItemExtraInfo (const ContentItem& item);

    /** The design takes effect once, asynchronously, with the last one given in a turn of the
        message loop. */
    void setFilterDesign (const FilterDesign& design);
    /** setFilterDesign with the design a tag pane shows. */
    void applyFilterComp (const FilterComp& comp);

    /** Consulted before a source is removed from the list; no source may go here. */
    virtual bool canRemoveSource (ContentSource* source);

    /** Whether the source is one this browser shows. */
    bool hasSource (const ContentSource* source) const;

    /** Files dropped onto the result list. */
    bool isInterestedInFileDrag (const juce::StringArray& files);
    bool filesDropped (const juce::StringArray& files, int x, int y);

    ResultsList& getResultsList() noexcept { return results; }
    ItemInfo& getItemInfo() noexcept { return itemInfo; }
    SourcesManager& getSourcesManager() noexcept { return sourcesManager; }
    BasePlugin& getPlugin() noexcept { return plugin; }

    /** The result list may drag items, and dragged items may leave the plug-in as files. */
    bool allowItemDrag = true;
    bool allowExternalFileDrag = true;
    const Resources& getResources() const noexcept { return resources; }
    int getContentIndex() const noexcept { return contentIndex; }

    std::function<void (ContentBrowser&)> onOpen;
    std::function<void (ContentBrowser&, bool accepted)> onClose;
    std::function<void (ContentBrowser&)> onStateChanged;

    void buttonClicked (juce::Button*) override;
    void resized() override;

private:
    BasePlugin& plugin;
    const int contentIndex;
    const Resources resources;
    ItemInfo itemInfo;
    ResultsList results;
    SourcesManager sourcesManager;
    ContentItem itemAtOpen;
    FilterDesign pendingDesign;
    AsyncNotification asyncFilterDesign;
    juce::ValueTree state;
    juce::String requestedSaveName;
    bool shownModally = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBrowser)
};
