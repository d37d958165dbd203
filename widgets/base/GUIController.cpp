/*
 * Binds a widget to one parameter found through its XML element and passes the widget's events on
 * to registered listeners. setParameter registers the controller with the parameter, whose changes
 * then arrive at parameterChanged; the send methods work in the other direction and share
 * callListeners. The bound parameter has to outlive the controller, whose destructor still calls
 * it to deregister.
 */
#include "widgets/base/GUIController.h"

#include "skin/Skin.h"
#include "parameters/ParameterManager.h"

BlinkingComponent::BlinkingComponent() = default;

BlinkingComponent::~BlinkingComponent()
{
    timer.stopTimer();
}

void BlinkingComponent::InternalTimer::timerCallback()
{
    owner.blinkOn = !owner.blinkOn;
    owner.blinkStateChanged();
}

//==============================================================================
GUIController::~GUIController()
{
    if (parameter != nullptr)
        parameter->removeAsyncListener (this);
}

void GUIController::setAction (const juce::String&, int)
{
}

void GUIController::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    resetOnDoubleClick = element.getBoolAttribute ("paramReset", true);

    const auto* links = element.getChildByName ("links");
    if (links == nullptr)
        return;

    auto* manager = skin.getParameterManager();

    for (const auto* link : links->getChildWithTagNameIterator ("link"))
    {
        if (manager == nullptr || link->getStringAttribute ("as") != "connectedTo")
            continue;

        // Each matching link replaces the binding made by the one before it; a name that finds no
        // parameter leaves the binding alone.
        if (auto* p = manager->getParameterByName (link->getStringAttribute ("param")))
            setParameter (p);
    }
}

void GUIController::setParameter (Parameter* p)
{
    // Null does not unbind: the current parameter stays.
    if (p == nullptr || p == parameter)
        return;

    if (parameter != nullptr)
        parameter->removeAsyncListener (this);

    parameter = p;
    parameter->addAsyncListener (this);
    // Called directly so that the widget takes on the new parameter's state at once instead of
    // waiting for its next change.
    parameterChanged (parameter);
}

void GUIController::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void GUIController::updateFromParameter()
{
    if (parameter != nullptr)
        parameterChanged (parameter);
}

template <class Call> void GUIController::callListeners (Call&& call)
{
    // getUnchecked does no range check, so the index is cut to the list's size after each call in
    // case a callback shortens the list. If i is 3 and two listeners remain, i becomes 2 and the
    // next call goes to index 1. A listener appended during the walk is not called in this round.
    for (int i = listeners.size(); --i >= 0;)
    {
        call (*listeners.getUnchecked (i));
        i = juce::jmin (i, listeners.size());
    }
}

void GUIController::sendGestureBegan()
{
    callListeners ([this] (Listener& l) { l.controllerGestureBegan (this); });
}

void GUIController::sendGestureEnded()
{
    callListeners ([this] (Listener& l) { l.controllerGestureEnded (this); });
}

void GUIController::sendValueChanged()
{
    callListeners ([this] (Listener& l) { l.controllerValueChanged (this); });
}

void GUIController::sendAction (int actionId)
{
    callListeners ([this, actionId] (Listener& l) { l.controllerActionPerformed (this, actionId); });
}
