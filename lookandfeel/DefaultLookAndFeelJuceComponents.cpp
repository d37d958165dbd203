// DefaultLookAndFeel's drawing of JUCE's document windows, tab bars and file browsers.

#include "lookandfeel/DefaultLookAndFeel.h"

#include "lookandfeel/controls/TextButtonWithIcon.h"

namespace
{
// A factor for withMultipliedAlpha. JUCE counts a component as disabled when one of its parents
// is, so the tabs of a disabled panel fade too.
float enabledAlpha (const juce::Component& component)
{
    return component.isEnabled() ? 1.0f : 0.5f;
}
} // namespace

void DefaultLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w,
                                                     int h, int titleSpaceX, int, const juce::Image*, bool)
{
    g.fillAll (juce::Colour (0xffcbcbcb));
    g.setColour (juce::Colour (0xff000000));
    // The text height follows the bar: a bar 26 high gives a font 16.9 high. getRegularFont
    // returns a copy, so the shared font keeps its size.
    g.setFont (getRegularFont().withHeight ((float)h * 0.65f));
    g.drawFittedText (window.getName(), titleSpaceX, 0, w - titleSpaceX, h, juce::Justification::centredLeft,
                      1);
}

void DefaultLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int, int, int titleBarW,
                                                        int titleBarH, juce::Button*, juce::Button*,
                                                        juce::Button* closeButton, bool)
{
    // JUCE passes null for a title bar button that the window does not have.
    if (closeButton == nullptr)
        return;

    // Only the position is set; the button must already have its size, because both coordinates
    // derive from it. In a bar of 300 x 26 a 20 x 20 button goes to x = 279, y = 6.
    closeButton->setTopLeftPosition (titleBarW - closeButton->getWidth() - 1,
                                     (titleBarH - closeButton->getHeight()) / 2 + 3);
}

//==============================================================================
int DefaultLookAndFeel::getTabButtonOverlap (int)
{
    // Neighbouring tabs share this many pixels at any depth. createTabButtonShape uses the same
    // value as its left inset, so the two stay in step.
    return 4;
}

int DefaultLookAndFeel::getTabButtonSpaceAroundImage()
{
    return 1;
}

int DefaultLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // Measured with the font that drawTabButtonText uses; changing one without the other would
    // make tabs too narrow or too wide. The 30 pixels are room around the text: a text 52.7 wide
    // gives 82.
    return (int)getPanelFont().getStringWidthFloat (button.getButtonText()) + 30;
}

void DefaultLookAndFeel::createTabButtonShape (juce::TabBarButton& button, juce::Path& path, bool, bool)
{
    const auto area = button.getActiveArea();
    const auto w = (float)area.getWidth();
    const auto h = (float)area.getHeight();
    const auto o = (float)getTabButtonOverlap (button.getTabbedButtonBar().getThickness());

    juce::Path outline;
    // The half pixels put the 1-pixel outline on pixel centres, which keeps it sharp. The bottom
    // edge lies 4.5 below the active area, so the lower rounded corners fall beneath it and the
    // sides run straight down. An area of 100 x 24 gives a shape from (4.5, 0.5) to (100.5, 28.5).
    outline.startNewSubPath (o + 0.5f, 0.5f);
    outline.lineTo (w + 0.5f, 0.5f);
    outline.lineTo (w + 0.5f, h + 4.5f);
    outline.lineTo (o + 0.5f, h + 4.5f);
    outline.closeSubPath();

    path = outline.createPathWithRoundedCorners (4.0f);
}

void DefaultLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g,
                                             const juce::Path& path, bool, bool)
{
    const auto background = button.getTabBackgroundColour();
    // The front tab keeps its full background colour and the others are darkened, which sets it
    // apart.
    g.setColour (button.getToggleState() ? background : background.darker (0.2f));
    g.fillPath (path);

    // Stroked after the fill, which would otherwise cover the inner half of the line.
    g.setColour (button.findColour (tabOutlineColourId).withMultipliedAlpha (enabledAlpha (button)));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void DefaultLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto isFront = button.getToggleState();

    g.setFont (getPanelFont());
    g.setColour (button.findColour (isFront ? tabFrontTextColourId : tabOutlineColourId)
                     .withMultipliedAlpha (enabledAlpha (button)));
    g.drawText (button.getButtonText(), button.getTextArea(), juce::Justification::centred, false);
}

void DefaultLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                        bool isMouseDown)
{
    // One path serves both fill and outline, so they match exactly; the text goes on last. The
    // three steps are virtual, so a subclass can replace one of them alone.
    juce::Path shape;
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);
    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void DefaultLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w,
                                                       int h)
{
    // Only the top row of this box lies inside the bar: a line along its bottom edge.
    fillRoundedRect (g, juce::Rectangle<int> (0, h - 1, w, h + 2), bar.findColour (tabOutlineColourId), 4.0f);
}

//==============================================================================
const juce::Drawable* DefaultLookAndFeel::getDefaultFolderImage()
{
    // The look-and-feel keeps ownership: callers must not delete the drawable or use it after the
    // look-and-feel is gone.
    return folderImage.get();
}

const juce::Drawable* DefaultLookAndFeel::getDefaultDocumentFileImage()
{
    return documentImage.get();
}

void DefaultLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon,
                                             const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription, bool isDirectory,
                                             bool isItemSelected, int,
                                             juce::DirectoryContentsDisplayComponent& list)
{
    // The list interface is not itself a Component, hence the cast. When it succeeds, colours set
    // on the list are honoured; otherwise the look-and-feel's own are used.
    const auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colourOf = [this, listComponent] (int id)
    { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    auto font = getRegularFont();

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The icon column spans x = 2 to 30, and the file name starts at 32 whether or not an icon is
    // drawn.
    const auto imageArea = juce::Rectangle<int> (2, 2, 28, height - 4);
    // Larger icons are shrunk to fit; smaller ones keep their size and are centred.
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    if (icon != nullptr && icon->isValid())
    {
        // Images are drawn with the context's current opacity, so it is set to full first.
        g.setOpacity (1.0f);
        g.drawImageWithin (*icon, imageArea.getX(), imageArea.getY(), imageArea.getWidth(),
                           imageArea.getHeight(), placement);
    }
    else if (const auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        image->drawWithin (g, imageArea.toFloat(), placement, 1.0f);
    }

    // Set after the icon, because setOpacity above alters the current fill.
    g.setColour (colourOf (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (font.withHeight ((float)height * 0.7f));

    // Folders, and files in rows up to 450 pixels wide, show the name only, across the full width.
    if (width < 451 || isDirectory)
    {
        g.drawFittedText (filename, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
        return;
    }

    // The columns for size and time start at 70 % and 80 % of the width. In a row 600 wide the
    // name takes 32 to 420, the size ends at 472 and the time runs from 480 to 592, each of the
    // last two leaving 8 pixels free on its right.
    const auto x1 = juce::roundToInt ((float)width * 0.7f);
    const auto x2 = juce::roundToInt ((float)width * 0.8f);

    g.drawFittedText (filename, 32, 0, x1 - 32, height, juce::Justification::centredLeft, 1);

    g.setFont (font.withHeight ((float)height * 0.35f));
    g.setColour (juce::Colour (0xff555555));
    g.drawFittedText (fileSizeDescription, x1, 0, x2 - x1 - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, x2, 0, width - x2 - 8, height, juce::Justification::centredRight,
                      1);
}

juce::Button* DefaultLookAndFeel::createFileBrowserGoUpButton()
{
    // Returned as a raw pointer because JUCE's interface asks for one; the file browser that calls
    // this takes ownership. The icon is a fresh drawable that moves into the button.
    auto* button = new TextButtonWithIcon ({}, createStandardIcon (6));
    button->setWantsKeyboardFocus (false);
    return button;
}

void DefaultLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                     juce::DirectoryContentsDisplayComponent* list,
                                                     juce::FilePreviewComponent* preview,
                                                     juce::ComboBox* currentPathBox, juce::TextEditor*,
                                                     juce::Button* goUpButton)
{
    // The width left for the path box, the button and the list; a preview takes its share first,
    // so it must be placed before them.
    auto w = browser.getWidth();

    if (preview != nullptr)
    {
        // In a browser of 600 x 400 the preview gets x = 400 and width 200, and w drops to 396,
        // which leaves a gap of 4. The path box is then 340 wide, the go-up button sits at 346 to
        // 396, and the list fills 396 x 374 below the top row.
        preview->setBounds (w - w / 3, 0, w / 3, browser.getHeight());
        w -= w / 3 + 4;
    }

    if (currentPathBox != nullptr)
        currentPathBox->setBounds (0, 0, w - 56, 22);

    if (goUpButton != nullptr)
        goUpButton->setBounds (w - 50, 0, 50, 22);

    // The cast gives null for a null list too, so this one test covers both cases.
    if (auto* listComponent = dynamic_cast<juce::Component*> (list))
        listComponent->setBounds (0, 26, w, browser.getHeight() - 26);
}
