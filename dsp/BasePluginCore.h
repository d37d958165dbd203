#pragma once

#include <juce_core/juce_core.h>

class Parameter;
class ParameterManager;

// The interface of a DSP core: one per plug-in instance, told of every parameter change,
// prepared for a rate and block size, and bracketed around preset loads.
class BasePluginCore
{
public:
    using IdRanges = juce::Array<juce::Range<int>>;

    // The manager is not owned; it may be null for a core driven directly (tests).
    explicit BasePluginCore (ParameterManager* manager) noexcept
        : parameterManager (manager)
    {
    }
    virtual ~BasePluginCore() = default;

    // sampleRateChanged is true on the first prepare and whenever the rate differs from
    // the last one; blockSizeChanged when the maximum block size differs.
    virtual void prepare (bool sampleRateChanged, bool blockSizeChanged) {}
    virtual void parameterChanged (Parameter* parameter) {}
    virtual void presetLoadStarting (int contentType) {}
    virtual void presetLoadFinished (int contentType) {}
    virtual void parameterSyncStarting() {}
    virtual void parameterSyncFinished() {}
    // The ids the first hand-over walks; empty means every parameter of the manager.
    virtual IdRanges getParameterIdRanges() { return {}; }

    // Hands every parameter value to the core once (called without the plug-in lock).
    void syncAllParameters();

    ParameterManager* getParameterManager() const noexcept { return parameterManager; }

protected:
    ParameterManager* parameterManager;

    JUCE_DECLARE_NON_COPYABLE (BasePluginCore)
};
