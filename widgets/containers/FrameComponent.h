#pragma once

#include "widgets/containers/ContainedComponent.h"

/** A component with a background colour, border bands and an optional header
    text in one band (read upwards in a left or right band). The base of Panel
    and the decoration of the "Frame" container.
*/
class FrameComponent : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x1001f00,
        borderColourId = 0x1001f01,
        textColourId = 0x1001f02
    };

    FrameComponent() = default;
    /** Reads "name", "header", "hdrPos", "hdrJust", "border", "bkgCol",
        "borderCol" and "textCol" from the element. */
    explicit FrameComponent (const juce::ValueTree& node);

    virtual bool hasHeader() const { return header.isNotEmpty(); }
    virtual int getHeaderSize() const { return 20; }
    virtual int getHeaderMargin() const { return 4; }

    void setHeader (const juce::String& text);
    void setBorder (int top, int left, int bottom, int right);
    void setBackgroundVisible (bool shouldBeVisible);
    void setHeaderPosition (int justification);
    void setHeaderJustification (int justification);

    const juce::String& getHeader() const noexcept { return header; }
    juce::BorderSize<int> getBorder() const noexcept { return border; }
    /** The bands actually painted: the border, widened on the header side. */
    juce::BorderSize<int> getInsets() const noexcept { return insets; }
    int getHeaderPosition() const noexcept { return headerPosition; }
    int getHeaderJustification() const noexcept { return headerJustification; }
    bool isBackgroundVisible() const noexcept { return backgroundVisible; }

    void paint (juce::Graphics& g) override;

protected:
    void updateInsets();
    /** The colour of an id, or the frame's fallback when neither the component
        nor its look-and-feel sets it. */
    juce::Colour colourOf (int colourId) const;

private:
    void paintHeader (juce::Graphics& g);

    juce::BorderSize<int> insets, border;
    juce::String header;
    int headerPosition = juce::Justification::top;
    int headerJustification = juce::Justification::left;
    bool backgroundVisible = true;
};

/** The "Frame" decoration: a FrameComponent around the wrapped widget. */
class FrameContainer : public ContainedComponent::Container
{
public:
    FrameContainer (const juce::ValueTree& containerNode, juce::Component& widget);

    juce::BorderSize<int> getBorder() const override { return frame.getInsets(); }
    void resized() override;

    FrameComponent& getFrame() noexcept { return frame; }

private:
    FrameComponent frame;
};
