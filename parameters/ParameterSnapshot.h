#pragma once

#include <juce_core/juce_core.h>

/** Parameter values as (id, value text) pairs, in the order they were added. The parameter
    manager fills one from its parameters and applies one back; a preset is one with a
    descriptive header. */
class ParameterSnapshot
{
public:
    struct ParameterValue
    {
        int id = -1;
        juce::String text;
    };

    /** Orders values by ascending id. */
    class Comparator
    {
    public:
        virtual int compareElements (const ParameterValue& a, const ParameterValue& b) const;
        virtual ~Comparator() = default;
    };

    ParameterSnapshot() = default;
    virtual ~ParameterSnapshot() = default;

    ParameterSnapshot (const ParameterSnapshot&) = default;
    ParameterSnapshot& operator= (const ParameterSnapshot&) = default;

    /** Empties the values and leaves everything else as it is. */
    void clearParameters();

    void addParameter (int id, const juce::String& text);

    /** Appends a parameter's id and value text; a null pointer is ignored. */
    template <typename ParameterType> void addParameter (const ParameterType* parameter)
    {
        if (parameter != nullptr)
            addParameter (parameter->getId(), parameter->getText());
    }

    /** The entry at index, or null when out of range. */
    const ParameterValue* getParameterValue (int index) const;
    int getNumParameters() const { return parameters.size(); }

    /** Sorts by ascending id; entries with equal ids may change their order. */
    void sortParameters();

    juce::Array<ParameterValue> parameters;
    /** The ids present, for quick membership tests. */
    juce::SparseSet<int> indices;
};
