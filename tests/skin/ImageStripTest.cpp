/*
 * Checks how one tall image is cut into frames of equal height and how a widget picks the frame it
 * draws. The strip tests call ImageStrip directly for its arithmetic; the widget tests set an
 * image first, since the frame count that limits setFrame and setFrameFromValue comes from it.
 * StripWidget counts the change callbacks, so a test can tell a real change from a repeated call.
 * CountedFrames keeps its own frame, which shows what the AnimatedComponent base asks for before a
 * subclass limits it. The painting test reads pixels back from a strip whose frames differ in
 * colour.
 */
#include "widgets/base/ImageStripComponent.h"

#include "SkinTestSupport.h"

#include <cmath>
#include <limits>

using namespace SkinTest;

namespace
{
// A strip whose frame i is filled with a colour that encodes i, with a white
// marker pixel at (i, i), so a drawn frame tells which one it was.
juce::Colour codeOf (int frame)
{
    // The casts wrap modulo 256, so the codes are plain only for small frames: frame 7 gives 180,
    // 95, 210, while frame 9 has 270 for blue, which wraps to 14. The painting test compares
    // colours over 8 frames, where nothing wraps.
    return juce::Colour ((juce::uint8) (40 + frame * 20), (juce::uint8) (200 - frame * 15),
                         (juce::uint8) (frame * 30), (juce::uint8)255);
}

juce::Image indexCodedStrip (int frames, int w, int h)
{
    juce::Image strip (juce::Image::ARGB, w, frames * h, true);
    for (int f = 0; f < frames; ++f)
    {
        strip.clear ({0, f * h, w, h}, codeOf (f));
        // The marker stays in its own frame only while f is below both w and h. In a strip of 64
        // frames of 2 by 2 pixels, x is outside the image from frame 2 on, and setPixelAt ignores
        // such a point.
        strip.setPixelAt (f, f * h + f, juce::Colours::white);
    }
    return strip;
}

struct StripWidget : public juce::Component, public ImageStripComponent
{
    void imageChanged() override { ++imageChanges; }
    void frameChanged() override { ++frameChanges; }
    // A component snapshot runs paint, so this call puts the current frame into the pixels that
    // the painting test reads.
    void paint (juce::Graphics& g) override { paintFrame (g); }

    int imageChanges = 0, frameChanges = 0;
};

// Frames counted by a subclass that keeps its own frame, for the base steps.
struct CountedFrames : public AnimatedComponent
{
    int getFrame() const override { return frame; }
    int getNumFrames() const override { return count; }
    bool setFrame (int f) override
    {
        // Keeps the request as it came, without clamping, and leaves frame alone, so the test can
        // read exactly which number the base computed.
        asked = f;
        return true;
    }

    int frame = 0, count = 0, asked = -100;
};
} // namespace

TEST (ImageStrip, FrameCountComesFromTheEntryName)
{
    // The count is read from the digits after the last underscore of the last path part and stops
    // at the first other character: 2x3 gives 2, while the _3 of a folder name is ignored. Without
    // a number, or with one below 1, the count is 1. A number too large for int ends at its
    // maximum instead of wrapping.
    const std::pair<const char*, int> cases[] = {
        {"knob_64.png", 64}, {"skins/big_knob_128.png", 128},
        {"led.png", 1},      {"switch_a.png", 1},
        {"meter_0.png", 1},  {"fader_2x3.png", 2},
        {"fader_2x3", 2},    {"knob_12", 12},
        {"a_3/knob.png", 1}, {"dir.x/strip_5", 5},
        {"knob_-5.png", 1},  {"", 1},
        {"knob_007.png", 7}, {"knob_99999999999.png", std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ (ImageStrip::getNumFramesFromFileName (c.first), c.second) << c.first;
}

TEST (ImageStrip, GeometryAndValuesNeverDivideByZero)
{
    ImageStrip strip (filled (50, 130, juce::Colours::red), 4);
    EXPECT_EQ (strip.getNumFrames(), 4);
    EXPECT_EQ (strip.getFrameWidth(), 50);
    // 130 rows over 4 frames give 32.5, cut to 32; the two rows left over belong to no frame.
    EXPECT_EQ (strip.getFrameHeight(), 32);
    EXPECT_EQ (strip.getFrameImage (3).getBounds(), juce::Rectangle<int> (0, 0, 50, 32));
    EXPECT_FALSE (strip.getFrameImage (5).isValid());
    // Values run from 0 for the first frame to 1 for the last, so the divisor is one less than the
    // count: frame 2 of 4 gives 2 / 3. With a single frame that divisor would be 0, which the
    // cases below cover.
    EXPECT_FLOAT_EQ (strip.getValueForFrame (2), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (strip.getValueForFrame (-4), 0.0f);
    EXPECT_FLOAT_EQ (strip.getValueForFrame (40), 1.0f);

    // One frame, no image, more frames than rows: frame 0 and finite values.
    ImageStrip single (filled (10, 10, juce::Colours::red), 1);
    ImageStrip none;
    // 10 rows over 11 frames leave a frame height of 0, so this strip keeps no image and reports 0
    // frames.
    ImageStrip tooMany (filled (10, 10, juce::Colours::red), 11);
    for (auto* s : {&single, &none, &tooMany})
    {
        EXPECT_TRUE (std::isfinite (s->getValueForFrame (0)));
        EXPECT_EQ (s->getValueForFrame (3), 0.0f);
        EXPECT_EQ (s->getFrameForValue (0.7f), 0);
        EXPECT_EQ (s->getFrameForValue (std::numeric_limits<float>::quiet_NaN()), 0);
    }
    EXPECT_EQ (single.getFrameHeight(), 10);
    EXPECT_FALSE (tooMany.hasImage());
    EXPECT_EQ (tooMany.getNumFrames(), 0);
    EXPECT_FALSE (ImageStrip (filled (10, 10, juce::Colours::red), -3).hasImage());
}

TEST (ImageStrip, SetImageReportsChangesOnly)
{
    StripWidget widget;
    const auto picture = filled (20, 40, juce::Colours::blue);

    EXPECT_TRUE (widget.setImage (picture, 4));
    EXPECT_EQ (widget.imageChanges, 1);
    EXPECT_FALSE (widget.setImage (picture, 4));
    EXPECT_EQ (widget.imageChanges, 1);
    // The same picture with another count is a change too, because the frames are cut differently.
    EXPECT_TRUE (widget.setImage (picture, 2));
    EXPECT_EQ (widget.imageChanges, 2);
    // An empty image drops the strip, and the count becomes 0 whatever number came with it.
    EXPECT_TRUE (widget.setImage ({}, 2));
    EXPECT_FALSE (widget.getStrip().hasImage());
    EXPECT_EQ (widget.getNumFrames(), 0);
    EXPECT_EQ (widget.imageChanges, 3);
}

TEST (ImageStrip, FramesAreClampedAndMappedFromValues)
{
    StripWidget widget;
    widget.setImage (indexCodedStrip (10, 12, 12), 10);

    EXPECT_FALSE (widget.setFrame (-3)) << "clamped to frame 0, which is already current";
    EXPECT_EQ (widget.getFrame(), 0);
    EXPECT_EQ (widget.frameChanges, 0);
    // 99 becomes 9, the last of 10 frames. The return value and frameChanged both follow the
    // clamped frame, so asking for 9 afterwards reports nothing.
    EXPECT_TRUE (widget.setFrame (99));
    EXPECT_EQ (widget.getFrame(), 9);
    EXPECT_FALSE (widget.setFrame (9));
    EXPECT_EQ (widget.frameChanges, 1);

    StripWidget knob;
    knob.setImage (indexCodedStrip (64, 2, 2), 64);
    // Values beyond the ends are clamped, infinity included. NaN has to be caught before any
    // conversion to int, which C++ leaves undefined for it, and gives frame 0. Halfway goes to the
    // upper half: 32 of 0 to 63, and 1 of the two frames below.
    const std::pair<float, int> values[] = {{0.0f, 0},
                                            {0.5f, 32},
                                            {1.0f, 63},
                                            {-2.0f, 0},
                                            {7.0f, 63},
                                            {std::numeric_limits<float>::quiet_NaN(), 0},
                                            {std::numeric_limits<float>::infinity(), 63}};
    for (const auto& v : values)
    {
        knob.setFrameFromValue (v.first);
        EXPECT_EQ (knob.getFrame(), v.second) << v.first;
    }

    StripWidget two;
    two.setImage (indexCodedStrip (2, 4, 4), 2);
    two.setFrameFromValue (0.5f);
    EXPECT_EQ (two.getFrame(), 1);

    StripWidget empty;
    EXPECT_FALSE (empty.setFrameFromValue (0.8f));
    EXPECT_EQ (empty.getFrame(), 0);
}

TEST (ImageStrip, BaseFrameStepsAndValueMapping)
{
    CountedFrames frames;
    frames.count = 5;

    frames.frame = 0;
    EXPECT_EQ (frames.previousFrame(), 0);
    frames.frame = 7;
    // One step back from 7 would be 6, which is past the last frame, so the result is limited to
    // 4.
    EXPECT_EQ (frames.previousFrame(), 4);
    frames.frame = 4;
    EXPECT_EQ (frames.nextFrame(), 4);
    frames.frame = 2;
    EXPECT_EQ (frames.nextFrame(), 3);
    EXPECT_EQ (frames.nextStepFrame(), 3);

    frames.count = 0;
    frames.frame = -1;
    // With no frames the last index is 0 - 1 = -1, and that limit applies to frame 0 as well.
    EXPECT_EQ (frames.nextFrame(), -1);
    frames.frame = 0;
    EXPECT_EQ (frames.nextFrame(), -1);

    // The base maps over n frames, so v = 1 asks for one past the last.
    frames.count = 5;
    frames.setFrameFromValue (1.0f);
    EXPECT_EQ (frames.asked, 5);
    frames.setFrameFromValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (frames.asked, 0);
}

TEST (ImageStrip, LoadImageTakesTheNamedEntry)
{
    Packages packages;
    auto skin = packages.skin ("Strips", {image ("led_4.png", indexCodedStrip (4, 8, 6)),
                                          image ("plain.png", filled (8, 8, juce::Colours::red)),
                                          image ("tall_999.png", filled (8, 8, juce::Colours::red))});

    StripWidget widget;
    juce::ValueTree node ("ImgAnim");
    EXPECT_FALSE (widget.loadImage (node, *skin));

    node.setProperty ("img", "led_4.png", nullptr);
    EXPECT_TRUE (widget.loadImage (node, *skin));
    EXPECT_EQ (widget.getNumFrames(), 4);
    // The 4 from the name splits the 24 rows into frames of 6.
    EXPECT_EQ (widget.getStrip().getFrameHeight(), 6);
    EXPECT_FALSE (widget.loadImage (node, *skin)) << "the same image again changes nothing";

    node.setProperty ("img", "tall_999.png", nullptr);
    // 999 frames over 8 rows leave no whole row for a frame. The result is false although the led
    // strip is dropped, so false does not mean that the old image is still there.
    EXPECT_FALSE (widget.loadImage (node, *skin));
    EXPECT_FALSE (widget.getStrip().hasImage());

    node.setProperty ("img", "plain.png", nullptr);
    EXPECT_TRUE (widget.loadImage (node, *skin));
    EXPECT_EQ (widget.getNumFrames(), 1);

    node.setProperty ("img", "absent_3.png", nullptr);
    EXPECT_FALSE (widget.loadImage (node, *skin));
    EXPECT_FALSE (widget.getStrip().hasImage());
}

TEST (ImageStrip, EachFramePaintsItsOwnPixels)
{
    // With 8 frames the markers reach (7, 7), so the corner pixel (23, 15) holds the plain frame
    // colour in each of them.
    const int frames = 8, w = 24, h = 16;
    StripWidget widget;
    widget.setImage (indexCodedStrip (frames, w, h), frames);
    widget.setSize (w, h);

    // All frames side by side, as the widget draws them.
    juce::Image sheet (juce::Image::ARGB, frames * (w + 4), h, true);
    for (int f = 0; f < frames; ++f)
    {
        widget.setFrame (f);
        // At scale 1 one strip pixel is one snapshot pixel, so exact colours can be compared.
        const auto snapshot = widget.createComponentSnapshot (widget.getLocalBounds(), false, 1.0f);

        EXPECT_EQ (snapshot.getPixelAt (w - 1, h - 1), codeOf (f)) << f;
        EXPECT_EQ (snapshot.getPixelAt (f, f), juce::Colours::white) << f;
        if (f > 0)
        {
            EXPECT_EQ (snapshot.getPixelAt (f - 1, f - 1), codeOf (f)) << "no marker of an earlier frame";
        }

        juce::Graphics g (sheet);
        g.drawImageAt (snapshot, f * (w + 4), 0);
    }
    writeSnapshot (sheet, "strip-frames.png");
}
