/*
 * Checks RoomVisualizer, a scrollable and zoomable plan of a room holding two microphones and two
 * speakers whose positions and angles come from parameters. The arithmetic is tested first through
 * static functions of Room, with plain numbers, and then on a view built by WidgetFactory from an
 * element that names the parameters. Mouse and wheel tests follow how a gesture goes from pixels
 * to units and into the parameters on release. Values set without notification are set before the
 * view is built, which reads them at that point.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/views/RoomVisualizer.h"

using namespace SkinWidgetTest;

namespace
{
using Room = RoomVisualizer::Room;

// The fixture owns the parameters and the skin; each test builds its own view from fullElement, or
// from a changed copy of it.
class RoomView : public ::testing::Test
{
protected:
    void SetUp() override { runMessageLoop(); }

    /** The element naming every parameter of the fixture set. */
    static juce::ValueTree fullElement (int w = 400, int h = 300)
    {
        return element ("RoomVisualizer", {{"name", "Room"},
                                           {"x", 10},
                                           {"y", 20},
                                           {"w", w},
                                           {"h", h},
                                           {"roomWidthParam", "Room Width"},
                                           {"roomLengthParam", "Room Length"},
                                           {"mic1XParam", "Mic 1 X"},
                                           {"mic1YParam", "Mic 1 Y"},
                                           {"mic1AngleParam", "Mic 1 Angle"},
                                           {"mic2XParam", "Mic 2 X"},
                                           {"mic2YParam", "Mic 2 Y"},
                                           {"mic2AngleParam", "Mic 2 Angle"},
                                           {"spk1XParam", "Speaker 1 X"},
                                           {"spk1YParam", "Speaker 1 Y"},
                                           {"spk1AngleParam", "Speaker 1 Angle"},
                                           {"spk2XParam", "Speaker 2 X"},
                                           {"spk2YParam", "Speaker 2 Y"},
                                           {"spk2AngleParam", "Speaker 2 Angle"}});
    }

    // The widget leaves the factory's pointer only after the cast has worked, so a failed build
    // returns null and still frees what was made.
    std::unique_ptr<RoomVisualizer> build (const juce::ValueTree& e)
    {
        auto built = WidgetFactory::createComponent (*skin, e);
        auto* view = dynamic_cast<RoomVisualizer*> (built.get());
        EXPECT_NE (view, nullptr);
        if (view == nullptr)
            return {};
        built.release();
        std::unique_ptr<RoomVisualizer> owned (view);
        // The figures below assume 8-pixel scroll bars.
        owned->getRoom().getViewport().setScrollBarThickness (8);
        // The new bar thickness changes the space left for the room, so the layout is run again
        // here. A width of 400 less 8 gives the view size of 392.
        owned->resized();
        return owned;
    }

    TestParameters parameters;
    Packages packages;
    // Comes after the members it is built from, and is therefore destroyed before them.
    std::unique_ptr<PackageSkin> skin = packages.skin ("Room", specialWidgetEntries(), &parameters);
};
} // namespace

TEST_F (RoomView, RoomSizesFromViewZoomAndUnits)
{
    struct Case
    {
        int viewSize;
        float zoom, width, length;
        int w, h;
    };
    // At zoom 1 the view size stands for 100 units, and results are rounded: 392 * 10 / 100 is
    // 39.2, giving 39, and 392 * 5 / 100 is 19.6, giving 20. Zero or negative lengths give 0 on
    // their own axis, a negative view size empties both, and a side is capped at 1 << 24 pixels.
    const Case cases[] = {
        {392, 1, 10, 5, 39, 20},
        {392, 2, 10, 5, 78, 39},
        {392, 512, 10, 5, 20070, 10035},
        {392, 1, 0, 5, 0, 20},
        {392, 1, -10, 5, 0, 20},
        {-8, 1, 10, 5, 0, 0},
        {392, 512, 1e6f, 1e6f, 1 << 24, 1 << 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Room::computeBounds (c.viewSize, c.zoom, c.width, c.length),
                   juce::Rectangle<int> (0, 0, c.w, c.h))
            << c.viewSize << " x" << c.zoom << " " << c.width << " by " << c.length;

    auto view = build (fullElement());
    EXPECT_EQ (view->getName(), "Room");
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (10, 20, 400, 300));
    auto& room = view->getRoom();
    EXPECT_EQ (room.getViewSize(), 392);
    EXPECT_EQ (room.getBounds(), juce::Rectangle<int> (0, 0, 39, 20));
    EXPECT_FLOAT_EQ (room.getDiagonal(), std::sqrt (39.0f * 39.0f + 20.0f * 20.0f));

    // The room follows its size parameters.
    parameters["Room Width"].setValue (20.0f, true);
    // The room is resized through the message loop, so its width is read only after the loop has
    // run: 392 * 20 / 100 is 78.4, giving 78.
    runMessageLoop();
    EXPECT_EQ (room.getWidth(), 78);
}

TEST_F (RoomView, ObjectsBetweenUnitsAndPixels)
{
    struct Case
    {
        float x, y, width, length;
        int w, h;
        juce::Point<float> pixel;
    };
    // Positions span size minus one pixels, so that both walls fall on real pixels, and y points
    // up while pixels count down. For the third case x is 2.5 / 10 * 38 = 9.5 and y is (1 - 1 / 5)
    // * 19 = 15.2.
    const Case cases[] = {
        {0, 0, 10, 5, 39, 20, {0, 19}},
        {10, 5, 10, 5, 39, 20, {38, 0}},
        {2.5f, 1, 10, 5, 39, 20, {9.5f, 15.2f}},
        {5, 2.5f, 10, 5, 101, 51, {50, 25}},
    };
    for (const auto& c : cases)
    {
        const auto p = Room::toPixels (c.x, c.y, c.width, c.length, c.w, c.h);
        EXPECT_NEAR (p.x, c.pixel.x, 1e-4f) << c.x << ", " << c.y;
        EXPECT_NEAR (p.y, c.pixel.y, 1e-4f) << c.x << ", " << c.y;
        const auto back = Room::toUnits (p, c.width, c.length, c.w, c.h);
        // Going back to units rounds to two decimals, so the round trip may be off by half of the
        // last digit.
        EXPECT_NEAR (back.x, c.x, 0.005f) << c.x;
        EXPECT_NEAR (back.y, c.y, 0.005f) << c.y;
    }

    // Two decimals; a room one pixel long on an axis has no position along it.
    struct Back
    {
        juce::Point<float> pixel;
        float width, length;
        int w, h;
        juce::Point<float> units;
    };
    // In the first case 12 / 38 * 10 and (1 - 7 / 19) * 5 both come to 3.158 and are rounded to
    // 3.16. With a side of one pixel the divisor, size minus one, would be 0, so that axis gives
    // 0.
    const Back backs[] = {
        {{12.0f, 7.0f}, 10, 5, 39, 20, {3.16f, 3.16f}},
        {{0, 0}, 10, 5, 1, 20, {0, 5}},
        {{0, 0}, 10, 5, 39, 1, {0, 0}},
        {{0, 0}, 10, 5, 0, 0, {0, 0}},
    };
    for (const auto& b : backs)
    {
        const auto u = Room::toUnits (b.pixel, b.width, b.length, b.w, b.h);
        EXPECT_FLOAT_EQ (u.x, b.units.x) << b.w << " x " << b.h;
        EXPECT_FLOAT_EQ (u.y, b.units.y) << b.w << " x " << b.h;
    }

    auto view = build (fullElement());
    auto& room = view->getRoom();
    const char* names[] = {"M1", "M2", "S1", "S2"};
    for (int i = 0; i < Room::numObjects; ++i)
    {
        EXPECT_EQ (room.getObject (i).getName(), names[i]);
        EXPECT_EQ (room.getObject (i).isSpeaker(), i >= 2);
    }
    auto& mic = room.getObject (Room::mic1);
    EXPECT_NEAR (mic.getPixelPosition().x, 9.5f, 1e-4f);
    EXPECT_NEAR (mic.getPixelPosition().y, 15.2f, 1e-4f);
    // The UTF-8 bytes are the multiplication sign and the degree sign. The literal is split before
    // "1.00" because a hex escape takes in every hex digit that follows it, and the 1 would become
    // part of the character.
    EXPECT_EQ (mic.getLabelText(), juce::String (juce::CharPointer_UTF8 ("M1\n2.50\xc3\x97"
                                                                         "1.00\n45\xc2\xb0")));
    auto& speaker = room.getObject (Room::speaker1);
    // The angle of 90 is turned by half a circle, 90 + 180 = 270, for drawing, while the label
    // below keeps the parameter's own 90.
    EXPECT_FLOAT_EQ (speaker.getDrawnAngle(), 270.0f) << "a speaker's line points away from its angle";
    EXPECT_EQ (speaker.getLabelText(), juce::String (juce::CharPointer_UTF8 ("S1\n3.00\xc3\x97"
                                                                             "4.00\n90\xc2\xb0")));
    EXPECT_EQ (mic.getColour(), juce::Colour (0xff008000));
    EXPECT_EQ (room.getObject (Room::mic2).getColour(), juce::Colour (0xff008000).brighter (0.4f));
    EXPECT_EQ (speaker.getColour(), juce::Colour (0xffff0000));
}

TEST_F (RoomView, DraggingAnObjectWritesItsPositionOnRelease)
{
    auto view = build (fullElement());
    auto& room = view->getRoom();
    EditRecorder editor;
    room.addListener (&editor);
    auto& x = parameters["Mic 1 X"];
    auto& y = parameters["Mic 1 Y"];
    auto& angle = parameters["Mic 1 Angle"];

    struct Case
    {
        const char* what;
        juce::Point<float> by;
        float x, y;
    };
    // The cases build on each other, so their order matters. The second leaves the microphone in
    // the bottom-left corner, at pixel (0, 19). The third moves it to (12, 12), which is 12 / 38 *
    // 10 = 3.16 and (1 - 12 / 19) * 5 = 1.84. The last keeps that x and stops at the room's length
    // of 5.
    const Case cases[] = {
        {"beyond the right edge stops at it", {100, 0}, 10.0f, 1.0f},
        {"beyond the bottom-left corner", {-200, 200}, 0.0f, 0.0f},
        {"into the room", {12, -7}, 3.16f, 1.84f},
        {"beyond the top", {0, -500}, 3.16f, 5.0f},
    };

    for (const auto& c : cases)
    {
        const auto start = room.getObject (Room::mic1).getPixelPosition();
        const auto xBefore = x.getValue();
        Mouse mouse (room);
        mouse.down (start);
        EXPECT_EQ (room.getHoveredObject(), &room.getObject (Room::mic1)) << c.what;
        // Drag scrolling is switched off while an object is held, as the viewport would otherwise
        // scroll the room under the same drag. The release has to switch it back on, which is
        // checked below.
        EXPECT_EQ (room.getViewport().getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never)
            << c.what;
        mouse.drag (start + c.by);
        EXPECT_FALSE (x.isInGesture()) << c.what;
        EXPECT_EQ (x.getValue(), xBefore) << c.what << ": nothing is written while dragging";
        mouse.up (start + c.by);

        EXPECT_FLOAT_EQ (x.getValue(), c.x) << c.what;
        EXPECT_FLOAT_EQ (y.getValue(), c.y) << c.what;
        EXPECT_EQ (angle.getValue(), 45.0f) << c.what << ": angles are never written";
        EXPECT_EQ (room.getViewport().getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all) << c.what;
        // Lets the view take up the written values before the next case reads its start position.
        runMessageLoop();
    }
    EXPECT_TRUE (editor.edits.empty()) << "positions are written without telling the editor";

    // The editor's presses move nothing.
    for (const auto& mods : {Mouse::shiftLeft(), Mouse::right()})
    {
        const auto start = room.getObject (Room::mic1).getPixelPosition();
        const auto before = x.getValue();
        Mouse mouse (room);
        mouse.down (start, mods);
        mouse.drag (start + juce::Point<float> (-20, 0), mods);
        mouse.up (start + juce::Point<float> (-20, 0), mods);
        // Shift and right presses must change neither the object on screen nor the parameter
        // behind it, so both are compared.
        EXPECT_EQ (room.getObject (Room::mic1).getPixelPosition(), start);
        EXPECT_EQ (x.getValue(), before);
    }

    // A press on the empty room scrolls it rather than moving anything.
    Mouse mouse (room);
    mouse.down ({1, 1});
    EXPECT_EQ (room.getHoveredObject(), nullptr);
    EXPECT_EQ (room.getViewport().getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
    mouse.up ({1, 1});
}

TEST_F (RoomView, OverlappingObjectsAndTheCursor)
{
    for (const char* name : {"Mic 1", "Mic 2", "Speaker 1"})
    {
        // The temporary String lives until the end of the full statement, so the raw pointer stays
        // valid through the lookup and the call to setValue.
        parameters[(juce::String (name) + " X").toRawUTF8()].setValue (5.0f, false);
        parameters[(juce::String (name) + " Y").toRawUTF8()].setValue (2.5f, false);
    }
    auto view = build (fullElement());
    auto& room = view->getRoom();
    const auto at = room.getObject (Room::mic2).getPixelPosition();
    EXPECT_EQ (room.findObjectAt (at), &room.getObject (Room::mic1)) << "the earliest in M1, M2, S1, S2";
    // An object is hit in a square reaching 5 pixels each way from its position. The left and top
    // edges belong to it and the right and bottom ones do not: -5 hits, 4.9 hits and 5 misses.
    EXPECT_EQ (room.findObjectAt (at + juce::Point<float> (4.9f, 4.9f)), &room.getObject (Room::mic1));
    EXPECT_EQ (room.findObjectAt (at + juce::Point<float> (5.0f, 0.0f)), nullptr) << "right edge excluded";
    EXPECT_EQ (room.findObjectAt (at + juce::Point<float> (-5.0f, -5.0f)), &room.getObject (Room::mic1));

    // No mouse has entered the room yet, so the plain cursor is expected, as it is again after the
    // exit. Inside, a crosshair marks an object and a dragging hand marks the empty room, which
    // can be scrolled.
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << "outside";
    Mouse mouse (room);
    mouse.enter();
    moveMouse (room, at);
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    moveMouse (room, {1, 1});
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    mouse.exit();
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (RoomView, WheelZoomsByPowersOfTwoAroundTheMouse)
{
    auto view = build (fullElement());
    auto& room = view->getRoom();
    const auto t0 = juce::Time::getCurrentTime();
    int tick = 0;
    // Each call returns a time 10 ms later than the one before. The room treats a wheel event
    // carrying the time of the previous one as a repeat, so distinct turns need distinct times.
    const auto next = [&] { return t0 + juce::RelativeTime::milliseconds (10 * ++tick); };

    struct Step
    {
        const char* what;
        float dx, dy;
        bool repeat;
        float zoom;
    };
    // The steps run on one view, so each starts from the zoom the last one left. Only a positive
    // vertical movement doubles the zoom; a purely horizontal one has a dy of 0 and halves it like
    // a downward turn. The zoom does not drop below 1.
    const Step steps[] = {
        {"down at 1 stays", 0, -1, false, 1},
        {"up", 0, 1, false, 2},
        {"up", 0, 1, false, 4},
        {"the same event again is ignored", 0, 1, true, 4},
        {"horizontal only zooms out", 1, 0, false, 2},
        {"down", 0, -1, false, 1},
    };
    juce::Time last;
    for (const auto& s : steps)
    {
        const auto time = s.repeat ? last : next();
        last = time;
        wheel (room, {10, 10}, s.dx, s.dy, time);
        EXPECT_FLOAT_EQ (room.getZoom(), s.zoom) << s.what;
    }

    // Starting from 1, nine doublings reach 512 and the remaining three must have no effect.
    for (int i = 0; i < 12; ++i)
        wheel (room, {10, 10}, 0, 1, next());
    EXPECT_FLOAT_EQ (room.getZoom(), 512.0f) << "up at 512 stays";

    // The room point under the mouse stays under it.
    room.setZoom (16.0f, {0, 0});
    ASSERT_EQ (room.getLocalBounds(), juce::Rectangle<int> (0, 0, 627, 314));
    // Starting from an unscrolled view makes the mouse position in the room equal to its position
    // in the view, which the expected figures below depend on.
    room.getViewport().setViewPosition (0, 0);
    const juce::Point<float> mouse (300, 100);
    room.setZoom (32.0f, mouse);
    EXPECT_EQ (room.getLocalBounds(), juce::Rectangle<int> (0, 0, 1254, 627));
    const auto position = room.getViewport().getViewPosition();
    // The mouse's share of the old room is applied to the new one, again with size minus one. For
    // x, 300 / 626 * 1253 is 600.48, and taking off the mouse's 300 gives a scroll position of
    // 300. For y, 100 / 313 * 626 is 200, which gives 100.
    EXPECT_EQ (position, juce::Point<int> (juce::roundToInt (1253.0f * (300.0f / 626.0f) - 300.0f),
                                           juce::roundToInt (626.0f * (100.0f / 313.0f) - 100.0f)));
    // The same room point, at the new size, sits where the mouse is in the view.
    EXPECT_NEAR (300.0f / 626.0f * 1253.0f - (float)position.x, 300.0f, 1.0f);
    EXPECT_NEAR (100.0f / 313.0f * 626.0f - (float)position.y, 100.0f, 1.0f);
}

TEST_F (RoomView, MissingParametersLeaveTheRoomEmptyOrTheObjectStill)
{
    // No length: nothing to draw, no object placed.
    auto noLength = fullElement();
    noLength.removeProperty ("roomLengthParam", nullptr);
    auto view = build (noLength);
    EXPECT_EQ (view->getRoom().getHeight(), 0);
    EXPECT_EQ (view->getRoom().getObject (Room::mic1).getPixelPosition(), juce::Point<float>());

    // A name no parameter has, and an object without parameters: it stays at 0 and writes nothing.
    auto partial = fullElement();
    partial.setProperty ("mic1XParam", "Nowhere", nullptr);
    partial.removeProperty ("mic1YParam", nullptr);
    view = build (partial);
    auto& room = view->getRoom();
    auto& mic = room.getObject (Room::mic1);
    EXPECT_EQ (mic.getX(), 0.0f);
    EXPECT_EQ (mic.getY(), 0.0f);
    // The unknown name and the removed property each bind nothing, so of the three parameters only
    // the angle is left.
    EXPECT_EQ (mic.getNumParameters(), 1) << "only the angle";
    const auto yBefore = parameters["Mic 1 Y"].getValue();
    Mouse mouse (room);
    mouse.down (mic.getPixelPosition());
    mouse.drag (mic.getPixelPosition() + juce::Point<float> (10, -10));
    mouse.up (mic.getPixelPosition());
    // The element no longer names this parameter, so the drag must leave it as it was.
    EXPECT_EQ (parameters["Mic 1 Y"].getValue(), yBefore);

    // A room one pixel wide writes 0 for x; nothing that is not a number reaches a parameter.
    parameters["Room Width"].setValue (0.2f, false);
    parameters["Room Length"].setValue (5.0f, false);
    // Assigning the new view deletes the old one together with its room and objects, so the
    // references taken above end here and new ones are taken below.
    view = build (fullElement());
    auto& narrow = view->getRoom();
    // The width comes from 392 * 0.2 / 100 = 0.78, rounded to one pixel. That makes the divisor
    // for x zero, and the drag to the right below would expose a division by it.
    ASSERT_EQ (narrow.getWidth(), 1);
    auto& first = narrow.getObject (Room::mic1);
    Mouse drag (narrow);
    drag.down (first.getPixelPosition());
    drag.drag (first.getPixelPosition() + juce::Point<float> (30, 3));
    drag.up (first.getPixelPosition());
    EXPECT_EQ (parameters["Mic 1 X"].getValue(), 0.0f);
    EXPECT_TRUE (std::isfinite (parameters["Mic 1 Y"].getValue()));
}

TEST_F (RoomView, DrawnRoomWithItsObjects)
{
    parameters["Room Width"].setValue (40.0f, false);
    parameters["Room Length"].setValue (25.0f, false);
    const float positions[][3] = {{12, 6, 60}, {28, 6, 120}, {15, 20, -60}, {25, 20, -120}};
    const char* names[] = {"Mic 1", "Mic 2", "Speaker 1", "Speaker 2"};
    for (int i = 0; i < 4; ++i)
    {
        parameters[(juce::String (names[i]) + " X").toRawUTF8()].setValue (positions[i][0], false);
        parameters[(juce::String (names[i]) + " Y").toRawUTF8()].setValue (positions[i][1], false);
        parameters[(juce::String (names[i]) + " Angle").toRawUTF8()].setValue (positions[i][2], false);
    }

    auto e = fullElement (420, 240);
    e.setProperty ("spk1Col", "ffd03a2a", nullptr);
    auto view = build (e);
    DefaultLookAndFeel lookAndFeel;
    view->setLookAndFeel (&lookAndFeel);
    auto& room = view->getRoom();
    // One upward turn of the wheel brings the zoom to 2, so the room is drawn at twice its basic
    // size.
    wheel (room, {10, 10}, 0, 1, juce::Time::getCurrentTime());
    ASSERT_FLOAT_EQ (room.getZoom(), 2.0f);
    // With the view at its origin, room pixels and image pixels are the same, so object positions
    // can be used directly to sample the image.
    room.getViewport().setViewPosition (0, 0);

    const auto image = render (*view);
    saveSnapshot (image, "room-visualizer.png");

    EXPECT_EQ (room.getObject (Room::speaker1).getColour(), juce::Colour (0xffd03a2a));
    for (int i = 0; i < 4; ++i)
    {
        // The dot's centre, allowing for the edge smoothing of a dot off the pixel grid.
        const auto p = room.getObject (i).getPixelPosition().toInt();
        const auto drawn = image.getPixelAt (p.x, p.y), wanted = room.getObject (i).getColour();
        // Adds up the differences of the three colour channels and accepts up to 6 in total.
        EXPECT_LE (std::abs (drawn.getRed() - wanted.getRed()) +
                       std::abs (drawn.getGreen() - wanted.getGreen()) +
                       std::abs (drawn.getBlue() - wanted.getBlue()),
                   6)
            << names[i] << " at " << p.toString();
    }
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::white) << "the room";
    // The look and feel is declared after the view and so is destroyed first; the view has to let
    // go of it before the scope ends.
    view->setLookAndFeel (nullptr);
}
