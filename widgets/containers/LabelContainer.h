#pragma once

#include "lookandfeel/DefaultLookAndFeel.h"
#include "widgets/containers/ContainedComponent.h"

/** The "Label" decoration: a text above, below, left or right of the widget, with the room for
    it reserved in the container's border.

    A label above or below is 16 pixels high per line and at least 120 pixels wide, and a
    narrower widget is centred over or under it; a label at the side is 120 pixels wide and at
    least 16 pixels per line high, and a lower widget is centred beside it. The gap between
    widget and label is getLabelGap() plus the "offset" attribute, which never counts below minus
    the widget's extent on that axis.

    Element attributes: "justification" (the side: centredTop, centredBottom (default),
    centredLeft, centredRight; any other name gives no room and no visible label), "offset",
    "label" (";" separates lines) and "txtCol". Text, side, offset and colour are fixed at
    construction. Message thread, or the skin-loading thread under the message-manager lock.
*/
class LabelContainer : public ContainedComponent::Container
{
public:
    /** The look-and-feel of the labels of the label and scale containers: the default
        look-and-feel with a bold 16-pixel label font, slightly condensed. */
    class LF : public DefaultLookAndFeel
    {
    public:
        LF();
        ~LF() override;

        /** A copy of the label font, whatever the label. */
        juce::Font getLabelFont (juce::Label&) override;

    private:
        juce::Font labelFont;
    };

    LabelContainer (const juce::ValueTree& containerNode, juce::Component& widget);
    ~LabelContainer() override;

    /** Stores the side and gives the text the justification that faces the widget. */
    void setJustification (int side);
    int getJustification() const noexcept { return side; }
    int getOffset() const noexcept { return offset; }
    int getNumLines() const noexcept { return numLines; }

    bool hasLabel() const;
    juce::Label& getLabel() noexcept { return label; }

    juce::BorderSize<int> getBorder() const override { return border; }
    void updateBorder() override;
    void updateDecorationVisibility() override;

    /** Pixels between the widget and the label before the offset. */
    virtual int getLabelGap() const { return 4; }

    /** Height of one label line and width of a side label. */
    static constexpr int lineHeight = 16;
    static constexpr int labelWidth = 120;

protected:
    void positionLabel();

private:
    LF lookAndFeel;
    juce::Label label; // after the look-and-feel: destroyed first
    int side = juce::Justification::centredBottom;
    int offset = 0;
    juce::BorderSize<int> border;
    int numLines = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelContainer)
};
