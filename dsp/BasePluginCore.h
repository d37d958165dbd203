#pragma once

#include <juce_core/juce_core.h>

class Parameter;
class ParameterManager;

/** The interface of a DSP core: one per plug-in instance, owned by the plug-in object,
    told of every parameter change, prepared for a rate and block size, and bracketed around
    preset loads.

    The plug-in object calls the parameter, preset and processing functions with the
    plug-in lock held, so the core never sees two of them at once and needs no lock of its
    own; prepare and syncAllParameters run without it, while nothing can process.
*/
class BasePluginCore
{
public:
    using IdRanges = juce::Array<juce::Range<int>>;

    /** The manager is not owned and outlives the core; it may be null for a core driven
        directly (tests).
    */
    explicit BasePluginCore (ParameterManager* manager) noexcept
        : parameterManager (manager)
    {
    }
    virtual ~BasePluginCore() = default;

    /** Sizes everything for the plug-in's sample rate and maximum block size. Called from
        the host's prepare, while no audio runs; the one place where a core may allocate.

        sampleRateChanged is true on the first prepare and whenever the rate differs from
        the last one; blockSizeChanged when the maximum block size differs.
    */
    virtual void prepare (bool sampleRateChanged, bool blockSizeChanged) {}

    /** A parameter's value changed; called on the thread that changed it, which may be
        the audio thread (host automation). Must not allocate or block.
    */
    virtual void parameterChanged (Parameter* parameter) {}

    /** Bracket a preset of the given content type being applied; its values arrive
        through parameterChanged in between.
    */
    virtual void presetLoadStarting (int contentType) {}
    virtual void presetLoadFinished (int contentType) {}

    /** Bracket syncAllParameters. */
    virtual void parameterSyncStarting() {}
    virtual void parameterSyncFinished() {}

    /** The ids syncAllParameters walks; empty means every parameter of the manager. */
    virtual IdRanges getParameterIdRanges() { return {}; }

    /** Hands every parameter value to the core once. Called while the plug-in is set up,
        before anything can process, and without the plug-in lock.
    */
    void syncAllParameters();

    ParameterManager* getParameterManager() const noexcept { return parameterManager; }

protected:
    ParameterManager* parameterManager;

    JUCE_DECLARE_NON_COPYABLE (BasePluginCore)
};
