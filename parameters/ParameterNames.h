#pragma once

#include <juce_core/juce_core.h>

/** What a preset needs of a parameter set: parameter ids by name and names by id. Presets
    stay independent of the parameter classes; a parameter manager implements this (its
    look-ups by id and name have exactly these signatures), or is wrapped in a
    ParameterNamesOf. */
class ParameterNames
{
public:
    virtual ~ParameterNames() = default;

    /** The id of the parameter with exactly this name, or -1. */
    virtual int getParameterId (const juce::String& name) const = 0;

    /** The name of the parameter with this id, or an empty string. */
    virtual juce::String getParameterName (int id) const = 0;
};

/** Adapts any object with getParameterId (name) and getParameterName (id). */
template <typename Manager> class ParameterNamesOf final : public ParameterNames
{
public:
    explicit ParameterNamesOf (const Manager& managerToUse)
        : manager (managerToUse)
    {
    }

    int getParameterId (const juce::String& name) const override { return manager.getParameterId (name); }
    juce::String getParameterName (int id) const override { return manager.getParameterName (id); }

private:
    const Manager& manager;
};
