/*
 * Checks the standard icons and the SVG loader behind them, mostly by rendering drawings to images
 * and looking at pixels. Icons are expected to be drawn in pure black, because that is the colour
 * the helper here replaces to tint them for a theme. Separate tests cover the valid index range,
 * duplicates, use on a button and text that is not SVG. The last test draws all the artwork under
 * both themes onto one sheet, saves it for viewing, and then checks each icon cell using the same
 * layout numbers as the drawing code, so the two must change together.
 */
#include "LookAndFeelTestSupport.h"

#include "SkorvathBinaryData.h"

namespace
{
// The colour to be replaced when tinting; replaceColour swaps exact matches only, so parts in
// another shade would stay as they are.
const juce::Colour black (0xff000000);

std::unique_ptr<juce::Drawable> recoloured (std::unique_ptr<juce::Drawable> drawable, juce::Colour colour)
{
    // A null drawing passes straight through, so the result of a failed load can be handed in
    // directly.
    if (drawable != nullptr)
        drawable->replaceColour (black, colour);
    return drawable;
}

// The drawing fitted into a square, on transparent ground.
juce::Image render (const juce::Drawable& drawable, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Comparing the bounds first means the loops below read inside both images.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Counts pixels that are more than half opaque, which leaves out the faint edges that smoothing
// produces.
int coveredPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                ++count;
    return count;
}

// One panel of the contact sheet: every standard icon in three sizes and on a button face,
// then the theme's own icons, the file images, the check mark, the emblem and the logo.
void drawSheetPanel (juce::Graphics& g, juce::Rectangle<int> area, const GlobalGuiTheme& theme,
                     DefaultLookAndFeel& lf)
{
    const auto& c = theme.colours;
    g.setColour (c[GlobalGuiTheme::windowBackgroundColour]);
    g.fillRect (area);

    g.setFont (DefaultLookAndFeel::getDefaultFont (14));
    g.setColour (c[GlobalGuiTheme::textColour]);
    g.drawText ("Theme: " + theme.themeName, area.getX() + 10, area.getY() + 4, 300, 18,
                juce::Justification::centredLeft);

    // Eight columns put the 29 icons in four rows. The last, index 28, falls in column 4 of row 3,
    // at x = 10 + 600 and y = 26 + 252 within the panel. The contact sheet test repeats these
    // steps to find the cells.
    const int cellW = 150, cellH = 84, columns = 8;
    for (unsigned int index = 0; index < DefaultLookAndFeel::numStandardIcons; ++index)
    {
        const auto cell =
            juce::Rectangle<int> (area.getX() + 10 + (int)(index % columns) * cellW,
                                  area.getY() + 26 + (int)(index / columns) * cellH, cellW - 6, cellH - 6);
        g.setColour (c[GlobalGuiTheme::separatorColour]);
        g.drawRect (cell);
        g.setColour (c[GlobalGuiTheme::textColour]);
        g.drawText (juce::String (index), cell.getX() + 4, cell.getY() + 2, 30, 14,
                    juce::Justification::left);

        auto x = cell.getX() + 30;
        for (const int size : {16, 24, 32})
        {
            // A new drawing is made for every use because tinting removes the black that a later
            // tint would look for.
            auto icon =
                recoloured (DefaultLookAndFeel::createStandardIcon (index), c[GlobalGuiTheme::textColour]);
            icon->drawWithin (g, juce::Rectangle<int> (x, cell.getY() + 6, size, size).toFloat(),
                              juce::RectanglePlacement::centred, 1.0f);
            // Sizes 16, 24 and 32 with gaps of 8 start 30, 54 and 86 pixels into the cell and end
            // at 118, inside its width of 144.
            x += size + 8;
        }

        // A 24-pixel button face, off and on, as toolbar and browser buttons show icons.
        juce::TextButton face;
        face.setLookAndFeel (&lf);
        face.setSize (44, 26);
        for (const bool on : {false, true})
        {
            face.setToggleState (on, juce::dontSendNotification);
            const auto faceArea =
                juce::Rectangle<int> (cell.getX() + 30 + (on ? 52 : 0), cell.getY() + 44, 44, 26);
            // The button is painted in its own coordinates, so the origin is moved to the face's
            // position. The saved state puts it back at the end of each pass; without that the
            // second face would be shifted by the first.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (faceArea.getPosition());
            lf.drawButtonBackground (
                g, face,
                lf.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
                false, false);
            auto icon =
                recoloured (DefaultLookAndFeel::createStandardIcon (index),
                            on ? c[GlobalGuiTheme::windowTitleColour] : c[GlobalGuiTheme::buttonTextColour]);
            // Centres the icon on the 44 by 26 face: (44 - 20) / 2 = 12 across and (26 - 20) / 2 =
            // 3 down.
            icon->drawWithin (g, juce::Rectangle<float> (12.0f, 3.0f, 20.0f, 20.0f),
                              juce::RectanglePlacement::centred, 1.0f);
        }
        face.setLookAndFeel (nullptr);
    }

    // The theme's toggles, the file images and the check mark.
    auto y = area.getY() + 26 + 4 * cellH + 6;
    auto x = area.getX() + 10;
    const juce::Drawable* extras[] = {theme.pinIconThemed.get(),   theme.pinIcon.get(),
                                      theme.heartIconThemed.get(), theme.heartIcon.get(),
                                      lf.getDefaultFolderImage(),  lf.getDefaultDocumentFileImage()};
    for (const auto* drawable : extras)
    {
        for (const int size : {16, 32})
        {
            // The small version is moved down by 32 - 16 = 16 so that both sizes stand on the same
            // bottom line.
            drawable->drawWithin (g, juce::Rectangle<int> (x, y + (32 - size), size, size).toFloat(),
                                  juce::RectanglePlacement::centred, 1.0f);
            x += size + 8;
        }
        x += 12;
    }

    g.setColour (c[GlobalGuiTheme::textColour]);
    const auto tick = lf.getTickShape (1.0f);
    g.fillPath (tick, tick.getTransformToScaleToFit (
                          juce::Rectangle<float> ((float)x, (float)y + 16.0f, 16.0f, 16.0f), true));
    g.fillPath (tick, tick.getTransformToScaleToFit (
                          juce::Rectangle<float> ((float)x + 24.0f, (float)y, 32.0f, 32.0f), true));

    // The About window's art, white on its black and dark grey grounds.
    y += 48;
    const auto emblemArea = juce::Rectangle<int> (area.getX() + 10, y, 200, 200);
    g.setColour (juce::Colours::black);
    g.fillRect (emblemArea);
    auto emblem = recoloured (DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::emblem_svg,
                                                                         SkorvathBinaryData::emblem_svgSize),
                              juce::Colour (0xffe6e6e6));
    emblem->drawWithin (g, emblemArea.reduced (10).toFloat(), juce::RectanglePlacement::centred, 1.0f);

    const auto logoArea = juce::Rectangle<int> (emblemArea.getRight() + 10, y, 600, 200);
    g.setColour (juce::Colour (0xff202020));
    g.fillRect (logoArea);
    auto logo = recoloured (DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::logo_svg,
                                                                       SkorvathBinaryData::logo_svgSize),
                            juce::Colours::white);
    logo->drawWithin (g, logoArea.withSizeKeepingCentre (520, 85).toFloat(),
                      juce::RectanglePlacement::centred, 1.0f);

    auto smallLogo = recoloured (DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::logo_svg,
                                                                            SkorvathBinaryData::logo_svgSize),
                                 c[GlobalGuiTheme::textColour]);
    smallLogo->drawWithin (g, juce::Rectangle<int> (logoArea.getRight() + 10, y, 200, 40).toFloat(),
                           juce::RectanglePlacement::centred, 1.0f);
}
} // namespace

using StandardIcons = LookAndFeelTest;

TEST_F (StandardIcons, EveryIndexBuildsAVisibleDrawingAndOutOfRangeGivesNone)
{
    for (unsigned int index = 0; index < DefaultLookAndFeel::numStandardIcons; ++index)
    {
        auto icon = DefaultLookAndFeel::createStandardIcon (index);
        ASSERT_NE (icon, nullptr) << index;
        EXPECT_FALSE (icon->getDrawableBounds().isEmpty()) << index;

        // Drawn in black, so recolouring from black must reach every visible part.
        const auto plain = render (*icon, 48);
        // Guards the next check: an empty rendering would also have no pixels left after black is
        // removed.
        EXPECT_GT (coveredPixels (plain), 20) << index;
        icon->replaceColour (black, juce::Colours::transparentBlack);
        EXPECT_EQ (coveredPixels (render (*icon, 48)), 0) << "parts not drawn in black in icon " << index;
    }

    // The valid indices end at 28, so 29 is the first to give null. The largest unsigned value is
    // what a negative index such as -1 would turn into.
    EXPECT_EQ (DefaultLookAndFeel::createStandardIcon (29), nullptr);
    EXPECT_EQ (DefaultLookAndFeel::createStandardIcon (1000), nullptr);
    EXPECT_EQ (DefaultLookAndFeel::createStandardIcon (std::numeric_limits<unsigned int>::max()), nullptr);
}

TEST_F (StandardIcons, SeventeenAndEighteenAreOneDrawingAndNoOtherTwoAreAlike)
{
    std::vector<juce::Image> images;
    for (unsigned int index = 0; index < DefaultLookAndFeel::numStandardIcons; ++index)
        images.push_back (render (*DefaultLookAndFeel::createStandardIcon (index), 40));

    EXPECT_TRUE (sameImage (images[17], images[18]));
    // Since b is always above a, each pair is compared once and the one permitted match needs
    // naming in one order only. For 29 icons that is 406 pairs, 405 of which must differ.
    for (size_t a = 0; a < images.size(); ++a)
        for (size_t b = a + 1; b < images.size(); ++b)
        {
            if (!(a == 17 && b == 18))
            {
                EXPECT_FALSE (sameImage (images[a], images[b])) << a << " and " << b;
            }
        }
}

TEST_F (StandardIcons, SetStandardIconGivesOnlyTheNormalImage)
{
    juce::DrawableButton button ("tool", juce::DrawableButton::ImageRaw);
    DefaultLookAndFeel::setStandardIcon (button, 13);

    // JUCE falls back to the normal image wherever a state has none of its own.
    auto* normal = button.getNormalImage();
    ASSERT_NE (normal, nullptr);
    EXPECT_EQ (button.getOverImage(), normal);
    EXPECT_EQ (button.getDownImage(), normal);
    // Switching the toggle on would bring up a separate "on" image if one had been set; getting
    // the same pointer shows there is none.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getNormalImage(), normal);
    // createStandardIcon returns a new object on each call, so the comparison has to be by pixels
    // and not by pointer.
    EXPECT_TRUE (sameImage (render (*button.getNormalImage(), 32),
                            render (*DefaultLookAndFeel::createStandardIcon (13), 32)));

    // An index out of range clears the images instead of failing.
    DefaultLookAndFeel::setStandardIcon (button, 40);
    EXPECT_EQ (button.getNormalImage(), nullptr);
}

TEST_F (StandardIcons, SvgTextMustBeXmlWithAnSvgRoot)
{
    const auto parse = [] (const char* text)
    { return DefaultLookAndFeel::createDrawableFromSvg (text, text == nullptr ? 0 : std::strlen (text)); };

    EXPECT_NE (
        parse ("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><path d='M0 0H10V10Z'/></svg>"),
        nullptr);
    EXPECT_EQ (parse ("<html><path d='M0 0H10V10Z'/></html>"), nullptr);
    // Well-formed XML that does contain an svg element, but not as its root, so looking for the
    // tag anywhere in the document would wrongly accept it.
    EXPECT_EQ (parse ("<?xml version='1.0'?><g><svg/></g>"), nullptr);
    EXPECT_EQ (parse ("not xml at all"), nullptr);
    EXPECT_EQ (parse (""), nullptr);
    EXPECT_EQ (parse (nullptr), nullptr);

    // A length shorter than the text cuts it, and a cut document is not an svg document.
    const char* text = "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0H10V10Z'/></svg>";
    // Only "<sv" is handed over, although the full text would be valid.
    EXPECT_EQ (DefaultLookAndFeel::createDrawableFromSvg (text, 3), nullptr);
}

TEST_F (StandardIcons, ContactSheetOfEveryIconInBothThemes)
{
    DefaultLookAndFeel lf;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    const int panelW = 1220, panelH = 660;
    juce::Image sheet (juce::Image::ARGB, panelW, panelH * 2, true);
    {
        // The Graphics object lives in its own block so that drawing has finished before the sheet
        // is saved and read.
        juce::Graphics g (sheet);
        // Colours are read while drawing, so the theme has to be switched before each panel. Both
        // panels share one look-and-feel, which must therefore pick up the change.
        theme->setTheme ("Light");
        drawSheetPanel (g, {0, 0, panelW, panelH}, *theme, lf);
        theme->setTheme ("Dark");
        drawSheetPanel (g, {0, panelH, panelW, panelH}, *theme, lf);
    }
    const auto file = saveSnapshot (sheet, "icons-contact-sheet");
    EXPECT_TRUE (file.existsAsFile());

    // Each icon cell carries drawing in both panels.
    for (const int panel : {0, 1})
        for (int index = 0; index < 29; ++index)
        {
            // Covers the three icon sizes, which span 88 by 32 pixels, and stops above the button
            // faces. Index 28 in the second panel gives x = 10 + 600 + 30 = 640 and y = 660 + 26 +
            // 252 + 6 = 944.
            const auto cell = juce::Rectangle<int> (10 + (index % 8) * 150 + 30,
                                                    panel * panelH + 26 + (index / 8) * 84 + 6, 90, 32);
            // Taken left of the icons and below the index number, where the cell shows bare
            // background, so it gives the right reference in either theme.
            const auto ground = sheet.getPixelAt (cell.getX() - 4, cell.getY() + 30);
            EXPECT_GT (countPixelsUnlike (sheet, cell, ground), 30)
                << "panel " << panel << ", icon " << index;
        }
}
