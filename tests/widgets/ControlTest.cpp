/*
 * Puts the toggling controls and the toolbar button through what a user does with them: they are
 * laid out, clicked, disabled, bound to parameters and painted. Geometry is read from the
 * controls' own accessors, while painting is checked by rendering into an image over mid grey and
 * then sampling or counting pixels. The binding test also runs the other way, setting a parameter
 * and letting the message loop carry its value to the button. The host's event record is emptied
 * ahead of the steps under test, so what it holds afterwards comes from them.
 */
#include "WidgetTestSupport.h"

#include "editor/WidgetFactory.h"
#include "skin/SkinElements.h"
#include "widgets/controls/CheckBox.h"
#include "lookandfeel/controls/TextButtonWithIcon.h"
#include "widgets/controls/ToolbarDrawableButton.h"

using namespace WidgetTest;

namespace
{
class Controls : public ::testing::Test
{
protected:
    void SetUp() override { runMessageLoop(); }

    // Paints over an opaque ground, so an untouched pixel comes back as exactly `under` and a
    // half-transparent one as a blend with it. The false passed to paintEntireComponent keeps the
    // component's own alpha in force. The component needs its size first, because the image takes
    // its dimensions from it.
    juce::Image render (juce::Component& c, juce::Colour under = juce::Colour (0xff808080))
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (under);
        c.paintEntireComponent (g, false);
        return image;
    }

    PluginHost plugin;
    DefaultLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (Controls, CheckBoxGeometryFromItsHeight)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> box, text;
        juce::Rectangle<float> tick;
    };

    // Box and tick are squares inset by 2 and 3 on each side: at height 20 they measure 16 and 14.
    // Text starts at 1.2 times the height, rounded down, so 20 gives 24, 30 gives 36, and 4 gives
    // 4 (from 4.8). It takes the width left over, but not less than zero: 10 - 24 becomes 0. At
    // height 4 the tick would measure 4 - 6 = -2, and is empty instead.
    const Case cases[] = {
        {200, 20, {2, 2, 16, 16}, {24, 0, 176, 20}, {3, 3, 14, 14}},
        {120, 30, {2, 2, 26, 26}, {36, 0, 84, 30}, {3, 3, 24, 24}},
        {10, 20, {2, 2, 16, 16}, {24, 0, 0, 20}, {3, 3, 14, 14}},
        {40, 4, {2, 2, 0, 0}, {4, 0, 36, 4}, {3, 3, 0, 0}},
    };

    for (const auto& c : cases)
    {
        CheckBox box ("Bypass");
        box.setSize (c.w, c.h);
        // Turned on so that only an empty tick area can keep the tick hidden.
        box.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (box.getBoxArea(), c.box) << c.w << " x " << c.h;
        EXPECT_EQ (box.getTextArea(), c.text) << c.w << " x " << c.h;
        EXPECT_EQ (box.getTick().isVisible(), !c.tick.isEmpty()) << c.w << " x " << c.h;
        if (c.tick.isEmpty())
            continue;
        // The drawable's bounds are in its own coordinates; its transform brings them into the
        // box's, in which the table is written. The scaling is done in floats, hence the
        // tolerance.
        const auto tick = box.getTick().getDrawableBounds().transformedBy (box.getTick().getTransform());
        EXPECT_NEAR (tick.getX(), c.tick.getX(), 0.01f) << c.w << " x " << c.h;
        EXPECT_NEAR (tick.getY(), c.tick.getY(), 0.01f);
        EXPECT_NEAR (tick.getWidth(), c.tick.getWidth(), 0.01f);
        EXPECT_NEAR (tick.getHeight(), c.tick.getHeight(), 0.01f);
    }

    // The generic skin element places it and binds nothing.
    juce::ValueTree e ("CheckBox");
    for (const auto& a : std::initializer_list<std::pair<const char*, juce::var>>{{"name", "Bypass"},
                                                                                  {"x", 5},
                                                                                  {"y", 6},
                                                                                  {"w", 200},
                                                                                  {"h", 20},
                                                                                  {"text", "Bypass"},
                                                                                  {"param", "Limiter"}})
        e.setProperty (a.first, a.second, nullptr);
    auto built = WidgetFactory::createStandardComponent (e);
    auto* box = dynamic_cast<CheckBox*> (built.get());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Bypass");
    EXPECT_EQ (box->getButtonText(), "Bypass");
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (5, 6, 200, 20));
    EXPECT_EQ (box->getNumParameters(), 0);
    EXPECT_FALSE (box->getWantsKeyboardFocus());
    EXPECT_TRUE (box->getClickingTogglesState());
}

// The toggle state reaches the tick as visibility and the enablement as alpha. For the text there
// is no such accessor used here, so its fading is judged from painted pixels.
TEST_F (Controls, CheckBoxTickAndTextFollowStateAndEnablement)
{
    CheckBox box ("Bypass");
    box.setLookAndFeel (&lookAndFeel);
    box.setButtonText ("Bypass");
    box.setBounds (0, 0, 200, 20);
    box.setVisible (true);
    // Opaque black can be told from the white box by exact colour and from the grey ground by
    // brightness.
    lookAndFeel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));

    EXPECT_FALSE (box.getTick().isVisible());
    Mouse mouse (box);
    mouse.click ({10, 10});
    EXPECT_TRUE (box.isChecked());
    EXPECT_TRUE (box.getTick().isVisible());
    EXPECT_FLOAT_EQ (box.getTick().getAlpha(), 1.0f);

    auto image = render (box);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff000000)) << "the tick over the white box";
    // The box spans 2 to 17 both ways; this pixel lies in its lower left corner, which the tick
    // leaves white.
    EXPECT_EQ (image.getPixelAt (3, 16), juce::Colour (0xffffffff));
    // At height 20 the text area starts at x 24, so the scan leaves out the tick. The grey ground
    // has a brightness of about 0.5, and only dark text pixels fall below 0.2.
    int textInk = 0;
    for (int x = 24; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            textInk += image.getPixelAt (x, y).getBrightness() < 0.2f ? 1 : 0;
    EXPECT_GT (textInk, 20);

    box.setEnabled (false);
    EXPECT_TRUE (box.getTick().isVisible());
    EXPECT_NEAR (box.getTick().getAlpha(), 0.5f, 0.01f);
    image = render (box);
    // Black at half alpha over 0x80 gives about 0x40, a brightness of 0.25. That stays above the
    // limit of 0.2 even where a glyph covers the whole pixel.
    int fullInk = 0;
    for (int x = 24; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            fullInk += image.getPixelAt (x, y).getBrightness() < 0.2f ? 1 : 0;
    EXPECT_EQ (fullInk, 0) << "half-alpha text on grey is never that dark";

    mouse.click ({10, 10});
    EXPECT_TRUE (box.isChecked()) << "a disabled box does not toggle";
    box.setLookAndFeel (nullptr);
}

TEST_F (Controls, BoolMirrorsWriteOnlyWhatTheUserToggles)
{
    auto* shape = plugin.parameter ("Shape");
    auto* limiter = plugin.parameter ("Limiter");
    const auto shapeSlot = std::to_string (plugin.slotOf ("Shape"));

    // Each entry builds a new button, so neither state nor binding carries over between kinds. The
    // toolbar and text buttons are told to toggle on a click; the check box does so by itself.
    struct Mirror
    {
        const char* what;
        std::function<std::unique_ptr<juce::Button>()> make;
    };

    const Mirror mirrors[] = {
        {"check box", [] { return std::make_unique<CheckBox> ("C"); }},
        {"toolbar button",
         []
         {
             auto b = std::make_unique<ToolbarDrawableButton> ("T", 13);
             b->setClickingTogglesState (true);
             return b;
         }},
        {"text button with icon",
         []
         {
             auto b = std::make_unique<TextButtonWithIcon> ("Source");
             b->setClickingTogglesState (true);
             return b;
         }},
    };

    for (const auto& m : mirrors)
    {
        auto button = m.make();
        button->setBounds (0, 0, 100, 20);
        button->setVisible (true);
        auto* controller = dynamic_cast<ParameterController*> (button.get());
        ASSERT_NE (controller, nullptr) << m.what;

        // A float parameter between its ends reads as off; hovering must not push it to an end.
        shape->setNormalisedValue (0.3f, false);
        plugin.host.events.clear();
        EXPECT_TRUE (controller->addParameter (shape)) << m.what;
        EXPECT_FALSE (button->getToggleState());
        // A button announces every change of its hover state, not just toggles. A mirror that
        // wrote its toggle state on each of these would turn 0.3 into 0.
        button->setState (juce::Button::buttonOver);
        button->setState (juce::Button::buttonNormal);
        EXPECT_FLOAT_EQ (shape->getNormalisedValue(), 0.3f) << m.what;
        EXPECT_TRUE (plugin.host.events.empty()) << m.what;

        // Clicks write the new state through the bool conversion: the ends of the range.
        Mouse mouse (*button);
        // 0.3 was read as off, so the first click turns the button on and writes 1; the second
        // writes 0.
        mouse.click ({5, 5});
        EXPECT_FLOAT_EQ (shape->getNormalisedValue(), 1.0f) << m.what;
        mouse.click ({5, 5});
        EXPECT_FLOAT_EQ (shape->getNormalisedValue(), 0.0f) << m.what;
        EXPECT_EQ (plugin.host.shape(),
                   std::vector<std::string> ({"value " + shapeSlot, "value " + shapeSlot}))
            << m.what << ": no gesture";

        // A value from the parameter sets the state and is not written back.
        shape->setNormalisedValue (0.9f, true);
        // Cleared after the set but before the loop delivers the value to the button. Anything
        // recorded from here on would be the button writing back, which would push 0.9 to 1.
        plugin.host.events.clear();
        runMessageLoop();
        EXPECT_TRUE (button->getToggleState()) << m.what;
        EXPECT_FLOAT_EQ (shape->getNormalisedValue(), 0.9f) << m.what;
        EXPECT_TRUE (plugin.host.events.empty()) << m.what;
    }

    // Bound to a bool parameter, the state and the parameter simply agree.
    CheckBox box ("Limiter");
    box.setVisible (true);
    box.setSize (100, 20);
    // The value is set before binding, and no message loop runs in between: addParameter itself
    // has to take over the current state.
    limiter->setBoolValue (true, false);
    box.addParameter (limiter);
    EXPECT_TRUE (box.isChecked());
    EXPECT_TRUE (box.getTick().isVisible());
    Mouse mouse (box);
    mouse.click ({5, 5});
    EXPECT_FALSE (limiter->getBoolValue());
    EXPECT_FALSE (box.getTick().isVisible());
}

TEST_F (Controls, ToolbarButtonBackgroundAndIconColour)
{
    ToolbarDrawableButton button ("Add", 13);
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 32, 32);
    button.setVisible (true);
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageRaw);
    ASSERT_NE (button.getNormalImage(), nullptr);

    const auto under = juce::Colour (0xff808080);
    const auto background = juce::Colour (0xff30c050);
    button.setColour (juce::TextButton::buttonColourId, background);

    // Not toggling and not under the mouse: no background.
    EXPECT_EQ (render (button, under).getPixelAt (1, 16), under);
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (render (button, under).getPixelAt (1, 16), background);
    button.setState (juce::Button::buttonNormal);
    button.setClickingTogglesState (true);
    EXPECT_EQ (render (button, under).getPixelAt (1, 16), background) << "a toggling button always shows it";

    // The icon's black follows the button's text colour when the look-and-feel changes.
    const auto countColour = [&] (juce::Colour c)
    {
        const auto image = render (button, under);
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                n += image.getPixelAt (x, y) == c ? 1 : 0;
        return n;
    };
    EXPECT_GT (countColour (juce::Colour (0xff000000)), 10);
    button.setColour (juce::DrawableButton::textColourId, juce::Colour (0xffff0000));
    button.sendLookAndFeelChange();
    EXPECT_EQ (button.getIconColour(), juce::Colour (0xffff0000));
    EXPECT_GT (countColour (juce::Colour (0xffff0000)), 10);
    // None may be left: the black is replaced, not merely painted over in part.
    EXPECT_EQ (countColour (juce::Colour (0xff000000)), 0);

    // And again: the colour put in last is the one replaced.
    button.setColour (juce::DrawableButton::textColourId, juce::Colour (0xff0000ff));
    button.sendLookAndFeelChange();
    EXPECT_GT (countColour (juce::Colour (0xff0000ff)), 10);
    EXPECT_EQ (countColour (juce::Colour (0xffff0000)), 0);
    button.setLookAndFeel (nullptr);
}
