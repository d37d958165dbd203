/*
 * A strip with a dotted grip that reports horizontal drags. It reads the driven width through a
 * reference when the mouse goes down and passes it to the callback with the distance moved;
 * setting the new width is left to the callback.
 */
#include "browser/BrowserResizer.h"

#include "lookandfeel/DefaultLookAndFeel.h"

namespace
{
// Three dots one above the other, in black.
std::unique_ptr<juce::Drawable> createDotsIcon()
{
    juce::Path dots;

    for (int i = 0; i < 3; ++i)
        dots.addEllipse (6.0f, 2.0f + (float)i * 9.0f, 4.0f, 4.0f);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (dots);
    drawable->setFill (juce::Colours::black);
    return drawable;
}
} // namespace

BrowserResizer::BrowserResizer (int& drivenWidth, std::function<void (int, int)> onDrag)
    : button ({}, juce::DrawableButton::ImageFitted)
    , width (drivenWidth)
    , callback (std::move (onDrag))
{
    for (auto id :
         {(int)juce::DrawableButton::backgroundColourId, (int)juce::DrawableButton::backgroundOnColourId,
          (int)DefaultLookAndFeel::buttonOutlineColourId, (int)DefaultLookAndFeel::buttonOutlineOnColourId})
        button.setColour (id, juce::Colours::transparentBlack);

    button.setClickingTogglesState (false);
    button.setWantsKeyboardFocus (false);
    button.setEdgeIndent (0);
    // The button lies over the strip and receives the mouse there, so its events are forwarded to
    // the handlers below.
    button.addMouseListener (this, false);
    lookAndFeelChanged();
    addAndMakeVisible (button);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void BrowserResizer::mouseDown (const juce::MouseEvent&)
{
    // The distance counts from the press, so it needs the width of that moment: from 300, moves of
    // 10 and 15 report (300, 10) and (300, 15).
    startWidth = width;
}

void BrowserResizer::mouseDrag (const juce::MouseEvent& e)
{
    if (callback)
        callback (startWidth, e.getDistanceFromDragStartX());
}

void BrowserResizer::lookAndFeelChanged()
{
    const auto colour = theme->colours[GlobalGuiTheme::iconColour];
    auto normal = createDotsIcon();
    normal->replaceColour (juce::Colours::black, colour);
    auto over = createDotsIcon();
    over->replaceColour (juce::Colours::black, colour.contrasting (0.95f));
    // setImages keeps copies, so the local drawings may go.
    button.setImages (normal.get(), over.get(), over.get());
}

void BrowserResizer::resized()
{
    // A strip 8 wide gets a 12 by 12 button, centred and clipped at the strip's edges.
    const int side = juce::roundToInt ((float)getWidth() * 1.5f);
    button.setBounds (getLocalBounds().withSizeKeepingCentre (side, side));
}
