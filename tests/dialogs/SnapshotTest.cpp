/*
 * Each test loops over the themes, installs one for the length of a pass, shows a single window in
 * an editor, renders that editor to an image and saves it under the window's and the theme's name.
 * It then samples the same image at places derived from the layout. Flat areas are compared at
 * single pixels, while text is checked by counting pixels near its colour, since antialiased
 * glyphs have few pixels of the exact shade. Anything delivered through the message loop has to
 * arrive before the image is taken.
 */
#include "DialogTestSupport.h"

#include <cstring>

#include "SkorvathBinaryData.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "lookandfeel/dialogs/InputTextWindow.h"
#include "lookandfeel/menus/PopupMenuEx.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"

using namespace dialogtest;

// Renders the windows of this folder as a musician sees them, in both themes, for a person to look
// at, and checks a few marker pixels of each.

namespace
{
// Each name selects the theme and also ends the file name of the saved image.
const char* const themes[] = {"Light", "Dark"};

juce::Point<int> centreOf (juce::Component& parent, juce::Component& child)
{
    return parent.getLocalPoint (&child, child.getLocalBounds().getCentre());
}

const char* const definitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<PluginParameters application="Skorvath 2">
  <param index="0" name="Dynamics" value="0.5" auto="1"/>
</PluginParameters>
)";

// Supplies fixed texts for the About window, so its picture does not change with the build or its
// date.
class SnapshotPlugin : public BasePlugin
{
public:
    // strlen leaves the terminating zero out of the length, so the parser gets the XML text only.
    SnapshotPlugin()
        : BasePlugin (new ParameterManager (definitions, (int)std::strlen (definitions)))
    {
    }

    juce::String getDescription() const override { return "Multiband Distortion Unit"; }
    juce::String getVersion() const override { return "2.3.2"; }
    juce::String getWebPage() const override { return "https://kelvra.invalid/products/skorvath2"; }
    juce::String getYear() const override { return "2008"; }
    juce::String getBuildDate() const override { return "2023-02-06"; }
    juce::String getBuildId() const override { return "698C5A4"; }
    juce::String getBranch() const override { return "develop"; }
    juce::String getProductName() const override { return "Skorvath 2"; }
    // The test constructs the About window itself and has no need of an editor from the plugin.
    PluginEditor* createEditor() override { return nullptr; }
};
} // namespace

TEST (DialogSnapshots, AlertInBothThemes)
{
    for (const auto* themeName : themes)
    {
        SCOPED_TRACE (themeName);
        // Declared first in the pass, so it outlives the editor and the alert, and the palette
        // reference stays valid for the checks.
        const ScopedTheme scopedTheme (themeName);
        const auto& palette = scopedTheme.theme->colours;

        TestEditor editor (600, 360);
        // The pointer returned by the call is owned here. The alert is declared after the editor
        // and is therefore deleted before it.
        std::unique_ptr<Kelvra::AlertWindow> alert (Kelvra::AlertWindow::showOkCancel (
            &editor, "Replace default state",
            "The current settings become the default state of every new instance. Replace the saved default "
            "state?"));

        const auto image = snapshotOf (editor);
        saveSnapshot (image, juce::String ("alert-") + themeName);

        const auto area = alert->getBounds();
        // Two pixels below the top edge lies in the frame; the next sample, 5 pixels in and 40
        // down, lies in the background beside the content.
        EXPECT_TRUE (pixelNear (image, area.getTopLeft() + juce::Point<int> (150, 2),
                                palette[GlobalGuiTheme::windowFrameColour]));
        EXPECT_TRUE (pixelNear (image, area.getTopLeft() + juce::Point<int> (5, 40),
                                palette[GlobalGuiTheme::windowBackgroundColour]));

        // Button 1 confirms and is drawn as the default; button 0 cancels. Both are sampled 8
        // pixels above the centre, clear of the caption.
        auto& ok = *alert->getButton (1);
        EXPECT_TRUE (pixelNear (image, centreOf (editor, ok).translated (0, -8),
                                palette[GlobalGuiTheme::defaultButtonColour]));
        auto& cancel = *alert->getButton (0);
        EXPECT_TRUE (pixelNear (image, centreOf (editor, cancel).translated (0, -8),
                                palette[GlobalGuiTheme::buttonColour]));

        // The message is drawn in the theme's text colour; the editor behind is dimmed.
        const auto message =
            editor.getLocalArea (&alert->getMessageLabel(), alert->getMessageLabel().getLocalBounds());
        EXPECT_GT (countPixels (image, message, palette[GlobalGuiTheme::textColour], 40), 50);
        // Rebuilds the dimmed shade: the background is darkened, then moved a quarter of the way
        // to white. A channel of 140 becomes 140 / 1.4 = 100 and then about 139.
        const auto behind = editor.findColour (DefaultLookAndFeel::windowBackgroundColourId).darker (0.4f);
        EXPECT_TRUE (pixelNear (image, {5, 5}, behind.interpolatedWith (juce::Colours::white, 0.25f), 4));
    }
}

TEST (DialogSnapshots, TextEntryInBothThemes)
{
    for (const auto* themeName : themes)
    {
        SCOPED_TRACE (themeName);
        const ScopedTheme scopedTheme (themeName);
        const auto& palette = scopedTheme.theme->colours;

        TestEditor editor (600, 360);
        std::unique_ptr<Kelvra::InputTextWindow> dialog (Kelvra::InputTextWindow::show (
            &editor, "Save main preset", "Enter name:", "Crunchy Bass", {"Crunchy Bass", "Warm Drive"},
            "File already exists.", false, std::make_unique<FileNameInputFilter>()));
        // "Warm Drive" is in the list of existing names, so this must bring up the hint and
        // disable the confirming button. Passing true sends the change notification, which JUCE's
        // TextEditor posts as a message, so the loop runs before the picture is taken.
        dialog->getTextEditor().setText ("Warm Drive", true);
        runMessageLoop();

        const auto image = snapshotOf (editor);
        saveSnapshot (image, juce::String ("text-entry-") + themeName);

        ASSERT_TRUE (dialog->getHintLine().isVisible());
        EXPECT_FALSE (dialog->getButton (1)->isEnabled());
        const auto hint =
            editor.getLocalArea (&dialog->getHintLine(), dialog->getHintLine().getLocalBounds());
        EXPECT_GT (countPixels (image, hint, palette[GlobalGuiTheme::errorTextColour], 60), 15);

        auto& field = dialog->getTextEditor();
        // Sampled near the right end of the field, where this short text does not reach.
        EXPECT_TRUE (pixelNear (image,
                                editor.getLocalPoint (&field, juce::Point<int> (field.getWidth() - 6, 12)),
                                palette[GlobalGuiTheme::editorBackgroundColour]));
        // Shrunk by 4 on each side so that the field's outline cannot be counted as text.
        const auto text = editor.getLocalArea (&field, field.getLocalBounds().reduced (4));
        EXPECT_GT (countPixels (image, text, palette[GlobalGuiTheme::textColour], 40), 30);
    }
}

TEST (DialogSnapshots, PopupMenuInBothThemes)
{
    for (const auto* themeName : themes)
    {
        SCOPED_TRACE (themeName);
        const ScopedTheme scopedTheme (themeName);

        TestEditor editor (420, 300);
        juce::Component box;
        box.setBounds (30, 30, 140, 22);
        editor.addAndMakeVisible (box);
        editor.attachPeer();
        Input input (editor);

        // The rows are chosen for the samples below: in the root menu row 1 is checked, row 2 is
        // disabled and row 3 is the branch.
        PopupMenuEx filters ("Filters");
        filters.addItem (10, "Off", false, true);
        filters.addItem (11, "Low pass", true, true);
        filters.addItem (12, "Band pass", false, true);
        filters.addItem (13, "High pass", false, true);
        PopupMenuEx menu ("Routing");
        menu.addItem (1, "Serial", false, true);
        menu.addItem (2, "Parallel", true, true);
        menu.addItem (3, "Pre-shaper only", false, false);
        menu.addSubMenu ("Filter type", filters);
        menu.addItem (4, "Post-shaper only", false, true);

        menu.showMenu (&box);
        auto* host = menu.getHost();
        auto& root = *host->getWindow (0);
        // y = 4 + 48 + 8 = 60 is the middle of row 3. Hovering there both highlights the row and
        // opens the submenu, and the wait that follows puts both in the picture.
        input.move (editor.getLocalPoint (&root, juce::Point<int> (20, 4 + 16 * 3 + 8)));
        ASSERT_TRUE (runMessageLoopUntil ([host] { return host->getNumWindows() == 2; }));

        const auto image = snapshotOf (editor);
        saveSnapshot (image, juce::String ("popup-menu-") + themeName);

        // Fixed colours whatever the theme: background, the hovered branch row, black and grey text.
        const auto rootArea = editor.getLocalArea (&root, root.getLocalBounds());
        // Four pixels from the right edge, at the height of row 0, there is no text. That row is
        // not hovered either, so the plain background shows.
        EXPECT_TRUE (pixelNear (image, rootArea.getTopLeft() + juce::Point<int> (root.getWidth() - 4, 10),
                                juce::Colour (0xffe3e3e3)));
        EXPECT_TRUE (pixelNear (image,
                                rootArea.getTopLeft() + juce::Point<int> (root.getWidth() - 20, 4 + 48 + 8),
                                juce::Colour (0xffadadad)));
        EXPECT_TRUE (pixelNear (image, rootArea.getTopLeft() + juce::Point<int> (root.getWidth() / 2, 0),
                                juce::Colours::black, 40));
        // A strip over the start of a row's text. Row 2 covers y from 36 to 52 below the window's
        // top.
        const auto row = [&] (int i)
        { return juce::Rectangle<int> (rootArea.getX() + 6, rootArea.getY() + 4 + 16 * i, 60, 16); };
        EXPECT_GT (countPixels (image, row (0), juce::Colours::black, 40), 10);
        // Grey text at 0x80 is 128 away from black in each channel, far beyond the tolerance of
        // 40, so a disabled row must count exactly zero black pixels.
        EXPECT_EQ (countPixels (image, row (2), juce::Colours::black, 40), 0) << "a disabled row is grey";
        EXPECT_GT (countPixels (image, row (2), juce::Colour (0xff808080), 40), 10);

        // The checked row carries its dot at the right end.
        EXPECT_TRUE (pixelNear (image,
                                rootArea.getTopLeft() + juce::Point<int> (root.getWidth() - 10, 16 + 11),
                                juce::Colours::black, 60));

        auto& sub = *host->getWindow (1);
        EXPECT_EQ (editor.getLocalArea (&sub, sub.getLocalBounds()).getX(), rootArea.getRight() + 5);
    }
}

TEST (DialogSnapshots, AboutWindowInBothThemes)
{
    for (const auto* themeName : themes)
    {
        SCOPED_TRACE (themeName);
        const ScopedTheme scopedTheme (themeName);

        TestEditor editor (950, 320);
        SnapshotPlugin plugin;
        // Built after the plugin and the editor and so destroyed before both.
        AboutWindow about (
            plugin, DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::logo_svg,
                                                               (size_t)SkorvathBinaryData::logo_svgSize));
        // The window is as large as the editor, so centring leaves it at (0, 0) and the samples
        // below can use its own coordinates without conversion.
        about.setBounds (0, 0, 950, 320);
        FrontWindow::showCentredIn (editor, about, FrontWindow::modal);

        const auto image = snapshotOf (editor);
        saveSnapshot (image, juce::String ("about-") + themeName);

        // Black left pane with the emblem in grey, the information pane, white texts, yellow build line.
        EXPECT_TRUE (pixelNear (image, {3, 300}, juce::Colours::black));
        // The region starts at y = 20 to leave out the build line. The emblem is a flat colour, so
        // a tolerance of 8 is enough where the text checks need 30 or 60.
        EXPECT_GT (countPixels (image, {0, 20, 288, 300}, juce::Colour (AboutWindow::emblemColour), 8), 1000);
        EXPECT_TRUE (pixelNear (image, {300, 200}, juce::Colour (AboutWindow::InfoPane::backgroundColour)));
        // The right-hand regions start at x = 288, where the left pane ends, and reach the
        // window's edge: 288 + 662 = 950.
        EXPECT_GT (countPixels (image, {288, 0, 662, 100}, juce::Colours::white, 30), 1000) << "the logo";
        EXPECT_GT (countPixels (image, {288, 270, 662, 20}, juce::Colours::white, 60), 80)
            << "the version line";
        EXPECT_GT (countPixels (image, {288, 290, 662, 20}, juce::Colour (0xffd3d3d3), 60), 80)
            << "the notice";
        // This region is 352 wide and so runs 64 pixels past the left pane, because the line is
        // not confined to it.
        EXPECT_GT (countPixels (image, {0, 0, 352, 20}, juce::Colour (0xffffff00), 60), 80)
            << "the build line";
    }
}
