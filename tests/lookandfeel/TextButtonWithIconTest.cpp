/*
 * Checks a text button that carries an icon: where the icon and text sit, which coloured copy of
 * the icon is shown as the button's state changes, and how rows look in the light and dark themes.
 * Colour checks render a drawable into a small image and read the pixels back, so no window is
 * needed. Each test creates the look-and-feel before its rows, so the rows let go of it before it
 * is destroyed.
 */
#include "LookAndFeelTestSupport.h"

#include "lookandfeel/controls/TextButtonWithIcon.h"

namespace
{
// The colour most opaque pixels of a drawable carry.
juce::Colour inkOf (const juce::Drawable& drawable)
{
    // Starts fully transparent, so pixels the drawable leaves untouched have alpha 0 and are not
    // counted below.
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (image);
        drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    // Blended edge pixels carry mixed colours, so they are left out. A drawable without one opaque
    // pixel gives the default transparent colour.
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                ++counts[c.getARGB()];

    const auto best = std::max_element (counts.begin(), counts.end(),
                                        [] (auto& a, auto& b) { return a.second < b.second; });
    return best == counts.end() ? juce::Colour() : juce::Colour (best->first);
}

struct Row
{
    explicit Row (juce::LookAndFeel& lf, const char* text = "Factory")
        : button (text, DefaultLookAndFeel::createStandardIcon (27))
    {
        button.setLookAndFeel (&lf);
    }
    // A component does not own the look-and-feel set on it, so the pointer has to be cleared while
    // that object still exists.
    ~Row() { button.setLookAndFeel (nullptr); }

    TextButtonWithIcon button;
};
} // namespace

using TextButtonWithIconTest = LookAndFeelTest;

TEST_F (TextButtonWithIconTest, IconAndTextPlaces)
{
    DefaultLookAndFeel lf;
    Row row (lf);
    row.button.setSize (120, 20);

    // At height 20 the icon is 0.75 * 20 = 15 pixels square and stands (20 - 15) / 2 = 2 whole
    // pixels down. A factor of 0.5 gives 10 pixels, 5 down, and moves the left edge from 8 to 11,
    // so the icon shrinks around its centre.
    EXPECT_EQ (row.button.getIconArea(), juce::Rectangle<int> (8, 2, 15, 15));
    EXPECT_EQ (row.button.getTextLeft(), 6 + 15 + 10);
    EXPECT_FALSE (row.button.getWantsKeyboardFocus());

    row.button.setIconSpacing (0.5f);
    EXPECT_EQ (row.button.getIconArea(), juce::Rectangle<int> (11, 5, 10, 10));

    // Fitting the width to the text: the text in the button font, the icon and the two gaps.
    row.button.setIconSpacing (0.75f);
    // Cleared first, so the size checked below can only come from changeWidthToFitText.
    row.button.setSize (0, 0);
    row.button.changeWidthToFitText (20);
    const auto textWidth = lf.getTextButtonFont (row.button, 20).getStringWidth ("Factory");
    EXPECT_GT (textWidth, 20);
    EXPECT_EQ (row.button.getHeight(), 20);
    EXPECT_EQ (row.button.getWidth(), textWidth + 15 + 13 + 10 + 6);

    // The shown copy sits in the icon area.
    ASSERT_NE (row.button.getShownIcon(), nullptr);
    const auto shown = row.button.getShownIcon()->getBoundsInParent();
    // The pixel of slack allows for the drawn shape being rounded out to whole pixels.
    EXPECT_TRUE (row.button.getIconArea().expanded (1).contains (shown)) << shown.toString();
}

TEST_F (TextButtonWithIconTest, CopiesFollowStateAndTextColours)
{
    DefaultLookAndFeel lf;
    Row row (lf);
    row.button.setSize (120, 20);

    // offColour is never set on the button, so it has to come from the look-and-feel; onColour is
    // set on the button itself.
    const juce::Colour offColour (0xff871d1d), onColour (0xff2040c0);
    row.button.setColour (juce::TextButton::textColourOnId, onColour);
    row.button.updateIconColours();

    const auto* off = row.button.getShownIcon();
    ASSERT_NE (off, nullptr);
    EXPECT_EQ (inkOf (*off), offColour);

    row.button.setToggleState (true, juce::dontSendNotification);
    const auto* on = row.button.getShownIcon();
    // Comparing pointers shows that each state has a drawable of its own, not one recoloured in
    // place.
    EXPECT_NE (on, off);
    EXPECT_EQ (inkOf (*on), onColour);

    row.button.setState (juce::Button::buttonOver);
    const auto* onOver = row.button.getShownIcon();
    EXPECT_NE (onOver, on);
    EXPECT_EQ (inkOf (*onOver), onColour);
    row.button.setState (juce::Button::buttonNormal);

    // Disabled and on: the on-disabled copy, at half alpha.
    row.button.setEnabled (false);
    const auto* onDisabled = row.button.getShownIcon();
    EXPECT_NE (onDisabled, on);
    EXPECT_EQ (row.button.getNumChildComponents(), 1);
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (image);
        onDisabled->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    // inkOf counts opaque pixels only, so the faded copy is measured by its strongest alpha: half
    // of 255 is about 128.
    int maxAlpha = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            maxAlpha = juce::jmax (maxAlpha, (int)image.getPixelAt (x, y).getAlpha());
    EXPECT_NEAR (maxAlpha, 128, 2);

    // A new text colour reaches the copies when the look-and-feel changes.
    row.button.setEnabled (true);
    // Back to the off state, because the colour changed next belongs to the off copy.
    row.button.setToggleState (false, juce::dontSendNotification);
    row.button.setColour (juce::TextButton::textColourOffId, juce::Colours::green);
    row.button.sendLookAndFeelChange();
    EXPECT_EQ (inkOf (*row.button.getShownIcon()), juce::Colours::green);
}

TEST_F (TextButtonWithIconTest, FollowsTheThemeAndDrawsItsRow)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;

    juce::Image sheet (juce::Image::ARGB, 360, 60, true);
    // The light theme fills the left 180 pixels of the sheet and the dark one the right 180. The
    // theme is set before the rows are built.
    for (const int dark : {0, 1})
    {
        theme->setTheme (dark ? "Dark" : "Light");
        Row user (lf, "User"), factory (lf, "Factory");
        factory.button.setToggleState (true, juce::dontSendNotification);
        user.button.changeWidthToFitText (20);
        factory.button.changeWidthToFitText (20);

        EXPECT_EQ (inkOf (*user.button.getShownIcon()), theme->colours[GlobalGuiTheme::buttonTextColour]);

        juce::Graphics g (sheet);
        g.setOrigin (dark * 180, 0);
        g.setColour (theme->colours[GlobalGuiTheme::windowBackgroundColour]);
        g.fillRect (0, 0, 180, 60);
        g.setOrigin (10, 10);
        user.button.paintEntireComponent (g, false);
        // setOrigin adds to the origin already set, so this button is painted at y 10 + 26 = 36.
        g.setOrigin (0, 26);
        factory.button.paintEntireComponent (g, false);
    }
    saveSnapshot (sheet, "text-buttons-with-icon");

    // The icon is drawn left of the text in each row.
    const auto ground = sheet.getPixelAt (2, 2);
    // The rectangle is the icon area (8, 2, 15, 15) moved by the row's origin of (10, 10).
    EXPECT_GT (countPixelsUnlike (sheet, {18, 12, 15, 15}, ground, 30), 10);
    EXPECT_GT (countPixelsUnlike (sheet, {180 + 18, 12, 15, 15}, ground, 30), 10);
}
