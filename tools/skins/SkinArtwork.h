#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The drawing of the product's skin artwork: every strip frame and the
    background pieces, at any scale. Build-time only. */
namespace SkinArtwork
{
struct Palette
{
    juce::Colour window, windowLow, header, headerText, plate, plateOutline, title, caption, accent,
        accentText, tick, inset, insetOutline, insetText, knobTop, knobBottom, knobEdge, pointer, track,
        readoutBack, readoutText, meterBack, shadow;

    /** Colours from the attributes of a "Theme" element of the layout. */
    static Palette fromXml (const juce::XmlElement& theme);
};

struct Fonts
{
    juce::Typeface::Ptr regular, bold;

    juce::Font get (bool isBold, float height, float kerning = 0.0f) const;
};

struct Style
{
    const Palette& palette;
    const Fonts& fonts;
    float scale;
};

/** One knob frame of size x size pixels showing value 0..1. */
void drawKnob (juce::Graphics& g, const Style& style, float size, float value);

/** Knob scale ticks around a knob of the given diameter, centred at c. */
void drawKnobTicks (juce::Graphics& g, const Style& style, juce::Point<float> centre, float size);

/** A segmented selector with one item lit. */
void drawSelector (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                   const juce::StringArray& items, int selected);

/** The toggle frames: 0 off, 1 off pressed, 2 on, 3 on pressed. */
void drawToggle (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, const juce::String& text,
                 int frame);

/** A header button with its icon ("left", "right", "save"); frame 1 pressed. */
void drawIconButton (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                     const juce::String& icon, int frame);

/** The settings gear; frame 1 is the hover look. */
void drawSettings (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, int frame);

/** A vertical segment meter at level 0..1. */
void drawMeter (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, float level);

/** The clip indicator at glow 0..1. */
void drawClipLed (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, float glow);

/** The diagram of one signal routing (0..8), with its name. */
void drawRouting (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, int routing,
                  const juce::String& name);

/** The recessed field behind a text readout. */
void drawReadoutField (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, bool inHeader);

/** A section plate with its title. */
void drawSectionPlate (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                       const juce::String& title);

/** The header band with the word mark. */
void drawHeaderBand (juce::Graphics& g, const Style& style, juce::Rectangle<float> band,
                     juce::Rectangle<float> logo, const juce::String& text, const juce::String& mark,
                     const juce::String& subtitle);

/** A caption in the caption colour. */
void drawCaption (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                  const juce::String& text, juce::Justification justification);
} // namespace SkinArtwork
