/*
 * Checks a TextDisplay from its element's attributes to its painted pixels: layout, texts,
 * colours, fonts and the text of a bound parameter. The fixture builds displays on a skin with one
 * added font and gives them its own look-and-feel. Painting is judged without a window, by
 * rendering into an image and counting pixels near a colour in parts of it. Parameter changes
 * arrive through the message loop, so tests run it before they expect new text.
 */
#include "WidgetTestSupport.h"

#include "SkorvathBinaryData.h"
#include "widgets/containers/LabelContainer.h"
#include "widgets/displays/TextDisplay.h"

using namespace WidgetTest;

namespace
{
class TextDisplays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skin is built here and not in its declaration because the usual entries first need a
        // font added. Digits.ttf holds a face other than the default one, so the font test can
        // tell the two apart.
        auto entries = widgetSkinEntries();
        entries.push_back (
            {"Digits.ttf", juce::MemoryBlock (SkorvathBinaryData::DejaVuSansBold_ttf,
                                              (size_t)SkorvathBinaryData::DejaVuSansBold_ttfSize)});
        skin = packages.skin ("Texts", entries, &plugin.manager());
    }

    std::unique_ptr<TextDisplay> display (const juce::ValueTree& e)
    {
        auto d = std::make_unique<TextDisplay> (e, *skin);
        // The display refers to the look-and-feel without owning it, so lookAndFeel must outlive
        // it; the tests take it off again before their displays go.
        d->setLookAndFeel (&lookAndFeel);
        return d;
    }

    std::unique_ptr<TextDisplay> display (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        return display (element ("TextDisplay", attributes));
    }

    // The image is first filled with a known colour, which remains wherever the display paints
    // nothing; that is how missing boxes and rounded corners are recognised.
    juce::Image render (TextDisplay& d, juce::Colour under = juce::Colour (0xffffffff))
    {
        juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (under);
        d.paintEntireComponent (g, false);
        return image;
    }

    // Pixels of the area within a few steps of the colour.
    static int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // All three channels must be less than 30 away, which lets in slightly blended
                // edge pixels; alpha is not compared.
                n += std::abs (p.getRed() - colour.getRed()) < 30 &&
                             std::abs (p.getGreen() - colour.getGreen()) < 30 &&
                             std::abs (p.getBlue() - colour.getBlue()) < 30
                         ? 1
                         : 0;
            }
        return n;
    }

    PluginHost plugin;
    Packages packages;
    std::unique_ptr<PackageSkin> skin;
    DefaultLookAndFeel lookAndFeel;
};

// Far enough apart for countNear: red and white differ by 47 in the red channel and by 223 in the
// other two, red and blue by 176 in the red channel.
const juce::Colour red (0xffd02020), blue (0xff2030c0), white (0xffffffff);
} // namespace

TEST_F (TextDisplays, ElementLayouts)
{
    struct Case
    {
        const char* what;
        // The list only refers to its values; they live as long as the cases array it is
        // initialised in, so a Case should not be copied out of this test.
        std::initializer_list<std::pair<const char*, juce::var>> attributes;
        juce::Rectangle<int> bounds;
        int justification;
    };

    // A width or height that is not positive discards both, so a width of 0 with a height of 20
    // gives the full default of 150 x 30, while the position is kept. An oversized width is cut to
    // maxExtent and leaves the height alone. A missing justification means centredLeft, but an
    // unknown name means topLeft.
    const Case cases[] = {
        {"no size", {{"x", 12}, {"y", 14}}, {12, 14, 150, 30}, juce::Justification::centredLeft},
        {"zero width", {{"w", 0}, {"h", 20}}, {0, 0, 150, 30}, juce::Justification::centredLeft},
        {"negative height", {{"w", 90}, {"h", -20}}, {0, 0, 150, 30}, juce::Justification::centredLeft},
        {"sized",
         {{"x", -3}, {"w", 90}, {"h", 20}, {"justification", "centredRight"}},
         {-3, 0, 90, 20},
         juce::Justification::centredRight},
        {"unknown justification",
         {{"w", 90}, {"h", 20}, {"justification", "Centred"}},
         {0, 0, 90, 20},
         juce::Justification::topLeft},
        {"huge",
         {{"w", 1000000}, {"h", 20}},
         {0, 0, SkinElements::maxExtent, 20},
         juce::Justification::centredLeft},
    };

    for (const auto& c : cases)
    {
        auto d = display (c.attributes);
        EXPECT_EQ (d->getBounds(), c.bounds) << c.what;
        EXPECT_EQ (d->getJustification(), c.justification) << c.what;
        d->setLookAndFeel (nullptr);
    }

    // With a label under it, the container's layout applies to the display like to any widget.
    auto labelled =
        display (withContainer (element ("TextDisplay", {{"x", 100}, {"y", 40}, {"w", 80}, {"h", 20}}),
                                {{"type", "Label"}, {"label", "CUTOFF"}}));
    auto* container = dynamic_cast<LabelContainer*> (labelled->getContainer());
    ASSERT_NE (container, nullptr);
    juce::Component parent;
    parent.addAndMakeVisible (*labelled);
    runMessageLoop();
    // The container is 40 pixels wider than the display, 20 on each side, and 20 taller. It starts
    // at x = 80, so the display inside still appears at 100, 40 in the parent, where its element
    // put it.
    EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (80, 40, 120, 40));
    EXPECT_EQ (parent.getLocalArea (labelled.get(), labelled->getLocalBounds()),
               juce::Rectangle<int> (100, 40, 80, 20));
    labelled->setLookAndFeel (nullptr);
}

TEST_F (TextDisplays, TextsAndColoursFromTheElement)
{
    auto plain = display ({{"w", 100}, {"h", 20}});
    EXPECT_EQ (plain->getText(), "");
    EXPECT_EQ (plain->getPlaceholder(), "");
    EXPECT_EQ (plain->getShadowText(), TextDisplay::getDefaultShadowText());
    // Without a shadow attribute the default row of 200 equal characters is used; an empty
    // attribute, as in the next display, is kept as empty.
    EXPECT_EQ (plain->getShadowText().length(), 200);
    EXPECT_EQ (plain->getShadowText()[0], (juce::juce_wchar)0xa5);
    EXPECT_EQ (plain->findColour (SkinColourIds::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (plain->findColour (SkinColourIds::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (plain->findColour (SkinColourIds::shadowColourId), juce::Colour (0x00000000));
    EXPECT_EQ (plain->getFont().getTypefaceName(), "Tahoma");
    EXPECT_FLOAT_EQ (plain->getFont().getHeight(), 13.0f);

    // Colours are hexadecimal with alpha first. The # and the dashes are skipped, so the
    // background reads as ff2030c0, and six digits leave the alpha at 0, which makes the text
    // colour fully transparent.
    auto coloured = display ({{"w", 100},
                              {"h", 20},
                              {"placeholder", "No preset"},
                              {"shadow", ""},
                              {"txtCol", "ff0000"},
                              {"bkgCol", "#ff-20-30-c0"},
                              {"shdCol", "80102030"}});
    EXPECT_EQ (coloured->getPlaceholder(), "No preset");
    EXPECT_EQ (coloured->getShadowText(), "");
    EXPECT_EQ (coloured->findColour (SkinColourIds::textColourId).getAlpha(), 0) << "six digits: alpha 0";
    EXPECT_EQ (coloured->findColour (SkinColourIds::backgroundColourId), blue);
    EXPECT_EQ (coloured->findColour (SkinColourIds::shadowColourId), juce::Colour (0x80102030));

    // The look-and-feel's text colour never reaches a display built from an element.
    lookAndFeel.setColour (SkinColourIds::textColourId, red);
    EXPECT_EQ (plain->findColour (SkinColourIds::textColourId), juce::Colour (0xff000000));

    // A display built in code takes the look-and-feel's text colour and no box.
    TextDisplay coded ("Depth", "+0.5000");
    coded.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (coded.getText(), "+0.5000");
    EXPECT_EQ (coded.getName(), "Depth");
    EXPECT_EQ (coded.getTextColour(), red);
    EXPECT_EQ (coded.getJustification(), juce::Justification::centredLeft);
    EXPECT_EQ (coded.getFont().getTypefaceName(), "Tahoma");
    coded.setLookAndFeel (nullptr);
    EXPECT_EQ (coded.getTextColour(), juce::Colour (0xff000000)) << "a look-and-feel without the id: black";

    plain->setLookAndFeel (nullptr);
    coloured->setLookAndFeel (nullptr);
}

TEST_F (TextDisplays, ShowsTheParametersDisplayText)
{
    struct Case
    {
        const char* param;
        // Each case changes its parameter through the setter for its kind. The change must give a
        // display text other than the present one, or the check before the message loop fails;
        // that is why the Limiter is toggled and not set to a fixed state.
        std::function<void (Parameter&)> change;
    };

    const Case cases[] = {
        {"Filter 1 Type", [] (Parameter& p) { p.setIntValue (2, true); }},
        {"Signal Routing", [] (Parameter& p) { p.setIntValue (7, true); }},
        {"Output Volume", [] (Parameter& p) { p.setNormalisedValue (0.8f, true); }},
        {"Limiter", [] (Parameter& p) { p.setBoolValue (!p.getBoolValue(), true); }},
        {"Preset Name", [] (Parameter& p) { p.setValueFromText ("Breathing Transients", true); }},
    };

    for (const auto& c : cases)
    {
        auto* p = plugin.parameter (c.param);
        ASSERT_NE (p, nullptr) << c.param;
        auto d = display ({{"param", c.param}, {"placeholder", "-"}});
        EXPECT_EQ (d->getParameter (0), p) << "every kind binds";
        EXPECT_EQ (d->getText(), p->getDisplayText()) << c.param;

        c.change (*p);
        // Taken right after the change, while the display still shows the old text. Only after the
        // message loop may the two agree.
        const auto expected = p->getDisplayText();
        EXPECT_NE (d->getText(), expected) << c.param << ": arrives on the message thread";
        runMessageLoop();
        EXPECT_EQ (d->getText(), expected) << c.param;
        d->setLookAndFeel (nullptr);
    }

    auto unbound = display ({{"param", "Nothing"}, {"placeholder", "-"}});
    EXPECT_EQ (unbound->getNumParameters(), 0);
    // The placeholder is not returned as text; it is only drawn in place of an empty one.
    EXPECT_EQ (unbound->getText(), "");
    unbound->setLookAndFeel (nullptr);
}

TEST_F (TextDisplays, PaintsBoxShadowAndTextOrPlaceholder)
{
    auto d = display (
        {{"w", 200}, {"h", 30}, {"txtCol", "ffd02020"}, {"bkgCol", "ffffffff"}, {"placeholder", "WAIT"}});
    const auto under = juce::Colour (0xff000000);

    // The rounded box fills the bounds but not their corners.
    auto image = render (*d, under);
    // The text starts at the left, so this point near the top centre shows the box alone.
    EXPECT_EQ (image.getPixelAt (100, 2), white);
    EXPECT_EQ (image.getPixelAt (0, 0), under);
    // The placeholder is drawn in the text colour, so counting red pixels finds it just as it
    // finds the text.
    EXPECT_GT (countNear (image, {0, 0, 60, 30}, red), 20) << "placeholder drawn on the left";

    d->setText ("12.5 dB");
    image = render (*d, under);
    EXPECT_GT (countNear (image, {0, 0, 60, 30}, red), 20);
    EXPECT_EQ (countNear (image, {120, 0, 80, 30}, red), 0);

    // A shadow colour draws the default row of cells under the text, cut at the box.
    d->setColour (SkinColourIds::shadowColourId, blue);
    // The short text ends well before x = 150; blue this far right can only come from the long row
    // of shadow cells.
    image = render (*d, under);
    EXPECT_GT (countNear (image, {150, 0, 50, 30}, blue), 20);

    // Present but empty: nothing under the text.
    auto noShadow =
        display ({{"w", 200}, {"h", 30}, {"shadow", ""}, {"shdCol", "ff2030c0"}, {"bkgCol", "ffffffff"}});
    noShadow->setText ("1");
    EXPECT_EQ (countNear (render (*noShadow), {0, 0, 200, 30}, blue), 0);

    // No background colour: no box.
    auto bare = display ({{"w", 200}, {"h", 30}});
    EXPECT_EQ (render (*bare, under).getPixelAt (100, 2), under);

    // The justification places the text.
    d->setColour (SkinColourIds::shadowColourId, juce::Colour (0x00000000));
    d->setJustification (juce::Justification::centredRight);
    image = render (*d, under);
    // The left part, which held the text until now, must be empty; finding red on the right alone
    // would not show that the text had moved.
    EXPECT_EQ (countNear (image, {0, 0, 60, 30}, red), 0);
    EXPECT_GT (countNear (image, {140, 0, 60, 30}, red), 20);

    for (auto* t : {d.get(), noShadow.get(), bare.get()})
        t->setLookAndFeel (nullptr);
}

// getFont keeps the name and size that were asked for, getDrawingFont gives the font used for
// painting. Typefaces are compared as pointers, so it must be the very same face object and not
// just one of the same name.
TEST_F (TextDisplays, FontsComeFromTheSkinOrTheLookAndFeel)
{
    // Held for the whole test, so the shared fonts stay alive and the pointers compared below stay
    // valid.
    const juce::SharedResourcePointer<EmbeddedFonts> fonts;

    // No font child, or a name the package lacks: the look-and-feel's face for it.
    auto tahoma = display ({});
    EXPECT_EQ (tahoma->getDrawingFont().getTypefacePtr(), fonts->regularTypeface);
    EXPECT_FLOAT_EQ (tahoma->getDrawingFont().getHeight(), 13.0f);

    auto nameless = element ("TextDisplay", {});
    nameless.appendChild (element ("font", {}), nullptr);
    auto fallback = display (nameless);
    EXPECT_EQ (fallback->getDrawingFont().getTypefacePtr(), fonts->regularTypeface);
    EXPECT_FLOAT_EQ (fallback->getFont().getHeight(), 13.0f);

    // A font entry of the skin keeps its own face, with height and kerning.
    auto digits = element ("TextDisplay", {});
    // Height and kerning come as strings and must be read as numbers, then applied on top of the
    // face from the skin.
    digits.appendChild (element ("font", {{"name", "Digits.ttf"}, {"height", "17.5"}, {"kerning", "0.1"}}),
                        nullptr);
    auto own = display (digits);
    const auto drawn = own->getDrawingFont();
    EXPECT_EQ (drawn.getTypefacePtr(), skin->getFont ("Digits.ttf").getTypefacePtr());
    EXPECT_NE (drawn.getTypefacePtr(), fonts->regularTypeface);
    EXPECT_FLOAT_EQ (drawn.getHeight(), 17.5f);
    EXPECT_FLOAT_EQ (drawn.getExtraKerningFactor(), 0.1f);

    // Numbers that are no font sizes stay sizes.
    auto hostile = element ("TextDisplay", {});
    hostile.appendChild (element ("font", {{"height", "1e30"}, {"kerning", "nan"}}), nullptr);
    auto bounded = display (hostile);
    // A height of 1e30 has to be limited and a kerning that is not a number replaced, since both
    // would otherwise go straight into text layout.
    EXPECT_LE (bounded->getFont().getHeight(), 1000.0f);
    EXPECT_TRUE (std::isfinite (bounded->getFont().getExtraKerningFactor()));

    for (auto* t : {tahoma.get(), fallback.get(), own.get(), bounded.get()})
        t->setLookAndFeel (nullptr);
}

// Painting asks the virtual getTextArea where the text goes, so a subclass can make room beside it
// by overriding that one method. Here 100 of 200 pixels are trimmed from the left, and text
// aligned left then begins at x = 100 instead of at the edge.
TEST_F (TextDisplays, SubclassesNarrowTheTextArea)
{
    struct Narrowed : TextDisplay
    {
        using TextDisplay::TextDisplay;
        juce::Rectangle<float> getTextArea() const override
        {
            return TextDisplay::getTextArea().withTrimmedLeft (100);
        }
    };

    Narrowed d (element ("TextDisplay", {{"w", 200}, {"h", 30}, {"txtCol", "ffd02020"}}), *skin);
    // Built directly and not by display(), so the look-and-feel has to be set by hand.
    d.setLookAndFeel (&lookAndFeel);
    d.setText ("RIGHT HALF");
    const auto image = render (d);
    EXPECT_EQ (countNear (image, {0, 0, 100, 30}, red), 0);
    EXPECT_GT (countNear (image, {100, 0, 100, 30}, red), 20);
    d.setLookAndFeel (nullptr);
}
