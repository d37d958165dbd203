#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/GlobalGuiTheme.h"
#include "lookandfeel/TextWidgets.h"
#include "lookandfeel/controls/ParameterController.h"

class BasePlugin;
class BasePluginEditor;

/** The font of the pop-up's value and controller labels: the regular embedded face at 14. */
class DialogLabelLF : public DefaultLookAndFeel
{
public:
    /** Also the font of hard labels, which draw through it. */
    juce::Font getLabelFont (juce::Label&) override;

    static constexpr float fontHeight = 14.0f;
};

/** The MIDI-learn pop-up of one parameter: its name and value, its MIDI controller ("#7", or
    "# ---" without one) and the buttons "Learn" and "Clear", which switch to "OK" and "Cancel"
    while the change waits to be confirmed. A toggle at the bottom shows or hides the MIDI part.

    "Learn" makes the plug-in's MIDI CC map move the parameter to the next controller that
    arrives (shown within 50 ms); "OK" keeps what was learned or cleared and asks the listeners to
    close the pop-up; "Cancel" gives the earlier assignment back and keeps the pop-up open. The
    pop-up never stops a learn in its destructor: whoever closes it another way does. The editor
    creates, places and deletes it. Message thread. */
class ParameterInfo : public juce::Component,
                      public ParameterController,
                      public juce::Button::Listener,
                      private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The pop-up changed its size: place it again. */
        virtual void parameterInfoLayoutChanged (ParameterInfo*) = 0;
        /** "OK" was pressed: close the pop-up (which may be deleted here). */
        virtual bool parameterInfoDismissed (ParameterInfo*) = 0;
    };

    ParameterInfo (BasePlugin& plugin, Parameter* parameter, bool expanded);
    ~ParameterInfo() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    using ParameterController::addListener;
    using ParameterController::removeListener;

    /** Whether the MIDI part is shown (the editor hands it to the next pop-up). */
    bool getToggleState() const noexcept { return expandToggle.getToggleState(); }
    Parameter* getShownParameter() const noexcept { return parameter; }
    bool isLearning() const noexcept { return isTimerRunning(); }

    // The parts, for tests and placement.
    MultiLineText& getNameText() noexcept { return nameText; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Label& getMidiHeading() noexcept { return midiHeading; }
    juce::Label& getCcLabel() noexcept { return ccLabel; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::DrawableButton& getExpandToggle() noexcept { return expandToggle; }
    Icon& getParameterIcon() noexcept { return parameterIcon; }
    Icon& getMidiIcon() noexcept { return midiIcon; }
    HorizontalLine& getUpperSeparator() noexcept { return separator1; }
    HorizontalLine& getLowerSeparator() noexcept { return separator2; }

    /** The controller label's text for a controller (-1: none). */
    static juce::String ccText (int cc);

    static constexpr int popupWidth = 164;
    static constexpr int leftMargin = 8;
    static constexpr int rightMargin = 8;
    static constexpr int gap = 5;
    static constexpr int rowGap = 5;
    static constexpr int rowHeight = 25;
    static constexpr int buttonWidth = 70;
    static constexpr int buttonHeight = 25;
    static constexpr int textColumn = 34;
    static constexpr juce::uint32 outlineColour = 0xff000000;

    void paint (juce::Graphics&) override;
    void parameterChanged (Parameter*) override;
    void buttonClicked (juce::Button*) override;

private:
    void timerCallback() override;
    void updateCcText();
    void updateLayout();
    void setLearnMode (bool learning);
    void tellDismissed();

    BasePlugin& plugin;
    Parameter* parameter;
    DialogButtonLF buttonLook;
    DialogLabelLF labelLook;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    MultiLineText nameText;
    juce::Label valueLabel, midiHeading, ccLabel;
    HorizontalLine separator1, separator2;
    juce::TextButton learnButton{"Learn"}, clearButton{"Clear"}, okButton{"OK"}, cancelButton{"Cancel"};
    juce::DrawableButton expandToggle{{}, juce::DrawableButton::ImageFitted};
    Icon parameterIcon, midiIcon;
    juce::Array<Listener*> popupListeners;
    int savedCc = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterInfo)
};

/** The one-line value tooltip of a control while it is dragged: invisible until the parameter's
    value first changes after the click, then shown at the control (by the editor's
    justification and offset for the parameter) and moved with every change, closed when the
    parameter's change gesture ends. The editor owns it and deletes it in onDismiss. Message
    thread. */
class ParameterTooltip : public juce::Component, public ParameterController
{
public:
    ParameterTooltip (BasePluginEditor& editor, Parameter* parameter, juce::Component* control);
    ~ParameterTooltip() override;

    void parameterChanged (Parameter*) override;
    void parameterGestureBegan (Parameter*) override {}
    void parameterGestureEnded (Parameter*) override;

    /** Called after the tooltip closed; the owner may delete the tooltip here. */
    std::function<void()> onDismiss;

    juce::Label& getLabel() noexcept { return label; }
    juce::Component* getControl() const noexcept { return control.getComponent(); }
    int getJustification() const noexcept { return justification; }
    int getAnchor() const noexcept { return anchor; }

    /** The tooltip's own point that goes on the control's point of the justification: left and
        right exchanged, top and bottom exchanged, the centring kept. */
    static int anchorFor (int justification) noexcept;

    static constexpr int height = 20;

private:
    void updateSize();

    juce::Label label;
    BasePluginEditor& editor;
    juce::Component::SafePointer<juce::Component> control;
    bool firstChange = true;
    int justification = juce::Justification::centred;
    int anchor = juce::Justification::centred;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTooltip)
};
