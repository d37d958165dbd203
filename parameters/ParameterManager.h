#pragma once

#include "parameters/HostRange.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterNames.h"
#include "parameters/ParameterSnapshot.h"

#include <juce_core/juce_core.h>

class FloatParameter;

/** Ids of the framework's own parameters. */
struct CommonParameterId
{
    enum : int
    {
        presetName = 100000,
        settings = 100001,
        about = 100002,
        presetPrevious = 100003,
        presetNext = 100004,
        presetBrowse = 100005,
        presetInit = 100006,
        presetReload = 100007,
        presetSave = 100008,
        realtimeQuality = 100009,
        offlineQuality = 100010,

        first = presetName,
        end = presetSave + 1 // the common group's range is [first, end)
    };
};

/** Owns every parameter of one plug-in instance, built from the parameter-definition
    document, and finds them by id, name and position.

    The tables are guarded by a read-write lock. Writes by id run the parameter's
    synchronous listeners while the read lock is held, so this lock is always taken before
    the plug-in lock. Positions, groups and defaults are not locked: they only change while
    the plug-in is being set up. A manager is the name table presets are read and written
    with. Its parameters hand changes made off the message thread to their asynchronous
    listeners through the manager's poller, so the audio thread never posts a message.
*/
class ParameterManager : public ParameterNames
{
public:
    /** A named half-open id range [first, end) that becomes a host parameter group. */
    struct Group
    {
        juce::String name;
        juce::Range<int> ids;
    };

    using IdRanges = juce::Array<juce::Range<int>>;

    /** The text is not copied and must outlive the manager. */
    ParameterManager (const char* definitionText, int size);
    ~ParameterManager() override;

    virtual juce::String formatValue (const Parameter& parameter);
    virtual void applyPresetValues (const ParameterSnapshot& preset, const IdRanges& idRanges);
    virtual bool isExcludedFromPresets (int id);
    virtual bool isMidiLearnable (const Parameter& parameter);
    virtual bool showsValue (const Parameter& parameter);
    virtual FloatParameter* createFloatParameter (int id, const juce::String& name, float min, float max,
                                                  float value);
    virtual ParameterFormatter* getFormatter (int id);
    /** The range, unit and choices hosts that show real values give the parameter. */
    virtual HostRange getHostRange (const Parameter& parameter);
    virtual void definitionsLoaded();

    /** Reads the definition document given to the constructor. */
    void loadDefinitions();
    void readDefinitions (const juce::XmlElement& root);
    /** The parameter one "param" element describes, added to the manager; null when the
        element describes none or it was refused. */
    Parameter* createParameter (const juce::XmlElement& element);

    /** Takes ownership. False when the object is already here (kept), or when its id or
        name is taken (then it is deleted: do not use the pointer afterwards). */
    bool addParameter (Parameter* parameter);

    void storeDefaultValues();
    float getDefaultValue (int id) const;

    int getNumParameters() const;
    Parameter* getParameterAt (int position) const;
    Parameter* getParameterById (int id) const;
    Parameter* getParameterByName (const juce::String& name) const;
    int getParameterId (const juce::String& name) const override;
    juce::String getParameterName (int id) const override;
    juce::String getParameterText (int id) const;

    void setParameterBoolValue (int id, bool value);
    void setParameterValueFromText (int id, const juce::String& text);

    int getNumGroups() const noexcept { return groups.size(); }
    int getGroupIndex (int id) const;
    Group getGroup (int position) const;
    void sortGroups();

    void fillPreset (ParameterSnapshot& preset, const IdRanges& idRanges) const;

    void addListenerToAll (Parameter::Listener* listener);
    void addAsyncListenerToAll (Parameter::Listener* listener);
    void removeListenerFromAll (Parameter::Listener* listener);
    void removeAsyncListenerFromAll (Parameter::Listener* listener);
    void addListenerToRanges (const IdRanges& idRanges, Parameter::Listener* listener, bool synchronous);

    const juce::String& getApplication() const noexcept { return application; }

    /** Every parameter of the manager is attached to it; other parts of the plug-in that
        are told of changes on the audio thread may attach their own updaters. */
    RealtimeUpdatePoller& getUpdatePoller() noexcept { return updatePoller; }

protected:
    void createCommonParameters();
    /** Appends a group and keeps the groups sorted. */
    void addGroup (const Group& group);

private:
    RealtimeUpdatePoller updatePoller; // first: it outlives the parameters
    juce::OwnedArray<Parameter> parameters;
    juce::String application;
    juce::HashMap<int, Parameter*> byId;
    juce::HashMap<juce::String, Parameter*> byName;
    juce::HashMap<int, float> defaults;
    juce::Array<Group> groups;
    const char* definitionText = nullptr;
    int definitionSize = 0;
    mutable juce::ReadWriteLock lock;

    JUCE_DECLARE_NON_COPYABLE (ParameterManager)
};
