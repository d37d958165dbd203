#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/TextWidgets.h"
#include "lookandfeel/dialogs/WindowComponent.h"

namespace Kelvra
{
/** The plug-in's message box: a framed window with a title, a wrapped message and a right-aligned
    row of buttons. It never blocks: it is shown as a modal entry of the editor's front-window
    stack (with the dimming cover), returns at once and reports the pressed button later, by id,
    to its Caller.

    The caller owns the window and deletes it in Caller::alertWindowClosed (a window without a
    caller is deleted by whoever made it). Escape and the close button press the escape button; a
    window without one reports 0 from the close button. Message thread only.
*/
class AlertWindow : public WindowComponent, public juce::AsyncUpdater
{
public:
    /** Button ids and the texts buttons of those ids show unless given another. Id 0 is also the
        answer of a window closed without a choice; callers treat 3 as "OK". */
    enum ButtonId : int
    {
        cancelId = 0,
        noId = 1,
        yesId = 2,
        okId = 3,
        overwriteId = 4,
        saveAsId = 5,
        discardId = 6,
        replaceId = 7,
        skipId = 8,
        noToAllId = 9,
        yesToAllId = 10,
        replaceAllId = 11,
        skipAllId = 12,
        renameId = 13
    };

    /** Whoever opens an alert. */
    class Caller
    {
    public:
        virtual ~Caller() = default;

        /** The window closed with a button id (a button, Escape, the close button, or a
            time-limited alert running out). The window has left the front-window stack; delete it
            here. A caller that also showed the window as a FrontWindow::Callback (the editor as
            parent) hears frontComponentClosed first and must not delete the window there. */
        virtual void alertWindowClosed (AlertWindow* window, int buttonId) = 0;
    };

    /** A button of the row: Return on it answers at once, as a click does. */
    class Button : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;

        bool keyPressed (const juce::KeyPress& key) override;

        std::function<void()> onReturnKey;
    };

    /** Tab and Shift-Tab cycle through the window's buttons. */
    class FocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit FocusTraverser (AlertWindow& window);

        juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;

    private:
        AlertWindow& window;
    };

    /** A window without buttons, not yet shown. The message is drawn in the theme's text colour of
        this moment. */
    AlertWindow (Caller* caller, const juce::String& title, const juce::String& message);
    ~AlertWindow() override;

    /** The text of a button id; empty outside 0 to 13. */
    static juce::String getButtonText (int buttonId);

    /** Appends a button (text: the id's text when empty). The escape button is pressed by Escape
        and the close button; the default button gets the keyboard focus and the default-button
        colours. */
    juce::TextButton* addButton (int buttonId, bool isEscapeButton, bool isDefaultButton,
                                 const juce::String& text = {});

    /** Shows another message; with resize the window fits it. */
    void setMessage (const juce::String& text, bool resize);
    juce::String getMessage() const { return message.getText(); }

    /** Scales the window by the GUI scale of parent's editor, sizes it, and shows it centred over
        the front-window owner of parent, modal behind the cover; the keyboard focus follows
        asynchronously. A null parent, or one outside any front-window stack, shows nothing
        (asserting in debug builds); false then. */
    bool showIn (juce::Component* parent);

    /** Makes, shows and returns a window owned by the caller. buttonIds lists ids ended by a
        negative one (null: no buttons). parent null: the caller, when it is a component. */
    static AlertWindow* show (Caller* caller, const juce::String& title, const juce::String& message,
                              const int* buttonIds, int escapeId, int defaultId,
                              juce::Component* parent = nullptr);

    /** One button "OK" (3), also the default and the escape button. */
    static AlertWindow* showOk (Caller* caller, const juce::String& title, const juce::String& message,
                                juce::Component* parent = nullptr);

    /** "Cancel" (0, the escape button) and "OK" (3, the default button). */
    static AlertWindow* showOkCancel (Caller* caller, const juce::String& title, const juce::String& message,
                                      juce::Component* parent = nullptr);

    /** Closes the window's front-window entry, runs buttonPressed and tells the caller (who may
        delete the window: nothing is touched afterwards). */
    void exitWithResult (int buttonId);

    /** Run when the window closes with a result, before the caller is told; nothing here. */
    virtual void buttonPressed (int buttonId);

    /** Moves the keyboard focus to the default button, or to the window without one. */
    void handleAsyncUpdate() override;

    void buttonClicked (juce::Button*) override;

    /** The message fitted to 300 pixels, beside the button row. Shown inside an editor, the
        window never grows past it: a message too tall for it is wrapped to the editor's width
        and, when that is not enough, scrolls, so the buttons stay in view. */
    void getContentSize (int& width, int& height) override;

    /** Height a subclass lays out between the message and the button row; 0 here. */
    virtual int getHeightBelowMessage() const;

    /** Where the message is shown, in the window's coordinates (the scrolling view around it
        when it scrolls). */
    juce::Rectangle<int> getMessageArea() const;
    bool isMessageScrolling() const noexcept { return message.getParentComponent() != this; }
    juce::Viewport& getMessageView() noexcept { return messageView; }

    int getNumButtons() const noexcept { return (int)buttons.size(); }
    juce::TextButton* getButton (int index) const;
    int getButtonId (int index) const;
    juce::TextButton* getDefaultButton() const noexcept { return defaultButton; }
    juce::TextButton* getEscapeButton() const noexcept { return escapeButton; }
    Caller* getCaller() const noexcept { return caller; }
    MultiLineText& getMessageLabel() noexcept { return message; }

    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    /** Escape presses the escape button; Return the default button, wherever the focus is in the
        window. */
    bool keyPressed (const juce::KeyPress&) override;
    /** Passes the keyboard on to the default button (or whatever handleAsyncUpdate picks). */
    void focusGained (FocusChangeType) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

    /** Height of the button row and gap between buttons. */
    static constexpr int buttonHeight = 25;
    static constexpr int buttonGap = 10;
    /** Width the message is fitted to when the window sizes itself. */
    static constexpr int messageWidth = 300;
    /** Space kept free around the window inside the editor it is shown in. */
    static constexpr int editorMargin = 10;

protected:
    int indexOfButton (const juce::Component* component) const;

    DialogButtonLF dialogButtonLookAndFeel;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<int> buttonIds;
    MultiLineText message;

private:
    /** The largest content area the window may have in the editor it is (to be) shown in, when
        that is known. */
    std::optional<juce::Rectangle<int>> getRoomForContent() const;
    int minimumMessageHeight() const;
    /** sizeToContent, and the layout again even when the size stays. */
    void fitToContent();

    Caller* caller = nullptr;
    juce::TextButton* defaultButton = nullptr;
    juce::TextButton* escapeButton = nullptr;
    juce::Component::SafePointer<juce::Component> shownFrom;
    juce::Viewport messageView;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWindow)
};
} // namespace Kelvra
