#pragma once

#include <memory>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "browser/ContentBrowser.h"
#include "content/ContentFakes.h"
#include "content/ContentSource.h"
#include "plugin/PluginFixtures.h"

namespace browsertest
{
// The product with a read-only fake in place of its factory package.
class BrowserPlugin : public plugintest::TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;

    ContentSource* getFactoryContentSource (int contentType) const override
    {
        return contentType == 0 ? factory.get() : nullptr;
    }

    std::unique_ptr<FixedContent> factory;
};

// A browser whose item pane gets an "Extra" block named "Sound".
class ExtraBrowser : public ContentBrowser
{
public:
    using ContentBrowser::ContentBrowser;

    std::unique_ptr<juce::Component> createItemExtraInfo (const ContentItem& item) override
    {
        auto extra = std::make_unique<juce::Component> ("Sound");
        extra->setSize (100, 40);
        lastExtraFor = item.name;
        return extra;
    }

    juce::String lastExtraFor;
};

// A browser over the real user folder (presets "User 0" ...) and a fake factory list
// ("Factory 0" ...), inside an editor with a window peer.
struct BrowserFixture
{
    BrowserFixture (int userCount, int factoryCount, int width = 900, int height = 500,
                    bool withExtra = false)
        : editor (width, height)
    {
        processor = plugintest::makeProcessor<BrowserPlugin> (plugin, tree.folder);
        std::vector<std::pair<juce::String, juce::StringArray>> entries;

        for (int i = 0; i < factoryCount; ++i)
            entries.push_back ({"Factory " + juce::String (i), {"Bright"}});

        plugin->factory = std::make_unique<FixedContent> (*plugin, "Factory", entries);

        for (int i = 0; i < userCount; ++i)
            writePreset (userFolder().getChildFile ("User " + juce::String (i) + ".skprs2"), "Dark");

        user()->refresh (true);
        const ContentBrowser::Resources words{"main", "preset", "presets"};
        if (withExtra)
            browser = std::make_unique<ExtraBrowser> (*plugin, 0, words);
        else
            browser = std::make_unique<ContentBrowser> (*plugin, 0, words);
        editor.addAndMakeVisible (*browser);
        browser->setBounds (editor.getLocalBounds());
        editor.attachPeer();
    }

    ~BrowserFixture()
    {
        editor.closeAll();
        browser.reset();
    }

    juce::File userFolder() const { return plugin->getUserContentFolder (0); }
    ContentSource* user() const { return plugin->getUserContentSource (0); }
    ContentSource* factory() const { return plugin->getFactoryContentSource (0); }
    ResultsList& list() { return browser->getResultsList(); }

    // The list sized so that its rows' container is exactly containerHeight high.
    void sizeList (int width, int containerHeight)
    {
        list().setSize (width, containerHeight + 4 + list().getViewport().getScrollBarThickness());
    }

    const ContentItem& shown (int index) { return list().getShownItems()[(size_t)index]; }
    int currentIndex()
    {
        auto* current = list().getCurrentItem();
        if (current == nullptr)
            return -1;
        const auto& items = list().getShownItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].source == current->source && items[i].name == current->name)
                return (int)i;
        return -2;
    }
    // The shown indices of the selection, in selection order.
    std::vector<int> selectedIndices()
    {
        std::vector<int> result;
        const auto& items = list().getShownItems();
        for (const auto& s : list().getSelection())
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].source == s.source && items[i].name == s.name)
                    result.push_back ((int)i);
        return result;
    }
    void select (int index) { list().selectItem (&shown (index), true, false); }

    // The row of a listed item, scrolled into view first: rows exist only near the view.
    ResultsList::Item* row (int index)
    {
        list().scrollToIndex (index);
        return list().getRow (index);
    }

    juce::Point<int> rowCentre (int index)
    {
        auto* row = this->row (index);
        return editor.getLocalPoint (row, juce::Point<int> (40, row->getHeight() / 2));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TempFolder tree;
    dialogtest::TestEditor editor;
    BrowserPlugin* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<ContentBrowser> browser;
};
} // namespace browsertest
