/*
 * Exercises two skin widgets: GFXRocker, a button with two halves and a neutral rest state, and
 * NoteDisplay, a three-cell note readout whose value is turned by vertical drags. Widgets are
 * built by WidgetFactory from a ValueTree element, so the parsing of attributes is tested along
 * with the behaviour. Most tests walk a table of cases, play a mouse gesture and compare state,
 * recorded events, parameter values or rendered pixels. When a bound parameter is changed from
 * outside, the message loop is run before the display is read or drawn.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/controls/GFXRocker.h"
#include "widgets/displays/NoteDisplay.h"

using namespace SkinWidgetTest;

namespace
{
// GoogleTest constructs a new fixture for each test, so parameter values set in one test do not
// reach the next.
class RockerAndNote : public ::testing::Test
{
protected:
    // The members are already constructed at this point, so messages posted while the skin was
    // built are handled before the test body starts.
    void SetUp() override { runMessageLoop(); }

    // Ownership moves from the factory's pointer to one of the concrete type. The release comes
    // after the cast is known to have worked; on a failed cast the function returns null and the
    // factory's pointer still deletes whatever was made.
    template <class Widget> std::unique_ptr<Widget> build (const juce::ValueTree& e, Skin& from)
    {
        auto built = WidgetFactory::createComponent (from, e);
        auto* widget = dynamic_cast<Widget*> (built.get());
        // EXPECT is used because GoogleTest's fatal ASSERT macros need a function returning void,
        // and this one returns a pointer.
        EXPECT_NE (widget, nullptr) << e.getType().toString();
        if (widget == nullptr)
            return {};
        built.release();
        return std::unique_ptr<Widget> (widget);
    }

    // With a strip name the element gets a "gfx" child of three frames, and the rocker takes its
    // size from a frame unless told otherwise. With a null strip there is no such child, and the
    // rocker draws itself in the size given by "w" and "h".
    std::unique_ptr<GFXRocker> rocker (std::initializer_list<std::pair<const char*, juce::var>> attributes,
                                       const char* strip = nullptr)
    {
        auto e = element ("Rocker", attributes);
        if (strip != nullptr)
            e.appendChild (element ("gfx", {{"resource", strip}, {"framesNum", 3}}), nullptr);
        return build<GFXRocker> (e, *skin);
    }

    std::unique_ptr<NoteDisplay> noteDisplay (juce::ValueTree e) { return build<NoteDisplay> (e, *skin); }

    /** A note display over the index-coded strips (12 x 16 cells). */
    juce::ValueTree codedNotes()
    {
        auto gfx = element ("gfx", {});
        gfx.appendChild (element ("notes", {{"resource", "coded_9.png"}}), nullptr);
        // This strip is too small to hold the frames of the tones cell and so counts as no strip
        // at all. The cell then falls back on the element's size, which is how one element covers
        // both kinds of cell.
        gfx.appendChild (element ("tones", {{"resource", "tiny.png"}}), nullptr);
        gfx.appendChild (element ("octaves", {{"resource", "coded_13.png"}}), nullptr);
        return withChild (element ("NoteDisplay", {{"x", 3}, {"y", 4}}), gfx);
    }

    TestParameters parameters;
    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    // Declared last because its initializer uses packages and the address of parameters. Members
    // are destroyed in reverse order, so the skin also goes before the parameters it was given.
    std::unique_ptr<PackageSkin> skin = packages.skin ("Rocker", specialWidgetEntries(), &parameters);
};
} // namespace

//==============================================================================
TEST_F (RockerAndNote, RockerHalvesFromThePress)
{
    struct Case
    {
        const char* type;
        int w, h;
        juce::Point<int> press;
        int state;
    };

    // The presses sit on the dividing line. In a rocker 40 high, y 19 is the last row of the
    // "more" half and y 20 the first of the "less" half. Across a width of 40, x 20 still counts
    // as "less" and x 21 is the first "more". An unknown type such as "diagonal" behaves as
    // vertical.
    const Case cases[] = {
        {"vertical", 20, 40, {10, 19}, GFXRocker::morePressed},
        {"vertical", 20, 40, {10, 20}, GFXRocker::lessPressed},
        {"vertical", 20, 40, {10, 0}, GFXRocker::morePressed},
        {"horizontal", 40, 20, {20, 10}, GFXRocker::lessPressed},
        {"horizontal", 40, 20, {21, 10}, GFXRocker::morePressed},
        {"diagonal", 20, 40, {10, 30}, GFXRocker::lessPressed},
    };

    for (const auto& c : cases)
    {
        auto r = rocker ({{"type", c.type}, {"w", c.w}, {"h", c.h}});
        EXPECT_EQ (r->getOrientation(), juce::String (c.type) == "horizontal" ? 1 : 0) << c.type;
        // The static function and the real press are both compared with the same expected state,
        // so the arithmetic and the mouse handling cannot drift apart unnoticed.
        EXPECT_EQ (GFXRocker::halfAt (c.press, c.w, c.h, r->getOrientation()), c.state) << c.type;

        Mouse mouse (*r);
        mouse.down (c.press.toFloat());
        EXPECT_EQ (r->getState(), c.state) << c.type << " at " << c.press.toString();
        mouse.up (c.press.toFloat());
        EXPECT_EQ (r->getState(), GFXRocker::neutral);
    }
}

TEST_F (RockerAndNote, RockerSendsTheBoundActionOfTheHalfAndTheModifier)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> bindings;
        juce::Point<float> press;
        juce::ModifierKeys mods;
        std::vector<std::string> sent;
        bool pressed;
    };

    const auto ctrl =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const std::vector<std::pair<const char*, int>> all{
        {"onLessClick", 1}, {"onMoreClick", 2}, {"onLessClickWithCtrl", 3}, {"onMoreClickWithCtrl", 4}};

    // Two results are kept apart here: what is sent and whether the rocker looks pressed. An
    // unbound half still goes down without sending anything, while shift and right presses leave
    // it neutral. Ctrl looks up its own binding, so with only onLessClick bound a ctrl press sends
    // nothing.
    const Case cases[] = {
        {"nothing bound sends nothing", {}, {10, 5}, Mouse::left(), {}, true},
        {"more", all, {10, 5}, Mouse::left(), {"action 2"}, true},
        {"less", all, {10, 35}, Mouse::left(), {"action 1"}, true},
        {"ctrl more", all, {10, 5}, ctrl, {"action 4"}, true},
        {"ctrl less", all, {10, 35}, ctrl, {"action 3"}, true},
        {"ctrl with only the plain action: no fallback", {{"onLessClick", 1}}, {10, 35}, ctrl, {}, true},
        {"unknown event names bind nothing", {{"onLessPress", 7}}, {10, 35}, Mouse::left(), {}, true},
        {"shift belongs to the editor", all, {10, 35}, Mouse::shiftLeft(), {}, false},
        {"so does the right button", all, {10, 5}, Mouse::right(), {}, false},
    };

    for (const auto& c : cases)
    {
        // No "type" is given, which makes the rocker vertical: the presses at y 5 land in the
        // "more" half and those at y 35 in the "less" half.
        auto r = rocker ({{"w", 20}, {"h", 40}});
        for (const auto& b : c.bindings)
            r->setAction (b.first, b.second);
        ControllerRecorder editor;
        r->addListener (&editor);

        Mouse mouse (*r);
        mouse.down (c.press, c.mods);
        EXPECT_EQ (editor.events, c.sent) << c.what;
        EXPECT_EQ (r->getState() != GFXRocker::neutral, c.pressed) << c.what;
        mouse.up (c.press, c.mods);
        // The list is compared a second time after the release, so an action sent on mouse up
        // would show as an extra entry.
        EXPECT_EQ (editor.events, c.sent) << c.what << ": the release sends nothing";
        EXPECT_EQ (r->getState(), GFXRocker::neutral) << c.what;
    }
}

TEST_F (RockerAndNote, RockerFramesFollowThePressAndTheDrag)
{
    // The element has no size, so the bounds of 20 x 40 come from one frame of the strip. The
    // frames run in the order less pressed, neutral, more pressed, which gives 0, 1 and 2 below.
    auto r = rocker ({{"x", 7}, {"y", 9}}, "coded_3.png");
    EXPECT_EQ (r->getBounds(), juce::Rectangle<int> (7, 9, 20, 40)) << "the frame's size";
    EXPECT_EQ (paintedFrame (*r), 1);

    Mouse mouse (*r);
    mouse.down ({10, 30});
    EXPECT_EQ (paintedFrame (*r), 0);
    // Y 60 lies below the 40 pixel high rocker. The press is still held, so only the picture
    // returns to neutral, and moving back to y 38 shows the pressed frame again without a new
    // press.
    mouse.drag ({10, 60});
    EXPECT_TRUE (r->isShowingNeutralWhileDragged());
    EXPECT_EQ (paintedFrame (*r), 1) << "dragged outside: neutral";
    mouse.drag ({10, 38});
    EXPECT_EQ (paintedFrame (*r), 0) << "back inside: pressed again";
    mouse.up ({10, 38});
    EXPECT_EQ (paintedFrame (*r), 1);

    mouse.down ({10, 2});
    EXPECT_EQ (paintedFrame (*r), 2);
    mouse.up ({10, 2});

    // Without an image: two grey halves with a gap, the pressed one darker, a black outline.
    auto drawn = rocker ({{"w", 20}, {"h", 40}});
    // No release follows, so the rocker is still pressed when it is rendered on the next line.
    Mouse (*drawn).down ({10, 5});
    const auto image = render (*drawn);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour::greyLevel (0.5f)) << "the pressed top half";
    EXPECT_EQ (image.getPixelAt (10, 30), juce::Colour::greyLevel (0.7f));
    EXPECT_EQ (image.getPixelAt (10, 20), juce::Colour::greyLevel (0.9f)) << "the gap";
    EXPECT_EQ (image.getPixelAt (0, 20), juce::Colours::black);
}

//==============================================================================
TEST_F (RockerAndNote, NoteTextsFramesAndRanges)
{
    struct Case
    {
        int value, note;
        const char *letter, *sign, *octave;
        int frames[3];
    };

    // Frame 0 is the blank one, so real frames start at 1: letters C to B are 1 to 7, the sharp is
    // 1 and the natural 2, and an octave's frame is its number plus one. Note 61 is 5 * 12 + 1,
    // which gives C, sharp, octave 5 and the frames 1, 1, 6. Values outside 0 to 127 are clamped,
    // so 200 shows as 127 and -5 as 0.
    const Case cases[] = {
        {61, 61, "C", "#", "5", {1, 1, 6}},     {60, 60, "C", "-", "5", {1, 2, 6}},
        {127, 127, "G", "-", "10", {5, 2, 11}}, {0, 0, "C", "-", "0", {1, 2, 1}},
        {200, 127, "G", "-", "10", {5, 2, 11}}, {-5, 0, "C", "-", "0", {1, 2, 1}},
        {70, 70, "A", "#", "5", {6, 1, 6}},
    };

    auto& pattern = parameters["Pattern"];
    auto d = noteDisplay (linked (codedNotes(), "Pattern"));

    for (const auto& c : cases)
    {
        pattern.setIntValue (c.value, true);
        runMessageLoop();
        EXPECT_EQ (d->getNote(), c.note) << c.value;
        EXPECT_EQ (NoteDisplay::getCellText (NoteDisplay::notesCell, c.note), c.letter) << c.value;
        EXPECT_EQ (NoteDisplay::getCellText (NoteDisplay::tonesCell, c.note), c.sign) << c.value;
        EXPECT_EQ (NoteDisplay::getCellText (NoteDisplay::octavesCell, c.note), c.octave) << c.value;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (d->getFrame (i), c.frames[i]) << c.value << " cell " << i;

        // The strips draw those frames: the notes and octaves cells are index-coded.
        const auto image = render (*d);
        const auto notes = d->getCell (NoteDisplay::notesCell).getCentre();
        const auto octaves = d->getCell (NoteDisplay::octavesCell).getCentre();
        EXPECT_EQ (image.getPixelAt (notes.x, notes.y), codeOf (c.frames[0])) << c.value;
        EXPECT_EQ (image.getPixelAt (octaves.x, octaves.y), codeOf (c.frames[2])) << c.value;
    }

    d->setEnabled (false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (d->getFrame (i), 0) << "disabled: blank frames";
}

TEST_F (RockerAndNote, NoteCellsFromSizeAndStrips)
{
    struct Case
    {
        const char* what;
        juce::ValueTree element;
        juce::Rectangle<int> notes, tones, octaves, bounds;
    };

    // Without strips each cell gets a third of the width, rounded down: 31 gives 10, and the
    // display shrinks to 30. With strips a cell takes its frame's size, so the widths 12, 10 and
    // 12 add up to 34 and the tallest cell sets the height of 16. A negative size gives empty
    // cells, unlike a missing size, which gives the 10 x 16 default.
    const Case cases[] = {
        {"no size, no strips: 10 x 16 cells",
         element ("NoteDisplay", {{"x", 2}, {"y", 3}}),
         {0, 0, 10, 16},
         {10, 0, 10, 16},
         {20, 0, 10, 16},
         {2, 3, 30, 16}},
        {"size 31 wide: cells 10 wide",
         withChild (element ("NoteDisplay", {}), element ("size", {{"width", 31}, {"height", 20}})),
         {0, 0, 10, 20},
         {10, 0, 10, 20},
         {20, 0, 10, 20},
         {0, 0, 30, 20}},
        {"strips give their frames' sizes; a strip too small for its frames is none",
         withChild (codedNotes(), element ("size", {{"width", 30}, {"height", 10}})),
         {0, 0, 12, 16},
         {12, 0, 10, 10},
         {22, 0, 12, 16},
         {3, 4, 34, 16}},
        {"negative sizes count as none",
         withChild (element ("NoteDisplay", {}), element ("size", {{"width", -90}, {"height", -4}})),
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };

    for (const auto& c : cases)
    {
        auto d = noteDisplay (c.element);
        EXPECT_EQ (d->getCell (NoteDisplay::notesCell), c.notes) << c.what;
        EXPECT_EQ (d->getCell (NoteDisplay::tonesCell), c.tones) << c.what;
        EXPECT_EQ (d->getCell (NoteDisplay::octavesCell), c.octaves) << c.what;
        EXPECT_EQ (d->getBounds(), c.bounds) << c.what;
    }
}

TEST_F (RockerAndNote, NoteDragsInWholeStepsInsideOneGesture)
{
    struct Case
    {
        int start, dy, note;
    };
    // One step is 20 pixels and dragging up raises the note. From 60, a drag of -45 makes two
    // whole steps and ends at 62, while 19 pixels either way change nothing. From 126, a drag of
    // -100 would be five steps but stops at 127.
    const Case cases[] = {{60, -45, 62}, {60, 45, 58},     {60, -19, 60}, {60, 19, 60},
                          {60, -20, 61}, {126, -100, 127}, {2, 100, 0}};

    auto& note = parameters["Note"];

    for (const auto& c : cases)
    {
        note.setIntValue (c.start, true);
        runMessageLoop();
        ControllerRecorder editor;
        auto d = noteDisplay (linked (element ("NoteDisplay", {}), "Note"));
        ASSERT_EQ (d->getNote(), c.start);
        d->addListener (&editor);
        Mouse mouse (*d);
        mouse.down ({5, 8});
        EXPECT_TRUE (note.isInGesture());
        // Through intermediate positions, each whole step written once.
        for (int step = 1; step <= 5; ++step)
            mouse.drag ({5.0f, 8.0f + (float)(c.dy * step) / 5.0f});
        mouse.up ({5.0f, 8.0f + (float)c.dy});

        EXPECT_EQ (d->getNote(), c.note) << c.start << " by " << c.dy;
        EXPECT_EQ (note.getIntValue(), c.note) << c.start << " by " << c.dy;
        EXPECT_FALSE (note.isInGesture());
        EXPECT_EQ (editor.events.front(), "begin");
        EXPECT_EQ (editor.events.back(), "end");
        // The begin and end events are taken off the count. A drag that stops at a limit records
        // only the real changes: 126 by -100 gives one value.
        EXPECT_EQ ((int)editor.events.size() - 2, std::abs (c.note - c.start))
            << "one value per note changed";
    }
}

TEST_F (RockerAndNote, NoteDisplayGesturesReachTheHostAndLeaveTheEditorsPresses)
{
    PluginHost plugin;
    Packages own;
    // This skin is tied to the plugin's own parameter manager instead of the fixture's parameters,
    // so that gestures travel on to the recording host.
    auto productSkin = own.skin ("Product", specialWidgetEntries(), &plugin.manager());
    auto* routing = plugin.parameter ("Signal Routing");
    routing->setIntValue (3, false);
    const auto s = std::to_string (plugin.slotOf ("Signal Routing"));

    auto d = build<NoteDisplay> (linked (element ("NoteDisplay", {}), "Signal Routing"), *productSkin);
    ASSERT_EQ (d->getNote(), 3);
    // Clears whatever the setup reported, leaving only the events of the gesture for the
    // comparison.
    plugin.host.events.clear();

    Mouse mouse (*d);
    mouse.down ({5, 8});
    // Each drag covers exactly 20 pixels, from 8 to -12 to -32, so the host sees one value per
    // drag and the parameter goes from 3 to 5.
    mouse.drag ({5, -12});
    mouse.drag ({5, -32});
    mouse.up ({5, -32});
    EXPECT_EQ (plugin.host.shape(),
               std::vector<std::string> ({"begin " + s, "value " + s, "value " + s, "end " + s}));
    EXPECT_EQ (routing->getIntValue(), 5);

    for (const auto& mods : {Mouse::shiftLeft(), Mouse::right()})
    {
        plugin.host.events.clear();
        mouse.down ({5, 8}, mods);
        mouse.drag ({5, -40}, mods);
        mouse.up ({5, -40}, mods);
        EXPECT_TRUE (plugin.host.events.empty());
        EXPECT_EQ (d->getNote(), 5);
    }

    // Unbound, it still turns; nothing is written or told.
    auto unbound = build<NoteDisplay> (element ("NoteDisplay", {}), *productSkin);
    ControllerRecorder editor;
    unbound->addListener (&editor);
    Mouse free (*unbound);
    free.down ({5, 8});
    free.drag ({5, -52});
    free.up ({5, -52});
    // An unbound display starts at note 0, and 60 pixels upwards bring it to 3.
    EXPECT_EQ (unbound->getNote(), 3) << "three steps of 20 pixels";
    EXPECT_TRUE (editor.events.empty());
}

TEST_F (RockerAndNote, DrawnWithAndWithoutStrips)
{
    juce::Component panel;
    panel.setSize (200, 70);
    panel.setLookAndFeel (&lookAndFeel);

    auto gfx = element ("gfx", {});
    gfx.appendChild (element ("notes", {{"resource", "notes_9.png"}}), nullptr);
    gfx.appendChild (element ("tones", {{"resource", "tones_3.png"}}), nullptr);
    gfx.appendChild (element ("octaves", {{"resource", "octaves_13.png"}}), nullptr);
    auto art =
        noteDisplay (linked (withChild (element ("NoteDisplay", {{"x", 10}, {"y", 10}}), gfx), "Note"));
    auto text = noteDisplay (linked (withChild (element ("NoteDisplay", {{"x", 10}, {"y", 42}}),
                                                element ("size", {{"width", 60}, {"height", 20}})),
                                     "Note"));
    parameters["Note"].setIntValue (70, true);
    runMessageLoop();

    auto vertical = rocker ({{"x", 100}, {"y", 10}}, "rocker_3.png");
    auto pressed = rocker ({{"x", 140}, {"y", 10}}, "rocker_3.png");
    auto drawn = rocker ({{"x", 170}, {"y", 10}, {"w", 20}, {"h", 48}});
    // addAndMakeVisible does not take ownership. The unique_ptrs still own the widgets and, being
    // declared after the panel, delete them before it.
    for (juce::Component* c :
         {(juce::Component*)art.get(), (juce::Component*)text.get(), (juce::Component*)vertical.get(),
          (juce::Component*)pressed.get(), (juce::Component*)drawn.get()})
        panel.addAndMakeVisible (c);
    // Both presses are left without a release so that the snapshot shows one rocker with its top
    // half down and one with its bottom half down.
    Mouse (*pressed).down ({14, 5});
    Mouse (*drawn).down ({10, 40});

    const auto image = render (panel, panelColour);
    saveSnapshot (image, "rocker-and-note.png");

    EXPECT_EQ (art->getBounds(), juce::Rectangle<int> (10, 10, 50, 24));
    EXPECT_GT (inkIn (image, text->getBounds(), juce::Colours::white), 20) << "the texts in black";
    // The pixels are given as the widget's origin in the panel plus an offset inside it. The same
    // offset is read in the unpressed rocker, so the two colours differ only through the state.
    EXPECT_EQ (image.getPixelAt (140 + 5, 10 + 12), juce::Colour (0xff1d2024)) << "the pressed top half";
    EXPECT_EQ (image.getPixelAt (100 + 5, 10 + 12), juce::Colour (0xff5a606a));
    // Detaches the panel from the look and feel before either is destroyed.
    panel.setLookAndFeel (nullptr);
}
