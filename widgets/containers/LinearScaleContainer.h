#pragma once

#include "widgets/containers/LabelContainer.h"

#include <array>
#include <vector>

/** The "LinearScale" decoration: a straight scale along one side of a widget (usually a
    slider) with evenly spaced long and short ticks, a value text at each position, an optional
    background behind the widget and an optional label under the whole. The scale's room is
    reserved in the border, so the widget keeps its skin position and the scale grows around it.

    Element attributes: "scale" (one character per tick, "-" a long one, any other a short one;
    at most 32), "values" (";"-separated texts), "position" (left, right, top or bottom
    (default); another name draws no scale), "padding" (distance to the widget and insets of the
    scale's ends), "txtCol" (ticks, texts and label; default black), "bkgState", "bkgCol" (default:
    the text colour brightened) and "bkgInset" (the background's inset from the widget's bounds),
    "label" (";" separates lines). Everything is read once, at construction.

    The container always covers the widget, the scale and the label, whatever the padding. The
    geometry is the pure functions computeLayout and computeMarks of a Scale, so that it can be
    checked without components. Message thread, or the skin-loading thread under the
    message-manager lock.
*/
class LinearScaleContainer : public LabelContainer
{
public:
    static constexpr int maxTicks = 32;

    /** What the element asks for, with the measured sizes of its texts. */
    struct Scale
    {
        int position = juce::Justification::bottom;
        juce::BorderSize<int> padding;
        int numTicks = 0;
        std::array<bool, maxTicks> longTicks{};
        bool hasLongTick = false;
        int numValues = 0;
        /** Width of the widest value text and height of the value font. */
        float widestValue = 0.0f;
        float valueHeight = 14.0f;
        /** Height of all label lines and width of the widest, in the label font. */
        float labelHeight = 0.0f;
        float labelTextWidth = 0.0f;

        /** Reads a tick pattern: one tick per character up to maxTicks. */
        void setTicks (const juce::String& pattern);
        /** True for the four sides a scale can take. */
        bool hasSide() const noexcept;
    };

    /** Where everything goes, in container coordinates once computeLayout has run. */
    struct Layout
    {
        juce::Rectangle<float> ticks, texts, label;
        /** The widget's top-left corner inside the container. */
        juce::Point<int> widget;
        juce::BorderSize<int> border;
    };

    /** One scale position: its tick (empty beyond the pattern) and its value box (empty beyond
        the values) with the justification of its text. */
    struct Mark
    {
        juce::Rectangle<float> tick, text;
        juce::Justification justification{juce::Justification::centred};
    };

    /** The layout around a widget of w x h. */
    static Layout computeLayout (const Scale& scale, int w, int h);
    /** The positions along the scale, first at the scale's top or left end. */
    static std::vector<Mark> computeMarks (const Scale& scale, const Layout& layout);

    LinearScaleContainer (const juce::ValueTree& containerNode, juce::Component& widget);
    ~LinearScaleContainer() override;

    const Scale& getScale() const noexcept { return scale; }
    const Layout& getLayout() const noexcept { return layout; }
    const juce::StringArray& getValues() const noexcept { return values; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    /** The colour the background is filled with while it is on. */
    juce::Colour getBackgroundFill() const noexcept;

    juce::BorderSize<int> getBorder() const override { return layout.border; }
    void updateBorder() override;
    void paintDecoration (juce::Graphics& g) override;

private:
    void setValues (const juce::String& text);

    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::Font valueFont;
    Scale scale;
    Layout layout;
    juce::StringArray values;
    juce::Colour textColour{0xff000000};
    juce::BorderSize<int> backgroundInset;
    juce::Colour backgroundColour{0x00000000};
    bool backgroundOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearScaleContainer)
};
