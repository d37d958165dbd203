// The library's own display connection and X11 functions: the event must reach the server after
// the library's own requests for the window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EmbeddedSize.h"

EmbeddedSize::EmbeddedSize (juce::Component& editorToWatch, bool isEmbedded)
    : editor (editorToWatch)
    , embedded (isEmbedded)
{
}

bool EmbeddedSize::tick()
{
    if (ticksLeft <= 0)
        return false;
    --ticksLeft;
    if (--ticksToNextCheck > 0)
        return false;
    interval = juce::jmin (interval * 2, longestInterval);
    ticksToNextCheck = interval;

#if JUCE_LINUX
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = (::Window) (juce::pointer_sized_uint)peer->getNativeHandle();
    if (display == nullptr || window == 0)
        return false;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        x->xFree (children);

    XWindowAttributes own{}, outer{};
    if (parent == 0 || parent == root || x->xGetWindowAttributes (display, window, &own) == 0 ||
        x->xGetWindowAttributes (display, parent, &outer) == 0)
    {
        ticksLeft = 0;
        return false;
    }

    if (outer.width >= own.width && outer.height >= own.height)
    {
        ticksLeft = 0;
        return false;
    }

    // What the server sends for a resize, to whoever selected the window's structure events.
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = own.x;
    event.xconfigure.y = own.y;
    event.xconfigure.width = own.width;
    event.xconfigure.height = own.height;
    event.xconfigure.border_width = own.border_width;
    event.xconfigure.above = None;
    event.xconfigure.override_redirect = own.override_redirect;
    x->xSendEvent (display, window, False, StructureNotifyMask, &event);
    // The same as the parent's watchers get it. It also wakes a host whose library read the
    // window's creation off the connection during a round trip and waits for more input before
    // it handles it (JUCE's), so that it starts watching the window.
    event.xconfigure.event = parent;
    x->xSendEvent (display, parent, False, SubstructureNotifyMask, &event);

    x->xSync (display, False);
    return true;
#else
    ticksLeft = 0;
    return false;
#endif
}
