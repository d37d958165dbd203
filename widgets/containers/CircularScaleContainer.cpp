/*
 * Turns an element's attributes into a fan of ticks, up to three texts and a label around a
 * widget. The constructor fills a Scale once; updateBorder derives a Layout from it and the
 * widget's current size. The border and the painting read only that stored Layout, so updateBorder
 * has to run after each resize and before either is used.
 */
#include "widgets/containers/CircularScaleContainer.h"

#include "skin/SkinElements.h"

#include <cmath>

namespace
{
// The clamp comes before the cast because converting a float outside the int range is undefined.
// The cast drops the fraction, so 9.7 gives 9.
int truncated (float v)
{
    return (int)juce::jlimit ((float)-SkinElements::maxExtent, (float)SkinElements::maxExtent, v);
}
} // namespace

void CircularScaleContainer::Scale::setTicks (const juce::String& pattern)
{
    // Characters past the limit are ignored. Whatever is not "-" counts as a minor tick: "-..-"
    // gives four ticks, the first and last major.
    numTicks = juce::jmin (pattern.length(), maxTicks);
    majorTicks.fill (false);

    for (int i = 0; i < numTicks; ++i)
        majorTicks[(size_t)i] = pattern[i] == '-';
}

CircularScaleContainer::Layout CircularScaleContainer::computeLayout (const Scale& scale, int w, int h)
{
    using R = juce::Rectangle<float>;

    Layout layout;
    // The work starts in widget coordinates, with the dial in the largest square at the top left.
    // A widget of 100 x 60 gives d = 60, centre (30, 30), radius 38 and side 76.
    const auto d = (float)juce::jmin (w, h);
    const auto centre = juce::Point<float> (d / 2.0f, d / 2.0f);
    const auto radius = (d + 16.0f) / 2.0f;
    const auto side = juce::jmax (d + 16.0f, 0.0f);
    const auto textHeight = scale.textHeight;

    layout.diameter = d;

    R midBox, minBox, maxBox;

    if (scale.hasMidText)
    {
        // The box is centred on the dial, since side / 2 - 8 equals d / 2, and its bottom touches
        // the scale square's top edge at -8. With d = 60 and a text height of 14 it starts at (-8,
        // -24) and is 76 x 16.
        const auto midWidth = juce::jmax (60.0f, side);
        midBox = {side / 2.0f - 8.0f - midWidth / 2.0f, -8.0f - (textHeight + 2.0f), midWidth,
                  textHeight + 2.0f};
    }

    if (scale.hasMinOrMaxText)
    {
        // The end points of a scale from -150 to +150 degrees, whatever the start angle is.
        const auto s = 0.4999998f * radius;
        // These are the sine and cosine parts of the end points. With d = 60, s is about 19, so
        // the min box ends at x = 9, two pixels left of its point, and the max box starts at 51,
        // two pixels right of the other.
        const auto k = 0.8660255f * radius;
        minBox = {centre.x - s - 62.0f, centre.y + k - 5.0f, 60.0f, textHeight};
        maxBox = {centre.x + s + 2.0f, centre.y + k - 5.0f, 60.0f, textHeight};
    }

    // Empty rectangles add nothing to a union. The widget's own rectangle is part of it, so a
    // widget wider or higher than the scale square is never cut off.
    auto united = R (-8.0f, -8.0f, side, side)
                      .getUnion (midBox)
                      .getUnion (minBox)
                      .getUnion (maxBox)
                      .getUnion (R (0.0f, 0.0f, (float)w, (float)h));

    R label;
    if (scale.labelHeight > 0.0f)
    {
        // The label goes below everything united so far, so it cannot run into the min and max
        // texts.
        label = {united.getX(), united.getBottom() + 2.0f, united.getWidth(), scale.labelHeight};
        // Widening keeps the centre, so the label may stick out on both sides; the union below
        // takes that in.
        if (label.getWidth() < 120.0f)
            label = label.withSizeKeepingCentre (120.0f, label.getHeight());
        united = united.getUnion (label);
    }

    // Each side is how far the union reaches past the widget, in the order top, left, bottom,
    // right. A 60 x 60 widget without texts has a union from -8 to 68, hence 8 on every side.
    layout.border = {truncated (-united.getY()), truncated (-united.getX()),
                     truncated (united.getBottom() - (float)h), truncated (united.getRight() - (float)w)};

    // Moves the union's corner to (0, 0), which turns widget coordinates into container
    // coordinates; in the same example the centre goes from (30, 30) to (38, 38).
    const auto shift = -united.getPosition();
    layout.centre = centre + shift;
    layout.midBox = midBox.isEmpty() ? midBox : midBox + shift;
    layout.minBox = minBox.isEmpty() ? minBox : minBox + shift;
    layout.maxBox = maxBox.isEmpty() ? maxBox : maxBox + shift;
    layout.label = label.isEmpty() ? label : label + shift;
    return layout;
}

std::vector<CircularScaleContainer::Tick> CircularScaleContainer::computeTicks (const Scale& scale,
                                                                                const Layout& layout)
{
    std::vector<Tick> ticks;
    ticks.reserve ((size_t)scale.numTicks);

    const auto radius = layout.getRadius();
    // The sweep is split into one part fewer than there are ticks: 11 ticks from -150 give 300 /
    // 10 = 30 degrees. A single tick would divide by zero, so it gets no step and stays at the
    // start angle.
    const auto step = scale.numTicks > 1 ? std::abs (2.0f * scale.angle) / (float)(scale.numTicks - 1) : 0.0f;
    auto degrees = scale.angle;

    for (int i = 0; i < scale.numTicks; ++i)
    {
        // Zero degrees points up and angles grow clockwise, hence sine for x and a subtracted
        // cosine for y: -90 ends straight to the left of the centre.
        const auto a = degrees * 3.1415927f / 180.0f;
        const auto end = juce::Point<float> (layout.centre.x + std::sin (a) * radius,
                                             layout.centre.y - std::cos (a) * radius);
        ticks.push_back ({{layout.centre, end}, scale.majorTicks[(size_t)i] ? 3.0f : 1.2f});
        degrees += step;
    }

    return ticks;
}

//==============================================================================
CircularScaleContainer::CircularScaleContainer (const juce::ValueTree& node, juce::Component& widget)
    : LabelContainer (node, widget)
{
    textFont = fonts->toEmbedded (juce::Font());
    scale.textHeight = textFont.getHeight();

    minText = SkinElements::getText (node, "min");
    midText = SkinElements::getText (node, "mid");
    maxText = SkinElements::getText (node, "max");
    scale.hasMidText = midText.isNotEmpty();
    scale.hasMinOrMaxText = minText.isNotEmpty() || maxText.isNotEmpty();

    textColour = SkinElements::getColour (node, "txtCol", textColour);

    scale.setTicks (node.hasProperty ("scale") ? SkinElements::getText (node, "scale") : "-....-....-");

    if (node.hasProperty ("angle"))
    {
        const auto angle = SkinElements::getText (node, "angle").getFloatValue();
        // Clamping limits the sweep to one full turn: -200 becomes -180, and 45 becomes 0, where
        // all ticks point up. A value that is not finite would spread into every tick's
        // coordinates.
        scale.angle = std::isfinite (angle) ? juce::jlimit (-180.0f, 0.0f, angle) : 0.0f;
    }

    auto& shownLabel = getLabel();
    float widest = 0.0f;
    SkinElements::setTextLinesAndMeasure (shownLabel, SkinElements::getText (node, "label"),
                                          shownLabel.getLookAndFeel().getLabelFont (shownLabel), widest);
    // Has to be set before the first updateBorder, which reserves the label's room from it.
    scale.labelHeight = hasLabel() ? (float)(lineHeight * getNumLines()) : 0.0f;
    shownLabel.setColour (juce::Label::textColourId, textColour);
    shownLabel.setJustificationType (juce::Justification::centred);
    // The label is exactly as wide and high as its lines: no inner border may cut them.
    shownLabel.setBorderSize ({});
    updateDecorationVisibility();
}

CircularScaleContainer::~CircularScaleContainer() = default;

void CircularScaleContainer::updateBorder()
{
    auto* widget = getWrappedComponent();
    if (widget == nullptr)
        return;

    // Stored before the label is placed, because the label's bounds come from it. If the widget is
    // gone, the last layout stays.
    layout = computeLayout (scale, widget->getWidth(), widget->getHeight());

    if (hasLabel())
        getLabel().setBounds (layout.label.toNearestInt());
}

void CircularScaleContainer::paintDecoration (juce::Graphics& g)
{
    g.setColour (textColour);

    for (const auto& tick : computeTicks (scale, layout))
        g.drawLine (tick.line, tick.thickness);

    g.setFont (textFont);
    if (midText.isNotEmpty())
        g.drawText (midText, layout.midBox, juce::Justification::centred, false);
    // The min text is pushed right and the max text left, so both sit close to the ends of the
    // scale whatever their length.
    if (minText.isNotEmpty())
        g.drawText (minText, layout.minBox, juce::Justification::centredRight, false);
    if (maxText.isNotEmpty())
        g.drawText (maxText, layout.maxBox, juce::Justification::centredLeft, false);
}
