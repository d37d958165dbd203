#include "lookandfeel/dialogs/AlertWindow.h"

#include <cmath>

#include "lookandfeel/FrontWindow.h"
#include "lookandfeel/ScaledGUI.h"

namespace Kelvra
{
AlertWindow::AlertWindow (Caller* windowCaller, const juce::String& title, const juce::String& messageText)
    : caller (windowCaller)
{
    setTitle (title);

    message.setText (messageText, juce::dontSendNotification);
    message.setFont (DefaultLookAndFeel::getDefaultFont (20));
    message.setJustificationType (juce::Justification::topLeft);
    message.setNumberOfLines (10);
    message.setBorderSize ({0, 0, 0, 0});
    // An open alert keeps the colour it was made with.
    message.setColour (juce::Label::textColourId, theme->colours[GlobalGuiTheme::textColour]);
    addAndMakeVisible (message);

    // Only a message too tall for the editor is moved into the view.
    messageView.setScrollBarsShown (true, false);
    messageView.setWantsKeyboardFocus (false);
    addChildComponent (messageView);

    setWantsKeyboardFocus (true);
}

AlertWindow::~AlertWindow()
{
    cancelPendingUpdate();

    for (auto& button : buttons)
        button->removeListener (this);
}

juce::String AlertWindow::getButtonText (int buttonId)
{
    static const char* const texts[] = {"Cancel",     "No",          "Yes",      "OK",    "Overwrite",
                                        "SaveAs",     "Discard",     "Replace",  "Skip",  "No To All",
                                        "Yes To All", "Replace All", "Skip All", "Rename"};

    return juce::isPositiveAndBelow (buttonId, (int)std::size (texts)) ? juce::String (texts[buttonId])
                                                                       : juce::String();
}

juce::TextButton* AlertWindow::addButton (int buttonId, bool isEscapeButton, bool isDefaultButton,
                                          const juce::String& text)
{
    const auto buttonText = text.isNotEmpty() ? text : getButtonText (buttonId);

    auto button = std::make_unique<Button> (buttonText);
    button->setButtonText (buttonText);
    button->onReturnKey = [this, b = button.get()] { buttonClicked (b); };
    button->setLookAndFeel (&dialogButtonLookAndFeel);
    button->addListener (this);
    addAndMakeVisible (*button);

    auto* added = button.get();
    buttons.push_back (std::move (button));
    buttonIds.push_back (buttonId);

    if (isEscapeButton)
        escapeButton = added;

    if (isDefaultButton)
    {
        defaultButton = added;
        DefaultLookAndFeel::applyDefaultButtonColours (*added, *theme);
    }

    return added;
}

void AlertWindow::setMessage (const juce::String& text, bool resize)
{
    message.setText (text, juce::dontSendNotification);

    if (resize)
        fitToContent();
}

juce::TextButton* AlertWindow::getButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int)buttons.size()) ? buttons[(size_t)index].get() : nullptr;
}

int AlertWindow::getButtonId (int index) const
{
    return juce::isPositiveAndBelow (index, (int)buttonIds.size()) ? buttonIds[(size_t)index] : 0;
}

int AlertWindow::indexOfButton (const juce::Component* component) const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == component)
            return (int)i;

    return -1;
}

//==============================================================================
bool AlertWindow::showIn (juce::Component* parent)
{
    // A window needs a parent inside an editor to be shown over; the caller still owns it.
    jassert (parent != nullptr && FrontWindow::find (parent) != nullptr);

    if (parent == nullptr || FrontWindow::find (parent) == nullptr)
        return false;

    shownFrom = parent;
    ScaledGUI::applyScale (*this, parent);
    fitToContent();
    FrontWindow::showCentredIn (*parent, *this, FrontWindow::modal);

    // Joining the owner may have changed the look-and-feel and with it the size: centre again.
    FrontWindow::showCentredIn (*parent, *this, FrontWindow::modal);

    triggerAsyncUpdate();
    return true;
}

AlertWindow* AlertWindow::show (Caller* caller, const juce::String& title, const juce::String& message,
                                const int* buttonIds, int escapeId, int defaultId, juce::Component* parent)
{
    auto* window = new AlertWindow (caller, title, message);

    if (buttonIds != nullptr)
        for (auto* id = buttonIds; *id >= 0; ++id)
            window->addButton (*id, *id == escapeId, *id == defaultId);

    if (parent == nullptr)
        parent = dynamic_cast<juce::Component*> (caller);

    window->showIn (parent);
    return window;
}

AlertWindow* AlertWindow::showOk (Caller* caller, const juce::String& title, const juce::String& message,
                                  juce::Component* parent)
{
    static const int ids[] = {okId, -1};
    return show (caller, title, message, ids, okId, okId, parent);
}

AlertWindow* AlertWindow::showOkCancel (Caller* caller, const juce::String& title,
                                        const juce::String& message, juce::Component* parent)
{
    static const int ids[] = {cancelId, okId, -1};
    return show (caller, title, message, ids, cancelId, okId, parent);
}

void AlertWindow::exitWithResult (int buttonId)
{
    // Whoever is told that the front entry closed may have deleted the window already.
    const juce::Component::SafePointer<juce::Component> self (this);
    FrontWindow::closeIn (*this, *this);
    if (self == nullptr)
        return;

    buttonPressed (buttonId);

    // The caller may delete this window.
    if (caller != nullptr)
        caller->alertWindowClosed (this, buttonId);
}

void AlertWindow::buttonPressed (int)
{
}

void AlertWindow::handleAsyncUpdate()
{
    if (defaultButton != nullptr)
        defaultButton->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

//==============================================================================
void AlertWindow::buttonClicked (juce::Button* button)
{
    const juce::Component::SafePointer<juce::Component> self (this);
    WindowComponent::buttonClicked (button);
    if (self == nullptr)
        return;

    if (button == &getCloseButton())
    {
        if (escapeButton != nullptr)
            buttonClicked (escapeButton);
        else if (caller != nullptr)
            caller->alertWindowClosed (this, cancelId);

        return;
    }

    const auto index = indexOfButton (button);
    if (index >= 0)
        exitWithResult (getButtonId (index));
}

bool AlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (escapeButton != nullptr && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        buttonClicked (escapeButton);
        return true;
    }

    if (defaultButton != nullptr && defaultButton->isEnabled() && key.isKeyCode (juce::KeyPress::returnKey))
    {
        buttonClicked (defaultButton);
        return true;
    }

    return false;
}

void AlertWindow::focusGained (FocusChangeType)
{
    // Taken by the window as a whole (its editor keeps the keyboard in it): the default button
    // answers the keys.
    handleAsyncUpdate();
}

void AlertWindow::fitToContent()
{
    // Measuring refits the message; a window that keeps its size lays it out again all the same.
    const auto before = getBounds();
    sizeToContent();
    if (getBounds() == before)
        resized();
}

int AlertWindow::getHeightBelowMessage() const
{
    return 0;
}

std::optional<juce::Rectangle<int>> AlertWindow::getRoomForContent() const
{
    auto* origin = getParentComponent() != nullptr ? static_cast<const juce::Component*> (this)
                                                   : shownFrom.getComponent();
    auto* stack = origin != nullptr ? FrontWindow::find (const_cast<juce::Component*> (origin)) : nullptr;
    if (stack == nullptr)
        return std::nullopt;

    // The window is laid out in unscaled pixels and carries the editor's scale. An editor without
    // a size yet sets no limit.
    auto& owner = stack->getOwnerComponent();
    if (owner.getWidth() <= 0 || owner.getHeight() <= 0)
        return std::nullopt;

    const auto scale = ScaledGUI::getScaleFactorFor (&owner);
    const auto room = (owner.getLocalBounds().toFloat() / scale).getSmallestIntegerContainer();

    // What the frame, the title bar and the insets take around the content.
    const auto aroundWidth = 2 * getFrameWidth() + getInsets().getLeftAndRight();
    const auto aroundHeight = (isTitleBarShown() ? getTitleBarHeight() : getFrameWidth()) + getFrameWidth() +
                              getInsets().getTopAndBottom();
    return juce::Rectangle<int> (juce::jmax (0, room.getWidth() - 2 * editorMargin - aroundWidth),
                                 juce::jmax (0, room.getHeight() - 2 * editorMargin - aroundHeight));
}

void AlertWindow::getContentSize (int& width, int& height)
{
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    int rowWidth = 0;
    for (auto& button : buttons)
    {
        button->changeWidthToFitText (buttonHeight);
        rowWidth += button->getWidth();
    }

    if (!buttons.empty())
        rowWidth += buttonGap * ((int)buttons.size() - 1);

    const auto room = getRoomForContent();
    const auto around = getHeightBelowMessage() + getInsets().getBottom() + buttonHeight;
    auto wrap = messageWidth;
    if (room.has_value())
        wrap = juce::jmax (1, juce::jmin (wrap, juce::jmax (rowWidth, room->getWidth())));

    message.fitToWidth (wrap);

    // Too tall for the editor: longer lines, as long as the editor allows.
    if (room.has_value() && message.getHeight() + around > room->getHeight() && room->getWidth() > wrap)
    {
        wrap = room->getWidth();
        message.fitToWidth (wrap);
    }

    auto shownHeight = message.getHeight();
    if (room.has_value())
        shownHeight =
            juce::jmin (shownHeight, juce::jmax (minimumMessageHeight(), room->getHeight() - around));

    width = juce::jmax (message.getWidth(), rowWidth);
    height = shownHeight + around;
}

int AlertWindow::minimumMessageHeight() const
{
    // At least two lines stay in view, whatever the editor's size.
    return 2 * (int)std::ceil (message.getFont().getHeight());
}

juce::Rectangle<int> AlertWindow::getMessageArea() const
{
    return isMessageScrolling() ? messageView.getBounds() : message.getBounds();
}

void AlertWindow::resized()
{
    WindowComponent::resized();

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const auto area = getContentArea();
    const auto rowHeight = juce::jmin (buttonHeight, area.getHeight());
    const auto messageRoom =
        juce::jmax (0, area.getHeight() - rowHeight - getInsets().getBottom() - getHeightBelowMessage());

    message.fitToWidth (area.getWidth());

    if (message.getHeight() <= messageRoom)
    {
        if (isMessageScrolling())
        {
            messageView.setViewedComponent (nullptr, false);
            messageView.setVisible (false);
            addAndMakeVisible (message);
        }
        message.setTopLeftPosition (area.getTopLeft());
    }
    else
    {
        // The whole message stays readable, line by line, in a view of the room there is.
        messageView.setBounds (area.getX(), area.getY(), area.getWidth(), messageRoom);
        if (!isMessageScrolling())
        {
            removeChildComponent (&message);
            messageView.setViewedComponent (&message, false);
            messageView.setVisible (true);
        }
        message.fitToWidth (juce::jmax (1, area.getWidth() - messageView.getScrollBarThickness()));
        message.setTopLeftPosition (0, message.getY());
    }

    // An empty first column takes the free width, so the buttons sit right-aligned.
    juce::Grid grid;
    grid.autoFlow = juce::Grid::AutoFlow::column;
    grid.templateRows = {juce::Grid::TrackInfo (juce::Grid::Fr (1))};
    grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    grid.columnGap = juce::Grid::Px (buttonGap);
    grid.items.add (juce::GridItem());

    for (auto& button : buttons)
    {
        grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (button->getWidth())));
        grid.items.add (juce::GridItem (*button));
    }

    // The gap after the empty column lies left of the content area, so a row exactly as wide as
    // the content starts at its left edge instead of running into the frame.
    grid.performLayout (area.withTop (area.getBottom() - rowHeight).withLeft (area.getX() - buttonGap));
}

void AlertWindow::childBoundsChanged (juce::Component*)
{
    if (!layingOut)
        resized();
}

void AlertWindow::lookAndFeelChanged()
{
    WindowComponent::lookAndFeelChanged();
    fitToContent();
}

void AlertWindow::parentHierarchyChanged()
{
    WindowComponent::parentHierarchyChanged();
    sendLookAndFeelChange();
}

std::unique_ptr<juce::ComponentTraverser> AlertWindow::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

//==============================================================================
bool AlertWindow::Button::keyPressed (const juce::KeyPress& key)
{
    // The library's own Return posts the click for later, when something else (a countdown) may
    // have answered first: the answer is given at once instead.
    if (isEnabled() && key.isKeyCode (juce::KeyPress::returnKey) && onReturnKey)
    {
        onReturnKey();
        return true;
    }

    return juce::TextButton::keyPressed (key);
}

//==============================================================================
AlertWindow::FocusTraverser::FocusTraverser (AlertWindow& w)
    : window (w)
{
}

juce::Component* AlertWindow::FocusTraverser::getDefaultComponent (juce::Component*)
{
    return nullptr;
}

juce::Component* AlertWindow::FocusTraverser::getNextComponent (juce::Component* current)
{
    const auto count = window.getNumButtons();
    if (count == 0)
        return nullptr;

    const auto index = window.indexOfButton (current);
    return window.getButton (index >= 0 ? (index + 1) % count : 0);
}

juce::Component* AlertWindow::FocusTraverser::getPreviousComponent (juce::Component* current)
{
    const auto count = window.getNumButtons();
    if (count == 0)
        return nullptr;

    const auto index = window.indexOfButton (current);
    return window.getButton (index > 0 ? index - 1 : count - 1);
}
} // namespace Kelvra
