#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The optional decoration of a skin widget, chosen by the "type" of the
    element's "Container" child. The container puts itself between the widget
    and the widget's parent, reserves a border around it and follows it as it
    moves, resizes, shows and hides. The widget stays unaware of it.
*/
class ContainedComponent
{
public:
    class Container : public juce::Component, public juce::ComponentListener, public juce::AsyncUpdater
    {
    public:
        explicit Container (juce::Component& widget);
        ~Container() override;

        virtual juce::BorderSize<int> getBorder() const { return {}; }
        virtual void updateBorder() {}
        virtual void paintDecoration (juce::Graphics&) {}
        virtual void updateDecorationVisibility() {}

        void componentParentHierarchyChanged (juce::Component& component) override;
        void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
        void componentVisibilityChanged (juce::Component& component) override;
        void handleAsyncUpdate() override;

        void paint (juce::Graphics& g) override;

        juce::Component* getWrappedComponent() const noexcept { return wrapped.getComponent(); }
        bool areDecorationsVisible() const noexcept { return decorationsVisible; }

        void updateSize();
        void setWrappedPosition (juce::Point<int> position);

    private:
        juce::Component::SafePointer<juce::Component> wrapped;
        juce::Point<int> storedPosition;
        bool placed = false;
        bool decorationsVisible = true;
    };

    ContainedComponent() = default;
    virtual ~ContainedComponent();

    /** Builds the decoration the node's first "Container" child names, replacing
        an earlier one; nothing for an absent or unknown type. */
    void createContainer (const juce::ValueTree& node, juce::Component& widget);

    Container* getContainer() const noexcept { return container.get(); }

private:
    std::unique_ptr<Container> container;
};
