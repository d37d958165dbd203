/*
 * Compares the colours that the look-and-feel classes resolve with two tables, one of colours that
 * stay the same and one with a light and a dark value per id. The tests switch the shared
 * GlobalGuiTheme by name and expect living look-and-feels to follow, new ones to start in the
 * current theme and destroyed ones to be left out. Small component trees show that the same
 * colours reach what is drawn.
 */
#include "LookAndFeelTestSupport.h"

namespace
{
struct FixedColour
{
    juce::uint32 id;
    juce::uint32 colour;
};

// Colours that do not follow the theme, including the slider look-and-feel's two.
const FixedColour fixedColours[] = {
    {0x1000541, 0xff000000}, {0x1000540, 0xffeb6e2a}, {0x1001f00, 0x00000000}, {0x1001f01, 0xff000000},
    {0x1001f02, 0xffffffff}, {0xe000000, 0xffffa35f}, {0xe000001, 0xffff6c00}, {0xe000002, 0xffffffff},
    {0xe000003, 0xff000000}, {0xf006000, 0xffffffff}, {0xf006001, 0xff000000}, {0xf010000, 0xffffffff},
    {0x1004011, 0xfff0f0f0}, {0x1004012, 0xfff0f0f0}, {0x1004010, 0xff000000}, {0x1001c10, 0xff444444},
    {0x1001c00, 0xff000000}, {0x0, 0xff000000},       {0x1, 0xff808080},       {0x2, 0xffffffff},
    {0x3, 0xffffff00},       {0xf005000, 0xff7c7c7c}, {0xf002200, 0xffd0d0d0}, {0xf002201, 0xff000000},
    {0xf002202, 0xffd0d0d0}, {0xf003000, 0xffc5c5c5}, {0xf003001, 0xff000000}, {0xf003002, 0xff5b5b5b},
    {0xf000000, 0xffe3e3e3}, {0x1005003, 0xffffa35f}, {0x1005004, 0xffff6c00}, {0x1001312, 0xff000000},
    {0x1001311, 0xff808080},
};

struct ThemeColour
{
    // Unsigned, because an id such as 0xe0000000 does not fit a signed int and the braced table
    // would be refused as narrowing. expectColours casts it back to the int that JUCE takes.
    juce::uint32 id;
    juce::uint32 light, dark;
};

// Ids copied from the palette, with the colours each theme gives them.
const ThemeColour themeColours[] = {
    {0xf00a000, 0xff514747, 0xff998c8c},  {0xf00a001, 0xff514747, 0xff998c8c},
    {0xf001000, 0xffc9c9c9, 0xff454545},  {0xf001001, 0xff000000, 0xff000000},
    {0xf001002, 0xffffffff, 0xffffffff},  {0xe0000000, 0xff871d1d, 0xffffcccc},
    {0xf00a002, 0xff000000, 0xffe6e6e6},  {0xf00a004, 0xffffffff, 0xff383838},
    {0xf00a005, 0x00000000, 0x00000000},  {0x1000281, 0xff000000, 0xffe6e6e6},
    {0x1000282, 0x00000000, 0x00000000},  {0x1000280, 0x00000000, 0x00000000},
    {0x1000200, 0xffffffff, 0xff383838},  {0x1000201, 0xff000000, 0xffe6e6e6},
    {0x1000205, 0xff747474, 0xff8a8a8a},  {0x1000202, 0xfff25e0d, 0xfff25e0d},
    {0x1000203, 0xff000000, 0xff000000},  {0x1000204, 0xff000000, 0xffe6e6e6},
    {0x1000100, 0xffe5e5e5, 0xff333333},  {0x1000101, 0xfff25e0d, 0xfff25e0d},
    {0x1000103, 0xff000000, 0xff000000},  {0x1000102, 0xff871d1d, 0xffffcccc},
    {0x1000700, 0xffc9c9c9, 0xff454545},  {0x1000900, 0xfff25e0d, 0xfff25e0d},
    {0x1000800, 0xff000000, 0xff000000},  {0x1000600, 0xff000000, 0xffe6e6e6},
    {0xf0009001, 0xff000000, 0xffe6e6e6}, {0x1000400, 0xff6e6e6e, 0xff979797},
};

// Walks both tables for one look-and-feel. The text in what names the stage of the test, since the
// same rows are checked several times in one test and a failure would otherwise not tell which
// pass it came from.
void expectColours (juce::LookAndFeel& lf, bool dark, const char* what)
{
    for (const auto& row : fixedColours)
    {
        const auto id = (int)row.id;
        // Asked before the colour itself, because JUCE answers black for an id it does not know
        // and a row that expects black would then pass. A failure leaves this function only; the
        // calling test goes on.
        ASSERT_TRUE (lf.isColourSpecified (id)) << what << ": id 0x" << juce::String::toHexString (id);
        EXPECT_EQ (lf.findColour (id).getARGB(), row.colour)
            << what << ": id 0x" << juce::String::toHexString (id);
    }

    for (const auto& row : themeColours)
    {
        const auto id = (int)row.id;
        ASSERT_TRUE (lf.isColourSpecified (id)) << what << ": id 0x" << juce::String::toHexString (id);
        EXPECT_EQ (lf.findColour (id).getARGB(), dark ? row.dark : row.light)
            << what << ": id 0x" << juce::String::toHexString (id) << (dark ? " (dark)" : " (light)");
    }
}

// A stand-in for an editor: a component tree drawn with its own look-and-feel.
struct Editor
{
    struct Root : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (findColour (DefaultLookAndFeel::windowBackgroundColourId));
        }
    };

    Editor()
    {
        // Set on the root alone: the button and the label have none of their own and find it
        // through their parent.
        root.setLookAndFeel (&lf);
        root.addAndMakeVisible (button);
        root.addAndMakeVisible (label);
        root.setSize (200, 60);
        button.setBounds (10, 10, 80, 24);
        label.setBounds (100, 10, 80, 24);
    }

    // Detaches the look-and-feel before any member goes. lf is declared first and so destroyed
    // last, after the components that draw with it.
    ~Editor() { root.setLookAndFeel (nullptr); }

    DefaultLookAndFeel lf;
    Root root;
    juce::TextButton button{"Save"};
    juce::Label label{{}, "Preset"};
};

// Counts the theme changes that reach a subclass, and passes each on to the base so that the
// colours still change.
struct CountingLookAndFeel : DefaultLookAndFeel
{
    void applyThemeColours() override
    {
        ++applied;
        DefaultLookAndFeel::applyThemeColours();
    }

    int applied = 0;
};
} // namespace

using LookAndFeelColours = LookAndFeelTest;

TEST_F (LookAndFeelColours, EveryIdInBothThemes)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    DefaultLookAndFeel lf;
    DialogButtonLF dialog;
    expectColours (lf, false, "light");
    expectColours (dialog, false, "dialog light");

    theme->setTheme ("Dark");
    expectColours (lf, true, "dark, followed");
    expectColours (dialog, true, "dialog dark, followed");

    // Made while the dark theme is on, so it must take the current colours at construction without
    // waiting for a change.
    DefaultLookAndFeel bornDark;
    expectColours (bornDark, true, "dark, new");

    theme->setTheme ("Light");
    expectColours (lf, false, "light again");
    expectColours (bornDark, false, "light again, second");
}

TEST_F (LookAndFeelColours, ComponentsFindTheThemeColoursThroughTheirLookAndFeel)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    Editor editor;
    EXPECT_EQ (editor.label.findColour (juce::Label::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (editor.button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xffe5e5e5u);

    theme->setTheme ("Dark");
    EXPECT_EQ (editor.label.findColour (juce::Label::textColourId).getARGB(), 0xffe6e6e6u);
    EXPECT_EQ (editor.button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff333333u);

    // A colour set on one instance stays there.
    editor.lf.setColour (juce::Label::textColourId, juce::Colours::green);
    DefaultLookAndFeel other;
    EXPECT_EQ (other.findColour (juce::Label::textColourId).getARGB(), 0xffe6e6e6u);
}

TEST_F (LookAndFeelColours, TwoEditorsOneClosedTheOtherSwitchesTheme)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    auto first = std::make_unique<Editor>();
    auto second = std::make_unique<Editor>();

    theme->setTheme ("Dark");
    // Closed while the theme lives on through this test's pointer, so the next switch happens with
    // one editor fewer.
    first.reset();

    // The closed editor's look-and-feel left the theme: only the survivor is told.
    theme->setTheme ("Light");
    expectColours (second->lf, false, "survivor");
    theme->setTheme ("Dark");
    expectColours (second->lf, true, "survivor");

    const auto image = snapshotOf (second->root);
    saveSnapshot (image, "survivor-dark");
    // The button starts at (10, 10) and is 24 high, so (12, 22) is on its face near the left edge;
    // (5, 50) lies below both children and shows the root's own background.
    EXPECT_TRUE (pixelNear (image, 12, 22, juce::Colour (0xff333333)));
    EXPECT_TRUE (pixelNear (image, 5, 50, juce::Colour (0xff454545)));
    EXPECT_GT (countPixels (image, second->label.getBounds(), juce::Colour (0xffe6e6e6), 30), 10);

    second.reset();
    // With both editors gone, the one holder left is this test's own pointer.
    EXPECT_EQ (themeHolders(), 1);
}

TEST_F (LookAndFeelColours, OverrideRunsOnThemeChangesButNotDuringConstruction)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    CountingLookAndFeel lf;
    // During construction of the base, a virtual call would reach DefaultLookAndFeel's version and
    // not this override, so the count starts at 0.
    EXPECT_EQ (lf.applied, 0);

    theme->setTheme ("Dark");
    EXPECT_EQ (lf.applied, 1);
    // Neither the current theme's name in lower case nor an unknown name may apply the colours
    // again, so the count stays at 1.
    theme->setTheme ("dark");
    theme->setTheme ("Blue");
    EXPECT_EQ (lf.applied, 1);
    theme->setTheme ("Light");
    EXPECT_EQ (lf.applied, 2);
}

TEST_F (LookAndFeelColours, DefaultButtonColoursComeFromTheTheme)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    for (const auto* name : {"Light", "Dark"})
    {
        theme->setTheme (name);
        // A new button in each round, so colours set on it under the light theme cannot carry over
        // into the dark one.
        juce::TextButton ok ("OK");
        DefaultLookAndFeel::applyDefaultButtonColours (ok, *theme);
        EXPECT_EQ (ok.findColour (juce::TextButton::buttonColourId),
                   theme->colours[GlobalGuiTheme::defaultButtonColour]);
        EXPECT_EQ (ok.findColour (juce::TextButton::textColourOnId), juce::Colours::white);
        EXPECT_EQ (ok.findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    }
}
