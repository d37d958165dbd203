/*
 * Tests an id parser and small dialog widgets: wrapped text, a separator line, a recoloured icon
 * and a text field. The parser is driven by a table of texts. The widgets are changed through
 * their setters and then judged by their bounds and colours, or by counting and probing pixels in
 * a snapshot. A snapshot holds one moment, so a new one is taken after a change that should be
 * visible. The separator and text colours expected here are read from the theme.
 */
#include "DialogTestSupport.h"

#include "content/UniqueName.h"
#include "lookandfeel/TextWidgets.h"

using namespace dialogtest;

TEST (RemoveUuidDashes, Table)
{
    struct Case
    {
        const char* text;
        const char* expected; // 32 digits, or empty for the null id
    };

    // The first three rows are accepted: 36 characters grouped 8-4-4-4-12, hex digits in either
    // case, with the result in lower case. The other rows must give the null id. Some of them keep
    // the length of 36 but move a dash, replace it with an x or end in a space, so a check of the
    // length alone would let them through.
    const Case cases[] = {
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        {"00000000-0000-0000-0000-000000000001", "00000000000000000000000000000001"},
        {"", ""},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", ""},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f00", ""},
        {"0f1e2d3c4b5a69788796a5b4c3d2e1f0", ""},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg", ""},
        {"0f1e2d3cx4b5a-6978-8796-a5b4c3d2e1f0", ""},
        {"0f1e2d3c-4b5a-697-88796-a5b4c3d2e1f0", ""},
        {"-0f1e2d3c4b5a-6978-8796-a5b4c3d2e1f0", ""},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f ", ""},
    };

    for (const auto& c : cases)
    {
        const auto id = removeUuidDashes (c.text);
        // A null id prints as 32 zeros, not as an empty string, so these rows have to ask isNull.
        if (juce::String (c.expected).isEmpty())
            EXPECT_TRUE (id.isNull()) << c.text;
        else
            EXPECT_EQ (id.toString(), c.expected) << c.text;
    }
}

TEST (MultiLineText, FitsItsHeightToTheWrappedText)
{
    // Declared before the widget and so destroyed after it: a look-and-feel must outlive the
    // components that use it.
    DefaultLookAndFeel lookAndFeel;
    MultiLineText text ("One line");
    text.setLookAndFeel (&lookAndFeel);
    text.setFont (DefaultLookAndFeel::getDefaultFont (20));
    // The order is top, left, bottom, right. Top and bottom take 2 + 4 = 6 pixels of the height,
    // which is the 6 subtracted below.
    text.setBorderSize ({2, 3, 4, 5});

    // Width 0 and a present width of 0: nothing happens.
    text.setSize (0, 33);
    text.fitToWidth (0);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (0, 0, 0, 33));

    text.fitToWidth (300);
    const auto oneLine = text.getHeight() - 6;
    EXPECT_EQ (text.getWidth(), 300);
    EXPECT_GE (oneLine, 16);
    EXPECT_LE (oneLine, 20);

    // A text change refits at the present width; more words take more lines.
    text.setText ("A message that is long enough to need several lines when it has to fit into a narrow "
                  "label of one hundred pixels",
                  juce::dontSendNotification);
    EXPECT_EQ (text.getWidth(), 300);
    text.fitToWidth (100);
    // Five lines or more, each allowed to be one pixel lower than the single line measured above:
    // with oneLine at 18, at least 5 * 17 = 85 pixels.
    EXPECT_GE (text.getHeight() - 6, 5 * (oneLine - 1));

    text.setText ({}, juce::dontSendNotification);
    EXPECT_EQ (text.getHeight(), 6) << "only the border is left";

    EXPECT_EQ (text.getNumberOfLines(), 1);
    text.setNumberOfLines (0);
    // A count of 0 must not get through; one line remains.
    EXPECT_EQ (text.getNumberOfLines(), 1);
    text.setNumberOfLines (10);
    EXPECT_EQ (text.getNumberOfLines(), 10);
    text.setLookAndFeel (nullptr);
}

TEST (MultiLineText, DrawsItsTextHalfTransparentWhenDisabled)
{
    DefaultLookAndFeel lookAndFeel;
    MultiLineText text ("MMMM MMMM");
    text.setLookAndFeel (&lookAndFeel);
    text.setColour (juce::Label::textColourId, juce::Colours::black);
    text.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    text.fitToWidth (200);

    auto image = snapshotOf (text);
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::black, 10), 20);

    text.setEnabled (false);
    image = snapshotOf (text);
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::black, 10), 0);
    // Black at half opacity over white gives 255 * 0.5, about 127 or 0x7f per channel. The
    // tolerance of 10 takes up rounding.
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colour (0xff7f7f7f), 10), 20);
    text.setLookAndFeel (nullptr);
}

TEST (HorizontalLine, HeightFollowsTheBorder)
{
    const juce::SharedResourcePointer<GlobalGuiTheme> theme;
    HorizontalLine line;
    // The preferred height is the top border, one pixel of line and the bottom border, so the
    // default borders add up to 10.
    EXPECT_EQ (line.getPreferredHeight(), 11);

    line.fitToWidth (120);
    EXPECT_EQ (line.getBounds(), juce::Rectangle<int> (0, 0, 120, 11));

    line.setBorder (2, 0, 2, 0);
    // A changed border resizes the line at once: 2 + 1 + 2 = 5.
    EXPECT_EQ (line.getHeight(), 5);
    // This height differs from the preferred 5, so a needless refit by the next call would show.
    line.setSize (80, 30);
    line.setBorder (2, 0, 2, 0);
    EXPECT_EQ (line.getHeight(), 30) << "an unchanged border changes nothing";
    // Width 0 stands for the present width, here 80, while the height still goes back to the
    // preferred 5.
    line.fitToWidth (0);
    EXPECT_EQ (line.getBounds(), juce::Rectangle<int> (0, 0, 80, 5));

    // One pixel in the separator colour, inside the border.
    line.setBorder (2, 10, 2, 10);
    // The border takes 10 pixels at either side and 2 above and below, which leaves a strip 60
    // wide and 1 high: x from 10 to 69 at y = 2. So (40, 2) lies on the line, (5, 2) in the side
    // border, and (40, 1) and (40, 3) just above and below it.
    line.setSize (80, 5);
    const auto image = snapshotOf (line);
    const auto separator = theme->colours[GlobalGuiTheme::separatorColour];
    EXPECT_TRUE (pixelNear (image, {40, 2}, separator));
    EXPECT_EQ (image.getPixelAt (5, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 3).getAlpha(), 0);
}

TEST (Icon, RecoloursItsDrawing)
{
    auto black = DefaultLookAndFeel::createStandardIcon (13);
    ASSERT_NE (black, nullptr);

    // The icon gets a copy to recolour; black stays with the test, which needs it again below.
    Icon icon (black->createCopy(), juce::Colours::red);
    icon.setSize (32, 32);
    auto image = snapshotOf (icon);
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::red, 10), 20);
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::black, 10), 0);

    // The drawing is red by now, so a replacement that looked for black alone would leave it red.
    icon.setColour (juce::Colours::blue);
    image = snapshotOf (icon);
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::blue, 10), 20);
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::red, 10), 0);

    // A new drawing comes in black and takes the icon's colour; the original is not taken.
    icon.setDrawable (black.get());
    image = snapshotOf (icon);
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::blue, 10), 20);
    EXPECT_NE (icon.getDrawable(), black.get());

    icon.setDrawable (nullptr);
    EXPECT_EQ (icon.getDrawable(), nullptr);
    icon.setColour (juce::Colours::green);
    // Without a drawing there is nothing to recolour, but the colour is still stored.
    EXPECT_EQ (icon.getColour(), juce::Colours::green);
    image = snapshotOf (icon);
    // 32 * 32 is the whole image: not one pixel may be painted.
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::transparentBlack, 0), 32 * 32);
}

TEST (TextEditorEx, LookFollowsEnablementAndReadOnly)
{
    for (const auto* themeName : {"Light", "Dark"})
    {
        SCOPED_TRACE (themeName);
        const ScopedTheme scopedTheme (themeName);
        const auto& palette = scopedTheme.theme->colours;

        TestEditor editor (200, 60);
        TextEditorEx field;
        field.setBounds (10, 10, 150, 25);
        editor.addAndMakeVisible (field);
        field.setText ("Preset 1");

        EXPECT_EQ (field.getFont().getHeight(), 14.0f);
        // Top 3, left 5, bottom 2, right 5: of the field's 25 pixels in height, 20 are left for
        // the text.
        EXPECT_EQ (field.getBorder(), juce::BorderSize<int> (3, 5, 2, 5));
        EXPECT_FALSE (field.isPopupMenuEnabled());
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId),
                   palette[GlobalGuiTheme::editorBackgroundColour]);
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), palette[GlobalGuiTheme::textColour]);

        field.setEnabled (false);
        // Fully transparent, so a disabled field shows what lies behind it.
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId),
                   palette[GlobalGuiTheme::textColour].withAlpha (0.5f));
        saveSnapshot (snapshotOf (editor), juce::String ("text-editor-disabled-") + themeName);

        field.setEnabled (true);
        // The field is enabled again first, so the transparent background below can come from the
        // read-only look alone.
        field.setReadOnlyLook (true);
        EXPECT_TRUE (field.isReadOnly());
        EXPECT_FALSE (field.isCaretVisible());
        EXPECT_FALSE (field.getWantsKeyboardFocus());
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));

        field.setReadOnlyLook (false);
        EXPECT_TRUE (field.getWantsKeyboardFocus());
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId),
                   palette[GlobalGuiTheme::editorBackgroundColour]);

        field.setFontHeight (20.0f);
        EXPECT_EQ (field.getFont().getHeight(), 20.0f);
    }
}
