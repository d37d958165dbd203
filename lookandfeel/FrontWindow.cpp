/*
 * Keeps a stack of components shown in front of an owner component, the last entry being the
 * topmost. The show functions work out a position and hand over to push, which adds the entry and,
 * for covered modes, the dimming layer and the keyboard watch. Closing runs through closeEntry,
 * which takes the entry off the stack before it hides the component and tells the caller. The
 * Hider turns clicks, hiding, deletion and focus changes into those same calls. Callbacks may
 * change the stack or delete components, so the code holds weak references and reads the stack
 * again after each callback.
 */
#include "lookandfeel/FrontWindow.h"

#include <cmath>

/** Watches clicks in the owner while pop-ups are open, and the visibility and deletion of the
    owner and of every front component. */
class FrontWindow::Hider : public juce::MouseListener,
                           public juce::ComponentListener,
                           public juce::FocusChangeListener,
                           public juce::AsyncUpdater
{
public:
    explicit Hider (FrontWindow& s)
        : stack (s)
    {
    }

    // An update still queued would otherwise reach a destroyed object.
    ~Hider() override { cancelPendingUpdate(); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        // The component the press was delivered to, before it reached the owner's listeners.
        auto* clicked = event.originalComponent;

        // The listener also hears the owner's nested children, so a press on any widget in the
        // owner arrives here; the pressed component is passed on as the cause of the closing.
        if (!stack.isInsidePopup (clicked))
            stack.closePopups (clicked);
    }

    void componentVisibilityChanged (juce::Component& component) override
    {
        // Only hiding matters. A front component that hides itself is closed as if close had been
        // called, so its caller still hears of it.
        if (component.isVisible())
            return;

        if (&component == &stack.owner)
            stack.closePopups (nullptr);
        else if (stack.contains (&component))
            stack.close (component);
    }

    void componentParentHierarchyChanged (juce::Component& component) override
    {
        // Pop-ups do not survive the owner being moved to another parent or window.
        if (&component == &stack.owner)
            stack.closePopups (nullptr);
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        if (&component == &stack.owner)
        {
            // The flag is set last because stopWatchingClicks, called by closeAll, leaves the
            // owner alone once it is set, and the mouse listener still has to be removed here.
            stack.closeAll();
            stack.ownerDeleted = true;
        }
        else
            stack.componentDeleted (component);
    }

    // Registered with the desktop only while a covered entry is up: push adds it and restackCover
    // removes it with the last one.
    void globalFocusChanged (juce::Component*) override { stack.keepKeyboardInFront(); }

    // Runs after the event that showed a pop-up has been handled, so that click never closes it.
    void handleAsyncUpdate() override { stack.owner.addMouseListener (this, true); }

private:
    FrontWindow& stack;
};

/** The dimming layer beneath the topmost modal entry. It keeps the component's default mouse
    handling, so it takes the clicks meant for the widgets below it. */
class FrontWindow::Cover : public juce::Component
{
public:
    Cover() { setName ("FrontWindowCover"); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white.withAlpha (0.25f)); }

    // Keeps the whole owner covered when it is resized while the layer is up.
    void parentSizeChanged() override
    {
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());
    }
};

namespace
{
// The uniform scale a component carries: the square root of its transform's determinant.
float scaleOf (const juce::Component& component)
{
    if (!component.isTransformed())
        return 1.0f;

    const auto t = component.getTransform();
    // The determinant is the area factor, so its root is the length factor: scaling by 1.5 gives
    // 2.25 and then 1.5. Rotation does not change it, and abs allows for mirroring.
    const auto scale = std::sqrt (std::abs (t.mat00 * t.mat11 - t.mat01 * t.mat10));
    // show divides by this value, so a collapsed or non-finite transform counts as 1.
    return (std::isfinite (scale) && scale > 0.0f) ? scale : 1.0f;
}

// One axis of moving a span into [start, start + length): a span too long to fit starts at the
// area's start.
int constrainAxis (int position, int size, int start, int length)
{
    // This return also guarantees jlimit a valid range below. For an area of 0 to 100, size 30 at
    // position 90 moves to 70, while size 120 starts at 0.
    if (size >= length)
        return start;

    return juce::jlimit (start, start + length - size, position);
}
} // namespace

//==============================================================================
FrontWindow::FrontWindow (juce::Component& ownerComponent)
    : owner (ownerComponent)
    , hider (std::make_unique<Hider> (*this))
    , cover (std::make_unique<Cover>())
{
    // This listener stays for the stack's whole life; the mouse listener is added only while
    // pop-ups are open.
    owner.addComponentListener (hider.get());
}

FrontWindow::~FrontWindow()
{
    hider->cancelPendingUpdate();
    juce::Desktop::getInstance().removeFocusChangeListener (hider.get());

    if (!ownerDeleted)
    {
        owner.removeComponentListener (hider.get());
        owner.removeMouseListener (hider.get());
    }

    // The entries are dropped without callbacks, but no component may keep a listener that dies.
    for (auto& entry : entries)
        if (entry.component != nullptr)
            entry.component->removeComponentListener (hider.get());

    entries.clear();
}

FrontWindow* FrontWindow::find (juce::Component* component)
{
    // The search starts at the component itself, and the nearest enclosing stack wins.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* stack = dynamic_cast<FrontWindow*> (c))
            return stack;

    return nullptr;
}

//==============================================================================
void FrontWindow::show (juce::Component* caller, juce::Component* front, juce::Component* relativeTo,
                        int anchorFlags, int targetFlags, juce::Point<int> offset, int mode)
{
    if (front == nullptr || ownerDeleted)
        return;

    // The target area in the owner's coordinates; without a separate target it is the whole owner.
    const auto area = (relativeTo == nullptr || relativeTo == &owner)
                          ? owner.getLocalBounds()
                          : owner.getLocalArea (relativeTo, relativeTo->getLocalBounds());

    const auto s = scaleOf (*front);

    // targetFlags pick a point on the area. Centred wins over right or bottom, and without a
    // matching flag the left or top edge is used.
    const auto x = (targetFlags & juce::Justification::horizontallyCentred) != 0
                       ? area.getX() + area.getWidth() / 2
                   : (targetFlags & juce::Justification::right) != 0 ? area.getRight()
                                                                     : area.getX();
    const auto y = (targetFlags & juce::Justification::verticallyCentred) != 0
                       ? area.getY() + area.getHeight() / 2
                   : (targetFlags & juce::Justification::bottom) != 0 ? area.getBottom()
                                                                      : area.getY();

    // The size as it appears in the owner, since getWidth and getHeight ignore the component's own
    // transform.
    const auto w = juce::roundToInt ((float)front->getWidth() * s);
    const auto h = juce::roundToInt ((float)front->getHeight() * s);

    // anchorFlags pick the point of the front component that lands on the target point. With a
    // target point of 160, a width of 40 and a right anchor, left is 120, so the right edges line
    // up.
    const auto left = x + offset.x -
                      ((anchorFlags & juce::Justification::horizontallyCentred) != 0 ? w / 2
                       : (anchorFlags & juce::Justification::right) != 0             ? w
                                                                                     : 0);
    const auto top = y + offset.y -
                     ((anchorFlags & juce::Justification::verticallyCentred) != 0 ? h / 2
                      : (anchorFlags & juce::Justification::bottom) != 0          ? h
                                                                                  : 0);

    const auto bounds = owner.getLocalBounds();
    // Clamped after the offset is applied, so an offset cannot push a component that fits out of
    // the owner.
    const auto placedX = constrainAxis (left, w, bounds.getX(), bounds.getWidth());
    const auto placedY = constrainAxis (top, h, bounds.getY(), bounds.getHeight());

    // The component's own coordinates are unscaled.
    front->setTopLeftPosition ((int)((float)placedX / s), (int)((float)placedY / s));

    // Placed before it is made visible, so it does not appear elsewhere first. For a component
    // already up in this mode push does nothing, and the call merely moves it.
    push (*front, mode, caller);
}

void FrontWindow::showCentred (juce::Component* caller, juce::Component& front, int mode)
{
    show (caller, &front, nullptr, juce::Justification::centred, juce::Justification::centred, {}, mode);
}

bool FrontWindow::showCentredIn (juce::Component& origin, juce::Component& front, int mode)
{
    auto* stack = find (&origin);
    if (stack == nullptr)
        return false;

    // The origin becomes the caller, so it is the one told about the closing if it implements
    // Callback. The result says only that a stack was found.
    stack->show (&origin, &front, nullptr, juce::Justification::centred, juce::Justification::centred, {},
                 mode);
    return true;
}

bool FrontWindow::showRelativeTo (juce::Component& origin, juce::Component& front,
                                  juce::Component* relativeTo, int anchorFlags, int targetFlags,
                                  juce::Point<int> offset, int mode)
{
    auto* stack = find (&origin);
    if (stack == nullptr)
        return false;

    stack->show (&origin, &front, relativeTo, anchorFlags, targetFlags, offset, mode);
    return true;
}

//==============================================================================
void FrontWindow::push (juce::Component& front, int mode, juce::Component* caller)
{
    if (isShown (&front, mode))
        return;

    // Shown before in another mode: the old entry goes quietly, the component stays up.
    if (const auto old = findEntry (&front); old >= 0)
    {
        // The old caller gets no callback. The cover is restacked because the old entry may have
        // been the one it lay beneath.
        front.removeComponentListener (hider.get());
        removeEntry (old);
        restackCover();
    }

    const juce::Component::SafePointer<juce::Component> frontRef (&front);

    if (mode == popup)
    {
        // A new pop-up replaces those on top of the stack, but not any below a modal entry.
        closePopups (nullptr);

        if (frontRef == nullptr) // a callback deleted it
            return;
    }

    // On the stack before focus is watched, because keepKeyboardInFront decides from the entries.
    entries.push_back ({frontRef, mode, caller});

    if (isCoveredMode (mode))
    {
        // The cover goes to the front first and the component is raised after it, which leaves the
        // cover directly beneath.
        owner.addAndMakeVisible (*cover);
        cover->setBounds (owner.getLocalBounds());
        cover->toFront (false);
        juce::Desktop::getInstance().addFocusChangeListener (hider.get());
    }

    owner.addAndMakeVisible (front);
    front.toFront (false);
    front.sendLookAndFeelChange();
    front.addComponentListener (hider.get());

    // Has to follow addAndMakeVisible: keyboard focus is given only to a component that is
    // showing.
    if (isCoveredMode (mode))
        keepKeyboardInFront();

    if (mode == popup)
        hider->triggerAsyncUpdate();
}

bool FrontWindow::isShown (juce::Component* front, int mode) const
{
    for (const auto& entry : entries)
        if (entry.component == front && entry.mode == mode)
            return true;

    return false;
}

int FrontWindow::findEntry (juce::Component* component) const
{
    // Pass a live component: null would match an entry whose component has been deleted.
    for (int i = (int)entries.size(); --i >= 0;)
        if (entries[(size_t)i].component == component)
            return i;

    return -1;
}

bool FrontWindow::contains (juce::Component* component) const
{
    return findEntry (component) >= 0;
}

int FrontWindow::getEntryMode (int index) const
{
    // Index 0 is the bottom of the stack; an index out of range gives -1.
    return juce::isPositiveAndBelow (index, (int)entries.size()) ? entries[(size_t)index].mode : -1;
}

juce::Component* FrontWindow::getEntryComponent (int index) const
{
    return juce::isPositiveAndBelow (index, (int)entries.size())
               ? entries[(size_t)index].component.getComponent()
               : nullptr;
}

juce::Component& FrontWindow::getCover() noexcept
{
    return *cover;
}

//==============================================================================
void FrontWindow::removeEntry (int index)
{
    // Only the list changes here. Listeners, visibility and callbacks are left to the calling
    // method, and an index of -1 is ignored.
    if (juce::isPositiveAndBelow (index, (int)entries.size()))
        entries.erase (entries.begin() + index);
}

void FrontWindow::restackCover()
{
    // The cover stays while a modal entry remains, directly beneath the topmost one.
    for (int i = (int)entries.size(); --i >= 0;)
    {
        const auto& entry = entries[(size_t)i];

        // Entries whose component is gone or has been moved to another parent are skipped, since
        // toBehind needs a sibling.
        if (isCoveredMode (entry.mode) && entry.component != nullptr &&
            entry.component->getParentComponent() == &owner)
        {
            if (cover->getParentComponent() != &owner)
                owner.addChildComponent (*cover);

            cover->setBounds (owner.getLocalBounds());
            cover->setVisible (true);
            cover->toBehind (entry.component.getComponent());
            return;
        }
    }

    // No covered entry is left, so both the layer and the focus watch go.
    owner.removeChildComponent (cover.get());
    juce::Desktop::getInstance().removeFocusChangeListener (hider.get());
}

void FrontWindow::keepKeyboardInFront()
{
    if (ownerDeleted)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus outside the owner, in another window for instance, is left alone.
    if (focused == nullptr || (focused != &owner && !owner.isParentOf (focused)))
        return;

    const auto holds = [focused] (juce::Component* c)
    { return c != nullptr && (c == focused || c->isParentOf (focused)); };

    // The topmost covered entry and the pop-ups above it (its own menus) may hold the keyboard.
    for (int i = (int)entries.size(); --i >= 0;)
    {
        auto* component = entries[(size_t)i].component.getComponent();
        if (holds (component))
            return;

        if (isCoveredMode (entries[(size_t)i].mode))
        {
            // The resulting focus change leads back here and stops at the holds check once the
            // focus is inside.
            if (component != nullptr && component->isShowing())
                component->grabKeyboardFocus();
            return;
        }
    }
}

void FrontWindow::closeEntry (int index, juce::Component* cause, bool componentIsBeingDeleted)
{
    if (!juce::isPositiveAndBelow (index, (int)entries.size()))
        return;

    // The entry leaves the stack before anyone is told, so callbacks see a consistent stack and
    // may show or close other components.
    const auto entry = entries[(size_t)index];
    removeEntry (index);

    if (isCoveredMode (entry.mode))
        restackCover();

    auto* component = entry.component.getComponent();
    if (component == nullptr)
        return;

    // Off the stack, the component is no longer reached by the destructor's clean-up, so a
    // listener left on it could outlive the Hider.
    component->removeComponentListener (hider.get());

    // A component under deletion is neither touched nor handed to a callback that might delete
    // it again; whoever deletes it knows.
    if (componentIsBeingDeleted)
        return;

    component->setVisible (false);
    // The component is only detached, not deleted; its lifetime stays with whoever created it.
    owner.removeChildComponent (component);

    // Comes last because the callback may delete the component. A caller that has been deleted or
    // is no Callback is skipped.
    if (auto* callback = dynamic_cast<Callback*> (entry.caller.getComponent()))
        callback->frontComponentClosed (component, cause);
}

void FrontWindow::closePopups (juce::Component* cause)
{
    // A callback may delete the clicked component; later callbacks then get null as the cause.
    const juce::Component::SafePointer<juce::Component> causeRef (cause);

    // Works from the top down to the first entry that is not a pop-up. With pop-up, modal, pop-up
    // only the last one closes, and clicks stay watched for the first.
    while (!entries.empty() && entries.back().mode == popup)
        closeEntry ((int)entries.size() - 1, causeRef.getComponent());

    // Pop-ups below a modal entry still close on a click once they are on top again.
    if (!hasPopups())
        stopWatchingClicks();
}

bool FrontWindow::close (juce::Component& front)
{
    if (findEntry (&front) < 0)
        return false;

    const juce::Component::SafePointer<juce::Component> frontRef (&front);
    // If front is itself a pop-up on top, this already closes it; findEntry then gives -1, which
    // closeEntry ignores.
    closePopups (nullptr);

    if (frontRef != nullptr)
        closeEntry (findEntry (frontRef.getComponent()), nullptr);

    // True means that front was on the stack at the start, even if a callback deleted it
    // meanwhile.
    return true;
}

bool FrontWindow::closeIn (juce::Component& origin, juce::Component& front)
{
    auto* stack = find (&origin);
    return stack != nullptr && stack->close (front);
}

void FrontWindow::closeAll()
{
    // The size is read afresh each time round, so components shown by a callback are closed too.
    while (!entries.empty())
        closeEntry ((int)entries.size() - 1, nullptr);

    stopWatchingClicks();
}

void FrontWindow::componentDeleted (juce::Component& component)
{
    const auto index = findEntry (&component);
    if (index < 0)
        return;

    // The entry goes first, so pop-ups above it and those directly below it both close. In close
    // the order is reversed, and pop-ups below a modal entry stay.
    closeEntry (index, nullptr, true);
    closePopups (nullptr);
}

//==============================================================================
bool FrontWindow::isInsidePopup (juce::Component* clicked) const
{
    for (int i = (int)entries.size(); --i >= 0;)
    {
        const auto& entry = entries[(size_t)i];

        // Pop-ups beneath a modal entry do not count; closePopups would not reach them either.
        if (entry.mode != popup)
            return false;

        auto* component = entry.component.getComponent();
        if (component != nullptr && clicked != nullptr &&
            (component == clicked || component->isParentOf (clicked)))
            return true;
    }

    return false;
}

bool FrontWindow::hasPopups() const
{
    // Searches the whole stack, including pop-ups beneath modal entries, so that their click watch
    // is kept.
    for (const auto& entry : entries)
        if (entry.mode == popup)
            return true;

    return false;
}

void FrontWindow::stopWatchingClicks()
{
    if (!ownerDeleted)
        owner.removeMouseListener (hider.get());
    // Without this, a pop-up closed before its queued update ran would still get the mouse
    // listener installed afterwards.
    hider->cancelPendingUpdate();
}
