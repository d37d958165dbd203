#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lines its children up in a row or a column, with a gap, aligned at the
    start, the centre or the end of the cross axis, and takes the size that
    fits them. */
class ComponentRow : public juce::Component
{
public:
    enum Alignment
    {
        start = 0,
        centre = 1,
        end = 2
    };

    ComponentRow (bool vertical, int alignment);

    void setVertical (bool shouldBeVertical);
    void setAlignment (int newAlignment);
    void setGap (int newGap);

    void childrenChanged() override;
    void childBoundsChanged (juce::Component* child) override;

    void updateLayout();

private:
    bool vertical;
    int alignment;
    int gap = 0;
    bool laying = false;
};
