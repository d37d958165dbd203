#pragma once

#include "parameters/Parameter.h"

#include <juce_data_structures/juce_data_structures.h>

class ParameterManager;

/** The mix-in that binds a skin widget to parameters named in its skin element and carries
    values both ways.

    Parameter to widget: every bound parameter has the controller as an asynchronous listener,
    so a change made anywhere (host, MIDI, preset, another widget) reaches parameterChanged once,
    coalesced, on the message thread. While parameterChanged runs for such a change (and while
    binding), the controller is "showing" the parameter: its setters, gesture calls and
    sendValueChanged do nothing, so a value that arrives from a parameter is never written back
    or announced as a user edit.

    Widget to parameter, the gesture protocol of every widget that writes: beginParameterGesture
    when the user's press or drag starts (a wheel step is a gesture of its own), each new value
    through one of the setters (always with notification), sendValueChanged after each write,
    endParameterGesture at the release. The setters and gesture calls act on the target when it
    is bound, else on the main parameter (index 0), and do nothing while nothing is bound. A
    gesture this controller opened and did not close is closed by its destructor.

    A widget derives from its JUCE component and from this class, overrides acceptsParameter to
    take only its parameter kinds, configures itself for the kind in parameterAdded and shows the
    value in parameterChanged. Its skin constructor calls bindParameter after configuring its
    look, and before ContainedComponent::createContainer.

    Parameters and listeners are not owned; parameters outlive every widget. Message thread, or
    the skin-loading thread while it holds the message-manager lock. The lists are not locked.
*/
class ParameterController : public Parameter::Listener
{
public:
    /** Told after each user edit of a widget; the editor is the listener of every widget. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controllerValueChanged (ParameterController* controller) = 0;
    };

    ParameterController() = default;
    /** Unregisters from every bound parameter and closes the gestures it left open. */
    ~ParameterController() override;

    /** The asynchronous delivery: runs parameterChanged while showing the parameter. */
    void parameterValueChanged (Parameter* changed) override;

    /** The kinds the widget binds; every kind by default. */
    virtual bool acceptsParameter (Parameter*) { return true; }
    /** A bound parameter's value changed (also once while binding): show it. */
    virtual void parameterChanged (Parameter*) {}
    /** A parameter joined the bound list, right before its first parameterChanged. */
    virtual void parameterAdded (Parameter*) {}
    /** A binding was refused: null, a kind the widget does not accept, or bound already. */
    virtual void parameterRejected (Parameter*) {}

    /** Binds the parameter the node's "param" names (looked up by name). False, and no hook
        runs, when the attribute is absent; false when the binding is refused. */
    bool bindParameter (const juce::ValueTree& node, ParameterManager& manager);
    /** As above; false and nothing bound for a null manager (a skin opened without one). */
    bool bindParameter (const juce::ValueTree& node, ParameterManager* manager);

    /** For an element of type "parameters": binds the parameter named by each "param" child's
        "name", in document order; names that bind nothing are skipped. */
    void bindParameters (const juce::ValueTree& parametersNode, ParameterManager& manager);

    /** The binding step: refuses null, kinds acceptsParameter refuses and parameters bound
        already (parameterRejected, false); otherwise appends, runs parameterAdded and
        parameterChanged, registers for asynchronous changes and returns true. */
    bool addParameter (Parameter* parameter);

    /** The bound parameter at the index (0 is the main one); null outside the list. */
    Parameter* getParameter (int index) const noexcept { return parameters[index]; }
    int getNumParameters() const noexcept { return parameters.size(); }
    /** False for null. */
    bool isBoundTo (Parameter* parameter) const noexcept;

    /** Writes with notification, to the target when bound, else to the main parameter. */
    void setParameterValue (float value, Parameter* target = nullptr);
    void setParameterNormalisedValue (float normalised, Parameter* target = nullptr);
    void setParameterIntValue (int value, Parameter* target = nullptr);
    void setParameterBoolValue (bool value, Parameter* target = nullptr);

    /** Opens / closes a change gesture on the target (main parameter when null or unbound). */
    void beginParameterGesture (Parameter* target = nullptr);
    void endParameterGesture (Parameter* target = nullptr);
    /** True while this controller has a gesture open on the parameter (main when null). */
    bool isInParameterGesture (Parameter* target = nullptr) const noexcept;

    /** Tells every listener of a user edit, last registered first; a listener may remove
        itself or others meanwhile. */
    void sendValueChanged();
    /** Appends the listener unless it is null or there already; true when added. */
    bool addListener (Listener* listener);
    void removeListener (Listener* listener);
    int getNumListeners() const noexcept { return listeners.size(); }

    /** True while a parameter's value is being shown (see the class comment). */
    bool isShowingParameter() const noexcept { return showingDepth > 0; }

    /** Whether the editor's double-click may reset this widget's parameter. */
    bool resettable = true;

protected:
    /** For buttons that mirror a parameter as a bool: writes the state to the main parameter
        when the user changed it, that is when it differs from the state last written or shown.
        A state seen while showing the parameter is only remembered, so hovering a button or a
        value arriving from the parameter writes nothing. True when it wrote. */
    bool writeBoolState (bool state);

private:
    Parameter* targetOf (Parameter* target) const noexcept;
    bool canWrite() const noexcept { return showingDepth == 0; }

    struct ShowingScope
    {
        explicit ShowingScope (ParameterController& c)
            : owner (c)
        {
            ++owner.showingDepth;
        }
        ~ShowingScope() { --owner.showingDepth; }
        ParameterController& owner;
    };

    juce::Array<Parameter*> parameters;
    juce::Array<Listener*> listeners;
    juce::Array<Parameter*> openGestures;
    int showingDepth = 0;
    bool lastBoolState = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterController)
};
