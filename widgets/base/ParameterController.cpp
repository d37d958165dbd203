/*
 * Keeps the list of parameters a widget is bound to and writes the widget's edits to one of them.
 * Binding from a node ends in addParameter, which registers this object with the parameter; the
 * destructor deregisters from each one, so the parameters have to outlive the controller. The
 * setters and gesture methods choose their parameter through targetOf, and telling the listeners
 * is a separate call to sendValueChanged.
 */
#include "widgets/base/ParameterController.h"

#include "parameters/ParameterManager.h"

ParameterController::~ParameterController()
{
    for (auto* p : parameters)
        p->removeAsyncListener (this);
}

bool ParameterController::bindParameter (const juce::ValueTree& node, ParameterManager& manager)
{
    if (!node.hasProperty ("param"))
        return false;

    return addParameter (manager.getParameterByName (node.getProperty ("param").toString()));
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
    // Null is tested first, so acceptsParameter does not receive one from here. parameterRejected
    // does, so an override has to cope with a null pointer as well as with a duplicate.
    if (parameter == nullptr || !acceptsParameter (parameter) || parameters.contains (parameter))
    {
        parameterRejected (parameter);
        return false;
    }

    // The parameter joins the list before the hooks run, so isBoundTo already holds inside them,
    // and parameterAdded comes before the first parameterChanged so that a widget can prepare for
    // the value.
    parameters.add (parameter);
    parameterAdded (parameter);
    parameterChanged (parameter);
    parameter->addAsyncListener (this);
    return true;
}

bool ParameterController::isBoundTo (Parameter* parameter) const noexcept
{
    return parameter != nullptr && parameters.contains (parameter);
}

Parameter* ParameterController::targetOf (Parameter* target) const noexcept
{
    // A null target, or one not bound here, falls back to the parameter bound first. With an empty
    // list getFirst gives null and the callers do nothing.
    return isBoundTo (target) ? target : parameters.getFirst();
}

void ParameterController::setParameterValue (float value, Parameter* target)
{
    if (auto* p = targetOf (target))
        p->setValue (value, true);
}

void ParameterController::setParameterIntValue (int value, Parameter* target)
{
    if (auto* p = targetOf (target))
        p->setIntValue (value, true);
}

void ParameterController::setParameterBoolValue (bool value, Parameter* target)
{
    if (auto* p = targetOf (target))
        p->setBoolValue (value, true);
}

void ParameterController::beginParameterGesture (Parameter* target)
{
    if (auto* p = targetOf (target))
        p->beginChangeGesture();
}

void ParameterController::endParameterGesture (Parameter* target)
{
    // Begin and end each look up the target anew, so both need the same argument to reach the same
    // parameter.
    if (auto* p = targetOf (target))
        p->endChangeGesture();
}

void ParameterController::sendValueChanged()
{
    // Walking from the end means a listener added by a callback is not told this time; the cut
    // index stays valid should the list get shorter.
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->controllerValueChanged (this);
        i = juce::jmin (i, listeners.size());
    }
}

bool ParameterController::addListener (Listener* listener)
{
    return listeners.addIfNotAlreadyThere (listener);
}
