/*
 * Paints a background, four border bands and a one-line header, either as a component of its own
 * or as the decoration behind a widget. Border, header text and header position feed updateInsets,
 * and both the painting and the container's getBorder read the insets it derives. A change to one
 * of these inputs therefore has to be followed by updateInsets.
 */
#include "widgets/containers/FrameComponent.h"

#include "skin/SkinElements.h"

#include <cmath>

FrameComponent::FrameComponent (const juce::ValueTree& node)
{
    setName (node.getProperty ("name").toString());

    if (node.hasProperty ("header"))
        setHeader (node.getProperty ("header").toString());
    if (node.hasProperty ("hdrPos"))
        headerPosition = SkinElements::parseJustification (node.getProperty ("hdrPos").toString());
    if (node.hasProperty ("hdrJust"))
        headerJustification = SkinElements::parseJustification (node.getProperty ("hdrJust").toString());

    if (node.hasProperty ("border"))
    {
        // Bands wider than any skin needs would only hide the content.
        const auto b = SkinElements::parseBorder (node.getProperty ("border").toString());
        const auto band = [] (int v) { return juce::jlimit (0, SkinElements::maxExtent, v); };
        setBorder (band (b.getTop()), band (b.getLeft()), band (b.getBottom()), band (b.getRight()));
    }

    // Colours are set only for attributes that exist; otherwise colourOf can still find the
    // look-and-feel's colour or its own fallback.
    if (node.hasProperty ("bkgCol"))
        setColour (backgroundColourId, SkinElements::getColour (node, "bkgCol", {}));
    if (node.hasProperty ("borderCol"))
        setColour (borderColourId, SkinElements::getColour (node, "borderCol", {}));
    if (node.hasProperty ("textCol"))
        setColour (textColourId, SkinElements::getColour (node, "textCol", {}));

    // The header position was written directly, so the insets are derived again from the final
    // values. While this constructor runs, virtual calls reach this class's own hasHeader and
    // getHeaderSize; a subclass that overrides them has to call updateInsets itself once it is
    // constructed.
    updateInsets();
}

void FrameComponent::setHeader (const juce::String& text)
{
    if (text == header)
        return;
    header = text;
    updateInsets();
}

void FrameComponent::setBorder (int top, int left, int bottom, int right)
{
    const juce::BorderSize<int> b (top, left, bottom, right);
    if (b == border)
        return;
    border = b;
    updateInsets();
}

void FrameComponent::setBackgroundVisible (bool shouldBeVisible)
{
    if (shouldBeVisible == backgroundVisible)
        return;
    backgroundVisible = shouldBeVisible;
    repaint();
}

void FrameComponent::setHeaderPosition (int justification)
{
    headerPosition = justification;
    updateInsets();
}

void FrameComponent::setHeaderJustification (int justification)
{
    headerJustification = justification;
    repaint();
}

void FrameComponent::updateInsets()
{
    // Starting from the plain border lets a widened band shrink again once the header is removed
    // or moved. With a border of 4 and a header size of 20 at the top, the top band becomes 20; a
    // border of 30 stays 30.
    insets = border;

    if (hasHeader())
    {
        const auto size = getHeaderSize();
        switch (headerPosition)
        {
        case juce::Justification::left:
            insets.setLeft (juce::jmax (insets.getLeft(), size));
            break;
        case juce::Justification::right:
            insets.setRight (juce::jmax (insets.getRight(), size));
            break;
        case juce::Justification::top:
            insets.setTop (juce::jmax (insets.getTop(), size));
            break;
        case juce::Justification::bottom:
            insets.setBottom (juce::jmax (insets.getBottom(), size));
            break;
        // A combined position such as top and left together matches no case, so no band is widened
        // and paintHeader draws no text.
        default:
            break;
        }
    }

    repaint();
}

juce::Colour FrameComponent::colourOf (int colourId) const
{
    // findColour is asked only when the id is set somewhere, as JUCE asserts on an unknown colour
    // id in debug builds.
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);

    switch (colourId)
    {
    case borderColourId:
        return juce::Colours::black;
    case textColourId:
        return juce::Colours::white;
    default:
        return juce::Colours::transparentBlack;
    }
}

void FrameComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto background = colourOf (backgroundColourId);
    if (backgroundVisible && !background.isTransparent())
        g.fillAll (background);

    const auto top = insets.getTop(), left = insets.getLeft();
    const auto bottom = insets.getBottom(), right = insets.getRight();

    if (top + left + bottom + right != 0)
    {
        g.setColour (colourOf (borderColourId));
        g.fillRect (0, 0, w, top);
        g.fillRect (0, 0, left, h);
        g.fillRect (0, h - bottom, w, bottom);
        g.fillRect (w - right, 0, right, h);
    }

    // Comes last so that the text lies over its band.
    paintHeader (g);
}

void FrameComponent::paintHeader (juce::Graphics& g)
{
    // Tests the text itself and not the virtual hasHeader, so a subclass can reserve a band
    // without having text drawn in it.
    if (header.isEmpty())
        return;

    const auto m = getHeaderMargin();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto top = insets.getTop(), left = insets.getLeft();
    const auto bottom = insets.getBottom(), right = insets.getRight();
    const juce::Justification justification (headerJustification);

    g.setColour (colourOf (textColourId));

    const auto drawIn = [&] (float fontHeight, juce::Rectangle<int> area)
    {
        g.setFont (fontHeight);
        // One line at full horizontal scale: a header that is too long is shortened, not squeezed.
        g.drawFittedText (header, area, justification, 1, 1.0f);
    };

    switch (headerPosition)
    {
    case juce::Justification::top:
    {
        // The side bands leave no width for text.
        if (left + right >= w)
            return;
        // The font takes 80 percent of the band and starts a tenth of the band down. A band of 20
        // gives a height of 16 at y = 2; with w = 200, a margin of 4 and no side bands the text
        // runs from x = 4 to 196.
        const auto fh = 0.8f * (float)top;
        drawIn (fh, {juce::jmax (m, left), (int)(0.125f * fh), w - juce::jmax (2 * m, left + right),
                     (int)std::ceil (fh)});
        break;
    }
    case juce::Justification::bottom:
    {
        if (left + right >= w)
            return;
        // The same proportions, measured from the band's upper edge at h - bottom.
        const auto fh = 0.8f * (float)bottom;
        drawIn (fh, {juce::jmax (m, left), (int)(0.125f * fh) + h - bottom,
                     w - juce::jmax (2 * m, left + right), (int)std::ceil (fh)});
        break;
    }
    case juce::Justification::left:
    {
        if (top + bottom >= h)
            return;
        const auto fh = 0.8f * (float)left;
        // Restores the context at the end of the block, so the rotation affects only this text.
        juce::Graphics::ScopedSaveState state (g);
        // A quarter turn anticlockwise about the bottom left corner: x in the area becomes the
        // distance up from the bottom, and y beyond h becomes the distance from the left edge.
        // With h = 100, a left band of 20 and a margin of 4, the area (4, 102, 92, 16) lands at x
        // 2 to 18 and y 4 to 96.
        g.addTransform (juce::AffineTransform::rotation (4.712389f, 0.0f, (float)h));
        drawIn (fh, {juce::jmax (m, bottom), h + (int)(0.125f * fh),
                     h - juce::jmax (m, top) - juce::jmax (m, bottom), (int)std::ceil (fh)});
        break;
    }
    case juce::Justification::right:
    {
        if (top + bottom >= h)
            return;
        const auto fh = 0.8f * (float)right;
        juce::Graphics::ScopedSaveState state (g);
        // The same turn about the top right corner, which needs other offsets. With w = 200, h =
        // 100 and a right band of 20, the area (104, -18, 92, 16) lands at x 182 to 198 and y 4 to
        // 96.
        g.addTransform (juce::AffineTransform::rotation (4.712389f, (float)w, 0.0f));
        drawIn (fh, {juce::jmax (m, bottom) + w - h, (int)(0.125f * fh) - right,
                     h - juce::jmax (m, top) - juce::jmax (m, bottom), (int)std::ceil (fh)});
        break;
    }
    default:
        break;
    }
}

//==============================================================================
FrameContainer::FrameContainer (const juce::ValueTree& containerNode, juce::Component& widget)
    : ContainedComponent::Container (widget)
    , frame (containerNode)
{
    // Added at construction, before the widget is inserted in front, so the frame stays behind the
    // widget.
    addAndMakeVisible (frame);
}

void FrameContainer::resized()
{
    // The frame fills the whole container and the widget covers its inner part. Insets changed
    // through getFrame alter the container's size only at the next updateSize.
    frame.setBounds (getLocalBounds());
}
