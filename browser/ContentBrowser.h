#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/BrowserContentPanel.h"
#include "browser/BrowserIcons.h"
#include "browser/BrowserResizer.h"
#include "browser/ItemInfo.h"
#include "browser/ResultsList.h"
#include "browser/SourcesManager.h"
#include "browser/filters/FiltersEditor.h"
#include "browser/panes/IconButton.h"
#include "browser/panes/PaneBlockHeader.h"
#include "browser/panes/SearchInput.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/TextWidgets.h"
#include "lookandfeel/dialogs/AlertWindow.h"
#include "lookandfeel/dialogs/InputTextWindow.h"
#include "lookandfeel/dialogs/WindowComponent.h"
#include "parameters/AsyncNotification.h"

class BasePlugin;
class ContentSource;

/** The preset browser of one content type: sources and tag filter at the left, the result list
    in the middle, the item pane at the right, and search, pin and favourite toggles with Cancel
    and OK below. It opens modally over the editor or docked where the editor placed it, never
    applies a preset itself (selecting an item asks its source to load it), saves, imports and
    drags presets through the writable source, and keeps its layout and filters in the editor's
    state. The editor owns it, adds it as a hidden child and sets its size. Message thread. */
class ContentBrowser : public WindowComponent, public Kelvra::AlertWindow::Caller
{
public:
    /** The words the browser puts into its texts: "main", "preset", "presets" for the presets. */
    struct Resources
    {
        juce::String contentWord, itemWord, pluralWord;
    };

    /** The left column: the sources and the tag filter (browser/BrowserContentPanel.h). */
    using ContentPanel = BrowserContentPanel;

    /** A drag handle between two panes (browser/BrowserResizer.h). */
    using Resizer = BrowserResizer;

    /** Tab and Shift-Tab alternate between the result list and the search field, and stay in an
        open author or description editor. */
    class FocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit FocusTraverser (ContentBrowser& owner);
        juce::Component* getDefaultComponent (juce::Component* parent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;

    private:
        ContentBrowser& browser;
    };

    /** Creates the user folder of the content type and its settings folder when missing. */
    ContentBrowser (BasePlugin& plugin, int contentIndex, const Resources& words);
    ~ContentBrowser() override;

    std::function<void (ContentBrowser&)> onOpen;
    std::function<void (ContentBrowser&, bool accepted)> onClose;
    std::function<void (ContentBrowser&)> onStateChanged;

    /** modal: centred over parent behind the dimming cover; otherwise made visible where it is.
        Remembers the current item, then onOpen. */
    void open (bool modal, juce::Component* parent);
    /** Nothing while closed. Not accepted: the item current at opening is selected (and so
        loaded) again, or the selection cleared when there was none. Then hides, cancels an open
        edit and calls onClose. */
    void close (bool accepted);
    bool isOpen() const noexcept { return isVisible(); }
    bool wasOpenedModally() const noexcept { return openedModally; }

    /** Asks for the name to save the current sound under (the name without a leading "*", and
        without characters a file name cannot hold). */
    void showSaveDialog (const juce::String& name);
    /** Saves the current sound into the writable source; false, with an alert, when that fails. */
    bool saveItem (const juce::String& name);

    /** "ContentBrowser" with "name" = the content type's name, the layout, search and toggles,
        and the sources' and filter's elements. */
    juce::ValueTree writeState() const;
    /** Takes a state whose "name" is the content type's name; ignores any other. */
    void readState (const juce::ValueTree& state);

    /** After the sources changed: the tag design follows their tags, then the results. */
    void refresh();
    /** The items of the active sources that pass the filter, the search and the toggles. */
    void updateResults();
    /** The working filter when the filter is on, else an empty design. */
    FilterDesign getActiveFilter() const;
    /** The design takes effect once, asynchronously, with the last one given in a turn of the
        message loop: first in the filter editor (which rewrites its file), then in the item pane. */
    void setFilterDesign (const FilterDesign& design);
    /** setFilterDesign with the design a tag pane shows. */
    void applyFilterComp (const FilterComp& comp);

    /** Takes in what other instances wrote to the shared files since this browser last read
        them: the filter file's groups and tags, the sources' favourites and user tags. At every
        opening, and while open whenever a file's size or time moved (onlyWhenFilesMoved). */
    void takeChangesFromOtherInstances (bool onlyWhenFilesMoved);
    /** How often an open browser looks at the shared files' sizes and times. */
    static constexpr int sharedFilesCheckInterval = 1000;

    /** The component of the item pane's "Extra" block for the item in focus; none here. */
    virtual std::unique_ptr<juce::Component> createItemExtraInfo (const ContentItem& item);
    /** Consulted before a source is removed from the list; no source may go here. */
    virtual bool canRemoveSource (ContentSource* source);
    /** Receives dropped files that match only extraExtensions; nothing here. */
    virtual void importExtraFile (const juce::File& file);

    /** Whether the source is one this browser shows. */
    bool hasSource (const ContentSource* source) const;

    /** Files dragged onto the result list: presets outside the temporary folder. */
    bool isInterestedInFileDrag (const juce::StringArray& files);
    /** Imports the dropped presets into the writable source; false without one. */
    virtual bool filesDropped (const juce::StringArray& files, int x, int y);

    ResultsList& getResultsList() noexcept { return resultsList; }
    ItemInfo& getItemInfo() noexcept { return itemInfo; }
    SourcesManager& getSourcesManager() noexcept { return sourcesManager; }
    FiltersEditor& getFiltersEditor() noexcept { return filtersEditor; }
    ContentPanel& getContentPanel() noexcept { return contentPanel; }
    SearchInput& getSearchInput() noexcept { return searchInput; }
    BasePlugin& getPlugin() noexcept { return plugin; }
    const Resources& getResources() const noexcept { return resources; }
    int getContentIndex() const noexcept { return contentIndex; }
    int getLeftPaneWidth() const noexcept { return leftPaneWidth; }
    int getRightPaneWidth() const noexcept { return rightPaneWidth; }
    const FilterDesign& getDefaultFilterDesign() const noexcept { return defaultFilterDesign; }
    Kelvra::InputTextWindow* getSaveDialog() const noexcept { return saveDialog.get(); }
    Kelvra::AlertWindow* getOverwriteConfirmation() const noexcept { return overwriteConfirmation.get(); }
    Kelvra::AlertWindow* getImportMessage() const noexcept { return importMessage.get(); }
    Kelvra::AlertWindow* getSaveFailure() const noexcept { return saveFailure.get(); }
    /** The alert that tells why a preset asked for could not be loaded; null when none shows. */
    Kelvra::AlertWindow* getLoadFailure() const noexcept { return loadFailure.get(); }

private:
    // First in, last out: no text editor of the window is the last holder of the fonts.
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    // Held for the window's life, so its panes copy their icons rather than parse them.
    juce::SharedResourcePointer<BrowserIcons::Cache> icons;

public:
    /** The result list may drag items, and dragged items may leave the plug-in as files. */
    bool allowItemDrag = true;
    bool allowExternalFileDrag = true;
    /** Further extensions a drop accepts, ";"-separated; see importExtraFile. */
    juce::String extraExtensions;

    IconButton pinnedButton, favouriteButton;
    juce::TextButton okButton, cancelButton;
    Resizer leftResizer, rightResizer;

    static constexpr int buttonRowHeight = 25;
    static constexpr int minPaneWidth = 150;
    static constexpr int maxPaneWidth = 300;

    void buttonClicked (juce::Button*) override;
    void alertWindowClosed (Kelvra::AlertWindow* window, int buttonId) override;
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    // The construction's steps, in their order.
    void createFolders();
    static FilterDesign readDefaultDesign (BasePlugin& plugin, int contentIndex);
    void takeDefaultDesign();
    void wireSources();
    void wireFilters();
    void wireResults();
    void wireSearch();
    void addChildren();

    void editModeChanged();
    void showImportResult();
    void showImportMessage (const juce::String& title);
    /** Loads the current item through its source; a failure is told in an alert. */
    void loadCurrentItem();
    void wireTagPane (FilterComp& comp, bool isItemPane);
    ContentSource* getTargetSource() const { return sourcesManager.targetSource; }

    BasePlugin& plugin;
    const int contentIndex;
    const juce::File userContentFolder, settingsFolder;
    FilterDesign defaultFilterDesign;
    DialogButtonLF dialogButtonLF;
    ItemInfo itemInfo;
    ResultsList resultsList;
    SourcesManager sourcesManager;
    FiltersEditor filtersEditor;
    ContentPanel contentPanel;
    SearchInput searchInput;
    bool showInfoPane = true, showLeftPane = true;
    int leftPaneWidth = 200, rightPaneWidth = 200;
    /** Whether the last layout showed the item pane; -1 before the first. A new selection lays
        the window out again only when that changes, since nothing else it depends on did. */
    int laidOutWithInfo = -1;
    ContentItem itemAtOpen;
    bool openedModally = false;
    std::unique_ptr<Kelvra::InputTextWindow> saveDialog;
    std::unique_ptr<Kelvra::AlertWindow> overwriteConfirmation, importMessage, saveFailure, loadFailure;
    juce::String pendingOverwriteName, nameToSelect;
    juce::StringArray importedNames;
    // The dropped files of the last drop that gave nothing, each with why.
    juce::StringArray importFailures;
    int importAttempts = 0;
    const Resources resources;
    FilterDesign pendingDesign;
    AsyncNotification asyncFilterDesign;

    /** Calls back while the browser is open, to look at the shared files. */
    class FileWatch : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override
        {
            if (callback)
                callback();
        }
    };

    FileWatch sharedFilesWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBrowser)
};
