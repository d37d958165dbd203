// Build-time tool: expands the product's skin layout for every size and theme,
// draws the strips and backgrounds at each size's own resolution, writes the
// GUI documents and packs each skin as a package signed with the build's key.

#include "content/Package.h"
#include "editor/WidgetFactory.h"
#include "skin/PackageSkin.h"
#include "skin/SkinElements.h"
#include "tools/PackageWriter.h"
#include "tools/skins/SkinArtwork.h"
#include "widgets/base/ImageStrip.h"

#include <functional>
#include <iostream>
#include <map>

namespace
{
using namespace SkinArtwork;

const char* const usage =
    "usage: skorvath_skin_tool --layout LAYOUT.xml --fonts FOLDER --key KEYFILE --out FOLDER\n"
    "                          [--preview FOLDER]\n";

// Each name serves three purposes: the file looked up in the fonts folder, the entry name in the
// package and the font name written into the document. Changing one use alone would leave the
// document asking for an entry that the package lacks.
const char* const regularFontEntry = "DejaVuSans.ttf";
const char* const boldFontEntry = "DejaVuSans-Bold.ttf";
const char* const documentEntry = "Skorvath.kelvragui";

// Returns 1 so that a caller can report and leave in one statement, "return fail (...)". That
// value passes through run and main and becomes the exit code of the process, which is what makes
// a build step stop.
int fail (const juce::String& message)
{
    std::cerr << "skorvath_skin_tool: " << message << std::endl;
    return 1;
}

// Eight digits with alpha first. The padding matters for colours of low alpha: ARGB 0x00ff8000
// prints as "ff8000" and only becomes "00ff8000" once padded, so the alpha digits keep their
// place.
juce::String hex (juce::Colour c)
{
    return juce::String::toHexString ((juce::int64)c.getARGB()).paddedLeft ('0', 8);
}

// The fallback applies only when the attribute is absent. An attribute whose text is not a number
// reads as 0.
float number (const juce::XmlElement& e, const char* name, float fallback = 0.0f)
{
    return (float)e.getDoubleAttribute (name, fallback);
}

// A strip is its frames stacked top to bottom, each drawn at the frame's own
// pixel size.
juce::Image makeStrip (int width, int height, int frames,
                       const std::function<void (juce::Graphics&, int)>& draw)
{
    // The image starts out fully transparent, so whatever a frame leaves unpainted lets the
    // background show through.
    juce::Image strip (juce::Image::ARGB, width, height * frames, true);
    juce::Graphics g (strip);
    for (int f = 0; f < frames; ++f)
    {
        // Restores clip and origin after each frame. setOrigin is relative to the current origin,
        // so without this the offsets would add up: frame 2 would land three frame heights down (0
        // + 1 + 2) instead of two.
        juce::Graphics::ScopedSaveState state (g);
        // The clip keeps antialiased edges and shadows out of the neighbouring frames. It has to
        // come before setOrigin, because its rectangle is given in strip coordinates; after the
        // move it would be shifted by f * height twice.
        g.reduceClipRegion (0, f * height, width, height);
        g.setOrigin (0, f * height);
        draw (g, f);
    }
    return strip;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Sizes in layout units, before scaling. The defaults apply to a knob whose style is not listed in
// the layout. A listed style replaces all three values, and an attribute it leaves out counts as
// 0, not as the default here.
struct KnobStyle
{
    int size = 64, readoutW = 80, readoutH = 18;
};

/** One size and theme of the skin, being built. */
class SkinBuild
{
public:
    // Layout, theme and fonts are kept by reference and must outlive this object. style refers to
    // the palette and fonts members and copies scale, so those three have to be declared, and thus
    // initialised, before it. Moving a SkinBuild would leave style pointing at the palette of the
    // old object. A size without a scale attribute gets 1.
    SkinBuild (const juce::XmlElement& layoutRoot, const juce::XmlElement& themeElement,
               const juce::XmlElement& sizeElement, const Fonts& f)
        : layout (layoutRoot)
        , theme (themeElement)
        , sizeName (sizeElement.getStringAttribute ("name"))
        , palette (Palette::fromXml (themeElement))
        , fonts (f)
        , scale (number (sizeElement, "scale", 1.0f))
        , style{palette, fonts, scale}
    {
        // Styles is optional. Without it the map stays empty and buildKnob works with the defaults
        // of KnobStyle.
        if (auto* styles = layout.getChildByName ("Styles"))
            for (auto* k : styles->getChildWithTagNameIterator ("Knob"))
                knobStyles[k->getStringAttribute ("style")] = {k->getIntAttribute ("size"),
                                                               k->getIntAttribute ("readoutW"),
                                                               k->getIntAttribute ("readoutH")};
    }

    int px (float v) const { return juce::roundToInt (v * scale); }
    // Position and extent are rounded separately, so items of equal layout size get equal pixel
    // sizes wherever they sit, which shared strips need. The price is that edges can differ by a
    // pixel: at scale 1.3, x 2 and w 2 give 3 + 3 = 6 as the right edge, while px (4) is 5.
    juce::Rectangle<int> scaled (juce::Rectangle<float> r) const
    {
        return {px (r.getX()), px (r.getY()), px (r.getWidth()), px (r.getHeight())};
    }

    juce::Rectangle<float> rectOf (const juce::XmlElement& e) const
    {
        return {number (e, "x"), number (e, "y"), number (e, "w"), number (e, "h")};
    }

    /** Builds every strip, the background, the document and the mock-up. */
    void build()
    {
        // The root size comes first because both images, the gradient and the root panel use it.
        // From here on the background and the document grow side by side: each section paints its
        // fixed parts into one and adds its widgets to the other.
        rootWidth = px (number (layout, "width"));
        rootHeight = px (number (layout, "height"));
        background = juce::Image (juce::Image::ARGB, rootWidth, rootHeight, true);
        mockup = juce::Image (juce::Image::ARGB, rootWidth, rootHeight, true);

        juce::Graphics bg (background);
        bg.setGradientFill (juce::ColourGradient (palette.window, 0.0f, 0.0f, palette.windowLow, 0.0f,
                                                  (float)rootHeight, false));
        bg.fillAll();

        document = std::make_unique<juce::XmlElement> ("PluginEditor");
        document->setAttribute ("gui_ver", juce::String::toHexString (SkinElements::getGuiVersion()));
        document->setAttribute ("application", layout.getStringAttribute ("application"));
        document->setAttribute ("id", documentId().toDashedString());

        auto* root = document->createNewChildElement ("Panel");
        root->setAttribute ("name", "Skorvath");
        root->setAttribute ("x", 0);
        root->setAttribute ("y", 0);
        root->setAttribute ("w", rootWidth);
        root->setAttribute ("h", rootHeight);
        root->setAttribute ("background", "background.png");
        auto* rootControls = root->createNewChildElement ("controls");

        for (auto* section : layout.getChildWithTagNameIterator ("Section"))
            buildSection (bg, *section, *rootControls);

        // addImage encodes the pixels at the moment of the call, so this has to wait until every
        // section has painted into the background.
        addImage ("background.png", background);

        // The mock-up needs the finished background beneath it, which is why the item builders
        // only record their drawing. The recorded steps run in the order they were added, so later
        // items cover earlier ones where they overlap.
        juce::Graphics mg (mockup);
        mg.drawImageAt (background, 0, 0);
        for (auto& draw : mockupDrawing)
            draw (mg);
    }

    // Needs build() to have run, since the document does not exist before that. The images are
    // moved out, so a second call would return only the document and the fonts. The strips, the
    // mock-up and the root size stay usable afterwards, and run still reads the width.
    std::vector<PackageWriter::Entry> takeEntries (const juce::MemoryBlock& regularFont,
                                                   const juce::MemoryBlock& boldFont)
    {
        std::vector<PackageWriter::Entry> all;
        const auto text = document->toString();
        all.push_back ({documentEntry, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())});
        all.push_back ({regularFontEntry, regularFont});
        all.push_back ({boldFontEntry, boldFont});
        for (auto& e : entries)
            all.push_back (std::move (e));
        entries.clear();
        return all;
    }

    const juce::Image& getMockup() const noexcept { return mockup; }
    int getRootWidth() const noexcept { return rootWidth; }

    /** The strips drawn, by entry name, for the contact sheet. */
    std::vector<std::pair<juce::String, juce::Image>> strips;

private:
    // An MD5 checksum has 16 bytes, exactly the size of a Uuid. The id depends only on the
    // application, theme and size names: renaming one of them gives a new id, while changing
    // colours, scale or positions keeps the old one.
    juce::Uuid documentId() const
    {
        // Stable per size and theme, so a rebuild makes the same document.
        juce::MD5 md5 ((layout.getStringAttribute ("application") + "|" + theme.getStringAttribute ("name") +
                        "|" + sizeName)
                           .toUTF8());
        return juce::Uuid (md5.getChecksumDataArray());
    }

    // The first image under a name wins and a later one is dropped. The background is left out of
    // strips because the contact sheet takes a frame count from each name, and "background.png"
    // carries none.
    void addImage (const juce::String& name, const juce::Image& image)
    {
        if (names.contains (name))
            return;
        names.add (name);
        entries.push_back ({name, encodePng (image)});
        if (name != "background.png")
            strips.emplace_back (name, image);
    }

    /** The strip of a kind, drawn once per skin. */
    juce::String strip (const juce::String& name, int frames, int w, int h,
                        const std::function<void (juce::Graphics&, int)>& draw)
    {
        // The frame count becomes part of the name, as in "meter_65.png", and contactSheet reads
        // it back from there. The name is also the only cache key: a second call with the same
        // name and count returns the first strip and ignores its own w, h and draw. Items that
        // share a strip must therefore agree in pixel size and look.
        const auto entry = name + "_" + juce::String (frames) + ".png";
        if (!names.contains (entry))
            addImage (entry, makeStrip (w, h, frames, draw));
        return entry;
    }

    // The position is in pixels relative to the section's panel, not to the whole background. The
    // element is added as the last child of controls, which buildName relies on.
    juce::XmlElement* widget (juce::XmlElement& controls, const char* type, const juce::String& name,
                              juce::Point<int> position)
    {
        auto* e = controls.createNewChildElement (type);
        e->setAttribute ("name", name);
        e->setAttribute ("x", position.x);
        e->setAttribute ("y", position.y);
        return e;
    }

    // The height is kept to one decimal instead of being rounded to whole pixels like the
    // rectangles: 11 at scale 1.5 is written as "16.5". mockText scales the same way, so the
    // mock-up text matches closely.
    void addFont (juce::XmlElement& e, bool bold, float height)
    {
        auto* font = e.createNewChildElement ("font");
        font->setAttribute ("name", bold ? boldFontEntry : regularFontEntry);
        font->setAttribute ("height", juce::String (height * scale, 1));
    }

    // The units are mixed: area is already in pixels and relative to the panel, while fontHeight
    // is in layout units and is scaled by addFont. Passing a scaled height would scale it twice.
    void textWidget (juce::XmlElement& controls, const char* type, const juce::String& name,
                     const juce::String& param, juce::Rectangle<int> area, juce::Colour text, bool bold,
                     float fontHeight)
    {
        auto* e = widget (controls, type, name, area.getPosition());
        e->setAttribute ("w", area.getWidth());
        e->setAttribute ("h", area.getHeight());
        e->setAttribute ("param", param);
        e->setAttribute ("justification", "centred");
        e->setAttribute ("txtCol", hex (text));
        e->setAttribute ("bkgCol", "00000000");
        e->setAttribute ("shadow", "");
        addFont (*e, bold, fontHeight);
    }

    // The rectangle is in pixels on the whole background. The step keeps copies of its arguments
    // but reaches fonts and scale through this object, so it has to run while the object is alive
    // and in place, as it does at the end of build().
    void mockText (juce::Rectangle<int> absolute, const juce::String& text, juce::Colour colour, bool bold,
                   float height)
    {
        mockupDrawing.push_back (
            [=] (juce::Graphics& g)
            {
                g.setColour (colour);
                g.setFont (fonts.get (bold, height * scale));
                g.drawText (text, absolute, juce::Justification::centred, false);
            });
    }

    // The step copies the image handle, so it does not depend on the caller's reference. The frame
    // is cut out by its offset: in a strip of 101 frames, each 64 pixels high, frame 50 starts at
    // y = 3200. The frame index is used as given, so preview values in the layout must stay within
    // the strip.
    void mockFrame (const juce::Image& strip, int frames, juce::Point<int> absolute, int frame)
    {
        mockupDrawing.push_back (
            [=] (juce::Graphics& g)
            {
                const auto h = strip.getHeight() / frames;
                g.drawImage (strip, absolute.x, absolute.y, strip.getWidth(), h, 0, frame * h,
                             strip.getWidth(), h);
            });
    }

    // The reference points into the strips vector and is valid only until another strip is added.
    // Callers pass it straight to mockFrame, which copies the image. An unknown name yields a null
    // image that lives as long as the program.
    const juce::Image& entriesImage (const juce::String& name) const
    {
        for (const auto& s : strips)
            if (s.first == name)
                return s.second;
        static const juce::Image none;
        return none;
    }

    void buildSection (juce::Graphics& bg, const juce::XmlElement& section, juce::XmlElement& rootControls)
    {
        const auto area = rectOf (section);
        // This rounded corner is both the panel's position and what buildItem subtracts from each
        // item. Panel position plus widget position therefore gives back the exact pixel where the
        // background artwork was painted.
        const auto origin = scaled (area).getPosition();
        const auto isBand = section.getStringAttribute ("kind") == "band";

        if (isBand)
        {
            const auto* logo = section.getChildByName ("Logo");
            // The logo's rectangle is relative to its section, so it is moved into layout
            // coordinates before scaling. A band without a Logo still gets its header drawn, with
            // an empty logo area and empty texts.
            const auto logoArea =
                logo != nullptr ? rectOf (*logo) + area.getPosition() : juce::Rectangle<float>();
            drawHeaderBand (bg, style, scaled (area).toFloat(), scaled (logoArea).toFloat(),
                            logo != nullptr ? logo->getStringAttribute ("text") : "",
                            logo != nullptr ? logo->getStringAttribute ("mark") : "",
                            logo != nullptr ? logo->getStringAttribute ("subtitle") : "");
        }
        else
        {
            drawSectionPlate (bg, style, scaled (area).toFloat(), section.getStringAttribute ("title"));
        }

        auto* panel = rootControls.createNewChildElement ("Panel");
        panel->setAttribute ("name", section.getStringAttribute ("name"));
        panel->setAttribute ("x", origin.x);
        panel->setAttribute ("y", origin.y);
        panel->setAttribute ("w", px (area.getWidth()));
        panel->setAttribute ("h", px (area.getHeight()));
        // Said outright: the look-and-feel's frame background is not ours to rely on.
        panel->setAttribute ("bkgCol", "00000000");
        auto& controls = *panel->createNewChildElement ("controls");

        // This visits every child, including the Logo handled above; buildItem has no branch for
        // that tag and passes over it.
        for (auto* item : section.getChildIterator())
            buildItem (bg, *item, area.getPosition(), origin, controls, isBand);
    }

    // Where an item of the layout goes: its own rectangle, on the whole background and within
    // its section's panel.
    struct ItemPlace
    {
        // A reference, so a place is valid only while the layout is alive. It is made for one item
        // and used within that single buildItem call.
        const juce::XmlElement& item;
        juce::String name, param;
        // In layout units and relative to the section.
        juce::Rectangle<float> local;
        // Both are in pixels and equal in size. absolute is for painting on the background and the
        // mock-up, relative for the widget attributes in the document.
        juce::Rectangle<int> absolute, relative;
        // The state shown in the mock-up; it does not reach the document. Its meaning depends on
        // the item: a value 0..1 for knobs, meters, leds and toggles, but a frame index for
        // selectors and routings.
        float preview;
        juce::Point<float> sectionOrigin;
        juce::Point<int> origin;
        bool inHeader;
    };

    void buildItem (juce::Graphics& bg, const juce::XmlElement& item, juce::Point<float> sectionOrigin,
                    juce::Point<int> origin, juce::XmlElement& controls, bool inHeader)
    {
        const auto kind = item.getTagName();
        const auto local = rectOf (item);
        // The offsets are added before scaling so that rounding happens once. At scale 1.3, a
        // section at 1 with an item at 1 gives px (2) = 3, whereas rounding each part first would
        // give 1 + 1 = 2.
        const auto absolute = scaled (local + sectionOrigin);
        const ItemPlace at{item,
                           item.getStringAttribute ("name"),
                           item.getStringAttribute ("param"),
                           local,
                           absolute,
                           absolute - origin,
                           number (item, "preview"),
                           sectionOrigin,
                           origin,
                           inHeader};

        // The tag name decides the builder. A tag without a branch here adds nothing and raises no
        // error, so a misspelt item is simply absent from the skin.
        if (kind == "Knob")
            buildKnob (bg, controls, at);
        else if (kind == "Selector")
            buildSelector (bg, controls, at);
        else if (kind == "Routing")
            buildRouting (bg, controls, at);
        else if (kind == "Toggle")
            buildToggle (bg, controls, at);
        else if (kind == "Button")
            buildButton (bg, controls, at);
        else if (kind == "Name")
            buildName (bg, controls, at);
        else if (kind == "Settings")
            buildSettings (bg, controls, at);
        else if (kind == "Meter")
            buildMeter (bg, controls, at);
        else if (kind == "Led")
            buildLed (bg, controls, at);
        else if (kind == "Caption")
            buildCaption (bg, controls, at);
    }

    void buildKnob (juce::Graphics& bg, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& item = at.item;
        const auto& name = at.name;
        const auto& param = at.param;
        const auto& preview = at.preview;
        const auto sectionOrigin = at.sectionOrigin;
        const auto origin = at.origin;
        // Looking up a style that the layout does not list adds it to the map with the default
        // sizes.
        const auto knobStyle = knobStyles[item.getStringAttribute ("style")];
        const auto size = px ((float)knobStyle.size);
        const auto cx = number (item, "cx");
        // A knob is placed by its centre cx and its top y. With the section at x 10, cx 50, size
        // 64 and scale 1.5, the centre is at px (60) = 90 and the size is 96, so the left edge is
        // 90 - 48 = 42.
        const auto knobTopLeft = juce::Point<int> (px (sectionOrigin.x + cx) - size / 2,
                                                   px (sectionOrigin.y + number (item, "y")));

        // 101 frames, not 100, so that both ends have a frame of their own: f / 100 runs from 0 to
        // 1 in steps of one hundredth, and frame 50 is exactly the middle.
        const auto entry = strip ("knob_" + item.getStringAttribute ("style"), 101, size, size,
                                  [this, size] (juce::Graphics& g, int f)
                                  { drawKnob (g, style, (float)size, (float)f / 100.0f); });
        auto* knob = widget (controls, "ImgKnob", name, knobTopLeft - origin);
        knob->setAttribute ("img", entry);
        knob->setAttribute ("param", param);
        // The ticks belong to the background because they do not turn with the value. Their centre
        // is taken from the knob's rounded pixel square rather than from cx, so they line up with
        // the frame even where rounding has shifted it.
        drawKnobTicks (bg, style,
                       juce::Rectangle<int> (knobTopLeft.x, knobTopLeft.y, size, size).getCentre().toFloat(),
                       (float)size);
        mockFrame (entriesImage (entry), 101, knobTopLeft, juce::roundToInt (preview * 100.0f));

        // 120 units wide and centred on cx. It starts 18 units above the knob and is 14 high,
        // which leaves a gap of 4.
        const juce::Rectangle<float> captionArea (
            sectionOrigin.x + cx - 60.0f, sectionOrigin.y + number (item, "y") - 18.0f, 120.0f, 14.0f);
        drawCaption (bg, style, scaled (captionArea).toFloat(), item.getStringAttribute ("caption"),
                     juce::Justification::centred);

        // Centred on cx like the knob, 6 units below its lower edge. The field is painted into the
        // background, and the text widget placed over it has a transparent background so that the
        // field stays visible.
        const juce::Rectangle<float> readout (sectionOrigin.x + cx - (float)knobStyle.readoutW * 0.5f,
                                              sectionOrigin.y + number (item, "y") + (float)knobStyle.size +
                                                  6.0f,
                                              (float)knobStyle.readoutW, (float)knobStyle.readoutH);
        const auto readoutArea = scaled (readout);
        drawReadoutField (bg, style, readoutArea.toFloat(), false);
        // The readout is named after its knob: "DriveKnob" gives "DriveValue". A name without
        // "Knob" is kept whole, so "Drive" gives the same result. Both widgets carry the same
        // param.
        textWidget (controls, "TextDisplay", name.upToLastOccurrenceOf ("Knob", false, false) + "Value",
                    param, readoutArea - origin, palette.readoutText, false, 11.0f);
        mockText (readoutArea, item.getStringAttribute ("sample"), palette.readoutText, false, 11.0f);
    }

    void buildSelector (juce::Graphics& bg, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& item = at.item;
        const auto& name = at.name;
        const auto& param = at.param;
        const auto& local = at.local;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto& preview = at.preview;
        const auto sectionOrigin = at.sectionOrigin;
        // The number of items is also the number of frames, with frame f showing item f lit. The
        // item texts are not part of the strip's name, so selectors that share a strip attribute
        // and an item count must also have the same texts.
        const auto items = juce::StringArray::fromTokens (item.getStringAttribute ("items"), ";", "");
        const auto entry =
            strip (item.getStringAttribute ("strip"), items.size(), absolute.getWidth(), absolute.getHeight(),
                   [this, items, absolute] (juce::Graphics& g, int f)
                   { drawSelector (g, style, absolute.withZeroOrigin().toFloat(), items, f); });
        auto* e = widget (controls, "ImgSwitch", name, relative.getPosition());
        e->setAttribute ("img", entry);
        e->setAttribute ("style", "Horizontal");
        // The switch gives its end values half as much track as the others; half a segment
        // outside the value range at each end makes every drawn segment select its own item.
        const auto half = juce::roundToInt ((float)absolute.getWidth() / (2.0f * (float)items.size()));
        // For example, 180 pixels and 3 items give a half of 180 / 6 = 30 at each end. The 120
        // pixels between are split 30, 60, 30, and with the borders added each item answers to 60
        // pixels, the width of its drawn segment.
        e->setAttribute ("border", juce::String (half) + ";" + juce::String (half));
        e->setAttribute ("param", param);
        mockFrame (entriesImage (entry), items.size(), absolute.getPosition(), (int)preview);

        // The caption is optional here, unlike a knob's. It is painted into the background above
        // the selector, aligned with its left edge.
        if (item.hasAttribute ("caption"))
            drawCaption (bg, style,
                         scaled ({local.getX() + sectionOrigin.x, local.getY() + sectionOrigin.y - 18.0f,
                                  local.getWidth(), 14.0f})
                             .toFloat(),
                         item.getStringAttribute ("caption"), juce::Justification::centredLeft);
    }

    void buildRouting (juce::Graphics&, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& name = at.name;
        const auto& param = at.param;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto& preview = at.preview;
        // The position in this list is the routing number: index f goes to drawRouting together
        // with the name at f. Reordering the names alone would put them under the wrong diagrams.
        static const juce::StringArray routings{"All PRE",           "2-PRE / 1-POST", "1-PRE / 2-POST",
                                                "All POST",          "1-SIDE / 2-PRE", "1-SIDE / 2-POST",
                                                "SIDE / PRE / POST", "2-SIDE / 1-PRE", "2-SIDE / 1-POST"};
        const auto entry =
            strip ("routing", routings.size(), absolute.getWidth(), absolute.getHeight(),
                   [this, absolute] (juce::Graphics& g, int f)
                   { drawRouting (g, style, absolute.withZeroOrigin().toFloat(), f, routings[f]); });
        auto* e = widget (controls, "EnumDisplay", name, relative.getPosition());
        e->setAttribute ("img", entry);
        e->setAttribute ("mode", "ComboBox");
        e->setAttribute ("tilesInRow", 3);
        e->setAttribute ("param", param);
        mockFrame (entriesImage (entry), routings.size(), absolute.getPosition(), (int)preview);
    }

    void buildToggle (juce::Graphics&, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& item = at.item;
        const auto& name = at.name;
        const auto& param = at.param;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto& preview = at.preview;
        const auto text = item.getStringAttribute ("text");
        // The strip is named after the toggle itself because its text is part of the artwork.
        // Names that differ only in case would share one strip.
        const auto entry = strip (name.toLowerCase(), 4, absolute.getWidth(), absolute.getHeight(),
                                  [this, text, absolute] (juce::Graphics& g, int f)
                                  { drawToggle (g, style, absolute.withZeroOrigin().toFloat(), text, f); });
        auto* e = widget (controls, "ImgButton", name, relative.getPosition());
        e->setAttribute ("img", entry);
        e->setAttribute ("toggle", 1);
        e->setAttribute ("param", param);
        // Frames 0 and 2 are the released looks for off and on; the pressed looks, 1 and 3, do not
        // appear in the mock-up.
        mockFrame (entriesImage (entry), 4, absolute.getPosition(), preview > 0.5f ? 2 : 0);
    }

    void buildButton (juce::Graphics&, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& item = at.item;
        const auto& name = at.name;
        const auto& param = at.param;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto icon = item.getStringAttribute ("icon");
        // Named by icon, so buttons with the same icon share a strip and must have the same pixel
        // size.
        const auto entry = strip ("button_" + icon, 2, absolute.getWidth(), absolute.getHeight(),
                                  [this, icon, absolute] (juce::Graphics& g, int f) {
                                      drawIconButton (g, style, absolute.withZeroOrigin().toFloat(), icon, f);
                                  });
        auto* e = widget (controls, "ImgButton", name, relative.getPosition());
        e->setAttribute ("img", entry);
        e->setAttribute ("param", param);
        mockFrame (entriesImage (entry), 2, absolute.getPosition(), 0);
    }

    void buildName (juce::Graphics& bg, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& item = at.item;
        const auto& name = at.name;
        const auto& param = at.param;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto inHeader = at.inHeader;
        drawReadoutField (bg, style, absolute.toFloat(), inHeader);
        textWidget (controls, "PresetNameDisplay", name, param, relative, palette.headerText, true, 13.0f);
        // textWidget returns nothing, so its element is fetched as the last child of controls.
        // Nothing may be added to controls between the two calls, or the placeholder would end up
        // on another widget.
        controls.getChildElement (controls.getNumChildElements() - 1)
            ->setAttribute ("placeholder", "No preset");
        mockText (absolute, item.getStringAttribute ("sample"), palette.headerText, true, 13.0f);
    }

    void buildSettings (juce::Graphics&, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& name = at.name;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto entry = strip ("settings", 2, absolute.getWidth(), absolute.getHeight(),
                                  [this, absolute] (juce::Graphics& g, int f)
                                  { drawSettings (g, style, absolute.withZeroOrigin().toFloat(), f); });
        widget (controls, "ImgAnim", name, relative.getPosition())->setAttribute ("img", entry);
        mockFrame (entriesImage (entry), 2, absolute.getPosition(), 0);
    }

    void buildMeter (juce::Graphics&, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& name = at.name;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto& preview = at.preview;
        // 65 frames give 64 equal steps with both an empty and a full meter: f / 64 reaches 0 and
        // 1. A preview of 0.75 picks frame 48. All meters of a skin share this strip, so they must
        // have the same size.
        const auto entry =
            strip ("meter", 65, absolute.getWidth(), absolute.getHeight(),
                   [this, absolute] (juce::Graphics& g, int f)
                   { drawMeter (g, style, absolute.withZeroOrigin().toFloat(), (float)f / 64.0f); });
        widget (controls, "ImgAnim", name, relative.getPosition())->setAttribute ("img", entry);
        mockFrame (entriesImage (entry), 65, absolute.getPosition(), juce::roundToInt (preview * 64.0f));
    }

    void buildLed (juce::Graphics&, juce::XmlElement& controls, const ItemPlace& at)
    {
        const auto& name = at.name;
        const auto& absolute = at.absolute;
        const auto& relative = at.relative;
        const auto& preview = at.preview;
        // 16 frames spread the glow over f / 15, so frame 0 is dark and frame 15 is at full glow.
        const auto entry =
            strip ("clip", 16, absolute.getWidth(), absolute.getHeight(),
                   [this, absolute] (juce::Graphics& g, int f)
                   { drawClipLed (g, style, absolute.withZeroOrigin().toFloat(), (float)f / 15.0f); });
        widget (controls, "ImgAnim", name, relative.getPosition())->setAttribute ("img", entry);
        mockFrame (entriesImage (entry), 16, absolute.getPosition(), juce::roundToInt (preview * 15.0f));
    }

    // A caption exists only as pixels in the background. It gets no element in the document, so
    // nothing can change it at run time.
    void buildCaption (juce::Graphics& bg, juce::XmlElement&, const ItemPlace& at)
    {
        const auto& item = at.item;
        const auto& absolute = at.absolute;
        const auto justification = item.getStringAttribute ("align") == "left"
                                       ? juce::Justification::centredLeft
                                       : juce::Justification::centred;
        drawCaption (bg, style, absolute.toFloat(), item.getStringAttribute ("text"), justification);
    }

    const juce::XmlElement& layout;
    const juce::XmlElement& theme;
    juce::String sizeName;
    Palette palette;
    const Fonts& fonts;
    float scale;
    Style style;
    std::map<juce::String, KnobStyle> knobStyles;

    int rootWidth = 0, rootHeight = 0;
    juce::Image background, mockup;
    std::unique_ptr<juce::XmlElement> document;
    std::vector<PackageWriter::Entry> entries;
    // Names already in use, checked by strip before drawing and by addImage before encoding.
    juce::StringArray names;
    // Filled while the sections are built and played back once the background is complete.
    std::vector<std::function<void (juce::Graphics&)>> mockupDrawing;
};

/** A sheet of every strip with a few of its frames side by side. */
juce::Image contactSheet (const SkinBuild& build, juce::Colour backgroundColour, const Fonts& fonts)
{
    // Works in two passes, one to measure and one to draw. Both add label, frame height and gap
    // per strip; a change to the spacing in only one of them would cut off the sheet or leave it
    // too long.
    const int samples = 6, gap = 12, label = 18;
    int width = 0, height = gap;
    for (const auto& s : build.strips)
    {
        const auto frames = ImageStrip::getNumFramesFromFileName (s.first);
        const auto h = s.second.getHeight() / frames;
        // Each sample takes its width plus a gap, with one more gap at the left. A knob strip 80
        // pixels wide needs 6 * (80 + 12) + 12 = 564, and the widest row sets the width of the
        // sheet.
        width = juce::jmax (width, juce::jmin (samples, frames) * (s.second.getWidth() + gap) + gap);
        height += label + h + gap;
    }

    juce::Image sheet (juce::Image::ARGB, juce::jmax (width, 300), height, true);
    juce::Graphics g (sheet);
    g.fillAll (backgroundColour);
    int y = gap;
    for (const auto& s : build.strips)
    {
        const auto frames = ImageStrip::getNumFramesFromFileName (s.first);
        const auto w = s.second.getWidth();
        const auto h = s.second.getHeight() / frames;
        g.setColour (backgroundColour.contrasting (0.8f));
        g.setFont (fonts.get (true, 12.0f));
        g.drawText (s.first, gap, y, 400, label, juce::Justification::centredLeft);
        y += label;
        const auto count = juce::jmin (samples, frames);
        for (int i = 0; i < count; ++i)
        {
            // Spreads the samples evenly and includes the first and last frames. With 101 frames
            // and 6 samples this picks 0, 20, 40, 60, 80 and 100. A strip with fewer frames shows
            // them all, and the test for a single one avoids dividing by zero.
            const auto frame =
                count == 1 ? 0 : juce::roundToInt ((float)i * (float)(frames - 1) / (float)(count - 1));
            g.drawImage (s.second, gap + i * (w + gap), y, w, h, 0, frame * h, w, h);
        }
        y += h + gap;
    }
    return sheet;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old picture has to go first; otherwise
    // the new data would follow the old and viewers would still show the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::File argumentFile (const juce::StringPairArray& options, const char* name)
{
    // Relative paths start at the working directory, while an absolute path is taken as it is. An
    // option that was not given reads as an empty path, so run checks for the key before calling
    // this.
    return juce::File::getCurrentWorkingDirectory().getChildFile (options[name]);
}

int run (const juce::StringArray& args)
{
    juce::StringPairArray options;
    // Options come as pairs of name and value, and a repeated option keeps its last value. A name
    // without a value at the end is not seen by this loop: with 7 arguments it stops after the
    // third pair, and the test for an odd count below reports it.
    for (int i = 0; i + 1 < args.size(); i += 2)
    {
        if (!args[i].startsWith ("--"))
            return fail (juce::String ("unexpected argument ") + args[i] + "\n" + usage);
        options.set (args[i].substring (2), args[i + 1]);
    }
    if (args.size() % 2 != 0 || !options.containsKey ("layout") || !options.containsKey ("fonts") ||
        !options.containsKey ("key") || !options.containsKey ("out"))
        return fail (usage);

    // A missing file and malformed XML both give null, so they share one message with a wrong root
    // element.
    auto layout = juce::parseXML (argumentFile (options, "layout"));
    if (layout == nullptr || !layout->hasTagName ("SkinLayout"))
        return fail ("the layout is not a SkinLayout document");

    // The key and the fonts are read before any drawing, so a wrong path ends the run before a
    // package is written.
    PackageWriter::KeyPair keys;
    if (auto loaded = PackageWriter::loadKeyPair (argumentFile (options, "key"), keys); loaded.failed())
        return fail (loaded.getErrorMessage());

    const auto fontFolder = argumentFile (options, "fonts");
    juce::MemoryBlock regular, bold;
    if (!fontFolder.getChildFile (regularFontEntry).loadFileAsData (regular) ||
        !fontFolder.getChildFile (boldFontEntry).loadFileAsData (bold))
        return fail ("the fonts are missing in " + fontFolder.getFullPathName());

    // Made from the same bytes that go into each package, so the text in the artwork and the live
    // text in the editor use the same font, whether or not it is installed on the build machine.
    Fonts fonts{juce::Typeface::createSystemTypefaceFor (regular.getData(), regular.getSize()),
                juce::Typeface::createSystemTypefaceFor (bold.getData(), bold.getSize())};

    const auto out = argumentFile (options, "out");
    const auto previews = options.containsKey ("preview") ? argumentFile (options, "preview") : juce::File();

    for (auto* theme : layout->getChildWithTagNameIterator ("Theme"))
    {
        const auto folder = theme->getStringAttribute ("folder");
        // A folder of "." puts the packages directly into the output folder. Package files are
        // named by size alone, so two themes need different folders or the later one would replace
        // the earlier.
        const auto themeFolder = folder == "." ? out : out.getChildFile (folder);
        themeFolder.createDirectory();

        for (auto* size : layout->getChildWithTagNameIterator ("Size"))
        {
            // Every pair of theme and size starts from a fresh builder, because strips are cached
            // by name without size or colours. Two themes and three sizes give six packages.
            SkinBuild build (*layout, *theme, *size, fonts);
            build.build();

            const auto stem = theme->getStringAttribute ("name") + "-" + size->getStringAttribute ("name");
            if (previews != juce::File())
            {
                writePng (build.getMockup(), previews.getChildFile (stem + "-mockup.png"));
                // The sheet uses the theme's plate colour, so the transparent parts of the strips
                // are seen against the colour of the section plates.
                writePng (contactSheet (build, Palette::fromXml (*theme).plate, fonts),
                          previews.getChildFile (stem + "-strips.png"));
            }

            const auto target =
                themeFolder.getChildFile (size->getStringAttribute ("name") + PackageSkin::packageExtension);
            // The first failure ends the whole run. Packages finished before that stay on disk.
            if (auto packed =
                    PackageWriter::pack (target, build.takeEntries (regular, bold), keys.privateKey);
                packed.failed())
                return fail ("cannot write " + target.getFullPathName() + ": " + packed.getErrorMessage());

            // Read back with the same reader the plug-in uses.
            PackageSkin check (target, nullptr, keys.publicKey.toString());
            const auto root = WidgetFactory::createRootComponent (check, {});
            // The width is compared in pixels with what build() worked out, so a package that
            // loads but yields a root panel of another size also fails the run.
            if (root == nullptr || root->getWidth() != build.getRootWidth())
                return fail (target.getFullPathName() + " does not build its root panel");
        }
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Has to exist before the first image, typeface or component is made and to outlive them all.
    // Everything of that kind lives inside run, which returns before this object is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
