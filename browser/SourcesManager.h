#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/ContentItem.h"
#include "content/FilterDesign.h"
#include "lookandfeel/GlobalGuiTheme.h"
#include "parameters/AsyncNotification.h"
#include "lookandfeel/controls/TextButtonWithIcon.h"

class ContentBrowser;
class ContentSource;

/** The "Sources" block of the browser: one clickable row per content source, which switches the
    source on and off. It answers the browser's queries over all its sources, picks the writable
    source that saving and importing use, and keeps which sources are on in the browser's state.
    The plug-in object owns the sources. Message thread only; a source may announce a change from
    any thread, which arrives here once per message-loop turn. */
class SourcesManager : public juce::Component
{
public:
    /** One row: the source's name after a box (read-only) or person (writable) icon. */
    class Item : public TextButtonWithIcon
    {
    public:
        Item (SourcesManager& owner, ContentSource& source);

        ContentSource& getSource() const noexcept { return source; }
        void updateColours();
        /** The row's tooltip tells what the source could not list, and why. */
        void updateTooltip();

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;

    private:
        SourcesManager& owner;
        ContentSource& source;
        bool hovering = false;
        juce::SharedResourcePointer<GlobalGuiTheme> theme;
    };

    explicit SourcesManager (ContentBrowser& owner);
    ~SourcesManager() override;

    std::function<void()> onSourcesAdded, onSourceRemoved, onSourceActivated, onSourceDeactivated,
        onSourceChanged;
    std::function<void (ContentSource*)> onRemoveRequested;

    /** Appends the sources not yet listed (nulls skipped), scans them and listens to them; the
        first writable one becomes the target. */
    void addSources (const juce::Array<ContentSource*>& list);
    void removeSource (ContentSource* source);

    void setWidth (int newWidth);

    /** Every source's tags, each once, in order of first occurrence. */
    juce::StringArray getAllTags() const;
    /** The items of every source, on or off. */
    juce::Array<ContentItem*> getAllItems() const;
    /** The items of the sources that are on that pass the filter. */
    juce::Array<ContentItem*> findItems (const FilterDesign& design, const juce::String& search,
                                         bool favouritesOnly, bool pinnedOnly) const;
    void renameTag (const juce::String& oldTag, const juce::String& newTag);

    bool hasSource (const ContentSource* source) const;
    const juce::Array<ContentSource*>& getSources() const noexcept { return sources; }
    int getNumRows() const noexcept { return rows.size(); }
    Item* getRow (int index) const { return rows[index]; }

    juce::ValueTree writeState() const;
    void readState (const juce::ValueTree& tree);

    /** The row's menu, and what a chosen id does. */
    juce::PopupMenu createItemMenu (const Item& row) const;
    void handleMenuResult (int result, ContentSource* menuSource);
    void showItemMenu (Item& row);

    /** The first added source that is not read-only; null when there is none. */
    ContentSource* targetSource = nullptr;
    AsyncNotification sourceChangeNotification;

    void enablementChanged() override;
    void paint (juce::Graphics&) override;

private:
    void addSourceInternal (ContentSource* source);
    void rebuildRows();
    void layoutRows();

    ContentBrowser& owner;
    // What the last state held, so sources missing here (a factory package not installed on
    // this machine) keep their entries and their place when the state is written again.
    juce::StringArray readActiveNames;
    juce::Array<juce::ValueTree> readSourceStates;
    int width = 0;
    juce::Array<ContentSource*> sources;
    juce::OwnedArray<Item> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourcesManager)
};
