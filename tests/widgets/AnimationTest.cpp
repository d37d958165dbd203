/*
 * Tests how a frame-strip animation and two self-centring knobs follow a plugin parameter, and
 * what they send back to the host. A test sets the parameter or moves a simulated mouse, runs the
 * message loop where a host change has to be delivered, then compares the widget's value, its
 * painted frame and the host's event log. The log is cleared just before the action under test,
 * because its exact contents and order are checked.
 */
#include "DisplayTestSupport.h"

#include "editor/WidgetFactory.h"
#include "widgets/image/ImgAnim.h"
#include "widgets/image/SpringKnobs.h"

using namespace WidgetTest;

namespace
{
// Each test gets a fresh fixture, so parameter values and registered names do not carry over from
// one test to the next. Member order matters: the skin is built from the packages and the plugin's
// manager, so it is declared after both and destroyed before them.
class Animations : public ::testing::Test
{
protected:
    std::unique_ptr<ImgAnim> anim (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto a = std::make_unique<ImgAnim> (element ("ImgAnim", attributes), *skin);
        a->addListener (&listener);
        return a;
    }

    std::string slot (const char* name) { return std::to_string (plugin.slotOf (name)); }

    PluginHost plugin;
    Packages packages;
    std::unique_ptr<PackageSkin> skin = packages.skin ("Animations", displaySkinEntries(), &plugin.manager());
    EditRecorder listener;
};
} // namespace

TEST_F (Animations, FramesFollowTheNormalisedValueOfAnyKind)
{
    struct Case
    {
        const char* parameter;
        float normalised;
        int frame;
    };
    // With five frames the expected index is the normalised value times 4, rounded to nearest: 0.6
    // gives 2.4 and frame 2, 0.63 gives 2.52 and frame 3. The pair 0.124 and 0.126 (0.496 and
    // 0.504) lies on either side of the first switch.
    const Case cases[] = {
        {"Dynamics", 0.0f, 0},      {"Dynamics", 0.6f, 2},      {"Dynamics", 0.63f, 3},
        {"Dynamics", 1.0f, 4},      {"Dynamics", 0.124f, 0},    {"Dynamics", 0.126f, 1},
        {"Filter 1 Type", 0.5f, 2}, {"Filter 1 Type", 1.0f, 4}, {"Limiter", 1.0f, 4},
        {"Limiter", 0.0f, 0},
    };

    for (const auto& c : cases)
    {
        auto* p = plugin.parameter (c.parameter);
        // Set before the widget exists, so the frame checked below comes from the value read while
        // binding, with no change message needed.
        p->setNormalisedValue (c.normalised, false);
        auto a = anim ({{"img", "anim_5.png"}, {"param", c.parameter}});
        ASSERT_EQ (a->getParameter (0), p) << c.parameter;
        EXPECT_EQ (a->getFrame(), c.frame) << c.parameter << " at " << c.normalised;
        EXPECT_EQ (paintedFrame (*a), c.frame) << c.parameter << " at " << c.normalised;
        EXPECT_EQ (a->getBounds().getWidth(), 16);
    }

    // Changes from the host arrive on the message thread; the animation writes nothing back.
    auto a = anim ({{"img", "anim_5.png"}, {"param", "Dynamics"}});
    a->setVisible (true);
    plugin.host.events.clear();
    plugin.processor->getParameters()[plugin.slotOf ("Dynamics")]->setValueNotifyingHost (1.0f);
    runMessageLoop();
    EXPECT_EQ (a->getFrame(), 4);
    // The single entry is the host's own change; a widget that wrote the value back would add
    // another.
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"value " + slot ("Dynamics") + " 1.000"}));

    plugin.host.events.clear();
    Mouse mouse (*a);
    mouse.down ({8, 8});
    mouse.drag ({8, -40});
    mouse.up ({8, -40});
    mouse.wheel (0.5f);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_TRUE (listener.edits.empty());
    EXPECT_EQ (a->getFrame(), 4);
}

TEST_F (Animations, WithoutImageOrParameter)
{
    // No image: the placeholder at 60 x 60; it still follows its parameter.
    auto bare = anim ({{"x", 7}, {"y", 9}, {"param", "Dynamics"}});
    EXPECT_EQ (bare->getBounds(), juce::Rectangle<int> (7, 9, 60, 60));
    ASSERT_NE (bare->getIcon(), nullptr);
    EXPECT_EQ (bare->getParameter (0), plugin.parameter ("Dynamics"));
    const auto image = bare->createComponentSnapshot (bare->getLocalBounds(), false, 1.0f);
    int ink = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    // Counts pixels more than half opaque, out of 3600, so the check does not depend on the
    // placeholder's exact shape.
    EXPECT_GT (ink, 100) << "the placeholder is drawn";

    // A name that binds nothing: frame 0, however the strip is.
    plugin.parameter ("Dynamics")->setNormalisedValue (1.0f, false);
    auto unbound = anim ({{"img", "anim_5.png"}, {"param", "No Such Parameter"}});
    EXPECT_EQ (unbound->getParameter (0), nullptr);
    EXPECT_EQ (unbound->getFrame(), 0);
    EXPECT_EQ (unbound->getIcon(), nullptr);

    // The name-only form reads nothing and shows nothing until given a strip.
    ImgAnim named ("Digit");
    EXPECT_EQ (named.getName(), "Digit");
    EXPECT_TRUE (named.getBounds().isEmpty());
    EXPECT_EQ (named.getIcon(), nullptr);
}

TEST_F (Animations, SpringKnobsReturnToRestAfterTheGesture)
{
    struct Case
    {
        const char* what;
        bool bender;
        float valueAfterDrag; // the slider value at the end of the drag
        float normalisedAtRest;
    };
    // Both drags add 0.4 to the normalised value. The bender's slider runs from -1 to 1 around a
    // rest of 0.5, so 0.9 reads as 2 * 0.9 - 1 = 0.8; the wheel starts at 0 and reads 0.4
    // directly.
    const Case cases[] = {
        {"pitch bender", true, 0.8f, 0.5f},
        {"modulation wheel", false, 0.4f, 0.0f},
    };

    auto* dynamics = plugin.parameter ("Dynamics");
    const auto s = slot ("Dynamics");

    for (const auto& c : cases)
    {
        std::unique_ptr<ImgKnob> knob;
        if (c.bender)
            knob = std::make_unique<PitchBender> ("Bender");
        else
            knob = std::make_unique<ModWheel> ("Wheel");

        knob->setImage (indexCodedStrip (11, 20, 20), 11);
        // Put at rest before binding, since the knob takes over the parameter's value; the second
        // pass would otherwise start from the 0.75 left by the first.
        dynamics->setNormalisedValue (c.bender ? 0.5f : 0.0f, false);
        ASSERT_TRUE (knob->addParameter (dynamics)) << c.what;
        EXPECT_EQ (knob->getValue(), 0.0) << c.what;
        knob->addListener (&listener);
        knob->setVisible (true);
        plugin.host.events.clear();

        // 100 pixels up: 0.4 of the full drag.
        Mouse mouse (*knob);
        mouse.down ({10, 100});
        mouse.drag ({10, 0});
        EXPECT_NEAR (knob->getValue(), c.valueAfterDrag, 1e-4) << c.what;
        EXPECT_NEAR (dynamics->getNormalisedValue(), c.bender ? 0.9f : 0.4f, 1e-4) << c.what;
        // Eleven frames put the frame at ten times the normalised value: 9 and 4 here, 5 and 0 at
        // rest.
        EXPECT_EQ (paintedFrame (*knob), c.bender ? 9 : 4) << c.what;
        mouse.up ({10, 0});

        // Released: the gesture ends, then the return to rest is written, outside it.
        ASSERT_GE (plugin.host.events.size(), 4u) << c.what;
        EXPECT_EQ (plugin.host.events.front(), "begin " + s) << c.what;
        EXPECT_EQ (plugin.host.events[plugin.host.events.size() - 2], "end " + s) << c.what;
        EXPECT_EQ (plugin.host.events.back(),
                   "value " + s + " " + juce::String (c.normalisedAtRest, 3).toStdString())
            << c.what;
        EXPECT_FALSE (dynamics->isInGesture()) << c.what;
        runMessageLoop();
        EXPECT_EQ (knob->getValue(), 0.0) << c.what;
        EXPECT_FLOAT_EQ (dynamics->getNormalisedValue(), c.normalisedAtRest) << c.what;
        // One value from the drag and one from the return: running the message loop must not write
        // the rest position again.
        EXPECT_EQ (plugin.host.count ("value"), 2) << c.what;
        EXPECT_EQ (paintedFrame (*knob), c.bender ? 5 : 0) << c.what;

        // The host's value reaches the knob as its own range shows it.
        plugin.processor->getParameters()[plugin.slotOf ("Dynamics")]->setValueNotifyingHost (0.75f);
        runMessageLoop();
        // The same 0.75 reads as 2 * 0.75 - 1 = 0.5 on the bender and unchanged on the wheel.
        EXPECT_NEAR (knob->getValue(), c.bender ? 0.5 : 0.75, 1e-6) << c.what;
        knob->removeListener (&listener);
    }
}

TEST_F (Animations, SpringKnobElementsUseTheirNameOnly)
{
    for (const auto* type : {"PitchBender", "ModWheel"})
    {
        // Names are registered once per skin: one for each type.
        const auto name = juce::String (type) + "Widget";
        auto built = WidgetFactory::createComponent (
            *skin,
            element (type,
                     {{"name", name}, {"x", 30}, {"y", 40}, {"img", "knob_101.png"}, {"param", "Dynamics"}}));
        // The built component keeps ownership; the cast pointer serves only for checks while it is
        // alive.
        auto* knob = dynamic_cast<ImgKnob*> (built.get());
        ASSERT_NE (knob, nullptr) << type;
        EXPECT_EQ (knob->getName(), name) << type;
        // Position, image and parameter were all given in the element, yet bounds stay empty and
        // nothing is bound: only the name is used.
        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int>()) << type;
        EXPECT_EQ (knob->getParameter (0), nullptr) << type;
        EXPECT_FALSE (knob->getStrip().hasImage()) << type;
        EXPECT_EQ (skin->findRegistered (name), knob) << type;
    }
    // The cast tells the exact knob type, which the ImgKnob cast above cannot. The temporary
    // component lives until the end of the statement, long enough for the null comparison.
    EXPECT_NE (dynamic_cast<PitchBender*> (
                   WidgetFactory::createComponent (*skin, element ("PitchBender", {})).get()),
               nullptr);
    EXPECT_NE (
        dynamic_cast<ModWheel*> (WidgetFactory::createComponent (*skin, element ("ModWheel", {})).get()),
        nullptr);
}
