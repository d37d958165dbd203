/*
 * Keeps id and text pairs in insertion order beside a set of their ids; adding and clearing update
 * both together.
 */
#include "parameters/ParameterSnapshot.h"

int ParameterSnapshot::Comparator::compareElements (const ParameterValue& a, const ParameterValue& b) const
{
    return a.id - b.id;
}

void ParameterSnapshot::clearParameters()
{
    parameters.clear();
    indices.clear();
}

void ParameterSnapshot::addParameter (int id, const juce::String& text)
{
    parameters.add ({id, text});
    // The range is half-open: id 5 adds [5, 6). A repeated id gets another list entry but stays
    // single here.
    indices.addRange ({id, id + 1});
}

const ParameterSnapshot::ParameterValue* ParameterSnapshot::getParameterValue (int index) const
{
    return juce::isPositiveAndBelow (index, parameters.size()) ? &parameters.getReference (index) : nullptr;
}

void ParameterSnapshot::sortParameters()
{
    Comparator comparator;
    parameters.sort (comparator, false);
}
