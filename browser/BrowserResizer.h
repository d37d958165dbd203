#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/GlobalGuiTheme.h"

/** A drag handle between two panes of the browser (ContentBrowser::Resizer): dragging it, or
    its three dots, changes the width it drives through the callback. Message thread. */
class BrowserResizer : public juce::Component
{
public:
    BrowserResizer (int& width, std::function<void (int startWidth, int distance)> onDrag);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::DrawableButton button;

private:
    int& width;
    int startWidth = 0;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    std::function<void (int, int)> callback;
};
