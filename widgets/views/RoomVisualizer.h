#pragma once

#include "lookandfeel/EmbeddedFonts.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"

#include <array>

class Skin;

/** The skin element "RoomVisualizer": a zoomable, scrollable top view of a rectangular room
    whose width and length are parameters, with two microphones ("M1", "M2") and two speakers
    ("S1", "S2") in it. Each object is drawn as a dot with a line in its direction across the room
    and a label of its name, position and angle; dragging an object moves it, and the release
    writes its x and y parameters (with notification, without a change gesture). The wheel zooms
    by powers of two from 1 to 512, keeping the point under the mouse in place; dragging the empty
    room scrolls it.

    At zoom 1 the larger side of the view spans 100 parameter units. Every parameter is named by
    the skin and may be missing: a room without both sizes stays empty, an object without a
    parameter keeps 0 for it and never writes it. Shift and right-button presses belong to the
    editor and move nothing. Message thread only.

    Element attributes: "name", "x", "y", "w", "h", "roomWidthParam", "roomLengthParam",
    "mic1XParam", "mic1YParam", "mic1AngleParam" (and mic2, spk1, spk2 likewise), "mic1Col",
    "mic2Col", "spk1Col", "spk2Col".
*/
class RoomVisualizer : public juce::Component
{
public:
    class Room : public juce::Component, public ParameterController
    {
    public:
        /** One microphone or speaker: position in room units, drawn angle, colour. */
        class Object : public ParameterController
        {
        public:
            Object (Room& room, const juce::String& name, bool isSpeaker, int labelJustification);

            /** Binds the parameters that are not null, in the order x, y, angle. */
            void bind (Parameter* xParameter, Parameter* yParameter, Parameter* angleParameter);

            void parameterChanged (Parameter* parameter) override;

            /** The pixel position of the object's values in the room's current size. */
            void updatePosition();
            /** Clamped into the room; nothing while the room has no pixels. */
            void setPixelPosition (juce::Point<float> position);
            juce::Point<float> getPixelPosition() const noexcept { return pixel; }

            /** The square of 10 pixels around the dot (right and bottom edges excluded). */
            bool contains (juce::Point<float> p) const noexcept;

            /** Writes x and y (to two decimals) from the pixel position. */
            void writeParameters();

            void paint (juce::Graphics& g, const juce::Font& labelFont) const;
            /** "M1", the coordinates with two decimals joined by a multiplication sign, the angle
                in degrees, on three lines. */
            juce::String getLabelText() const;

            const juce::String& getName() const noexcept { return name; }
            bool isSpeaker() const noexcept { return speaker; }
            float getX() const noexcept { return x; }
            float getY() const noexcept { return y; }
            /** The angle the line is drawn at: the parameter's, plus 180 for a speaker. */
            float getDrawnAngle() const noexcept { return angle; }
            juce::Colour getColour() const noexcept { return colour; }
            void setColour (juce::Colour c) noexcept { colour = c; }

        private:
            Room& room;
            juce::String name;
            juce::Point<float> pixel;
            float x = 0.0f, y = 0.0f, angle = 0.0f;
            bool speaker;
            int justification;
            juce::Colour colour;
            Parameter* xParameter = nullptr;
            Parameter* yParameter = nullptr;
            Parameter* angleParameter = nullptr;

            JUCE_DECLARE_NON_COPYABLE (Object)
        };

        enum ObjectIndex
        {
            mic1,
            mic2,
            speaker1,
            speaker2,
            numObjects
        };

        Room();
        ~Room() override;

        /** Binds the room's width and length parameters (either may be null). */
        void bindSize (Parameter* widthParameter, Parameter* lengthParameter);

        void setViewSize (int newViewSize);
        int getViewSize() const noexcept { return viewSize; }
        /** The room's bounds from the view size, zoom and room size; the objects follow. */
        void updateRoomSize();

        float getZoom() const noexcept { return zoom; }
        /** Changes the zoom keeping the room point at mouse (room pixels) under the mouse. */
        void setZoom (float newZoom, juce::Point<float> mouse);
        /** The next level above / below the current zoom; the ends stay. */
        void zoomIn (juce::Point<float> mouse);
        void zoomOut (juce::Point<float> mouse);

        float getRoomWidth() const noexcept { return roomWidth; }
        float getRoomLength() const noexcept { return roomLength; }
        float getDiagonal() const noexcept { return diagonal; }

        Object& getObject (int index) noexcept { return *objects[(size_t)index]; }
        /** The first object, in the order M1, M2, S1, S2, whose square holds the point. */
        Object* findObjectAt (juce::Point<float> p) const noexcept;
        Object* getHoveredObject() const noexcept { return hovered; }
        bool isDragging() const noexcept { return dragging; }

        juce::Viewport& getViewport() noexcept { return viewport; }

        /** The room's pixel size for a view size, zoom and room size in units. */
        static juce::Rectangle<int> computeBounds (int viewSize, float zoom, float roomWidth,
                                                   float roomLength);
        /** Room units to pixels in a room of w x h pixels: x to the right, y up from the bottom. */
        static juce::Point<float> toPixels (float x, float y, float roomWidth, float roomLength, int w,
                                            int h);
        /** Pixels back to room units, each to two decimals; 0 on an axis 1 pixel or less long. */
        static juce::Point<float> toUnits (juce::Point<float> pixel, float roomWidth, float roomLength, int w,
                                           int h);

        static constexpr std::array<float, 10> zoomLevels{1, 2, 4, 8, 16, 32, 64, 128, 256, 512};

        void parameterChanged (Parameter* parameter) override;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::SharedResourcePointer<EmbeddedFonts> fonts;
        juce::Viewport viewport;
        Parameter* widthParameter = nullptr;
        Parameter* lengthParameter = nullptr;
        std::array<std::unique_ptr<Object>, numObjects> objects;
        juce::Font font;
        int viewSize = 0;
        float zoom = 1.0f;
        float roomWidth = 0.0f, roomLength = 0.0f;
        float diagonal = 0.0f;
        bool mouseOver = false;
        juce::Point<float> dragStartMouse, dragStartObject;
        bool dragging = false;
        Object* hovered = nullptr;
        juce::Time lastWheelTime;
        MousePressGate gate;

        JUCE_DECLARE_NON_COPYABLE (Room)
    };

    RoomVisualizer (const juce::ValueTree& element, Skin& skin);
    ~RoomVisualizer() override;

    Room& getRoom() noexcept { return room; }

    void resized() override;

private:
    Room room;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomVisualizer)
};
