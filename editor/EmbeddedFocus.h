#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keyboard and the pointer of an editor whose window is a child of a host's window.

    A host's window manager, or the host's toolkit, takes the keyboard focus back to the host's
    top-level window when the user clicks into the plug-in; the library then counts the plug-in
    as inactive: a clicked text field gets no keys and a menu closes without its choice.

    So a text field that the user clicks, or that takes the focus itself while the pointer is on
    the editor (a dialog opened by a click), takes the display's keyboard focus for the editor's
    window, keeps it while the host moves it away without another click, and gives it back to
    the window that had it once the user clicks anything else of the editor or the field goes.
    While a menu of the editor is open and the pointer is over the editor's window, the pointer
    is held for that window, so that nobody else's grab of a click moves the focus away.

    Only X11 has such windows; elsewhere this does nothing. Message thread only. */
class EmbeddedFocus : private juce::MouseListener, private juce::FocusChangeListener
{
public:
    explicit EmbeddedFocus (juce::Component& editor);
    ~EmbeddedFocus() override;

    /** The text field holding the keyboard for the user, or null. */
    juce::TextEditor* getTypingField() const noexcept { return typingField.getComponent(); }
    bool isHoldingPointer() const noexcept { return pointerHeld; }

    /** Follows the pointer only while the editor is shown: the library polls the pointer ten
        times a second for as long as anybody follows it. */
    void watchPointer (bool watch);
    bool isWatchingPointer() const noexcept { return watching; }

private:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void globalFocusChanged (juce::Component* focused) override;

    bool belongsToEditor (const juce::Component* c) const;
    /** The editor's text field that takes typing at the component, or null. */
    juce::TextEditor* typingFieldOf (juce::Component* c) const;
    bool pointerIsOverEditor() const;
    bool isMenuOpen() const;
    void updatePointerHold();
    void rememberHostFocus();
    void takeKeyboard();
    void giveKeyboardBack();

    juce::Component& editor;
    juce::Component::SafePointer<juce::TextEditor> typingField;
    /** How often the field may still take the keyboard back from its current click. */
    int takeBacksLeft = 0;
    /** The display's focus window before the editor's took it (0: none taken). */
    unsigned long previousFocus = 0;
    /** The display's focus window outside the editor's when the pointer last came in. */
    unsigned long hostFocus = 0;
    bool closing = false;
    bool pointerHeld = false;
    bool watching = false;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedFocus)
};
