#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The GUI scale of one editor: the factor by which everything the editor shows besides the
    skin's own widgets (pop-ups, tooltips, dialogs, the browser, menus) grows with the chosen skin
    size. Those components are laid out in unscaled pixels and carry the factor as a transform.

    A mix-in of the editor component (the editor derives from juce::Component and from
    ScaledGUI), so two editors in one host keep their own factors. The static operations find the
    factor from a component: that of the component itself or of its nearest ancestor that is a
    ScaledGUI, 1.0 when there is none. Message thread only.
*/
class ScaledGUI
{
public:
    ScaledGUI() = default;
    virtual ~ScaledGUI() = default;

    /** The factor, 1.0 at 100 %; 1.0 until the editor sets another. */
    float getScaleFactor() const noexcept { return scaleFactor; }

    /** Set by the editor each time a skin is applied (skin width / reference width). A factor
        that is not a positive finite number is taken as 1.0. Components scaled before keep their
        transform until they are scaled again. */
    void setScaleFactor (float newFactor) noexcept;

    //==============================================================================
    /** The component itself when it is a ScaledGUI, else its nearest ancestor that is one, else
        null (also for a null component). */
    static ScaledGUI* find (const juce::Component* component);

    /** The factor of find (component), or 1.0 without one. */
    static float getScaleFactorFor (const juce::Component* component);

    /** Gives the component a uniform scale transform by the factor found from origin (from the
        component itself when origin is null). A component about to be shown inside an editor is
        not yet its child, so callers pass the component they show it from. */
    static void applyScale (juce::Component& component, const juce::Component* origin = nullptr);

    /** Makes the component, laid out in unscaled coordinates, cover area of its parent: its
        bounds become the smallest integer rectangle containing area / factor and its transform a
        scale by the factor. The factor is found from origin, or from the component's parent when
        origin is null. */
    static void setScaledBounds (juce::Component& component, juce::Rectangle<int> area,
                                 const juce::Component* origin = nullptr);

    /** The smallest integer not below the component's width x the factor (found as for
        applyScale). */
    static int getScaledWidth (const juce::Component& component, const juce::Component* origin = nullptr);

    /** The three operations above with an explicit factor. */
    static void applyScaleBy (juce::Component& component, float factor);
    static void setScaledBoundsBy (juce::Component& component, juce::Rectangle<int> area, float factor);
    static int getScaledWidthBy (const juce::Component& component, float factor);

    //==============================================================================
    /** An invisible component over a target inside a scaled editor, to be the target component of
        a juce::PopupMenu shown asynchronously, so that the library's menu opens at the right place
        and at the editor's scale.

        It places itself as a child of the nearest ancestor of the target (the target itself not
        counted) that is both a component and a ScaledGUI, on top of the editor's other children,
        covering the target's area; it lets every click through to what lies beneath. Without such
        an ancestor (or without a target) it stays without a parent. The owner deletes it when the
        menu is done, which removes it from the editor.
    */
    class PopupMenuTargetComponent : public juce::Component
    {
    public:
        explicit PopupMenuTargetComponent (juce::Component* target);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuTargetComponent)
    };

private:
    float scaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (ScaledGUI)
};
