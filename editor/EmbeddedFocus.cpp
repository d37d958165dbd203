// The library's own display connection and X11 functions: focus and grabs made on another
// connection would reach the editor's windows out of order with the library's requests.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EmbeddedFocus.h"

namespace
{
#if JUCE_LINUX
using juce::X11Symbols;

::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

::Window windowOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint)peer->getNativeHandle() : 0;
}

// Whether the window is w or lies inside it.
bool isInside (::Display* d, ::Window window, ::Window w)
{
    auto* x = X11Symbols::getInstance();
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        if (window == w)
            return true;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (d, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            x->xFree (children);
        if (parent == root)
            return false;
        window = parent;
    }
    return false;
}

::Window currentFocus (::Display* d)
{
    ::Window focused = 0;
    int revert = 0;
    X11Symbols::getInstance()->xGetInputFocus (d, &focused, &revert);
    return focused == PointerRoot ? (::Window)0 : focused;
}
#endif
} // namespace

EmbeddedFocus::EmbeddedFocus (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

void EmbeddedFocus::watchPointer (bool watch)
{
    if (watch == watching)
        return;

    watching = watch;
    if (watch)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
        return;
    }

    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    updatePointerHold();
}

EmbeddedFocus::~EmbeddedFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    closing = true;
    updatePointerHold();
}

bool EmbeddedFocus::isMenuOpen() const
{
    // The library's menus shown inside the editor are modal children that stay on top.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return !closing && modal != nullptr && belongsToEditor (modal) && modal->isAlwaysOnTop();
}

bool EmbeddedFocus::belongsToEditor (const juce::Component* c) const
{
    return c != nullptr && (c == &editor || editor.isParentOf (c));
}

bool EmbeddedFocus::pointerIsOverEditor() const
{
    const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return editor.isShowing() && editor.getScreenBounds().toFloat().contains (at);
}

//==============================================================================
juce::TextEditor* EmbeddedFocus::typingFieldOf (juce::Component* c) const
{
    if (c == nullptr || !belongsToEditor (c))
        return nullptr;

    auto* field = dynamic_cast<juce::TextEditor*> (c);
    if (field == nullptr)
        field = c->findParentComponentOfClass<juce::TextEditor>();

    return field != nullptr && field->isEnabled() && !field->isReadOnly() ? field : nullptr;
}

void EmbeddedFocus::mouseDown (const juce::MouseEvent& e)
{
    if (!belongsToEditor (e.originalComponent))
        return;

    if (auto* field = typingFieldOf (e.originalComponent))
    {
        typingField = field;
        takeBacksLeft = 4;
        takeKeyboard();
        if (!field->hasKeyboardFocus (true))
            field->grabKeyboardFocus();
        return;
    }

    // Anything else of the editor: the keys are the host's again.
    if (typingField != nullptr || previousFocus != 0)
    {
        typingField = nullptr;
        giveKeyboardBack();
    }
}

void EmbeddedFocus::globalFocusChanged (juce::Component* focused)
{
    // A field that takes the focus itself while the user works in the editor (a dialog opened by
    // a click, ready for its name) takes the keyboard as a clicked one does.
    if (auto* opened = typingFieldOf (focused);
        opened != nullptr && opened != typingField.getComponent() && pointerIsOverEditor())
    {
        typingField = opened;
        takeBacksLeft = 4;
        takeKeyboard();
        return;
    }

    auto* field = typingField.getComponent();

    if (field == nullptr || !field->isShowing())
    {
        typingField = nullptr;
        if (previousFocus != 0 && !belongsToEditor (focused))
            giveKeyboardBack();
        return;
    }

    if (focused == field || field->isParentOf (focused))
        return;

    // Moved away without a click of the user's on the editor: by the host or the window manager
    // answering the click that chose the field, or by the library's own focus restore.
    if (takeBacksLeft > 0 && pointerIsOverEditor() && (focused == nullptr || belongsToEditor (focused)))
    {
        --takeBacksLeft;
        takeKeyboard();
        field->grabKeyboardFocus();
        return;
    }

    typingField = nullptr;
    if (!belongsToEditor (focused))
        giveKeyboardBack();
}

void EmbeddedFocus::rememberHostFocus()
{
#if JUCE_LINUX
    const auto window = windowOf (editor);
    auto* d = display();
    if (window == 0 || d == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto focused = currentFocus (d);
    if (focused != 0 && !isInside (d, focused, window))
        hostFocus = focused;
#endif
}

void EmbeddedFocus::takeKeyboard()
{
#if JUCE_LINUX
    const auto window = windowOf (editor);
    auto* d = display();
    if (window == 0 || d == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto focused = currentFocus (d);
    if (focused != 0 && isInside (d, focused, window))
    {
        // The library's click took it already.
        if (previousFocus == 0)
            previousFocus = hostFocus;
        return;
    }

    if (previousFocus == 0)
        previousFocus = focused != 0 ? focused : hostFocus;
    X11Symbols::getInstance()->xSetInputFocus (d, window, RevertToParent, CurrentTime);
    X11Symbols::getInstance()->xFlush (d);
#endif
}

void EmbeddedFocus::giveKeyboardBack()
{
#if JUCE_LINUX
    const auto previous = (::Window)previousFocus;
    previousFocus = 0;
    const auto window = windowOf (editor);
    auto* d = display();
    if (previous == 0 || window == 0 || d == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto focused = currentFocus (d);
    if (focused == 0 || !isInside (d, focused, window))
        return;

    // The window may be gone; the library's error handler takes the error.
    X11Symbols::getInstance()->xSetInputFocus (d, previous, RevertToParent, CurrentTime);
    X11Symbols::getInstance()->xFlush (d);
#endif
}

//==============================================================================
void EmbeddedFocus::mouseMove (const juce::MouseEvent&)
{
    updatePointerHold();
}

void EmbeddedFocus::mouseEnter (const juce::MouseEvent& e)
{
    // Before a click: the library takes the display's focus for the window it clicks, so the
    // host's focus window is seen only now.
    if (typingField == nullptr && belongsToEditor (e.originalComponent))
        rememberHostFocus();
    updatePointerHold();
}

void EmbeddedFocus::mouseExit (const juce::MouseEvent&)
{
    updatePointerHold();
}

void EmbeddedFocus::mouseUp (const juce::MouseEvent&)
{
    updatePointerHold();
}

void EmbeddedFocus::updatePointerHold()
{
    // Held only over the editor: a click elsewhere stays the host's.
    const bool hold = isMenuOpen() && pointerIsOverEditor();
    if (hold == pointerHeld)
        return;

#if JUCE_LINUX
    const auto window = windowOf (editor);
    auto* d = display();
    if (window == 0 || d == nullptr)
    {
        pointerHeld = false;
        return;
    }

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = X11Symbols::getInstance();
    if (hold)
    {
        const auto events = (unsigned int)(ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                           EnterWindowMask | LeaveWindowMask);
        pointerHeld = x->xGrabPointer (d, window, True, events, GrabModeAsync, GrabModeAsync, None, None,
                                       CurrentTime) == GrabSuccess;
    }
    else
    {
        x->xUngrabPointer (d, CurrentTime);
        pointerHeld = false;
    }
    x->xFlush (d);
#else
    pointerHeld = hold;
#endif
}
