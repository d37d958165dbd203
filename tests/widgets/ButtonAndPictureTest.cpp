/*
 * Tests the image button and the picture display, and the factory that builds these and other
 * widgets from skin elements. Button tests send simulated mouse events and then compare the
 * parameter, the drawn frame and the exact list of host events, where a gesture's begin and end
 * must enclose its values. Host changes go the other way: they reach the buttons through the
 * message loop and must cause no events of their own. The remaining tests cover pictures that fail
 * to load, limited frame indices, registration by name and a panel included from another document.
 */
#include "WidgetTestSupport.h"

#include "editor/WidgetFactory.h"
#include "widgets/containers/Include.h"
#include "widgets/containers/Panel.h"
#include "widgets/image/ImgButton.h"
#include "widgets/image/ImgKnob.h"
#include "widgets/image/ImgPictureDisplay.h"

using namespace WidgetTest;

namespace
{
class Buttons : public ::testing::Test
{
protected:
    // Builds the button straight from its element, without the factory. The recorder is a fixture
    // member, so it outlives the buttons that the tests create locally.
    std::unique_ptr<ImgButton> button (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto b = std::make_unique<ImgButton> (element ("ImgButton", attributes), *skin);
        b->addListener (&editor);
        // A button that is not showing takes no press, as in JUCE.
        b->setVisible (true);
        return b;
    }

    // Starts each test from a false Limiter. The loop runs before the list is cleared, so that
    // neither a pending update nor its events carry over into the test.
    void SetUp() override
    {
        limiter->setBoolValue (false, false);
        runMessageLoop();
        plugin.host.events.clear();
    }

    PluginHost plugin;
    Packages packages;
    // Needs the packages and the plugin's manager, and the two members below it read from the
    // plugin too, so this order of declaration has to stay.
    std::unique_ptr<PackageSkin> skin = packages.skin ("Buttons", widgetSkinEntries(), &plugin.manager());
    Parameter* limiter = plugin.parameter ("Limiter");
    // Limiter's slot as text, the form in which it appears in the recorded host events.
    std::string s = std::to_string (plugin.slotOf ("Limiter"));
    EditRecorder editor;
};
} // namespace

TEST_F (Buttons, MomentaryPressAndReleaseIsOneGesture)
{
    auto b = button ({{"img", "button_2.png"}, {"param", "Limiter"}});
    Mouse mouse (*b);

    mouse.down ({5, 5});
    EXPECT_TRUE (limiter->getBoolValue());
    EXPECT_TRUE (limiter->isInGesture());
    EXPECT_EQ (b->getFrame(), 1);
    // Compared with the picture really drawn, since the frame number alone would not show that the
    // strip is painted from the right place.
    EXPECT_EQ (paintedFrame (*b), 1);

    mouse.up ({5, 5});
    EXPECT_FALSE (limiter->getBoolValue());
    EXPECT_FALSE (limiter->isInGesture());
    // The order is part of the check: both values lie between one begin and one end, so the host
    // can treat press and release as a single edit.
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"begin " + s, "value " + s + " 1.000",
                                                              "value " + s + " 0.000", "end " + s}));
    EXPECT_EQ (editor.edits.size(), 2u);

    // The button's release flash and its end write nothing more.
    runMessageLoopFor (250);
    EXPECT_EQ (plugin.host.events.size(), 4u);
    EXPECT_FALSE (limiter->getBoolValue());
}

TEST_F (Buttons, MomentaryReleaseAlwaysWritesFalse)
{
    struct Case
    {
        const char* what;
        // Press and release have their own modifiers, because only those at the press decide
        // whether the button takes part. Once it has been pressed, the release counts whatever is
        // held.
        juce::ModifierKeys down, up;
        juce::Point<float> dragTo;
        std::vector<std::string> heard;
    };

    const auto left = Mouse::left(), shift = Mouse::shiftLeft(), right = Mouse::right();
    const auto on = "value " + s + " 1.000", off = "value " + s + " 0.000";
    // The first three cases differ only in how the button is let go and must sound the same to the
    // host. The last two never begin, so their release must not write a lone false either.
    const Case cases[] = {
        {"released with shift held", left, shift, {5, 5}, {"begin " + s, on, off, "end " + s}},
        {"released with the right button", left, right, {5, 5}, {"begin " + s, on, off, "end " + s}},
        {"dragged off, then released", left, left, {80, 80}, {"begin " + s, on, off, "end " + s}},
        {"pressed with shift", shift, left, {5, 5}, {}},
        {"pressed with the right button", right, left, {5, 5}, {}},
    };

    for (const auto& c : cases)
    {
        auto b = button ({{"img", "button_2.png"}, {"param", "Limiter"}});
        // Cleared after the button is built, so the list starts with the press.
        plugin.host.events.clear();
        Mouse mouse (*b);
        mouse.down ({5, 5}, c.down);
        // Without a window JUCE takes every drag for one off the button, so only the case that
        // leaves it drags.
        if (c.dragTo != juce::Point<float> (5, 5))
            mouse.drag (c.dragTo, c.down);
        // Released where the drag ended, which for the third case is outside the button. The
        // parameter has to return to false there as well.
        mouse.up (c.dragTo, c.up);
        EXPECT_EQ (plugin.host.events, c.heard) << c.what;
        EXPECT_FALSE (limiter->getBoolValue()) << c.what;
        EXPECT_FALSE (limiter->isInGesture()) << c.what;
    }

    // Deleted while held: the parameter goes back and the gesture closes.
    {
        // The block ends without a release, so the off value and the end of the gesture have to
        // come from the button's destructor.
        auto b = button ({{"img", "button_2.png"}, {"param", "Limiter"}});
        plugin.host.events.clear();
        Mouse mouse (*b);
        mouse.down ({5, 5});
    }
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"begin " + s, on, off, "end " + s}));
}

TEST_F (Buttons, TogglesFlipOncePerClickInsideTheGesture)
{
    // Both modes have to produce the same events; only the moment of the flip differs.
    for (const bool onPress : {false, true})
    {
        limiter->setBoolValue (false, false);
        auto b = button ({{"img", "toggle_4.png"},
                          {"toggle", 1},
                          {"clickOnPress", onPress ? "yes" : "no"},
                          {"param", "Limiter"}});
        // The host events and the edits are cleared together, since the checks below count both
        // from the press onwards.
        plugin.host.events.clear();
        editor.edits.clear();
        Mouse mouse (*b);

        mouse.down ({5, 5});
        EXPECT_EQ (limiter->getBoolValue(), onPress) << "flips at the press only with clickOnPress";
        mouse.up ({5, 5});
        EXPECT_TRUE (limiter->getBoolValue());
        // A single value between begin and end: with clickOnPress the release must not flip the
        // toggle back, and without it the press must not write early.
        EXPECT_EQ (plugin.host.events,
                   std::vector<std::string> ({"begin " + s, "value " + s + " 1.000", "end " + s}))
            << onPress;
        EXPECT_EQ (editor.edits.size(), 1u);

        // A second click turns it off again, which also leaves a known false for the shift-click
        // that follows.
        mouse.click ({5, 5});
        EXPECT_FALSE (limiter->getBoolValue());

        // Shift-click is the editor's reset: the button does not flip.
        mouse.click ({5, 5}, Mouse::shiftLeft());
        EXPECT_FALSE (b->getToggleState());
        EXPECT_FALSE (limiter->getBoolValue());
    }

    // Unbound, a toggle still clicks and tells its listeners.
    auto unbound = button ({{"img", "toggle_4.png"}, {"toggle", 1}});
    // The edits of the loop above are still in the recorder, so they are cleared before this
    // single click is counted.
    editor.edits.clear();
    Mouse mouse (*unbound);
    mouse.click ({5, 5});
    EXPECT_TRUE (unbound->getToggleState());
    EXPECT_EQ (editor.edits.size(), 1u);
}

TEST_F (Buttons, FrameOfEachState)
{
    struct Case
    {
        const char* strip;
        bool toggle, on, pressed, enabled;
        int frame;
    };

    // For toggles, on counts 2 and pressed adds 1, limited to the strip's last frame. With four
    // frames on and pressed is 3; with three frames it is held at 2, and with two frames both on
    // states end at 1. Other buttons use 1 while pressed. A disabled button shows frame 0, even
    // when it is on.
    const Case cases[] = {
        {"toggle_4.png", true, false, false, true, 0},  {"toggle_4.png", true, false, true, true, 1},
        {"toggle_4.png", true, true, false, true, 2},   {"toggle_4.png", true, true, true, true, 3},
        {"toggle_3.png", true, true, true, true, 2},    {"button_2.png", true, true, false, true, 1},
        {"button_2.png", true, true, true, true, 1},    {"toggle_4.png", true, true, false, false, 0},
        {"button_2.png", false, false, true, true, 1},  {"button_2.png", false, false, false, true, 0},
        {"button_2.png", false, false, true, false, 0},
    };

    for (const auto& c : cases)
    {
        auto b = button ({{"img", c.strip}, {"toggle", c.toggle ? 1 : 0}});
        b->setToggleState (c.on, juce::dontSendNotification);
        b->setEnabled (c.enabled);
        // Set after setEnabled, because a JUCE button works out its state anew when its enablement
        // changes. Setting the state like this shows a press without a click.
        b->setState (c.pressed ? juce::Button::buttonDown : juce::Button::buttonNormal);
        EXPECT_EQ (b->getFrame(), c.frame) << c.strip << " on " << c.on << " pressed " << c.pressed;
        EXPECT_EQ (paintedFrame (*b), c.frame) << c.strip;
    }
}

TEST_F (Buttons, ValuesFromTheHostAreShownNotWrittenBack)
{
    auto momentary = button ({{"img", "button_2.png"}, {"param", "Limiter"}});
    auto toggle = button ({{"img", "toggle_4.png"}, {"toggle", 1}, {"param", "Limiter"}});
    // The host's side of the same parameter, used to change the value as automation would.
    auto& hostParameter = *plugin.processor->getParameters()[plugin.slotOf ("Limiter")];

    hostParameter.setValueNotifyingHost (1.0f);
    // Drops what the host's own change recorded before the update is delivered, so that anything
    // in the list afterwards was written by a button.
    plugin.host.events.clear();
    runMessageLoop();
    // A momentary button has no toggle state, so it shows a true value by looking pressed. The
    // toggle shows it as on but not pressed, which is frame 2 of its four.
    EXPECT_EQ (momentary->getState(), juce::Button::buttonDown);
    EXPECT_EQ (momentary->getFrame(), 1);
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (toggle->getFrame(), 2);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_TRUE (editor.edits.empty());

    // The host lets go while nobody touches the button.
    hostParameter.setValueNotifyingHost (0.0f);
    plugin.host.events.clear();
    runMessageLoop();
    EXPECT_EQ (momentary->getFrame(), 0);
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_TRUE (plugin.host.events.empty());

    // Held by the host, pressed and released by the user: the release writes false.
    hostParameter.setValueNotifyingHost (1.0f);
    runMessageLoop();
    plugin.host.events.clear();
    Mouse mouse (*momentary);
    mouse.click ({5, 5});
    EXPECT_FALSE (limiter->getBoolValue());
    // The parameter is already true when the user presses, so no 1.000 is sent. Only the release
    // changes the value, inside the usual begin and end.
    EXPECT_EQ (plugin.host.events,
               std::vector<std::string> ({"begin " + s, "value " + s + " 0.000", "end " + s}));
}

TEST_F (Buttons, PlaceholderAndKinds)
{
    // Without an image the button falls back to an icon and a size of 60 x 60, and still takes its
    // position from the element.
    auto placeholder = button ({{"x", 4}, {"y", 8}, {"param", "Dynamics"}});
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (4, 8, 60, 60));
    EXPECT_NE (placeholder->getIcon(), nullptr);
    EXPECT_EQ (placeholder->getNumParameters(), 0) << "a float parameter is refused";
    EXPECT_FALSE (placeholder->getWantsKeyboardFocus());

    // It still clicks and shows its state; nothing is written.
    Mouse mouse (*placeholder);
    mouse.click ({5, 5});
    EXPECT_TRUE (plugin.host.events.empty());

    auto sized = button ({{"img", "toggle_4.png"}});
    // With an image and no size given, the button is as large as one frame of its strip, here 24 x
    // 16.
    EXPECT_EQ (sized->getBounds(), juce::Rectangle<int> (0, 0, 24, 16));
    EXPECT_EQ (sized->getIcon(), nullptr);
}

//==============================================================================
TEST (PictureDisplay, ValidPicturesOnlyAndClampedIndices)
{
    Packages packages;
    auto skin = packages.skin ("Pictures", widgetSkinEntries());

    auto e = element ("ImgPictureDisplay", {{"x", 6}, {"y", 7}, {"w", 50}, {"h", 40}});
    // Four entries give two frames. The missing file and the entry without a file are left out,
    // while the child of type "any" counts, so it is the file that matters and not the element's
    // type. pic_b.png therefore gets index 1.
    juce::ValueTree pictures ("pictures");
    pictures.appendChild (element ("picture", {{"file", "pic_a.png"}}), nullptr);
    pictures.appendChild (element ("picture", {{"file", "nothing.png"}}), nullptr);
    pictures.appendChild (element ("any", {{"file", "pic_b.png"}}), nullptr);
    pictures.appendChild (element ("picture", {}), nullptr);
    e.appendChild (pictures, nullptr);

    ImgPictureDisplay display (e, *skin);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (6, 7, 50, 40));
    EXPECT_EQ (display.getNumFrames(), 2);
    EXPECT_EQ (display.getFrame(), 0);

    struct Case
    {
        int asked, shown;
        juce::Colour colour;
    };
    // Indices are held to 0 and 1, so 5 shows the second picture and -3 the first, and setFrame
    // still returns true. The last case leaves frame 1 showing for the steps after the loop.
    const Case cases[] = {{5, 1, juce::Colour (0xff2020a0)},
                          {-3, 0, juce::Colour (0xffa02020)},
                          {1, 1, juce::Colour (0xff2020a0)}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE (display.setFrame (c.asked));
        EXPECT_EQ (display.getFrame(), c.shown) << c.asked;
        const auto image = display.createComponentSnapshot (display.getLocalBounds(), false, 1.0f);
        EXPECT_EQ (image.getPixelAt (25, 20), c.colour) << c.asked;
    }
    // Already at the last frame, so the next one stays at 1 and does not wrap round to 0.
    EXPECT_EQ (display.nextFrame(), 1);
    EXPECT_EQ (display.previousFrame(), 0);

    // Nothing to show: a grey box with a black outline, and frames cannot be set.
    ImgPictureDisplay empty (element ("ImgPictureDisplay", {{"w", 50}, {"h", 40}}), *skin);
    EXPECT_FALSE (empty.setFrame (1));
    EXPECT_EQ (empty.getFrame(), 0);
    // Starts out transparent, so the grey and black read below must have been painted by the
    // display.
    juce::Image image (juce::Image::ARGB, 50, 40, true);
    {
        juce::Graphics g (image);
        empty.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (25, 20), juce::Colour (0xff808080));
    EXPECT_EQ (image.getPixelAt (0, 20), juce::Colour (0xff000000));
    // The bottom right pixel of 50 x 40: the outline lies inside the bounds, on their last row and
    // column.
    EXPECT_EQ (image.getPixelAt (49, 39), juce::Colour (0xff000000));
}

//==============================================================================
TEST (WidgetFactory, BuildsAndRegistersTheImageAndTextWidgets)
{
    PluginHost plugin;
    Packages packages;
    auto entries = widgetSkinEntries();
    // A second document in the same package. The include further down finds it through its source
    // "Common", and the knob inside shows that nested widgets are built too.
    entries.push_back (text ("Common.kelvragui", document (R"(<Panel name="Common" w="300" h="120"><controls>
        <ImgKnob name="Inner" img="knob_101.png" param="Dynamics" x="10" y="10"/></controls></Panel>)")));
    auto skin = packages.skin ("Factory", entries, &plugin.manager());

    struct Case
    {
        juce::ValueTree element;
        // Checks the type through a cast. The slider, the text display and the check box are
        // matched only by a more general type, so the table does not depend on their own classes.
        std::function<bool (juce::Component*)> isRightKind;
    };
    const Case cases[] = {
        {element ("ImgKnob", {{"name", "K"}, {"img", "knob_64.png"}}),
         [] (juce::Component* c) { return dynamic_cast<ImgKnob*> (c) != nullptr; }},
        {element ("ImgButton", {{"name", "B"}}),
         [] (juce::Component* c) { return dynamic_cast<ImgButton*> (c) != nullptr; }},
        {element ("ImgPictureDisplay", {{"name", "P"}}),
         [] (juce::Component* c) { return dynamic_cast<ImgPictureDisplay*> (c) != nullptr; }},
        {element ("ImgSlider", {{"name", "S"}}),
         [] (juce::Component* c) { return dynamic_cast<juce::Slider*> (c) != nullptr; }},
        {element ("TextDisplay", {{"name", "T"}}),
         [] (juce::Component* c) { return dynamic_cast<ParameterController*> (c) != nullptr; }},
        {element ("CheckBox", {{"name", "C"}, {"text", "Bypass"}}),
         [] (juce::Component* c) { return dynamic_cast<juce::TextButton*> (c) != nullptr; }},
    };

    for (const auto& c : cases)
    {
        const auto name = c.element.getProperty ("name").toString();
        EXPECT_TRUE (WidgetFactory::findRow (c.element.getType().toString())->isBuilt()) << name;
        auto widget = WidgetFactory::createComponent (*skin, c.element);
        ASSERT_NE (widget, nullptr) << name;
        EXPECT_TRUE (c.isRightKind (widget.get())) << name;
        EXPECT_EQ (widget->getName(), name);
        // The skin's register must hold this very object under the name from the element, since
        // other code finds widgets by that name. The widget is deleted at the end of each pass.
        EXPECT_EQ (skin->findRegistered (name), widget.get());
    }

    // An include builds the other document's panel; its widgets register and bind like any.
    auto include = WidgetFactory::createComponent (
        *skin, element ("Include", {{"name", "I"}, {"x", 3}, {"y", 4}, {"source", "Common"}}));
    ASSERT_NE (include, nullptr);
    // The position comes from the include element and the size from the panel it brings in.
    EXPECT_EQ (include->getBounds(), juce::Rectangle<int> (3, 4, 300, 120));
    auto* inner = skin->findComponent<ImgKnob> ("Inner");
    ASSERT_NE (inner, nullptr);
    // Inner was never created directly here. It is found through the skin the include was built
    // with, and it is bound through that skin's manager.
    EXPECT_EQ (inner->getParameter (0), plugin.parameter ("Dynamics"));
}
