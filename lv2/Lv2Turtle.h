#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The bundle's description as the build writes it (JUCE's manifest program asks the
    library for it): JUCE's, with each host parameter as a control port of the real range,
    unit, choices and default, in its group, in place of JUCE's 0-to-1 patch properties. */
namespace Lv2Turtle
{
/** The extension JUCE's manifest program asks for. */
constexpr const char* recallUri = "https://lv2-extensions.juce.com/turtle_recall";
/** What the extension data holds: JUCE's program calls its one function with the path of
    the library inside its bundle, and takes 0 for success. */
const void* recallFeature();

/** JUCE's description of the plug-in (dsp.ttl) rewritten for the processor's parameters;
    empty when the text is not as JUCE writes it. */
juce::String describeControlPorts (const juce::String& juceDescription, juce::AudioProcessor& processor);

/** A port symbol from a name: lower case letters, digits and single underscores. */
juce::String symbolFor (const juce::String& name);
} // namespace Lv2Turtle
