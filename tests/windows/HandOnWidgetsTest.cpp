// The editor of this program in a window of the display, with a skin of the test's own, under
// input through the X server: a number display dragged at the digit it shows, a picker grid
// wider than the editor, a colour typed and then picked, an alert with a long message.

#include "WindowTestSupport.h"

#include "SkorvathBinaryData.h"
#include "editor/EditorTestSupport.h"
#include "widgets/controls/ColourEditor.h"
#include "widgets/displays/EnumDisplay.h"
#include "widgets/displays/NumericDisplay.h"

// After the library's headers, whose names these macros would take.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace windowtest;

// As wide as the skins are drawn for, so the editor shows its panes at their own size.
constexpr int editorWidth = 1180, editorHeight = 560;

// A skin 1180 x 560: a readout of 2 to 22000 in a proportional face, the routing as tiles 152
// wide (nine in a row would be 1392 wide), a colour field.
void installSkin (const juce::File& skins)
{
    auto entries = EditorTest::panelSkin (
        editorWidth, editorHeight,
        "<NumericDisplay name=\"Cutoff\" x=\"20\" y=\"20\" min=\"2\" max=\"22000\" txtCol=\"ffffffff\">"
        "<font name=\"Face.ttf\" height=\"28\"/></NumericDisplay>"
        "<EnumDisplay name=\"Routing\" x=\"20\" y=\"80\" img=\"wide_9.png\" param=\"Signal Routing\"/>"
        "<ColourEditor name=\"Tint\" x=\"20\" y=\"150\"/>");
    entries.push_back (SkinTest::image ("wide_9.png", WidgetTest::indexCodedStrip (9, 150, 30)));
    entries.push_back ({"Face.ttf", juce::MemoryBlock (SkorvathBinaryData::DejaVuSans_ttf,
                                                       (size_t)SkorvathBinaryData::DejaVuSans_ttfSize)});
    EditorTest::writeSkin (skins.getChildFile ("1180.kelvraskin"), entries);
}

bool sendX (const std::function<void (::Display*)>& events)
{
    auto* d = XOpenDisplay (nullptr);
    int event, error, major, minor;
    if (d == nullptr)
        return false;
    const bool ok = XTestQueryExtension (d, &event, &error, &major, &minor);
    if (ok)
        events (d);
    XSync (d, False);
    XCloseDisplay (d);
    return ok;
}

// A press, a move in steps while the program runs, a release.
bool dragOnScreen (juce::Point<int> from, juce::Point<int> to)
{
    if (!sendX (
            [&] (::Display* d)
            {
                XTestFakeMotionEvent (d, -1, from.x, from.y, CurrentTime);
                XTestFakeButtonEvent (d, Button1, True, CurrentTime);
            }))
        return false;
    for (int i = 1; i <= 8; ++i)
    {
        const auto at = from + (to - from) * i / 8;
        sendX ([&] (::Display* d) { XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime); });
        int turns = 0;
        pumpUntil ([&turns] { return ++turns > 3; });
    }
    return sendX ([] (::Display* d) { XTestFakeButtonEvent (d, Button1, False, CurrentTime); });
}

class HandOnWidgets : public ::testing::Test, public Kelvra::AlertWindow::Caller
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "no display: run under xvfb-run -a";
        ignoreXErrors();
        window = std::make_unique<HostWindow> (*instance.processor);
        auto& editor = instance.editor();
        ASSERT_TRUE (pumpUntil (
            [&]
            { return editor.getRootPanel() != nullptr && editor.isShowing() && !editor.isUpdatePending(); }));
        ASSERT_EQ (editor.getWidth(), editorWidth);
        // Drawn on the screen: the panel's colour at its corner.
        ASSERT_TRUE (pumpUntil (
            [&] {
                return grabScreen (onScreen (editor)).getPixelAt (2, editorHeight - 3) ==
                       juce::Colour (0xff303438);
            }));
    }

    void TearDown() override
    {
        alert.reset();
        window.reset();
    }

    void alertWindowClosed (Kelvra::AlertWindow* closed, int buttonId) override
    {
        if (closed == alert.get())
            answers.push_back (buttonId);
    }

    static juce::Rectangle<int> onScreen (juce::Component& c) { return c.getScreenBounds(); }

    template <typename Widget> Widget& widget (const char* name)
    {
        auto* found = dynamic_cast<Widget*> (instance.widget (name));
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    EditorTest::Instance instance{installSkin};
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<Kelvra::AlertWindow> alert;
    std::vector<int> answers;
};
} // namespace

TEST_F (HandOnWidgets, DraggingTheDigitShownStepsThatDigit)
{
    auto& display = widget<NumericDisplay> ("Cutoff");
    display.setValue (false, 7.0);
    ASSERT_EQ (display.getValueText(), "    7");

    // Where the 7 is drawn on the screen: the light columns of the display.
    juce::Rectangle<int> seven;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto shown = grabScreen (onScreen (display));
            seven = {};
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    if (shown.getPixelAt (x, y).getBrightness() > 0.6f)
                        seven = seven.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : seven.getUnion ({x, y, 1, 1});
            return seven.getWidth() > 4;
        }));
    saveSnapshot (grabScreen (onScreen (display).expanded (10)), "hand-numeric-display");

    const auto from = onScreen (display).getPosition() + seven.getCentre();
    ASSERT_TRUE (dragOnScreen (from, from - juce::Point<int> (0, 25)));
    EXPECT_TRUE (pumpUntil ([&] { return !display.isMouseButtonDown(); }));
    EXPECT_TRUE (pumpUntil ([&] { return display.getValue() == 9.0; }))
        << "two steps of the ones: 9, not " << display.getValue();
    saveSnapshot (grabScreen (onScreen (display).expanded (10)), "hand-numeric-display-dragged");
}

TEST_F (HandOnWidgets, EveryTileOfAPickerWiderThanTheEditorCanBeChosen)
{
    auto& display = widget<EnumDisplay> ("Routing");
    auto* routing = instance.parameter ("Signal Routing");
    ASSERT_NE (routing, nullptr);
    routing->setIntValue (0, true);
    auto& editor = instance.editor();

    for (const int item : {8, 4})
    {
        ASSERT_TRUE (clickAt (onScreen (display).getCentre()));
        ASSERT_TRUE (
            pumpUntil ([&] { return display.getPicker() != nullptr && display.getPicker()->isShowing(); }));
        auto* tile = display.getPicker()->getTile (item);
        ASSERT_NE (tile, nullptr);
        // Drawn on the screen: the picker's own grey at its top left corner.
        const auto picker = onScreen (*display.getPicker());
        pumpUntil ([&] { return grabScreen (picker).getPixelAt (2, 2) == juce::Colour (0xff3b3b3b); });
        saveSnapshot (grabScreen (onScreen (editor)), "hand-picker");

        EXPECT_TRUE (onScreen (editor).contains (onScreen (*tile)))
            << "tile " << item << " at " << onScreen (*tile).toString() << ", the editor "
            << onScreen (editor).toString();
        ASSERT_TRUE (clickAt (onScreen (*tile).getCentre()));
        EXPECT_TRUE (pumpUntil ([&] { return routing->getIntValue() == item; })) << routing->getIntValue();
        EXPECT_TRUE (pumpUntil ([&] { return display.getPicker() == nullptr; }));
    }
}

TEST_F (HandOnWidgets, AColourTypedWithoutReturnIsKeptWhenTheButtonIsClicked)
{
    auto& tint = widget<ColourEditor> ("Tint");
    auto& editor = instance.editor();

    ASSERT_TRUE (clickAt (onScreen (tint.getTextField()).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return tint.getTextField().hasKeyboardFocus (false); }));
    ASSERT_TRUE (typeText ("ff00ff00"));
    ASSERT_TRUE (pumpUntil ([&] { return tint.getTextField().getText() == "FF00FF00"; }))
        << tint.getTextField().getText();

    ASSERT_TRUE (clickAt (onScreen (tint.getPickButton()).getCentre()));
    ASSERT_TRUE (
        pumpUntil ([&] { return tint.getCallOutBox() != nullptr && tint.getCallOutBox()->isShowing(); }));
    // Handled in full: the field's own news of the lost focus comes a turn later.
    int turns = 0;
    pumpUntil ([&turns] { return ++turns > 20; });
    const auto box = onScreen (*tint.getCallOutBox());
    saveSnapshot (grabScreen (onScreen (editor)), "hand-colour-selector");

    EXPECT_EQ (tint.getSelector()->getCurrentColour(), juce::Colour (0xff00ff00));
    // The selector's swatch shows it.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            return countPixels (grabScreen (box), grabScreen (box).getBounds(), juce::Colour (0xff00ff00),
                                8) > 200;
        }));

    // Closed by a click beside it, without a choice: the typed colour stays.
    const auto beside =
        juce::Point<int> (onScreen (editor).getRight() - 5, onScreen (editor).getBottom() - 5);
    ASSERT_FALSE (box.contains (beside));
    ASSERT_TRUE (clickAt (beside));
    ASSERT_TRUE (pumpUntil ([&] { return tint.getCallOutBox() == nullptr; }));
    EXPECT_EQ (tint.getColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (tint.getTextField().getText(), "FF00FF00");
}

TEST_F (HandOnWidgets, TheOkButtonOfALongAlertIsInTheEditorAndAnswers)
{
    auto& editor = instance.editor();
    juce::StringArray lines;
    for (int i = 1; i <= 60; ++i)
        lines.add ("Line " + juce::String (i) + " of a report that does not fit the editor.");
    alert.reset (Kelvra::AlertWindow::showOk (this, "Report", lines.joinIntoString ("\n"), &editor));
    ASSERT_TRUE (pumpUntil ([&] { return alert->isShowing(); }));

    auto& ok = *alert->getButton (0);
    const auto okOnScreen = onScreen (ok);
    // Drawn on the screen: the black title bar.
    pumpUntil ([&] { return grabScreen (onScreen (*alert)).getPixelAt (5, 5) == juce::Colours::black; });
    saveSnapshot (grabScreen (onScreen (editor)), "hand-long-alert");
    EXPECT_TRUE (onScreen (editor).contains (okOnScreen))
        << "OK at " << okOnScreen.toString() << ", the editor " << onScreen (editor).toString();

    ASSERT_TRUE (clickAt (okOnScreen.getCentre()));
    EXPECT_TRUE (pumpUntil ([&] { return !answers.empty(); }));
    EXPECT_EQ (answers, std::vector<int> ({Kelvra::AlertWindow::okId}));
}

// The shipped skins: a theme chosen, and OK held down on the question while its last second runs out.
TEST (SizeQuestion, OkHeldAsTheLastSecondRunsOutKeepsTheChange)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no display: run under xvfb-run -a";
    ignoreXErrors();
    EditorTest::Instance instance;
    auto window = std::make_unique<HostWindow> (*instance.processor);
    auto& editor = instance.editor();
    const auto settled = [&] { return !editor.getSkinLoader().isBusy() && !editor.isUpdatePending(); };
    ASSERT_TRUE (pumpUntil ([&] { return editor.getRootPanel() != nullptr && settled(); }));

    editor.changeSkin ({"Dark", "1180"});
    ASSERT_TRUE (pumpUntil ([&] { return editor.getSizeChangedAlert() != nullptr && settled(); }));
    auto* keep = editor.getSizeChangedAlert();
    ASSERT_TRUE (pumpUntil (
        [&] { return grabScreen (keep->getScreenBounds()).getPixelAt (5, 5) == juce::Colours::black; }));

    // To the last second at once; the countdown's own timer gives the last tick.
    while (keep->getRemainingSeconds() > 1)
        keep->timerCallback();
    const auto ok = keep->getButton (1)->getScreenBounds().getCentre();
    ASSERT_TRUE (sendX (
        [&] (::Display* d)
        {
            XTestFakeMotionEvent (d, -1, ok.x, ok.y, CurrentTime);
            XTestFakeButtonEvent (d, Button1, True, CurrentTime);
        }));
    ASSERT_TRUE (pumpUntil ([&] { return keep->getButton (1)->isDown(); }));
    // Held for longer than the second that is left.
    const auto until = juce::Time::getMillisecondCounter() + 1600;
    pumpUntil ([&] { return juce::Time::getMillisecondCounter() >= until; });
    saveSnapshot (grabScreen (editor.getScreenBounds()), "hand-size-question-held");
    ASSERT_TRUE (sendX ([] (::Display* d) { XTestFakeButtonEvent (d, Button1, False, CurrentTime); }));

    EXPECT_TRUE (pumpUntil ([&] { return editor.getSizeChangedAlert() == nullptr && settled(); }));
    // Nothing takes it back afterwards either.
    const auto later = juce::Time::getMillisecondCounter() + 500;
    pumpUntil ([&] { return juce::Time::getMillisecondCounter() >= later && settled(); });
    EXPECT_EQ (editor.getCurrentSkin().toString(), juce::String ("Dark/1180"));
    window.reset();
    juce::SharedResourcePointer<GlobalGuiTheme>()->setTheme (".");
}
