/*
 * Drives whole plug-in instances the way a user does, with mouse events through a host window's
 * peer and audio and MIDI through the processor, and checks what the editor and the parameters
 * make of it. Most tests open the window, let the skin settle, act, and run the message loop
 * before looking, since much of the editor answers through messages. State is not carried from
 * test to test: each builds its own instance, and the table tests of mouse roles, preset actions
 * and MIDI learning build one per case.
 */
#include "EditorTestSupport.h"

#include "browser/ContentBrowser.h"
#include "editor/ParameterPopup.h"
#include "editor/PresetBar.h"
#include "plugin/MidiCcMap.h"
#include "widgets/base/ImageStripComponent.h"
#include "widgets/displays/PresetNameDisplay.h"

using namespace EditorTest;

namespace
{
const juce::ModifierKeys left{juce::ModifierKeys::leftButtonModifier};
const juce::ModifierKeys right{juce::ModifierKeys::rightButtonModifier};
// Shift travels in the same flags as the button; Mouse drops the button on release and keeps
// Shift.
const juce::ModifierKeys shiftLeft{juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier};

// Plays blocks of a constant level through the processor with MIDI events in the first.
void play (PluginAudioProcessor& processor, float level, int blocks, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        // Refilled for each block because processing overwrites the buffer. The sign flips every 8
        // samples, and 512 samples hold 32 whole periods of 16, so the blocks join without a break
        // and the signal has no constant offset.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, level * ((i / 8) % 2 == 0 ? 1.0f : -1.0f));
        processor.processBlock (buffer, midi);
        // The buffer is this function's own copy, so clearing it keeps the events out of later
        // blocks and leaves the caller's untouched.
        midi.clear();
    }
}

// The built skins and factory presets, installed in the shared data folder.
void skinsAndPresets (const juce::File& skins)
{
    copyShippedSkins (skins);
    // The presets belong next to the skins folder, hence the step up to its parent.
    const auto presets = skins.getParentDirectory().getChildFile ("Presets");
    ASSERT_TRUE (buildFolder().getChildFile ("Presets").copyDirectoryTo (presets));
}

// Gives -1 when the panel, the widget or its strip type is missing. That value fails both the
// checks for frame 0 and those for a frame above 0, so a renamed widget cannot pass unnoticed.
int frameOf (Instance& instance, const char* name)
{
    auto* strip = dynamic_cast<ImageStripComponent*> (instance.widget (name));
    return strip != nullptr ? strip->getFrame() : -1;
}
} // namespace

// One row per gesture. The parameter is first moved off its loaded value, so a reset, a plain
// press and no effect leave values that can be told apart.
TEST (MouseRoles, EachWidgetAndButtonDoesItsOwnPart)
{
    // What the whole gesture leads to. The tooltip is the one result seen while the button is
    // held; the others are read after the release.
    enum class Result
    {
        nothing,
        tooltip,
        reset,
        popup
    };

    struct Case
    {
        const char* what;
        const char* widget;
        juce::ModifierKeys mods;
        int clicks;
        Result result;
    };

    // The knob and the value display both belong to the Dynamics parameter, so one parameter
    // serves all rows. The panel rows show that the same gestures do nothing away from a control.
    const std::vector<Case> cases{
        {"a press on a knob shows its value", "DynamicsKnob", left, 1, Result::tooltip},
        {"Shift-click on a knob resets it", "DynamicsKnob", shiftLeft, 1, Result::reset},
        {"Shift-click on a value display resets it too", "DynamicsValue", shiftLeft, 1, Result::reset},
        {"a double click on a knob resets it", "DynamicsKnob", left, 2, Result::reset},
        {"a double click on a value display does not", "DynamicsValue", left, 2, Result::nothing},
        {"right-click on a knob opens the MIDI-learn pop-up", "DynamicsKnob", right, 1, Result::popup},
        {"right-click on a value display opens it as well", "DynamicsValue", right, 1, Result::popup},
        {"right-click on a panel opens nothing", "Shaper", right, 1, Result::nothing},
        {"a press on a panel does nothing", "Shaper", left, 1, Result::nothing},
        {"Shift-click on a panel resets nothing", "Shaper", shiftLeft, 1, Result::nothing},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance per row, so that a pop-up or value left by one gesture cannot affect the
        // next.
        Instance instance;
        auto& window = instance.open();
        ASSERT_TRUE (instance.settle());
        auto& editor = instance.editor();
        auto* widget = instance.widget (c.widget);
        ASSERT_NE (widget, nullptr) << c.widget;

        auto* dynamics = instance.parameter ("Dynamics");
        const float loaded = dynamics->getValue();
        // At least 0.4 away from the loaded value whatever that is: 0.5 goes to 0.9, and 0.7 goes
        // to 0.1.
        const float changed = loaded > 0.5f ? 0.1f : 0.9f;
        dynamics->setValue (changed, true);
        runMessageLoop();

        bool tooltipWhilePressed = false;
        Mouse mouse (window);
        mouse.press (*widget, c.mods, c.clicks,
                     [&]
                     {
                         // The loop runs with the button still down, because the tooltip is gone
                         // again after the release.
                         runMessageLoop();
                         tooltipWhilePressed = editor.getValueTooltip() != nullptr;
                     });
        runMessageLoop();

        // The first press of a double click is a plain press that may well show the tooltip, while
        // its row names the result of both clicks. The tooltip is therefore checked for single
        // clicks alone.
        if (c.clicks == 1)
        {
            EXPECT_EQ (tooltipWhilePressed, c.result == Result::tooltip);
        }
        EXPECT_EQ (editor.getValueTooltip(), nullptr) << "the tooltip closes with the gesture";
        EXPECT_EQ (editor.getParameterInfo() != nullptr, c.result == Result::popup);
        // The expectation above does not end the test when it fails, so the pointer is tested
        // again before use.
        if (c.result == Result::popup && editor.getParameterInfo() != nullptr)
        {
            EXPECT_EQ (editor.getParameterInfo()->getShownParameter(), dynamics);
        }

        // A knob's press may move its value; only a reset brings the loaded one back.
        if (c.result == Result::reset)
            EXPECT_FLOAT_EQ (dynamics->getValue(), loaded);
        else if (juce::String (c.widget) != "DynamicsKnob")
            EXPECT_FLOAT_EQ (dynamics->getValue(), changed);
        else
            EXPECT_NE (dynamics->getValue(), loaded);
    }
}

// Each action is run twice, once as a request from the preset name display and once by setting its
// command parameter, and the same check must hold for both routes.
TEST (PresetActions, EachActionFromTheDisplayAndTheCommandParameters)
{
    struct Case
    {
        int action;
        int commandId;
        // Runs after the action and its messages, on an instance made for this one run.
        std::function<void (Instance&)> check;
    };

    // The names in the order the browser lists them, which is the order the previous and next
    // actions step through.
    const auto names = [] (Instance& i)
    {
        juce::StringArray shown;
        for (const auto& item : i.editor().getContentBrowser (0)->getResultsList().getShownItems())
            shown.add (item.name);
        return shown;
    };
    // The name the save dialog offers; empty while no dialog is open.
    const auto requestedSaveName = [] (Instance& i)
    {
        auto* dialog = i.editor().getContentBrowser (0)->getSaveDialog();
        return dialog != nullptr ? dialog->getText() : juce::String();
    };
    // Captured by reference in the reload check and set anew in each run, before the sound is
    // changed. It has to be declared ahead of the table.
    float loadedPreamp = 0.0f;

    const std::vector<Case> cases{
        {PresetAction::previous, CommonParameterId::presetPrevious,
         [&] (Instance& i)
         {
             // From no selection, the first preset; it is loaded.
             EXPECT_EQ (i.plugin->getCurrentPresetName (0), names (i)[0]);
         }},
        {PresetAction::next, CommonParameterId::presetNext,
         [&] (Instance& i) { EXPECT_EQ (i.plugin->getCurrentPresetName (0), names (i)[0]); }},
        {PresetAction::browse, CommonParameterId::presetBrowse,
         [] (Instance& i)
         {
             auto* browser = i.editor().getContentBrowser (0);
             EXPECT_TRUE (browser->isOpen());
             EXPECT_GT (i.editor().getHeight(), i.editor().getRootPanel()->getHeight()) << "docked below";
         }},
        {PresetAction::save, CommonParameterId::presetSave,
         [&] (Instance& i)
         {
             const auto asked = requestedSaveName (i);
             EXPECT_TRUE (asked.isNotEmpty());
             // The current preset's name can begin with an asterisk, which is not part of the name
             // offered for saving, so it is trimmed before comparing.
             EXPECT_EQ (asked, i.plugin->getCurrentPresetName (0).trimCharactersAtStart ("*"));
         }},
        {PresetAction::init, CommonParameterId::presetInit,
         [] (Instance& i)
         {
             EXPECT_EQ (i.plugin->getCurrentPresetName (0).trimCharactersAtStart ("*"),
                        i.plugin->getBypassPresetName());
         }},
        {PresetAction::reload, CommonParameterId::presetReload,
         [&] (Instance& i) { EXPECT_FLOAT_EQ (i.parameter ("Preamp")->getValue(), loadedPreamp); }},
    };

    for (const auto& c : cases)
    {
        for (const bool fromParameter : {false, true})
        {
            SCOPED_TRACE (juce::String (c.action) +
                          (fromParameter ? " from its parameter" : " from the display"));
            Instance instance (skinsAndPresets);
            instance.open();
            ASSERT_TRUE (instance.settle());
            auto& editor = instance.editor();
            ASSERT_NE (editor.getPresetNameDisplay(), nullptr);
            ASSERT_NE (editor.getContentBrowser (0), nullptr);
            // Ties the two columns of the table together, so a row with mismatched ids fails here
            // and not in a puzzling check later.
            EXPECT_EQ (PresetAction::forCommandParameter (c.commandId), c.action);

            // A changed sound, so that reload and init have something to undo.
            auto* preamp = instance.parameter ("Preamp");
            // Kept before the change below, as this is the value reload has to bring back.
            loadedPreamp = preamp->getValue();
            // At least 0.45 from the loaded value, so a reload that did nothing cannot pass the
            // float comparison.
            preamp->setValue (preamp->getValue() > 0.5f ? 0.05f : 0.95f, true);
            runMessageLoop();

            if (fromParameter)
                instance.manager().setParameterBoolValue (c.commandId, true);
            else
                editor.presetActionRequested (editor.getPresetNameDisplay(), c.action);
            // Lets whatever the action posted to the message loop happen before the check looks.
            runMessageLoop();

            c.check (instance);
        }
    }
}

// The skin here has a preset name display, so a request that names none must leave the preset, the
// browser and the save dialog alone.
TEST (PresetActions, ARequestFromNoDisplayWhileTheSkinHasOneDoesNothing)
{
    Instance instance;
    instance.open();
    ASSERT_TRUE (instance.settle());
    auto& editor = instance.editor();
    // Taken before the requests, so the test does not depend on which preset a new instance starts
    // with.
    const auto before = instance.plugin->getCurrentPresetName (0);

    // Only the skin's own display speaks for the preset bar.
    for (int action : {1, 2, 4, 8, 16, 32})
        editor.presetActionRequested (nullptr, action);

    EXPECT_EQ (instance.plugin->getCurrentPresetName (0), before);
    EXPECT_FALSE (editor.getContentBrowser (0)->isOpen());
    EXPECT_EQ (editor.getContentBrowser (0)->getSaveDialog(), nullptr);
}

// Opens the pop-up by right-click, presses its buttons in turn and plays a controller through the
// processor as a host would. OK keeps the new assignment and closes the pop-up; Cancel restores
// the old one and leaves it open.
TEST (MidiLearn, ThePopupLearnsAControllerPlayedThroughThePlugin)
{
    struct Case
    {
        const char* what;
        int before;                       // the controller assigned first (-1: none)
        std::vector<const char*> buttons; // pressed in turn; "cc" plays controller 33
        int after;                        // the assignment in the end
        const char* label;                // the pop-up's controller text in the end
        bool open;                        // the pop-up is still open
    };

    // In the third row controller 21 is assigned, 33 is learned and shown as #33, and Cancel then
    // brings back 21 in both the map and the label. Clear works the same way with no controller,
    // -1, in place of the learned one.
    const std::vector<Case> cases{
        {"learn and keep", -1, {"Learn", "cc", "OK"}, 33, "#33", false},
        {"learn over an assignment and keep", 21, {"Learn", "cc", "OK"}, 33, "#33", false},
        {"learn and cancel restores", 21, {"Learn", "cc", "Cancel"}, 21, "#21", true},
        {"learn without a controller and cancel", -1, {"Learn", "Cancel"}, -1, "# ---", true},
        {"clear and keep", 21, {"Clear", "OK"}, -1, "# ---", false},
        {"clear and cancel restores", 21, {"Clear", "Cancel"}, 21, "#21", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance;
        auto& window = instance.open();
        ASSERT_TRUE (instance.settle());
        auto& editor = instance.editor();
        auto& map = instance.plugin->midiCcMap;
        auto* dynamics = instance.parameter ("Dynamics");
        // Assigned before the pop-up opens, so that it shows this controller first and has it to
        // restore on Cancel. A -1 starts the row without an assignment.
        map.assign (dynamics, c.before);
        // The controller is learned from processed blocks, so the processor must be prepared
        // before play() is called.
        instance.processor->prepareToPlay (48000.0, 512);

        Mouse (window).press (*instance.widget ("DynamicsKnob"), right);
        runMessageLoop();
        auto* info = editor.getParameterInfo();
        ASSERT_NE (info, nullptr);
        // The same function that makes the label's text gives the expected one, so the form for no
        // controller is covered as well.
        EXPECT_EQ (info->getCcLabel().getText(), ParameterInfo::ccText (c.before));

        // The MIDI part opens with the toggle at the bottom.
        if (!info->getToggleState())
        {
            Mouse (window).press (info->getExpandToggle(), left);
            runMessageLoop();
        }
        // The buttons below belong to the part this toggle opens; without it they could not be
        // pressed.
        ASSERT_TRUE (info->getToggleState());
        // The loop variable is a reference into the table, so comparing addresses picks out the
        // first row, and one picture is saved instead of six.
        if (&c == &cases.front())
            saveSnapshot (info->createComponentSnapshot (info->getLocalBounds(), true, 2.0f),
                          "midi-learn-in-editor");

        for (const auto* button : c.buttons)
        {
            // Fetched again for each step, since a button may have closed the pop-up and an older
            // pointer would then dangle.
            info = editor.getParameterInfo();
            ASSERT_NE (info, nullptr) << "open before " << button;
            const juce::String name (button);
            if (name == "cc")
            {
                juce::MidiBuffer midi;
                // Controller 33 on channel 1 with value 100, placed at sample 10, well inside the
                // block of 512.
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 33, 100), 10);
                play (*instance.processor, 0.0f, 1, midi);
                // The controller is met in the audio processing and the label follows through the
                // message loop, so the test waits for the text instead of reading it at once.
                ASSERT_TRUE (runMessageLoopUntil ([&] { return info->getCcLabel().getText() == "#33"; }))
                    << "the learned controller shows";
                continue;
            }
            // The cast gives the branches one common pointer type. A name that matches none of the
            // three falls through to Cancel, so a misspelt row would press that button.
            juce::Button* target = name == "Learn"   ? static_cast<juce::Button*> (&info->getLearnButton())
                                   : name == "Clear" ? &info->getClearButton()
                                   : name == "OK"    ? &info->getOkButton()
                                                     : &info->getCancelButton();
            // Learn and Clear give way to OK and Cancel while a change is pending. A press meant
            // for a hidden button would go to whatever lies at that place.
            ASSERT_TRUE (target->isVisible()) << button;
            Mouse (window).press (*target, left);
            runMessageLoop();
        }

        EXPECT_EQ (map.ccOfParameter (dynamics), c.after);
        // Each row must end with learning off, or the next controller played would change an
        // assignment unasked.
        EXPECT_FALSE (map.isLearning());
        EXPECT_EQ (editor.getParameterInfo() != nullptr, c.open);
        // After OK the pop-up is gone, so the label column is compared in the Cancel rows alone;
        // the map above covers the others.
        if (auto* shown = editor.getParameterInfo())
        {
            EXPECT_EQ (shown->getCcLabel().getText(), juce::String (c.label));
            EXPECT_TRUE (shown->getLearnButton().isVisible()) << "back to Learn and Clear";
        }
        instance.processor->releaseResources();
    }
}

// Builds the pop-up directly, without a mouse or window, and checks its layout by the constants of
// ParameterInfo, so a changed margin or width moves the expectations along with it.
TEST (MidiLearn, ThePopupsPartsSitInTheirRows)
{
    Instance instance;
    instance.open();
    ASSERT_TRUE (instance.settle());
    auto& editor = instance.editor();

    struct Case
    {
        bool expanded;
        bool learning;
    };

    // Learning is tried in the expanded form alone, because its buttons are part of the MIDI
    // section that the collapsed form hides.
    for (const auto& c : std::vector<Case>{{true, false}, {true, true}, {false, false}})
    {
        SCOPED_TRACE (juce::String (c.expanded ? "expanded" : "collapsed") +
                      (c.learning ? ", learning" : ""));
        ParameterInfo info (*instance.plugin, instance.parameter ("Dynamics"), c.expanded);
        // Drawn as inside the editor, which gives its texts their colours.
        info.setLookAndFeel (&editor.getEditorLookAndFeel());
        // Calls the button's handler directly, as the pop-up is not on screen to be clicked.
        if (c.learning)
            info.buttonClicked (&info.getLearnButton());

        // The right edge shared by the value, Clear and OK: the full width less the right margin.
        const int contentRight = ParameterInfo::popupWidth - ParameterInfo::rightMargin;
        EXPECT_EQ (info.getWidth(), ParameterInfo::popupWidth);
        EXPECT_EQ (info.getValueLabel().getX(), ParameterInfo::leftMargin);
        EXPECT_EQ (info.getValueLabel().getRight(), contentRight);
        EXPECT_GE (info.getValueLabel().getY(), info.getNameText().getBottom());
        EXPECT_EQ (info.getMidiHeading().isVisible(), c.expanded);
        // The two pairs of buttons take turns: Learn and Clear while idle, OK and Cancel while
        // learning, and neither pair when collapsed.
        EXPECT_EQ (info.getLearnButton().isVisible(), c.expanded && !c.learning);
        EXPECT_EQ (info.getClearButton().isVisible(), c.expanded && !c.learning);
        EXPECT_EQ (info.getOkButton().isVisible(), c.learning);
        EXPECT_EQ (info.getCancelButton().isVisible(), c.learning);
        EXPECT_GE (info.getCcLabel().getY(), info.getUpperSeparator().getBottom());

        if (c.expanded)
        {
            // Learn | Clear (Cancel | OK while learning) on one row under the controller.
            for (auto* b : {&info.getLearnButton(), &info.getCancelButton()})
            {
                // Both have the same rectangle, which works because they are not visible at the
                // same time. Hidden buttons keep their bounds, so both can be checked in either
                // state.
                EXPECT_EQ (b->getBounds(),
                           juce::Rectangle<int> (ParameterInfo::leftMargin,
                                                 info.getCcLabel().getBottom() + 2 * ParameterInfo::gap,
                                                 ParameterInfo::buttonWidth, ParameterInfo::buttonHeight));
            }
            for (auto* b : {&info.getClearButton(), &info.getOkButton()})
            {
                EXPECT_EQ (b->getRight(), contentRight);
                EXPECT_EQ (b->getY(), info.getLearnButton().getY());
                EXPECT_EQ (b->getWidth(), ParameterInfo::buttonWidth);
            }
            EXPECT_GE (info.getLowerSeparator().getY(), info.getLearnButton().getBottom());
        }
        else
        {
            // Collapsed, the controller text moves to the column beside its caption, with no
            // button row beneath it.
            EXPECT_EQ (info.getCcLabel().getX(), ParameterInfo::textColumn);
        }

        EXPECT_EQ (info.getExpandToggle().getBounds().getCentreX(), ParameterInfo::popupWidth / 2);
        // The height follows from the lowest part, so both forms end 4 pixels below the toggle.
        EXPECT_EQ (info.getHeight(), info.getExpandToggle().getBottom() + 4);
        // While learning, the pop-up cannot be collapsed, which would hide the OK and Cancel that
        // end it.
        EXPECT_EQ (info.getExpandToggle().isEnabled(), !c.learning);

        info.setSize (info.getWidth(), info.getHeight());
        saveSnapshot (info.createComponentSnapshot (info.getLocalBounds(), true, 2.0f),
                      juce::String ("midi-learn-") + (c.expanded ? "expanded" : "collapsed") +
                          (c.learning ? "-learning" : ""));
        // The three cases share one plug-in, so learning is ended before this pop-up goes and the
        // next one is made.
        if (c.learning)
            info.buttonClicked (&info.getCancelButton());
        // The look belongs to the editor and was lent to this pop-up, which lets go of it before
        // being destroyed.
        info.setLookAndFeel (nullptr);
    }
}

// Takes the meters from silence over a moderate level to overload and back to rest. Each stage
// needs the one before it, as the loud reading is compared with the moderate one.
TEST (Meters, MetersAndClipLedsFollowTheAudioAndFallWhenNotPrepared)
{
    Instance instance;
    auto& window = instance.open();
    ASSERT_TRUE (instance.settle());
    auto& processor = *instance.processor;
    processor.prepareToPlay (48000.0, 512);

    const char* const meters[] = {"LeftVUMeter", "RightVUMeter"};
    const char* const leds[] = {"LeftClipLed", "RightClipLed"};

    // Silence leaves everything dark.
    play (processor, 0.0f, 40);
    // A fixed wait, because silence brings no change to wait for: the frames should still be 0
    // after the editor has had time to draw.
    runMessageLoopFor (100);
    for (auto* m : meters)
        EXPECT_EQ (frameOf (instance, m), 0) << m;
    for (auto* l : leds)
        EXPECT_EQ (frameOf (instance, l), 0) << l;

    // A moderate level moves the meters, no clip light yet; a level far over full scale lights both.
    instance.parameter ("Preamp")->setValue (0.0f, true);
    play (processor, 0.25f, 40);
    // Waits for both meters, so that a channel without a signal is noticed.
    ASSERT_TRUE (runMessageLoopUntil (
        [&] { return frameOf (instance, meters[0]) > 0 && frameOf (instance, meters[1]) > 0; }));
    // The reading to beat at the loud level. It shows that the meter follows the level and does
    // not just switch on.
    const int moderate = frameOf (instance, meters[0]);

    instance.parameter ("Preamp")->setValue (1.0f, true);
    instance.parameter ("Output Volume")->setValue (1.0f, true);
    play (processor, 1.0f, 40);
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            // Keeps the loud signal coming during the wait, so the meters and lights are not left
            // to fall between two looks.
            play (processor, 1.0f, 2);
            return frameOf (instance, leds[0]) > 0 && frameOf (instance, leds[1]) > 0 &&
                   frameOf (instance, meters[0]) > moderate;
        }));
    saveSnapshot (window.createComponentSnapshot (window.getLocalBounds()), "meters-loud");

    // Not prepared: the meters fall back to zero, frame by frame, never rising.
    processor.releaseResources();
    // Read before the message loop runs again, so the first step of the fall is already compared
    // with the loud reading.
    int last = frameOf (instance, meters[0]);
    bool rose = false;
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            const int now = frameOf (instance, meters[0]);
            // Stays true once set, so a single rise on the way down fails the test even though the
            // meter reaches zero in the end.
            rose = rose || now > last;
            last = now;
            return now == 0;
        }));
    EXPECT_FALSE (rose);
}

// The counterpart of the knob's double click: on a switch both clicks choose a segment, and the
// loaded value must not come back.
TEST (MouseRoles, ADoubleClickOnASwitchChoosesRatherThanResets)
{
    Instance instance;
    auto& window = instance.open();
    ASSERT_TRUE (instance.settle());
    auto* function = instance.parameter ("Distortion Function");
    auto* widget = instance.widget ("DistortionFunction");
    ASSERT_NE (function, nullptr);
    ASSERT_NE (widget, nullptr);

    // The loaded sound's choice is the first segment; the switch's centre is another one.
    const float loaded = function->getValue();
    // One Mouse serves both gestures because it keeps the clock: it moves on 2 seconds after each
    // call, so this click and the later double click are not counted as one series.
    Mouse mouse (window);
    mouse.press (*widget, left);
    runMessageLoop();
    const float chosen = function->getValue();
    // If the centre segment were the loaded choice, a reset and a kept choice would look the same
    // at the end.
    ASSERT_NE (chosen, loaded) << "the centre segment is not the loaded choice";

    mouse.press (*widget, left, 2);
    runMessageLoop();
    EXPECT_FLOAT_EQ (function->getValue(), chosen) << "a switch keeps what the clicks chose";
}

// A search kept in the browser (a restored state holds one) decides what the preset arrows step
// through: the preset name says so while it filters, so arrows that find nothing are explained.
TEST (PresetBar, TheNameShowsTheSearchThatTheArrowsStepWithin)
{
    Instance instance (skinsAndPresets);
    auto& editor = instance.editor();
    instance.open();
    ASSERT_TRUE (instance.settle());
    auto* display = editor.getPresetNameDisplay();
    auto* browser = editor.getContentBrowser (0);
    ASSERT_NE (display, nullptr);
    ASSERT_NE (browser, nullptr);
    // Drawn before a search is set, as the reference for the pixel comparison below.
    const auto plain = display->createComponentSnapshot (display->getLocalBounds());
    EXPECT_TRUE (display->getSearchNoteText().isEmpty());

    browser->getSearchInput().setText ("no such preset", true);
    // The browser's search reaches the display through the message loop, so the test waits for it.
    // The note holds the bare search, and the text drawn puts "Search: " in front.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return display->getSearchNote() == "no such preset"; }));
    EXPECT_EQ (display->getSearchNoteText(), "Search: no such preset");
    EXPECT_TRUE (browser->getResultsList().getShownItems().empty());

    // With an empty result list, next has nowhere to go and must keep this preset instead of
    // clearing it or stepping outside the search.
    const auto name = instance.plugin->getCurrentPresetName (0);
    editor.presetActionRequested (display, PresetAction::next);
    runMessageLoop();
    EXPECT_EQ (instance.plugin->getCurrentPresetName (0), name) << "nothing to step to";

    const auto noted = display->createComponentSnapshot (display->getLocalBounds());
    // The display with some of its surroundings, 60 pixels to each side and 12 above and below,
    // cut to the editor when the picture is made.
    const auto bar = editor.getLocalArea (display, display->getLocalBounds()).expanded (60, 12);
    saveSnapshot (editor.createComponentSnapshot (bar.getIntersection (editor.getLocalBounds()), true, 2.0f),
                  "preset-name-with-search");
    // Counts the pixels that differ between the two pictures of the display. More than 50 are
    // asked for, so a few stray ones do not count as drawn text.
    int differing = 0;
    for (int y = 0; y < noted.getHeight(); ++y)
        for (int x = 0; x < noted.getWidth(); ++x)
            differing += noted.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50) << "the note is drawn";

    browser->getSearchInput().setText ({}, true);
    // Emptying the search must take the note away again, so that it does not claim a filter that
    // is no longer there.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return display->getSearchNote().isEmpty(); }));
}
