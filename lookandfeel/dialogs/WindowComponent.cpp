/*
 * Turns a few stored measures (title bar height, frame width, insets) into a layout and paints the
 * frame around it. sizeToContent() goes from the wanted content to the window size, and resized()
 * goes back from the window size to the content area. Both take the same amounts, so the content
 * area comes out exactly as asked unless a minimum size applies. Most setters store their value
 * and run resized() again, as the layout is not computed on demand.
 */
#include "lookandfeel/dialogs/WindowComponent.h"

#include "lookandfeel/DefaultLookAndFeel.h"

WindowComponent::WindowComponent()
    : closeButton ("CloseButton", juce::DrawableButton::ImageFitted)
{
    setCloseButtonImages (closeButton);

    closeButton.setWantsKeyboardFocus (false);
    closeButton.setSize (titleBarHeight, titleBarHeight);
    // Leaves 14 pixels for the icon whatever the bar height: at 34 the indent is (34 - 14) / 2 =
    // 10 on each side.
    closeButton.setEdgeIndent ((titleBarHeight - 14) / 2);
    closeButton.addListener (this);
    closeButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    closeButton.setColour (DefaultLookAndFeel::buttonOutlineColourId, juce::Colour (0x00000000));
    // Added hidden; updateCloseButton decides below whether it shows.
    addChildComponent (closeButton);

    titleLabel.setBorderSize ({0, 0, 0, 0});
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    // Promises JUCE that paint covers the whole area, so the background colour must not be
    // translucent.
    setOpaque (true);

    updateCloseButton();
    titleLabel.setVisible (titleBarShown);
    resized();
}

WindowComponent::~WindowComponent()
{
    closeButton.removeListener (this);
}

void WindowComponent::setCloseButtonImages (juce::DrawableButton& button)
{
    auto normal = DefaultLookAndFeel::createStandardIcon (0);
    if (normal == nullptr)
        return;

    // Copied while the icon is still black: replaceColour looks for black, and would find none
    // after the first recolouring.
    auto over = normal->createCopy();
    normal->replaceColour (juce::Colour (0xff000000), juce::Colour (0xffe6e6e6));
    over->replaceColour (juce::Colour (0xff000000), juce::Colour (DefaultLookAndFeel::highlightColour));
    // The button makes its own copies, so both local drawables may go at the end of this method.
    button.setImages (normal.get(), over.get());
}

void WindowComponent::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        setVisible (false);
}

void WindowComponent::getContentSize (int& width, int& height)
{
    width = 0;
    height = 0;
}

int WindowComponent::getTopBand() const noexcept
{
    // The title bar takes the place of the top frame strip; the two are not added.
    return titleBarShown ? titleBarHeight : frameWidth;
}

void WindowComponent::sizeToContent()
{
    int w = 0, h = 0;
    getContentSize (w, h);

    const auto frame = juce::jmax (0, frameWidth);
    const auto width = w + 2 * frame + insets.getLeftAndRight();
    // With the defaults, content of 300 x 100 gives 300 + 6 + 20 = 326 by 100 + 34 + 3 + 20 = 157.
    const auto height = h + getTopBand() + frame + insets.getTopAndBottom();

    // Content of 100 x 10 would give 126 x 67 and is raised to 250 x 80; the content area then
    // grows beyond the size asked for.
    setSize (juce::jmax (minimumWidth, width), juce::jmax (minimumHeight, height));
}

void WindowComponent::updateCloseButton()
{
    closeButton.setVisible (titleBarShown && closable);
    repaint();
}

void WindowComponent::setTitle (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
}

void WindowComponent::setTitleBarShown (bool shown)
{
    titleBarShown = shown;
    titleLabel.setVisible (shown);
    updateCloseButton();
    // The top band changes, by default between 34 and 3, and the content area moves with it.
    resized();
}

void WindowComponent::setClosable (bool shouldBeClosable)
{
    closable = shouldBeClosable;
    updateCloseButton();
}

void WindowComponent::setInsets (juce::BorderSize<int> newInsets)
{
    insets = newInsets;
    resized();
}

void WindowComponent::setFrameWidth (int width)
{
    frameWidth = width;
    resized();
    repaint();
}

void WindowComponent::setTitleBarHeight (int height)
{
    titleBarHeight = height;
    closeButton.setSize (titleBarHeight, titleBarHeight);
    closeButton.setEdgeIndent ((titleBarHeight - 14) / 2);
    resized();
    repaint();
}

void WindowComponent::resized()
{
    // An empty window keeps its last layout.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto top = getTopBand();
    const auto frame = juce::jmax (0, frameWidth);

    // The only place that sets the content area, so a subclass that overrides resized must call
    // this one before it reads getContentArea(). A default window of 326 x 157 gives (13, 44, 300,
    // 100).
    contentArea = {insets.getLeft() + frame, top + insets.getTop(),
                   getWidth() - insets.getLeftAndRight() - 2 * frame,
                   getHeight() - top - insets.getTopAndBottom() - frame};

    closeButton.setTopRightPosition (getWidth(), 0);
    // Twice the bar height is kept off the width: at 326 wide the label runs from 10 to 268, and
    // the close button starts at 292.
    titleLabel.setBounds ((titleBarHeight - 14) / 2, (titleBarHeight - 20) / 2,
                          getWidth() - 2 * titleBarHeight, 20);
}

void WindowComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (DefaultLookAndFeel::windowBackgroundColourId));

    const auto frameColour = findColour (DefaultLookAndFeel::windowFrameColourId);
    g.setColour (frameColour);

    if (titleBarShown)
        g.fillRect (0, 0, getWidth(), juce::jmax (0, titleBarHeight));

    if (frameWidth > 0)
    {
        // Needed only without a title bar, which otherwise covers the top edge in the same colour.
        if (!titleBarShown)
            g.fillRect (0, 0, getWidth(), frameWidth);

        g.fillRect (0, getHeight() - frameWidth, getWidth(), frameWidth);
        g.fillRect (0, 0, frameWidth, getHeight());
        g.fillRect (getWidth() - frameWidth, 0, frameWidth, getHeight());
    }
}
