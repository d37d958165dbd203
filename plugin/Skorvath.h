#pragma once

#include "parameters/SkorvathParameterIds.h"
#include "plugin/VelquorEffect.h"

class SkorvathParameterManager;

/** The product: a multiband distortion effect. Only the answers that make the framework
    this product live here; the sound is its core's (SkorvathCore). */
class Skorvath : public VelquorEffect
{
public:
    /** With the parameter set of the embedded definition document. */
    Skorvath();
    ~Skorvath() override;

    /** A new instance, owned by the caller: what the host processor makes. */
    static BasePlugin* create();

    // SoftwareDesignation
    juce::String getDescription() const override { return "Multiband Distortion Unit"; }
    juce::String getVersion() const override { return "2.3.2"; }
    juce::String getFullVersion() const override { return "2.3.2"; }
    juce::String getWebPage() const override { return "https://kelvra.invalid/products/skorvath2"; }
    juce::String getYear() const override { return "2008"; }
    juce::String getBuildDate() const override { return "2023-02-06"; }
    juce::String getBuildId() const override { return "698C5A4"; }
    juce::String getBranch() const override { return "master"; }

    juce::String getProductName() const override { return "Skorvath 2"; }
    juce::String getShortCode() const override { return "SK"; }
    juce::String getCompactName() const override { return "Skorvath2"; }

    /** The core's: oversampling, the dynamics' look-ahead and the limiter's when it is on. */
    int getLatencySamples() override;
    int getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                        const juce::AudioChannelSet& mainOutput,
                                        bool idForAudioSuite) const override;
    int getNumPresetParameters() const override { return SkorvathParameterIds::numPresetParameters; }
    juce::String getBypassPresetName() const override { return "- Bypass -"; }
    bool acceptsHostParameter (int slot, Parameter* parameter, bool notify) override;
    juce::String getPresetFileExtension() const override { return ".skprs2"; }
    /** The product's editor: the effect editor with the clip indicators and the logo. */
    PluginEditor* createEditor() override;
    /** A SkorvathCore on the plug-in's parameters. */
    BasePluginCore* createEffectCore() override;
    /** The embedded default state document. */
    const char* getDefaultStateData() const override;
    int getDefaultStateSize() const override;

    /** The parameter manager, as the product's own type; the plug-in owns it. */
    SkorvathParameterManager* getProductParameters() const noexcept { return productParameters; }

private:
    explicit Skorvath (SkorvathParameterManager* manager);

    SkorvathParameterManager* productParameters;
};
