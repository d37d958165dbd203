/*
 * Checks an ImgSwitch by the frames it shows, the values it derives from positions and the edits
 * it reports. The fixture's make builds a switch from element attributes and a test skin; a test
 * then adds the fixture's four-value parameter, or lets a param attribute bind one of the
 * plugin's. Input comes from Mouse or from parameter changes. Results are read from the parameter,
 * the host's event list and the edit listener, which tests clear before the step they judge.
 */
#include "DisplayTestSupport.h"

#include "editor/WidgetFactory.h"
#include "parameters/IntParameter.h"
#include "widgets/image/ImgSwitch.h"

using namespace WidgetTest;

namespace
{
// Members are constructed in the order they are declared, so plugin and packages must stay above
// skin, whose initialiser uses both. The switches are locals of the tests and are gone before the
// skin and listener are.
class Switches : public ::testing::Test
{
protected:
    std::unique_ptr<ImgSwitch> make (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto s = std::make_unique<ImgSwitch> (element ("ImgSwitch", attributes), *skin);
        s->addListener (&listener);
        return s;
    }

    // Host events name a parameter by its slot number, so expected events are joined from a word,
    // this text and, for a value, the normalised number.
    std::string slot (const char* name) { return std::to_string (plugin.slotOf (name)); }

    PluginHost plugin;
    Packages packages;
    std::unique_ptr<PackageSkin> skin = packages.skin ("Switches", displaySkinEntries(), &plugin.manager());
    EditRecorder listener;
    // A stand-alone parameter of four values, for the mappings.
    IntParameter four{900, "Four", 0, 3, 0};
};

// Paints the switch with each value of its parameter and reads back the frames.
std::vector<int> framesOfValues (ImgSwitch& s, IntParameter& p)
{
    std::vector<int> frames;
    for (int v = p.getMinimum(); v <= p.getMaximum(); ++v)
    {
        p.setIntValue (v, false);
        // Called by hand, so the switch takes the value at once and no message loop is needed
        // between two values.
        s.parameterValueChanged (&p);
        EXPECT_EQ (paintedFrame (s), s.getFrame()) << "value " << v;
        frames.push_back (s.getFrame());
    }
    return frames;
}
} // namespace

// The pair in imgFrames counts from one; it becomes a zero-based range, smaller number first, with
// both ends held within the ten frames. A value's frame is the first one plus its share of the
// range, rounded: "8;30" gives 7 to 9, so value 1 lies at 7.67 and value 2 at 8.33, and both show
// 8.
TEST_F (Switches, RotaryValuesSpreadOverTheFrameRange)
{
    struct Case
    {
        const char* imgFrames; // nullptr: no attribute
        int first, last;
        std::vector<int> frames;
    };
    // A lone number, an empty string and no attribute all leave the whole strip, so the four
    // values land three frames apart.
    const Case cases[] = {
        {"3;6", 2, 5, {2, 3, 4, 5}}, {"6;3", 2, 5, {2, 3, 4, 5}},  {"12;20", 9, 9, {9, 9, 9, 9}},
        {"5", 0, 9, {0, 3, 6, 9}},   {"", 0, 9, {0, 3, 6, 9}},     {nullptr, 0, 9, {0, 3, 6, 9}},
        {"0;4", 0, 3, {0, 1, 2, 3}}, {"-3;2", 0, 1, {0, 0, 1, 1}}, {"8;30", 7, 9, {7, 8, 8, 9}},
    };

    for (const auto& c : cases)
    {
        auto s = c.imgFrames != nullptr ? make ({{"img", "switch_10.png"}, {"imgFrames", c.imgFrames}})
                                        : make ({{"img", "switch_10.png"}});
        ASSERT_TRUE (s->addParameter (&four));
        const auto what = c.imgFrames != nullptr ? c.imgFrames : "(none)";
        EXPECT_EQ (s->getFirstFrame(), c.first) << what;
        EXPECT_EQ (s->getLastFrame(), c.last) << what;
        EXPECT_EQ (framesOfValues (*s, four), c.frames) << what;
        EXPECT_EQ (s->getWidth(), 30) << "one frame large";
    }
}

TEST_F (Switches, LinearValuesUseEveryFrameOrAllButTheDisabledOne)
{
    struct Case
    {
        const char* style;
        bool extraFrame;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"Vertical", true, {0, 1, 2, 3}},
        {"Horizontal", true, {0, 1, 2, 3}},
        {"Vertical", false, {0, 1, 3, 4}},
    };

    for (const auto& c : cases)
    {
        auto s =
            make ({{"img", "column_5.png"}, {"style", c.style}, {"imgHasExtraFrame", c.extraFrame ? 1 : 0}});
        ASSERT_TRUE (s->addParameter (&four));
        EXPECT_EQ (framesOfValues (*s, four), c.frames) << c.style << (c.extraFrame ? " extra" : "");

        // Disabled, the extra frame shows; enabled again, the value's frame.
        four.setIntValue (1, false);
        s->parameterValueChanged (&four);
        s->setEnabled (false);
        // Value 1 shows frame 1 in both layouts; without an extra frame the disabled switch simply
        // stays there.
        EXPECT_EQ (s->getFrame(), c.extraFrame ? 4 : 1) << c.style;
        EXPECT_EQ (paintedFrame (*s), s->getFrame());
        s->setEnabled (true);
        EXPECT_EQ (s->getFrame(), 1) << c.style;
    }
}

// The border is the pixels cut off the start and end of one frame, along the direction of the
// style. The offset is the start inset over the length, the scale the length over what remains:
// "10;20" on 100 pixels gives 0.1 and 100/70.
TEST_F (Switches, BorderInsetsLieOutsideTheRange)
{
    struct Case
    {
        const char* style;
        const char* image;
        const char* border;
        double offset, scale;
    };
    // A lone number insets the start only, and a negative one counts as 0. Insets that use up the
    // length, like "60;40", are dropped altogether, while "50;49" still leaves one pixel and a
    // scale of 100. The rotary style ignores the border.
    const Case cases[] = {
        {"Horizontal", "bar_5.png", "10;20", 0.1, 100.0 / 70.0},
        {"Horizontal", "bar_5.png", "30", 0.3, 100.0 / 70.0},
        {"Vertical", "column_5.png", "10;20", 0.1, 100.0 / 70.0},
        // Along the frame's width (20) these leave no track.
        {"Horizontal", "column_5.png", "10;20", 0.0, 1.0},
        {"Horizontal", "bar_5.png", "60;40", 0.0, 1.0},
        {"Horizontal", "bar_5.png", "50;49", 0.5, 100.0},
        {"Horizontal", "bar_5.png", "-5;10", 0.0, 100.0 / 90.0},
        {"Rotary", "switch_10.png", "10;20", 0.0, 1.0},
    };

    for (const auto& c : cases)
    {
        auto s = make ({{"img", c.image}, {"style", c.style}, {"border", c.border}});
        ASSERT_TRUE (s->addParameter (&four));
        EXPECT_NEAR (s->getBorderOffset(), c.offset, 1e-9) << c.style << " " << c.border;
        EXPECT_NEAR (s->getBorderScale(), c.scale, 1e-9) << c.style << " " << c.border;
    }

    // A 100-pixel track with 10;20: up to 0.1 is the minimum, from 0.8 the maximum.
    auto s = make ({{"img", "bar_5.png"}, {"style", "Horizontal"}, {"border", "10;20"}});
    ASSERT_TRUE (s->addParameter (&four));
    // Between the insets the value is (p - offset) * scale * 3, not rounded: 0.45 gives 0.35 *
    // 100/70 = 0.5 of the range, so 1.5.
    const std::pair<double, double> proportions[] = {{0.0, 0.0}, {0.05, 0.0}, {0.1, 0.0}, {0.45, 1.5},
                                                     {0.8, 3.0}, {0.9, 3.0},  {1.0, 3.0}};
    for (const auto& [p, v] : proportions)
        EXPECT_NEAR (s->proportionOfLengthToValue (p), v, 1e-9) << p;
    EXPECT_NEAR (s->valueToProportionOfLength (0.0), 0.1, 1e-9);
    EXPECT_NEAR (s->valueToProportionOfLength (3.0), 0.8, 1e-9);

    // Clicks along the track.
    s->setVisible (true);
    // The click at 45 also maps to 1.5, which reaches the integer parameter as 2.
    const std::pair<float, int> clicks[] = {{2.0f, 0}, {10.0f, 0}, {45.0f, 2}, {80.0f, 3}, {97.0f, 3}};
    for (const auto& [x, value] : clicks)
    {
        Mouse mouse (*s);
        mouse.click ({x, 10.0f});
        EXPECT_EQ (four.getIntValue(), value) << "click at " << x;
    }
}

// With equal minimum and maximum, a share of the range would mean dividing by zero. The expected
// answers are therefore fixed: the first frame, the single value and proportion 0.
TEST_F (Switches, AParameterOfOneValueShowsTheFirstFrame)
{
    IntParameter one{901, "One", 2, 2, 2};

    auto rotary = make ({{"img", "switch_10.png"}, {"imgFrames", "3;6"}});
    ASSERT_TRUE (rotary->addParameter (&one));
    // Frame 2 is the start of "3;6"; that the value is 2 as well plays no part.
    EXPECT_EQ (rotary->getFrame(), 2);

    auto linear = make ({{"img", "bar_5.png"}, {"style", "Horizontal"}, {"imgHasExtraFrame", 1}});
    ASSERT_TRUE (linear->addParameter (&one));
    EXPECT_EQ (linear->getFrame(), 0);
    for (const auto p : {-1.0, 0.0, 0.5, 1.0, 2.0})
        EXPECT_EQ (linear->proportionOfLengthToValue (p), 2.0) << p;
    EXPECT_EQ (linear->valueToProportionOfLength (2.0), 0.0);

    // Clicks, drags and wheel steps keep it at its value, and never write anything else.
    linear->setVisible (true);
    Mouse mouse (*linear);
    mouse.down ({90.0f, 10.0f});
    mouse.drag ({10.0f, 10.0f});
    mouse.up ({10.0f, 10.0f});
    mouse.wheel (0.5f);
    EXPECT_EQ (one.getIntValue(), 2);
    EXPECT_EQ (linear->getValue(), 2.0);
    EXPECT_EQ (linear->getFrame(), 0);
}

// The parameter runs from 0 to 4 over 100 pixels, so a position gives x / 25, rounded, and the
// host hears a quarter per value: 70 is 2.8, hence 3 and 0.750. The drag sends 1 on the press at
// 30 (1.2) and 4 at 95 (3.8), both between one begin and one end.
TEST_F (Switches, ClicksDragsAndWheelStepsAreOneGestureEach)
{
    auto* type = plugin.parameter ("Filter 1 Type");
    const auto s = slot ("Filter 1 Type");
    type->setIntValue (2, false);
    auto linear = make ({{"img", "bar_5.png"}, {"style", "Horizontal"}, {"param", "Filter 1 Type"}});
    linear->setVisible (true);
    ASSERT_EQ (linear->getParameter (0), type);
    EXPECT_EQ (linear->getFrame(), 2);
    plugin.host.events.clear();

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        float from, to;
        bool noDrag;
        int value;
        std::vector<std::string> heard;
    };
    const auto left = Mouse::left();
    // Shift and the right button must cause no events at all, not even an empty gesture. With
    // drags off, the press at 5 sets 0, the move to 95 is ignored, and the release still ends the
    // gesture.
    const Case cases[] = {
        {"click", left, 70.0f, 70.0f, false, 3, {"begin " + s, "value " + s + " 0.750", "end " + s}},
        {"drag",
         left,
         30.0f,
         95.0f,
         false,
         4,
         {"begin " + s, "value " + s + " 0.250", "value " + s + " 1.000", "end " + s}},
        {"shift-click", Mouse::shiftLeft(), 70.0f, 70.0f, false, 2, {}},
        {"right-click", Mouse::right(), 70.0f, 70.0f, false, 2, {}},
        {"drag without drags",
         left,
         5.0f,
         95.0f,
         true,
         0,
         {"begin " + s, "value " + s + " 0.000", "end " + s}},
    };

    for (const auto& c : cases)
    {
        // The reset to 2 comes before the clearing, so nothing it causes is counted in the case.
        type->setIntValue (2, false);
        linear->parameterValueChanged (type);
        linear->setNoDrag (c.noDrag);
        plugin.host.events.clear();
        listener.edits.clear();

        Mouse mouse (*linear);
        mouse.down ({c.from, 10.0f}, c.mods);
        if (c.to != c.from)
            mouse.drag ({c.to, 10.0f}, c.mods);
        mouse.up ({c.to, 10.0f}, c.mods);

        EXPECT_EQ (type->getIntValue(), c.value) << c.what;
        EXPECT_EQ (plugin.host.events, c.heard) << c.what;
        // The listener hears values but not begin and end, so the drag counts two edits out of
        // four host events.
        EXPECT_EQ (listener.edits.size(), (size_t)plugin.host.count ("value")) << c.what;
        EXPECT_FALSE (type->isInGesture()) << c.what;
    }

    // A wheel step is a gesture of its own.
    linear->setNoDrag (false);
    type->setIntValue (2, false);
    linear->parameterValueChanged (type);
    plugin.host.events.clear();
    Mouse (*linear).wheel (0.5f);
    // The events are compared by shape, without their numbers, so the size of a wheel step stays
    // open.
    EXPECT_EQ (plugin.host.shape(), std::vector<std::string> ({"begin " + s, "value " + s, "end " + s}));

    // The host's change moves the frame: no gesture, no listener, nothing written back.
    plugin.host.events.clear();
    listener.edits.clear();
    // A quarter of 0 to 4 is value 1. The message loop has to run before the checks so that the
    // change can reach the switch.
    plugin.processor->getParameters()[plugin.slotOf ("Filter 1 Type")]->setValueNotifyingHost (0.25f);
    runMessageLoop();
    EXPECT_EQ (linear->getFrame(), 1);
    EXPECT_EQ (paintedFrame (*linear), 1);
    EXPECT_EQ (plugin.host.count ("begin"), 0);
    EXPECT_TRUE (listener.edits.empty());
}

TEST_F (Switches, RotaryFollowsVerticalDrags)
{
    auto* function = plugin.parameter ("Distortion Function");
    const auto s = slot ("Distortion Function");
    function->setIntValue (0, false);
    auto rotary = make ({{"img", "switch_10.png"}, {"imgFrames", "1;6"}, {"param", "Distortion Function"}});
    rotary->setVisible (true);
    plugin.host.events.clear();

    // 100 pixels up is 0.4 of the range of six values (0 to 5): 2.
    Mouse mouse (*rotary);
    mouse.down ({15.0f, 50.0f});
    mouse.drag ({15.0f, -50.0f});
    mouse.up ({15.0f, -50.0f});
    EXPECT_EQ (function->getIntValue(), 2);
    EXPECT_EQ (rotary->getFrame(), 2);
    // How many values a drag passes through is left open; the last one before the end must be 2 of
    // 5, or 0.400. The size check also protects the index of the last but one event.
    ASSERT_GE (plugin.host.events.size(), 3u);
    EXPECT_EQ (plugin.host.events.front(), "begin " + s);
    EXPECT_EQ (plugin.host.events.back(), "end " + s);
    EXPECT_EQ (plugin.host.events[plugin.host.events.size() - 2], "value " + s + " 0.400");

    // A Shift-drag is the editor's.
    plugin.host.events.clear();
    Mouse shifted (*rotary);
    shifted.down ({15.0f, 50.0f}, Mouse::shiftLeft());
    // These 150 pixels would be 0.6 of the range, enough to move the value if the switch took the
    // drag.
    shifted.drag ({15.0f, -100.0f}, Mouse::shiftLeft());
    shifted.up ({15.0f, -100.0f}, Mouse::shiftLeft());
    EXPECT_EQ (function->getIntValue(), 2);
    EXPECT_TRUE (plugin.host.events.empty());
}

// The plain steps move one frame, the step versions the frames one value takes up, and both stop
// at the ends. Value 1 shows frame 3 in "3;6" and over the whole strip, but a value is one frame
// wide in the first and three in the second, so the step versions give 2 and 4, then 0 and 6.
TEST_F (Switches, RotaryFrameStepsStayInTheFrameRange)
{
    struct Case
    {
        const char* imgFrames;
        int value;
        int previous, next, previousStep, nextStep;
    };
    const Case cases[] = {
        {"3;6", 1, 2, 4, 2, 4},
        {"3;6", 0, 2, 3, 2, 3},
        {"3;6", 3, 4, 5, 4, 5},
        // The whole strip: steps of one value are three frames.
        {"", 1, 2, 4, 0, 6},
        {"", 3, 8, 9, 6, 9},
        // A range of one frame: the base's steps over the strip.
        {"12;20", 1, 8, 9, 8, 9},
    };

    for (const auto& c : cases)
    {
        auto sw = make ({{"img", "switch_10.png"}, {"imgFrames", c.imgFrames}});
        ASSERT_TRUE (sw->addParameter (&four));
        four.setIntValue (c.value, false);
        sw->parameterValueChanged (&four);
        EXPECT_EQ (sw->previousFrame(), c.previous) << c.imgFrames << " at " << c.value;
        EXPECT_EQ (sw->nextFrame(), c.next) << c.imgFrames << " at " << c.value;
        EXPECT_EQ (sw->previousStepFrame(), c.previousStep) << c.imgFrames << " at " << c.value;
        EXPECT_EQ (sw->nextStepFrame(), c.nextStep) << c.imgFrames << " at " << c.value;
    }
}

TEST_F (Switches, OnlyIntegerParametersBind)
{
    auto s = make ({{"img", "bar_5.png"}, {"style", "Horizontal"}, {"param", "Dynamics"}});
    EXPECT_EQ (s->getParameter (0), nullptr);
    s->setVisible (true);
    plugin.host.events.clear();

    // Unbound it still moves between 0 and 1, writing nothing and telling nobody.
    Mouse mouse (*s);
    mouse.click ({75.0f, 10.0f});
    // No integer parameter rounds the value here: 75 of 100 pixels stays 0.75, and 0.75 * 4 gives
    // frame 3 of 0 to 4.
    EXPECT_NEAR (s->getValue(), 0.75, 1e-9);
    EXPECT_EQ (s->getFrame(), 3);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_TRUE (listener.edits.empty());

    // Without an image: the placeholder, 60 x 60; through the factory's row as well.
    auto bare = make ({{"name", "Bare"}});
    EXPECT_EQ (bare->getBounds(), juce::Rectangle<int> (0, 0, 60, 60));
    ASSERT_NE (bare->getIcon(), nullptr);
    auto built = WidgetFactory::createComponent (
        *skin, element ("ImgSwitch", {{"name", "Built"}, {"img", "bar_5.png"}}));
    ASSERT_NE (dynamic_cast<ImgSwitch*> (built.get()), nullptr);
    // The width of one frame of the bar, not the placeholder's 60, shows that the factory passed
    // the image on.
    EXPECT_EQ (built->getWidth(), 100);
}
