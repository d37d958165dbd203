#include <gtest/gtest.h>

#include "support/HostedPlugin.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_LV2_BUNDLE)

namespace
{
// A state whose editor part holds a pinned preset: set from the host's thread, the pins
// reach the content sources later, on the bundle's own message thread.
juce::MemoryBlock stateWithPins()
{
    juce::XmlElement state ("PluginState");
    state.setAttribute ("application", "Skorvath 2");
    auto* source = state.createNewChildElement ("Editor")
                       ->createNewChildElement ("Browsers")
                       ->createNewChildElement ("ContentBrowser");
    source->setAttribute ("name", "Presets");
    auto* entry = source->createNewChildElement ("SourcesManager")
                      ->createNewChildElement ("Sources")
                      ->createNewChildElement ("ContentSource");
    entry->setAttribute ("name", "User");
    entry->createNewChildElement ("pinned")->createNewChildElement ("item")->setAttribute ("name", "Lead");
    return hosted::encodeState (state);
}
} // namespace

// Destroying an instance on the host's thread while its message thread still has the
// state's pins to deliver must wait for that delivery, never run it on a freed object
// (AddressSanitizer builds of the suite watch this).
TEST (HostedLifetime, DestroyedRightAfterAStateIsSet)
{
    hosted::TemporaryHome home;
    const auto chunk = stateWithPins();

    for (int round = 0; round < 40; ++round)
    {
        juce::String error;
        auto vst3 = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
        ASSERT_NE (vst3, nullptr) << error;
        hosted::setVst3PluginChunk (*vst3, chunk);
        vst3.reset();

        juce::LV2PluginFormat format;
        auto lv2 = hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error);
        ASSERT_NE (lv2, nullptr) << error;
        juce::MemoryBlock lv2State;
        lv2->getStateInformation (lv2State);
        lv2->setStateInformation (lv2State.getData(), (int)lv2State.getSize());
        lv2.reset();
    }
}

#endif
