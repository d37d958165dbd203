/*
 * Moves values between bound parameters and a widget without letting them echo. Incoming changes,
 * and the first display while binding, run under a ShowingScope; the setters, gesture calls and
 * sendValueChanged return early while its count is above zero. Outgoing calls resolve their target
 * through targetOf, so a null or unbound target means the first bound parameter. A write has an
 * effect only once addParameter has accepted something.
 */
#include "lookandfeel/controls/ParameterController.h"

#include "parameters/ParameterManager.h"

ParameterController::~ParameterController()
{
    // A widget destroyed mid-drag (a skin replaced under the mouse) must not leave the host's
    // gesture open.
    for (auto* p : openGestures)
        p->endChangeGesture();

    // Parameters outlive the widget, so a registration left behind would later call a destroyed
    // object.
    for (auto* p : parameters)
        p->removeAsyncListener (this);
}

void ParameterController::parameterValueChanged (Parameter* changed)
{
    const ShowingScope showing (*this);
    parameterChanged (changed);
}

bool ParameterController::bindParameter (const juce::ValueTree& node, ParameterManager& manager)
{
    if (!node.hasProperty ("param"))
        return false;

    // A name that resolves to null still goes on to addParameter, so parameterRejected hears of
    // it, unlike a missing attribute.
    return addParameter (manager.getParameterByName (node.getProperty ("param").toString()));
}

bool ParameterController::bindParameter (const juce::ValueTree& node, ParameterManager* manager)
{
    return manager != nullptr && bindParameter (node, *manager);
}

void ParameterController::bindParameters (const juce::ValueTree& parametersNode, ParameterManager& manager)
{
    if (!parametersNode.isValid() || !parametersNode.hasType ("parameters"))
        return;

    for (const auto& child : parametersNode)
        if (child.hasType ("param"))
            addParameter (manager.getParameterByName (child.getProperty ("name").toString()));
}

bool ParameterController::addParameter (Parameter* parameter)
{
    // The null test comes first, so acceptsParameter only sees real pointers, while
    // parameterRejected must cope with null.
    if (parameter == nullptr || !acceptsParameter (parameter) || parameters.contains (parameter))
    {
        parameterRejected (parameter);
        return false;
    }

    parameters.add (parameter);

    {
        // Configuring the widget can fire its own change callbacks; the scope keeps them from
        // writing a half-configured state into the parameter.
        const ShowingScope showing (*this);
        parameterAdded (parameter);
        parameterChanged (parameter);
    }

    parameter->addAsyncListener (this);
    return true;
}

bool ParameterController::isBoundTo (Parameter* parameter) const noexcept
{
    return parameter != nullptr && parameters.contains (parameter);
}

Parameter* ParameterController::targetOf (Parameter* target) const noexcept
{
    // getFirst gives null for an empty list, which is why the callers test the result.
    return isBoundTo (target) ? target : parameters.getFirst();
}

void ParameterController::setParameterValue (float value, Parameter* target)
{
    if (auto* p = targetOf (target); p != nullptr && canWrite())
        p->setValue (value, true);
}

void ParameterController::setParameterNormalisedValue (float normalised, Parameter* target)
{
    if (auto* p = targetOf (target); p != nullptr && canWrite())
        p->setNormalisedValue (normalised, true);
}

void ParameterController::setParameterIntValue (int value, Parameter* target)
{
    if (auto* p = targetOf (target); p != nullptr && canWrite())
        p->setIntValue (value, true);
}

void ParameterController::setParameterBoolValue (bool value, Parameter* target)
{
    if (auto* p = targetOf (target); p != nullptr && canWrite())
        p->setBoolValue (value, true);
}

void ParameterController::beginParameterGesture (Parameter* target)
{
    auto* p = targetOf (target);
    if (p == nullptr || !canWrite() || openGestures.contains (p))
        return;

    // Recorded before the call, so isInParameterGesture is already true for whatever the parameter
    // notifies from inside it.
    openGestures.add (p);
    p->beginChangeGesture();
}

void ParameterController::endParameterGesture (Parameter* target)
{
    auto* p = targetOf (target);
    if (p == nullptr || !canWrite())
        return;

    // Closing a gesture this controller did not open still closes it: the protocol pairs them.
    openGestures.removeFirstMatchingValue (p);
    p->endChangeGesture();
}

bool ParameterController::isInParameterGesture (Parameter* target) const noexcept
{
    auto* p = targetOf (target);
    return p != nullptr && openGestures.contains (p);
}

void ParameterController::sendValueChanged()
{
    if (!canWrite())
        return;

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->controllerValueChanged (this);
        // A callback may shrink the list. With three listeners and i at 2, removing two leaves a
        // size of 1, i becomes 1 and the next pass reads index 0 instead of running past the end.
        i = juce::jmin (i, listeners.size());
    }
}

bool ParameterController::addListener (Listener* listener)
{
    return listener != nullptr && listeners.addIfNotAlreadyThere (listener);
}

void ParameterController::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

bool ParameterController::writeBoolState (bool state)
{
    if (!canWrite())
    {
        // A parameter turning true stores true here; a later hover reports true again, matches,
        // and writes nothing.
        lastBoolState = state;
        return false;
    }

    if (state == lastBoolState)
        return false;

    lastBoolState = state;
    setParameterBoolValue (state);
    return true;
}
