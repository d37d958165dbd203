/*
 * Paints the parts of a skin as vector shapes through juce::Graphics, from knobs, switches and
 * meters to plates, a header band and a routing picture. Colours are read from an XML element into
 * a Palette, which reaches the drawing functions inside a Style together with the fonts and a
 * scale factor. Lengths are either a share of the size or area passed in or a design unit times
 * that scale. The functions keep no state between calls, but they leave the Graphics object's
 * colour and font changed. Within a function the order of calls is the stacking order, so shadows,
 * glows and lines come before the shapes that cover them.
 */
#include "tools/skins/SkinArtwork.h"

namespace SkinArtwork
{
namespace
{
// Angles are in radians, clockwise from twelve o'clock. The sweep runs from -135 to +135 degrees,
// 270 in all, and leaves the gap at the bottom.
constexpr float startAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float endAngle = 0.75f * juce::MathConstants<float>::pi;

// Reads the attribute as hexadecimal and keeps the low 32 bits as alpha, red, green, blue. The
// alpha digits are needed: "ff336699" is opaque, while "336699" has alpha 0 and draws nothing. A
// missing attribute reads as 0, which is transparent black, and raises no error.
juce::Colour colourAttribute (const juce::XmlElement& e, const char* name)
{
    return juce::Colour ((juce::uint32)e.getStringAttribute (name).getHexValue64());
}

// Sine gives x and minus cosine gives y because y grows downwards on screen. Angle 0 is therefore
// the top and pi/2 the right, the same convention as addCentredArc, so pointers and ticks line up
// with the arcs.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)};
}

// The rounded caps reach half the thickness beyond both end angles, so a thick arc looks slightly
// longer than its angles say.
void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (
        arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A soft shadow: a few widening, fading copies of the shape under it.
void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread,
                 juce::Colour colour)
{
    // Runs from the widest, faintest copy to the narrowest, strongest one, so the overlaps darken
    // towards the shape. With spread 4 the first pass has grow 4 and about 0.12 of the alpha, the
    // last grow 1.33 and 0.35. The downward shift of 0.6 grow exceeds the expansion of 0.5 grow,
    // so nothing shows above the top edge. The caller has to draw the shape itself afterwards.
    for (int i = 3; i >= 1; --i)
    {
        const auto grow = spread * (float)i / 3.0f;
        g.setColour (colour.withMultipliedAlpha (0.35f / (float)i));
        g.fillRoundedRectangle (area.expanded (grow * 0.5f).translated (0.0f, grow * 0.6f), corner + grow);
    }
}
} // namespace

// Attribute names equal the field names and nothing is checked here, so a misspelt or absent
// attribute shows up only as an invisible colour.
Palette Palette::fromXml (const juce::XmlElement& t)
{
    Palette p;
    p.window = colourAttribute (t, "window");
    p.windowLow = colourAttribute (t, "windowLow");
    p.header = colourAttribute (t, "header");
    p.headerText = colourAttribute (t, "headerText");
    p.plate = colourAttribute (t, "plate");
    p.plateOutline = colourAttribute (t, "plateOutline");
    p.title = colourAttribute (t, "title");
    p.caption = colourAttribute (t, "caption");
    p.accent = colourAttribute (t, "accent");
    p.accentText = colourAttribute (t, "accentText");
    p.tick = colourAttribute (t, "tick");
    p.inset = colourAttribute (t, "inset");
    p.insetOutline = colourAttribute (t, "insetOutline");
    p.insetText = colourAttribute (t, "insetText");
    p.knobTop = colourAttribute (t, "knobTop");
    p.knobBottom = colourAttribute (t, "knobBottom");
    p.knobEdge = colourAttribute (t, "knobEdge");
    p.pointer = colourAttribute (t, "pointer");
    p.track = colourAttribute (t, "track");
    p.readoutBack = colourAttribute (t, "readoutBack");
    p.readoutText = colourAttribute (t, "readoutText");
    p.meterBack = colourAttribute (t, "meterBack");
    p.shadow = colourAttribute (t, "shadow");
    return p;
}

// Height and kerning are set on a local font, so the stored faces stay as they are. Kerning is a
// share of the height: 0.10 at height 24 adds 2.4 between characters.
juce::Font Fonts::get (bool isBold, float height, float kerning) const
{
    juce::Font font (isBold ? bold : regular);
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    return font;
}

//==============================================================================
void drawKnob (juce::Graphics& g, const Style& style, float size, float value)
{
    const auto& p = style.palette;
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    // The margins leave room for the glow, which is stroked at twice the thickness. For size 100
    // the thickness is 6.2 and the arc radius 50 - 3.1 - 3.5 = 43.4, so the glow ends at 49.6,
    // just inside the square. A wider glow or a smaller margin would be cut off at the edge.
    const auto thickness = size * 0.062f;
    const auto arcRadius = size * 0.5f - thickness * 0.5f - size * 0.035f;
    // Maps value linearly onto the sweep: 0 gives -135 degrees, 0.5 points straight up, 1 gives
    // +135. There is no clamp, so value has to lie within 0 to 1 for the pointer to stay over the
    // track.
    const auto angle = startAngle + value * (endAngle - startAngle);

    g.setColour (p.track);
    strokeArc (g, c, arcRadius, startAngle, endAngle, thickness);

    // The translucent wide arc goes down first and the solid one on top, which leaves a halo on
    // both sides. At value 0 both are skipped and the bare track remains.
    if (value > 0.0f)
    {
        g.setColour (p.accent.withAlpha (0.22f));
        strokeArc (g, c, arcRadius, startAngle, angle, thickness * 2.0f);
        g.setColour (p.accent);
        strokeArc (g, c, arcRadius, startAngle, angle, thickness);
    }

    // Keeps the body clear of the glow: for size 100 the radius is 43.4 - 9.6 = 33.8, while the
    // glow's inner edge lies at 37.2.
    const auto bodyRadius = arcRadius - thickness * 1.55f;
    const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (c);

    // Same principle as softShadow but with ellipses and a fixed extra drop of 2% of the size. It
    // has to precede the body, which hides the shadow's middle.
    for (int i = 3; i >= 1; --i)
    {
        const auto grow = size * 0.012f * (float)i;
        g.setColour (p.shadow.withMultipliedAlpha (0.5f / (float)i));
        g.fillEllipse (body.expanded (grow).translated (0.0f, size * 0.02f + grow * 0.5f));
    }

    g.setGradientFill (
        juce::ColourGradient (p.knobTop, c.x, body.getY(), p.knobBottom, c.x, body.getBottom(), false));
    g.fillEllipse (body);

    // A cap slightly recessed into the body, lit from above.
    const auto cap = body.reduced (bodyRadius * 0.16f);
    // The ramp runs opposite to the body's, with the knobTop tone at the bottom, and that reversal
    // makes the cap look sunk.
    g.setGradientFill (juce::ColourGradient (p.knobBottom.interpolatedWith (p.knobTop, 0.35f), c.x,
                                             cap.getY(), p.knobTop.brighter (0.15f), c.x, cap.getBottom(),
                                             false));
    g.fillEllipse (cap);

    // A faint light ring just inside the rim, followed by the edge line on the rim. The edge never
    // gets thinner than one unit, so it stays visible at small scales.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (body.reduced (style.scale * 0.8f), style.scale);
    g.setColour (p.knobEdge);
    g.drawEllipse (body, juce::jmax (1.0f, style.scale * 0.9f));

    // Uses the same angle as the end of the lit arc, so both show the same value. The minimum
    // width of 2 keeps the pointer readable on small knobs.
    const auto pointerWidth = juce::jmax (2.0f, size * 0.055f);
    juce::Path pointer;
    pointer.startNewSubPath (onCircle (c, bodyRadius * 0.30f, angle));
    pointer.lineTo (onCircle (c, bodyRadius * 0.88f, angle));
    g.setColour (p.pointer);
    g.strokePath (pointer, juce::PathStrokeType (pointerWidth, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

void drawKnobTicks (juce::Graphics& g, const Style& style, juce::Point<float> centre, float size)
{
    // Here size is the knob's size as given to drawKnob. The ticks start 2.5 scaled units outside
    // its half size, so they don't touch the arc or its glow.
    const auto inner = size * 0.5f + style.scale * 2.5f;
    const auto outer = inner + style.scale * 3.0f;

    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks divide the 270 degrees into steps of 27, and tick i marks value i / 10.
        // Ticks 0, 5 and 10, the ends and the middle, are longer, thicker and in the caption
        // colour.
        const auto a = startAngle + (float)i / 10.0f * (endAngle - startAngle);
        const auto major = i == 0 || i == 5 || i == 10;
        juce::Path tick;
        tick.startNewSubPath (onCircle (centre, inner, a));
        tick.lineTo (onCircle (centre, major ? outer + style.scale : outer, a));
        g.setColour (major ? style.palette.caption : style.palette.tick);
        g.strokePath (tick,
                      juce::PathStrokeType (style.scale * (major ? 1.4f : 1.0f), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
    }
}

void drawSelector (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                   const juce::StringArray& items, int selected)
{
    const auto& p = style.palette;
    const auto s = style.scale;
    const auto corner = area.getHeight() * 0.22f;
    // At least one segment, so an empty list causes no division by zero. The loop below then draws
    // one cell, for which StringArray returns an empty string.
    const auto n = juce::jmax (1, items.size());
    const auto segment = area.getWidth() / (float)n;

    g.setColour (p.inset);
    g.fillRoundedRectangle (area, corner);
    g.setColour (p.insetOutline);
    g.drawRoundedRectangle (area.reduced (0.5f * s), corner, s);

    for (int i = 1; i < n; ++i)
    {
        // Divider i is the left edge of cell i, so the selected cell is bordered by dividers
        // selected and selected + 1. With selected = 2, dividers 2 and 3 are left out, as the lit
        // cell already marks those borders.
        if (i == selected || i == selected + 1)
            continue;
        const auto x = area.getX() + segment * (float)i;
        g.setColour (p.insetOutline.withMultipliedAlpha (0.7f));
        g.fillRect (juce::Rectangle<float> (x - 0.5f * s, area.getY() + area.getHeight() * 0.25f, s,
                                            area.getHeight() * 0.5f));
    }

    const auto font = style.fonts.get (true, area.getHeight() * 0.40f, 0.04f);
    g.setFont (font);

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> cell (area.getX() + segment * (float)i, area.getY(), segment,
                                           area.getHeight());
        if (i == selected)
        {
            // The lit area is inset by 2 scaled units and its glow grows back by 1, so the glow
            // stays inside the cell. Both branches end by setting the text colour that drawText
            // uses below.
            const auto lit = cell.reduced (2.0f * s);
            g.setColour (p.accent.withAlpha (0.25f));
            g.fillRoundedRectangle (lit.expanded (1.0f * s), corner);
            g.setColour (p.accent);
            g.fillRoundedRectangle (lit, corner * 0.8f);
            g.setColour (p.accentText);
        }
        else
        {
            g.setColour (p.insetText);
        }
        g.drawText (items[i], cell, juce::Justification::centred, false);
    }
}

void drawToggle (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, const juce::String& text,
                 int frame)
{
    const auto& p = style.palette;
    const auto s = style.scale;
    // The frame number holds two states: 0 is off, 1 off and pressed, 2 on, 3 on and pressed.
    // Frame strips for this control have to keep that order.
    const auto on = frame >= 2;
    const auto pressed = (frame % 2) == 1;
    const auto corner = area.getHeight() * 0.22f;

    auto fill = on ? p.plate.interpolatedWith (p.accent, 0.10f) : p.inset;
    if (pressed)
        fill = fill.darker (0.08f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (on ? p.accent : p.insetOutline);
    g.drawRoundedRectangle (area.reduced (0.5f * s), corner, on ? 1.4f * s : s);

    // Sizes follow the height, so the lamp keeps its place when the button gets wider. For height
    // 20 the radius is 3.4 and the centre lies 12 from the left edge.
    const auto ledRadius = area.getHeight() * 0.17f;
    const juce::Point<float> ledCentre (area.getX() + area.getHeight() * 0.6f, area.getCentreY());
    const auto led = juce::Rectangle<float> (ledRadius * 2.0f, ledRadius * 2.0f).withCentre (ledCentre);

    if (on)
    {
        // Halo from large and faint (alpha 0.12) to small and strong (0.36). The largest circle
        // has 2.35 times the lamp's radius, about 0.4 of the height, so it stays within the
        // button.
        for (int i = 3; i >= 1; --i)
        {
            g.setColour (p.accent.withAlpha (0.12f * (float)(4 - i)));
            g.fillEllipse (led.expanded (ledRadius * 0.45f * (float)i));
        }
        g.setColour (p.accent);
        g.fillEllipse (led);
        // A small highlight, shifted up and to the left, makes the lamp look domed.
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.fillEllipse (led.reduced (ledRadius * 0.55f).translated (-ledRadius * 0.2f, -ledRadius * 0.2f));
    }
    else
    {
        g.setColour (p.tick.withMultipliedAlpha (0.55f));
        g.fillEllipse (led);
        g.setColour (p.insetOutline);
        g.drawEllipse (led, 0.8f * s);
    }

    g.setFont (style.fonts.get (true, area.getHeight() * 0.42f, 0.10f));
    g.setColour (on ? p.title : p.insetText);
    // The lamp ends at 0.77 of the height from the left, so text centred in the area from 0.8
    // onwards starts clear of it.
    g.drawText (text, area.withTrimmedLeft (area.getHeight() * 0.8f), juce::Justification::centred, false);
}

void drawIconButton (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                     const juce::String& icon, int frame)
{
    const auto& p = style.palette;
    const auto s = style.scale;
    const auto corner = 4.0f * s;

    g.setColour (p.headerText.withAlpha (frame == 1 ? 0.20f : 0.07f));
    g.fillRoundedRectangle (area, corner);
    g.setColour (p.headerText.withAlpha (0.16f));
    g.drawRoundedRectangle (area.reduced (0.5f * s), corner, s);

    const auto c = area.getCentre();
    // The icons are laid out on a grid 28 units high, so a button 56 high gives u = 2. Corner and
    // outline use the style's scale instead.
    const auto u = area.getHeight() / 28.0f;
    juce::Path path;
    auto colour = frame == 1 ? p.accent : p.headerText.withAlpha (0.9f);

    if (icon == "left" || icon == "right")
    {
        // One chevron serves both directions: dir mirrors x, so the tip lies 3 units left of the
        // centre for "left" and 3 units right for "right".
        const auto dir = icon == "left" ? -1.0f : 1.0f;
        path.startNewSubPath (c.x - dir * 3.0f * u, c.y - 6.0f * u);
        path.lineTo (c.x + dir * 3.0f * u, c.y);
        path.lineTo (c.x - dir * 3.0f * u, c.y + 6.0f * u);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (2.2f * u, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
        // Leaves here because any icon name other than "left" and "right" falls through to the
        // disk below.
        return;
    }

    // A disk: body with a notched corner, a label window and a shutter.
    const auto body = juce::Rectangle<float> (16.0f * u, 16.0f * u).withCentre (c);
    // The 16-unit outline cuts 4 units off its top right corner. The shutter covers units 4 to 11
    // from the left and so ends before the cut at 12, and the label window covers 9 to 16 from the
    // top and so ends on the bottom edge.
    path.startNewSubPath (body.getX(), body.getY());
    path.lineTo (body.getRight() - 4.0f * u, body.getY());
    path.lineTo (body.getRight(), body.getY() + 4.0f * u);
    path.lineTo (body.getRight(), body.getBottom());
    path.lineTo (body.getX(), body.getBottom());
    path.closeSubPath();
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.6f * u, juce::PathStrokeType::mitered));
    g.fillRect (juce::Rectangle<float> (body.getX() + 4.0f * u, body.getY(), 7.0f * u, 5.0f * u));
    g.drawRoundedRectangle (
        juce::Rectangle<float> (body.getX() + 3.0f * u, body.getY() + 9.0f * u, 10.0f * u, 7.0f * u),
        1.0f * u, 1.4f * u);
}

void drawSettings (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, int frame)
{
    const auto& p = style.palette;
    const auto c = area.getCentre();
    // The shorter side sets the size, so the gear stays round in an oblong area.
    const auto d = juce::jmin (area.getWidth(), area.getHeight());

    if (frame == 1)
    {
        g.setColour (p.accent.withAlpha (0.16f));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (c));
    }

    const auto outer = d * 0.40f, inner = d * 0.30f;
    const int teeth = 8;
    juce::Path gear;
    bool started = false;
    for (int i = 0; i < teeth; ++i)
    {
        // A tooth takes 45 degrees, so half is 22.5. Its four points run from the root at -21.4
        // degrees to the tip at -10.1 and +10.1 and back to the root at +21.4. The next tooth
        // begins 2.25 degrees further on, and the line between them forms the valley.
        const auto a = juce::MathConstants<float>::twoPi * (float)i / (float)teeth;
        const auto half = juce::MathConstants<float>::pi / (float)teeth;
        const auto points = {onCircle (c, inner, a - half * 0.95f), onCircle (c, outer, a - half * 0.45f),
                             onCircle (c, outer, a + half * 0.45f), onCircle (c, inner, a + half * 0.95f)};
        for (const auto& point : points)
        {
            // Only the very first point opens the outline. Starting a sub-path for each tooth
            // would give eight loose shapes instead of one gear.
            if (!started)
                gear.startNewSubPath (point);
            else
                gear.lineTo (point);
            started = true;
        }
    }
    gear.closeSubPath();
    gear.addEllipse (juce::Rectangle<float> (d * 0.28f, d * 0.28f).withCentre (c));
    // With the even-odd rule the ellipse inside the outline becomes a hole, whichever way the two
    // are wound, and the background shows through it.
    gear.setUsingNonZeroWinding (false);

    g.setColour (frame == 1 ? p.accent : p.headerText.withAlpha (0.85f));
    g.fillPath (gear);
}

void drawMeter (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, float level)
{
    const auto s = style.scale;
    g.setColour (style.palette.meterBack);
    g.fillRoundedRectangle (area, 2.5f * s);

    const int segments = 30;
    const auto inner = area.reduced (3.0f * s);
    const auto gap = 1.5f * s;
    // Thirty segments have 29 gaps between them, so the stack fills the inner height exactly.
    const auto segmentHeight = (inner.getHeight() - gap * (float)(segments - 1)) / (float)segments;
    // Rounds to the nearest segment: level 0.5 lights 15, 0.01 lights none and 1 lights all 30. A
    // level above 1 looks the same as 1, since the loop ends at the last segment.
    const auto lit = juce::roundToInt (level * (float)segments);

    for (int i = 0; i < segments; ++i)
    {
        // The colour depends on the segment's lower edge, not on the level: segments 0 to 20 are
        // green, 21 to 26 amber and 27 to 29 red. Unlit ones keep their colour at low alpha, so
        // the scale stays visible.
        const auto fraction = (float)i / (float)segments;
        const auto colour = fraction < 0.70f   ? juce::Colour (0xff35d07f)
                            : fraction < 0.90f ? juce::Colour (0xffffc23d)
                                               : juce::Colour (0xffff4d4f);
        // Counts upwards from the bottom: segment 0 ends on the inner bottom edge, and segment i
        // sits i heights and i gaps higher.
        const auto y = inner.getBottom() - (float)(i + 1) * segmentHeight - (float)i * gap;
        g.setColour (i < lit ? colour : colour.withAlpha (0.13f));
        g.fillRoundedRectangle ({inner.getX(), y, inner.getWidth(), segmentHeight}, 0.8f * s);
    }
}

void drawClipLed (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, float glow)
{
    const auto s = style.scale;
    const auto off = juce::Colour (0xff4a1518);
    const auto on = juce::Colour (0xffff3b30);
    // The lamp is smaller than the area, and the rim of 1.5 scaled units around it is where the
    // glow shows.
    const auto body = area.reduced (1.5f * s);

    if (glow > 0.0f)
    {
        g.setColour (on.withAlpha (0.35f * glow));
        g.fillRoundedRectangle (area, 3.0f * s);
    }
    // glow blends from the dark to the bright red, so values between 0 and 1 can show a fading
    // lamp. The gloss on the upper part brightens with it, from alpha 0.10 to 0.45.
    g.setColour (off.interpolatedWith (on, glow));
    g.fillRoundedRectangle (body, 1.5f * s);
    g.setColour (juce::Colours::white.withAlpha (0.10f + 0.35f * glow));
    g.fillRoundedRectangle (body.withHeight (body.getHeight() * 0.4f).reduced (1.0f * s, 0.5f * s), 1.0f * s);
}

namespace
{
// Unscaled units, shared by the box drawing and by the layout sums in drawRoutingBranch and
// drawRouting, so that the boxes land where the widths were reserved.
constexpr float routingBoxWidth = 20.0f, routingBoxHeight = 16.0f, routingStep = 4.0f;

// One filter's numbered box of a routing picture, its left edge at x, centred on y.
void drawRoutingFilter (juce::Graphics& g, const Style& style, float x, float y, int number)
{
    const auto& p = style.palette;
    const auto s = style.scale;
    const juce::Rectangle<float> box (x, y - routingBoxHeight * s * 0.5f, routingBoxWidth * s,
                                      routingBoxHeight * s);
    // The plate fill hides the signal line behind the box, so the line has to be drawn earlier.
    g.setColour (p.plate);
    g.fillRoundedRectangle (box, 3.0f * s);
    g.setColour (p.insetText.withAlpha (0.8f));
    g.drawRoundedRectangle (box, 3.0f * s, 1.1f * s);
    g.setFont (style.fonts.get (true, 10.0f * s));
    g.drawText (juce::String (number), box, juce::Justification::centred, false);
}

// The signal's line across the picture: a dot where it comes in, an arrow where it leaves.
void drawRoutingLine (juce::Graphics& g, juce::Rectangle<float> area, float y, float s, juce::Colour colour,
                      float width)
{
    // The line keeps 9 scaled units from both sides of the area. The arrow's tip goes 1 unit
    // beyond the line's end, so the line doesn't blunt it.
    const auto inX = area.getX() + 9.0f * s, outX = area.getRight() - 9.0f * s;
    g.setColour (colour);
    g.drawLine (inX, y, outX, y, width);
    g.fillEllipse (juce::Rectangle<float> (5.0f * s, 5.0f * s).withCentre ({inX, y}));
    juce::Path arrow;
    arrow.addTriangle (outX + 1.0f * s, y, outX - 5.0f * s, y - 3.5f * s, outX - 5.0f * s, y + 3.5f * s);
    g.fillPath (arrow);
}

// The path beside the shaper: it leaves before it, runs below it past the filters there and
// joins after it.
void drawRoutingBranch (juce::Graphics& g, const Style& style, juce::Rectangle<float> shaper, float mainY,
                        float sideY, const juce::Array<int>& side, juce::Colour colour, float width)
{
    const auto s = style.scale;
    const auto boxW = routingBoxWidth * s, step = routingStep * s;
    // n boxes need n - 1 steps between them: two take 20 + 4 + 20 = 44 units. drawRouting computes
    // the same sum to size the shaper, so the two have to change together.
    const auto sideWidth = (float)side.size() * boxW + (float)juce::jmax (0, side.size() - 1) * step;
    // The branch leaves and joins half a step outside the shaper, in the middle of the gap to the
    // neighbouring box.
    const auto left = shaper.getX() - step * 0.5f, right = shaper.getRight() + step * 0.5f;
    juce::Path branch;
    branch.startNewSubPath (left, mainY);
    branch.lineTo (left, sideY);
    branch.lineTo (right, sideY);
    branch.lineTo (right, mainY);
    g.setColour (colour);
    g.strokePath (branch, juce::PathStrokeType (width));
    g.fillEllipse (juce::Rectangle<float> (4.0f * s, 4.0f * s).withCentre ({left, mainY}));
    g.fillEllipse (juce::Rectangle<float> (4.0f * s, 4.0f * s).withCentre ({right, mainY}));

    // Centres the side filters under the shaper. They come after the path so that their plates
    // cover it.
    auto sx = shaper.getCentreX() - sideWidth * 0.5f;
    for (auto f : side)
    {
        drawRoutingFilter (g, style, sx, sideY, f);
        sx += boxW + step;
    }
}
} // namespace

void drawRouting (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, int routing,
                  const juce::String& name)
{
    const auto& p = style.palette;
    const auto s = style.scale;

    // Places of filters 1, 2 and 3: 0 before the shaper, 1 after it, 2 beside it.
    static const int places[9][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 0, 0},
                                     {2, 1, 1}, {2, 0, 1}, {2, 0, 2}, {2, 2, 1}};
    // The clamp keeps the table access in range: a routing below 0 shows the first row, one above
    // 8 the last.
    const auto& place = places[juce::jlimit (0, 8, routing)];

    g.setColour (p.inset);
    g.fillRoundedRectangle (area, 5.0f * s);
    g.setColour (p.insetOutline);
    g.drawRoundedRectangle (area.reduced (0.5f * s), 5.0f * s, s);

    juce::Array<int> pre, post, side;
    // Sorts the filter numbers into three lists by place, in ascending order. Routing 7 is {2, 0,
    // 2}, which puts filter 2 before the shaper and filters 1 and 3 beside it.
    for (int f = 0; f < 3; ++f)
        (place[f] == 0 ? pre : place[f] == 1 ? post : side).add (f + 1);

    const auto boxW = routingBoxWidth * s, boxH = routingBoxHeight * s, step = routingStep * s;
    const auto mainY = area.getY() + area.getHeight() * 0.30f;
    const auto sideY = area.getY() + area.getHeight() * 0.60f;
    const auto sideWidth = (float)side.size() * boxW + (float)juce::jmax (0, side.size() - 1) * step;
    // The shaper widens when the filters beside it need room: two of them give 44 + 12 = 56 units,
    // while one gives 32 and leaves the minimum of 46.
    const auto shaperW = juce::jmax (46.0f * s, sideWidth + 12.0f * s);

    const auto row = [&] (int count) { return (float)count * (boxW + step); };
    // Must equal what x advances by below, or the picture is off centre. Routing 1 at scale 1 has
    // two filters before and one after: 48 + 46 + 24 + 8 = 126 units. The two extra steps are the
    // lead-in and the gap after the shaper.
    const auto total = row (pre.size()) + shaperW + row (post.size()) + 2.0f * step;
    auto x = area.getCentreX() - total * 0.5f;

    const auto lineColour = p.insetText.withAlpha (0.75f);
    const auto lineWidth = 1.4f * s;
    // Drawn across the whole picture first. The boxes and the shaper then cover it, and only the
    // stretches between them remain visible.
    drawRoutingLine (g, area, mainY, s, lineColour, lineWidth);

    x += step;
    for (auto f : pre)
    {
        drawRoutingFilter (g, style, x, mainY, f);
        x += boxW + step;
    }

    const juce::Rectangle<float> shaper (x, mainY - boxH * 0.5f - 1.0f * s, shaperW, boxH + 2.0f * s);
    // Without side filters the branch would be an empty loop, which would suggest a path that this
    // routing doesn't have.
    if (!side.isEmpty())
        drawRoutingBranch (g, style, shaper, mainY, sideY, side, lineColour, lineWidth);

    g.setColour (p.accent);
    g.fillRoundedRectangle (shaper, 3.0f * s);
    g.setColour (p.accentText);
    g.setFont (style.fonts.get (true, 9.0f * s, 0.06f));
    g.drawText ("SHAPER", shaper, juce::Justification::centred, false);
    x = shaper.getRight() + step;

    for (auto f : post)
    {
        drawRoutingFilter (g, style, x, mainY, f);
        x += boxW + step;
    }

    g.setColour (p.title);
    g.setFont (style.fonts.get (true, 11.5f * s, 0.02f));
    // The name gets a strip 20 scaled units high that ends 6 above the bottom edge.
    g.drawText (name, area.withTop (area.getBottom() - 26.0f * s).withTrimmedBottom (6.0f * s),
                juce::Justification::centred, false);
}

void drawReadoutField (juce::Graphics& g, const Style& style, juce::Rectangle<float> area, bool inHeader)
{
    const auto& p = style.palette;
    const auto s = style.scale;
    const auto corner = 3.5f * s;

    // In the header the field only darkens what is already painted there, so the band has to be
    // drawn first. Elsewhere it has its own fill from the palette.
    if (inHeader)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (area, corner);
        g.setColour (p.headerText.withAlpha (0.14f));
        g.drawRoundedRectangle (area.reduced (0.5f * s), corner, s);
        return;
    }

    g.setColour (p.readoutBack);
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // A thin dark line along the top makes the field look sunk. It is shortened by half the corner
    // radius at both ends to follow the rounded corners.
    g.fillRoundedRectangle (area.withHeight (1.5f * s).reduced (corner * 0.5f, 0.0f), 0.5f * s);
}

void drawSectionPlate (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                       const juce::String& title)
{
    const auto& p = style.palette;
    const auto s = style.scale;
    const auto corner = 6.0f * s;

    // The shadow comes first, because the plate has to cover its middle.
    softShadow (g, area, corner, 4.0f * s, p.shadow);
    g.setColour (p.plate);
    g.fillRoundedRectangle (area, corner);
    g.setColour (p.plateOutline);
    g.drawRoundedRectangle (area.reduced (0.5f * s), corner, s);

    g.setColour (p.accent);
    // The accent bar spans 9 to 20 units from the top and the title box 6 to 23. Both centre on
    // 14.5, so moving one means moving the other.
    g.fillRoundedRectangle ({area.getX() + 12.0f * s, area.getY() + 9.0f * s, 3.0f * s, 11.0f * s}, 1.0f * s);
    g.setColour (p.title);
    g.setFont (style.fonts.get (true, 12.0f * s, 0.12f));
    g.drawText (title,
                juce::Rectangle<float> (area.getX() + 21.0f * s, area.getY() + 6.0f * s,
                                        area.getWidth() - 30.0f * s, 17.0f * s),
                juce::Justification::centredLeft, false);

    // The rule ends 29 units below the plate's top, which is the height the title strip takes up.
    g.setColour (p.plateOutline.withMultipliedAlpha (0.7f));
    g.fillRect (juce::Rectangle<float> (area.getX() + 12.0f * s, area.getY() + 28.0f * s,
                                        area.getWidth() - 24.0f * s, s));
}

void drawHeaderBand (juce::Graphics& g, const Style& style, juce::Rectangle<float> band,
                     juce::Rectangle<float> logo, const juce::String& text, const juce::String& mark,
                     const juce::String& subtitle)
{
    const auto& p = style.palette;
    const auto s = style.scale;

    g.setGradientFill (juce::ColourGradient (p.header.brighter (0.08f), 0.0f, band.getY(), p.header, 0.0f,
                                             band.getBottom(), false));
    g.fillRect (band);
    g.setColour (p.accent);
    // The accent stripe takes the lowest 2 units of the band itself, so the band's height doesn't
    // grow.
    g.fillRect (band.withTop (band.getBottom() - 2.0f * s));

    // The text is measured so that the rest can follow it. For a width w, the mark starts at w + 7
    // units and ends at w + 29, and the subtitle starts at w + 30.
    const auto wordFont = style.fonts.get (true, 24.0f * s, 0.10f);
    const auto wordWidth = wordFont.getStringWidthFloat (text);
    g.setFont (wordFont);
    g.setColour (p.headerText);
    g.drawText (text, logo.withWidth (wordWidth + 4.0f * s), juce::Justification::centredLeft, false);

    const auto markArea = logo.withTrimmedLeft (wordWidth + 7.0f * s).withWidth (22.0f * s);
    g.setColour (p.accent);
    // Uses the word font that is still set, so mark and text match in size. Setting the subtitle's
    // font has to wait until after this call.
    g.drawText (mark, markArea, juce::Justification::centredLeft, false);

    g.setColour (p.headerText.withAlpha (0.55f));
    g.setFont (style.fonts.get (false, 9.5f * s, 0.22f));
    g.drawText (subtitle, logo.withTrimmedLeft (wordWidth + 30.0f * s), juce::Justification::centredLeft,
                false);
}

void drawCaption (juce::Graphics& g, const Style& style, juce::Rectangle<float> area,
                  const juce::String& text, juce::Justification justification)
{
    g.setColour (style.palette.caption);
    g.setFont (style.fonts.get (true, 10.0f * style.scale, 0.10f));
    g.drawText (text, area, justification, false);
}
} // namespace SkinArtwork
