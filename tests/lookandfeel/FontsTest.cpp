/*
 * Checks that fonts resolve to the embedded DejaVu faces and that text sizes follow from component
 * sizes. Faces are compared by pointer, so a system font that merely shares the name does not
 * pass. The expected pointers come from the shared EmbeddedFonts, while creating a
 * DefaultLookAndFeel replaces JUCE's default look-and-feel for the whole process, which is why one
 * test follows that change from the first holder to the last. Expected sizes repeat the
 * look-and-feel's arithmetic, so a size changed there has to be changed here too.
 */
#include "LookAndFeelTestSupport.h"

namespace
{
// Makes the font resolve its typeface and returns a bare pointer, which the tests use for
// comparison. It owns nothing, so it holds good only while the font or the shared fonts keep the
// face alive.
juce::Typeface* faceOf (const juce::Font& font)
{
    return font.getTypefacePtr().get();
}

struct Faces
{
    // Keeps the shared fonts alive, so the pointers from regular() and bold() can be used for as
    // long as a Faces exists.
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::Typeface* regular() const { return fonts->regularTypeface.get(); }
    juce::Typeface* bold() const { return fonts->boldTypeface.get(); }
};
} // namespace

using Fonts = LookAndFeelTest;

TEST_F (Fonts, TheEmbeddedFacesLoadFromTheProgramsData)
{
    Faces faces;
    // The null checks are asserts because the names and styles below are read through these
    // pointers.
    ASSERT_NE (faces.regular(), nullptr);
    ASSERT_NE (faces.bold(), nullptr);
    EXPECT_NE (faces.regular(), faces.bold());
    EXPECT_EQ (faces.regular()->getName(), "DejaVu Sans");
    EXPECT_EQ (faces.regular()->getStyle(), "Book");
    EXPECT_EQ (faces.bold()->getName(), "DejaVu Sans");
    EXPECT_EQ (faces.bold()->getStyle(), "Bold");

    // The shared fonts are 14 high, on those faces.
    for (const auto* font : {&faces.fonts->regularFont, &faces.fonts->defaultFont, &faces.fonts->buttonFont})
    {
        EXPECT_FLOAT_EQ (font->getHeight(), 14.0f);
        EXPECT_EQ (faceOf (*font), faces.regular());
    }
    EXPECT_FLOAT_EQ (faces.fonts->boldFont.getHeight(), 14.0f);
    EXPECT_EQ (faceOf (faces.fonts->boldFont), faces.bold());

    // Real glyphs: a wider text measures wider.
    EXPECT_GT (faces.fonts->regularFont.getStringWidthFloat ("Preset"),
               faces.fonts->regularFont.getStringWidthFloat ("P"));
}

TEST_F (Fonts, EveryFamilyAskedForByNameResolvesToTheEmbeddedFaces)
{
    DefaultLookAndFeel lf;
    Faces faces;

    struct Case
    {
        juce::Font font;
        bool bold;
    };
    // Only the bold flag decides the face. Serif, unknown and default families all expect the one
    // embedded family, and italic is dropped: bold with italic expects plain bold.
    const Case cases[] = {
        {juce::Font ("Tahoma", 13.0f, juce::Font::plain), false},
        {juce::Font ("Tahoma", 13.0f, juce::Font::bold), true},
        {juce::Font(), false},
        {juce::Font (juce::Font::getDefaultSansSerifFontName(), 16.0f, juce::Font::bold), true},
        {juce::Font (juce::Font::getDefaultSerifFontName(), 16.0f, juce::Font::plain), false},
        {juce::Font ("DejaVu Serif", 12.0f, juce::Font::plain), false},
        {juce::Font ("No Such Family", 12.0f, juce::Font::bold | juce::Font::italic), true},
        {juce::Font ("Tahoma", 13.0f, juce::Font::plain).boldened(), true},
    };

    for (const auto& c : cases)
    {
        const auto* expected = c.bold ? faces.bold() : faces.regular();
        // Through the look-and-feel's lookup, and through JUCE's own font resolution, which
        // every component's text goes through.
        EXPECT_EQ (lf.getTypefaceForFont (c.font).get(), expected) << c.font.toString();
        EXPECT_EQ (faceOf (juce::Font (c.font)), expected) << c.font.toString();
    }

    // Fonts made from an embedded face and then restyled find the embedded faces again.
    EXPECT_EQ (faceOf (faces.fonts->regularFont.boldened()), faces.bold());

    // The default monospaced family has a face of its own, bold or not, with equal digit widths.
    auto* mono = faces.fonts->monospacedTypeface.get();
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono->getName(), "DejaVu Sans Mono");
    for (const auto style : {juce::Font::plain, juce::Font::bold})
    {
        const juce::Font font (juce::Font::getDefaultMonospacedFontName(), 13.0f, style);
        EXPECT_EQ (lf.getTypefaceForFont (font).get(), mono);
        EXPECT_EQ (faceOf (juce::Font (font)), mono);
        // toEmbedded must keep a monospaced request off the proportional faces, whether it comes
        // by family name, as here, or by typeface, as after the loop.
        EXPECT_EQ (faceOf (faces.fonts->toEmbedded (font)), mono);
        EXPECT_FLOAT_EQ (font.getStringWidthFloat ("1"), font.getStringWidthFloat ("8"));
        EXPECT_FLOAT_EQ (font.getStringWidthFloat ("1111"), 4.0f * font.getStringWidthFloat ("0"));
    }
    EXPECT_EQ (faceOf (faces.fonts->toEmbedded (juce::Font (faces.fonts->monospacedTypeface))), mono);
}

TEST_F (Fonts, TheProcessWideLookupEndsWithTheLastHolder)
{
    // A holder left over from elsewhere would already have replaced the default, and the address
    // taken next would be the wrong one to compare with.
    ASSERT_EQ (fontHolders(), 0);
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    {
        DefaultLookAndFeel lf;
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), before);

        // Another default set on purpose in the meantime is left alone.
        juce::LookAndFeel_V4 chosen;
        juce::LookAndFeel::setDefaultLookAndFeel (&chosen);
        {
            // Comes and goes while lf is alive and chosen is the default; after both steps the
            // default must still be chosen.
            DefaultLookAndFeel second;
        }
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &chosen);
        // Puts JUCE back on its built-in default before chosen goes out of scope.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    EXPECT_EQ (fontHolders(), 0);

    {
        // A second round after the count has dropped to zero: the replacement must work again, and
        // this time the last holder's departure restores the default, not a call made by hand.
        DefaultLookAndFeel lf;
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

TEST_F (Fonts, FontsOfTheLookAndFeel)
{
    DefaultLookAndFeel lf;
    DialogButtonLF dialog;
    Faces faces;

    struct Case
    {
        const char* what;
        juce::Font font;
        float height;
        bool bold;
    };
    juce::ComboBox box;
    // The getDefaultFont rows show its scale of 0.8: 20 gives 16, 16 gives 12.8 and 10 gives 8.
    const Case cases[] = {
        {"regular", lf.getRegularFont(), 14.0f, false},
        {"bold", lf.getBoldFont(), 14.0f, true},
        {"window title", lf.getWindowTitleFont(), 15.0f, true},
        {"panel", lf.getPanelFont(), 14.0f, true},
        {"combo box", lf.getComboBoxFont (box), 14.0f, false},
        {"popup menu", lf.getPopupMenuFont(), 16.0f, false},
        {"default 20", DefaultLookAndFeel::getDefaultFont (20), 16.0f, false},
        {"default 16", DefaultLookAndFeel::getDefaultFont (16), 12.8f, false},
        {"default 10", DefaultLookAndFeel::getDefaultFont (10), 8.0f, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_EQ (faceOf (c.font), c.bold ? faces.bold() : faces.regular()) << c.what;
    }

    // Text buttons: 0.8 of the height, less the outline's 2 pixels when there is one.
    juce::TextButton button ("Cancel");
    button.setSize (80, 25);
    // The 99 passed in differs from the button's real height of 25, so the result shows which one
    // is used: 25 - 2 = 23, and 23 * 0.8 = 18.4.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 99).getHeight(), 23.0f * 0.8f);
    EXPECT_FLOAT_EQ (dialog.getTextButtonFont (button, 99).getHeight(), 14.5f);
    // A fully transparent outline counts as none, which leaves the whole height: 25 * 0.8 = 20.
    button.setColour (DefaultLookAndFeel::buttonOutlineColourId, juce::Colours::transparentBlack);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 99).getHeight(), 25.0f * 0.8f);
    EXPECT_EQ (faceOf (lf.getTextButtonFont (button, 99)), faces.regular());

    // The width that fits the text follows the font and the inset of half the height each side.
    button.removeColour (DefaultLookAndFeel::buttonOutlineColourId);
    const auto textWidth = faces.fonts->regularFont.withHeight (23.0f * 0.8f).getStringWidth ("Cancel");
    EXPECT_EQ (lf.getTextButtonWidthToFitText (button, 25), textWidth + 25);
    button.setButtonText ("Cancel everything");
    EXPECT_GT (lf.getTextButtonWidthToFitText (button, 25), textWidth + 25);
}

TEST_F (Fonts, LabelFontsFollowHeightBorderAndOutline)
{
    DefaultLookAndFeel lf;
    Faces faces;

    struct Case
    {
        int height;
        juce::BorderSize<int> border;
        bool outline;
        float fontHeight;
    };
    // Border and outline are not added together; the larger one counts. With an outline, no border
    // leaves 20 - 2 = 18, a top border of 1 still leaves 18, and borders of 2 and 3 leave 20 - 5 =
    // 15. The font is 0.8 of what is left.
    const Case cases[] = {
        {20, {3, 5, 3, 5}, false, 0.8f * 14.0f}, {20, {0, 0, 0, 0}, false, 16.0f},
        {20, {0, 0, 0, 0}, true, 0.8f * 18.0f},  {20, {1, 0, 0, 0}, true, 0.8f * 18.0f},
        {20, {2, 0, 3, 0}, true, 0.8f * 15.0f},
    };

    for (const auto& c : cases)
    {
        juce::Label label ({}, "Tags");
        label.setLookAndFeel (&lf);
        label.setSize (100, c.height);
        label.setBorderSize (c.border);
        if (c.outline)
            label.setColour (juce::Label::outlineColourId, juce::Colours::grey);

        const auto font = lf.getLabelFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.border.getTop() << "/" << c.border.getBottom();
        EXPECT_EQ (faceOf (font), faces.regular());
        label.setLookAndFeel (nullptr);
    }

    // A label asked to be bold, as a bar slider's value box is, gets the bold face.
    juce::Label bold ({}, "12.5 dB");
    // The weight travels in the label's own font, so the labels above, left with their default
    // font, expect the regular face.
    bold.setFont (bold.getFont().boldened());
    bold.setSize (60, 20);
    EXPECT_EQ (faceOf (lf.getLabelFont (bold)), faces.bold());
}

TEST_F (Fonts, PopupMenuItemAndTooltipSizesComeFromTheFont)
{
    DefaultLookAndFeel lf;
    int w = 0, h = 0;

    // A separator is 50 wide whatever the height. It takes half of a given standard height, 30 / 2
    // = 15, and 11 when the height is 0.
    lf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 11);
    lf.getIdealPopupMenuItemSize ({}, true, 30, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 15);

    const juce::String text ("Save preset as...");
    // With no standard height the 16-high menu font sets the row, 16 * 1.5 = 24, and the width is
    // 2.5 row heights, 60, plus the text, with the fraction cut off.
    lf.getIdealPopupMenuItemSize (text, false, 0, w, h);
    EXPECT_EQ (h, 24);
    EXPECT_EQ (w, (int)(24.0f * 2.5f + lf.getPopupMenuFont().getStringWidthFloat (text)));

    // A small standard height shrinks the font to fit it.
    lf.getIdealPopupMenuItemSize (text, false, 18, w, h);
    EXPECT_EQ (h, 18);
    EXPECT_EQ (
        w, (int)(18.0f * 2.5f + lf.getPopupMenuFont().withHeight (18.0f / 1.3f).getStringWidthFloat (text)));

    // The tip starts exactly at the given point, although that lies outside the 10 by 10 area
    // passed last. Its height is the font's 14 plus 7, so 21.
    const auto tip = lf.getTooltipBounds ("Dry/wet amount", {300, 200}, {0, 0, 10, 10});
    EXPECT_EQ (tip.getPosition(), juce::Point<int> (300, 200));
    EXPECT_EQ (tip.getWidth(),
               juce::roundToInt (lf.getRegularFont().getStringWidthFloat ("Dry/wet amount")) + 12);
    EXPECT_EQ (tip.getHeight(), 14 + 7);
}

TEST_F (Fonts, TextIsNeverSqueezedSideways)
{
    // This setting is process-wide, so it is first moved away from 1; otherwise the check could
    // pass without the look-and-feel having done anything. At 1, JUCE does not narrow text to make
    // it fit.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);
    DefaultLookAndFeel lf;
    EXPECT_FLOAT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);
}
