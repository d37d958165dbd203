/*
 * Runs one command from its arguments to its exit status. run parses the arguments, answers help
 * and version at once, and otherwise sets the data folders if asked, applies the options to a
 * HostSession and lets the session do the work. Results go to stdout, while errors, warnings and
 * the progress bar go to stderr, so the results can be redirected on their own. The session
 * collects warnings, which run fetches and prints before it reports an error from the same step.
 */
#include "cli/HostProgram.h"

#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/AudioFileFormats.h"
#include "plugin/BasePlugin.h"

namespace host
{

namespace
{
// fputs prints the text as it is, so a "%" in it, as in "Dynamics=40%", is not read as a format.
// Flushing here and in printErr keeps the two streams in order when both go to one terminal.
void printOut (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    std::fflush (stdout);
}

void printErr (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stderr);
    std::fflush (stderr);
}

void printWarnings (const juce::StringArray& warnings)
{
    for (const auto& warning : warnings)
        printErr ("skorvath-host: warning: " + warning + "\n");
}

// The terminal's width when the output goes to one (COLUMNS when set, as shells keep it,
// else the terminal's own), else the width the help is written for.
int outputWidth()
{
    // Redirected output gets a fixed width, so a saved list does not depend on the size of the
    // window.
    if (!isatty (fileno (stdout)))
        return 80;
    // Text that is no number gives 0, which fails the range test like any width below 20 or above
    // 10000, and the terminal is asked instead.
    if (const auto* columns = std::getenv ("COLUMNS"))
        if (const int n = juce::String (columns).trim().getIntValue(); n >= 20 && n <= 10000)
            return n;
    // A terminal that does not know its size can report 0 columns, and the fixed width is used
    // then.
    winsize size{};
    if (ioctl (fileno (stdout), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return (int)size.ws_col;
    return 80;
}

// Prints the error and returns the exit status for it, so run can leave with "return report
// (error)". An interruption returns early with a status of its own, and only usage errors get the
// hint about the help.
int report (const HostError& error)
{
    printErr ("skorvath-host: " + error.message + "\n");
    if (error.kind == HostError::Kind::interrupted)
        return HostProgram::interruptedStatus;
    if (error.kind == HostError::Kind::usage)
        printErr ("Try \"skorvath-host help" +
                  (error.helpTopic.isNotEmpty() ? " " + error.helpTopic : juce::String()) + "\".\n");
    return error.getExitStatus();
}

// Redraws one line in place, using "\r" to go back to its start. finish has to be called before
// other text is printed, or that text would run into the bar.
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
        // A fraction of 0.5 fills 20 of the 40 cells and shows 50%. The limits keep a fraction
        // above 1 from giving a negative number of blanks.
        const int filled = juce::jlimit (0, width, (int)(fraction * width));
        const int percent = juce::jlimit (0, 100, (int)(fraction * 100.0));
        // The callback may come far more often than the percentage changes, so unchanged ones are
        // not drawn again.
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
        std::fflush (stderr);
    }

    void finish()
    {
        // The bar is 47 columns wide: 40 cells, two brackets, a blank, three digits and the
        // percent sign. A larger width in update needs more blanks here.
        if (shown && lastPercent >= 0)
            std::fputs ("\r"
                        "                                                  "
                        "\r",
                        stderr);
    }

private:
    bool shown;
    // -1 means nothing drawn yet, so the first 0% counts as a change and finish knows whether
    // there is a bar to clear.
    int lastPercent = -1;
};

juce::String decibels (float gain)
{
    // Zero has no logarithm. Other gains are shown with a sign: 2.0 gives "+6.0 dBFS" and 0.5
    // gives "-6.0 dBFS".
    if (gain <= 0.0f)
        return "-inf dBFS";
    const auto db = juce::Decibels::gainToDecibels (gain, -1000.0f);
    return (db > 0.0f ? "+" : "") + juce::String (db, 1) + " dBFS";
}

juce::String channelsText (int channels)
{
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : juce::String (channels) + " channels";
}

// 96000 samples at 48000 Hz give "96000 samples (2.00 s)". The rate must not be 0.
juce::String lengthText (juce::int64 samples, double rate)
{
    return juce::String (samples) + " samples (" + juce::String ((double)samples / rate, 2) + " s)";
}
} // namespace

juce::String HostProgram::getVersionText()
{
    return "skorvath-host " SKORVATH_VERSION " (Skorvath 2, " + juce::SystemStats::getJUCEVersion() + ")\n";
}

// Gives an empty text when nothing was clipped, which tells run to print no warning.
juce::String HostProgram::describeClipping (const HostSession::RenderResult& result)
{
    if (result.clippedSamples == 0)
        return {};
    return juce::String (result.clippedSamples) + " samples clipped in the " + juce::String (result.bits) +
           "-bit output, up to " + juce::String (juce::Decibels::gainToDecibels (result.peak), 1) +
           " dB over full scale: lower the level (Output Volume, or turn on the Limiter), or write 32-bit "
           "float WAV (--bits 32).";
}

// Only for a render that succeeded, since it reads through result.format and divides by the sample
// rate.
juce::String HostProgram::describeRender (const HostOptions& options, const HostSession::RenderResult& result,
                                          const HostSession& session)
{
    const auto rate = result.sampleRate;
    auto target = quotedPath (options.output);
    // The two differ when the name given is a link, and the report then shows where the audio
    // really went.
    if (result.target != options.output)
        target << " (a link to " << quotedPath (result.target) << ")";

    juce::String text;
    text << "Rendered "
         << (options.testSignal ? juce::String ("the built-in test signal") : quotedPath (options.input))
         << "\n";
    text << "  input    " << juce::String (rate, 0) << " Hz, " << channelsText (result.inputChannels) << ", "
         << lengthText (result.inputLength, rate) << "\n";
    text << "  output   " << target << "\n"
         << "           " << result.format->describe (result.bits) << ", "
         << channelsText (result.outputChannels) << "\n";
    text << "  sound    " << session.describeSound (options) << "\n";
    text << "  quality  " << session.getQuality (options.offline)
         << (options.offline ? " (offline rendering)"
                             : " (real-time rendering; --offline uses the offline quality)")
         << "\n";
    text << "  latency  " << result.latencySamples << " samples ("
         << juce::String (1000.0 * result.latencySamples / rate, 1) << " ms), "
         << (options.trimLatency ? "trimmed: the output lines up with the input"
                                 : "kept at the start (--trim-latency removes it)")
         << "\n";
    text << "  length   " << lengthText (result.samplesWritten, rate) << "\n";
    text << "  peak     " << decibels (result.peak);
    // Samples over full scale are either counted as clipped or, with a count of 0 and a peak above
    // 1.0, were kept by a float file.
    if (result.clippedSamples > 0)
        text << ", clipped: " << result.clippedSamples << " samples over full scale in the " << result.bits
             << "-bit output, up to " << juce::String (juce::Decibels::gainToDecibels (result.peak), 1)
             << " dB";
    else if (result.peak > 1.0f)
        text << " (above full scale, kept by the float file)";
    text << "\n";
    return text;
}

// stop is passed on to session.render alone; the other commands run without it.
int HostProgram::run (const juce::StringArray& args, const std::atomic<int>* stop)
{
    HostOptions options;

    if (auto error = options.parse (args); error.failed())
        return report (error);

    if (options.command == HostOptions::Command::help)
    {
        printOut (options.helpTopic.isEmpty() ? HostOptions::getUsage()
                                              : HostOptions::getHelp (options.helpTopic));
        return 0;
    }

    if (options.command == HostOptions::Command::version)
    {
        printOut (getVersionText());
        return 0;
    }

    printWarnings (options.warnings);

    if (options.dataRoot != juce::File())
    {
        // A mistyped folder would otherwise be made, and the user's presets not be there.
        if (!options.dataRoot.isDirectory())
            return report (HostError::failure (
                "The data root " + quotedPath (options.dataRoot) +
                (options.dataRoot.exists() ? " is not a folder" : " does not exist") +
                ": --data-root names a folder that is there already (it holds user and shared)."));

        // Done before the HostSession is constructed, so that nothing the session does can use the
        // usual folders.
        BasePlugin::setBaseFolderRoots (options.dataRoot.getChildFile ("user"),
                                        options.dataRoot.getChildFile ("shared"));
    }

    HostSession session;

    // The result is held back so that the warnings are printed even when applying the options
    // failed.
    const auto applied = session.applyOptions (options);
    printWarnings (session.takeWarnings());
    if (applied.failed())
        return report (applied);

    switch (options.command)
    {
    case HostOptions::Command::params:
        printOut (session.listParameters (outputWidth()));
        return 0;

    case HostOptions::Command::presets:
        printOut (session.listPresets());
        return 0;

    case HostOptions::Command::stateSave:
        if (auto error = session.saveState (options.stateFile, options.overwrite); error.failed())
            return report (error);
        if (!options.quiet)
            printOut ("Saved the plug-in state to " + quotedPath (options.stateFile) + "\n  sound    " +
                      session.describeSound (options) + "\n");
        return 0;

    case HostOptions::Command::stateLoad:
    {
        // state load accepts no option that sets up the sound, so the list below shows what the
        // file brought.
        const auto loaded = session.loadState (options.stateFile);
        printWarnings (session.takeWarnings());
        if (loaded.failed())
            return report (loaded);
        printOut ("The state " + quotedPath (options.stateFile) + " sets:\n\n" +
                  session.listParameters (outputWidth()));
        return 0;
    }

    case HostOptions::Command::render:
    {
        ProgressBar bar (!options.quiet);
        auto result = session.render (
            options, [&bar] (double f) { bar.update (f); }, stop);
        // Clears the bar after a failed render too, before any warning or error is printed.
        bar.finish();
        printWarnings (session.takeWarnings());

        if (result.error.failed())
            return report (result.error);

        if (!options.quiet)
            printOut (describeRender (options, result, session));
        // Not tied to quiet: --quiet drops the report, but a damaged output still deserves its
        // warning.
        if (auto clipping = describeClipping (result); clipping.isNotEmpty())
            printErr ("skorvath-host: warning: " + clipping + "\n");
        return 0;
    }

    case HostOptions::Command::none:
    case HostOptions::Command::help:
    case HostOptions::Command::version:
        break;
    }

    return 0;
}

} // namespace host
