#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BasePlugin;
class ContentSource;
class ContentItem;

namespace host
{

/** The tables of `params` and `presets`. */
namespace HostTables
{
/** The parameter table: value, default, unit, MIDI controller, range or choices; then the
    qualities. Its lines fit the width: where the ranges and choices do not fit beside the
    rest, each goes on lines of its own below its parameter. */
juce::String listParameters (juce::AudioProcessor& processor, BasePlugin* plugin, int width);

/** The factory and user presets with their tags; one that cannot be loaded is marked with
    the reason. */
juce::String listPresets (BasePlugin& plugin);

/** Why a preset that the source lists cannot be loaded, or empty when it can. */
juce::String whyNotLoadable (ContentSource& source, const ContentItem& item);
} // namespace HostTables

} // namespace host
