/*
 * Puts the real filter pane, tag editor, search box and icon buttons on one panel, draws that
 * panel to an image in each theme and compares chosen pixels with the theme's palette. The panel's
 * constructor brings the widgets into the states that the test later expects, so a change there
 * changes the expected colours, texts and icons below. Probe positions come from the live bounds
 * of boxes and chips, not from fixed picture coordinates. The theme has to be in place before the
 * panel is built, since the panel copies an icon out of it.
 */
#include "BrowserTestSupport.h"

#include "SkorvathBinaryData.h"
#include "browser/ContentBrowserLAF.h"
#include "browser/filters/FiltersEditor.h"
#include "browser/panes/IconButton.h"
#include "browser/panes/PaneBlockHeader.h"
#include "browser/panes/SearchInput.h"
#include "lookandfeel/TextWidgets.h"
#include "support/TempFolder.h"

using namespace browsertest;

// The browser's left column and a tag editor as a musician sees them, in both themes, for a
// person to look at, with a few marker pixels checked.

namespace
{
// Compact form read by designOf: semicolons part the groups, a colon ends a group's name, bars
// part its tags. An empty name before the colon means the unnamed group.
const char* const factoryGroups = "Genre:Rock|Pop|Electronic|Ambient;Character:Warm|Bright|Dirty|Clean";

// Member order matters here: each icon is declared before the button whose constructor takes it,
// and the look-and-feel comes first so that it is destroyed after the widgets drawn with it.
class Panel : public juce::Component
{
public:
    explicit Panel (const juce::File& filterFile)
        : filters (filterFile)
    {
        // Set on the panel alone; the children find it through their parent.
        setLookAndFeel (&lookAndFeel);

        separator.setBorder (5, 0, 5, 0);
        // The element type is spelled out because the pointers have different classes, from which
        // no common list type can be deduced.
        for (auto* c : std::initializer_list<juce::Component*>{&sourcesHeader, &separator, &filterHeader,
                                                               &filters, &tagsHeader, &tagEditor, &search,
                                                               &pinButton, &heartButton})
            addAndMakeVisible (c);

        filters.setDefaultFilterDesign (designOf (factoryGroups));
        // The added text starts with a semicolon because the factory text ends without one. The
        // result is five groups: Genre, Character, My Drums, Lo-Fi Corner and the unnamed one.
        filters.setFilterDesign (designOf (juce::String (factoryGroups) +
                                           ";My Drums:Kick|Snare|Hats|Breakbeat;Lo-Fi Corner:Tape|Vinyl;"
                                           ":Vocal|Bass|Lead|Synth Pad"),
                                 true);
        auto& pane = filters.getFilterComp();
        // Leaves Lo-Fi Corner with no tag on, while every other group gets at least one, so both
        // chip colours are there to probe.
        for (const auto* tag : {"Rock", "Dirty", "Kick", "Snare", "Vocal"})
            pane.tagStateChanged (tag, FilterTagComp::on);
        // triggerClick only posts the click, so the message loop has to run before the operator
        // can read "All".
        pane.findGroupBox ("My Drums")->getOperator().triggerClick();
        runMessageLoop();

        // The item pane's use: icons, a mixed tag, the factory's tags locked, one tag changed.
        tagEditor.setDefaultDesign (designOf (factoryGroups));
        tagEditor.setFilterDesign (filters.getUserDesign());
        tagEditor.setMarkDefaults (true);
        // Rock and Kick are on, Warm and Tape mixed. Warm is a factory tag too, so its chip is
        // both mixed and locked, and the test checks both.
        tagEditor.setTagStates (true, true, {"Rock", "Kick"}, {"Warm", "Tape"},
                                designOf (factoryGroups).getAllTags());
        tagEditor.tagStateChanged ("Vinyl", FilterTagComp::on);
        tagEditor.findChip ("Vinyl")->setState (FilterTagComp::on, FilterTagComp::off);

        search.setText ("dirty", true);
        pinButton.setToggleState (true, juce::dontSendNotification);
    }

    // The members die before the Component base does, so without this the base would still point
    // at a destroyed look-and-feel.
    ~Panel() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        // The right column starts at 200 + 2 * 20 = 240, and its widest part, the heart button,
        // ends at 490.
        constexpr int column = 200, gap = 20, right = column + 2 * gap;
        sourcesHeader.setBounds (10, 10, column, 22);
        separator.setBounds (10, 37, column, separator.getPreferredHeight());
        filterHeader.setBounds (10, separator.getBottom() + 5, column, 22);
        // Only position and width are given; the pane's height follows from its groups, which is
        // why the test checks that its bottom fits.
        filters.setTopLeftPosition (10, filterHeader.getBottom() + 5);
        filters.setWidth (column);

        search.setBounds (right, 10, 180, 25);
        pinButton.setBounds (search.getRight() + 10, 10, 25, 25);
        heartButton.setBounds (pinButton.getRight() + 10, 10, 25, 25);
        tagsHeader.setBounds (right, 45, 240, 20);
        tagEditor.setTopLeftPosition (right, 70);
        tagEditor.setWidth (240);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (lookAndFeel.findColour (DefaultLookAndFeel::windowBackgroundColourId));
    }

    ContentBrowserLAF lookAndFeel;
    PaneBlockHeader sourcesHeader{"Sources"};
    HorizontalLine separator;
    ActivityHeader filterHeader{"Filter"};
    FiltersEditor filters;
    PaneBlockHeader tagsHeader{"Tags"};
    FilterComp tagEditor;
    SearchInput search{"Find preset..."};
    std::unique_ptr<juce::Drawable> pinIcon{
        juce::SharedResourcePointer<GlobalGuiTheme>()->pinIcon->createCopy()};
    std::unique_ptr<juce::Drawable> heartIcon{DefaultLookAndFeel::createDrawableFromSvg (
        SkorvathBinaryData::heart_svg, SkorvathBinaryData::heart_svgSize)};
    IconButton pinButton{pinIcon};
    IconButton heartButton{heartIcon};
};

// Turns a point inside a nested component into one of the top component, which is also the pixel
// position in a picture taken at scale 1.
juce::Point<int> inside (juce::Component& top, juce::Component& c, int x, int y)
{
    return top.getLocalPoint (&c, juce::Point<int> (x, y));
}
} // namespace

TEST (BrowserSnapshots, FilterPaneInBothThemes)
{
    for (const auto* themeName : {"Light", "Dark"})
    {
        SCOPED_TRACE (themeName);
        const dialogtest::ScopedTheme scopedTheme (themeName);
        const auto& palette = scopedTheme.theme->colours;

        TempFolder temp;
        Panel panel (temp.folder.getChildFile ("User.filter"));
        panel.setSize (520, 470);
        panel.sendLookAndFeelChange();
        // Called directly because setting the same size again would not lay anything out.
        panel.resized();
        runMessageLoop();
        EXPECT_TRUE (panel.search.clearButton.isVisible());

        const auto image = dialogtest::snapshotOf (panel);
        const auto file = saveSnapshot (image, juce::String ("filter-pane-") + themeName);
        EXPECT_TRUE (file.existsAsFile());
        // As a screen at twice the density shows it.
        saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f),
                      juce::String ("filter-pane-") + themeName + "@2x");

        auto& pane = panel.filters.getFilterComp();
        ASSERT_GE (panel.filters.getBottom(), pane.getGroupBox (pane.getNumGroupBoxes() - 1)->getHeight());
        // Boxes below the panel's 470 pixels would be missing from the picture, and their probes
        // would fall outside it.
        EXPECT_LE (panel.filters.getBottom(), panel.getHeight()) << "the pane does not fit the picture";

        for (int i = 0; i < pane.getNumGroupBoxes(); ++i)
        {
            auto* box = pane.getGroupBox (i);
            SCOPED_TRACE (box->getNameLabel().getText());

            // The frame at the left edge, half-way down.
            EXPECT_TRUE (dialogtest::pixelNear (image, inside (panel, *box, 0, box->getHeight() / 2),
                                                palette[GlobalGuiTheme::separatorColour], 8));

            // The icon of a named group is drawn in the text colour.
            if (!box->isUnnamed())
                EXPECT_GT (dialogtest::countPixels (
                               image, panel.getLocalArea (box, juce::Rectangle<int> (7, 8, 9, 9)),
                               palette[GlobalGuiTheme::textColour], 60),
                           3);

            for (int c = 0; c < box->getNumChips(); ++c)
            {
                auto* chip = box->getChip (c);
                const auto expected = chip->getState() == FilterTagComp::on ? GlobalGuiTheme::accentColour2
                                                                            : GlobalGuiTheme::paletteSlot17;
                EXPECT_TRUE (
                    dialogtest::pixelNear (image, inside (panel, *chip, 2, 8), palette[(size_t)expected], 4))
                    << chip->getTag();
            }
        }

        EXPECT_EQ (pane.findGroupBox ("")->getNameLabel().getText(), "Unassigned");
        EXPECT_EQ (pane.findGroupBox ("My Drums")->getOperator().getButtonText(), "All");

        // The tag editor's mixed chip: off colour above, on colour below.
        auto* warm = panel.tagEditor.findChip ("Warm");
        EXPECT_TRUE (dialogtest::pixelNear (image, inside (panel, *warm, 2, 4),
                                            palette[GlobalGuiTheme::paletteSlot17], 4));
        EXPECT_TRUE (dialogtest::pixelNear (image, inside (panel, *warm, 2, 12),
                                            palette[GlobalGuiTheme::accentColour2], 4));
        EXPECT_TRUE (warm->isLockedIconVisible());
        EXPECT_TRUE (panel.tagEditor.findChip ("Vinyl")->isChangedIconVisible());
    }
}
