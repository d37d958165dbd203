#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BasePlugin;

namespace host
{

/** What a state or preset file set that the plug-in could not take as it was. */
namespace StateCheck
{
/** Called after the document was applied: each value the plug-in left out or changed, as
    a sentence that says what it took instead. */
juce::StringArray check (juce::AudioProcessor& processor, BasePlugin& plugin,
                         const juce::XmlElement& document, const juce::File& file);
} // namespace StateCheck

} // namespace host
