#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/dialogs/WindowComponent.h"

class BasePlugin;

/** The preset browser's result list, as far as the editor uses it: a selection over the
    presets of the plug-in's sources (the user's, then the factory's) that loads the preset it
    moves to. A stand-in until the browser's own list replaces it. Message thread. */
class ResultsList
{
public:
    ResultsList (BasePlugin& plugin, int contentIndex);

    /** Nothing for offset 0 or an empty list; otherwise the item at the selection + offset (from
        no selection: -1 + offset), clamped to the list unless wrap, becomes the selection and is
        loaded, unless it already is the selection. extend is accepted for the real list's sake. */
    void moveSelection (bool extend, int offset, bool wrap);
    /** Clears the selection. */
    void deselectAll();

    /** The selected preset's name; empty without a selection. */
    juce::String getSelectedName() const;
    /** The presets in list order. */
    juce::StringArray getItemNames() const;

private:
    BasePlugin& plugin;
    int contentIndex;
    juce::String selectedName;
};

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

    ResultsList& getResultsList() noexcept { return results; }
    const Resources& getResources() const noexcept { return resources; }
    int getContentIndex() const noexcept { return contentIndex; }

    std::function<void (ContentBrowser&)> onOpen;
    std::function<void (ContentBrowser&, bool accepted)> onClose;
    std::function<void (ContentBrowser&)> onStateChanged;

    void buttonClicked (juce::Button*) override;

private:
    BasePlugin& plugin;
    const int contentIndex;
    const Resources resources;
    ResultsList results;
    juce::ValueTree state;
    juce::String requestedSaveName;
    bool shownModally = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBrowser)
};
