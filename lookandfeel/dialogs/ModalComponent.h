#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that shows itself above everything else inside the editor without a native
    window: it moves onto a transparent covering layer that spans the editor (the desktop) and
    places itself on it, either with its top-left corner at a stored point or centred in the
    desktop's modal area. The layer takes every click that misses the component, so nothing below
    can be operated while it is shown.

    A modal component must first be placed inside the desktop's hierarchy (for instance as a child
    of the widget it opens from); show() then moves it onto the layer. Deleting it deletes the
    layer, which leaves the desktop with it. Message thread only.
*/
class ModalComponent : public juce::Component
{
public:
    /** Offers its area to modal components; the editor implements it. The covering layers become
        children of the component that implements it. */
    class Desktop
    {
    public:
        virtual ~Desktop() = default;

        /** The area in which modal components of mode 0 are centred: the centre is put on
            (width / 2, height / 2) of it; its x and y are not added. */
        virtual juce::Rectangle<int> getModalArea() = 0;
    };

    /** Placement modes. */
    enum Mode
    {
        centredInDesktop = 0,
        atPosition = 1
    };

    ModalComponent();
    ~ModalComponent() override;

    /** Whether the layer dims what lies below it (white at alpha 0.25); false here. */
    virtual bool shouldDimBackground();

    /** Places the component on its layer according to the mode. */
    virtual void updatePosition();

    /** Moves the component onto its layer in the nearest desktop among itself and its ancestors;
        nothing when it is already there or when there is no desktop. */
    void attachToDesktop();

    /** Attaches to the desktop and, when the layer is not yet showing, stores the mode and the
        position (converted from relativeTo's coordinates into this component's when given),
        shows the layer in front with keyboard focus and places the component. The component is
        made visible in every case. */
    void show (int mode, juce::Point<int> position, juce::Component* relativeTo = nullptr);

    /** show in mode 1. */
    void showAt (juce::Point<int> position, juce::Component* relativeTo = nullptr);

    /** Hides the component and its layer; both stay attached for the next show. */
    void hide();

    /** Whether the component sits on its layer and the layer in a parent. */
    bool isAttached() const noexcept;

    int getMode() const noexcept { return mode; }
    juce::Point<int> getStoredPosition() const noexcept { return position; }

    /** The layer that carries the component while it is shown. */
    juce::Component& getCoveringWindow() noexcept;

    void parentHierarchyChanged() override;
    void resized() override;

private:
    class CoveringWindow;

    int mode = centredInDesktop;
    juce::Point<int> position;
    std::unique_ptr<CoveringWindow> coveringWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalComponent)
};
