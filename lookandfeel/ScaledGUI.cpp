/*
 * Looks the scale factor up along the parent chain and turns it into a transform and unscaled
 * bounds. The calls that take an origin find the factor and hand it to their explicit-factor
 * twins, which do the arithmetic. The menu target uses the same path: it finds its editor, takes
 * on the target's area there and becomes its child.
 */
#include "lookandfeel/ScaledGUI.h"

#include <cmath>

void ScaledGUI::setScaleFactor (float newFactor) noexcept
{
    // setScaledBoundsBy divides by the factor, so a stored 0 or NaN would spoil the bounds
    // computed from it.
    scaleFactor = (std::isfinite (newFactor) && newFactor > 0.0f) ? newFactor : 1.0f;
}

ScaledGUI* ScaledGUI::find (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* scaled = dynamic_cast<ScaledGUI*> (const_cast<juce::Component*> (c)))
            return scaled;

    return nullptr;
}

float ScaledGUI::getScaleFactorFor (const juce::Component* component)
{
    const auto* scaled = find (component);
    return scaled != nullptr ? scaled->getScaleFactor() : 1.0f;
}

void ScaledGUI::applyScale (juce::Component& component, const juce::Component* origin)
{
    applyScaleBy (component, getScaleFactorFor (origin != nullptr ? origin : &component));
}

void ScaledGUI::setScaledBounds (juce::Component& component, juce::Rectangle<int> area,
                                 const juce::Component* origin)
{
    setScaledBoundsBy (component, area,
                       getScaleFactorFor (origin != nullptr ? origin : component.getParentComponent()));
}

int ScaledGUI::getScaledWidth (const juce::Component& component, const juce::Component* origin)
{
    return getScaledWidthBy (component, getScaleFactorFor (origin != nullptr ? origin : &component));
}

void ScaledGUI::applyScaleBy (juce::Component& component, float factor)
{
    component.setTransform (juce::AffineTransform::scale (factor));
}

void ScaledGUI::setScaledBoundsBy (juce::Component& component, juce::Rectangle<int> area, float factor)
{
    // The edges are rounded outward, not the size. With factor 1.5, x 10 and width 101 become 6.67
    // to 74, so left is 6 and width 68, shown as 9 to 111.
    const auto unscaled = area.toFloat() / factor;
    const auto left = (int)std::floor (unscaled.getX());
    const auto top = (int)std::floor (unscaled.getY());
    const auto right = (int)std::ceil (unscaled.getRight());
    const auto bottom = (int)std::ceil (unscaled.getBottom());

    component.setBounds (left, top, right - left, bottom - top);
    applyScaleBy (component, factor);
}

int ScaledGUI::getScaledWidthBy (const juce::Component& component, float factor)
{
    return (int)std::ceil ((double)component.getWidth() * (double)factor);
}

//==============================================================================
ScaledGUI::PopupMenuTargetComponent::PopupMenuTargetComponent (juce::Component* target)
{
    if (target == nullptr)
        return;

    juce::Component* editor = nullptr;
    for (auto* c = target->getParentComponent(); c != nullptr && editor == nullptr;
         c = c->getParentComponent())
        if (dynamic_cast<ScaledGUI*> (c) != nullptr)
            editor = c;

    if (editor == nullptr)
        return;

    const auto area = editor->getLocalArea (target, target->getLocalBounds());
    // The factor comes from the editor because this component has no parent yet.
    setScaledBoundsBy (*this, area, getScaleFactorFor (editor));
    setInterceptsMouseClicks (false, false);
    editor->addAndMakeVisible (this);
    // False leaves the keyboard focus where it is.
    toFront (false);
}
