/*
 * Checks the multi-state button, the MIDI channel display and the pattern number display: how a
 * parameter value becomes a state, channel or note name, and which strip frame or fallback drawing
 * shows it. The fixture supplies one skin bound to test parameters, plus helpers that make
 * elements and build them into typed widgets. Most tests are tables of cases that compare a static
 * conversion function or a getter with the painted result. Index-coded strips let paintedFrame
 * tell which frame was drawn. After a notifying parameter change the message loop has to run
 * before the widget is read.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/controls/GFXMultiStateButton.h"
#include "widgets/displays/GFXMidiChannelDisplay.h"
#include "widgets/displays/PatternNumberDisplay.h"

using namespace SkinWidgetTest;

namespace
{
// GoogleTest creates a new fixture object for each test, so parameters changed in one test do not
// carry over into the next.
class StatesAndChannels : public ::testing::Test
{
protected:
    // Empties the message queue first, so that updates already waiting do not arrive in the middle
    // of a test.
    void SetUp() override { runMessageLoop(); }

    // Builds through the factory and hands the widget back under its concrete type. A wrong type
    // records a failure and returns null, and the widget is then destroyed by the pointer that
    // still owns it. Pass another skin to bind against parameters other than the fixture's.
    template <class Widget> std::unique_ptr<Widget> build (const juce::ValueTree& e, Skin* from = nullptr)
    {
        auto built = WidgetFactory::createComponent (from != nullptr ? *from : *skin, e);
        auto* widget = dynamic_cast<Widget*> (built.get());
        EXPECT_NE (widget, nullptr) << e.getType().toString();
        if (widget == nullptr)
            return {};
        // Ownership is given up only after the cast has succeeded, and the next line takes it
        // over, so there is exactly one owner either way.
        built.release();
        return std::unique_ptr<Widget> (widget);
    }

    // Without a strip the element has no gfx child at all. With one, framesNum is a deliberately
    // wrong 99, so the tests notice if the button takes its frame count from there instead of from
    // its states.
    juce::ValueTree multiState (std::initializer_list<std::pair<const char*, juce::var>> attributes,
                                const char* strip = nullptr)
    {
        auto e = element ("MultiStateButton", attributes);
        if (strip != nullptr)
            e.appendChild (element ("gfx", {{"resource", strip}, {"framesNum", 99}}), nullptr);
        return e;
    }

    // The size given here is 40 x 20. With a strip the display takes the size of one frame
    // instead; without a strip this size stays.
    juce::ValueTree channelDisplay (const char* strip, int frames)
    {
        auto e = element ("MidiChannelDisplay", {{"x", 5}, {"y", 6}, {"w", 40}, {"h", 20}});
        if (strip != nullptr)
            e.appendChild (element ("gfx", {{"resource", strip}, {"framesNum", frames}}), nullptr);
        return e;
    }

    // An empty list leaves out the gfx element, which gives a display without digits. A null entry
    // leaves out only that digit's attribute. At most four strips may be passed, one for each name
    // below.
    juce::ValueTree patternDisplay (std::initializer_list<std::pair<const char*, juce::var>> attributes,
                                    std::vector<const char*> strips)
    {
        auto e = element ("PatternNumberDisplay", attributes);
        if (!strips.empty())
        {
            const char* const names[] = {"firstDigit", "secondDigit", "thirdDigit", "fourthDigit"};
            auto gfx = element ("gfx", {});
            for (size_t i = 0; i < strips.size(); ++i)
                if (strips[i] != nullptr)
                    gfx.setProperty (names[i], strips[i], nullptr);
            e.appendChild (gfx, nullptr);
        }
        return e;
    }

    TestParameters parameters;
    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    Entries entries = []
    {
        auto e = specialWidgetEntries();
        // Eleven frames of 12 x 16, numbered 0 to 10. The octave digit reaches index 11, one past
        // the end, so this strip exercises the fallback to the last frame.
        e.push_back (image ("coded_11.png", indexCodedStrip (11, 12, 16)));
        e.push_back (image ("coded_12.png", indexCodedStrip (12, 12, 16)));
        return e;
    }();
    // Must stay below the members it uses: they are initialised in the order of declaration, and
    // the skin keeps working with the parameters until it is destroyed.
    std::unique_ptr<PackageSkin> skin = packages.skin ("States", entries, &parameters);
};
} // namespace

//==============================================================================
TEST_F (StatesAndChannels, MultiStateStatesFromTheNormalisedValue)
{
    struct Case
    {
        int states;
        float normalised;
        int state;
    };
    // The state is the value times one less than the number of states, rounded with halves going
    // up. For 3 states 0.74 gives 1.48 and so 1, while 0.75 gives 1.5 and so 2. For 5 states 0.6
    // gives 2.4 and so 2, and 0.63 gives 2.52 and so 3.
    const Case cases[] = {{3, 0.74f, 1}, {3, 0.75f, 2}, {3, 0.0f, 0}, {3, 1.0f, 2},
                          {2, 0.49f, 0}, {2, 0.5f, 1},  {5, 0.6f, 2}, {5, 0.63f, 3}};

    auto& level = parameters["Level"];
    for (const auto& c : cases)
    {
        // Checks the conversion alone, then a button built while the parameter already holds the
        // value, so it must read its state at build time without waiting for a change.
        EXPECT_EQ (GFXMultiStateButton::stateForValue (c.normalised, c.states), c.state);
        level.setNormalisedValue (c.normalised, false);
        auto b =
            build<GFXMultiStateButton> (linked (multiState ({{"states", c.states}}, "coded_4.png"), "Level"));
        EXPECT_EQ (b->getShownState(), c.state) << c.states << " states at " << c.normalised;
    }

    // It follows the parameter and never writes it.
    auto& mode = parameters["Mode"];
    auto b = build<GFXMultiStateButton> (linked (multiState ({{"states", 3}}, "coded_3.png"), "Mode"));
    EXPECT_EQ (paintedFrame (*b), 0);
    mode.setIntValue (2, true);
    runMessageLoop();
    EXPECT_EQ (b->getShownState(), 2);
    EXPECT_EQ (paintedFrame (*b), 2);
    // A click in the middle of the state's life must not advance it: the parameter is still 2
    // afterwards.
    Mouse (*b).click ({5, 5});
    EXPECT_EQ (mode.getIntValue(), 2);
}

// Reads attributes back from built buttons, then checks the frame shown while a 3D button is held
// down.
TEST_F (StatesAndChannels, MultiStateElementAndFrames)
{
    struct Case
    {
        const char* what;
        juce::ValueTree element;
        int style, states;
        juce::Rectangle<int> bounds;
        int frames;
    };

    // Where no size is given, the button takes that of one frame, and without an image it stays
    // empty. The frame count is the number of states for style 0 and twice that for style 1: 3
    // states give 3 frames, and 2 states in 3D give 4.
    const Case cases[] = {
        {"defaults, no image",
         multiState ({{"x", 3}, {"y", 4}, {"w", 30}, {"h", 20}}),
         0,
         2,
         {3, 4, 30, 20},
         0},
        {"2D: one frame per state, framesNum ignored",
         multiState ({{"states", 3}}, "coded_3.png"),
         0,
         3,
         {0, 0, 20, 40},
         3},
        {"3D: two frames per state",
         multiState ({{"style", "3D"}, {"states", 2}}, "coded_4.png"),
         1,
         2,
         {0, 0, 24, 24},
         4},
        {"states of 1 ignored", multiState ({{"states", 1}}), 0, 2, {0, 0, 0, 0}, 0},
        {"unknown style kept", multiState ({{"style", "4D"}}), 0, 2, {0, 0, 0, 0}, 0},
        {"huge state counts bounded",
         multiState ({{"states", "99999999999"}}),
         0,
         GFXMultiStateButton::maxStates,
         {0, 0, 0, 0},
         0},
    };

    for (const auto& c : cases)
    {
        auto b = build<GFXMultiStateButton> (c.element);
        EXPECT_EQ (b->getStyle(), c.style) << c.what;
        EXPECT_EQ (b->getNumStates(), c.states) << c.what;
        EXPECT_EQ (b->getBounds(), c.bounds) << c.what;
        EXPECT_EQ (b->getNumFrames(), c.frames) << c.what;
        // The shown state comes from the parameter, so JUCE's own toggling on a click has to stay
        // off.
        EXPECT_FALSE (b->getClickingTogglesState()) << c.what;
        EXPECT_FALSE (b->getWantsKeyboardFocus()) << c.what;
    }

    // 3D: the pressed frame of the state while the mouse holds it down.
    auto& level = parameters["Level"];
    // With 2 states, 1.0 selects state 1. In 3D each state owns a pair of frames, normal then
    // pressed, so state 1 uses frame 2 at rest and frame 3 while held.
    level.setNormalisedValue (1.0f, false);
    auto b = build<GFXMultiStateButton> (
        linked (multiState ({{"style", "3D"}, {"states", 2}, {"radioGroupId", 7}}, "coded_4.png"), "Level"));
    EXPECT_EQ (b->getRadioGroupId(), 7);
    EXPECT_EQ (paintedFrame (*b), 2);
    b->setVisible (true); // JUCE buttons press only while visible
    Mouse mouse (*b);
    mouse.down ({5, 5});
    EXPECT_EQ (b->getFrame(), 3);
    EXPECT_EQ (paintedFrame (*b), 3);
    mouse.up ({5, 5});
    EXPECT_EQ (paintedFrame (*b), 2);
}

// Presses and releases an unlinked button with different bindings and modifiers, and compares the
// recorded actions after each half of the click.
TEST_F (StatesAndChannels, MultiStateClicksSendTheirActions)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> bindings;
        const char* clickEvent;
        juce::ModifierKeys mods;
        // Both lists hold everything recorded so far. An action sent on press therefore appears in
        // both, and a second one sent on release would make the last list longer and fail.
        std::vector<std::string> atPress, atRelease;
    };

    const auto ctrl =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const std::vector<std::pair<const char*, int>> both{{"onClick", 5}, {"onClickWithCtrl", 6}};

    const Case cases[] = {
        {"nothing bound", {}, "onRelease", Mouse::left(), {}, {}},
        {"a click on release", both, "onRelease", Mouse::left(), {}, {"action 5"}},
        {"ctrl click", both, "onRelease", ctrl, {}, {"action 6"}},
        {"ctrl without its own action takes the click's",
         {{"onClick", 5}},
         "onRelease",
         ctrl,
         {},
         {"action 5"}},
        {"on press", both, "onPress", Mouse::left(), {"action 5"}, {"action 5"}},
        {"shift sends nothing", both, "onRelease", Mouse::shiftLeft(), {}, {}},
        {"the right button sends nothing", both, "onRelease", Mouse::right(), {}, {}},
        {"shift and right-click actions are only stored",
         {{"onClickWithShift", 8}, {"onRightClick", 9}},
         "onRelease",
         Mouse::right(),
         {},
         {}},
    };

    for (const auto& c : cases)
    {
        auto b =
            build<GFXMultiStateButton> (multiState ({{"w", 24}, {"h", 24}, {"clickEvent", c.clickEvent}}));
        for (const auto& a : c.bindings)
            b->setAction (a.first, a.second);
        b->setVisible (true);
        ControllerRecorder editor;
        // Named through GUIController because juce::Button has an addListener of its own for a
        // different listener type.
        b->GUIController::addListener (&editor);

        Mouse mouse (*b);
        mouse.down ({5, 5}, c.mods);
        EXPECT_EQ (editor.events, c.atPress) << c.what;
        mouse.up ({5, 5}, c.mods);
        EXPECT_EQ (editor.events, c.atRelease) << c.what;
    }
}

TEST_F (StatesAndChannels, MultiStateDotWithoutAnImage)
{
    struct Case
    {
        int states, state;
        float diameter;
    };
    // The diameter grows evenly from 2 in the first state to 12 in the last. State 1 of 3 is
    // halfway, 2 + 10 * 1 / 2 = 7.
    const Case cases[] = {{2, 0, 2}, {2, 1, 12}, {3, 1, 7}, {5, 4, 12}};

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (GFXMultiStateButton::dotDiameter (c.state, c.states), c.diameter);

        // The reverse of stateForValue: state 1 of 3 is set as 0.5, and 0.5 * 2 leads back to
        // state 1. There must be at least two states, or this divides by zero.
        parameters["Level"].setNormalisedValue ((float)c.state / (float)(c.states - 1), false);
        auto b = build<GFXMultiStateButton> (
            linked (multiState ({{"w", 24}, {"h", 24}, {"states", c.states}}), "Level"));
        const auto image = render (*b);
        // The box centred in 24 x 24: (4, 4, 16, 16), outlined; the dot on its centre.
        EXPECT_EQ (image.getPixelAt (4, 10), juce::Colours::black);
        // Near the box's corner, about 7.8 from the centre, so even the largest dot with its
        // radius of 6 leaves the fill visible.
        EXPECT_EQ (image.getPixelAt (6, 6), juce::Colour::greyLevel (0.9f));
        // Only dark, not exactly black, since the smallest dot is 2 pixels wide and its edge is
        // blended with the fill.
        EXPECT_LT (image.getPixelAt (12, 12).getBrightness(), 0.5f) << c.states << "/" << c.state;
        // This pixel's middle is 4.5 to the right of the centre. The 12 wide dot reaches 6 and
        // covers it, while the 7 wide dot reaches 3.5 and does not.
        EXPECT_EQ (image.getPixelAt (16, 12) == juce::Colours::black, c.diameter >= 12.0f)
            << c.states << "/" << c.state;
    }
}

//==============================================================================
TEST_F (StatesAndChannels, ChannelTextsAndFrames)
{
    struct Case
    {
        double value;
        int channel;
        const char* text;
        int frame18, frame3;
    };
    // The channel is the value times 16, rounded: 0.03 gives 0.48 and stays ALL, 0.0313 gives
    // 0.5008 and becomes channel 1. An 18-frame strip keeps frame 0 for the disabled look, so
    // channel 8 is frame 9. A 3-frame strip has two frames left for the whole range: 0.0313 shows
    // frame 1, and 0.5 already shows frame 2.
    const Case cases[] = {{0.0, 0, "ALL", 1, 1}, {0.03, 0, "ALL", 1, 1}, {0.0313, 1, "1", 2, 1},
                          {0.5, 8, "8", 9, 2},   {1.0, 16, "16", 17, 2}, {15.0 / 16.0, 15, "15", 16, 2}};

    for (const auto& c : cases)
    {
        EXPECT_EQ (GFXMidiChannelDisplay::channelForValue (c.value), c.channel) << c.value;
        EXPECT_EQ (GFXMidiChannelDisplay::channelText (c.channel), c.text) << c.value;
        EXPECT_EQ (GFXMidiChannelDisplay::frameForValue (c.value, 18, true), c.frame18) << c.value;
        EXPECT_EQ (GFXMidiChannelDisplay::frameForValue (c.value, 3, true), c.frame3) << c.value;
        // The last argument is false here, and the value no longer matters: frame 0 is shown
        // throughout.
        EXPECT_EQ (GFXMidiChannelDisplay::frameForValue (c.value, 18, false), 0) << c.value;
        // A strip of one frame (too few for its layout) still shows a frame of its own.
        EXPECT_EQ (GFXMidiChannelDisplay::frameForValue (c.value, 1, true), 0) << c.value;
    }

    // Bound to an integer parameter from 0 to 16, the channel is the parameter's value.
    auto& channel = parameters["Channel"];
    channel.setIntValue (8, false);
    auto d = build<GFXMidiChannelDisplay> (linked (channelDisplay ("coded_18.png", 18), "Channel"));
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (5, 6, 30, 20)) << "one frame's size";
    // 8 of 16 is 0.5, which is channel 8, one frame further on because of the disabled frame at
    // the start.
    EXPECT_EQ (paintedFrame (*d), 9);
    channel.setIntValue (16, true);
    runMessageLoop();
    EXPECT_EQ (paintedFrame (*d), 17);
    d->setEnabled (false);
    EXPECT_EQ (paintedFrame (*d), 0);
}

// Drags the channel display against a recording plugin host. The host and the display's own
// listeners must both see one gesture, with a begin, a value for each drag step and an end.
TEST_F (StatesAndChannels, ChannelDragsInOneGestureAndLeaveTheEditorsPresses)
{
    // Brings its own parameters, so a second skin is made against its manager and handed to build
    // in place of the fixture's skin.
    PluginHost plugin;
    Packages own;
    auto productSkin = own.skin ("Product", entries, &plugin.manager());
    auto* fx = plugin.parameter ("FX");
    // Starts at the bottom of the range, leaving the upward drag room to raise the value.
    fx->setNormalisedValue (0.0f, false);
    const auto s = std::to_string (plugin.slotOf ("FX"));

    auto d = build<GFXMidiChannelDisplay> (linked (channelDisplay ("channel_18.png", 18), "FX"),
                                           productSkin.get());
    ControllerRecorder editor;
    d->GUIController::addListener (&editor);
    // Drops what was recorded during setup, so the comparison below sees the drag alone.
    plugin.host.events.clear();

    Mouse mouse (*d);
    // Presses at y 10 and moves up to 0, then -20. Upward raises the value, and going beyond the
    // top edge still counts as part of the drag.
    mouse.down ({20, 10});
    mouse.drag ({20, 0});
    mouse.drag ({20, -20});
    mouse.up ({20, -20});
    EXPECT_EQ (plugin.host.shape(),
               std::vector<std::string> ({"begin " + s, "value " + s, "value " + s, "end " + s}));
    EXPECT_EQ (editor.events, std::vector<std::string> ({"begin", "value", "value", "end"}));
    EXPECT_GT (fx->getNormalisedValue(), 0.0f);
    // The parameter and the display have to end on the same value, or the display would jump at
    // its next update.
    EXPECT_FLOAT_EQ (fx->getNormalisedValue(), (float)d->getValue());

    // The same kind of drag with shift or the right button belongs to the editor, so it must not
    // even open a gesture with the host.
    for (const auto& mods : {Mouse::shiftLeft(), Mouse::right()})
    {
        plugin.host.events.clear();
        // Compared exactly rather than approximately, because nothing at all may have been
        // written.
        const auto before = fx->getNormalisedValue();
        mouse.down ({20, 10}, mods);
        mouse.drag ({20, -60}, mods);
        mouse.up ({20, -60}, mods);
        EXPECT_TRUE (plugin.host.events.empty());
        EXPECT_EQ (fx->getNormalisedValue(), before);
    }

    // Unbound, it turns without writing or telling anyone.
    auto unbound = build<GFXMidiChannelDisplay> (channelDisplay (nullptr, 0), productSkin.get());
    ControllerRecorder quiet;
    unbound->GUIController::addListener (&quiet);
    Mouse free (*unbound);
    free.down ({20, 10});
    free.drag ({20, -40});
    free.up ({20, -40});
    EXPECT_GT (unbound->getValue(), 0.0);
    EXPECT_TRUE (quiet.events.empty());
}

//==============================================================================
TEST_F (StatesAndChannels, PatternDigitsShowTheNoteName)
{
    struct Case
    {
        int value;
        std::array<int, 4> digits;
        const char* texts[4];
    };
    // The note is the value modulo 12 and the octave is the value divided by 12. For 61 that is
    // octave 5 and note 1, C sharp: letter index 11 for C, 11 for the sharp sign, and 6 because
    // the octave index is the octave plus one. For 127 it is octave 10 and note 7, so G at 15, no
    // sharp at 12, and 11.
    const Case cases[] = {
        {61, {11, 11, 11, 6}, {"P.", "C", "#", "5"}}, {127, {11, 15, 12, 11}, {"P.", "G", "-", "10"}},
        {60, {11, 11, 12, 6}, {"P.", "C", "-", "5"}}, {0, {11, 11, 12, 1}, {"P.", "C", "-", "0"}},
        {71, {11, 17, 12, 6}, {"P.", "B", "-", "5"}},
    };

    auto& pattern = parameters["Pattern"];
    auto d = build<PatternNumberDisplay> (
        linked (patternDisplay ({{"left", 2}, {"top", 3}, {"width", 80}, {"height", 20}},
                                {"coded_12.png", "coded_19.png", "coded_13.png", "coded_11.png"}),
                "Pattern"));
    // The loops below use the digits without checking them, so the test stops here if they were
    // not made.
    ASSERT_NE (d->getDigit (3), nullptr);
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (2, 3, 80, 20));
    // Digits with strips take the size of a frame, 12 x 16, and are set side by side from the
    // left; the display's 80 x 20 is not shared out among them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (d->getDigit (i)->getBounds(), juce::Rectangle<int> (12 * i, 0, 12, 16)) << i;

    for (const auto& c : cases)
    {
        EXPECT_EQ (PatternNumberDisplay::digitsFor (c.value, true), c.digits) << c.value;
        pattern.setIntValue (c.value, true);
        runMessageLoop();
        for (int i = 0; i < 4; ++i)
        {
            auto* digit = d->getDigit (i);
            EXPECT_EQ (digit->getDigit(), c.digits[(size_t)i]) << c.value << " digit " << i;
            EXPECT_EQ (digit->getText (digit->getDigit()), c.texts[i]) << c.value << " digit " << i;
            // The index may lie beyond a short strip, and the last frame is then painted. Octave
            // 10 has index 11, but the fourth strip ends at frame 10. The text checked above still
            // follows the index itself.
            EXPECT_EQ (paintedFrame (*digit),
                       juce::jmin (c.digits[(size_t)i], digit->getNumStripFrames() - 1))
                << c.value << " digit " << i;
        }
    }

    // Above the range, and disabled and enabled again.
    pattern.setIntValue (200, true);
    runMessageLoop();
    EXPECT_EQ (d->getValue(), 127);
    d->setEnabled (false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (paintedFrame (*d->getDigit (i)), 0) << "disabled digit " << i;
    d->setEnabled (true);
    EXPECT_EQ (paintedFrame (*d->getDigit (3)), 10) << "octave 10 on the 11-frame strip shows its last frame";
}

// Covers limits set by the skin, displays without a gfx element, digits drawn without their strip,
// and the fallback text tables.
TEST_F (StatesAndChannels, PatternRangesAndMissingStrips)
{
    struct Case
    {
        const char* what;
        juce::ValueTree element;
        int parameterValue, value;
    };
    // An inverted range behaves as if the minimum were applied first and the maximum last: 45 is
    // raised to 50, then lowered to 40. The other order would end on 50.
    const Case cases[] = {
        {"default range", patternDisplay ({}, {}), 61, 61},
        {"below the range", patternDisplay ({{"notePatternMin", 24}, {"notePatternMax", 48}}, {}), 12, 24},
        {"above the range", patternDisplay ({{"notePatternMin", 24}, {"notePatternMax", 48}}, {}), 61, 48},
        {"an inverted range keeps the maximum",
         patternDisplay ({{"notePatternMin", 50}, {"notePatternMax", 40}}, {}), 45, 40},
    };
    for (const auto& c : cases)
    {
        parameters["Pattern"].setIntValue (c.parameterValue, false);
        auto d = build<PatternNumberDisplay> (linked (c.element, "Pattern"));
        EXPECT_EQ (d->getValue(), c.value) << c.what;
        EXPECT_EQ (d->getDigit (0), nullptr) << c.what << ": no gfx, no digits";
    }

    // A digit the package lacks draws its text in a quarter of the display.
    auto d = build<PatternNumberDisplay> (patternDisplay (
        {{"width", 80}, {"height", 24}}, {"coded_12.png", "missing.png", nullptr, "coded_11.png"}));
    // A digit without a strip is 80 / 4 = 20 wide and as tall as the display. Each digit starts
    // where the one before it ends, so the mix of 12 and 20 wide digits starts at 0, 12, 32 and
    // 52. A named but missing strip and an absent attribute are treated alike.
    EXPECT_EQ (d->getDigit (1)->getBounds(), juce::Rectangle<int> (12, 0, 20, 24));
    EXPECT_EQ (d->getDigit (2)->getBounds(), juce::Rectangle<int> (32, 0, 20, 24));
    EXPECT_EQ (d->getDigit (3)->getBounds(), juce::Rectangle<int> (52, 0, 12, 16));
    EXPECT_EQ (d->getValue(), 0) << "unbound: 0, shown as P. C - 0";
    const auto image = render (*d->getDigit (1));
    EXPECT_EQ (image.getPixelAt (0, 5), juce::Colours::black) << "the outline";
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour::greyLevel (0.9f));
    // The area leaves out the one-pixel outline, so only the letter can differ from the fill.
    EXPECT_GT (inkIn (image, {1, 1, 18, 22}, juce::Colour::greyLevel (0.9f)), 10) << "the letter C";

    // The fallback texts of every index.
    PatternNumberDisplay::PatternNumberDisplayFirstDigit first;
    PatternNumberDisplay::PatternNumberDisplaySecondDigit second;
    PatternNumberDisplay::PatternNumberDisplayThirdDigit third;
    PatternNumberDisplay::PatternNumberDisplayFourthDigit fourth;
    // Index 0 is blank, as for a disabled digit, and 1 to 10 stand for the numerals 0 to 9, one
    // lower than the index. From 11 on the digits differ by position, and past the last entry the
    // text is empty.
    EXPECT_EQ (first.getText (0), "");
    EXPECT_EQ (first.getText (1), "0");
    EXPECT_EQ (first.getText (10), "9");
    EXPECT_EQ (first.getText (11), "P.");
    EXPECT_EQ (first.getText (12), "");
    EXPECT_EQ (second.getText (11), "C");
    EXPECT_EQ (second.getText (17), "B");
    EXPECT_EQ (second.getText (18), "-");
    EXPECT_EQ (second.getText (19), "");
    EXPECT_EQ (third.getText (11), "#");
    EXPECT_EQ (third.getText (12), "-");
    // The octave continues the same shift by one, so index 11 reads as the two characters 10.
    EXPECT_EQ (fourth.getText (11), "10");
    EXPECT_EQ (fourth.getText (0), "");
}

// Puts the three kinds of widget on one panel, with and without strips, and saves the picture. The
// checks count drawn pixels in two areas and do not compare exact images.
TEST_F (StatesAndChannels, DrawnFromTheirStrips)
{
    juce::Component panel;
    panel.setSize (300, 110);
    panel.setLookAndFeel (&lookAndFeel);

    auto& level = parameters["Level"];
    // Exactly half: the 3-state buttons show state 1, the middle one, and the 2-state button
    // rounds up to its last state.
    level.setNormalisedValue (0.5f, false);
    parameters["Channel"].setIntValue (10, false);
    parameters["Pattern"].setIntValue (61, false);

    // Owns the widgets, as adding a child by reference leaves ownership with the caller. Declared
    // after the panel, so the widgets are destroyed first and take themselves off it.
    std::vector<std::unique_ptr<juce::Component>> widgets;
    const auto add = [&] (juce::ValueTree e)
    {
        auto built = WidgetFactory::createComponent (*skin, e);
        EXPECT_NE (built, nullptr);
        panel.addAndMakeVisible (*built);
        // Moved last, since the pointer is empty afterwards and the panel has to be given the
        // widget before that.
        widgets.push_back (std::move (built));
    };

    add (linked (multiState ({{"x", 10}, {"y", 10}, {"states", 3}}, "learn.png"), "Level"));
    add (linked (multiState ({{"x", 44}, {"y", 10}, {"style", "3D"}, {"states", 2}}, "power.png"), "Level"));
    add (linked (multiState ({{"x", 78}, {"y", 10}, {"w", 28}, {"h", 28}, {"states", 3}}), "Level"));
    // setProperty returns the tree, so the calls chain and replace the fixed position that
    // channelDisplay wrote.
    add (linked (
        channelDisplay ("channel_18.png", 18).setProperty ("x", 120, nullptr).setProperty ("y", 12, nullptr),
        "Channel"));
    add (linked (channelDisplay (nullptr, 0).setProperty ("x", 180, nullptr).setProperty ("y", 12, nullptr),
                 "Channel"));
    add (linked (patternDisplay ({{"left", 10}, {"top", 60}, {"width", 80}, {"height", 28}},
                                 {"digit1.png", "digit2.png", "digit3.png", "digit4.png"}),
                 "Pattern"));
    add (linked (
        patternDisplay ({{"left", 110}, {"top", 60}, {"width", 96}, {"height", 28}}, {"", "", "", ""}),
        "Pattern"));
    runMessageLoop();

    const auto image = render (panel, panelColour);
    saveSnapshot (image, "states-channels-patterns.png");

    // The area is the position set above with the helper's 40 x 20 size, and pixels are counted
    // against the colour the panel was rendered on.
    EXPECT_GT (inkIn (image, {180, 12, 40, 20}, panelColour), 40) << "the channel number without a strip";
    EXPECT_GT (inkIn (image, {10, 60, 80, 28}, juce::Colour (0xff101114)), 40) << "the digit strips";
    panel.setLookAndFeel (nullptr);
}
