#include "browser/ContentBrowser.h"

#include "editor/FrontWindow.h"
#include "plugin/BasePlugin.h"

ResultsList::ResultsList (BasePlugin& owner, int index)
    : plugin (owner)
    , contentIndex (index)
{
}

juce::StringArray ResultsList::getItemNames() const
{
    juce::StringArray names;

    for (auto* source :
         {plugin.getUserContentSource (contentIndex), plugin.getFactoryContentSource (contentIndex)})
        if (source != nullptr)
            names.addArray (source->getItemNames());

    return names;
}

juce::String ResultsList::getSelectedName() const
{
    return selectedName;
}

void ResultsList::moveSelection (bool, int offset, bool wrap)
{
    const auto names = getItemNames();

    if (offset == 0 || names.isEmpty())
        return;

    const int current = names.indexOf (selectedName);
    int target = current + offset;

    if (wrap)
        target = ((target % names.size()) + names.size()) % names.size();
    else
        target = juce::jlimit (0, names.size() - 1, target);

    if (target == current)
        return;

    selectedName = names[target];
    plugin.loadContentItem (selectedName, contentIndex);
}

void ResultsList::deselectAll()
{
    selectedName.clear();
}

//==============================================================================
ContentBrowser::ContentBrowser (BasePlugin& owner, int index, const Resources& words)
    : plugin (owner)
    , contentIndex (index)
    , resources (words)
    , results (owner, index)
{
    const auto userFolder = plugin.getUserContentFolder (contentIndex);

    if (userFolder != juce::File())
        userFolder.createDirectory();

    const auto settingsFolder = plugin.getContentSettingsFolder (contentIndex);

    if (settingsFolder != juce::File())
        settingsFolder.createDirectory();

    setTitle (plugin.getContentTypeName (contentIndex));
}

ContentBrowser::~ContentBrowser() = default;

void ContentBrowser::open (bool modal, juce::Component* parent)
{
    shownModally = modal && parent != nullptr && FrontWindow::find (parent) != nullptr;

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
