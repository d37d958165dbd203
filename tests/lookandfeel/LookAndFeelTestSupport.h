#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/DefaultLookAndFeel.h"

// Folder for the PNGs these tests write, below the build folder (the current folder when the
// tests run outside CTest).
inline juce::File snapshotFolder()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    const auto root = base.isNotEmpty() ? juce::File (base) : juce::File::getCurrentWorkingDirectory();
    auto folder = root.getChildFile ("snapshots").getChildFile ("lookandfeel");
    folder.createDirectory();
    return folder;
}

inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// A blank image of the given size filled with a colour.
inline juce::Image blankImage (int width, int height, juce::Colour fill = juce::Colours::white)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (fill);
    return image;
}

// Colour distance for pixels that went through blending: the largest channel difference.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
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
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

// Number of pixels in the area that differ from the colour by more than tolerance.
inline int countPixelsUnlike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                              int tolerance = 8)
{
    area = area.getIntersection (image.getBounds());
    return area.getWidth() * area.getHeight() - countPixels (image, area, colour, tolerance);
}

// Whether any holder of the shared theme is alive (the check itself holds one for a moment).
inline int themeHolders()
{
    const juce::SharedResourcePointer<GlobalGuiTheme> probe;
    return probe.getReferenceCount() - 1;
}

inline int fontHolders()
{
    const juce::SharedResourcePointer<EmbeddedFonts> probe;
    return probe.getReferenceCount() - 1;
}

// Every test starts and ends with the shared theme released, so each sees a fresh light one.
class LookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (themeHolders(), 0); }
    void TearDown() override { EXPECT_EQ (themeHolders(), 0); }
};
