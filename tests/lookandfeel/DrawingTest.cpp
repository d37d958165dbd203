/*
 * Draws controls through DefaultLookAndFeel into images and checks single pixels, ink counts and
 * covered columns against the expected geometry and colours. Some tests take a snapshot of a whole
 * component, which also exercises JUCE's layout and state; others call one drawing method on a
 * blank image, so that nothing else leaves ink. Where the theme matters, the test holds the shared
 * theme and switches it by name. Components that are given a local look-and-feel let go of it
 * before it is destroyed.
 */
#include "LookAndFeelTestSupport.h"

#include "support/TempFolder.h"
#include "lookandfeel/controls/TextButtonWithIcon.h"

namespace
{
const juce::Colour clear (0x00000000);
const juce::Colour trackGrey (0xff808080);

// Clear means an alpha of exactly 0, so even a faint antialiased edge counts as drawing. JUCE
// answers transparent for a point outside the image, which therefore reads as clear too.
bool isClear (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

// Columns of a row that carry any drawing.
std::vector<int> coveredColumns (const juce::Image& image, int y)
{
    // Filled in ascending order, so front() and back() are the two ends of the ink, and a gap
    // inside it shows up when the list is compared with a full range.
    std::vector<int> columns;
    for (int x = 0; x < image.getWidth(); ++x)
        if (!isClear (image, x, y))
            columns.push_back (x);
    return columns;
}

// Reports a chosen thumb radius, to show how the drawn thumb's width depends on it.
struct SmallThumbLAF : DefaultLookAndFeel
{
    explicit SmallThumbLAF (int r)
        : radius (r)
    {
    }
    int getSliderThumbRadius (juce::Slider&) override { return radius; }
    int radius;
};

// Holds a component together with its use of a look-and-feel: attached after construction,
// detached before the component is destroyed. The look-and-feel is kept by reference only, so it
// must be declared before the Drawn object and outlive it.
template <typename ComponentType> struct Drawn
{
    template <typename... Args>
    explicit Drawn (juce::LookAndFeel& lf, Args&&... args)
        : component (std::forward<Args> (args)...)
    {
        component.setLookAndFeel (&lf);
    }
    ~Drawn() { component.setLookAndFeel (nullptr); }

    ComponentType component;
};
} // namespace

using Drawing = LookAndFeelTest;

TEST_F (Drawing, HorizontalSliderTrackAndThumbInBothThemes)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;
    Drawn<juce::Slider> slider (lf, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // JUCE insets the travel by the thumb radius at both ends, so the value 0.5 lies in the middle
    // of the 200 pixels, at position 100, whatever the radius is.
    slider.component.setRange (0.0, 1.0);
    slider.component.setValue (0.5);
    slider.component.setSize (200, 20);

    juce::Colour thumbCentre[2];
    for (const int dark : {0, 1})
    {
        // The same slider is used for both rounds, so the second also shows that a living control
        // follows the theme.
        theme->setTheme (dark ? "Dark" : "Light");
        const auto image = snapshotOf (slider.component);
        saveSnapshot (image, dark ? "slider-dark" : "slider-light");

        // The 6-pixel track runs from the thumb radius to the other end, rows 7 to 12.
        for (const int y : {7, 12})
            EXPECT_TRUE (pixelNear (image, 30, y, trackGrey)) << y;
        EXPECT_TRUE (isClear (image, 30, 6));
        EXPECT_TRUE (isClear (image, 30, 13));
        EXPECT_TRUE (isClear (image, 5, 9));
        EXPECT_TRUE (pixelNear (image, 185, 9, trackGrey));

        // The thumb: 8 pixels wide around position 100, the whole height.
        EXPECT_TRUE (pixelNear (image, 95, 9, trackGrey));
        EXPECT_TRUE (pixelNear (image, 104, 9, trackGrey));
        // Row 9 is inside the track, so the thumb is recognised there by differing from the
        // track's grey.
        for (const int x : {98, 100, 101})
            EXPECT_GT (channelDistance (image.getPixelAt (x, 9), trackGrey), 40) << x;
        // Rows 2 and 17 lie above and below the track, so ink there can only be the thumb. It is
        // expected at 96 and 103 but not at 95 and 104, which gives the width of 8.
        for (const int x : {96, 100, 103})
        {
            EXPECT_FALSE (isClear (image, x, 2)) << x;
            EXPECT_FALSE (isClear (image, x, 17)) << x;
        }
        EXPECT_TRUE (isClear (image, 95, 2));
        EXPECT_TRUE (isClear (image, 104, 2));
        thumbCentre[dark] = image.getPixelAt (100, 10);
    }

    // The thumb is made from the theme's button colour: light on light, dark on dark.
    EXPECT_GT (thumbCentre[0].getBrightness(), 0.7f);
    EXPECT_LT (thumbCentre[1].getBrightness(), 0.45f);
}

TEST_F (Drawing, TrackRowsAndThumbBoxWidths)
{
    DefaultLookAndFeel lf;
    juce::Slider slider;

    struct Track
    {
        int y, height, firstRow;
    };
    // The track is 6 high and centred with integer division: height 20 gives (20 - 6) / 2 = 7,
    // height 21 gives 15 / 2 = 7 as well, height 9 gives 3 / 2 = 1, and a y of 5 moves the first
    // case to 12.
    for (const auto& t : {Track{0, 20, 7}, Track{0, 21, 7}, Track{5, 20, 12}, Track{0, 9, 1}})
    {
        auto image = blankImage (40, 40, clear);
        juce::Graphics g (image);
        // The style passed is vertical, yet the track is still expected as six horizontal rows.
        lf.drawLinearSliderBackground (g, 0, t.y, 40, t.height, 0, 0, 0, juce::Slider::LinearVertical,
                                       slider);
        // Each row is compared with tolerance 0, so a blurred edge or a track one row too high or
        // too low fails.
        for (int y = 0; y < 40; ++y)
            EXPECT_EQ (pixelNear (image, 20, y, trackGrey, 0), y >= t.firstRow && y < t.firstRow + 6)
                << "height " << t.height << ", row " << y;
    }

    // Draws the thumb alone, without a track, and returns the columns it covers in row 10 of the
    // 20.
    const auto columns =
        [&] (DefaultSliderLAF& laf, juce::Slider::SliderStyle style, float pos, float min, float max)
    {
        auto image = blankImage (200, 20, clear);
        juce::Graphics g (image);
        laf.drawLinearSliderThumb (g, 0, 0, 200, 20, pos, min, max, style, slider);
        return coveredColumns (image, 10);
    };
    const auto range = [] (int first, int last)
    {
        std::vector<int> r;
        for (int x = first; x <= last; ++x)
            r.push_back (x);
        return r;
    };

    // Two thumbs at one position meet in that column: 93 to 100 and 100 to 107.
    EXPECT_EQ (columns (lf, juce::Slider::TwoValueHorizontal, 100, 100, 100), range (93, 107));
    EXPECT_EQ (columns (lf, juce::Slider::LinearHorizontal, 100, 0, 0), range (96, 103));

    // A radius of 4 gives a thumb of 4 columns, 98 to 101, while a radius of 20 gives 96 to 103,
    // the same 8 columns as the default: a small radius narrows the thumb and a large one does not
    // widen it.
    SmallThumbLAF narrow (4), wide (20);
    EXPECT_EQ (columns (narrow, juce::Slider::LinearHorizontal, 100, 0, 0), range (98, 101));
    EXPECT_EQ (columns (wide, juce::Slider::LinearHorizontal, 100, 0, 0), range (96, 103));
}

TEST_F (Drawing, OnlyABarSlidersValueBoxIsBold)
{
    DefaultLookAndFeel lf;
    for (const auto style :
         {juce::Slider::LinearBar, juce::Slider::LinearHorizontal, juce::Slider::LinearBarVertical})
    {
        juce::Slider slider (style, juce::Slider::TextBoxLeft);
        // The look-and-feel hands over a new label that the caller must delete.
        std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
        // The vertical bar is in the list to show that the bold font belongs to LinearBar alone
        // and not to bars in general.
        EXPECT_EQ (box->getFont().isBold(), style == juce::Slider::LinearBar) << (int)style;
    }
}

TEST_F (Drawing, FlatButtonBackgroundStates)
{
    const juce::Colour colour (0xff3060a0);
    const juce::Colour white (0xffffffff);

    struct Case
    {
        const char* what;
        juce::Colour colour;
        bool enabled, highlighted, down;
        juce::Colour expected;
    };
    // The expected colours follow from the face 0xff3060a0. Highlighting goes a quarter of the way
    // to the accent, so red rises from 48 to about 100; disabling lays the face at half alpha over
    // white, so red becomes about 152; pressing divides by 1.75, so red falls to about 27. The
    // transparent row sets every state flag and must still leave the white ground untouched.
    const Case cases[] = {
        {"plain", colour, true, false, false, colour},
        {"highlighted", colour, true, true, false,
         colour.interpolatedWith (juce::Colour (0xffff6c00), 0.25f)},
        {"disabled", colour, false, false, false, white.overlaidWith (colour.withAlpha (0.5f))},
        {"down", colour, true, false, true, colour.darker (0.75f)},
        {"transparent", clear, true, true, true, white},
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("B");
        button.setSize (40, 20);
        button.setEnabled (c.enabled);
        // The pressed state is read from the button, while highlighting is handed to the drawing
        // method as an argument.
        if (c.down)
            button.setState (juce::Button::buttonDown);

        auto image = blankImage (40, 20);
        {
            // The context has a block of its own, so it is gone before the pixels are read.
            juce::Graphics g (image);
            DefaultLookAndFeel::drawFlatButtonBackground (g, button.getLocalBounds(), button, c.colour,
                                                          c.highlighted);
        }
        EXPECT_TRUE (pixelNear (image, 20, 10, c.expected)) << c.what;
        // One pixel from the left edge the colour is still the plain face: this background has no
        // outline.
        EXPECT_TRUE (pixelNear (image, 1, 10, c.expected)) << c.what;
        // Corners are rounded by 1.5: the corner pixel is mostly ground.
        if (!c.colour.isTransparent())
        {
            // The corner must be nearer to white than the full face is. The transparent case is
            // left out because its expected colour is white itself, at distance 0, and nothing can
            // be nearer.
            EXPECT_LT (channelDistance (image.getPixelAt (0, 0), white), channelDistance (c.expected, white))
                << c.what;
        }
    }
}

TEST_F (Drawing, TextButtonBackgroundOutlineAndText)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;
    Drawn<juce::TextButton> button (lf, "Save");
    button.component.setSize (80, 24);

    // The light theme's colours, which this test expects without choosing a theme itself.
    const juce::Colour face (0xffe5e5e5), outline (0xff514747), text (0xff871d1d);

    auto image = snapshotOf (button.component);
    saveSnapshot (image, "text-button");
    EXPECT_TRUE (pixelNear (image, 6, 12, face));
    EXPECT_TRUE (pixelNear (image, 40, 0, outline, 6));
    EXPECT_TRUE (pixelNear (image, 0, 12, outline, 6));
    EXPECT_GT (countPixels (image, {20, 4, 40, 16}, text, 10), 10);
    EXPECT_TRUE (isClear (image, 0, 0)); // corner of 4

    button.component.setState (juce::Button::buttonDown);
    image = snapshotOf (button.component);
    // A pressed face is divided by 1.15, so its grey goes from 229 to about 199.
    EXPECT_TRUE (pixelNear (image, 6, 12, face.darker (0.15f)));
    button.component.setState (juce::Button::buttonNormal);

    button.component.setEnabled (false);
    image = snapshotOf (button.component);
    // Half alpha for the face, and for the outline drawn over it.
    EXPECT_NEAR (image.getPixelAt (6, 12).getAlpha(), 128, 2);
    // The outline at half alpha lies over a face at half alpha: 0.5 + 0.5 x 0.5 = 0.75, which is
    // about 191 of 255.
    EXPECT_NEAR (image.getPixelAt (40, 0).getAlpha(), 192, 4);
    button.component.setEnabled (true);

    // A transparent outline colour on the button removes the outline of that button only.
    button.component.setColour (DefaultLookAndFeel::buttonOutlineColourId, clear);
    // Without its outline the edge pixel shows the face, so the face reaches the edge and the
    // outline is drawn over it.
    image = snapshotOf (button.component);
    EXPECT_TRUE (pixelNear (image, 40, 0, face));

    // Toggled on: the accent face and the outline-on colour.
    button.component.removeColour (DefaultLookAndFeel::buttonOutlineColourId);
    // Blue occurs nowhere else in the button, so finding it on the edge proves that the toggled
    // state uses the outline-on colour.
    button.component.setColour (DefaultLookAndFeel::buttonOutlineOnColourId, juce::Colours::blue);
    button.component.setToggleState (true, juce::dontSendNotification);
    image = snapshotOf (button.component);
    EXPECT_TRUE (pixelNear (image, 6, 12, juce::Colour (0xfff25e0d)));
    EXPECT_TRUE (pixelNear (image, 40, 0, juce::Colours::blue, 6));
}

TEST_F (Drawing, RoundedBoxesMasksAndLines)
{
    const juce::Colour fill (0xff20a040), line (0xff0000ff), mask (0xffff0000);

    // A 2 x 2 box has no inside: only the outline is drawn.
    auto image = blankImage (6, 6, clear);
    {
        juce::Graphics g (image);
        DefaultLookAndFeel::drawRoundedBox (g, juce::Rectangle<int> (2, 2, 2, 2), fill, line, 0.0f, 1.0f);
    }
    EXPECT_EQ (countPixels (image, image.getBounds(), fill, 40), 0);
    EXPECT_GT (countPixels (image, image.getBounds(), line, 40), 0);

    // A larger one: filled inside the 1-pixel inset, the outline on the edge.
    image = blankImage (40, 30, clear);
    {
        juce::Graphics g (image);
        DefaultLookAndFeel::drawRoundedBox (g, juce::Rectangle<int> (0, 0, 40, 30), fill, line, 4.0f, 1.0f);
    }
    EXPECT_TRUE (pixelNear (image, 20, 15, fill));
    EXPECT_TRUE (pixelNear (image, 20, 0, line));
    EXPECT_TRUE (pixelNear (image, 0, 15, line));

    // Rounded on one side only; top (8) and any other value (4) round the top corners.
    struct Side
    {
        int side;
        bool topLeft, topRight, bottomLeft, bottomRight;
    };
    // The side values select the corners to round: 1 the left pair, 2 the right pair, 16 the
    // bottom pair.
    for (const auto& s : {Side{1, true, false, true, false}, Side{2, false, true, false, true},
                          Side{16, false, false, true, true}, Side{8, true, true, false, false},
                          Side{4, true, true, false, false}})
    {
        image = blankImage (40, 30, clear);
        {
            juce::Graphics g (image);
            DefaultLookAndFeel::fillRoundedRectOnSide (g, {0.0f, 0.0f, 40.0f, 30.0f}, s.side, fill, 8.0f);
        }
        // A rounded corner leaves its outermost pixel fully clear. With radius 8 the arc's centre
        // is (8, 8), and the nearest point of pixel (0, 0) is 7 x 1.41 = 9.9 away from it, so not
        // even antialiasing touches the pixel.
        EXPECT_EQ (isClear (image, 0, 0), s.topLeft) << s.side;
        EXPECT_EQ (isClear (image, 39, 0), s.topRight) << s.side;
        EXPECT_EQ (isClear (image, 0, 29), s.bottomLeft) << s.side;
        EXPECT_EQ (isClear (image, 39, 29), s.bottomRight) << s.side;
        EXPECT_TRUE (pixelNear (image, 20, 15, fill));
    }

    // Masking paints the corners only, then the outline.
    image = blankImage (40, 30, clear);
    {
        juce::Graphics g (image);
        DefaultLookAndFeel::maskRoundedCorners (g, juce::Rectangle<int> (0, 0, 40, 30), mask, line, 8.0f,
                                                1.0f);
    }
    // Pixel (1, 1) is still outside the arc of radius 8 and takes the mask, while (10, 5) lies
    // past the corner and (20, 15) in the middle, so what was drawn there before would remain
    // visible.
    EXPECT_TRUE (pixelNear (image, 1, 1, mask, 60));
    EXPECT_TRUE (isClear (image, 20, 15));
    EXPECT_TRUE (isClear (image, 10, 5));
    EXPECT_TRUE (pixelNear (image, 20, 0, line));

    // The line widget's line ignores the area's own position.
    image = blankImage (40, 30, clear);
    {
        // The border is 5 at the top, 3 at the left and 4 at the right, and the area is 30 wide.
        // The line therefore runs from column 3 to 3 + 30 - 7 - 1 = 25 in row 5. Had the area's
        // position of (10, 10) been added, it would start at column 13 in row 15.
        juce::Graphics g (image);
        DefaultLookAndFeel::drawHorizontalLine (g, {10, 10, 30, 20}, juce::BorderSize<int> (5, 3, 5, 4),
                                                line);
    }
    EXPECT_EQ (coveredColumns (image, 5).front(), 3);
    EXPECT_EQ (coveredColumns (image, 5).back(), 3 + 30 - 7 - 1);
    EXPECT_TRUE (coveredColumns (image, 4).empty());
    EXPECT_TRUE (coveredColumns (image, 6).empty());
}

TEST_F (Drawing, StateColours)
{
    const juce::Colour on (0xff112233), off (0xff445566);
    // The first flag chooses between the on and the off colour, and a second flag of false halves
    // the alpha of the one chosen. The third flag of the longer form does not alter the off colour
    // here.
    EXPECT_EQ (DefaultLookAndFeel::chooseStateColour (true, true, false, on, off), on);
    EXPECT_EQ (DefaultLookAndFeel::chooseStateColour (false, true, true, on, off), off);
    EXPECT_EQ (DefaultLookAndFeel::chooseStateColour (true, false, on, off), on.withAlpha (0.5f));
    EXPECT_EQ (DefaultLookAndFeel::pressedColour (on, true), on.darker (0.15f));
    EXPECT_EQ (DefaultLookAndFeel::pressedColour (on, false), on);

    juce::TextButton button;
    button.setColour (juce::TextButton::textColourOnId, on);
    button.setColour (juce::TextButton::textColourOffId, off);
    // Asking for the pressed look leaves the text colour of an enabled button unchanged.
    EXPECT_EQ (DefaultLookAndFeel::getButtonTextColour (button, true), off);
    button.setToggleState (true, juce::dontSendNotification);
    button.setEnabled (false);
    // Toggled and disabled together: the on colour is chosen first and then drawn at half alpha.
    EXPECT_EQ (DefaultLookAndFeel::getButtonTextColour (button, false), on.withAlpha (0.5f));
}

TEST_F (Drawing, TabBarFrontTabAndLineBehindIt)
{
    DefaultLookAndFeel lf;
    Drawn<juce::TabbedButtonBar> bar (lf, juce::TabbedButtonBar::TabsAtTop);
    const juce::Colour tabColour (0xffd0d0d0);
    bar.component.addTab ("Presets", tabColour, -1);
    bar.component.addTab ("Skins", tabColour, -1);
    bar.component.setCurrentTabIndex (0);
    bar.component.setSize (240, 24);

    const auto image = snapshotOf (bar.component);
    saveSnapshot (image, "tab-bar");

    auto* front = bar.component.getTabButton (0);
    auto* other = bar.component.getTabButton (1);
    // The text's width is cut to a whole number before the 30 spare pixels are added, so a text
    // 41.8 wide would give a tab of 71. The order matters when the sum is compared exactly.
    EXPECT_EQ (front->getWidth(), (int)lf.getPanelFont().getStringWidthFloat ("Presets") + 30);

    const auto frontArea = front->getBounds();
    const auto otherArea = other->getBounds();
    EXPECT_GT (countPixels (image, frontArea, juce::Colour (0xff000000), 60), 15);
    EXPECT_GT (countPixels (image, otherArea, juce::Colour (0xff5b5b5b), 40), 15);
    // The other tab's text is grey 0x5b, or 91, well outside the tolerance of 30 from black, so
    // black ink found here would mean that it was drawn as the front tab.
    EXPECT_EQ (countPixels (image, otherArea, juce::Colour (0xff000000), 30), 0);

    // Behind its text the front tab keeps its colour; the other is 0.2 darker.
    EXPECT_TRUE (pixelNear (image, frontArea.getX() + 8, 12, tabColour));
    // Six pixels from the right edge is within the spare width beside the text. The tab's 208
    // divided by 1.2 gives about 173.
    EXPECT_TRUE (pixelNear (image, otherArea.getRight() - 6, 12, tabColour.darker (0.2f)));
    // The outline runs along the top edge.
    EXPECT_TRUE (pixelNear (image, frontArea.getCentreX(), 0, juce::Colour (0xff5b5b5b), 40));

    // Behind the front tab, a bar 20 high gets a line in its bottom row only.
    auto behind = blankImage (100, 20, clear);
    {
        juce::Graphics g (behind);
        lf.drawTabAreaBehindFrontButton (bar.component, g, 100, 20);
    }
    EXPECT_TRUE (pixelNear (behind, 50, 19, juce::Colour (0xff5b5b5b)));
    // Rows 0 to 18 must stay untouched, so that the line does not run into the tab itself.
    EXPECT_EQ (countPixelsUnlike (behind, {0, 0, 100, 19}, clear, 0), 0);
}

TEST_F (Drawing, DocumentWindowTitleBarAndCloseButton)
{
    DefaultLookAndFeel lf;
    // The last argument keeps the window off the desktop; it only serves as the source of the
    // title and the state.
    juce::DocumentWindow window ("Preset browser", juce::Colours::white, juce::DocumentWindow::closeButton,
                                 false);

    auto image = blankImage (300, 24, clear);
    {
        juce::Graphics g (image);
        // The title may use 240 pixels from column 30 on, so the 30 columns before it must show
        // nothing but the bar's grey.
        lf.drawDocumentWindowTitleBar (window, g, 300, 24, 30, 240, nullptr, true);
    }
    saveSnapshot (image, "title-bar");

    const juce::Colour barGrey (0xffcbcbcb), black (0xff000000);
    EXPECT_TRUE (pixelNear (image, 295, 2, barGrey));
    EXPECT_TRUE (pixelNear (image, 5, 20, barGrey));
    EXPECT_EQ (countPixelsUnlike (image, {0, 0, 30, 24}, barGrey, 2), 0);
    EXPECT_GT (countPixels (image, {30, 0, 270, 24}, black, 40), 40);

    // The name is 0.65 of the bar high: its ink stays within the bar, centred vertically.
    int top = 24, bottom = -1;
    // Finds the first and last row with dark ink. If there were none, top would stay at 24 and
    // bottom at -1, and the height check below would fail, so a missing title cannot pass.
    for (int y = 0; y < 24; ++y)
        if (countPixels (image, {30, y, 270, 1}, black, 60) > 0)
        {
            top = juce::jmin (top, y);
            bottom = juce::jmax (bottom, y);
        }
    EXPECT_GE (top, 2);
    EXPECT_LE (bottom, 21);
    EXPECT_GE (bottom - top, 9);

    juce::TextButton close ("x"), minimise ("-");
    close.setSize (20, 16);
    // Bounds that no layout would produce, so that a move by the look-and-feel would show. They
    // must come back unchanged.
    minimise.setBounds (1, 2, 3, 4);
    lf.positionDocumentWindowButtons (window, 0, 0, 300, 24, &minimise, nullptr, &close, false);
    // The close button keeps its size and lands one pixel short of the bar's right and bottom
    // edges: 300 - 20 - 1 = 279 and 24 - 16 - 1 = 7.
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (279, 7, 20, 16));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    // A window without a close button passes null here, which must be accepted.
    lf.positionDocumentWindowButtons (window, 0, 0, 300, 24, &minimise, nullptr, nullptr, false);
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST_F (Drawing, FileBrowserRowsShowSizeAndDateOnlyWhenWideEnough)
{
    DefaultLookAndFeel lf;
    // The thread is never started, because no folder is scanned: the rows are drawn from the texts
    // given, and the list only supplies the colours.
    juce::TimeSliceThread thread ("rows");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    list.setLookAndFeel (&lf);

    // Draws one row with the same name, size and date each time, so that two images differ only by
    // the width, the kind of entry and the selection.
    const auto draw = [&] (int width, bool directory, bool selected)
    {
        auto image = blankImage (width, 24, clear);
        juce::Graphics g (image);
        lf.drawFileBrowserRow (g, width, 24, {}, "Warm Tape", nullptr, "12 KB", "3 Mar 2024 10:12", directory,
                               selected, 0, list);
        return image;
    };
    const auto detailInk = [] (const juce::Image& image)
    {
        // The size and date belong in the last 30 percent of the row. For a width of 600 that part
        // starts at column 420, far to the right of the short name, so ink found there is theirs.
        const auto x1 = juce::roundToInt ((float)image.getWidth() * 0.7f);
        return countPixelsUnlike (image, {x1, 0, image.getWidth() - x1, 24}, clear, 0);
    };

    // The limit is exact: a row 450 wide shows no details and one of 451 does. A folder shows none
    // even at 600.
    EXPECT_EQ (detailInk (draw (450, false, false)), 0);
    EXPECT_GT (detailInk (draw (451, false, false)), 20);
    EXPECT_EQ (detailInk (draw (600, true, false)), 0);

    const auto wide = draw (600, false, false);
    saveSnapshot (wide, "file-browser-row");
    EXPECT_GT (countPixels (wide, {420, 0, 180, 24}, juce::Colour (0xff555555), 60), 10);
    EXPECT_GT (countPixels (wide, {32, 0, 200, 24}, juce::Colour (0xff000000), 60), 20);

    // Folder and document images differ, and sit left of the text.
    const auto folder = draw (300, true, false), document = draw (300, false, false);
    EXPECT_GT (countPixelsUnlike (folder, {2, 2, 28, 20}, clear, 0), 20);
    EXPECT_GT (countPixelsUnlike (document, {2, 2, 28, 20}, clear, 0), 20);
    // Ink in both pictures does not yet prove two different icons, so the pixels are compared one
    // by one inside the icon's area, left of the text that starts at about column 32.
    int differing = 0;
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 30; ++x)
            differing += folder.getPixelAt (x, y) != document.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);

    // A selected row is filled with the list's highlight colour.
    EXPECT_TRUE (pixelNear (draw (300, false, true), 280, 2, juce::Colour (0xffeb6e2a)));
    // A colour set on the list itself takes precedence over the look-and-feel's.
    list.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colours::green);
    EXPECT_TRUE (pixelNear (draw (300, false, true), 280, 2, juce::Colours::green));
    list.setLookAndFeel (nullptr);
}

TEST_F (Drawing, FileBrowserLayoutAndGoUpButton)
{
    // The smallest preview that JUCE accepts; it exists only to take up its share of the layout.
    struct Preview : juce::FilePreviewComponent
    {
        void selectedFileChanged (const juce::File&) override {}
    };

    TempFolder temp;
    DefaultLookAndFeel lf;
    Preview preview;
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode |
                                            juce::FileBrowserComponent::canSelectFiles,
                                        temp.folder, nullptr, &preview);
    browser.setLookAndFeel (&lf);
    browser.setSize (300, 200);

    // The preview takes a third of the width, 300 / 3 = 100, at the right and over the full
    // height.
    EXPECT_EQ (preview.getBounds(), juce::Rectangle<int> (200, 0, 100, 200));

    TextButtonWithIcon* goUp = nullptr;
    juce::ComboBox* pathBox = nullptr;
    juce::Component* fileList = nullptr;
    // The children are told apart by their types. Finding a TextButtonWithIcon also shows that the
    // go-up button came from this look-and-feel, since JUCE's own is of another type.
    for (auto* child : browser.getChildren())
    {
        if (auto* b = dynamic_cast<TextButtonWithIcon*> (child))
            goUp = b;
        else if (auto* c = dynamic_cast<juce::ComboBox*> (child))
            pathBox = c;
        else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
            fileList = child;
    }

    // These stop the test here, because the pointers are used right below.
    ASSERT_NE (goUp, nullptr);
    ASSERT_NE (pathBox, nullptr);
    ASSERT_NE (fileList, nullptr);
    // Left of the preview remain 200 pixels, less a gap of 4. The button is 50 wide and ends at
    // 196, and the path box stops 6 before it, at 140. The list begins 4 below the row of 22 and
    // reaches the bottom: 26 + 174 = 200.
    EXPECT_EQ (goUp->getBounds(), juce::Rectangle<int> (146, 0, 50, 22));
    EXPECT_EQ (pathBox->getBounds(), juce::Rectangle<int> (0, 0, 140, 22));
    EXPECT_EQ (fileList->getBounds(), juce::Rectangle<int> (0, 26, 196, 174));

    EXPECT_FALSE (goUp->getWantsKeyboardFocus());
    EXPECT_TRUE (goUp->getButtonText().isEmpty());
    // The button has no text, so the icon is all that tells the user what it does.
    EXPECT_NE (goUp->getShownIcon(), nullptr);
    saveSnapshot (snapshotOf (browser), "file-browser");

    browser.setLookAndFeel (nullptr);
}

TEST_F (Drawing, ScrollBarThumbAndPopupSeparator)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&lf);

    auto image = blankImage (10, 100, clear);
    {
        juce::Graphics g (image);
        // The thumb starts at 20 and is 40 long, so row 40 is inside it and row 18 above it.
        // Column 2 stays clear beside it, as the thumb is narrower than the bar.
        lf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 40, false, false);
    }
    EXPECT_TRUE (pixelNear (image, 5, 40, juce::Colour (0xff6e6e6e)));
    EXPECT_TRUE (isClear (image, 2, 40));
    EXPECT_TRUE (isClear (image, 5, 18));
    {
        juce::Graphics g (image);
        // Drawn over the first picture with the pointer over the bar: the thumb must cover the
        // former grey completely.
        lf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 40, true, false);
    }
    EXPECT_TRUE (pixelNear (image, 5, 40, juce::Colour (0xff000000)));
    bar.setLookAndFeel (nullptr);

    // The separator line is read from the theme at drawing time.
    theme->setTheme ("Dark");
    image = blankImage (100, 12, clear);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, {0, 0, 100, 12}, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // The line keeps 5 pixels free on both sides of the 100 and is one row high, with nothing in
    // the rows above and below.
    EXPECT_EQ (coveredColumns (image, 5).front(), 5);
    EXPECT_EQ (coveredColumns (image, 5).back(), 94);
    EXPECT_TRUE (pixelNear (image, 50, 5, juce::Colour (0xffb7b7b7), 0));
    EXPECT_TRUE (coveredColumns (image, 4).empty());
    EXPECT_TRUE (coveredColumns (image, 6).empty());
}

TEST_F (Drawing, LabelsTooltipsMenusAndDrawableButtons)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;

    // A label with a background and an outline: rounded corners of 4, the theme's text colour.
    Drawn<juce::Label> label (lf, juce::String(), "Warm Tape");
    label.component.setSize (120, 22);
    label.component.setColour (juce::Label::backgroundColourId, juce::Colour (0xffe0e0e0));
    label.component.setColour (juce::Label::outlineColourId, juce::Colour (0xff0000ff));
    auto image = snapshotOf (label.component);
    saveSnapshot (image, "label");
    EXPECT_TRUE (isClear (image, 0, 0));
    EXPECT_TRUE (pixelNear (image, 60, 0, juce::Colour (0xff0000ff), 6));
    // Column 115 is to the right of the text, so the plain background shows there.
    EXPECT_TRUE (pixelNear (image, 115, 11, juce::Colour (0xffe0e0e0)));
    EXPECT_GT (countPixels (image, {2, 2, 116, 18}, juce::Colour (0xff000000), 40), 20);

    // Disabled: everything at half alpha.
    label.component.setEnabled (false);
    image = snapshotOf (label.component);
    EXPECT_NEAR (image.getPixelAt (115, 11).getAlpha(), 128, 2);
    label.component.setEnabled (true);

    // The hard label draws straight into its border, in the label's text colour.
    label.component.setBorderSize (juce::BorderSize<int> (0, 40, 0, 0));
    // Red sets the label's own text colour apart from the theme's black.
    label.component.setColour (juce::Label::textColourId, juce::Colours::red);
    image = blankImage (120, 22, clear);
    {
        juce::Graphics g (image);
        lf.drawHardLabel (g, label.component);
    }
    // The left border of 40 must stay clear although the label has a background colour: the hard
    // label draws its text and no box.
    EXPECT_EQ (countPixelsUnlike (image, {0, 0, 40, 22}, clear, 0), 0);
    EXPECT_GT (countPixels (image, {40, 0, 80, 22}, juce::Colours::red, 40), 20);

    // Tooltips: JUCE's tooltip background in a rounded box, black text.
    image = blankImage (120, 22, clear);
    {
        juce::Graphics g (image);
        lf.drawTooltip (g, "Dry/wet", 120, 22);
    }
    EXPECT_TRUE (pixelNear (image, 4, 11, juce::Colour (0xffeeeebb)));
    EXPECT_TRUE (pixelNear (image, 60, 0, juce::Colour (0xff444444), 40));
    EXPECT_GT (countPixels (image, {2, 2, 116, 18}, juce::Colour (0xff000000), 40), 10);

    // Popup menus: a 1-pixel black frame around the theme's window background.
    image = blankImage (60, 40, clear);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, 60, 40);
    }
    EXPECT_TRUE (pixelNear (image, 0, 20, juce::Colour (0xff000000)));
    // The first pixel inside is already the background, so the frame is exactly one pixel wide.
    EXPECT_TRUE (pixelNear (image, 1, 20, juce::Colour (0xffc9c9c9)));
    EXPECT_TRUE (pixelNear (image, 30, 39, juce::Colour (0xff000000)));

    // Drawable buttons draw the look-and-feel's button background in their own colours.
    Drawn<juce::DrawableButton> tool (lf, "tool", juce::DrawableButton::ImageRaw);
    // No image is set, so the centre shows the button's background alone.
    tool.component.setSize (24, 24);
    image = snapshotOf (tool.component);
    EXPECT_TRUE (pixelNear (image, 12, 12, juce::Colour (0xfff0f0f0)));
    // The toggled colour is set on the button itself and must win over the look-and-feel's.
    tool.component.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::yellow);
    tool.component.setToggleState (true, juce::dontSendNotification);
    image = snapshotOf (tool.component);
    EXPECT_TRUE (pixelNear (image, 12, 12, juce::Colours::yellow));

    // The corner resizer lights up while the pointer is over it.
    image = blankImage (16, 16, clear);
    {
        juce::Graphics g (image);
        lf.drawCornerResizer (g, 16, 16, true, false);
    }
    // The lit colour is sought on the grip in the lower right half; the upper left corner must
    // stay free.
    EXPECT_TRUE (pixelNear (image, 11, 10, juce::Colour (0xffccff52)));
    EXPECT_TRUE (isClear (image, 3, 3));
}

TEST_F (Drawing, TextEditorsScrollArrowsAndDisclosureTriangles)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;

    // Text editors: the theme's editor background inside a rounded outline.
    for (const int dark : {0, 1})
    {
        theme->setTheme (dark ? "Dark" : "Light");
        // A new editor in each round, made after the switch, so it starts with the colours of the
        // theme being checked.
        Drawn<juce::TextEditor> editor (lf);
        editor.component.setSize (100, 24);
        // The second argument keeps the editor from sending a change message.
        editor.component.setText ("Author", false);
        const auto image = snapshotOf (editor.component);
        saveSnapshot (image, dark ? "text-editor-dark" : "text-editor-light");
        EXPECT_TRUE (pixelNear (image, 90, 12, juce::Colour (dark ? 0xff383838 : 0xffffffff)));
        EXPECT_TRUE (pixelNear (image, 50, 0, juce::Colour (dark ? 0xff8a8a8a : 0xff747474), 6));
        EXPECT_TRUE (isClear (image, 0, 0));
        EXPECT_GT (countPixels (image, {2, 2, 60, 20}, juce::Colour (dark ? 0xffe6e6e6 : 0xff000000), 40),
                   10);
    }

    // Scroll-bar arrows point their way inside a 13 x 13 box.
    juce::ScrollBar bar (true);
    // Counts the ink of one arrow inside a small area. The directions are JUCE's: 0 up, 1 right, 2
    // down, 3 left. Each call has an image of its own, so an earlier arrow cannot add to the
    // count.
    const auto arrowInk = [&] (int direction, juce::Rectangle<int> area)
    {
        auto image = blankImage (13, 13, clear);
        juce::Graphics g (image);
        lf.drawScrollbarButton (g, bar, 13, 13, direction, true, false, false);
        return countPixelsUnlike (image, area, clear, 0);
    };
    EXPECT_GT (arrowInk (0, {5, 1, 3, 2}), 0);  // tip at the top
    EXPECT_EQ (arrowInk (0, {5, 11, 3, 2}), 0); // nothing below the stem
    // The down arrow is the mirror of the up arrow: ink near the bottom and none in the top two
    // rows.
    EXPECT_GT (arrowInk (2, {5, 10, 3, 2}), 0);
    EXPECT_EQ (arrowInk (2, {5, 0, 3, 2}), 0);
    // For right and left the tip is looked for in two columns near the side that the arrow points
    // to, around the middle rows.
    EXPECT_GT (arrowInk (1, {10, 5, 2, 3}), 0);
    EXPECT_GT (arrowInk (3, {1, 5, 2, 3}), 0);

    // Disclosure triangles: pointing right when collapsed, down when expanded.
    const auto triangle = [&] (bool collapsed)
    {
        auto image = blankImage (20, 20, clear);
        juce::Graphics g (image);
        lf.drawDisclosureTriangle (g, 0, 0, 20, 20, collapsed);
        return image;
    };
    const auto right = triangle (true), down = triangle (false);
    // The two triangles mirror each other across the diagonal, so the points checked are the same
    // with x and y exchanged: (5, 10) and (10, 5) lie inside, (10, 4) and (4, 10) outside.
    EXPECT_TRUE (pixelNear (right, 5, 10, juce::Colour (0xff808080)));
    EXPECT_TRUE (isClear (right, 10, 4));
    EXPECT_TRUE (pixelNear (down, 10, 5, juce::Colour (0xff808080)));
    EXPECT_TRUE (isClear (down, 4, 10));
}
