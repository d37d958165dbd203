#pragma once

#include "widgets/containers/LabelContainer.h"

#include <array>
#include <vector>

/** The "CircularScale" decoration: a fan of radial ticks around a knob, optional texts at the
    scale's start, middle and end, and an optional label under everything. The ticks run from the
    centre to 8 pixels beyond the widget's inscribed circle; the knob, painted on top, covers
    them wherever it is opaque.

    Element attributes: "scale" (one character per tick, "-" a major one; default "-....-....-";
    at most 32), "angle" (direction of the first tick in degrees, -180 to 0, default -150; the last
    lies at minus that), "min", "mid", "max" (texts), "txtCol" (ticks, texts and label; default
    black), "label" (";" separates lines). Everything is read once, at construction.

    The container always covers the widget's own rectangle too, so a widget wider or higher than
    the scale is never cut off. The geometry is the pure function computeLayout of a Scale.
    Message thread, or the skin-loading thread under the message-manager lock.
*/
class CircularScaleContainer : public LabelContainer
{
public:
    static constexpr int maxTicks = 32;

    /** What the element asks for, with the measured heights of its fonts. */
    struct Scale
    {
        int numTicks = 0;
        std::array<bool, maxTicks> majorTicks{};
        float angle = -150.0f;
        bool hasMidText = false;
        /** The min and max boxes come as a pair: either text reserves both. */
        bool hasMinOrMaxText = false;
        float textHeight = 14.0f;
        /** Height of all label lines; 0 without a label. */
        float labelHeight = 0.0f;

        /** Reads a tick pattern: one tick per character up to maxTicks. */
        void setTicks (const juce::String& pattern);
    };

    /** Where everything goes, in container coordinates. */
    struct Layout
    {
        float diameter = 0.0f;
        juce::Point<float> centre;
        juce::Rectangle<float> midBox, minBox, maxBox, label;
        juce::BorderSize<int> border;

        /** Distance from the centre to every tick's end. */
        float getRadius() const noexcept { return (diameter + 16.0f) / 2.0f; }
    };

    struct Tick
    {
        juce::Line<float> line;
        float thickness;
    };

    /** The layout around a widget of w x h. */
    static Layout computeLayout (const Scale& scale, int w, int h);
    /** The ticks, in order from the start angle. */
    static std::vector<Tick> computeTicks (const Scale& scale, const Layout& layout);

    CircularScaleContainer (const juce::ValueTree& containerNode, juce::Component& widget);
    ~CircularScaleContainer() override;

    const Scale& getScale() const noexcept { return scale; }
    const Layout& getLayout() const noexcept { return layout; }
    juce::Colour getTextColour() const noexcept { return textColour; }

    juce::BorderSize<int> getBorder() const override { return layout.border; }
    void updateBorder() override;
    void paintDecoration (juce::Graphics& g) override;

private:
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::Font textFont;
    Scale scale;
    Layout layout;
    juce::String minText, midText, maxText;
    juce::Colour textColour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircularScaleContainer)
};
