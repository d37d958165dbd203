#include <cstdio>
#include <unistd.h>

#include "cli/HostOptions.h"
#include "cli/HostSession.h"
#include "plugin/BasePlugin.h"

namespace
{
void printOut (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
}
void printErr (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stderr);
}

class ProgressBar
{
public:
    explicit ProgressBar (bool enabled)
        : shown (enabled && isatty (fileno (stderr)))
    {
    }

    void update (double fraction)
    {
        if (!shown)
            return;
        const int width = 40;
        const int filled = juce::jlimit (0, width, (int)(fraction * width));
        const int percent = juce::jlimit (0, 100, (int)(fraction * 100.0));
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
        std::fflush (stderr);
    }

    void finish()
    {
        if (shown && lastPercent >= 0)
            std::fputs ("\n", stderr);
    }

private:
    bool shown;
    int lastPercent = -1;
};

// What a render did, for the user: the source, the output and its format, the latency and
// the length written.
juce::String renderReport (const HostOptions& options, const HostSession::RenderResult& result,
                           const juce::String& pluginName)
{
    const auto source = options.input == juce::File() ? juce::String ("the built-in test signal")
                                                      : options.input.getFullPathName();
    return "Rendered " + source + " through " + pluginName + "\n" + "  into     " +
           options.output.getFullPathName() + "\n" + "  format   " + juce::String (result.sampleRate, 0) +
           " Hz, " + juce::String (result.inputChannels) + " in / " + juce::String (result.outputChannels) +
           " out, " + juce::String (options.offline ? "offline" : "real-time") + " rendering, block " +
           juce::String (options.blockSize) + "\n" + "  latency  " + juce::String (result.latencySamples) +
           " samples" + (options.trimLatency ? " (trimmed)" : " (kept; --trim-latency removes it)") + "\n" +
           "  length   " + juce::String (result.samplesWritten) + " samples (" +
           juce::String (result.samplesWritten / result.sampleRate, 2) + " s)\n";
}

int run (const juce::StringArray& args)
{
    HostOptions options;

    if (auto error = options.parse (args); error.isNotEmpty())
    {
        printErr ("skorvath-host: " + error + "\n");
        return 2;
    }

    if (options.command == HostOptions::Command::help)
    {
        printOut (HostOptions::getUsage());
        return 0;
    }

    if (options.dataRoot != juce::File())
        BasePlugin::setBaseFolderRoots (options.dataRoot.getChildFile ("user"),
                                        options.dataRoot.getChildFile ("shared"));

    HostSession session;

    if (auto error = session.applyOptions (options); error.isNotEmpty())
    {
        printErr ("skorvath-host: " + error + "\n");
        return 1;
    }

    switch (options.command)
    {
    case HostOptions::Command::params:
        printOut (session.listParameters());
        return 0;

    case HostOptions::Command::presets:
        printOut (session.listPresets());
        return 0;

    case HostOptions::Command::stateSave:
        if (auto error = session.saveState (options.stateFile); error.isNotEmpty())
            return printErr ("skorvath-host: " + error + "\n"), 1;
        if (!options.quiet)
            printOut ("Saved the plug-in state to " + options.stateFile.getFullPathName() + "\n");
        return 0;

    case HostOptions::Command::stateLoad:
        if (auto error = session.loadState (options.stateFile); error.isNotEmpty())
            return printErr ("skorvath-host: " + error + "\n"), 1;
        printOut (session.listParameters());
        return 0;

    case HostOptions::Command::render:
    {
        ProgressBar bar (!options.quiet);
        auto result = session.render (options, [&bar] (double f) { bar.update (f); });
        bar.finish();

        if (result.error.isNotEmpty())
            return printErr ("skorvath-host: " + result.error + "\n"), 1;

        if (!options.quiet)
            printOut (renderReport (options, result, session.getProcessor().getName()));
        return 0;
    }

    case HostOptions::Command::none:
    case HostOptions::Command::help:
        break;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    return run (args);
}
