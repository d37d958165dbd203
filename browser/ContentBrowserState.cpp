// The browser's state tree "ContentBrowser": its layout, search, toggles and expanded blocks,
// with the sources' and the filter's elements.

#include "browser/ContentBrowser.h"

#include "plugin/BasePlugin.h"

// The search and the two toggles are written only when set, and readState takes their absence as
// empty or off. The content type's name is the key by which readState recognises its own tree.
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
    // A tree of another type or for other content changes nothing at all.
    if (!tree.hasType ("ContentBrowser") ||
        tree.getProperty ("name").toString() != plugin.getContentTypeName (contentIndex))
        return;

    // A missing property reads as an empty text, so restoring a state without a search clears the
    // present one.
    searchInput.setText (tree.getProperty ("search").toString(), true);
    // Both toggles are set silently; the refresh below comes after they and the filters are in
    // place.
    pinnedButton.setToggleState ((bool)tree.getProperty ("pinned", false), juce::dontSendNotification);
    favouriteButton.setToggleState ((bool)tree.getProperty ("favorite", false), juce::dontSendNotification);

    const auto sources = tree.getChildWithName ("SourcesManager");
    if (sources.isValid())
        sourcesManager.readState (sources);

    const auto filters = tree.getChildWithName (FiltersEditor::stateType);
    if (filters.isValid())
    {
        filtersEditor.readState (filters);
        // The activity button follows whether the restored filters are active, and its handlers
        // run before the refresh.
        contentPanel.filterHeader.activityButton.setToggleState (filtersEditor.isActive(),
                                                                 juce::sendNotificationSync);
    }

    refresh();

    // A missing width keeps the present one, and a stored one is held between minPaneWidth and
    // maxPaneWidth.
    auto clampedWidth = [&tree] (const char* key, int& width)
    {
        if (tree.hasProperty (key))
            width = juce::jlimit (minPaneWidth, maxPaneWidth, (int)tree.getProperty (key));
    };
    clampedWidth ("leftPane", leftPaneWidth);
    // The left width is laid out before the right one is read, and the right one gets a layout of
    // its own.
    resized();
    clampedWidth ("rightPane", rightPaneWidth);
    resized();

    const std::pair<const char*, PaneBlockHeader*> expandedBlocks[] = {
        {"sourcesExpanded", &contentPanel.sourcesHeader},
        {"filtersExpanded", &contentPanel.filterHeader},
        {"tagsExpanded", &itemInfo.tagsHeader},
        {"authorExpanded", &itemInfo.authorHeader},
        {"descExpanded", &itemInfo.descHeader}};

    // Blocks without a stored value open. The synchronous notification lets the item pane's
    // expanded-change callbacks show or hide their editors right here.
    for (const auto& [key, header] : expandedBlocks)
        header->expandButton.setToggleState ((bool)tree.getProperty (key, true), juce::sendNotificationSync);

    // A last layout, now that the blocks have their final visibility.
    resized();
}
