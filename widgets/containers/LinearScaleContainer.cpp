/*
 * Surrounds a widget with a straight scale of ticks and value texts, an optional background and a
 * label below. The constructor reads the element into a Scale with measured text sizes.
 * updateBorder passes that and the widget's size to computeLayout and keeps the result, which
 * getBorder reports and paintDecoration draws from; computeMarks spreads the single ticks and
 * texts along that layout at paint time. Painting thus depends on updateBorder having run since
 * the widget's last size change.
 */
#include "widgets/containers/LinearScaleContainer.h"

#include "skin/SkinElements.h"

namespace
{
juce::BorderSize<int> readBorder (const juce::ValueTree& node, const juce::Identifier& name)
{
    // Bounded so that no side can overflow the widget's size arithmetic.
    const auto b = SkinElements::parseBorder (SkinElements::getText (node, name));
    const auto bound = [] (int v)
    { return juce::jlimit (-SkinElements::maxCoordinate, SkinElements::maxCoordinate, v); };
    return {bound (b.getTop()), bound (b.getLeft()), bound (b.getBottom()), bound (b.getRight())};
}

int truncated (float v)
{
    // The limit comes before the cast because converting a float outside int's range is undefined;
    // the cast then drops the fraction towards zero.
    return (int)juce::jlimit ((float)-SkinElements::maxExtent, (float)SkinElements::maxExtent, v);
}
} // namespace

void LinearScaleContainer::Scale::setTicks (const juce::String& pattern)
{
    // The pattern "-..-" gives four ticks, long at 0 and 3; characters after the 32nd are ignored.
    // All flags are cleared first, so a shorter pattern leaves none of an earlier one behind.
    numTicks = juce::jmin (pattern.length(), maxTicks);
    longTicks.fill (false);
    hasLongTick = false;

    for (int i = 0; i < numTicks; ++i)
    {
        longTicks[(size_t)i] = pattern[i] == '-';
        hasLongTick = hasLongTick || longTicks[(size_t)i];
    }
}

bool LinearScaleContainer::Scale::hasSide() const noexcept
{
    return position == juce::Justification::left || position == juce::Justification::right ||
           position == juce::Justification::top || position == juce::Justification::bottom;
}

// Works first in coordinates whose origin is the widget's top-left corner, where a left or top
// scale normally lies at negative positions. It then shifts everything by the smallest x and y,
// and derives the border from how far the whole reaches past the widget on each side.
LinearScaleContainer::Layout LinearScaleContainer::computeLayout (const Scale& scale, int w, int h)
{
    using R = juce::Rectangle<float>;

    const auto pt = (float)scale.padding.getTop(), pl = (float)scale.padding.getLeft();
    const auto pb = (float)scale.padding.getBottom(), pr = (float)scale.padding.getRight();
    const auto fw = (float)w, fh = (float)h;
    const auto d = scale.hasLongTick ? 12.0f : 9.0f;
    const auto th = scale.valueHeight;
    const auto tw = scale.widestValue;
    const auto hasValues = scale.numValues > 0;
    const auto hasTicks = scale.numTicks > 0;

    R ticks, texts;

    if ((hasTicks || hasValues) && scale.hasSide())
    {
        switch (scale.position)
        {
        case juce::Justification::bottom:
            ticks = {pl, fh + pt, fw - pl - pr, d};
            texts = hasTicks ? R (pl, fh + pt + d + 1, fw - pl - pr, th) : R (pl, fh + pt, fw - pl - pr, th);
            break;
        case juce::Justification::top:
            ticks = {pl, -pb - d, fw - pl - pr, d};
            texts =
                hasTicks ? R (pl, -pb - d - 1 - th, fw - pl - pr, th) : R (pl, -pb - th, fw - pl - pr, th);
            break;
        case juce::Justification::right:
            ticks = {fw + pl, pt, d, fh - pt - pb};
            texts = hasTicks ? R (fw + pl + d + 1, pt, tw, fh - pt - pb) : R (fw + pl, pt, tw, fh - pt - pb);
            break;
        default: // left
            ticks = {-pr - d, pt, d, fh - pt - pb};
            texts = hasTicks ? R (-pr - d - 1 - tw, pt, tw, fh - pt - pb)
                             : R (-pr - 1 - tw, pt, tw + 1, fh - pt - pb);
            break;
        }

        // Only the texts are dropped. The ticks rectangle stays even with no ticks, because
        // computeMarks takes its start and spacing from it.
        if (!hasValues)
            texts = {};
    }

    // Rectangle unions skip empty rectangles, as the layout wants.
    const R widgetArea (0.0f, 0.0f, fw, fh);
    // When there are values, their box alone stands for the scale: it lies outside the ticks, so
    // its union with the widget normally takes them in.
    const auto scaleArea = hasValues ? texts : ticks;
    const auto united = widgetArea.getUnion (scaleArea);

    // The scale's gap to the widget uses the padding on its near side; the opposite one is added
    // here, above the label.
    float farPadding = 0.0f;
    switch (scale.position)
    {
    case juce::Justification::bottom:
        farPadding = pb;
        break;
    case juce::Justification::top:
        farPadding = pt;
        break;
    case juce::Justification::right:
        farPadding = pr;
        break;
    case juce::Justification::left:
        farPadding = pl;
        break;
    default:
        break;
    }

    R label;
    // The label is at least as wide as widget and scale together, and wider text extends it up to
    // 120. Under a 40 pixel widget with no padding, 100 pixel text gives x = (40 - 100) / 2 = -30,
    // so the widget moves 30 to the right and the border gets 30 on both sides.
    label.setWidth (juce::jmax (united.getWidth(), juce::jmin (120.0f, scale.labelTextWidth)));
    label.setHeight (scale.labelHeight);
    label.setX (united.getX() + (united.getWidth() - label.getWidth()) / 2.0f);
    // Counted from the top of the union, which the shift below normally brings to 0, so this y is
    // already a container coordinate; that is why only x is shifted when the layout is filled.
    label.setY (united.getHeight() + 1.0f + farPadding);

    // Without a label its area takes no part: a negative far padding must not move the widget.
    const auto hasLabel = scale.labelHeight > 0.0f;
    const auto mx = juce::jmin (hasLabel ? label.getX() : 0.0f, texts.getX(), ticks.getX(), 0.0f);
    const auto my = juce::jmin (hasLabel ? label.getY() : 0.0f, texts.getY(), ticks.getY(), 0.0f);

    Layout layout;
    layout.ticks = ticks.translated (-mx, -my);
    layout.texts = texts.translated (-mx, -my);
    layout.label = label.withX (label.getX() - mx).withY (juce::jmax (label.getY(), 0.0f));

    // The container reaches to the far edges of the widget, the scale, the drawn ticks and the
    // label, so that even a negative padding never cuts any of them off.
    const auto movedWidget = widgetArea.translated (-mx, -my);
    auto all = movedWidget.getUnion (scaleArea.translated (-mx, -my)).getUnion (layout.label);
    if (hasTicks)
        all = all.getUnion (layout.ticks);

    // Take a 100 by 20 widget with short ticks at the bottom and no padding, values or label: the
    // whole ends at 20 + 9 = 29, so the bottom side is 29 - 20 = 9 and the others are 0.
    layout.border = {truncated (-my), truncated (-mx), truncated (all.getBottom() - (fh - my)),
                     truncated (all.getRight() - (fw - mx))};
    layout.widget = {layout.border.getLeft(), layout.border.getTop()};
    return layout;
}

std::vector<LinearScaleContainer::Mark> LinearScaleContainer::computeMarks (const Scale& scale,
                                                                            const Layout& layout)
{
    std::vector<Mark> marks;
    if ((scale.numTicks == 0 && scale.numValues == 0) || !scale.hasSide())
        return marks;

    // Ticks and values share positions by index, so the longer list sets the spacing. Five
    // positions on 100 pixels give steps of 100 / 4 = 25, at 0, 25, 50, 75 and 100; a single one
    // sits at the start, without a division by zero.
    const auto n = juce::jmax (scale.numTicks, scale.numValues);
    const auto& t = layout.ticks;
    const auto& x = layout.texts;
    const auto th = scale.valueHeight;
    const auto vertical =
        scale.position == juce::Justification::left || scale.position == juce::Justification::right;
    const auto step = n > 1 ? (vertical ? t.getHeight() : t.getWidth()) / (float)(n - 1) : 0.0f;

    auto at = vertical ? t.getY() : t.getX();
    marks.reserve ((size_t)n);

    for (int i = 0; i < n; ++i)
    {
        Mark mark;

        if (i < scale.numTicks)
        {
            const auto isLong = scale.longTicks[(size_t)i];
            const auto length = isLong ? 12.0f : 9.0f;
            // On a left or top scale the short ticks end at the widget's side like the long ones.
            const auto shift = scale.hasLongTick && !isLong ? 3.0f : 0.0f;

            switch (scale.position)
            {
            case juce::Justification::right:
                // Ticks are 2 thick and centred on the position, so the first and last reach one
                // pixel past the ends of the strip.
                mark.tick = {t.getX(), at - 1.0f, length, 2.0f};
                break;
            case juce::Justification::left:
                mark.tick = {t.getX() + shift, at - 1.0f, length, 2.0f};
                break;
            case juce::Justification::top:
                mark.tick = {at - 1.0f, t.getY() + shift, 2.0f, length};
                break;
            default:
                mark.tick = {at - 1.0f, t.getY(), 2.0f, length};
                break;
            }
        }

        if (i < scale.numValues)
        {
            switch (scale.position)
            {
            case juce::Justification::right:
                mark.text = {x.getX(), at - th / 2.0f, scale.widestValue, th};
                mark.justification = juce::Justification::centredLeft;
                break;
            case juce::Justification::left:
                mark.text = {x.getX(), at - th / 2.0f, scale.widestValue, th};
                mark.justification = juce::Justification::centredRight;
                break;
            case juce::Justification::top:
                mark.text = {at - 30.0f, x.getY(), 60.0f, th};
                mark.justification = juce::Justification::centred;
                break;
            default:
                mark.text = {at - 30.0f, x.getY(), 60.0f, th};
                mark.justification = juce::Justification::centredTop;
                break;
            }
        }

        marks.push_back (mark);
        at += step;
    }

    return marks;
}

//==============================================================================
LinearScaleContainer::LinearScaleContainer (const juce::ValueTree& node, juce::Component& widget)
    : LabelContainer (node, widget)
{
    // The font has to be set first, since setValues measures with it.
    valueFont = fonts->toEmbedded (juce::Font());
    scale.valueHeight = valueFont.getHeight();

    scale.setTicks (SkinElements::getText (node, "scale"));

    if (node.hasProperty ("values"))
        setValues (SkinElements::getText (node, "values"));

    textColour = SkinElements::getColour (node, "txtCol", textColour);

    if (node.hasProperty ("position"))
        scale.position = SkinElements::parseJustification (SkinElements::getText (node, "position"));

    scale.padding = readBorder (node, "padding");
    backgroundInset = readBorder (node, "bkgInset");
    backgroundColour = SkinElements::getColour (node, "bkgCol", backgroundColour);
    backgroundOn = SkinElements::getFlag (node, "bkgState");

    auto& shownLabel = getLabel();
    SkinElements::setTextLinesAndMeasure (shownLabel, SkinElements::getText (node, "label"),
                                          shownLabel.getLookAndFeel().getLabelFont (shownLabel),
                                          scale.labelTextWidth);
    scale.labelHeight = (float)(lineHeight * getNumLines());
    shownLabel.setColour (juce::Label::textColourId, textColour);
    shownLabel.setJustificationType (juce::Justification::centred);
    // The label is exactly as wide and high as its lines: no inner border may cut them.
    shownLabel.setBorderSize ({});
    updateDecorationVisibility();
}

LinearScaleContainer::~LinearScaleContainer() = default;

void LinearScaleContainer::setValues (const juce::String& text)
{
    values.clear();
    scale.widestValue = 0.0f;

    if (text.isNotEmpty())
        values.addTokens (text, ";", {});

    // The widest text is kept because it sizes the value boxes of left and right scales.
    for (const auto& v : values)
        scale.widestValue = juce::jmax (scale.widestValue, valueFont.getStringWidthFloat (v));

    scale.numValues = values.size();
}

juce::Colour LinearScaleContainer::getBackgroundFill() const noexcept
{
    // Alpha 0, the default, counts as no colour given, so a fully transparent bkgCol also gets the
    // brightened text colour.
    return backgroundColour.getAlpha() == 0 ? textColour.brighter (0.5f) : backgroundColour;
}

// Takes the place of the base version, so the label follows the computed layout and positionLabel
// plays no part.
void LinearScaleContainer::updateBorder()
{
    auto* widget = getWrappedComponent();
    if (widget == nullptr)
        return;

    layout = computeLayout (scale, widget->getWidth(), widget->getHeight());

    if (hasLabel())
        getLabel().setBounds (layout.label.toNearestInt());
}

void LinearScaleContainer::paintDecoration (juce::Graphics& g)
{
    if (backgroundOn)
    {
        if (auto* widget = getWrappedComponent())
        {
            const auto& inset = backgroundInset;
            g.setColour (getBackgroundFill());
            g.fillRect (layout.widget.x + inset.getLeft(), layout.widget.y + inset.getTop(),
                        widget->getWidth() - inset.getLeftAndRight(),
                        widget->getHeight() - inset.getTopAndBottom());
        }
    }

    g.setColour (textColour);
    g.setFont (valueFont);

    const auto marks = computeMarks (scale, layout);
    for (size_t i = 0; i < marks.size(); ++i)
    {
        // There are as many marks as the longer list has entries, so a mark may have no tick or no
        // text.
        if (!marks[i].tick.isEmpty())
            g.fillRect (marks[i].tick);
        if ((int)i < values.size())
            g.drawText (values[(int)i], marks[i].text, marks[i].justification, true);
    }
}
