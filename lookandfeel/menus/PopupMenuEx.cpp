/*
 * Builds a menu from a tree of items and shows it as components inside the target's editor.
 * showMenu stores the target and shows the host, whose visibilityChanged opens the root window;
 * hovering over rows then makes the host open or close submenu levels through a timer. A click in
 * a window or on the host records a result and triggers an async update, which destroys the host
 * before the listeners are told. Windows refer to menus and items by plain pointers and
 * references, so structural edits end in contentChanged, which rebuilds the windows of a visible
 * host.
 */
#include "lookandfeel/menus/PopupMenuEx.h"

#include <algorithm>
#include <cmath>

#include "lookandfeel/ScaledGUI.h"
#include "lookandfeel/DefaultLookAndFeel.h"

namespace
{
// The menu's own colours; they do not follow the theme.
const juce::Colour menuBackground (0xffe3e3e3);
const juce::Colour menuOutline (0xff000000);
const juce::Colour hoverColour (0xffadadad);
const juce::Colour activeText (0xff000000);
const juce::Colour inactiveText (0xff808080);

// Gives a pointer that crosses other rows on its way into a submenu time to arrive before that
// submenu is closed.
constexpr int hoverDelayMs = 100;
} // namespace

void PopupMenuEx::Listener::popupMenuDismissed (PopupMenuEx*)
{
}

//==============================================================================
PopupMenuEx::PopupMenuEx (const juce::String& menuTitle)
    : title (menuTitle)
{
}

PopupMenuEx::PopupMenuEx (const PopupMenuEx& other)
    : juce::AsyncUpdater()
    , title (other.title)
{
    // The copied items have no owner yet, and each copied submenu has numbered itself from 0, so
    // renumber must follow to set owners and depths through the whole tree.
    copyItemsFrom (other);
    renumber (0);
    updateChildFlags();
}

PopupMenuEx& PopupMenuEx::operator= (const PopupMenuEx& other)
{
    if (this == &other)
        return *this;

    // The title is read first because other may be one of this menu's own submenus; copyItemsFrom
    // then destroys it together with the old items, and nothing reads other after that call.
    title = other.title;
    copyItemsFrom (other);
    renumber (0);
    updateChildFlags();
    contentChanged (true);
    return *this;
}

PopupMenuEx::~PopupMenuEx()
{
    cancelPendingUpdate();
    // The windows point at the items: the host goes first.
    host.reset();
    items.clear();
}

void PopupMenuEx::copyItemsFrom (const PopupMenuEx& other)
{
    std::vector<std::unique_ptr<Item>> copies;
    copies.reserve (other.items.size());

    for (const auto& source : other.items)
    {
        auto item = std::make_unique<Item>();
        item->id = source->id;
        item->text = source->text;
        item->displayText = source->displayText;
        item->checked = source->checked;
        item->enabled = source->enabled;
        item->anyChildChecked = source->anyChildChecked;
        item->anyChildEnabled = source->anyChildEnabled;

        if (source->submenu != nullptr)
            item->submenu = std::make_unique<PopupMenuEx> (*source->submenu);

        copies.push_back (std::move (item));
    }

    // An open host still shows the old items: it is rebuilt by contentChanged before anything
    // reads them again.
    items.swap (copies);
}

// Passes depth + 1 down the tree: a root at 0 gives its submenus 1 and theirs 2. openPendingMenu
// compares these depths to decide which windows to close, so they must be right before the menu is
// shown.
void PopupMenuEx::renumber (int newDepth)
{
    depth = newDepth;

    for (auto& item : items)
    {
        item->owner = this;

        if (item->submenu != nullptr)
            item->submenu->renumber (newDepth + 1);
    }
}

void PopupMenuEx::updateChildFlags()
{
    for (auto& item : items)
    {
        if (item->submenu == nullptr)
            continue;

        // Submenus are settled first, because the loop below reads the flags of child branches
        // instead of walking their items again.
        item->submenu->updateChildFlags();

        // Starting from false lets a flag fall after an item is unchecked, and leaves a branch
        // with an empty submenu inactive.
        item->anyChildChecked = false;
        item->anyChildEnabled = false;

        for (auto& child : item->submenu->items)
        {
            item->anyChildChecked =
                item->anyChildChecked || (child->isBranch() ? child->anyChildChecked : child->checked);
            item->anyChildEnabled = item->anyChildEnabled || child->isActive();
        }
    }
}

void PopupMenuEx::contentChanged (bool structural)
{
    if (host == nullptr)
        return;

    // Windows must never keep pointers to items that are gone.
    if (structural)
        host->reopen();
    else
        host->repaint();
}

//==============================================================================
void PopupMenuEx::addItem (int id, const juce::String& text, bool checked, bool enabled)
{
    addItem (id, text, text, checked, enabled);
}

void PopupMenuEx::addItem (int id, const juce::String& text, const juce::String& displayText, bool checked,
                           bool enabled)
{
    auto item = std::make_unique<Item>();
    item->owner = this;
    item->id = id;
    item->text = text;
    item->displayText = displayText.isNotEmpty() ? displayText : text;
    item->checked = checked;
    item->enabled = enabled;
    items.push_back (std::move (item));

    contentChanged (true);
}

void PopupMenuEx::addSubMenu (const juce::String& text, const PopupMenuEx& submenu)
{
    auto item = std::make_unique<Item>();
    item->owner = this;
    item->text = text;
    item->displayText = text;
    item->submenu = std::make_unique<PopupMenuEx> (submenu);
    item->submenu->renumber (depth + 1);
    items.push_back (std::move (item));

    updateChildFlags();
    contentChanged (true);
}

PopupMenuEx::Item* PopupMenuEx::getItem (int index) const
{
    return juce::isPositiveAndBelow (index, (int)items.size()) ? items[(size_t)index].get() : nullptr;
}

void PopupMenuEx::setCheckedRecursive (int id, bool checked, bool exclusive)
{
    // Branches are passed through and never matched. Duplicate ids all get the state: setting 5
    // exclusively in the leaves 5, 7, 5 changes the first and third and clears 7.
    for (auto& item : items)
    {
        if (item->submenu != nullptr)
            item->submenu->setCheckedRecursive (id, checked, exclusive);
        else if (item->id == id)
            item->checked = checked;
        else if (exclusive)
            item->checked = false;
    }
}

void PopupMenuEx::setItemChecked (int id, bool checked, bool exclusive)
{
    setCheckedRecursive (id, checked, exclusive);
    updateChildFlags();
    contentChanged (false);
}

PopupMenuEx::Item* PopupMenuEx::findItem (int id) const
{
    for (const auto& item : items)
    {
        if (item->submenu != nullptr)
        {
            if (auto* found = item->submenu->findItem (id))
                return found;
        }
        else if (item->id == id)
        {
            return item.get();
        }
    }

    return nullptr;
}

void PopupMenuEx::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void PopupMenuEx::removeListener (Listener* listener)
{
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase (found);
}

bool PopupMenuEx::isOpen() const noexcept
{
    return host != nullptr && host->isVisible();
}

//==============================================================================
void PopupMenuEx::showMenu (juce::Component* newTarget, juce::Rectangle<int> area, int newPlacement)
{
    if (newTarget == nullptr)
        return;

    // An existing host is hidden before its target changes, so that showing it below is again a
    // change of visibility, which is what opens the root window.
    if (host == nullptr)
        host = std::make_unique<PopupMenuComponent> (*this);
    else
        host->hide();

    // These fields must be set before showAt, because visibilityChanged reads them for the scale,
    // the target area and the placement.
    target = newTarget;
    targetName = newTarget->getName();
    placement = newPlacement;
    targetArea = area;

    newTarget->addChildComponent (*host);
    host->showAt ({0, 0}, newTarget);
}

void PopupMenuEx::recordChoice (int id, bool checked)
{
    // The result is just stored here, because the click comes from a window that the delivery
    // destroys; delivering at once would delete the component whose mouseDown is still running. A
    // second choice before delivery replaces the first.
    choicePending = true;
    pendingId = id;
    pendingChecked = checked;
    triggerAsyncUpdate();
}

void PopupMenuEx::recordDismissal()
{
    dismissalPending = true;
    triggerAsyncUpdate();
}

template <typename Call> void PopupMenuEx::notifyListeners (Call&& call)
{
    const juce::WeakReference<PopupMenuEx> alive (this);
    const auto registered = listeners;

    // Last registered first. A listener may remove others (they are not told any more) or delete
    // the menu (the delivery ends).
    for (auto it = registered.rbegin(); it != registered.rend(); ++it)
    {
        // The pointer is compared, not dereferenced, since a removed listener may already be
        // deleted.
        if (std::find (listeners.begin(), listeners.end(), *it) == listeners.end())
            continue;

        call (**it);

        if (alive == nullptr)
            return;
    }
}

void PopupMenuEx::handleAsyncUpdate()
{
    if (choicePending)
    {
        // The flag is cleared and the values are copied before a listener runs, since a listener
        // may reopen the menu or delete it.
        choicePending = false;
        const auto id = pendingId;
        const auto checked = pendingChecked;

        if (host != nullptr)
            host->hide();
        // With the host gone first, isOpen is false inside the callbacks, and a showMenu called
        // there creates a new host that this delivery does not close.
        host.reset();

        notifyListeners ([this, id, checked] (Listener& l) { l.popupMenuItemSelected (this, id, checked); });
    }
    else if (dismissalPending)
    {
        dismissalPending = false;

        if (host != nullptr)
            host->hide();
        host.reset();

        notifyListeners ([this] (Listener& l) { l.popupMenuDismissed (this); });
    }
}

//==============================================================================
PopupMenuEx::PopupMenuComponent::PopupMenuComponent (PopupMenuEx& owningMenu)
    : owner (owningMenu)
{
    setName ("PopupMenuHost");
}

PopupMenuEx::PopupMenuComponent::~PopupMenuComponent()
{
    stopTimer();
    closeAllWindows();
}

PopupMenuEx::Window* PopupMenuEx::PopupMenuComponent::getWindow (int index) const
{
    return juce::isPositiveAndBelow (index, (int)windows.size()) ? windows[(size_t)index].get() : nullptr;
}

juce::Rectangle<int> PopupMenuEx::PopupMenuComponent::getTargetAreaInHost() const
{
    auto* t = owner.target.getComponent();
    if (t == nullptr)
        return {};

    const auto area = (owner.targetArea.getWidth() > 0 && owner.targetArea.getHeight() > 0)
                          ? owner.targetArea
                          : t->getLocalBounds();
    return getLocalArea (t, area);
}

void PopupMenuEx::PopupMenuComponent::updatePosition()
{
    // The host spans the whole covering layer, so it sees every click that misses a window.
    if (auto* layer = getParentComponent())
        setBounds (layer->getLocalBounds());
}

void PopupMenuEx::PopupMenuComponent::closeAllWindows()
{
    windows.clear();
    removeAllChildren();
    pendingMenu = nullptr;
    currentMenu = nullptr;
}

void PopupMenuEx::PopupMenuComponent::visibilityChanged()
{
    stopTimer();
    closeAllWindows();

    if (!isVisible())
        return;

    // From here on the host's size and its position relative to the target are used, so it needs
    // its parent and bounds before it becomes visible.
    scale = ScaledGUI::getScaleFactorFor (owner.target.getComponent());
    pendingMenu = &owner;
    pendingArea = getTargetAreaInHost();
    pendingPlacement = owner.placement;
    openPendingMenu();
}

void PopupMenuEx::PopupMenuComponent::reopen()
{
    if (isVisible())
        visibilityChanged();
}

void PopupMenuEx::PopupMenuComponent::requestMenu (PopupMenuEx* menu, juce::Rectangle<int> area,
                                                   int menuPlacement, bool immediate)
{
    pendingMenu = menu;
    pendingArea = area;
    pendingPlacement = menuPlacement;

    // Asking for the deepest open level cancels a waiting change. This is how a submenu survives
    // the way to it: rows of the parent start the timer, and entering the submenu within 100 ms
    // requests that submenu, which is the current one.
    if (menu == currentMenu)
        stopTimer();
    else if (immediate)
        openPendingMenu();
    else
        startTimer (hoverDelayMs);
}

void PopupMenuEx::PopupMenuComponent::timerCallback()
{
    // JUCE timers repeat until stopped, and one request must act once.
    stopTimer();
    openPendingMenu();
}

void PopupMenuEx::PopupMenuComponent::closeLastWindow()
{
    if (windows.empty())
        return;

    windows.pop_back();
    currentMenu = windows.empty() ? nullptr : &windows.back()->getMenu();
}

void PopupMenuEx::PopupMenuComponent::openPendingMenu()
{
    auto* menu = pendingMenu;
    if (menu == nullptr)
        return;

    // Deeper levels close; a sibling at the same depth closes too. The root window stays.
    while (windows.size() > 1)
    {
        // With the root, A (depth 1) and A's child (depth 2) open, a request for A's sibling B
        // closes the child, then A. A request for A closes the child alone, and one for the root
        // closes both.
        auto& last = windows.back()->getMenu();

        if (last.getDepth() > menu->getDepth())
        {
            closeLastWindow();
            continue;
        }

        if (last.getDepth() == menu->getDepth() && &last != menu)
            closeLastWindow();

        break;
    }

    if (!windows.empty() && &windows.back()->getMenu() == menu)
        return;

    auto window = std::make_unique<Window> (*this, *menu);
    ScaledGUI::applyScaleBy (*window, scale);

    const auto W = getWidth();
    const auto H = getHeight();
    const auto w = (int)std::ceil ((float)window->getWidth() * scale);
    const auto h = (int)std::ceil ((float)window->getHeight() * scale);
    const auto& a = pendingArea;

    int x = 0, y = 0;

    if (pendingPlacement == besideTarget)
    {
        // Right of the area if the window fits there, else left of it. With W 800, an area from
        // 500 to 700 and w 150, the right edge would be 850, so x becomes 350.
        x = (a.getRight() + w <= W) ? a.getRight() : a.getX() - w;
        y = a.getY();
    }
    else if (pendingPlacement == belowTarget)
    {
        const auto left = juce::jmax (a.getX(), 0);
        x = (left + w <= W) ? left : W - w;
        y = a.getBottom();
    }

    // The window now ends 24 scaled pixels below y instead of starting there. That is one row of
    // 16 plus the padding of 8, so a submenu's last row lines up with the row it belongs to.
    if (y + h > H)
        y = y - h + juce::roundToInt (24.0f * scale);

    // Never partly outside the editor, where rows could not be reached.
    x = juce::jlimit (0, juce::jmax (0, W - w), x);
    y = juce::jlimit (0, juce::jmax (0, H - h), y);

    // The window's scale also multiplies its position, so host coordinates are divided by it: x
    // 300 at a scale of 1.5 is set as 200.
    window->setTopLeftPosition ((int)((float)x / scale), (int)((float)y / scale));
    addAndMakeVisible (*window);
    windows.push_back (std::move (window));
    currentMenu = menu;
}

void PopupMenuEx::PopupMenuComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    stopTimer();
    owner.recordDismissal();
}

//==============================================================================
PopupMenuEx::Window::Window (PopupMenuComponent& hostComponent, PopupMenuEx& shownMenu)
    : host (hostComponent)
    , menu (shownMenu)
{
    // The font comes before the size, which is measured with it; openPendingMenu places the window
    // by that size right after construction.
    rowFont = findRowFont();
    updateSize();
}

juce::Font PopupMenuEx::Window::findRowFont()
{
    // The window may not have a parent yet: the host's look-and-feel decides.
    auto& laf = getParentComponent() != nullptr ? getLookAndFeel() : host.getLookAndFeel();

    if (auto* own = dynamic_cast<DefaultLookAndFeel*> (&laf))
        return own->getRegularFont();

    return juce::Font (14.0f);
}

void PopupMenuEx::Window::updateSize()
{
    // Rows are measured by text, which paint draws, not by displayText. A widest text of 71.3 and
    // three items give 72 + 36 = 108 by 3 * 16 + 8 = 56.
    float widest = 0.0f;
    for (int i = 0; i < menu.getNumItems(); ++i)
        widest = juce::jmax (widest, rowFont.getStringWidthFloat (menu.getItem (i)->text));

    setSize ((int)std::ceil (widest) + horizontalPadding, rowHeight * menu.getNumItems() + verticalPadding);
}

int PopupMenuEx::Window::getRowAt (int y) const noexcept
{
    // Needed before the division, which rounds towards zero: y 1 would give -3 / 16 = 0 and hit
    // the first row. With three rows, y 4 to 19 is row 0, while y 52 gives 3, which is past the
    // end and becomes -1.
    if (y < topMargin)
        return -1;

    const auto row = (y - topMargin) / rowHeight;
    return row < menu.getNumItems() ? row : -1;
}

juce::Rectangle<int> PopupMenuEx::Window::getRowAreaInHost (int row) const
{
    const auto s = host.getScale();
    const auto bounds = getBoundsInParent();

    // The area reaches 5 scaled pixels past the window on both sides, which leaves that gap
    // between the levels. The top margin is left out because the submenu has the same one, so its
    // first row lines up with this row. At a scale of 2, row 3 gives a y 96 below the window's
    // top.
    return {bounds.getX() - juce::roundToInt (5.0f * s),
            bounds.getY() + juce::roundToInt ((float)(rowHeight * row) * s),
            bounds.getWidth() + juce::roundToInt (10.0f * s), juce::roundToInt ((float)rowHeight * s)};
}

void PopupMenuEx::Window::hover (int y)
{
    const auto row = getRowAt (y);
    auto* item = menu.getItem (row);

    if (item != nullptr)
    {
        // A leaf asks for its own menu, which closes deeper levels after the delay. Over the
        // margins there is no item and no request, so a change already waiting still happens.
        auto* wanted = item->submenu != nullptr ? item->submenu.get() : &menu;
        host.requestMenu (wanted, getRowAreaInHost (row), besideTarget, false);
    }

    if (item != hoveredItem || item != lastHoveredItem)
    {
        hoveredItem = item;
        lastHoveredItem = item;
        repaint();
    }
}

void PopupMenuEx::Window::mouseMove (const juce::MouseEvent& event)
{
    hover (event.y);
}

void PopupMenuEx::Window::mouseEnter (const juce::MouseEvent& event)
{
    hover (event.y);
}

void PopupMenuEx::Window::mouseExit (const juce::MouseEvent&)
{
    // The last hovered row keeps its highlight while the pointer is in its submenu.
    if (hoveredItem != nullptr)
    {
        hoveredItem = nullptr;
        repaint();
    }
}

void PopupMenuEx::Window::mouseDown (const juce::MouseEvent& event)
{
    const auto row = getRowAt (event.y);
    auto* item = menu.getItem (row);

    if (item == nullptr)
        return;

    if (item->submenu != nullptr)
    {
        host.requestMenu (item->submenu.get(), getRowAreaInHost (row), besideTarget, false);
        return;
    }

    if (!item->enabled)
        return;

    host.stopTimer();
    host.getOwningMenu().recordChoice (item->id, item->checked);
}

void PopupMenuEx::Window::lookAndFeelChanged()
{
    rowFont = findRowFont();
    updateSize();
    repaint();
}

void PopupMenuEx::Window::paint (juce::Graphics& g)
{
    const auto width = getWidth();

    DefaultLookAndFeel::drawRoundedBox (g, getLocalBounds(), menuBackground, menuOutline, 1.5f, 1.0f);
    g.setFont (rowFont);

    for (int i = 0; i < menu.getNumItems(); ++i)
    {
        const auto& item = *menu.getItem (i);
        const auto top = rowHeight * i;

        if (&item == hoveredItem || &item == lastHoveredItem)
            DefaultLookAndFeel::fillRoundedRect (
                g,
                juce::Rectangle<float> (1.0f, (float)(topMargin + top), (float)(width - 2), (float)rowHeight),
                hoverColour, 1.5f);

        const auto colour = item.isActive() ? activeText : inactiveText;
        g.setColour (colour);

        if (item.isBranch())
        {
            juce::Path arrow;
            arrow.addTriangle (0.0f, 0.5f, 7.0f, 3.5f, 0.0f, 6.5f);
            // The arrow and the dot below stay clear of the text: updateSize adds 36 to the widest
            // one and drawing starts at 6, so at least 30 pixels remain to its right.
            arrow.applyTransform (juce::AffineTransform::translation ((float)(width - 14), (float)(top + 8)));
            g.strokePath (arrow, juce::PathStrokeType (1.0f));

            if (item.anyChildChecked)
                g.fillPath (arrow);
        }

        if (item.checked)
            g.fillEllipse ((float)(width - 12), (float)(top + 9), 5.0f, 5.0f);

        g.drawText (item.text, 6, top + 3, width - 12, rowHeight, juce::Justification::centredLeft, false);
    }
}
