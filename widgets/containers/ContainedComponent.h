#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The optional decoration of a skin widget (a label, a scale, a frame), chosen by the "type"
    of the first "Container" child of the widget's element.

    A decoratable widget inherits this class after its juce::Component-derived base (so its
    component part outlives the container) and calls createContainer as the last step of its
    skin constructor, after binding its parameters. The container then puts itself between the
    widget and the widget's parent when the widget first gets a parent, reserves a border around
    it and follows it as it moves, resizes, shows and hides. The widget places and sizes itself
    as if it had no container.
*/
class ContainedComponent
{
public:
    /** The component that wraps one widget: the widget sits at (left, top) of the border inside
        it, and the container is the widget's size plus the border. Derived containers override
        getBorder, updateBorder, paintDecoration and updateDecorationVisibility. Mouse clicks
        pass through the container itself; its children receive them. Message thread, or the
        skin-loading thread under the message-manager lock.
    */
    class Container : public juce::Component, public juce::ComponentListener, public juce::AsyncUpdater
    {
    public:
        /** Listens to the widget; the container has no parent until the widget gets one. */
        explicit Container (juce::Component& widget);
        /** Stops listening, drops a pending move and releases the widget. */
        ~Container() override;

        /** The room the decoration needs around the widget; zero in the base. */
        virtual juce::BorderSize<int> getBorder() const { return {}; }
        /** Recomputes the border and the decoration's layout from the widget's size. */
        virtual void updateBorder() {}
        /** Draws the decoration under the widget, in container coordinates. */
        virtual void paintDecoration (juce::Graphics&) {}
        /** Shows or hides the decoration's own child components. */
        virtual void updateDecorationVisibility() {}

        /** Insertion: when the widget gets a parent other than this container, the container
            takes the widget's place there (topmost, visible) and holds the widget. */
        void componentParentHierarchyChanged (juce::Component& component) override;
        /** Follows the widget: a resize updates the border and the size at once; a move keeps
            the widget at (left, top) and moves the container one message cycle later, so that
            the widget shows where its owner put it (the first of several quick moves wins). */
        void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
        /** The container shows and hides with the widget. */
        void componentVisibilityChanged (juce::Component& component) override;
        void handleAsyncUpdate() override;

        /** paintDecoration while the decorations are visible. */
        void paint (juce::Graphics& g) override;

        /** The decorated widget (null once it was deleted). */
        juce::Component* getWrappedComponent() const noexcept { return wrapped.getComponent(); }
        bool areDecorationsVisible() const noexcept { return decorationsVisible; }

        /** updateBorder, then the size: the widget's plus the border. */
        void updateSize();
        /** Places the container so that the widget's top-left lands on the position, in the
            coordinates of the container's parent. */
        void setWrappedPosition (juce::Point<int> position);

    private:
        juce::Component::SafePointer<juce::Component> wrapped;
        juce::Point<int> storedPosition;
        bool placed = false;
        bool decorationsVisible = true;
    };

    ContainedComponent() = default;
    virtual ~ContainedComponent();

    /** Builds the decoration that the node's first "Container" child names with its "type"
        ("CircularScale", "Label", "Frame", "LinearScale"; exact letter case) and replaces an
        earlier one. No child, no "type", an unknown type or a decoration this build lacks leaves
        things as they are. */
    void createContainer (const juce::ValueTree& node, juce::Component& widget);

    /** The decoration, or null. */
    Container* getContainer() const noexcept { return container.get(); }

private:
    std::unique_ptr<Container> container;
};
