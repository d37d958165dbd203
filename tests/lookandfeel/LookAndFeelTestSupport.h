#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/DefaultLookAndFeel.h"
#include "support/Pixels.h"
#include "support/Snapshot.h"

inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFileIn ("lookandfeel", name + ".png");
    writeSnapshotPng (image, file);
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
