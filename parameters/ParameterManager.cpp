/*
 * Builds and owns the plug-in's parameters and finds them again by id or name. The common ones
 * exist from construction; the rest come from an XML text once loadDefinitions is called, where
 * readDefinitions walks the elements, createParameter picks the kind and addParameter takes
 * ownership. One list holds the objects and two maps point to the same objects, so an addition
 * changes them together under the write lock while lookups by id or name take the read lock.
 * Groups, presets and listener registration by range all work on half-open id ranges, whose end is
 * one past the last id.
 */
#include "parameters/ParameterManager.h"

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/NumberText.h"
#include "parameters/StringParameter.h"

#include <algorithm>
#include <limits>

namespace
{
// Size of the hash tables behind both lookup maps, not a limit on the number of parameters or on
// their ids.
constexpr int lookupSlots = 10000;
} // namespace

// Only remembers where the definitions are; loadDefinitions reads them later, so the text must
// stay valid until then. The common parameters are added first and therefore win when a definition
// repeats one of their ids or names.
ParameterManager::ParameterManager (const char* text, int size)
    : definitionText (text)
    , definitionSize (size)
{
    byId.remapTable (lookupSlots);
    byName.remapTable (lookupSlots);
    createCommonParameters();
}

// Deletes the parameters in reverse order of their addition. The maps hold bare pointers to the
// same objects, so they are emptied under the same write lock.
ParameterManager::~ParameterManager()
{
    const juce::ScopedWriteLock sl (lock);
    for (int i = parameters.size(); --i >= 0;)
        parameters.remove (i, true);
    byId.clear();
    byName.clear();
}

//==============================================================================
juce::String ParameterManager::formatValue (const Parameter& parameter)
{
    return parameter.getTextWithUnit();
}

// applyPresetValues asks this for each stored id that lies in its ranges. fillPreset does not ask,
// so the value of an excluded parameter is still written to a preset and only ignored on the way
// back.
bool ParameterManager::isExcludedFromPresets (int)
{
    return false;
}

bool ParameterManager::isMidiLearnable (const Parameter& parameter)
{
    return parameter.getId() != CommonParameterId::presetSave;
}

bool ParameterManager::showsValue (const Parameter& parameter)
{
    const int id = parameter.getId();
    return id != CommonParameterId::presetPrevious && id != CommonParameterId::presetNext &&
           id != CommonParameterId::presetSave;
}

// Reached only for float definitions without a subtype. The new object belongs to the caller until
// addParameter takes it.
FloatParameter* ParameterManager::createFloatParameter (int id, const juce::String& name, float min,
                                                        float max, float value)
{
    return new FloatParameter (id, name, min, max, value);
}

// Null leaves a parameter without a formatter. The answer is used for parameters made from
// definitions; the common ones are added without asking.
ParameterFormatter* ParameterManager::getFormatter (int)
{
    return nullptr;
}

HostRange ParameterManager::getHostRange (const Parameter& parameter)
{
    return HostRange::of (parameter);
}

// Runs once all elements are read, so every parameter and group from the definitions can be found
// here. It is not reached when the text does not parse or its root has another tag.
void ParameterManager::definitionsLoaded()
{
}

//==============================================================================
bool ParameterManager::addParameter (Parameter* parameter)
{
    if (parameter == nullptr)
        return false;

    const juce::ScopedWriteLock sl (lock);

    // Must come before the duplicate test: a parameter added a second time would match its own id
    // there and be deleted while the list still holds it.
    if (parameters.contains (parameter))
        return false;

    if (byId.contains (parameter->getId()) || byName.contains (parameter->getName()))
    {
        // Ownership passes even on refusal, so after a false for a repeated id or name the
        // caller's pointer is dead.
        delete parameter;
        return false;
    }

    parameters.add (parameter);
    // Once attached, the parameter can schedule its asynchronous delivery from other threads
    // without locking or allocating.
    updatePoller.attach (*parameter);
    byId.set (parameter->getId(), parameter);
    byName.set (parameter->getName(), parameter);
    return true;
}

// Takes the values as they are at this moment as the defaults, in normalised form. Parameters
// added later have none until it is called again.
void ParameterManager::storeDefaultValues()
{
    for (auto* parameter : parameters)
        defaults.set (parameter->getId(), parameter->getNormalisedValue());
}

// An id without a stored default gives 0, which cannot be told apart from a stored default of 0.
float ParameterManager::getDefaultValue (int id) const
{
    return defaults.contains (id) ? defaults[id] : 0.0f;
}

//==============================================================================
int ParameterManager::getNumParameters() const
{
    const juce::ScopedReadLock sl (lock);
    return parameters.size();
}

// The position is the order of addition, unrelated to the id; the common parameters come first.
Parameter* ParameterManager::getParameterAt (int position) const
{
    return parameters[position];
}

// Null for an unknown id. The lock covers the lookup only, not what the caller then does with the
// parameter.
Parameter* ParameterManager::getParameterById (int id) const
{
    const juce::ScopedReadLock sl (lock);
    return byId[id];
}

Parameter* ParameterManager::getParameterByName (const juce::String& name) const
{
    const juce::ScopedReadLock sl (lock);
    return byName[name];
}

// Returns -1 for an unknown name; createParameter refuses that number as an index, so no
// definition can carry it.
int ParameterManager::getParameterId (const juce::String& name) const
{
    const juce::ScopedReadLock sl (lock);
    auto* parameter = byName[name];
    return parameter != nullptr ? parameter->getId() : -1;
}

juce::String ParameterManager::getParameterName (int id) const
{
    const juce::ScopedReadLock sl (lock);
    auto* parameter = byId[id];
    return parameter != nullptr ? parameter->getName() : juce::String();
}

juce::String ParameterManager::getParameterText (int id) const
{
    const juce::ScopedReadLock sl (lock);
    auto* parameter = byId[id];
    return parameter != nullptr ? parameter->getText() : juce::String();
}

// The read lock is enough because it guards the list and maps, not the values. Synchronous
// listeners run inside it, on the calling thread, and can still look up parameters since the read
// lock is re-entrant. An unknown id is ignored.
void ParameterManager::setParameterBoolValue (int id, bool value)
{
    const juce::ScopedReadLock sl (lock);
    if (auto* parameter = byId[id])
        parameter->setBoolValue (value, true);
}

void ParameterManager::setParameterValueFromText (int id, const juce::String& text)
{
    const juce::ScopedReadLock sl (lock);
    if (auto* parameter = byId[id])
        parameter->setValueFromText (text, true);
}

//==============================================================================
int ParameterManager::getGroupIndex (int id) const
{
    // The first matching range wins. A range spans all ids from a group's lowest to its highest,
    // so a group made of ids 5 and 9 also claims 7.
    for (int i = 0; i < groups.size(); ++i)
        if (groups.getReference (i).ids.contains (id))
            return i;
    return -1;
}

ParameterManager::Group ParameterManager::getGroup (int position) const
{
    if (juce::isPositiveAndBelow (position, groups.size()))
        return groups[position];
    return {{}, {0, 0}};
}

// Sorting after each addition can move existing groups, so an index from getGroupIndex holds only
// until the next group is added.
void ParameterManager::addGroup (const Group& group)
{
    groups.add (group);
    sortGroups();
}

// Groups that start at the same id end up in no particular order, as std::sort is not stable.
void ParameterManager::sortGroups()
{
    std::sort (groups.begin(), groups.end(),
               [] (const Group& a, const Group& b) { return a.ids.getStart() < b.ids.getStart(); });
}

//==============================================================================
void ParameterManager::fillPreset (ParameterSnapshot& preset, const IdRanges& idRanges) const
{
    // Whatever the snapshot held before is dropped. Ids without a parameter are skipped, so ranges
    // may have gaps, and the stored text is used because the shown one can lose digits.
    preset.clearParameters();
    for (const auto& range : idRanges)
        for (int id = range.getStart(); id < range.getEnd(); ++id)
            if (auto* parameter = getParameterById (id))
                preset.addParameter (id, parameter->getStoredText());
    preset.sortParameters();
}

void ParameterManager::applyPresetValues (const ParameterSnapshot& preset, const IdRanges& idRanges)
{
    if (idRanges.isEmpty())
        return;

    // The ranges are expected in ascending order of their first id.
    for (int i = 0; i < preset.getNumParameters(); ++i)
    {
        const auto* value = preset.getParameterValue (i);
        if (value == nullptr)
            break;

        const int id = value->id;
        for (const auto& range : idRanges)
        {
            // Ascending ranges allow this early exit. With ranges 0 to 10 and 100 to 200, id 50
            // passes the first and stops at the second, whose start is already beyond it, so its
            // value is not applied.
            if (range.getStart() > id)
                break;
            if (range.getEnd() > id)
            {
                if (!isExcludedFromPresets (id))
                    setParameterValueFromText (id, value->text);
                // One match is enough; without this, overlapping ranges would set the value and
                // notify the listeners twice.
                break;
            }
        }
    }
}

//==============================================================================
void ParameterManager::addListenerToAll (Parameter::Listener* listener)
{
    // Reaches only the parameters present now, so a listener meant for the defined ones has to be
    // added after loadDefinitions.
    const juce::ScopedReadLock sl (lock);
    for (auto* parameter : parameters)
        parameter->addListener (listener);
}

void ParameterManager::addAsyncListenerToAll (Parameter::Listener* listener)
{
    const juce::ScopedReadLock sl (lock);
    for (auto* parameter : parameters)
        parameter->addAsyncListener (listener);
}

void ParameterManager::removeListenerFromAll (Parameter::Listener* listener)
{
    const juce::ScopedReadLock sl (lock);
    for (auto* parameter : parameters)
        parameter->removeListener (listener);
}

void ParameterManager::removeAsyncListenerFromAll (Parameter::Listener* listener)
{
    const juce::ScopedReadLock sl (lock);
    for (auto* parameter : parameters)
        parameter->removeAsyncListener (listener);
}

// Unlike applyPresetValues, this works with ranges in any order, and ids without a parameter are
// passed over.
void ParameterManager::addListenerToRanges (const IdRanges& idRanges, Parameter::Listener* listener,
                                            bool synchronous)
{
    const juce::ScopedReadLock sl (lock);
    for (const auto& range : idRanges)
        for (int id = range.getStart(); id < range.getEnd(); ++id)
            if (auto* parameter = byId[id])
            {
                if (synchronous)
                    parameter->addListener (listener);
                else
                    parameter->addAsyncListener (listener);
            }
}

//==============================================================================
void ParameterManager::createCommonParameters()
{
    // The group is entered by its fixed id range, so it does not depend on which parameters
    // follow.
    addGroup ({"Common parameters", {CommonParameterId::first, CommonParameterId::end}});

    addParameter (new StringParameter (CommonParameterId::presetName, "Preset Name", "---"));
    addParameter (new BoolParameter (CommonParameterId::settings, "Settings", false));
    addParameter (new BoolParameter (CommonParameterId::about, "About", false));
    addParameter (new BoolParameter (CommonParameterId::presetPrevious, "Preset Previous", false));
    addParameter (new BoolParameter (CommonParameterId::presetNext, "Preset Next", false));
    addParameter (new BoolParameter (CommonParameterId::presetBrowse, "Preset Browse", false));
    addParameter (new BoolParameter (CommonParameterId::presetInit, "Preset Init", false));
    addParameter (new BoolParameter (CommonParameterId::presetReload, "Preset Reload", false));
    addParameter (new BoolParameter (CommonParameterId::presetSave, "Preset Save", false));
}

void ParameterManager::loadDefinitions()
{
    // Without a text, or with one that is not well-formed XML, only the common parameters remain
    // and nothing is reported. Call this once: a second run would refuse every parameter as a
    // duplicate yet add each group again, with an empty range.
    if (definitionText == nullptr || definitionSize <= 0)
        return;

    const auto text = juce::String::fromUTF8 (definitionText, definitionSize);
    if (auto root = juce::XmlDocument::parse (text))
        readDefinitions (*root);
}

void ParameterManager::readDefinitions (const juce::XmlElement& root)
{
    // Read before the tag test, so it is set even when the root is refused.
    application = root.getStringAttribute ("application");
    if (!root.hasTagName ("PluginParameters"))
        return;

    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName ("group"))
        {
            // Start values that any real id replaces. Only parameters that were really added
            // count, so a refused duplicate does not widen the group's range.
            auto lowest = std::numeric_limits<int>::max();
            auto highest = std::numeric_limits<int>::min();
            bool any = false;

            for (auto* param : child->getChildWithTagNameIterator ("param"))
                if (auto* created = createParameter (*param))
                {
                    lowest = juce::jmin (lowest, created->getId());
                    highest = juce::jmax (highest, created->getId());
                    any = true;
                }

            // An id at the very top of the int range still has an end one past it.
            const auto end =
                any ? (int)juce::jmin ((juce::int64)highest + 1, (juce::int64)std::numeric_limits<int>::max())
                    : std::numeric_limits<int>::max();
            // Ids 20, 22 and 21 give the range 20 to 23, end excluded. A group without parameters
            // keeps its name but gets an empty range at the top of the int range, which contains
            // no id and sorts behind the others.
            addGroup ({child->getStringAttribute ("name"), {any ? lowest : end, end}});
        }
        else if (child->hasTagName ("param"))
        {
            // A parameter outside any group element gets no group of its own; getGroupIndex finds
            // one for it only if its id falls inside another group's range.
            createParameter (*child);
        }
    }

    definitionsLoaded();
}

namespace
{
// Only the first character after leading blanks counts: "yes", "True" and "1" are true, while "on"
// and a missing attribute are false.
bool readFlag (const juce::XmlElement& element, const char* attribute)
{
    const auto text = element.getStringAttribute (attribute).trimStart();
    const auto c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// The fallback stands in for a missing attribute only; one that is present but empty still goes to
// NumberText.
float readFloatAttribute (const juce::XmlElement& element, const char* attribute, float fallback)
{
    if (!element.hasAttribute (attribute))
        return fallback;
    return NumberText::readFloat (element.getStringAttribute (attribute));
}

int readIntAttribute (const juce::XmlElement& element, const char* attribute, int fallback)
{
    if (!element.hasAttribute (attribute))
        return fallback;
    return NumberText::readInt (element.getStringAttribute (attribute));
}
} // namespace

Parameter* ParameterManager::createParameter (const juce::XmlElement& element)
{
    const int id = readIntAttribute (element, "index", -1);
    const auto name = element.getStringAttribute ("name");
    // A missing index and an explicit -1 look the same here, and both are refused.
    if (id == -1 || name.isEmpty())
        return nullptr;

    const auto valueText = element.getStringAttribute ("value");
    const auto type = element.getStringAttribute ("type", "float");

    // Stays null for an unknown type or float subtype, and the definition is then skipped. Both
    // names must match exactly, including case.
    Parameter* parameter = nullptr;

    if (type == "float")
    {
        const float min = readFloatAttribute (element, "min", 0.0f);
        const float max = readFloatAttribute (element, "max", 1.0f);
        const float value = NumberText::readFloat (valueText);
        const auto subtype = element.getStringAttribute ("subtype");

        if (subtype.isEmpty())
            parameter = createFloatParameter (id, name, min, max, value);
        else if (subtype == "OutputVolume")
            parameter = new CommonFloatParameters::OutputVolume (id, name, min, max, value);
        else if (subtype == "AttDec1To500")
            parameter = new CommonFloatParameters::AttDec1To500 (id, name, min, max, value);
        else if (subtype == "Freq2To22kHz")
            parameter = new CommonFloatParameters::Freq2To22kHz (id, name, min, max, value);
    }
    else if (type == "int")
    {
        const int min = readIntAttribute (element, "min", std::numeric_limits<int>::min());
        const int max = readIntAttribute (element, "max", std::numeric_limits<int>::max());
        // "random" takes the low 32 bits of the clock in milliseconds, so 4294967301 becomes 5 and
        // the upper half of the 32-bit range turns negative. Two parameters created within the
        // same millisecond get the same number.
        const int value = valueText.equalsIgnoreCase ("random")
                              ? (int)(juce::uint32) (juce::uint64)juce::Time::currentTimeMillis()
                              : NumberText::readInt (valueText);
        parameter = new IntParameter (id, name, min, max, value);
    }
    else if (type == "string")
        parameter = new StringParameter (id, name, valueText);
    else if (type == "bool")
        parameter = new BoolParameter (id, name, valueText);
    else if (type == "state")
        parameter = new StateParameter (id, name, valueText);
    else if (type == "logic")
        parameter = new LogicParameter (id, name, valueText);
    else if (type == "answer")
        parameter = new AnswerParameter (id, name, valueText);
    else if (type == "enum")
        parameter = new EnumParameter (id, name, element.getStringAttribute ("enum"), valueText);
    else if (type == "note")
        parameter = new NoteParameter (id, name, valueText);

    if (parameter == nullptr)
        return nullptr;

    // All of this is set before addParameter, so no lookup can find a half-configured parameter.
    parameter->setAutomatable (readFlag (element, "auto"));
    parameter->setMetaParameter (readFlag (element, "meta"));
    parameter->setAffectsLatency (readFlag (element, "affectLatency"));
    parameter->setUnit (element.getStringAttribute ("unit"));
    // Without the attribute the format chosen by the constructor stays; an unknown name selects
    // code 0 instead.
    if (element.hasAttribute ("format"))
        parameter->setDisplayFormat (Parameter::getDisplayFormatCode (element.getStringAttribute ("format")));
    parameter->setFormatter (getFormatter (id));

    // On refusal the object is already deleted, so null is returned in place of a dangling
    // pointer.
    return addParameter (parameter) ? parameter : nullptr;
}
