#pragma once

#include "widgets/base/BaseGFXController.h"
#include "widgets/base/MousePressGate.h"

/** The skin element "Rocker": a two-halved button, "less" and "more". A press on a half shows
    it pressed and sends the action bound to that half (with Command (Ctrl on Linux) held, the
    half's command action; no fallback), the release returns to neutral. Vertical rockers have
    "more" on top, horizontal ones on the right. Dragged outside itself it shows neutral.

    Drawn from a three-frame strip (0 "less" pressed, 1 neutral, 2 "more" pressed) or, without
    one, as two grey halves. Actions are bound with setAction; an unbound half sends nothing.
    Shift and right-button presses belong to the editor. Message thread only.

    Element: "type" ("vertical" (default) or "horizontal"), child "gfx" ("resource",
    "framesNum" 3), "w", "h" without an image, "x", "y"; "links" binds a parameter.
*/
class GFXRocker : public BaseGFXController, public juce::Component
{
public:
    enum Orientation
    {
        vertical = 0,
        horizontal = 1
    };

    enum State
    {
        lessPressed = 0,
        neutral = 1,
        morePressed = 2
    };

    explicit GFXRocker (const juce::String& name);

    /** "onLessClick", "onMoreClick", "onLessClickWithCtrl", "onMoreClickWithCtrl". */
    void setAction (const juce::String& eventName, int actionId) override;
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;

    int getOrientation() const noexcept { return orientation; }
    int getState() const noexcept { return state; }
    bool isShowingNeutralWhileDragged() const noexcept { return dragFlag; }

    /** The half a press at a point selects, for a rocker of the given size and orientation. */
    static State halfAt (juce::Point<int> p, int width, int height, int orientation) noexcept;

    void sizeChanged() override;
    void positionChanged() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int orientation = vertical;
    int lessAction = -1, moreAction = -1, lessCommandAction = -1, moreCommandAction = -1;
    int state = neutral;
    bool dragFlag = false;
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GFXRocker)
};
