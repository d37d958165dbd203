#pragma once

#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "cli/HostOptions.h"
#include "cli/RenderResult.h"

class BasePlugin;

namespace host
{

/** `render`: the input through a prepared processor, block by block, into the output file. */
namespace HostRender
{
/** Renders options.input (or the built-in signal) into options.output. The render stops,
    writing nothing, once stop is set (by a signal handler: read once per block). What the
    user should know that did not stop it goes into warnings. */
RenderResult render (juce::AudioProcessor& processor, BasePlugin* plugin, const HostOptions& options,
                     const std::function<void (double)>& progress, const std::atomic<int>* stop,
                     juce::StringArray& warnings);
} // namespace HostRender

} // namespace host
