#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The placeholder drawing a widget shows when its skin gives it no usable
    image. Held for the widget's life. */
class WidgetIcon
{
public:
    WidgetIcon() = default;
    virtual ~WidgetIcon() = default;

    /** Takes the drawing, gives the widget the default width or height where
        its own is not above 0, fits the drawing into the widget top-left
        aligned and shows it in front. Nothing for a null widget. */
    void setIcon (juce::Component* widget, std::unique_ptr<juce::Drawable> icon, int defaultWidth,
                  int defaultHeight);

    juce::Drawable* getIcon() const noexcept { return icon.get(); }

private:
    std::unique_ptr<juce::Drawable> icon;
};
