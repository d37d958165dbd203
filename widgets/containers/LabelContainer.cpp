/*
 * Puts a text label on one side of a wrapped widget and works out how much border that label
 * needs. The constructor fixes side, offset, text and line count; updateBorder turns these and the
 * widget's current size into a border and then calls positionLabel, which reads that border back
 * to place the label. So updateBorder has to run again whenever the widget changes size. With
 * empty text the border is empty and the label stays hidden.
 */
#include "widgets/containers/LabelContainer.h"

#include "skin/SkinElements.h"

LabelContainer::LF::LF()
{
    labelFont = getRegularFont().boldened().withHeight (16.0f).withHorizontalScale (0.935f);
    labelFont.setExtraKerningFactor (-0.06f);
    // Bound to the embedded bold face now, so the label never depends on a name lookup.
    labelFont = fonts->toEmbedded (labelFont);
}

LabelContainer::LF::~LF() = default;

juce::Font LabelContainer::LF::getLabelFont (juce::Label&)
{
    return labelFont;
}

//==============================================================================
LabelContainer::LabelContainer (const juce::ValueTree& node, juce::Component& widget)
    : ContainedComponent::Container (widget)
{
    label.setLookAndFeel (&lookAndFeel);
    label.setInterceptsMouseClicks (false, false);

    setJustification (node.hasProperty ("justification")
                          ? SkinElements::parseJustification (SkinElements::getText (node, "justification"))
                          : juce::Justification::centredBottom);

    offset = SkinElements::getCoordinate (node, "offset");

    // Bounded so that the label's height stays a skin size however many pieces the text has.
    numLines = juce::jmin (SkinElements::setTextLines (label, SkinElements::getText (node, "label")),
                           SkinElements::maxExtent / lineHeight);

    if (node.hasProperty ("txtCol"))
        label.setColour (juce::Label::textColourId, SkinElements::getColour (node, "txtCol", {}));

    addChildComponent (label);
    updateDecorationVisibility();
}

LabelContainer::~LabelContainer()
{
    // JUCE expects a look-and-feel to be set on no component by the time it is destroyed, so the
    // label lets go of it here.
    label.setLookAndFeel (nullptr);
}

// An unknown side is stored too but leaves the text's justification as it was; updateBorder and
// positionLabel skip it in the same way.
void LabelContainer::setJustification (int newSide)
{
    side = newSide;

    switch (side)
    {
    case juce::Justification::centredTop:
        label.setJustificationType (juce::Justification::centredBottom);
        break;
    case juce::Justification::centredBottom:
        label.setJustificationType (juce::Justification::centredTop);
        break;
    case juce::Justification::centredLeft:
        label.setJustificationType (juce::Justification::centredRight);
        break;
    case juce::Justification::centredRight:
        label.setJustificationType (juce::Justification::centredLeft);
        break;
    default:
        break;
    }
}

bool LabelContainer::hasLabel() const
{
    return label.getText().isNotEmpty();
}

void LabelContainer::updateBorder()
{
    auto* widget = getWrappedComponent();
    if (widget == nullptr)
        return;

    const auto w = widget->getWidth();
    const auto h = widget->getHeight();
    const auto textHeight = lineHeight * numLines;
    const auto gap = getLabelGap();

    // Room to centre a narrow widget: one 50 pixels wide gets (120 - 50) / 2 = 35 on either side.
    const auto sideMargin = w >= labelWidth ? 0 : (labelWidth - w) / 2;
    const auto verticalMargin = textHeight <= h ? 0 : (textHeight - h) / 2;

    if (!hasLabel())
    {
        border = {};
    }
    else
    {
        // One line, gap 4 and offset 0 need 4 + 0 + 16 = 20 pixels. A negative offset pulls the
        // label over the widget, at most by the widget's own extent, and the outer limit keeps the
        // border from going negative.
        const auto above = juce::jmax (0, gap + juce::jmax (offset, -h) + textHeight);
        const auto beside = juce::jmax (0, gap + juce::jmax (offset, -w) + labelWidth);

        switch (side)
        {
        case juce::Justification::centredTop:
            border = {above, sideMargin, 0, sideMargin};
            break;
        case juce::Justification::centredBottom:
            border = {0, sideMargin, above, sideMargin};
            break;
        case juce::Justification::centredLeft:
            border = {verticalMargin, beside, verticalMargin, 0};
            break;
        case juce::Justification::centredRight:
            border = {verticalMargin, 0, verticalMargin, beside};
            break;
        default:
            break;
        }
    }

    positionLabel();
}

void LabelContainer::positionLabel()
{
    auto* widget = getWrappedComponent();
    if (widget == nullptr || !hasLabel())
        return;

    const auto cw = widget->getWidth() + border.getLeftAndRight();
    const auto ch = widget->getHeight() + border.getTopAndBottom();
    const auto textHeight = lineHeight * numLines;

    switch (side)
    {
    case juce::Justification::centredTop:
        // Halving an odd difference drops a pixel: a widget 51 wide gets margins of 34, so cw is
        // 119 and the minimum keeps the label at 120.
        label.setBounds (0, 0, juce::jmax (cw, labelWidth), textHeight);
        break;
    case juce::Justification::centredBottom:
        label.setBounds (0, ch - textHeight, juce::jmax (cw, labelWidth), textHeight);
        break;
    case juce::Justification::centredLeft:
        label.setBounds (0, 0, labelWidth, juce::jmax (textHeight, ch));
        break;
    case juce::Justification::centredRight:
        // With a 50 pixel widget, gap 4 and offset 0 the right border is 124, so the label starts
        // at 174 - 120 = 54, four pixels past the widget.
        label.setBounds (cw - labelWidth, 0, labelWidth, juce::jmax (textHeight, ch));
        break;
    default:
        break;
    }
}

void LabelContainer::updateDecorationVisibility()
{
    label.setVisible (hasLabel() && areDecorationsVisible());
}
