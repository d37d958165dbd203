#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Decides at each press whether a widget takes the mouse gesture, and keeps that decision until
    the release.

    Shift with the left button and the right button belong to the editor (reset, MIDI learn), so
    the widgets that write parameters leave such a press alone. A press they took gets its drags
    and its release whatever the modifiers are by then, so a gesture opened at the press is always
    closed; a press they left alone has its drags and release left alone too.

    Usage in a widget: mouseDown: if (gate.press (e)) Base::mouseDown (e); mouseDrag: if
    (gate.isTaken()) Base::mouseDrag (e); mouseUp: if (gate.release()) Base::mouseUp (e).
    Message thread.
*/
class MousePressGate
{
public:
    /** Shift held or the right button: a gesture for the editor, not for the widget. */
    static bool isEditorGesture (const juce::MouseEvent& e) noexcept
    {
        return e.mods.isShiftDown() || e.mods.isRightButtonDown();
    }

    /** At mouse down: whether the widget takes this press. */
    bool press (const juce::MouseEvent& e) noexcept
    {
        taken = !isEditorGesture (e);
        return taken;
    }

    /** Between press and release: whether the press was taken. */
    bool isTaken() const noexcept { return taken; }

    /** At mouse up: whether the press was taken; the gate is closed afterwards. */
    bool release() noexcept
    {
        const auto wasTaken = taken;
        taken = false;
        return wasTaken;
    }

private:
    bool taken = false;
};
