/*
 * Lets tests run a plug-in object inside a real processor without touching the user's own folders.
 * A product subclass redirects its data folders and branch, and further subclasses swap the
 * version, the default state or the effect core. The recording core logs the calls it receives,
 * with the lock and denormal state at that moment, in a list that belongs to its plug-in object.
 * The factory at the end hands the plug-in to a processor and leaves the test a plain pointer for
 * inspection.
 */
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <juce_cryptography/juce_cryptography.h>

#include "dsp/VelquorEffectCore.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/Skorvath.h"
#include "support/TempFolder.h"

namespace plugintest
{
// True when some other thread than the asking one could not take the lock.
inline bool isLockHeldElsewhere (juce::CriticalSection& lock)
{
    // The lock is re-entrant, so a try from the thread that holds it would succeed; a fresh thread
    // also notices when the caller is the holder. The join comes before the read of held, so the
    // flag needs no atomic.
    bool held = false;
    std::thread probe (
        [&]
        {
            if (lock.tryEnter())
                lock.exit();
            else
                held = true;
        });
    probe.join();
    return held;
}

// The host slots' names, slot by slot.
inline const char* const hostNames[] = {"Dynamics",
                                        "Preamp",
                                        "Threshold",
                                        "Shape",
                                        "Filter 1 Type",
                                        "Filter 1 Cutoff",
                                        "Filter 1 Reso/Bandwidth",
                                        "Filter 1 Volume",
                                        "Filter 2 Type",
                                        "Filter 2 Cutoff",
                                        "Filter 2 Reso/Bandwidth",
                                        "Filter 2 Volume",
                                        "Filter 3 Type",
                                        "Filter 3 Cutoff",
                                        "Filter 3 Reso/Bandwidth",
                                        "Filter 3 Volume",
                                        "Distortion Function",
                                        "Signal Routing",
                                        "Limiter",
                                        "FX",
                                        "Output Volume"};

// Points the user's home (and so JUCE's user folders, which follow HOME) into the
// test's tree for its lifetime.
struct ScopedUserFolders
{
    // The old values are read in the initialisers, before the body overwrites them. The
    // environment belongs to the whole process, so nested objects must end in reverse order of
    // creation.
    explicit ScopedUserFolders (const juce::File& root)
        : oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        , oldConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
    {
        root.getChildFile ("home").createDirectory();
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", root.getChildFile ("home/.config").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolders()
    {
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", oldConfig.toRawUTF8(), 1);
    }

    juce::String oldHome, oldConfig;
};

// The product with its base folders inside a test folder and a branch of the test's
// choice.
class TestSkorvath : public Skorvath
{
public:
    explicit TestSkorvath (const juce::File& base, juce::String branchName = "master")
        : baseFolder (base)
        , branch (std::move (branchName))
    {
    }

    juce::File getUserDataBaseFolder (const juce::String& name) const override
    {
        return baseFolder.getChildFile ("user").getChildFile ("Kelvra Group").getChildFile (name);
    }

    juce::File getCommonDataBaseFolder (const juce::String& name) const override
    {
        return baseFolder.getChildFile ("shared").getChildFile ("Kelvra Group").getChildFile (name);
    }

    juce::String getBranch() const override { return branch; }

    juce::File baseFolder;
    juce::String branch;
};

// The product on a branch of the test's choice with a full version of its choice
// (empty: none).
class VersionedSkorvath : public TestSkorvath
{
public:
    VersionedSkorvath (const juce::File& base, juce::String branchName, juce::String version)
        : TestSkorvath (base, std::move (branchName))
        , fullVersion (std::move (version))
    {
    }

    juce::String getFullVersion() const override { return fullVersion; }

    juce::String fullVersion;
};

// The product without its embedded default state: it starts from the definitions.
class DefinitionDefaultsSkorvath : public TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;
    // Overridden together with the size, so that pointer and length agree on there being no data.
    const char* getDefaultStateData() const override { return nullptr; }
    int getDefaultStateSize() const override { return 0; }
};

// One call the recording core saw.
struct CoreCall
{
    enum Kind
    {
        prepare,
        parameter,
        syncStarting,
        syncFinished,
        stereo,
        mono
    };

    Kind kind;
    int numSamples = 0;
    bool lockHeld = false;
    bool denormalsOff = false;
    // Stays at -1, outside the normalised range of 0 to 1, when the manager has no such parameter.
    float dynamics = -1.0f; // "Dynamics" as the run saw it
    bool sameInputPointers = false;
    float firstRightInput = 0.0f;
};

// None of the overrides calls the base class or writes to the audio buffers, so a run leaves the
// output as it was passed in.
class RecordingCore : public VelquorEffectCore
{
public:
    // The base class takes the manager and the sample rate context from the owner, so both must
    // exist by now. The log is held by reference and must outlive the core's calls.
    RecordingCore (BasePlugin& owner, std::vector<CoreCall>& log)
        : VelquorEffectCore (owner.parameterManager.get(), owner.sampleRateContext)
        , plugin (owner)
        , calls (log)
    {
    }

    void prepare (bool, bool) override { record (CoreCall::prepare, 0); }
    void parameterChanged (Parameter*) override
    {
        if (recordParameters)
            record (CoreCall::parameter, 0);
    }
    void parameterSyncStarting() override { record (CoreCall::syncStarting, 0); }
    void parameterSyncFinished() override { record (CoreCall::syncFinished, 0); }

    void processStereo (const float* inL, const float* inR, float*, float*, int numSamples, bool) override
    {
        // The reference points into the log and is good until the next entry is added, so the
        // stereo fields are filled in at once. Reading inR[0] needs a block of at least one
        // sample.
        auto& call = record (CoreCall::stereo, numSamples);
        call.sameInputPointers = inL == inR;
        call.firstRightInput = inR[0];
    }

    void processMono (float*, int numSamples, bool) override { record (CoreCall::mono, numSamples); }

    bool recordParameters = true;
    // When false, the probe and its extra thread are skipped, and lockHeld stays false whatever
    // the lock's state.
    bool checkLock = true;

private:
    CoreCall& record (CoreCall::Kind kind, int numSamples)
    {
        CoreCall call{kind};
        call.numSamples = numSamples;
        call.lockHeld = checkLock && isLockHeldElsewhere (plugin.pluginLock);
        // Denormal handling is a setting of the current thread, so it is read here on the calling
        // thread and not in the probe.
        call.denormalsOff = juce::FloatVectorOperations::areDenormalsDisabled();

        if (auto* dyn = plugin.parameterManager->getParameterByName ("Dynamics"))
            call.dynamics = dyn->getNormalisedValue();

        calls.push_back (call);
        return calls.back();
    }

    BasePlugin& plugin;
    std::vector<CoreCall>& calls;
};

class RecordingSkorvath : public TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;

    BasePluginCore* createEffectCore() override
    {
        // The log belongs to this object and goes on across a newly created core, while the member
        // points to the latest one. A call from a base constructor would not reach this override.
        core = new RecordingCore (*this, calls);
        return core;
    }

    std::vector<CoreCall> calls;
    RecordingCore* core = nullptr;
};

// A processor around a plug-in object of the test's own.
template <typename PluginType, typename... Args>
std::unique_ptr<PluginAudioProcessor> makeProcessor (PluginType*& plugin, Args&&... args)
{
    auto owned = std::make_unique<PluginType> (std::forward<Args> (args)...);
    // Taken before the move, which leaves owned null. Ownership passes on with the move, so the
    // plain pointer must not be used to delete the plug-in.
    plugin = owned.get();
    return std::make_unique<PluginAudioProcessor> (std::move (owned));
}
} // namespace plugintest
