/*
 * Fits a drawing into a widget and shows it there, sizing the widget first so that the fit has an
 * area to work with.
 */
#include "widgets/base/WidgetIcon.h"

void WidgetIcon::setIcon (juce::Component* widget, std::unique_ptr<juce::Drawable> newIcon, int defaultWidth,
                          int defaultHeight)
{
    if (widget == nullptr)
        return;

    // Deleting an earlier drawing also takes it out of its parent component.
    icon = std::move (newIcon);

    widget->setSize (widget->getWidth() > 0 ? widget->getWidth() : defaultWidth,
                     widget->getHeight() > 0 ? widget->getHeight() : defaultHeight);

    if (icon == nullptr)
        return;

    icon->setTransformToFit (
        widget->getLocalBounds().toFloat(),
        juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop));
    // Clicks on the drawing go to what lies beneath.
    icon->setInterceptsMouseClicks (false, false);
    widget->addAndMakeVisible (*icon);
    icon->toFront (false);
}
