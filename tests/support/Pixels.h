/*
 * Compares pixels of rendered images with expected colours within a tolerance, so that rounding in
 * blending fails no test. The single-pixel assertion and the area count share one channel
 * distance, alpha included.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// Colour distance for pixels that went through blending: the largest channel difference.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    // The channels are unsigned bytes promoted to int before the subtraction, so 10 - 12 gives -2
    // and a distance of 2 rather than wrapping.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true) << ", expected "
           << expected.toDisplayString (true);
}

// Number of pixels in the area whose colour lies within tolerance of the colour.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                        int tolerance = 2)
{
    int count = 0;
    // Clipped first: getPixelAt gives transparent black outside the image, which would match a
    // transparent colour.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}
