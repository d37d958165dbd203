/*
 * Builds the About window on a stub plugin with fixed identity values and checks its layout in
 * pixels, its texts, the scrolling credits, the close button and the legibility of the drawn text.
 * Layout checks set the window's size first, because the children get their bounds from it. The
 * version and notice lines are checked both as results of static functions and as what the labels
 * show. Time and clicks are driven by hand, through direct timer callbacks and a run of the
 * message loop. The last test compares snapshots with and without a text to find its pixels.
 */
#include "DialogTestSupport.h"
#include "support/TextPixels.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "SkorvathBinaryData.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"

using namespace dialogtest;

namespace
{
const char* const definitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<PluginParameters application="Skorvath 2">
  <param index="0" name="Dynamics" value="0.5" auto="1"/>
</PluginParameters>
)";

// The identity the About window reads, with a branch and credits of the test's choosing.
class AboutPlugin : public BasePlugin
{
public:
    // The defaults describe the plain case: on master the build line stays hidden, and empty
    // credits make hasCredits false. The length passed for the XML leaves out the closing zero.
    explicit AboutPlugin (juce::String buildBranch = "master", juce::String creditsText = {})
        : BasePlugin (new ParameterManager (definitions, (int)std::strlen (definitions)))
        , branch (std::move (buildBranch))
        , credits (std::move (creditsText))
    {
    }

    juce::String getDescription() const override { return "Multiband Distortion Unit"; }
    juce::String getVersion() const override { return "2.3.2"; }
    juce::String getWebPage() const override { return "https://kelvra.invalid/products/skorvath2"; }
    juce::String getYear() const override { return "2008"; }
    juce::String getBuildDate() const override { return "2023-02-06"; }
    juce::String getBuildId() const override { return "698C5A4"; }
    juce::String getBranch() const override { return branch; }
    juce::String getProductName() const override { return "Skorvath 2"; }
    PluginEditor* createEditor() override { return nullptr; }
    bool hasCredits() const override { return credits.isNotEmpty(); }
    juce::String getCreditsText() const override { return credits; }

private:
    juce::String branch, credits;
};

// Makes a new drawable on each call, because a window is handed the ownership of its logo.
std::unique_ptr<juce::Drawable> logo()
{
    return DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::logo_svg,
                                                      (size_t)SkorvathBinaryData::logo_svgSize);
}

// getDrawableBounds is in the drawable's own coordinates; its transform gives the place and size
// at which it is shown in the parent.
juce::Rectangle<float> shownBounds (juce::Drawable& drawable)
{
    return drawable.getDrawableBounds().transformedBy (drawable.getTransform());
}
} // namespace

TEST (AboutWindow, LayoutAt950By320)
{
    AboutPlugin plugin;
    AboutWindow about (plugin, logo());
    about.setSize (950, 320);

    // The pane takes what the left column of 288 leaves: 950 - 288 = 662.
    EXPECT_EQ (about.getInfoPane().getBounds(), juce::Rectangle<int> (288, 0, 662, 320));

    ASSERT_NE (about.getBackground(), nullptr);
    // The emblem is larger than the space it sits in. Its side of 352 is 1.1 times the window's
    // height, and its centre at 144, 160 is the middle of the left column, so it runs from -32 to
    // 320 across, past the pane's left edge at 288.
    const auto emblem = shownBounds (*about.getBackground());
    EXPECT_NEAR (emblem.getWidth(), 352.0f, 0.5f);
    EXPECT_NEAR (emblem.getHeight(), 352.0f, 0.5f);
    EXPECT_NEAR (emblem.getCentreX(), 144.0f, 0.5f);
    EXPECT_NEAR (emblem.getCentreY(), 160.0f, 0.5f);

    auto& pane = about.getInfoPane();
    ASSERT_NE (pane.getLogo(), nullptr);
    const auto shownLogo = shownBounds (*pane.getLogo());
    EXPECT_NEAR (shownLogo.getHeight(), 85.0f, 1.0f);
    EXPECT_NEAR (shownLogo.getCentreX(), 331.0f, 1.0f);
    EXPECT_NEAR (shownLogo.getCentreY(), 50.0f, 1.0f);

    EXPECT_EQ (pane.getExtraInfo().getBounds(), juce::Rectangle<int> (0, 250, 662, 60));
    EXPECT_EQ (pane.getExtraInfo().getLink().getBounds(), juce::Rectangle<int> (0, 0, 662, 20));
    EXPECT_EQ (pane.getExtraInfo().getVersionLabel().getBounds(), juce::Rectangle<int> (0, 20, 662, 20));
    EXPECT_EQ (pane.getExtraInfo().getNoticeLabel().getBounds(), juce::Rectangle<int> (0, 40, 662, 20));
    EXPECT_EQ (pane.getCloseButton().getBounds(), juce::Rectangle<int> (637, 0, 25, 25));
}

TEST (AboutWindow, BuildLineOnlyOffMaster)
{
    struct Case
    {
        const char* branch;
        bool shown;
    };
    // Exactly master hides the line; an empty branch name counts as another branch and shows it.
    const Case cases[] = {{"master", false}, {"develop", true}, {"release-2.3", true}, {"", true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.branch);
        AboutPlugin plugin (c.branch);
        AboutWindow about (plugin, logo());
        about.setSize (950, 320);
        auto& label = about.getBuildInfoLabel();

        EXPECT_EQ (label.getParentComponent() == &about && label.isVisible(), c.shown);
        if (!c.shown)
            continue;

        EXPECT_EQ (label.getText(), plugin.getBuildInfoText());
        EXPECT_TRUE (label.getText().contains (c.branch));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffffff00));
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::black);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 352, 20));
        EXPECT_GT (about.getIndexOfChildComponent (&label),
                   about.getIndexOfChildComponent (about.getBackground()));
    }

    // Without the emblem the label would span the window; the emblem always parses here.
    AboutPlugin plugin ("develop");
    // The width follows the emblem's side, 1.1 times the height: 200 gives 220, as 320 gave 352. A
    // missing logo doesn't affect it.
    AboutWindow about (plugin, nullptr);
    about.setSize (600, 200);
    EXPECT_EQ (about.getBuildInfoLabel().getWidth(), 220);
}

TEST (AboutWindow, VersionLineTable)
{
    struct Case
    {
        const char *format, *architecture, *expected;
    };
    // Without an architecture the brackets go but the blank after the format stays, so the last
    // expected text ends in a space.
    const Case cases[] = {
        {"VST3", "x86_64", "Version 2.3.2 - Linux 64bit VST3 (x86_64)"},
        {"LV2", "x86_64", "Version 2.3.2 - Linux 64bit LV2 (x86_64)"},
        {"Standalone", "arm64", "Version 2.3.2 - Linux 64bit Standalone (arm64)"},
        {"VST3", "", "Version 2.3.2 - Linux 64bit VST3 "},
    };

    for (const auto& c : cases)
        EXPECT_EQ (AboutWindow::makeVersionLine ("2.3.2", "Linux", "64bit", c.format, c.architecture),
                   c.expected);

    // The window's line is this build's: the wrapper's format and the compiled architecture.
    AboutPlugin plugin;
    AboutWindow about (plugin, logo());
    // The format and architecture depend on how the test is built, so the expected line is made
    // from the same sources, and only the x86_64 ending is pinned, under its macro.
    const auto expected = AboutWindow::makeVersionLine (
        "2.3.2", "Linux", "64bit", plugin.getPluginFormatName(), BasePlugin::getProcessorArchitectureName());
    EXPECT_EQ (about.getInfoPane().getExtraInfo().getVersionLabel().getText(), expected);
#if defined(__x86_64__)
    EXPECT_TRUE (expected.endsWith (" (x86_64)"));
#endif
}

TEST (AboutWindow, NoticeAndLink)
{
    struct Case
    {
        const char *firstYear, *buildDate, *years;
    };
    // The range closes to one year when the build's year equals the first one, and also when no
    // year can be read from the build date.
    const Case cases[] = {
        {"2008", "2023-02-06", "2008-2023"},
        {"2008", "2008-05-01", "2008"},
        {"2008", "", "2008"},
        {"2008", "not a date", "2008"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (AboutWindow::makeNoticeText (c.firstYear, c.buildDate),
                   juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + c.years +
                       " Kelvra Group. All rights reserved.");

    AboutPlugin plugin;
    AboutWindow about (plugin, logo());
    auto& info = about.getInfoPane().getExtraInfo();
    EXPECT_EQ (info.getLink().getButtonText(), "https://kelvra.invalid/products/skorvath2");
    EXPECT_EQ (info.getLink().getURL().toString (false), "https://kelvra.invalid/products/skorvath2");
    EXPECT_FALSE (info.getLink().getWantsKeyboardFocus());
    EXPECT_EQ (info.getNoticeLabel().getText(), AboutWindow::makeNoticeText ("2008", "2023-02-06"));
    EXPECT_EQ (info.getNoticeLabel().findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));
}

TEST (AboutWindow, CreditsScrollOnlyWhenThereAreSome)
{
    {
        AboutPlugin plugin;
        AboutWindow about (plugin, logo());
        about.setSize (950, 320);
        about.setVisible (true);
        EXPECT_EQ (about.getCredits().getParentComponent(), nullptr);
        EXPECT_FALSE (about.getCredits().isTimerRunning());
    }

    // Both kinds of line end count as one break, so this makes three lines, and 3 x 13 pixels give
    // the label height of 39.
    AboutPlugin plugin ("master", "Design\r\nCode\nSound");
    AboutWindow about (plugin, logo());
    about.setSize (950, 320);
    auto& credits = about.getCredits();
    ASSERT_EQ (credits.getParentComponent(), &about);
    EXPECT_EQ (credits.getNumberOfLines(), 3);
    EXPECT_EQ (credits.getLabel().getHeight(), 39);

    about.setVisible (true);
    EXPECT_TRUE (credits.isTimerRunning());
    EXPECT_EQ (credits.getTimerInterval(), 50);
    const auto start = credits.getHeight() + 5;
    EXPECT_EQ (credits.getLabel().getY(), start);

    // Upward one pixel a tick, then again from below once the bottom passed the top.
    for (int tick = 1; tick <= start + 39; ++tick)
    {
        // Called directly, so the test doesn't wait 50 ms for each step. After start + 39 ticks
        // the label's y is -39, which puts its bottom at 0; the next tick sends it back to the
        // start.
        credits.timerCallback();
        ASSERT_EQ (credits.getLabel().getY(), start - tick) << tick;
    }
    credits.timerCallback();
    EXPECT_EQ (credits.getLabel().getY(), start);

    about.setVisible (false);
    EXPECT_FALSE (credits.isTimerRunning());
}

TEST (AboutWindow, TheCloseButtonEndsItsFrontEntry)
{
    TestEditor editor (950, 320);
    AboutPlugin plugin;
    auto about = std::make_unique<AboutWindow> (plugin, logo());
    about->setSize (950, 320);
    FrontWindow::showCentredIn (editor, *about, FrontWindow::modal);

    // triggerClick posts the click rather than running it at once, so nothing happens until the
    // message loop has run.
    about->getInfoPane().getCloseButton().triggerClick();
    runMessageLoop();

    // Closing hides the window and reports it to the editor, but doesn't delete it: the test still
    // owns it through the unique_ptr.
    EXPECT_FALSE (about->isVisible());
    ASSERT_EQ (editor.closedFronts.size(), 1u);
    EXPECT_EQ (editor.closedFronts[0].first, about.get());
    EXPECT_EQ (editor.getNumEntries(), 0);
}

TEST (AboutWindow, EveryTextIsLegibleAtEveryScale)
{
    for (const auto* branch : {"master", "develop"})
        for (const auto scale : {1.0f, 1.25f, 1.5f, 2.0f})
        {
            const auto what = juce::String (branch) + " at " + juce::String (scale);
            // As the editor shows it: laid out at 950 x 320, carrying the GUI scale.
            TestEditor editor ((int)std::ceil (950.0f * scale), (int)std::ceil (320.0f * scale));
            editor.setScaleFactor (scale);
            AboutPlugin plugin (branch);
            AboutWindow about (plugin, logo());
            editor.addChildComponent (about);
            ScaledGUI::setScaledBounds (about, editor.getLocalBounds(), &editor);
            about.setVisible (true);

            auto& info = about.getInfoPane().getExtraInfo();
            // Gives a button and labels one way to read and change their text, so that the loop
            // below can blank and restore each of them.
            struct Text
            {
                const char* name;
                juce::Component* component;
                std::function<juce::String()> get;
                std::function<void (const juce::String&)> set;
            };
            std::vector<Text> texts{
                {"link", &info.getLink(), [&] { return info.getLink().getButtonText(); },
                 [&] (const juce::String& t) { info.getLink().setButtonText (t); }},
                {"version", &info.getVersionLabel(), [&] { return info.getVersionLabel().getText(); },
                 [&] (const juce::String& t)
                 { info.getVersionLabel().setText (t, juce::dontSendNotification); }},
                {"notice", &info.getNoticeLabel(), [&] { return info.getNoticeLabel().getText(); },
                 [&] (const juce::String& t)
                 { info.getNoticeLabel().setText (t, juce::dontSendNotification); }},
            };
            if (about.getBuildInfoLabel().isVisible())
                texts.push_back ({"build", &about.getBuildInfoLabel(),
                                  [&] { return about.getBuildInfoLabel().getText(); },
                                  [&] (const juce::String& t)
                                  { about.getBuildInfoLabel().setText (t, juce::dontSendNotification); }});

            // Taken before any text is changed, as the picture that all the comparisons below use.
            const auto picture = snapshotOf (editor);
            saveSnapshot (picture, "about-at-" + juce::String (scale) + "-" + branch);

            for (const auto& text : texts)
            {
                // The same window is drawn with this text blank and then without its dots. What
                // differs from picture is the text's own ink in the first and the dots alone in
                // the second. The original goes back before the next text is handled, or later
                // snapshots would lack this text too.
                const auto original = text.get();
                text.set ({});
                const auto ground = snapshotOf (editor);
                text.set (textpixels::dotless (original));
                const auto dotless = snapshotOf (editor);
                text.set (original);

                // The box is converted to editor coordinates, which are those of the snapshot, and
                // so carries the scale. Searching 4 pixels beyond it finds ink that spills over
                // the edge; a search inside the box alone could not show that.
                const auto box = editor.getLocalArea (text.component, text.component->getLocalBounds());
                const auto ink = textpixels::findInk (picture, ground, box.expanded (4));
                SCOPED_TRACE (what + ", " + text.name + " \"" + original + "\" in " + box.toString());
                ASSERT_GT (ink.pixels, 20);

                // Inside its box, with a clear pixel row above and below it.
                EXPECT_GT (ink.bounds.getY(), box.getY());
                EXPECT_LT (ink.bounds.getBottom(), box.getBottom());
                EXPECT_GE (ink.bounds.getX(), box.getX());
                EXPECT_LE (ink.bounds.getRight(), box.getRight());

                // Each dotted letter shows its dot apart from its stem.
                const auto expectedDots = original.length() - original.removeCharacters ("ij").length();
                // The expected count is the number of i and j in the text. The notice has one, in
                // "rights", so one separate dot must be found.
                EXPECT_EQ (textpixels::countSeparateDots (picture, dotless, ground, box.expanded (4)),
                           expectedDots);
            }
        }
}
