#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/GlobalGuiTheme.h"

/** A square button showing an icon on the flat button background: the icon in the theme's
    buttonTextColour, and white on the accent colour while toggled on. Its edge indent follows its
    height (a fifth of it). It takes no keyboard focus and does not toggle unless its owner asks.
    Message thread.
*/
class IconButton : public juce::DrawableButton
{
public:
    /** The caller keeps the drawing (drawn in black); the button stores copies. */
    explicit IconButton (std::unique_ptr<juce::Drawable>& icon);
    /** Takes a drawing made for it. */
    explicit IconButton (std::unique_ptr<juce::Drawable>&& icon)
        : IconButton (icon)
    {
    }
    ~IconButton() override;

    /** The colour the shown icon carries now; black before the first look-and-feel change. */
    juce::Colour getIconColour() const noexcept { return iconColour; }

    void lookAndFeelChanged() override;
    void resized() override;

protected:
    /** Recolours the icon from its current colour and sets the background colours, all from
        theme slots. */
    void applyColours (int iconSlot, int backgroundSlot, int backgroundOnSlot);

    juce::Colour iconColour{0xff000000};
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    std::unique_ptr<juce::Drawable> normalIcon, onIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
