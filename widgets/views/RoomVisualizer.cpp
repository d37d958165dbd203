/*
 * Shows a room from above, with two microphones and two speakers as dots that can be dragged,
 * inside a viewport that scrolls and zooms. Parameter changes set coordinates in room units, which
 * are turned into pixels and painted. A drag moves only the pixel position; releasing the mouse
 * converts it back to units and writes the parameters. Whatever changes the room's size, be it a
 * parameter, the zoom or the component's own size, goes through updateRoomSize, which also places
 * the dots again.
 */
#include "widgets/views/RoomVisualizer.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/ParameterManager.h"

#include <cmath>
#include <iterator>

namespace
{
// Far beyond any zoom of any screen, and well inside int and float precision.
constexpr float maxRoomPixels = 1 << 24;

// Needed before a clamp, since a NaN fails both comparisons of jlimit and would come out
// unchanged.
float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

// An infinite length becomes 0, not the maximum, because the filter runs before the clamp.
int pixels (float v) noexcept
{
    return juce::roundToInt (juce::jlimit (0.0f, maxRoomPixels, finiteOrZero (v)));
}

// Two decimals of a coordinate; 0 whenever the figures cannot give a finite one.
float twoDecimals (double v) noexcept
{
    const auto rounded = std::round (100.0 * v) / 100.0;
    // The limit keeps the cast within float's range, which ends near 3.4e38.
    return std::isfinite (rounded) && std::abs (rounded) < 1.0e30 ? (float)rounded : 0.0f;
}

// The prefix starts the names of the object's attributes: "mic1" gives "mic1XParam", "mic1YParam"
// and "mic1AngleParam".
struct ObjectSetup
{
    const char* name;
    const char* prefix;
    bool speaker;
    int justification;
};

// The order is shared with defaultColours and with colourNames in the constructor, which are
// matched by index; reorder all three together.
const ObjectSetup objectSetups[] = {
    {"M1", "mic1", false, juce::Justification::topRight},
    {"M2", "mic2", false, juce::Justification::topLeft},
    {"S1", "spk1", true, juce::Justification::bottomRight},
    {"S2", "spk2", true, juce::Justification::bottomLeft},
};

const juce::Colour defaultColours[] = {juce::Colour (0xff008000), juce::Colour (0xff008000).brighter (0.4f),
                                       juce::Colour (0xffff0000), juce::Colour (0xffff0000).brighter (0.4f)};

// Null means the value is not bound: bind and bindSize skip it, and writeParameters leaves it out.
Parameter* findParameter (Skin& skin, const juce::ValueTree& element, const juce::String& attribute)
{
    auto* manager = skin.getParameterManager();
    if (manager == nullptr || !element.hasProperty (attribute))
        return nullptr;
    return manager->getParameterByName (SkinElements::getText (element, attribute));
}
} // namespace

//==============================================================================
RoomVisualizer::Room::Object::Object (Room& r, const juce::String& n, bool isSpeaker, int labelJustification)
    : room (r)
    , name (n)
    , speaker (isSpeaker)
    , justification (labelJustification)
{
    // A speaker's angle is stored turned by half a circle, so that at parameter value 0 it points
    // left while a microphone points right.
    angle = speaker ? 180.0f : 0.0f;
}

void RoomVisualizer::Room::Object::bind (Parameter* xp, Parameter* yp, Parameter* ap)
{
    // The fields are set before the parameters are added, because parameterChanged tells its
    // values apart by comparing with them.
    xParameter = xp;
    yParameter = yp;
    angleParameter = ap;

    for (auto* p : {xp, yp, ap})
        if (p != nullptr)
            addParameter (p);
}

void RoomVisualizer::Room::Object::parameterChanged (Parameter* p)
{
    // One parameter may serve several of the object's values.
    if (p == xParameter || p == yParameter)
    {
        if (p == xParameter)
            x = finiteOrZero (p->getValue());
        if (p == yParameter)
            y = finiteOrZero (p->getValue());
        updatePosition();
    }

    if (p == angleParameter)
    {
        angle = finiteOrZero (p->getValue()) + (speaker ? 180.0f : 0.0f);
        // Turning leaves the dot in place, so a repaint is enough and no position is computed.
        room.repaint();
    }
}

void RoomVisualizer::Room::Object::updatePosition()
{
    setPixelPosition (
        toPixels (x, y, room.getRoomWidth(), room.getRoomLength(), room.getWidth(), room.getHeight()));
}

void RoomVisualizer::Room::Object::setPixelPosition (juce::Point<float> p)
{
    const auto w = room.getWidth(), h = room.getHeight();
    // Without an area there is no valid pixel, and the upper limit w - 1 would be negative; the
    // last position is kept until the room has a size.
    if (w <= 0 || h <= 0)
        return;

    // A negative or undefined coordinate becomes 0.
    const auto clamped = juce::Point<float> (juce::jlimit (0.0f, (float)(w - 1), finiteOrZero (p.x)),
                                             juce::jlimit (0.0f, (float)(h - 1), finiteOrZero (p.y)));
    if (clamped == pixel)
        return;

    pixel = clamped;
    room.repaint();
}

bool RoomVisualizer::Room::Object::contains (juce::Point<float> p) const noexcept
{
    // The same 10 by 10 square the dot is drawn in, so a press in its corners, just outside the
    // circle, also counts.
    return juce::Rectangle<float> (pixel.x - 5.0f, pixel.y - 5.0f, 10.0f, 10.0f).contains (p);
}

void RoomVisualizer::Room::Object::writeParameters()
{
    // Works from the clamped pixel, so the values written lie inside the room, rounded to two
    // decimals.
    const auto units =
        toUnits (pixel, room.getRoomWidth(), room.getRoomLength(), room.getWidth(), room.getHeight());

    if (xParameter != nullptr)
        setParameterValue (units.x, xParameter);
    if (yParameter != nullptr)
        setParameterValue (units.y, yParameter);
}

juce::String RoomVisualizer::Room::Object::getLabelText() const
{
    // Takes the speaker's half turn off again, so the label shows the parameter's own figure: 30
    // is stored as 210 and shown as 30.
    const auto shownAngle = speaker ? angle - 180.0f : angle;
    return name + "\n" + juce::String (x, 2) + juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) +
           juce::String (y, 2) + "\n" + juce::String (shownAngle) +
           juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

void RoomVisualizer::Room::Object::paint (juce::Graphics& g, const juce::Font& labelFont) const
{
    g.setColour (colour);
    g.fillEllipse (pixel.x - 5.0f, pixel.y - 5.0f, 10.0f, 10.0f);

    const auto a = angle * 3.1415927f / 180.0f;
    const auto d = room.getDiagonal();
    // The sine is subtracted because y grows downwards on screen, so 90 degrees points up. A line
    // as long as the room's diagonal reaches the edge from any position.
    g.drawLine (pixel.x, pixel.y, pixel.x + std::cos (a) * d, pixel.y - std::sin (a) * d, 1.0f);

    const auto lines = juce::StringArray::fromLines (getLabelText());
    const auto coordinatesWidth = juce::roundToInt (std::ceil (labelFont.getStringWidthFloat (lines[1])));
    const auto px = juce::roundToInt (pixel.x), py = juce::roundToInt (pixel.y);
    const auto left = (justification & juce::Justification::left) != 0;
    // Leaves 10 pixels between the dot's centre and the text: with px 100 and a width of 60, the
    // label starts at 110 on the right or at 30 on the left.
    const auto startX = left ? px + 10 : px - coordinatesWidth - 10;
    // The microphones' labels stand above their dots, the speakers' below.
    const auto baseline = py + 5 - (speaker ? 0 : (int)(3.0f * labelFont.getHeight()));

    g.setFont (labelFont);
    g.drawMultiLineText (getLabelText(), startX, baseline, coordinatesWidth,
                         juce::Justification (justification));
}

//==============================================================================
RoomVisualizer::Room::Room()
{
    font = fonts->toEmbedded (juce::Font());

    // The objects are not child components; the room paints them and finds them under the mouse
    // itself.
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i] = std::make_unique<Object> (*this, objectSetups[i].name, objectSetups[i].speaker,
                                               objectSetups[i].justification);

    // The false says that the viewport does not own the room and must not delete it.
    viewport.setViewedComponent (this, false);
    viewport.setScrollBarsShown (true, true);
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
}

RoomVisualizer::Room::~Room()
{
    viewport.setViewedComponent (nullptr, false);
}

void RoomVisualizer::Room::bindSize (Parameter* w, Parameter* l)
{
    widthParameter = w;
    lengthParameter = l;
    for (auto* p : {w, l})
        if (p != nullptr)
            addParameter (p);
}

void RoomVisualizer::Room::parameterChanged (Parameter* p)
{
    // Two separate tests, since one parameter may drive both width and length.
    if (p == widthParameter)
        roomWidth = finiteOrZero (p->getValue());
    if (p == lengthParameter)
        roomLength = finiteOrZero (p->getValue());
    updateRoomSize();
}

juce::Rectangle<int> RoomVisualizer::Room::computeBounds (int size, float z, float w, float l)
{
    // At zoom 1 the view size stands for 100 units: with size 800, a room of 50 by 40 becomes 400
    // by 320 pixels.
    const auto scale = (float)size / 100.0f;
    return {0, 0, pixels (z * scale * w), pixels (z * scale * l)};
}

// Units run from 0 to w and l, pixels from 0 to pw - 1 and ph - 1, with y counted from the bottom.
// In a 10 by 8 room of 401 by 321 pixels, (2.5, 2) lands on (100, 240). A zero w or l gives an
// infinite or undefined result, which setPixelPosition turns into 0.
juce::Point<float> RoomVisualizer::Room::toPixels (float x, float y, float w, float l, int pw, int ph)
{
    return {(float)(pw - 1) * x / w, (1.0f - y / l) * (float)(ph - 1)};
}

// The inverse of toPixels: pixel (100, 240) in that 401 by 321 room gives back (2.5, 2).
juce::Point<float> RoomVisualizer::Room::toUnits (juce::Point<float> p, float w, float l, int pw, int ph)
{
    // A room one pixel (or less) long on an axis has no position along it.
    const auto x = pw > 1 ? twoDecimals ((double)p.x / (double)(pw - 1) * (double)w) : 0.0f;
    const auto y = ph > 1 ? twoDecimals ((1.0 - (double)p.y / (double)(ph - 1)) * (double)l) : 0.0f;
    return {x, y};
}

void RoomVisualizer::Room::setViewSize (int newViewSize)
{
    if (newViewSize == viewSize)
        return;
    viewSize = newViewSize;
    updateRoomSize();
}

void RoomVisualizer::Room::updateRoomSize()
{
    // The room's position inside the viewport is the scroll position: only its size changes.
    setSize (computeBounds (viewSize, zoom, roomWidth, roomLength).getWidth(),
             computeBounds (viewSize, zoom, roomWidth, roomLength).getHeight());
    // Needed even when the pixel size stays the same, because the positions also depend on the
    // room's size in units.
    for (auto& object : objects)
        object->updatePosition();
    repaint();
}

void RoomVisualizer::Room::resized()
{
    // Multiplied as floats, since the square of a large side would overflow an int.
    diagonal = std::sqrt ((float)getWidth() * (float)getWidth() + (float)getHeight() * (float)getHeight());
    // setSize in updateRoomSize leads back here. The nested call asks for the size already set,
    // for which JUCE does not call resized, so the recursion ends.
    updateRoomSize();
}

// Keeps the spot under the mouse in place; mouse is in the room's coordinates, not the viewport's.
// If the room grows from 401 to 801 pixels with the mouse at 200 and the view at 100, the fraction
// is 0.5, the mouse is 100 into the view, and the new view position is 800 * 0.5 - 100 = 300.
void RoomVisualizer::Room::setZoom (float newZoom, juce::Point<float> mouse)
{
    if (newZoom == zoom)
        return;

    const auto fraction = [] (float m, int size)
    { return size > 1 ? juce::jlimit (0.0f, 1.0f, finiteOrZero (m / (float)(size - 1))) : 0.0f; };
    // Both figures must be taken before updateRoomSize, which changes the size they are measured
    // against.
    const auto fx = fraction (mouse.x, getWidth()), fy = fraction (mouse.y, getHeight());
    const auto inView = mouse - viewport.getViewPosition().toFloat();

    zoom = newZoom;
    updateRoomSize();

    viewport.setViewPosition (juce::roundToInt ((float)(getWidth() - 1) * fx - inView.x),
                              juce::roundToInt ((float)(getHeight() - 1) * fy - inView.y));
}

void RoomVisualizer::Room::zoomIn (juce::Point<float> mouse)
{
    // Takes the first level above the current zoom, which is the next step only while zoomLevels
    // is in ascending order. At the highest level nothing happens.
    for (auto level : zoomLevels)
        if (level > zoom)
            return setZoom (level, mouse);
}

void RoomVisualizer::Room::zoomOut (juce::Point<float> mouse)
{
    // Searched from the end, so the first smaller level found is the nearest one below.
    for (auto it = zoomLevels.rbegin(); it != zoomLevels.rend(); ++it)
        if (*it < zoom)
            return setZoom (*it, mouse);
}

RoomVisualizer::Room::Object* RoomVisualizer::Room::findObjectAt (juce::Point<float> p) const noexcept
{
    // Where dots overlap, the first in the array is taken.
    for (const auto& object : objects)
        if (object->contains (p))
            return object.get();
    return nullptr;
}

//==============================================================================
void RoomVisualizer::Room::mouseMove (const juce::MouseEvent& e)
{
    // During a drag, hovered is the object being moved and must not switch to another one the
    // mouse passes.
    if (dragging)
        return;
    hovered = findObjectAt (e.position);
    updateMouseCursor();
}

void RoomVisualizer::Room::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    updateMouseCursor();
}

void RoomVisualizer::Room::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    updateMouseCursor();
}

juce::MouseCursor RoomVisualizer::Room::getMouseCursor()
{
    if (!mouseOver)
        return juce::MouseCursor::NormalCursor;
    return hovered != nullptr ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::DraggingHandCursor;
}

void RoomVisualizer::Room::mouseDown (const juce::MouseEvent& e)
{
    // A press the gate turns down leaves the drag state as it is.
    if (!gate.press (e))
        return;

    // The press itself decides which object it takes, whether or not a move preceded it.
    hovered = findObjectAt (e.position);
    dragging = true;
    dragStartMouse = e.position;

    if (hovered != nullptr)
    {
        dragStartObject = hovered->getPixelPosition();
        // Otherwise the viewport would scroll the room during the same drag that moves the object.
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    }
    else
    {
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    }
}

void RoomVisualizer::Room::mouseDrag (const juce::MouseEvent& e)
{
    // Adds the whole distance since the press to the starting position. Summing single steps would
    // lose those clamped at the walls, and the dot would no longer follow the mouse on its way
    // back.
    if (gate.isTaken() && dragging && hovered != nullptr)
        hovered->setPixelPosition (dragStartObject + (e.position - dragStartMouse));
}

void RoomVisualizer::Room::mouseUp (const juce::MouseEvent&)
{
    if (!gate.release())
        return;

    dragging = false;
    // The parameters are written once per drag, on release, not for each movement.
    if (hovered != nullptr)
        hovered->writeParameters();
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
}

void RoomVisualizer::Room::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel events with the same time stamp count as one, so they change the zoom by a single
    // level. The wheel is not passed on, so it zooms instead of scrolling.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    if (wheel.deltaY > 0.0f)
        zoomIn (e.position);
    else
        zoomOut (e.position);
}

void RoomVisualizer::Room::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    for (const auto& object : objects)
        object->paint (g, font);
}

//==============================================================================
RoomVisualizer::RoomVisualizer (const juce::ValueTree& element, Skin& skin)
    : juce::Component (SkinElements::getText (element, "name"))
{
    for (size_t i = 0; i < std::size (objectSetups); ++i)
    {
        const juce::String prefix (objectSetups[i].prefix);
        auto& object = room.getObject ((int)i);
        object.bind (findParameter (skin, element, prefix + "XParam"),
                     findParameter (skin, element, prefix + "YParam"),
                     findParameter (skin, element, prefix + "AngleParam"));
    }

    room.bindSize (findParameter (skin, element, "roomWidthParam"),
                   findParameter (skin, element, "roomLengthParam"));

    const char* const colourNames[] = {"mic1Col", "mic2Col", "spk1Col", "spk2Col"};
    for (int i = 0; i < Room::numObjects; ++i)
        room.getObject (i).setColour (SkinElements::getColour (element, colourNames[i], defaultColours[i]));

    addAndMakeVisible (room.getViewport());
    // Comes last because setting the bounds leads to resized, which sizes the viewport and the
    // room and so places the objects bound above.
    setBounds (SkinElements::getBounds (element));
}

RoomVisualizer::~RoomVisualizer() = default;

void RoomVisualizer::resized()
{
    auto& viewport = room.getViewport();
    viewport.setBounds (getLocalBounds());
    // The longer side, less a scroll bar, shows 100 units at zoom 1: a 600 by 400 component with
    // bars of 8 pixels gives 592. A component without a size yields a negative figure, which
    // pixels turns into an empty room.
    room.setViewSize (juce::jmax (getWidth(), getHeight()) - viewport.getScrollBarThickness());
}
