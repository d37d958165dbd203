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

// The window the window manager manages for the window given (the highest ancestor it marked
// with WM_STATE), else the root's child that holds it, when there is no window manager.
::Window clientTopLevel (::Display* d, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto wmState = x->xInternAtom (d, "WM_STATE", True);
    ::Window managed = 0;

    for (int depth = 0; depth < 64; ++depth)
    {
        if (wmState != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;

            if (x->xGetWindowProperty (d, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                       &count, &after, &data) == Success &&
                type != None)
                managed = window;

            if (data != nullptr)
                x->xFree (data);
        }

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;

        if (x->xQueryTree (d, window, &root, &parent, &children, &n) == 0)
            return 0;

        if (children != nullptr)
            x->xFree (children);

        if (parent == 0 || parent == root)
            return managed != 0 ? managed : window;

        window = parent;
    }

    return 0;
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

int WindowRoom::roomAbove() const noexcept
{
    if (!isKnown() || editor.isEmpty())
        return 0;

    return juce::jmax (0, editor.getY() - frame.getTop() - display.getY());
}

bool WindowRoom::moveWindowUp (juce::Component& editor, int logicalPixels)
{
#if JUCE_LINUX
    auto* peer = editor.isShowing() ? editor.getPeer() : nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* d = system != nullptr ? system->getDisplay() : nullptr;
    const auto* shownOn = displayOf (editor.getScreenBounds());

    if (peer == nullptr || d == nullptr || shownOn == nullptr || logicalPixels == 0)
        return false;

    const auto own = (::Window) (juce::pointer_sized_uint)peer->getNativeHandle();
    const auto outer = topLevelAround (own);
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto client = clientTopLevel (d, own);

    if (client == 0 || outer.isEmpty())
        return false;

    // A window of this program's own moves through its component, which would put the window
    // back at the place it knows when it next changes size.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* other = juce::ComponentPeer::getPeer (i);
            other != nullptr && (::Window) (juce::pointer_sized_uint)other->getNativeHandle() == client)
        {
            auto& top = other->getComponent();
            top.setTopLeftPosition (top.getPosition() - juce::Point<int> (0, logicalPixels));
            return true;
        }

    // Asked for as the frame's new top-left corner, as a window manager reads a client's move.
    const auto physical = juce::roundToInt ((double)logicalPixels * shownOn->scale);
    auto* x = juce::X11Symbols::getInstance();
    ::Window unused = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, bits = 0;

    if (x->xGetGeometry (d, client, &unused, &left, &top, &width, &height, &border, &bits) == 0)
        return false;

    x->xMoveResizeWindow (d, client, outer.getX(), outer.getY() - physical, width, height);
    x->xFlush (d);
    return true;
#else
    juce::ignoreUnused (editor, logicalPixels);
    return false;
#endif
}

int WindowRoom::roomBelow() const noexcept
{
    if (!isKnown() || editor.isEmpty())
        return std::numeric_limits<int>::max() / 2;

    return display.getBottom() - frame.getBottom() - editor.getBottom();
}
