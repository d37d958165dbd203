#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/dialogs/ModalComponent.h"

/** The plug-in's own popup menu, drawn inside the editor instead of in a native menu window:
    items with ids, texts, check marks and enabled states, optionally carrying a submenu, opened
    below (or beside) a target component and closed by a choice or a click outside.

    It never blocks: showMenu returns at once; the choice or the dismissal reaches the listeners
    later on the message thread, after the menu has closed, so a listener may change or reopen the
    menu. The open menu lives on a ModalComponent (the host) that covers the whole editor; the
    target must therefore sit inside a component implementing ModalComponent::Desktop. Menu
    windows carry the GUI scale of the target's editor (ScaledGUI).

    The menu object and its items outlive every opening; copying copies title and items (deeply)
    but no listeners and no open state. Message thread only. Colours are fixed: the menu does not
    follow the colour theme.
*/
class PopupMenuEx : public juce::AsyncUpdater
{
public:
    /** Told of the user's choice or of a dismissal, after the menu has closed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** itemId was chosen; checked is the item's check state at the moment of the click (the
            menu does not toggle it). */
        virtual void popupMenuItemSelected (PopupMenuEx* menu, int itemId, bool checked) = 0;

        /** The menu closed without a choice (a click outside its windows). */
        virtual void popupMenuDismissed (PopupMenuEx* menu);
    };

    /** One entry. An item with a submenu is a branch, one without a leaf. */
    struct Item
    {
        PopupMenuEx* owner = nullptr;
        int id = 0;
        juce::String text;
        /** What a combo box shows while this item is selected; the text unless given. */
        juce::String displayText;
        bool checked = false;
        bool enabled = true;
        /** For a branch: some item below it is checked / enabled. */
        bool anyChildChecked = false;
        bool anyChildEnabled = false;
        std::unique_ptr<PopupMenuEx> submenu;

        bool isBranch() const noexcept { return submenu != nullptr; }
        /** Drawn black (not grey): an enabled leaf, or a branch with an enabled item below. */
        bool isActive() const noexcept { return isBranch() ? anyChildEnabled : enabled; }
    };

    class PopupMenuComponent;
    class Window;

    /** Placements of the first window relative to the target area. */
    enum Placement
    {
        besideTarget = 2,
        belowTarget = 16
    };

    explicit PopupMenuEx (const juce::String& title = {});
    PopupMenuEx (const PopupMenuEx& other);
    PopupMenuEx& operator= (const PopupMenuEx& other);
    ~PopupMenuEx() override;

    /** Appends a leaf whose display text is its text. */
    void addItem (int id, const juce::String& text, bool checked = false, bool enabled = true);

    /** Appends a leaf with its own display text (an empty one: the text). */
    void addItem (int id, const juce::String& text, const juce::String& displayText, bool checked,
                  bool enabled);

    /** Appends a branch holding a deep copy of submenu. */
    void addSubMenu (const juce::String& text, const PopupMenuEx& submenu);

    /** Every leaf with the id, at any depth, gets the check state; with exclusive, every other
        leaf is unchecked. */
    void setItemChecked (int id, bool checked, bool exclusive);

    /** The first leaf with the id, depth first (a submenu before the next item); null without
        one. */
    Item* findItem (int id) const;

    int getNumItems() const noexcept { return (int)items.size(); }
    Item* getItem (int index) const;

    /** 0 for a top menu, the parent's depth + 1 for a submenu. */
    int getDepth() const noexcept { return depth; }

    /** Ignores null and listeners already registered. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The name of the component the menu was last opened on; empty before the first opening. */
    juce::String getTargetName() const { return targetName; }

    /** Opens the menu on target. targetArea is in target's coordinates (empty: target's whole
        bounds); placement 16 puts the menu below the area, 2 beside it. Nothing for a null
        target. */
    void showMenu (juce::Component* target, juce::Rectangle<int> targetArea = {},
                   int placement = belowTarget);

    /** Whether the menu is open (from showMenu until the result is delivered). */
    bool isOpen() const noexcept;

    /** The open host, or null. */
    PopupMenuComponent* getHost() const noexcept { return host.get(); }

    /** Delivers the pending choice, else the pending dismissal. */
    void handleAsyncUpdate() override;

    /** Identifies the menu's content (compared by the combo box). */
    juce::String title;

    /** Size of a menu window: rows of 16 pixels and margins. */
    static constexpr int rowHeight = 16;
    static constexpr int topMargin = 4;
    static constexpr int verticalPadding = 8;
    static constexpr int horizontalPadding = 36;

private:
    friend class Window;
    friend class PopupMenuComponent;

    void copyItemsFrom (const PopupMenuEx& other);
    void renumber (int newDepth);
    void updateChildFlags();
    void setCheckedRecursive (int id, bool checked, bool exclusive);
    void contentChanged (bool structural);
    void recordChoice (int id, bool checked);
    void recordDismissal();

    template <typename Call> void notifyListeners (Call&& call);

    std::vector<Listener*> listeners;
    int depth = 0;
    std::vector<std::unique_ptr<Item>> items;
    std::unique_ptr<PopupMenuComponent> host;
    juce::Component::SafePointer<juce::Component> target;
    juce::String targetName;
    int placement = belowTarget;
    juce::Rectangle<int> targetArea;

    bool choicePending = false;
    int pendingId = 0;
    bool pendingChecked = false;
    bool dismissalPending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PopupMenuEx)
};

/** The host of an open menu: a modal component as large as the editor's covering layer, holding
    one window per open menu level (the root menu's first). A click on it outside the windows
    dismisses the menu. */
class PopupMenuEx::PopupMenuComponent : public ModalComponent, public juce::Timer
{
public:
    explicit PopupMenuComponent (PopupMenuEx& owningMenu);
    ~PopupMenuComponent() override;

    /** Asks for a menu level to be shown against area (host coordinates) with a placement: at
        once with immediate, else after the 100 ms hover delay; nothing changes when menu is the
        current one. */
    void requestMenu (PopupMenuEx* menu, juce::Rectangle<int> area, int menuPlacement, bool immediate);

    /** Shows the pending menu level now, closing deeper or sibling levels first. */
    virtual void openPendingMenu();

    /** Closes every window and opens the root menu again (after its items changed). */
    void reopen();

    int getNumWindows() const noexcept { return (int)windows.size(); }
    Window* getWindow (int index) const;
    PopupMenuEx* getCurrentMenu() const noexcept { return currentMenu; }
    PopupMenuEx& getOwningMenu() noexcept { return owner; }
    float getScale() const noexcept { return scale; }

    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void updatePosition() override;
    void timerCallback() override;

private:
    juce::Rectangle<int> getTargetAreaInHost() const;
    void closeLastWindow();
    void closeAllWindows();

    PopupMenuEx& owner;
    std::vector<std::unique_ptr<Window>> windows;
    PopupMenuEx* pendingMenu = nullptr;
    PopupMenuEx* currentMenu = nullptr;
    juce::Rectangle<int> pendingArea;
    int pendingPlacement = belowTarget;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuComponent)
};

/** One open menu level. */
class PopupMenuEx::Window : public juce::Component
{
public:
    Window (PopupMenuComponent& host, PopupMenuEx& menu);
    ~Window() override = default;

    PopupMenuEx& getMenu() const noexcept { return menu; }

    /** The row under a y position in the window's coordinates, or -1 outside the items; rows are
        hit where they are drawn. */
    int getRowAt (int y) const noexcept;

    /** The area of a row as the host sees it, for placing a submenu beside it. */
    juce::Rectangle<int> getRowAreaInHost (int row) const;

    Item* getHoveredItem() const noexcept { return hoveredItem; }
    Item* getLastHoveredItem() const noexcept { return lastHoveredItem; }

    /** Width of the widest item text + 36 by 16 per item + 8. */
    void updateSize();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

private:
    void hover (int y);
    juce::Font findRowFont();

    PopupMenuComponent& host;
    PopupMenuEx& menu;
    juce::Font rowFont;
    Item* hoveredItem = nullptr;
    Item* lastHoveredItem = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
