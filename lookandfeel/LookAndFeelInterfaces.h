#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look-and-feel interface of the framed window: WindowComponent names it
    WindowComponent::LookAndFeelMethods. */
class WindowComponentLookAndFeelMethods
{
public:
    virtual ~WindowComponentLookAndFeelMethods() = default;

    /** The font of a framed window's title. */
    virtual juce::Font getWindowTitleFont() = 0;
};

/** Drawing of labels that draw straight into their bounds, without an editor of their own. */
namespace HardLabel
{
class LookAndFeelMethods
{
public:
    virtual ~LookAndFeelMethods() = default;

    /** Draws the label's text within its border, in its text colour (half alpha when disabled). */
    virtual void drawHardLabel (juce::Graphics&, juce::Label&) = 0;
};
} // namespace HardLabel

/** The font of panel headers and tabs. */
namespace PanelComponent
{
class LookAndFeelMethods
{
public:
    virtual ~LookAndFeelMethods() = default;

    virtual juce::Font getPanelFont() = 0;
};
} // namespace PanelComponent
