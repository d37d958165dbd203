#pragma once

#include "parameters/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Skin;

/** The blink flag of an XML-configured widget, driven by an internal timer
    that nothing in this product starts. */
class BlinkingComponent
{
public:
    BlinkingComponent();
    virtual ~BlinkingComponent();

    virtual void blinkStateChanged() {}
    bool isBlinkOn() const noexcept { return blinkOn; }

private:
    class InternalTimer : public juce::Timer
    {
    public:
        explicit InternalTimer (BlinkingComponent& o)
            : owner (o)
        {
        }
        void timerCallback() override;

    private:
        BlinkingComponent& owner;
    };

    InternalTimer timer{*this};
    bool blinkOn = false;
};

/** The base of the widgets configured from their skin element as XML: one
    parameter bound through the element's "links", a reset-on-double-click
    flag and the listeners told of gestures, value changes and actions. Not a
    component itself: each widget adds one. Message thread only.
*/
class GUIController : public Parameter::Listener, public BlinkingComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controllerTextChanged (GUIController*) {}
        virtual void controllerGestureBegan (GUIController*) {}
        virtual void controllerGestureEnded (GUIController*) {}
        virtual void controllerValueChanged (GUIController*) {}
        virtual void controllerActionPerformed (GUIController*, int /*actionId*/) {}
    };

    GUIController() = default;
    ~GUIController() override;

    void parameterValueChanged (Parameter* changed) override { parameterChanged (changed); }

    virtual Parameter* getParameter() const { return parameter; }
    virtual void setAction (const juce::String& eventName, int actionId);
    virtual void parameterChanged (Parameter*) {}
    /** Reads "paramReset" and binds the parameter of the last "link" whose
        "as" is "connectedTo". */
    virtual void loadFromXml (const juce::XmlElement& element, Skin& skin);

    /** Binds p (not null) unless it is bound already; runs parameterChanged. */
    void setParameter (Parameter* p);
    void addListener (Listener* listener);
    int getNumListeners() const noexcept { return listeners.size(); }
    void updateFromParameter();

    void sendGestureBegan();
    void sendGestureEnded();
    void sendValueChanged();
    void sendAction (int actionId);

    bool resetOnDoubleClick = true;

private:
    template <class Call> void callListeners (Call&& call);

    juce::Array<Listener*> listeners;
    Parameter* parameter = nullptr;
};
