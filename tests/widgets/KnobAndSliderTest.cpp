/*
 * Checks how the image knob and the image slider tie three things together: a control value, a
 * frame number and a plugin parameter. The tests set a parameter, build a widget from attributes,
 * then read back its frame, size or painted pixels. Others send mouse events and compare the
 * begin, value and end events the host records with the edits a listener hears. A widget takes the
 * parameter's value when it is built, while later changes reach it through the message loop. The
 * host's record is cleared before each gesture so that setup does not count.
 */
#include "WidgetTestSupport.h"

#include "widgets/image/ImgKnob.h"
#include "widgets/image/ImgSlider.h"

using namespace WidgetTest;

namespace
{
// Each test gets a fresh plugin and skin. Widgets made by the two helpers are given a reference to
// the skin, so they must not outlive the fixture; as locals of a test body they do not.
class ImageWidgets : public ::testing::Test
{
protected:
    std::unique_ptr<ImgKnob> knob (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        return std::make_unique<ImgKnob> (element ("ImgKnob", attributes), *skin);
    }

    std::unique_ptr<ImgSlider> slider (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        return std::make_unique<ImgSlider> (element ("ImgSlider", attributes), *skin);
    }

    // The host's event strings carry the parameter's slot number as text, as in "begin " followed
    // by the slot.
    std::string slot (const char* name) { return std::to_string (plugin.slotOf (name)); }

    // Declared first because the skin's initialiser below uses both the plugin's manager and the
    // packages. Destruction runs the other way, so the skin goes before either of them.
    PluginHost plugin;
    Packages packages;
    std::unique_ptr<PackageSkin> skin = packages.skin ("Widgets", widgetSkinEntries(), &plugin.manager());
};
} // namespace

//==============================================================================
TEST_F (ImageWidgets, KnobFrameFollowsTheParameterValue)
{
    struct Case
    {
        const char* strip;
        float normalised;
        int frame;
    };

    // The frame is the value times the last frame index, rounded. On 101 frames 0.504 gives 50.4
    // and frame 50, while 0.506 gives 50.6 and frame 51. The halfway cases land on the upper frame
    // here: 0.495 gives 49.5 and frame 50, and 0.5 on 64 frames gives 31.5 and frame 32. With one
    // frame or no strip the frame stays 0, though the knob still holds the value.
    const Case cases[] = {
        {"knob_101.png", 0.0f, 0},    {"knob_101.png", 1.0f, 100},  {"knob_101.png", 0.504f, 50},
        {"knob_101.png", 0.506f, 51}, {"knob_101.png", 0.495f, 50}, {"knob_101.png", 0.004f, 0},
        {"knob_64.png", 0.5f, 32},    {"knob_64.png", 0.49f, 31},   {"knob_1.png", 0.7f, 0},
        {"missing.png", 0.7f, 0},
    };

    auto* dynamics = plugin.parameter ("Dynamics");
    for (const auto& c : cases)
    {
        // Set before the knob exists and checked without running the message loop, so the
        // constructor itself has to read the value.
        dynamics->setNormalisedValue (c.normalised, false);
        auto k = knob ({{"img", c.strip}, {"param", "Dynamics"}});
        EXPECT_EQ (k->getFrame(), c.frame) << c.strip << " at " << c.normalised;
        EXPECT_FLOAT_EQ ((float)k->getValue(), c.normalised) << c.strip;
        if (juce::String (c.strip) != "missing.png")
        {
            // Compares the frame really drawn with the number reported; a missing strip has no
            // frames to compare.
            EXPECT_EQ (paintedFrame (*k), c.frame) << c.strip << " at " << c.normalised;
        }
    }

    // Later changes from the host move the frame, without a gesture or a listener call.
    auto k = knob ({{"img", "knob_101.png"}, {"param", "Dynamics"}});
    EditRecorder editor;
    k->addListener (&editor);
    plugin.host.events.clear();
    // This call tells the parameter's listeners of the new value itself, so the checks below look
    // for gesture begins and listener edits and do not demand an empty record.
    plugin.processor->getParameters()[plugin.slotOf ("Dynamics")]->setValueNotifyingHost (0.25f);
    runMessageLoop();
    EXPECT_EQ (k->getFrame(), 25);
    EXPECT_EQ (plugin.host.count ("begin"), 0);
    EXPECT_TRUE (editor.edits.empty());
    EXPECT_FLOAT_EQ (dynamics->getNormalisedValue(), 0.25f) << "not written back";
}

TEST_F (ImageWidgets, KnobFramesToValuesAndSteps)
{
    struct Case
    {
        const char* strip;
        int from;
        int setTo;
        float value;
        int previousStep, nextStep;
    };

    // Frames outside the strip are held to its ends: 250 becomes 100 and -4 becomes 0. The value
    // is the frame over the last index, so 60 of 64 frames gives 60 / 63, and a strip of one frame
    // gives 0 and not 0 / 0. A step is about a tenth of the strip, 10 frames of 101 and 6 of 64,
    // and stops at the ends: from 60 the next step would be 66 but is 63.
    const Case cases[] = {
        {"knob_101.png", 0, 50, 0.5f, 40, 60},
        {"knob_101.png", 0, 100, 1.0f, 90, 100},
        {"knob_101.png", 0, 250, 1.0f, 90, 100},
        {"knob_101.png", 0, -4, 0.0f, 0, 10},
        {"knob_64.png", 0, 60, 60.0f / 63.0f, 54, 63},
        {"knob_64.png", 0, 3, 3.0f / 63.0f, 0, 9},
        {"knob_1.png", 0, 5, 0.0f, 0, 0},
        {"missing.png", 0, 5, 0.0f, 0, 0},
    };

    for (const auto& c : cases)
    {
        auto k = knob ({{"img", c.strip}, {"param", "Preamp"}});
        // True is returned even when the frame was clamped or there is no strip at all.
        EXPECT_TRUE (k->setFrame (c.setTo));
        EXPECT_FLOAT_EQ ((float)k->getValue(), c.value) << c.strip << " frame " << c.setTo;
        EXPECT_FLOAT_EQ (plugin.parameter ("Preamp")->getNormalisedValue(), c.value) << "written";
        EXPECT_EQ (k->previousStepFrame(), c.previousStep) << c.strip << " frame " << c.setTo;
        EXPECT_EQ (k->nextStepFrame(), c.nextStep) << c.strip << " frame " << c.setTo;
        // The two step queries only compute a frame; the knob has to stand where setFrame left it.
        EXPECT_EQ (k->getFrame(), k->getStrip().getFrameForValue (c.value)) << "moves nothing";
    }
}

TEST_F (ImageWidgets, KnobPlacementAndPlaceholder)
{
    // Without an img attribute the knob takes a default size of 60 by 60 and shows an icon, which
    // is a child component of the knob. With a strip the size comes from the frame and there is no
    // icon.
    auto placeholder = knob ({{"x", 10}, {"y", 20}, {"name", "Drive"}});
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (10, 20, 60, 60));
    ASSERT_NE (placeholder->getIcon(), nullptr);
    EXPECT_EQ (placeholder->getIcon()->getParentComponent(), placeholder.get());
    EXPECT_EQ (placeholder->getName(), "Drive");

    // A negative position is kept as given, not moved to 0.
    auto drawn = knob ({{"x", -5}, {"y", 7}, {"img", "knob_64.png"}});
    EXPECT_EQ (drawn->getBounds(), juce::Rectangle<int> (-5, 7, 30, 30));
    EXPECT_EQ (drawn->getIcon(), nullptr);
    EXPECT_EQ (drawn->getNumFrames(), 64);

    // The bare knob of subclasses reads nothing.
    ImgKnob bare ("Bend");
    EXPECT_EQ (bare.getName(), "Bend");
    EXPECT_EQ (bare.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (bare.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (bare.getNumParameters(), 0);
    EXPECT_EQ (bare.getIcon(), nullptr);
}

TEST_F (ImageWidgets, KnobGesturesReachTheHostOncePerDragAndWheelStep)
{
    auto k = knob ({{"img", "knob_101.png"}, {"param", "Dynamics"}});
    EditRecorder editor;
    k->addListener (&editor);
    plugin.parameter ("Dynamics")->setNormalisedValue (0.5f, false);
    runMessageLoop();
    plugin.host.events.clear();

    Mouse mouse (*k);
    const auto s = slot ("Dynamics");
    // The press opens the gesture without writing a value. Each of the two upward drags then
    // writes one, and the release closes the gesture. The listener hears two edits, one for each
    // value.
    mouse.down ({20, 20});
    mouse.drag ({20, 10});
    mouse.drag ({20, 0});
    mouse.up ({20, 0});
    // shape() leaves the numbers out of the value events, so the order can be compared without
    // fixing how far a pixel of drag turns the knob.
    EXPECT_EQ (plugin.host.shape(),
               std::vector<std::string> ({"begin " + s, "value " + s, "value " + s, "end " + s}));
    EXPECT_EQ (editor.edits.size(), 2u);
    EXPECT_GT (plugin.parameter ("Dynamics")->getNormalisedValue(), 0.5f);
    EXPECT_EQ (k->getFrame(), k->getStrip().getFrameForValue ((float)k->getValue()));

    plugin.host.events.clear();
    // A wheel step has no press or release around it, so each one opens and closes a gesture of
    // its own.
    mouse.wheel (0.5f);
    mouse.wheel (-0.5f);
    EXPECT_EQ (plugin.host.shape(), std::vector<std::string> ({"begin " + s, "value " + s, "end " + s,
                                                               "begin " + s, "value " + s, "end " + s}));
}

TEST_F (ImageWidgets, KnobLeavesShiftAndRightButtonToTheEditorFromPressToRelease)
{
    auto* dynamics = plugin.parameter ("Dynamics");
    const auto s = slot ("Dynamics");

    struct Case
    {
        const char* what;
        juce::ModifierKeys down, drag, up;
        std::vector<std::string> heard;
    };

    const auto left = Mouse::left(), shift = Mouse::shiftLeft(), right = Mouse::right();
    // The buttons and keys held at the press decide for the whole drag. Pressing Shift later does
    // not stop a drag the knob has accepted, and letting it go does not start one the knob has
    // refused.
    const Case cases[] = {
        {"shift drag", shift, shift, shift, {}},
        {"right drag", right, right, right, {}},
        {"shift pressed after the press", left, shift, shift, {"begin " + s, "value " + s, "end " + s}},
        {"shift let go after the press", shift, left, left, {}},
    };

    for (const auto& c : cases)
    {
        // Back to the middle for each case, so that a drag has room to change the value.
        dynamics->setNormalisedValue (0.5f, false);
        auto k = knob ({{"img", "knob_101.png"}, {"param", "Dynamics"}});
        plugin.host.events.clear();

        Mouse mouse (*k);
        mouse.down ({20, 20}, c.down);
        mouse.drag ({20, 0}, c.drag);
        mouse.up ({20, 0}, c.up);

        EXPECT_EQ (plugin.host.shape(), c.heard) << c.what;
        EXPECT_FALSE (dynamics->isInGesture()) << c.what;
        // The value may differ from 0.5 exactly when events were expected, which covers both
        // directions in one check: refused drags change nothing, accepted ones do.
        EXPECT_EQ (dynamics->getNormalisedValue() == 0.5f, c.heard.empty()) << c.what;
    }
}

TEST_F (ImageWidgets, KnobOnAnotherKindTurnsButWritesNothing)
{
    auto* type = plugin.parameter ("Filter 1 Type");
    // Not 0, so a knob that wrongly took this value would show a frame above 0, and a write from
    // the drag could be seen at the end.
    type->setIntValue (3, false);
    auto k = knob ({{"img", "knob_101.png"}, {"param", "Filter 1 Type"}});
    EditRecorder editor;
    k->addListener (&editor);
    // The knob does not attach to an integer parameter: it counts no parameters and starts at
    // frame 0. It still turns under the mouse, but nothing reaches the host or the listener.
    EXPECT_EQ (k->getNumParameters(), 0);
    EXPECT_EQ (k->getFrame(), 0);

    plugin.host.events.clear();
    Mouse mouse (*k);
    mouse.down ({20, 20});
    mouse.drag ({20, -40});
    mouse.up ({20, -40});
    EXPECT_GT (k->getFrame(), 0);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_TRUE (editor.edits.empty());
    EXPECT_EQ (type->getIntValue(), 3);
}

//==============================================================================
TEST_F (ImageWidgets, SliderConfiguresItselfForTheParameterKind)
{
    struct Case
    {
        const char* param;
        double minimum, maximum, interval;
        bool integerMode;
        double value;
        int frames;
    };

    plugin.parameter ("Filter 2 Type")->setIntValue (3, false);
    plugin.parameter ("Limiter")->setBoolValue (true, false);
    plugin.parameter ("Shape")->setNormalisedValue (0.25f, false);

    // A continuous parameter gives the range 0 to 1 and one frame per pixel of length, here 101.
    // An integer parameter gives its own range in steps of 1 and one frame per value, so 0 to 4
    // makes 5 frames. A switch is treated as an integer from 0 to 1. A parameter of another kind,
    // or a name that does not exist, leaves the slider as a plain 0 to 1 control at 0.
    const Case cases[] = {
        {"Shape", 0.0, 1.0, 0.0, false, 0.25, 101},
        {"Filter 2 Type", 0.0, 4.0, 1.0, true, 3.0, 5},
        {"Limiter", 0.0, 1.0, 1.0, true, 1.0, 2},
        {"Preset Name", 0.0, 1.0, 0.0, false, 0.0, 101},
        {"No Such Parameter", 0.0, 1.0, 0.0, false, 0.0, 101},
    };

    for (const auto& c : cases)
    {
        auto s = slider ({{"thumb", "thumb.png"}, {"h", 101}, {"param", c.param}});
        EXPECT_DOUBLE_EQ (s->getMinimum(), c.minimum) << c.param;
        EXPECT_DOUBLE_EQ (s->getMaximum(), c.maximum) << c.param;
        EXPECT_DOUBLE_EQ (s->getInterval(), c.interval) << c.param;
        EXPECT_EQ (s->isIntegerMode(), c.integerMode) << c.param;
        EXPECT_DOUBLE_EQ (s->getValue(), c.value) << c.param;
        EXPECT_EQ (s->getNumFrames(), c.frames) << c.param;
    }
}

TEST_F (ImageWidgets, SliderGeometryAndFrames)
{
    auto horizontal =
        slider ({{"thumb", "thumb.png"}, {"style", "Horizontal"}, {"w", 200}, {"x", 3}, {"y", 4}});
    // The length comes from w, the thickness from the thumb image, which is 20 wide and 30 high.
    EXPECT_EQ (horizontal->getBounds(), juce::Rectangle<int> (3, 4, 200, 30));
    EXPECT_EQ (horizontal->getSliderStyle(), juce::Slider::LinearHorizontal);
    // The radius is half the thumb's extent along the direction of travel: 20 / 2 here and 30 / 2
    // for the vertical slider below.
    EXPECT_EQ (horizontal->getLookAndFeel().getSliderThumbRadius (*horizontal), 10);
    EXPECT_EQ (horizontal->getIcon(), nullptr);

    // The style is matched with its exact case, so this one is vertical. Its length is then h, and
    // w is ignored in favour of the thumb's width.
    auto lowerCase = slider ({{"thumb", "thumb.png"}, {"style", "horizontal"}, {"w", 200}, {"h", 80}});
    EXPECT_EQ (lowerCase->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (lowerCase->getBounds().getWidth(), 20);
    EXPECT_EQ (lowerCase->getBounds().getHeight(), 80);
    EXPECT_EQ (lowerCase->getLookAndFeel().getSliderThumbRadius (*lowerCase), 15);

    // Missing extents come from the placeholder, only those.
    auto noThumb = slider ({{"h", 90}});
    EXPECT_EQ (noThumb->getBounds().getWidth(), 60);
    EXPECT_EQ (noThumb->getBounds().getHeight(), 90);
    EXPECT_NE (noThumb->getIcon(), nullptr);
    auto noLength = slider ({{"thumb", "thumb.png"}});
    EXPECT_EQ (noLength->getBounds(), juce::Rectangle<int> (0, 0, 20, 60));

    auto s = slider ({{"thumb", "thumb.png"}, {"h", 101}, {"param", "Shape"}});
    // At 101 pixels the last frame is 100, so 0.5 is frame 50 and frame 25 is 0.25. Unlike this
    // silent setValue, setFrame also writes the parameter.
    s->setValue (0.5, juce::dontSendNotification);
    EXPECT_EQ (s->getFrame(), 50);
    s->setFrame (25);
    EXPECT_DOUBLE_EQ (s->getValue(), 0.25);
    EXPECT_FLOAT_EQ (plugin.parameter ("Shape")->getNormalisedValue(), 0.25f);

    // One pixel long: one frame, the minimum, never 0 / 0.
    auto tiny = slider ({{"thumb", "thumb.png"}, {"h", 1}, {"param", "Shape"}});
    EXPECT_EQ (tiny->getNumFrames(), 1);
    tiny->setFrame (0);
    EXPECT_DOUBLE_EQ (tiny->getValue(), 0.0);
    EXPECT_EQ (tiny->getFrame(), 0);

    // For an integer parameter the frame is the value itself, whatever the length in pixels.
    auto stepped = slider ({{"thumb", "thumb.png"}, {"h", 80}, {"param", "Filter 2 Type"}});
    stepped->setFrame (2);
    EXPECT_EQ (stepped->getFrame(), 2);
    EXPECT_EQ (plugin.parameter ("Filter 2 Type")->getIntValue(), 2);
}

TEST_F (ImageWidgets, SliderDragsWriteTheKindsValueInsideOneGesture)
{
    auto* type = plugin.parameter ("Filter 2 Type");
    type->setIntValue (1, false);
    auto s = slider ({{"thumb", "thumb.png"}, {"h", 130}, {"param", "Filter 2 Type"}});
    EditRecorder editor;
    s->addListener (&editor);
    plugin.host.events.clear();

    const auto id = slot ("Filter 2 Type");
    Mouse mouse (*s);
    mouse.down ({10, 100});
    mouse.drag ({10, -200}); // far past the top
    mouse.up ({10, -200});

    EXPECT_EQ (type->getIntValue(), 4);
    // The number of values between begin and end is left open, since it depends on how the slider
    // follows the mouse. The checks fix the two ends, and that the listener hears as many edits as
    // the host hears values.
    EXPECT_EQ (plugin.host.events.front(), "begin " + id);
    EXPECT_EQ (plugin.host.events.back(), "end " + id);
    EXPECT_EQ (plugin.host.count ("value"), (int)editor.edits.size());
    EXPECT_GE (editor.edits.size(), 1u);

    plugin.host.events.clear();
    // Moves down by one whole step, from the maximum 4 to 3.
    mouse.wheel (-1.0f);
    EXPECT_EQ (type->getIntValue(), 3);
    EXPECT_EQ (plugin.host.shape(), std::vector<std::string> ({"begin " + id, "value " + id, "end " + id}));

    // Shift and the right button stay the editor's, from press to release.
    plugin.host.events.clear();
    mouse.down ({10, 100}, Mouse::shiftLeft());
    mouse.drag ({10, 0}, Mouse::left());
    mouse.up ({10, 0}, Mouse::left());
    mouse.down ({10, 100}, Mouse::right());
    mouse.up ({10, 100}, Mouse::right());
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_EQ (type->getIntValue(), 3);
}

TEST_F (ImageWidgets, SliderClicksJumpUnlessDragOnly)
{
    auto* limiter = plugin.parameter ("Limiter");
    limiter->setBoolValue (false, false);

    auto jumping = slider ({{"thumb", "thumb.png"}, {"h", 100}, {"param", "Limiter"}});
    Mouse clickJump (*jumping);
    // Up means a larger value on a vertical slider. A point at 20 of 100 is in the upper half, and
    // with a step of 1 the value snaps to 1, which switches the parameter on.
    clickJump.click ({10, 20}); // above the middle of a vertical slider
    EXPECT_TRUE (limiter->getBoolValue());

    auto* shape = plugin.parameter ("Shape");
    shape->setNormalisedValue (0.5f, false);
    auto dragOnly = slider ({{"thumb", "thumb.png"}, {"h", 100}, {"dragOnly", "yes"}, {"param", "Shape"}});
    Mouse mouse (*dragOnly);
    mouse.click ({10, 5});
    EXPECT_FLOAT_EQ (shape->getNormalisedValue(), 0.5f) << "a click does not move it";

    // Height 60 of 100 lies below the middle, so a thumb that jumped to the mouse would end under
    // 0.5. Ending above it shows that the 20 pixels of upward movement were added to the old
    // value.
    mouse.down ({10, 80});
    mouse.drag ({10, 60});
    mouse.up ({10, 60});
    EXPECT_GT (shape->getNormalisedValue(), 0.5f);
    EXPECT_LT (shape->getNormalisedValue(), 1.0f) << "moved by the distance, not to the mouse";
}

TEST_F (ImageWidgets, SliderPaintsItsThumbWhereTheValueIs)
{
    plugin.parameter ("Shape")->setNormalisedValue (1.0f, false);
    auto s = slider ({{"thumb", "thumb.png"}, {"style", "Horizontal"}, {"w", 200}, {"param", "Shape"}});
    auto image = s->createComponentSnapshot (s->getLocalBounds(), false, 1.0f);
    const juce::Colour thumb (0xff20a040);
    // The thumb's centre travels between one radius from each end. With 200 pixels and a radius of
    // 10 it stands at 190 for the value 1 and at 10 for 0, and 15 is half the thickness.
    EXPECT_EQ (image.getPixelAt (190, 15), thumb);
    EXPECT_NE (image.getPixelAt (20, 15), thumb);

    plugin.parameter ("Shape")->setNormalisedValue (0.0f, true);
    // The slider already exists, so the new value reaches it through the message loop; without
    // this the second picture would still show the old one.
    runMessageLoop();
    image = s->createComponentSnapshot (s->getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (10, 15), thumb);
    EXPECT_NE (image.getPixelAt (190, 15), thumb);
}
