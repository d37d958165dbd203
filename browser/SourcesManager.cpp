/*
 * Shows one row per content source and joins the sources' answers about tags, items and state.
 * addSources scans a source, ties its onChange to sourceChangeNotification and rebuilds the rows;
 * a click on a row flips the active flag and calls a public hook. That flag lives in the source,
 * so rows can be deleted and made again without losing it. readState and writeState work as a pair
 * over readActiveNames and readSourceStates, which hold the entries of the last state read.
 */
#include "browser/SourcesManager.h"

#include "browser/BrowserIcons.h"
#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "content/StringSet.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "plugin/BasePlugin.h"

SourcesManager::Item::Item (SourcesManager& manager, ContentSource& itemSource)
    : TextButtonWithIcon (
          itemSource.name,
          BrowserIcons::create (itemSource.readOnly ? BrowserIcons::factoryGroup : BrowserIcons::userGroup))
    , owner (manager)
    , source (itemSource)
{
    setToggleState (source.active, juce::dontSendNotification);
    setWantsKeyboardFocus (false);
    // The toggle state follows source.active, which mouseUp changes; a button that toggled itself
    // would flip a second time.
    setClickingTogglesState (false);
    setIconSpacing (0.55f);

    for (auto id :
         {(int)juce::TextButton::buttonColourId, (int)juce::TextButton::buttonOnColourId,
          (int)DefaultLookAndFeel::buttonOutlineColourId, (int)DefaultLookAndFeel::buttonOutlineOnColourId})
        setColour (id, juce::Colours::transparentBlack);

    updateColours();
    updateTooltip();
}

void SourcesManager::Item::updateTooltip()
{
    setTooltip (source.explainUnlisted().joinIntoString ("\n"));
}

void SourcesManager::Item::updateColours()
{
    const auto& colours = theme->colours;

    if (hovering)
    {
        setColour (juce::TextButton::textColourOffId, colours[GlobalGuiTheme::buttonTextColour]);
        setColour (juce::TextButton::textColourOnId, colours[GlobalGuiTheme::buttonTextColour]);
    }
    else
    {
        // An inactive source reads as dimmer text, still as legible as any.
        setColour (juce::TextButton::textColourOffId, colours[GlobalGuiTheme::hintTextColour]);
        setColour (juce::TextButton::textColourOnId, colours[GlobalGuiTheme::textColour]);
    }

    updateIconColours();
    repaint();
}

void SourcesManager::Item::mouseEnter (const juce::MouseEvent& e)
{
    TextButtonWithIcon::mouseEnter (e);

    if (isEnabled())
    {
        hovering = true;
        updateColours();
    }
}

void SourcesManager::Item::mouseExit (const juce::MouseEvent& e)
{
    TextButtonWithIcon::mouseExit (e);

    if (isEnabled())
    {
        hovering = false;
        updateColours();
    }
}

// A right click opens the menu and leaves the source as it is; another click switches it. The flag
// changes before the hook runs, so a listener that queries the manager finds the new state.
void SourcesManager::Item::mouseUp (const juce::MouseEvent& e)
{
    TextButtonWithIcon::mouseUp (e);

    if (!isEnabled())
        return;

    if (e.mods.isRightButtonDown())
    {
        owner.showItemMenu (*this);
        return;
    }

    const bool wasActive = source.active;
    source.active = !wasActive;
    setToggleState (source.active, juce::dontSendNotification);

    auto& hook = wasActive ? owner.onSourceDeactivated : owner.onSourceActivated;

    if (hook)
        hook();
}

void SourcesManager::Item::lookAndFeelChanged()
{
    TextButtonWithIcon::lookAndFeelChanged();
    updateColours();
}

//==============================================================================
SourcesManager::SourcesManager (ContentBrowser& browser)
    : owner (browser)
{
    sourceChangeNotification.callback = [this]
    {
        for (auto* row : rows)
            row->updateTooltip();

        if (onSourceChanged)
            onSourceChanged();
    };
}

// The sources live on after the manager and their onChange lambdas hold this, so each is cleared.
// The listed pointers must still be valid here: a source to be deleted earlier has to go through
// removeSource first.
SourcesManager::~SourcesManager()
{
    sourceChangeNotification.cancelPendingUpdate();

    for (auto* source : sources)
        source->onChange = nullptr;
}

// The test against the growing list also drops repeats within the argument: with nothing listed
// yet, {A, null, A} adds A once. The rows are rebuilt and onSourcesAdded is called once for the
// whole batch, or not at all when nothing was new.
void SourcesManager::addSources (const juce::Array<ContentSource*>& list)
{
    const int count = sources.size();

    for (auto* source : list)
        if (source != nullptr && !sources.contains (source))
        {
            sources.add (source);
            addSourceInternal (source);
        }

    if (sources.size() != count)
    {
        rebuildRows();

        if (onSourcesAdded)
            onSourcesAdded();
    }
}

void SourcesManager::addSourceInternal (ContentSource* source)
{
    // Scanned before onChange is set, so what this scan announces at once does not come back as a
    // change; addSources reports the addition itself.
    source->refresh (false);
    source->onChange = [this] { sourceChangeNotification.notify(); };

    if (targetSource == nullptr && !source->readOnly)
        targetSource = source;
}

void SourcesManager::removeSource (ContentSource* source)
{
    if (!sources.contains (source))
        return;

    // Detached first, and the rows are rebuilt before the hook, because a row holds a reference to
    // its source and must be gone if the listener deletes it.
    source->onChange = nullptr;
    sources.removeFirstMatchingValue (source);
    rebuildRows();

    if (onSourceRemoved)
        onSourceRemoved();
}

// Deletes every row, so an Item pointer from getRow does not outlast this call. The new rows read
// their toggle state from the sources.
void SourcesManager::rebuildRows()
{
    rows.clear();

    for (auto* source : sources)
        addAndMakeVisible (rows.add (new Item (*this, *source)));

    layoutRows();
}

void SourcesManager::setWidth (int newWidth)
{
    if (newWidth != width)
    {
        width = newWidth;
        layoutRows();
    }
}

// Rows are 20 pixels apart: three of them sit at y 0, 20 and 40 and make the component 60 high.
void SourcesManager::layoutRows()
{
    for (int i = 0; i < rows.size(); ++i)
    {
        rows[i]->changeWidthToFitText (20);
        rows[i]->setTopLeftPosition (5, 20 * i);
    }

    setSize (width, 20 * rows.size());
}

juce::StringArray SourcesManager::getAllTags() const
{
    // tags compare exactly, as the set does
    StringSet seen;
    juce::StringArray all;

    for (auto* source : sources)
        for (const auto& tag : source->getAllTags())
            if (seen.insert (tag).second)
                all.add (tag);

    return all;
}

juce::Array<ContentItem*> SourcesManager::getAllItems() const
{
    juce::Array<ContentItem*> items;

    for (auto* source : sources)
        items.addArray (source->getItems());

    return items;
}

juce::Array<ContentItem*> SourcesManager::findItems (const FilterDesign& design, const juce::String& search,
                                                     bool favouritesOnly, bool pinnedOnly) const
{
    juce::Array<ContentItem*> items;

    for (auto* source : sources)
        items.addArray (source->filterItems (design, search, favouritesOnly, pinnedOnly));

    return items;
}

void SourcesManager::renameTag (const juce::String& oldTag, const juce::String& newTag)
{
    for (auto* source : sources)
        source->renameTag (oldTag, newTag);
}

// Compares addresses without looking into the source, so it can be asked about a pointer whose
// source may be gone.
bool SourcesManager::hasSource (const ContentSource* source) const
{
    for (auto* listed : sources)
        if (listed == source)
            return true;

    return false;
}

// Entries of the last state read come first, in their old order, then the sources it did not name.
// With A, B, C read and A, C, D listed now, the list is A anew, B as stored, C anew, then D.
juce::ValueTree SourcesManager::writeState() const
{
    auto findListed = [this] (const juce::String& name) -> ContentSource*
    {
        for (auto* source : sources)
            if (source->name == name)
                return source;
        return nullptr;
    };

    juce::ValueTree tree ("SourcesManager");
    juce::ValueTree list ("Sources");
    juce::StringArray written, active;

    for (const auto& stored : readSourceStates)
    {
        const auto name = stored.getProperty ("name").toString();
        auto* source = findListed (name);
        // A tree can have one parent, so the stored entry is copied and stays available for the
        // next write.
        list.appendChild (source != nullptr ? source->writeState() : stored.createCopy(), nullptr);
        written.add (name);
    }

    for (auto* source : sources)
        if (!written.contains (source->name))
            list.appendChild (source->writeState(), nullptr);

    for (const auto& name : readActiveNames)
    {
        auto* source = findListed (name);

        // A name read earlier stays when its source is not listed or is still on; it drops out
        // when the source is listed and off.
        if (source == nullptr || source->active)
            active.add (name);
    }

    for (auto* source : sources)
        if (source->active && !active.contains (source->name))
            active.add (source->name);

    tree.appendChild (list, nullptr);
    tree.setProperty ("activeSources", active.joinIntoString (";"), nullptr);
    return tree;
}

// Applies to the sources listed at the time of the call and calls none of the hooks. A tree of
// another type changes nothing, while one of the right type without activeSources switches the
// listed sources off.
void SourcesManager::readState (const juce::ValueTree& tree)
{
    if (!tree.hasType ("SourcesManager"))
        return;

    const auto names = juce::StringArray::fromTokens (tree.getProperty ("activeSources").toString(), ";", {});
    readActiveNames = names;
    readSourceStates.clearQuick();

    for (auto* source : sources)
    {
        bool on = false;
        for (const auto& name : names)
            on = on || name == source->name;
        source->active = on;
    }

    for (auto* row : rows)
        row->setToggleState (row->getSource().active, juce::dontSendNotification);

    for (const auto& child : tree.getChildWithName ("Sources"))
    {
        if (!child.hasType ("ContentSource"))
            continue;

        const auto name = child.getProperty ("name").toString();
        // Kept even when no listed source has the name, so that writeState can put it back; a
        // copy, so later changes to the caller's tree do not reach it.
        readSourceStates.add (child.createCopy());

        for (auto* source : sources)
            if (source->name == name)
            {
                source->readState (child);
                break;
            }
    }
}

juce::PopupMenu SourcesManager::createItemMenu (const Item& row) const
{
    auto& source = row.getSource();
    juce::PopupMenu menu;
    menu.addItem (1, "Reload");

    if (source.isRemovable())
        menu.addItem (2, "Remove");

    if (&source == targetSource && owner.getPlugin().isDeveloperMode())
        menu.addItem (3, "Rewrite");

    return menu;
}

// The ids are those createItemMenu gives. The menu answers later, so the source is looked up in
// the list before it is used; a dismissed menu gives 0, which just repaints the rows.
void SourcesManager::handleMenuResult (int result, ContentSource* menuSource)
{
    if (menuSource != nullptr && hasSource (menuSource))
    {
        if (result == 1)
            menuSource->refresh (true);
        else if (result == 2 && onRemoveRequested)
            onRemoveRequested (menuSource);
        else if (result == 3)
            menuSource->rewriteAllItems();
    }

    for (auto* row : rows)
        row->repaint();
}

void SourcesManager::showItemMenu (Item& row)
{
    auto menu = createItemMenu (row);
    menu.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<SourcesManager> safe (this);
    // The callback keeps the source and not the row, since the rows may be rebuilt while the menu
    // is open.
    auto* menuSource = &row.getSource();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&row),
                        [safe, menuSource] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (result, menuSource);
                        });
}

void SourcesManager::enablementChanged()
{
    repaint();
}

void SourcesManager::paint (juce::Graphics&)
{
}
