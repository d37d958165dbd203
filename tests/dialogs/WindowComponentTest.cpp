/*
 * Tests the window base class: its size for a given content, the layout of its parts, closing, and
 * painting in both themes. The numbers rest on one geometry: a title bar 34 pixels high, a frame
 * of 3 and insets of 10 unless a test sets others. The title bar takes the place of the top frame.
 * Size and layout are checked on a window without a parent, while closing and painting put it into
 * a test editor.
 */
#include "DialogTestSupport.h"

#include "lookandfeel/dialogs/WindowComponent.h"

using namespace dialogtest;

namespace
{
// A window that wants a given content size and counts the clicks the base passes on.
class SizedWindow : public WindowComponent
{
public:
    // sizeToContent learns the wanted size through this override. It is the size of the content
    // alone; insets, frame and title bar are added by the base.
    void getContentSize (int& width, int& height) override
    {
        width = contentWidth;
        height = contentHeight;
    }

    int contentWidth = 0, contentHeight = 0;
};
} // namespace

TEST (WindowComponent, SizeToContentTable)
{
    struct Case
    {
        const char* name;
        int contentWidth, contentHeight;
        bool titleBar;
        int frameWidth;
        juce::BorderSize<int> insets;
        int expectedWidth, expectedHeight;
    };

    // Width is content + left and right insets + two frames: 300 + 20 + 6 = 326. Height is content
    // + top and bottom insets + title bar + bottom frame: 40 + 20 + 34 + 3 = 97. Without a title
    // bar a second frame replaces the 34: 60 + 20 + 6 = 86. Empty content would come to 26 x 57
    // and is raised to 250 x 80.
    const Case cases[] = {
        {"empty content: the minimum", 0, 0, true, 3, {10, 10, 10, 10}, 250, 80},
        {"300 x 40", 300, 40, true, 3, {10, 10, 10, 10}, 326, 97},
        {"just above the minimum width", 225, 30, true, 3, {10, 10, 10, 10}, 251, 87},
        {"without title bar the frame closes the top", 300, 60, false, 3, {10, 10, 10, 10}, 326, 86},
        {"no frame", 300, 40, true, 0, {10, 10, 10, 10}, 320, 94},
        {"other insets", 300, 40, true, 3, {1, 2, 3, 4}, 312, 81},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SizedWindow window;
        window.contentWidth = c.contentWidth;
        window.contentHeight = c.contentHeight;
        window.setTitleBarShown (c.titleBar);
        window.setFrameWidth (c.frameWidth);
        window.setInsets (c.insets);

        // The result depends on the title bar, frame and insets, so they have to be set before
        // this call.
        window.sizeToContent();
        EXPECT_EQ (window.getWidth(), c.expectedWidth);
        EXPECT_EQ (window.getHeight(), c.expectedHeight);

        // The content area gets exactly what was asked for once above the minimum.
        if (c.expectedWidth > WindowComponent::minimumWidth &&
            c.expectedHeight > WindowComponent::minimumHeight)
        {
            // The first row ends at exactly the minimum and is skipped: its content area is 224 x
            // 23, not the 0 x 0 asked for.
            EXPECT_EQ (window.getContentArea().getWidth(), c.contentWidth);
            EXPECT_EQ (window.getContentArea().getHeight(), c.contentHeight);
        }
    }
}

TEST (WindowComponent, LayoutOfContentTitleAndCloseButton)
{
    SizedWindow window;
    window.setTitle ("Settings");
    window.setSize (400, 200);

    // Left 3 + 10 = 13 and top 34 + 10 = 44; the width is 400 - 2 * 13 = 374 and the height 200 -
    // 44 - 13 = 143.
    EXPECT_EQ (window.getContentArea(), juce::Rectangle<int> (13, 44, 374, 143));
    // The label is centred in the title bar, 7 + 20 + 7 = 34, and ends at x = 342, clear of the
    // close button at 366.
    EXPECT_EQ (window.getTitleLabel().getBounds(), juce::Rectangle<int> (10, 7, 332, 20));
    EXPECT_EQ (window.getTitleLabel().getText(), "Settings");
    EXPECT_EQ (window.getCloseButton().getBounds(), juce::Rectangle<int> (366, 0, 34, 34));
    EXPECT_EQ (window.getCloseButton().getName(), "CloseButton");
    EXPECT_TRUE (window.getCloseButton().isVisible());
    EXPECT_FALSE (window.getCloseButton().getWantsKeyboardFocus());
    // An opaque component must fill its whole area itself, because JUCE does not paint what lies
    // behind it.
    EXPECT_TRUE (window.isOpaque());

    // An empty size keeps the last layout.
    window.setSize (0, 120);
    EXPECT_EQ (window.getContentArea(), juce::Rectangle<int> (13, 44, 374, 143));
    EXPECT_EQ (window.getCloseButton().getX(), 366);
    // Either dimension being 0 is enough: the content area still belongs to the 400 x 200 window,
    // although the width is now 300.
    window.setSize (300, 0);
    EXPECT_EQ (window.getContentArea(), juce::Rectangle<int> (13, 44, 374, 143));

    // The close button needs both the title bar and the closable flag.
    window.setSize (400, 200);
    window.setClosable (false);
    EXPECT_FALSE (window.getCloseButton().isVisible());
    window.setClosable (true);
    // The window is closable again at this point, so the missing title bar alone must hide the
    // button.
    window.setTitleBarShown (false);
    EXPECT_FALSE (window.getCloseButton().isVisible());
    EXPECT_FALSE (window.getTitleLabel().isVisible());
    // The top now starts below the frame and inset, 3 + 10 = 13, which leaves 200 - 26 = 174 in
    // height.
    EXPECT_EQ (window.getContentArea(), juce::Rectangle<int> (13, 13, 374, 174));
}

TEST (WindowComponent, TheCloseButtonOnlyHidesTheWindow)
{
    TestEditor editor;
    SizedWindow window;
    window.setSize (300, 120);
    FrontWindow::showCentredIn (editor, window, FrontWindow::modal);

    // triggerClick posts the click as a message, so nothing happens until the message loop runs.
    window.getCloseButton().triggerClick();
    runMessageLoop();

    EXPECT_FALSE (window.isVisible());
    // Hidden by its own button, it has left the stack; it still exists for its owner to delete.
    ASSERT_EQ (editor.closedFronts.size(), 1u);
    EXPECT_EQ (editor.closedFronts[0].first, &window);
    EXPECT_EQ (editor.getNumEntries(), 0);

    // Other buttons reach no behaviour of the base.
    juce::TextButton other;
    // The close button has hidden the window, so it is shown again to let a wrong reaction to the
    // other button be seen.
    window.setVisible (true);
    window.buttonClicked (&other);
    EXPECT_TRUE (window.isVisible());
}

TEST (WindowComponent, PaintsFrameTitleBarAndCloseIconInBothThemes)
{
    for (const auto* themeName : {"Light", "Dark"})
    {
        SCOPED_TRACE (themeName);
        const ScopedTheme scopedTheme (themeName);
        const auto& palette = scopedTheme.theme->colours;

        TestEditor editor (400, 200);
        SizedWindow window;
        window.setTitle ("Framed window");
        window.setSize (300, 120);
        editor.addAndMakeVisible (window);
        window.setTopLeftPosition (50, 40);
        // Has the window and its children run lookAndFeelChanged, where components can take up the
        // colours of the theme now set.
        window.sendLookAndFeelChange();

        // The snapshot starts at the window's own corner, so its position of (50, 40) in the
        // editor does not enter the coordinates below.
        auto image = snapshotOf (window);
        saveSnapshot (snapshotOf (editor), juce::String ("window-") + themeName);

        // In the 300 x 120 window the frame covers x from 0 to 2 and 297 to 299, and y from 117 to
        // 119. The probes at 1, 298 and 118 hit its middle.
        const auto frame = palette[GlobalGuiTheme::windowFrameColour];
        const auto background = palette[GlobalGuiTheme::windowBackgroundColour];
        EXPECT_TRUE (pixelNear (image, {150, 2}, frame)) << "title bar";
        EXPECT_TRUE (pixelNear (image, {1, 80}, frame)) << "left frame";
        EXPECT_TRUE (pixelNear (image, {298, 80}, frame)) << "right frame";
        EXPECT_TRUE (pixelNear (image, {150, 118}, frame)) << "bottom frame";
        EXPECT_TRUE (pixelNear (image, {150, 80}, background)) << "background";
        // The area lies within the title label. White is expected in both themes, so it is not
        // taken from the palette.
        EXPECT_GT (countPixels (image, {10, 7, 200, 20}, juce::Colours::white, 40), 20) << "white title text";

        // The close icon: light grey, orange while the pointer is over it.
        const auto closeArea = window.getCloseButton().getBounds();
        EXPECT_GT (countPixels (image, closeArea, juce::Colour (0xffe6e6e6), 10), 10);
        EXPECT_EQ (countPixels (image, closeArea, juce::Colour (DefaultLookAndFeel::highlightColour), 10), 0);

        // Sets the hover state directly, so no real pointer is needed.
        window.getCloseButton().setState (juce::Button::buttonOver);
        image = snapshotOf (window);
        EXPECT_GT (countPixels (image, closeArea, juce::Colour (DefaultLookAndFeel::highlightColour), 10),
                   10);
        // The grey must be gone, which shows that the icon changes colour and is not drawn over
        // the old one.
        EXPECT_EQ (countPixels (image, closeArea, juce::Colour (0xffe6e6e6), 10), 0);
        saveSnapshot (image, juce::String ("window-close-over-") + themeName);
    }
}
