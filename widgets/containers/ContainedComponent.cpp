/*
 * Picks a decoration by its type name and places it between a widget and the widget's parent. From
 * then on the widget's listener callbacks drive it: a new parent inserts the container, a resize
 * measures it again and a move is passed on to it later. The widget is held by a pointer that
 * turns null when it is deleted, so it is looked up afresh in each callback.
 */
#include "widgets/containers/ContainedComponent.h"

#include "widgets/containers/CircularScaleContainer.h"
#include "widgets/containers/FrameComponent.h"
#include "widgets/containers/LabelContainer.h"
#include "widgets/containers/LinearScaleContainer.h"

namespace
{
using Builder = std::unique_ptr<ContainedComponent::Container> (*) (const juce::ValueTree&, juce::Component&);

// The build functions share one signature so that the table below can hold them as plain function
// pointers.
std::unique_ptr<ContainedComponent::Container> buildLabel (const juce::ValueTree& node,
                                                           juce::Component& widget)
{
    return std::make_unique<LabelContainer> (node, widget);
}

std::unique_ptr<ContainedComponent::Container> buildCircularScale (const juce::ValueTree& node,
                                                                   juce::Component& widget)
{
    return std::make_unique<CircularScaleContainer> (node, widget);
}

std::unique_ptr<ContainedComponent::Container> buildLinearScale (const juce::ValueTree& node,
                                                                 juce::Component& widget)
{
    return std::make_unique<LinearScaleContainer> (node, widget);
}

std::unique_ptr<ContainedComponent::Container> buildFrame (const juce::ValueTree& node,
                                                           juce::Component& widget)
{
    return std::make_unique<FrameContainer> (node, widget);
}

// One row per container type, in the order of comparison. A row without a
// builder names a decoration this build does not have yet: its type builds
// nothing, like an unknown one.
struct ContainerRow
{
    const char* type;
    Builder build;
};

const ContainerRow containerRows[] = {
    {"CircularScale", buildCircularScale},
    {"Label", buildLabel},
    {"Frame", buildFrame},
    {"LinearScale", buildLinearScale},
};
} // namespace

ContainedComponent::~ContainedComponent() = default;

void ContainedComponent::createContainer (const juce::ValueTree& node, juce::Component& widget)
{
    const auto element = node.getChildWithName ("Container");
    if (!element.isValid() || !element.hasProperty ("type"))
        return;

    const auto type = element.getProperty ("type").toString();
    for (const auto& row : containerRows)
    {
        if (type != row.type)
            continue;

        // The new container is complete before the assignment deletes an earlier one, whose
        // destructor then lets go of the widget.
        if (row.build != nullptr)
            container = row.build (element, widget);
        return;
    }
}

//==============================================================================
ContainedComponent::Container::Container (juce::Component& widget)
    : wrapped (&widget)
{
    setInterceptsMouseClicks (false, true);
    widget.addComponentListener (this);
}

ContainedComponent::Container::~Container()
{
    cancelPendingUpdate();
    if (auto* w = wrapped.getComponent())
    {
        // The listener goes first, because taking the widget out changes its hierarchy and would
        // call back into this object during its destruction.
        w->removeComponentListener (this);
        if (w->getParentComponent() == this)
            removeChildComponent (w);
    }
}

void ContainedComponent::Container::componentParentHierarchyChanged (juce::Component& component)
{
    auto* w = wrapped.getComponent();
    if (&component != w)
        return;

    auto* parent = w->getParentComponent();
    // Adding the widget to this container below triggers this callback again; the second test ends
    // that nested call. The first covers a widget that was just taken out of its parent.
    if (parent == nullptr || parent == this)
        return;

    // Adding a current child again does not reorder it in JUCE, so it is brought up too.
    parent->addAndMakeVisible (this, -1);
    toFront (false);
    addAndMakeVisible (w, -1);

    // Bounds set before the insertion were ignored, as the widget was not yet a child here, so the
    // first insertion replays them as a move and a resize. A widget taken out and added again may
    // still carry its offset inside the container, which must not be taken for a position in the
    // parent.
    if (placed)
        return;

    placed = true;
    componentMovedOrResized (*w, true, true);
}

void ContainedComponent::Container::componentMovedOrResized (juce::Component& component, bool wasMoved,
                                                             bool wasResized)
{
    auto* w = wrapped.getComponent();
    if (&component != w || w->getParentComponent() != this)
        return;

    // The size comes first because the move below reads the border that updateSize recomputes.
    if (wasResized)
        updateSize();

    if (wasMoved)
    {
        // Moving the widget back below triggers this callback again, and the pending update keeps
        // that nested call from storing the offset as the owner's position. With a border of 8, a
        // widget put at (100, 50) has that stored and goes to (8, 8); the container later moves to
        // (92, 42).
        if (!isUpdatePending())
        {
            storedPosition = w->getPosition();
            triggerAsyncUpdate();
        }

        const auto border = getBorder();
        w->setTopLeftPosition (border.getLeft(), border.getTop());
    }
}

void ContainedComponent::Container::componentVisibilityChanged (juce::Component& component)
{
    auto* w = wrapped.getComponent();
    if (&component == w && w->getParentComponent() == this)
        setVisible (w->isVisible());
}

void ContainedComponent::Container::handleAsyncUpdate()
{
    // The border is read now, not when the move was noted, so a resize in between is accounted
    // for.
    setWrappedPosition (storedPosition);
}

void ContainedComponent::Container::paint (juce::Graphics& g)
{
    if (decorationsVisible)
        paintDecoration (g);
}

void ContainedComponent::Container::updateSize()
{
    auto* w = wrapped.getComponent();
    if (w == nullptr)
        return;

    // Must precede getBorder, which may return what updateBorder computed. A 60 x 60 widget with 8
    // on each side gives a container of 76 x 76.
    updateBorder();
    const auto border = getBorder();
    setSize (w->getWidth() + border.getLeftAndRight(), w->getHeight() + border.getTopAndBottom());
}

void ContainedComponent::Container::setWrappedPosition (juce::Point<int> position)
{
    // Also replaces the position that a pending update would use, so that update cannot undo this
    // call.
    storedPosition = position;
    const auto border = getBorder();
    setTopLeftPosition (position.x - border.getLeft(), position.y - border.getTop());
}
