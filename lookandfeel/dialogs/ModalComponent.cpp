/*
 * Moves a component and its covering layer through three states: detached, attached but hidden,
 * and showing. show() attaches both on first use, then makes the layer visible and places the
 * component; hide() undoes only the visibility, so a later show() finds them attached. Size
 * changes travel from desktop to layer to updatePosition(), which keeps a centred component
 * centred. Taking the component to another parent, or deleting it, takes the layer out of the
 * desktop.
 */
#include "lookandfeel/dialogs/ModalComponent.h"

/** The layer over the whole desktop that carries a modal component; it swallows the clicks that
    miss the component. */
class ModalComponent::CoveringWindow : public juce::Component
{
public:
    explicit CoveringWindow (ModalComponent& o)
        : owner (o)
    {
        setName ("ModalCoveringWindow");
    }

    void parentHierarchyChanged() override { fillParent(); }
    void parentSizeChanged() override { fillParent(); }
    // A new layer size moves the desktop's centre, so the owner is placed again.
    void resized() override { owner.updatePosition(); }

    void paint (juce::Graphics& g) override
    {
        if (owner.shouldDimBackground())
            g.fillAll (juce::Colour (0x40ffffff));
    }

private:
    void fillParent()
    {
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());
    }

    ModalComponent& owner;
};

//==============================================================================
ModalComponent::ModalComponent()
    : coveringWindow (std::make_unique<CoveringWindow> (*this))
{
}

ModalComponent::~ModalComponent()
{
    // Leave the layer first, so no hierarchy message reaches a half-destroyed layer.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (auto* desktop = coveringWindow->getParentComponent())
        desktop->removeChildComponent (coveringWindow.get());
}

bool ModalComponent::shouldDimBackground()
{
    return false;
}

bool ModalComponent::isAttached() const noexcept
{
    // Both links count: a component still on its layer is not attached once the layer has lost its
    // parent.
    return getParentComponent() == coveringWindow.get() && coveringWindow->getParentComponent() != nullptr;
}

juce::Component& ModalComponent::getCoveringWindow() noexcept
{
    return *coveringWindow;
}

void ModalComponent::attachToDesktop()
{
    if (isAttached())
        return;

    juce::Component* desktop = nullptr;
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr && desktop == nullptr;
         c = c->getParentComponent())
        if (dynamic_cast<Desktop*> (c) != nullptr)
            desktop = c;

    if (desktop == nullptr)
        return;

    // The layer goes in first and takes the desktop's size through parentHierarchyChanged. Adding
    // the component to it then removes the component from its former parent.
    desktop->addChildComponent (*coveringWindow);
    coveringWindow->addChildComponent (*this);
    coveringWindow->setVisible (false);
    coveringWindow->toBack();
}

void ModalComponent::show (int newMode, juce::Point<int> newPosition, juce::Component* relativeTo)
{
    attachToDesktop();

    // While the layer is showing, a second call changes neither mode nor position; call hide()
    // first to move the component.
    if (isAttached() && !coveringWindow->isVisible())
    {
        // For example, with relativeTo at (100, 50) on the layer, a newPosition of (0, 20) is
        // stored as (100, 70).
        mode = newMode;
        // Kept in the layer's coordinates, where the component is placed.
        position =
            relativeTo != nullptr ? coveringWindow->getLocalPoint (relativeTo, newPosition) : newPosition;
        // Visible before toFront, because a hidden component cannot take the keyboard focus.
        coveringWindow->setVisible (true);
        coveringWindow->toFront (true);
        updatePosition();
    }

    setVisible (true);
}

void ModalComponent::showAt (juce::Point<int> newPosition, juce::Component* relativeTo)
{
    show (atPosition, newPosition, relativeTo);
}

void ModalComponent::hide()
{
    setVisible (false);

    if (isAttached() && coveringWindow->isVisible())
    {
        coveringWindow->setVisible (false);
        coveringWindow->toBack();
    }
}

void ModalComponent::updatePosition()
{
    if (mode == atPosition)
    {
        setTopLeftPosition (position);
        return;
    }

    // The layer gets its first size while the component is still in its former parent; without
    // this test it would be centred there.
    if (mode != centredInDesktop || getParentComponent() != coveringWindow.get())
        return;

    if (auto* desktop = dynamic_cast<Desktop*> (coveringWindow->getParentComponent()))
    {
        const auto area = desktop->getModalArea();
        setCentrePosition ({area.getWidth() / 2, area.getHeight() / 2});
    }
}

void ModalComponent::parentHierarchyChanged()
{
    juce::Component::parentHierarchyChanged();

    // The layer follows the component out of the desktop.
    auto* parent = getParentComponent();
    // A null parent is the passing state while the component changes parents. Removing the layer
    // then would undo attachToDesktop halfway.
    if (parent != nullptr && parent != coveringWindow.get())
        if (auto* desktop = coveringWindow->getParentComponent())
            desktop->removeChildComponent (coveringWindow.get());
}

void ModalComponent::resized()
{
    // A new size shifts the centre. Placing changes only the position, so this does not call
    // itself again.
    updatePosition();
}
