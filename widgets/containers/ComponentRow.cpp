/*
 * Stacks the children along one axis and resizes itself to fit them, keeping their own sizes.
 * Changed settings, a changed child list and changed child bounds all lead to updateLayout, which
 * measures first and then places.
 */
#include "widgets/containers/ComponentRow.h"

ComponentRow::ComponentRow (bool v, int a)
    : vertical (v)
    , alignment (a)
{
}

void ComponentRow::setVertical (bool shouldBeVertical)
{
    if (shouldBeVertical == vertical)
        return;
    vertical = shouldBeVertical;
    updateLayout();
}

void ComponentRow::setAlignment (int newAlignment)
{
    if (newAlignment == alignment)
        return;
    alignment = newAlignment;
    updateLayout();
}

void ComponentRow::setGap (int newGap)
{
    if (newGap == gap)
        return;
    gap = newGap;
    updateLayout();
}

void ComponentRow::childrenChanged()
{
    updateLayout();
}

void ComponentRow::childBoundsChanged (juce::Component*)
{
    updateLayout();
}

void ComponentRow::updateLayout()
{
    // Placing the children reports their bounds again; one pass is enough.
    if (laying)
        return;
    // The flag is reset on leaving the scope, so later changes lay out again.
    const juce::ScopedValueSetter<bool> guard (laying, true);

    const auto children = getChildren();
    int along = 0, across = 0;

    for (auto* c : children)
    {
        // Hidden children are measured too. Widths of 10 and 20 with a gap of 5 make a row 35
        // long.
        along += vertical ? c->getHeight() : c->getWidth();
        across = juce::jmax (across, vertical ? c->getWidth() : c->getHeight());
    }
    // Gaps lie only between children; without the check an empty row would get a length of -gap.
    if (!children.isEmpty())
        along += (children.size() - 1) * gap;

    if (vertical)
        setSize (across, along);
    else
        setSize (along, across);

    int position = 0;
    for (auto* c : children)
    {
        const auto extent = vertical ? c->getWidth() : c->getHeight();
        // With across = 20 and a child of 10, centre gives 5 and end gives 10. Other alignment
        // values act as start.
        const auto offset = alignment == centre ? (across - extent) / 2
                            : alignment == end  ? across - extent
                                                : 0;

        if (vertical)
        {
            c->setTopLeftPosition (offset, position);
            position += c->getHeight() + gap;
        }
        else
        {
            c->setTopLeftPosition (position, offset);
            position += c->getWidth() + gap;
        }
    }
}
