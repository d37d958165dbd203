#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/** The stack of front components of an editor: value tooltips, pickers, alerts, the skin
    loader's overlay, the About window and the modal browser are shown as children of one owner
    component instead of native windows.

    The owner derives from juce::Component and FrontWindow and constructs FrontWindow with itself
    (FrontWindow (*this)). It must call closeAll() in its destructor (before its children go): the
    destructor of FrontWindow drops the entries without closing them and without callbacks. A
    stack whose owner is deleted first closes everything and does nothing afterwards.

    A front component is placed relative to a target inside the owner, kept above the owner's other
    children, and closed later by the stack:
    - pop-ups (mode 0): showing one closes the open pop-ups first; a click outside every open
      pop-up closes them (the opening click never does); hiding the owner closes them;
    - modal entries (mode 3, and 2): a translucent cover lies directly beneath the topmost modal
      entry and takes the clicks meant for the widgets below, and the keyboard stays with the
      entry; they are closed only explicitly, or when their component is hidden or deleted.
    Whoever showed a component is told through FrontWindow::Callback when it has been closed.

    What an editor that owns a stack implements for the windows of the GUI:
    juce::Component + FrontWindow (this stack) + ScaledGUI (its GUI scale) +
    ModalComponent::Desktop (the home of modal layers such as PopupMenuEx), and usually
    FrontWindow::Callback and Kelvra::AlertWindow::Caller for the windows it shows itself. Its
    focusOfChildComponentChanged calls keepKeyboardInFront().

    Message thread only.
*/
class FrontWindow
{
public:
    /** Modes of an entry. The cover test accepts dimmed as well as modal; the pop-up test only
        popup. */
    enum Mode : int
    {
        popup = 0,
        dimmed = 2,
        modal = 3
    };

    /** Told when a front component that someone showed has been closed. */
    class Callback
    {
    public:
        virtual ~Callback() = default;

        /** Called after closed has been hidden and removed from the owner. cause is the component
            whose click closed it (a click outside the pop-ups), or null. The callback may delete
            closed. Not called for a component that is being deleted. */
        virtual void frontComponentClosed (juce::Component* closed, juce::Component* cause) = 0;
    };

    /** An empty stack over the owner; the stack watches the owner's visibility and deletion. */
    explicit FrontWindow (juce::Component& owner);
    virtual ~FrontWindow();

    /** The component itself when it is a FrontWindow, else its nearest ancestor that is one, else
        null (also for a null component). */
    static FrontWindow* find (juce::Component* component);

    /** Places front and pushes it on the stack.

        The point of front named by anchorFlags (juce::Justification flags: 4 horizontally
        centred, 2 right, else left; 32 vertically centred, 16 bottom, else top) goes on the point
        of the target area named by targetFlags, moved by offset. The target area is relativeTo's
        bounds in the owner (the owner's when relativeTo is null). front's own scale transform is
        taken into account, and the result is kept inside the owner.

        caller, when it implements FrontWindow::Callback, is told when front closes (it is held
        weakly: a deleted caller is not told). Showing a component that is already shown with the
        same mode only moves it. Nothing happens for a null front. */
    void show (juce::Component* caller, juce::Component* front, juce::Component* relativeTo, int anchorFlags,
               int targetFlags, juce::Point<int> offset, int mode);

    /** show centred over the owner. */
    void showCentred (juce::Component* caller, juce::Component& front, int mode);

    /** Through find (&origin): front centred over that stack's owner, with origin as the caller.
        False (and nothing shown) when origin has no FrontWindow. */
    static bool showCentredIn (juce::Component& origin, juce::Component& front, int mode);

    /** Through find (&origin): show with origin as the caller. False when origin has no
        FrontWindow. */
    static bool showRelativeTo (juce::Component& origin, juce::Component& front, juce::Component* relativeTo,
                                int anchorFlags, int targetFlags, juce::Point<int> offset, int mode);

    /** Closes front's entry, the pop-ups above the topmost non-pop-up entry first. False when
        front is not shown here. */
    bool close (juce::Component& front);

    /** Through find (&origin): close (front); false when origin has no FrontWindow. */
    static bool closeIn (juce::Component& origin, juce::Component& front);

    /** Closes the pop-ups on top of the stack, down to the first entry that is not a pop-up;
        their callbacks get cause. */
    void closePopups (juce::Component* cause);

    /** Closes every entry, from the top down. */
    void closeAll();

    /** Whether an entry holds the component; for null: whether an entry's component has been
        deleted. Through the owner call it as FrontWindow::contains (juce::Component has a
        contains of its own). */
    bool contains (juce::Component* component) const;

    /** The keyboard, as the mouse, stays with the topmost modal entry: when the focus lies in the
        owner outside that entry and the pop-ups above it, the entry takes it. The stack calls it
        whenever the focus moves while a modal entry is shown (the news comes a turn later); the
        owner calls it from focusOfChildComponentChanged too, so a key that follows the window's
        regained focus at once goes to the entry. */
    void keepKeyboardInFront();

    /** Number of entries, and the mode of an entry (bottom first); -1 outside the stack. */
    int getNumEntries() const noexcept { return (int)entries.size(); }
    int getEntryMode (int index) const;
    juce::Component* getEntryComponent (int index) const;

    /** The dimming layer; a child of the owner only while a modal entry is shown. */
    juce::Component& getCover() noexcept;

    juce::Component& getOwnerComponent() noexcept { return owner; }

private:
    class Hider;
    class Cover;

    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        int mode = popup;
        juce::Component::SafePointer<juce::Component> caller;
    };

    static bool isCoveredMode (int mode) noexcept { return mode == dimmed || mode == modal; }

    void push (juce::Component& front, int mode, juce::Component* caller);
    bool isShown (juce::Component* front, int mode) const;
    int findEntry (juce::Component* component) const;
    void closeEntry (int index, juce::Component* cause, bool componentIsBeingDeleted = false);
    void removeEntry (int index);
    void restackCover();
    bool isInsidePopup (juce::Component* clicked) const;
    bool hasPopups() const;
    void stopWatchingClicks();
    void componentDeleted (juce::Component& component);

    juce::Component& owner;
    bool ownerDeleted = false;
    std::unique_ptr<Hider> hider;
    std::unique_ptr<Cover> cover;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (FrontWindow)
};
