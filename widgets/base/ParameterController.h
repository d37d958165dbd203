#pragma once

#include "parameters/Parameter.h"

#include <juce_data_structures/juce_data_structures.h>

class ParameterManager;

/** The mix-in that binds a skin widget to parameters named in its element and
    carries changes both ways: a parameter change reaches parameterChanged on
    the message thread, a user edit is written with notification and told to
    the listeners. Parameters and listeners are not owned. Message thread only.
*/
class ParameterController : public Parameter::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** After a user edit of the widget. */
        virtual void controllerValueChanged (ParameterController* controller) = 0;
    };

    ParameterController() = default;
    ~ParameterController() override;

    void parameterValueChanged (Parameter* changed) override { parameterChanged (changed); }

    virtual bool acceptsParameter (Parameter*) { return true; }
    virtual void parameterChanged (Parameter*) {}
    virtual void parameterAdded (Parameter*) {}
    virtual void parameterRejected (Parameter*) {}

    /** Binds the parameter the node's "param" names; false when absent or
        refused. */
    bool bindParameter (const juce::ValueTree& node, ParameterManager& manager);
    /** Binds the parameter named by each "param" child's "name". */
    void bindParameters (const juce::ValueTree& parametersNode, ParameterManager& manager);
    bool addParameter (Parameter* parameter);

    Parameter* getParameter (int index) const noexcept { return parameters[index]; }
    int getNumParameters() const noexcept { return parameters.size(); }
    bool isBoundTo (Parameter* parameter) const noexcept;

    void setParameterValue (float value, Parameter* target = nullptr);
    void setParameterIntValue (int value, Parameter* target = nullptr);
    void setParameterBoolValue (bool value, Parameter* target = nullptr);
    void beginParameterGesture (Parameter* target = nullptr);
    void endParameterGesture (Parameter* target = nullptr);

    /** Tells every listener, last registered first. */
    void sendValueChanged();
    bool addListener (Listener* listener);
    int getNumListeners() const noexcept { return listeners.size(); }

    bool resettable = true;

private:
    Parameter* targetOf (Parameter* target) const noexcept;

    juce::Array<Parameter*> parameters;
    juce::Array<Listener*> listeners;
};
