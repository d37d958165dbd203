#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

#include "cli/HostOptions.h"
#include "cli/HostSession.h"

namespace host
{

/** The program skorvath-host: runs one command line and tells the user what it did. */
namespace HostProgram
{
/** Runs the arguments after the program's name; returns the exit status. stop is set by
    the program's signal handlers and read by a render between blocks. A render stopped
    by it returns interruptedStatus. */
int run (const juce::StringArray& args, const std::atomic<int>* stop);

constexpr int interruptedStatus = -1;

/** The report of a finished render: input, output, sound, quality, latency, length, peak
    and clipping. */
juce::String describeRender (const HostOptions& options, const HostSession::RenderResult& result,
                             const HostSession& session);

/** The clipping warning of a render into a fixed-point file, or empty. */
juce::String describeClipping (const HostSession::RenderResult& result);

juce::String getVersionText();
} // namespace HostProgram

} // namespace host
