// The library's own display connection and X11 functions: the window tree is read on the
// connection that made the editor's window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowRoom.h"

namespace
{
#if JUCE_LINUX
// The top-level window around a window (the root's child that holds it: the window manager's
// frame, or the host's window itself), in physical pixels of the screen.
juce::Rectangle<int> topLevelAround (::Window window)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* d = system != nullptr ? system->getDisplay() : nullptr;

    if (d == nullptr || window == 0)
        return {};

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    for (int depth = 0; depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (x->xQueryTree (d, window, &root, &parent, &children, &count) == 0)
            return {};

        if (children != nullptr)
            x->xFree (children);

        if (parent == 0 || parent == root)
        {
            ::Window unused = 0;
            int left = 0, top = 0;
            unsigned int width = 0, height = 0, border = 0, bits = 0;

            if (x->xGetGeometry (d, window, &unused, &left, &top, &width, &height, &border, &bits) == 0)
                return {};

            return {left, top, (int)(width + 2 * border), (int)(height + 2 * border)};
        }

        window = parent;
    }

    return {};
}
#endif

const juce::Displays::Display* displayOf (const juce::Rectangle<int>& onScreen)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    return onScreen.isEmpty() ? displays.getPrimaryDisplay() : displays.getDisplayForRect (onScreen);
}
} // namespace

WindowRoom WindowRoom::of (juce::Component& editor)
{
    WindowRoom room;

    if (editor.isShowing())
        room.editor = editor.getScreenBounds();

    const auto* shownOn = displayOf (room.editor);

    if (shownOn == nullptr)
        return room;

    room.display = shownOn->userArea;

#if JUCE_LINUX
    if (auto* peer = room.editor.isEmpty() ? nullptr : editor.getPeer())
    {
        const auto physical = topLevelAround ((::Window) (juce::pointer_sized_uint)peer->getNativeHandle());
        const auto window = juce::Desktop::getInstance().getDisplays().physicalToLogical (physical, shownOn);

        // A window that holds the editor; anything else is a tree this cannot read.
        if (!physical.isEmpty() && window.contains (room.editor))
            room.frame = {room.editor.getY() - window.getY(), room.editor.getX() - window.getX(),
                          window.getBottom() - room.editor.getBottom(),
                          window.getRight() - room.editor.getRight()};
    }
#endif

    return room;
}

bool WindowRoom::fits (int screenWidth, int screenHeight) const noexcept
{
    if (!isKnown())
        return true;

    return screenWidth + frame.getLeftAndRight() <= display.getWidth() &&
           screenHeight + frame.getTopAndBottom() <= display.getHeight();
}

int WindowRoom::roomBelow() const noexcept
{
    if (!isKnown() || editor.isEmpty())
        return std::numeric_limits<int>::max() / 2;

    return display.getBottom() - frame.getBottom() - editor.getBottom();
}
