/*
 * Checks the mixer widget, a row of image columns that each show one parameter and are painted
 * with the mouse through one master slider lying over the row. Tests build a mixer inside an
 * editor, set starting values, send mouse input in window coordinates or straight to the mixer,
 * and then compare parameter values and the host's event record. Each column touched by a drag has
 * to get a complete gesture of its own. The remaining tests cover the layout, the frames shown,
 * modifier keys and the read-only state.
 */
#include "DisplayTestSupport.h"

#include "widgets/image/ImgAnim.h"
#include "widgets/image/ImgMixer.h"

using namespace WidgetTest;

namespace
{
// Index i here is column i in the tests that use all four, and startFrom() and values() keep the
// same order.
const char* const cutoffs[] = {"Filter 1 Cutoff", "Filter 2 Cutoff", "Filter 3 Cutoff", "Dynamics"};

// Builds the same tree as the page's XML would: the parameter names sit in a parameters child, one
// param element each, and their order sets the order of the columns.
juce::ValueTree mixerElement (std::initializer_list<std::pair<const char*, juce::var>> attributes,
                              std::vector<const char*> parameters)
{
    auto e = element ("ImgMixer", attributes);
    juce::ValueTree list ("parameters");
    for (const auto* name : parameters)
        list.appendChild (element ("param", {{"name", name}}), nullptr);
    e.appendChild (list, nullptr);
    return e;
}

class Mixers : public InEditor
{
protected:
    std::unique_ptr<ImgMixer> mixer (std::initializer_list<std::pair<const char*, juce::var>> attributes,
                                     std::vector<const char*> parameters)
    {
        // The caller owns the mixer and the editor only has it as a child. It stands at (10, 10),
        // so window and mixer coordinates differ and points have to go through at().
        auto m = std::make_unique<ImgMixer> (mixerElement (attributes, parameters), *skin);
        m->setTopLeftPosition (10, 10);
        editor.addAndMakeVisible (*m);
        return m;
    }

    // Every column at a value of its own, then nothing heard yet.
    void startFrom (std::vector<float> values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            plugin.parameter (cutoffs[i])->setNormalisedValue (values[i], true);
        // The changes have to be delivered before the record is cleared, or late messages could
        // show up as events of the gesture under test.
        runMessageLoop();
        plugin.host.events.clear();
    }

    std::vector<float> values()
    {
        std::vector<float> v;
        for (const auto* name : cutoffs)
            v.push_back (plugin.parameter (name)->getNormalisedValue());
        return v;
    }

    // A point of the slider row: column c (of four in 200 pixels), at the height of value v.
    juce::Point<int> columnPoint (ImgMixer& m, int c, float v)
    {
        // Each column is centred in 50 pixels and the row is 60 high with 1 at the top, so column
        // 1 at 0.75 is the point (75, 15).
        return at (m, {c * 50 + 25, juce::roundToInt ((1.0f - v) * 60.0f)});
    }

    static juce::ModifierKeys with (int flags)
    {
        // Adds the left button, so the result always describes a left drag with the given keys
        // held.
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags);
    }
};
} // namespace

TEST_F (Mixers, ColumnsSpreadOverTheWidth)
{
    struct Case
    {
        int parameters, width;
        bool borderGaps;
        std::vector<int> xs;
    };
    // Columns are 20 wide and share the space left over. Four in 200 leave 120: split into 3 gaps
    // of 40 this gives 0, 60, 120, 180, and with gaps at the borders too, 5 gaps of 24 give 24,
    // 68, 112, 156. A single column stays at 0 in both modes. Four in 50 do not fit, so the gaps
    // drop to 0 and the mixer grows to 80.
    const Case cases[] = {
        {4, 200, false, {0, 60, 120, 180}},
        {4, 200, true, {24, 68, 112, 156}},
        {3, 100, false, {0, 40, 80}},
        {1, 200, true, {0}},
        {1, 200, false, {0}},
        {4, 50, false, {0, 20, 40, 60}},
    };

    for (const auto& c : cases)
    {
        std::vector<const char*> names (cutoffs, cutoffs + c.parameters);
        auto m = mixer ({{"w", c.width},
                         {"h", 100},
                         {"slider", "slider_11.png"},
                         {"display", "display_3.png"},
                         {"borderGaps", c.borderGaps ? "yes" : "no"}},
                        names);
        const auto what = std::to_string (c.parameters) + " in " + std::to_string (c.width) +
                          (c.borderGaps ? " with gaps" : "");
        ASSERT_EQ (m->getNumColumns(), c.parameters) << what;
        EXPECT_EQ (m->getWidth(), juce::jmax (c.width, 20 * c.parameters)) << what;
        EXPECT_EQ (m->getHeight(), 100) << what;
        EXPECT_EQ (m->getMasterSlider().getBounds(), juce::Rectangle<int> (0, 0, m->getWidth(), 60)) << what;
        for (int i = 0; i < c.parameters; ++i)
        {
            EXPECT_EQ (m->getColumn (i)->getPosition(), juce::Point<int> (c.xs[(size_t)i], 0)) << what;
            EXPECT_EQ (m->getDisplay (i)->getPosition(), juce::Point<int> (c.xs[(size_t)i], 90)) << what;
            EXPECT_EQ (m->getColumn (i)->getBounds().getWidth(), 20) << what;
        }
        EXPECT_EQ (m->getIcon(), nullptr) << what;
    }

    // The background gives the size; without columns and background, the placeholder.
    auto backed = mixer ({{"background", "back.png"}, {"w", 500}, {"h", 500}}, {});
    EXPECT_EQ (backed->getBounds().getWidth(), 200);
    EXPECT_EQ (backed->getBounds().getHeight(), 90);
    EXPECT_EQ (backed->getIcon(), nullptr);
    auto empty = mixer ({}, {});
    EXPECT_EQ (empty->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_NE (empty->getIcon(), nullptr);
    // Parameters alone are not enough to draw columns; without a slider strip the mixer falls back
    // to the placeholder.
    auto noStrip = mixer ({}, {"Dynamics", "FX"});
    EXPECT_NE (noStrip->getIcon(), nullptr);
}

TEST_F (Mixers, ColumnFramesFollowTheirParameters)
{
    startFrom ({0.0f, 0.3f, 0.62f, 1.0f});
    auto m = mixer ({{"w", 200}, {"slider", "slider_11.png"}, {"display", "display_3.png"}},
                    {cutoffs, cutoffs + 4});
    // Both strips show the same value at their own resolution. 0.62 is 6.2 of the 10 steps in the
    // slider strip, so frame 6, and 1.24 of the 2 steps in the display strip, so frame 1.
    const int sliderFrames[] = {0, 3, 6, 10};
    const int displayFrames[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (m->getColumn (i)->getFrame(), sliderFrames[i]) << i;
        EXPECT_EQ (paintedFrame (*m->getColumn (i)), sliderFrames[i]) << i;
        EXPECT_EQ (m->getDisplay (i)->getFrame(), displayFrames[i]) << i;
    }

    plugin.processor->getParameters()[plugin.slotOf ("Filter 1 Cutoff")]->setValueNotifyingHost (0.5f);
    runMessageLoop();
    EXPECT_EQ (m->getColumn (0)->getFrame(), 5);
    EXPECT_EQ (m->getDisplay (0)->getFrame(), 1);

    // The frame interface moves the columns' frames only.
    plugin.host.events.clear();
    EXPECT_EQ (m->getNumFrames(), 11);
    // Unlike setFrame on a knob, which writes its parameter, this changes no parameter and sends
    // the host nothing.
    EXPECT_TRUE (m->setFrame (2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (m->getColumn (i)->getFrame(), 2) << i;
    EXPECT_EQ (m->getFrame(), 2);
    EXPECT_TRUE (plugin.host.events.empty());
}

TEST_F (Mixers, PaintingWritesEachColumnInAGestureOfItsOwn)
{
    startFrom ({0.1f, 0.1f, 0.1f, 0.1f});
    auto m = mixer ({{"w", 200}, {"slider", "slider_11.png"}}, {cutoffs, cutoffs + 4});
    const std::string s[] = {slot (cutoffs[0]), slot (cutoffs[1]), slot (cutoffs[2]), slot (cutoffs[3])};
    // The record gives values with three decimals, so whole events can be compared here, numbers
    // included.
    const auto value = [] (const std::string& slotText) { return "value " + slotText + " 0.750"; };

    // Press in column 1 at three quarters, drag sideways to column 3.
    input.press (columnPoint (*m, 1, 0.75f));
    // One drag event jumps over column 2, which still has to be painted. Column 1 is not written
    // again, as the height has not changed since the press.
    input.drag (columnPoint (*m, 3, 0.75f));
    // Moving on to a new column closes the gesture of the one before, so only the last column is
    // still open until the release.
    EXPECT_TRUE (plugin.parameter (cutoffs[3])->isInGesture());
    input.release (columnPoint (*m, 3, 0.75f));

    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"begin " + s[1], value (s[1]), "end " + s[1],
                                                              "begin " + s[2], value (s[2]), "end " + s[2],
                                                              "begin " + s[3], value (s[3]), "end " + s[3]}));
    EXPECT_EQ (values(), std::vector<float> ({0.1f, 0.75f, 0.75f, 0.75f}));
    for (const auto* name : cutoffs)
        EXPECT_FALSE (plugin.parameter (name)->isInGesture()) << name;
    EXPECT_TRUE (listener.edits.empty()) << "the mixer writes parameters only";

    // Painting back to the left, lower.
    plugin.host.events.clear();
    input.press (columnPoint (*m, 2, 0.25f));
    input.drag (columnPoint (*m, 0, 0.25f));
    input.release (columnPoint (*m, 0, 0.25f));
    // Columns are written in the order of the movement, here from right to left. Column 3 was not
    // crossed and keeps the 0.75 of the first pass.
    EXPECT_EQ (plugin.host.shape(),
               std::vector<std::string> ({"begin " + s[2], "value " + s[2], "end " + s[2], "begin " + s[1],
                                          "value " + s[1], "end " + s[1], "begin " + s[0], "value " + s[0],
                                          "end " + s[0]}));
    EXPECT_EQ (values(), std::vector<float> ({0.25f, 0.25f, 0.25f, 0.75f}));
}

TEST_F (Mixers, ModifiersCopyOrSetOneColumn)
{
    auto m = mixer ({{"w", 200}, {"slider", "slider_11.png"}}, {cutoffs, cutoffs + 4});

    // Events go straight to the mixer, as its master slider passes them on; the slider's height
    // is set directly (with Alt or Command held JUCE moves it by the drag's speed, for fine
    // changes, which needs a screen).
    struct Case
    {
        const char* what;
        int pressFlags, dragFlags;
        std::vector<float> after;
        int writes;
    };
    // The start is 0.3, 0.9, 0.6, 0.4, the height 0.75 at the press and 0.25 at the drag. Plain
    // makes 5 writes: column 0 at the press, then all four in the drag. Alt makes 3, because
    // column 0 already has the 0.3 it hands on. Command makes 2, both to column 0. Shift at the
    // press refuses the whole drag, even though the drag itself comes without it.
    const Case cases[] = {
        // Plain: the height at the press, then along the drag, the pressed column included.
        {"plain", 0, 0, {0.25f, 0.25f, 0.25f, 0.25f}, 5},
        // Alt at the press paints column 0's own value along the drag.
        {"alt",
         juce::ModifierKeys::altModifier,
         juce::ModifierKeys::altModifier,
         {0.3f, 0.3f, 0.3f, 0.3f},
         3},
        // Command while dragging stops painting: only the pressed column follows the height.
        {"command", 0, juce::ModifierKeys::commandModifier, {0.25f, 0.9f, 0.6f, 0.4f}, 2},
        // Shift belongs to the editor.
        {"shift", juce::ModifierKeys::shiftModifier, 0, {0.3f, 0.9f, 0.6f, 0.4f}, 0},
    };

    for (const auto& c : cases)
    {
        startFrom ({0.3f, 0.9f, 0.6f, 0.4f});
        Mouse mouse (*m);
        m->getMasterSlider().setValue (0.75, juce::dontSendNotification);
        // The press is at the centre of column 0 and the drag ends at the centre of column 3, so a
        // painting drag crosses the full row. The y positions agree with the slider values: 15 of
        // 60 is 0.75 and 45 is 0.25.
        mouse.down ({25.0f, 15.0f}, with (c.pressFlags));
        m->getMasterSlider().setValue (0.25, juce::dontSendNotification);
        mouse.drag ({175.0f, 45.0f}, with (c.dragFlags));
        mouse.up ({175.0f, 45.0f});

        const auto got = values();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (got[i], c.after[i], 1e-6) << c.what << " column " << i;
        EXPECT_EQ (plugin.host.count ("value"), c.writes) << c.what;
        // Begins and ends have to balance however many columns were written; the loop below then
        // makes sure that no parameter was left in an open gesture.
        EXPECT_EQ (plugin.host.count ("begin"), plugin.host.count ("end")) << c.what;
        for (const auto* name : cutoffs)
            EXPECT_FALSE (plugin.parameter (name)->isInGesture()) << c.what;
    }

    // Through the window: Shift and the right button are the editor's.
    for (const auto flags : {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier,
                             (int)juce::ModifierKeys::rightButtonModifier})
    {
        startFrom ({0.3f, 0.9f, 0.6f, 0.4f});
        input.press (columnPoint (*m, 1, 0.75f), juce::ModifierKeys (flags));
        input.press (columnPoint (*m, 3, 0.75f), juce::ModifierKeys (flags));
        input.release (columnPoint (*m, 3, 0.75f));
        EXPECT_TRUE (plugin.host.events.empty()) << flags;
    }
}

TEST_F (Mixers, ReadOnlyShowsButTakesNoInput)
{
    startFrom ({0.3f, 0.9f, 0.6f, 0.4f});
    auto m = mixer ({{"w", 200}, {"slider", "slider_11.png"}, {"readOnly", "true"}}, {cutoffs, cutoffs + 4});
    EXPECT_TRUE (m->isReadOnly());
    // The master slider is what takes the mouse for the columns, so hiding it is what shuts input
    // off.
    EXPECT_FALSE (m->getMasterSlider().isVisible());

    input.press (columnPoint (*m, 1, 0.75f));
    input.drag (columnPoint (*m, 3, 0.75f));
    input.release (columnPoint (*m, 3, 0.75f));
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_EQ (values(), std::vector<float> ({0.3f, 0.9f, 0.6f, 0.4f}));
    // The column still follows its parameter while read-only: 0.9 of 10 steps is frame 9.
    EXPECT_EQ (m->getColumn (1)->getFrame(), 9);

    // Writable again.
    m->setReadOnly (false);
    EXPECT_TRUE (m->getMasterSlider().isVisible());
    // The same press that was ignored above now writes, so the read-only state leaves nothing
    // behind once it is lifted.
    input.press (columnPoint (*m, 1, 0.75f));
    input.release (columnPoint (*m, 1, 0.75f));
    EXPECT_FLOAT_EQ (plugin.parameter (cutoffs[1])->getNormalisedValue(), 0.75f);
}
