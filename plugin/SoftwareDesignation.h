#pragma once

#include <juce_core/juce_core.h>

/** Identity of a piece of software: what the About window, the build line and the
    developer log show. The product supplies the texts that have no default. */
class SoftwareDesignation
{
public:
    virtual ~SoftwareDesignation() = default;

    virtual juce::String getName() const = 0;
    virtual juce::String getDescription() const = 0;
    virtual juce::String getVersion() const = 0;
    virtual juce::String getWebPage() const = 0;
    virtual juce::String getYear() const = 0;
    virtual juce::File getPluginFile() const = 0;
    virtual juce::String getBuildDate() const = 0;
    virtual juce::String getBuildId() const = 0;
    virtual juce::String getPlatform() const = 0;
    virtual juce::String getBranch() const = 0;
    virtual juce::String getFullVersion() const = 0;
};
