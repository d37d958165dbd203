/*
 * Runs the command-line host on small generated files and compares the text it prints with what
 * the written files and the plug-in itself hold. A test first puts its input into the fixture's
 * folder, then calls runHost, and looks at the exit status before it reads the report on standard
 * output and the warnings on standard error. Expected numbers such as length, peak and clipped
 * samples are worked out from the output read back, so the report is held against the file. The
 * helpers at the top pick single lines and table rows out of the printed text and write gains the
 * way the report does.
 */
#include "HostFixture.h"

#include "cli/HostSession.h"
#include "plugin/MidiCcMap.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"

// The command-line host's classes, by their short names.
using namespace host;

// The factory function a JUCE plug-in defines. It returns a new processor that the caller owns,
// which is why the tests below put the result straight into a unique_ptr.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using HostReport = HostFixture;

// The line of a report or table that starts with the given text, or empty.
juce::String lineStarting (const juce::String& text, const juce::String& start)
{
    // The first match wins, so the start must be long enough to tell lines apart. Report labels
    // are passed with their two leading blanks for that reason.
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith (start))
            return line;
    // An empty result makes a comparison with the expected line fail, so a missing line needs no
    // check of its own.
    return {};
}

// A row of the parameter table: its line, and the range or choices on the indented lines
// below it when they did not fit beside it, after two blanks, as one cell.
juce::String rowStarting (const juce::String& text, const juce::String& start)
{
    const auto lines = juce::StringArray::fromLines (text);
    // Like lineStarting this stops at the first match, but it goes by index because the lines
    // after the match may belong to the row.
    for (int i = 0; i < lines.size(); ++i)
    {
        if (!lines[i].startsWith (start))
            continue;
        auto row = lines[i];
        // Four leading blanks mark a line that continues the row; the first line without them ends
        // it. The first continuation is joined with two blanks, which the tests read as a cell
        // border, and later ones with a single blank, so a list of choices broken over three lines
        // still comes out as one cell.
        for (int j = i + 1; j < lines.size() && lines[j].startsWith ("    "); ++j)
            row << (j == i + 1 ? "  " : " ") << lines[j].trim();
        return row;
    }
    return {};
}

// Takes strings made at run time next to literals, so a default asked from the plug-in can stand
// in an expected row beside fixed text.
juce::StringArray cells (std::initializer_list<juce::String> items)
{
    juce::StringArray array;
    for (const auto& item : items)
        array.add (item);
    return array;
}

juce::String lastCell (const juce::StringArray& cells)
{
    // With no cells the index is -1, for which StringArray gives an empty string. A missing row
    // thus fails the comparison instead of reading outside the array.
    return cells[cells.size() - 1];
}

// The largest absolute sample over all channels, as a linear gain where 1.0 is full scale. A
// buffer without channels gives 0.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return peak;
}

juce::String dbText (float gain)
{
    const auto db = juce::Decibels::gainToDecibels (gain);
    return (db > 0.0f ? "+" : "") + juce::String (db, 1);
}

TEST_F (HostReport, ReportNamesWhatTheRenderDid)
{
    // The first case picks a preset by name, so the presets have to be in place before the runs.
    installFactoryPresets();
    ASSERT_TRUE (writeWav (file ("in.wav"), makeInput (44100.0, 22050), 44100.0));

    struct Case
    {
        juce::StringArray options;
        const char *sound, *quality, *latency;
    };
    // The two cases take opposite sides: a preset against the start sound with changes, offline
    // against real-time, trimmed against kept latency. The second also gives one parameter as text
    // in its own unit and one as a host value, and writes the quality in capitals to show that
    // case does not matter.
    const Case cases[] = {
        {{"--preset", "Tube Drive", "--trim-latency", "--offline", "--quality", "high"},
         "preset \"Tube Drive\"",
         "High (offline rendering)",
         "trimmed: the output lines up with the input"},
        {{"--set", "Preamp=+6dB", "--value", "FX=0.5", "--quality", "DRAFT"},
         "the plug-in's start sound \"Breathing Transients\", then Preamp = +6dB, FX = host value 0.5",
         "Draft (real-time rendering; --offline uses the offline quality)",
         "kept at the start (--trim-latency removes it)"},
    };

    int index = 0;
    for (const auto& c : cases)
    {
        // A new name per case, because the host refuses an output that exists unless --overwrite
        // is given.
        const auto out = path ("out" + juce::String (index++) + ".wav");
        juce::StringArray args{"render", path ("in.wav"), out};
        args.addArray (c.options);
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = runHost (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readAudio (out);
        const auto& report = run.out;
        EXPECT_TRUE (report.startsWith ("Rendered \"" + path ("in.wav") + "\"\n")) << report;
        // 22050 samples at 44100 Hz last 0.50 s.
        EXPECT_EQ (lineStarting (report, "  input"), "  input    44100 Hz, stereo, 22050 samples (0.50 s)");
        EXPECT_EQ (lineStarting (report, "  output"), "  output   \"" + out + "\"");
        // This line has no label to search for, so it is found by the line break and the eleven
        // blanks that put it under the quoted output name.
        EXPECT_TRUE (report.contains ("\n           WAV, 32-bit float, stereo\n")) << report;
        EXPECT_EQ (lineStarting (report, "  sound"), "  sound    " + juce::String (c.sound));
        EXPECT_EQ (lineStarting (report, "  quality"), "  quality  " + juce::String (c.quality));
        // Just the end is compared; what the line says before it is left open.
        EXPECT_TRUE (lineStarting (report, "  latency").endsWith (c.latency)) << report;
        // The length is taken from the rendered file, not from the input, since without
        // --trim-latency the output is longer than what went in.
        EXPECT_EQ (lineStarting (report, "  length"),
                   "  length   " + juce::String (rendered.getNumSamples()) + " samples (" +
                       juce::String (rendered.getNumSamples() / 44100.0, 2) + " s)");
        EXPECT_EQ (lineStarting (report, "  peak"), "  peak     " + dbText (peakOf (rendered)) + " dBFS");
        // A render without clipping leaves standard error empty, so scripts can take text there as
        // a sign of trouble.
        EXPECT_EQ (run.err, "");
    }
}

TEST_F (HostReport, ClippedFixedPointRenderSaysHowMuch)
{
    ASSERT_TRUE (writeWav (file ("in.wav"), makeInput (44100.0, 22050), 44100.0));
    // Much gain in, more gain out and no limiter: together they push the signal well past full
    // scale.
    const juce::StringArray loud{"--set", "Preamp=+24dB", "--set", "Output Volume=+12dB",
                                 "--set", "Limiter=Off"};

    // The same render into a float file holds what the fixed-point ones clip.
    juce::StringArray args{"render", path ("in.wav"), path ("float.wav")};
    args.addArray (loud);
    const auto floatRun = runHost (args);
    ASSERT_EQ (floatRun.exitCode, 0) << floatRun.output;
    const auto full = readAudio (file ("float.wav"));
    // Samples are counted in each channel separately and must lie strictly above 1.0. The
    // fixed-point reports further down have to name this same number, so the renders must be
    // repeatable.
    int over = 0;
    for (int c = 0; c < full.getNumChannels(); ++c)
        for (int i = 0; i < full.getNumSamples(); ++i)
            over += std::abs (full.getSample (c, i)) > 1.0f ? 1 : 0;
    // Makes sure there is something to clip. Without it, a quiet render would leave the checks
    // below with nothing to prove.
    ASSERT_GT (over, 100);
    EXPECT_TRUE (floatRun.out.contains ("(above full scale, kept by the float file)")) << floatRun.out;
    // Looks at the whole output, so neither the report nor a warning may speak of clipping for a
    // float file.
    EXPECT_FALSE (floatRun.output.contains ("clipped"));

    // The depths are kept as text because they serve as option, as part of the file name and
    // inside the expected sentences.
    for (const auto* bits : {"16", "24"})
    {
        SCOPED_TRACE (bits);
        const auto name = path ("fixed" + juce::String (bits) + ".wav");
        juce::StringArray fixed{"render", path ("in.wav"), name, "--bits", bits};
        fixed.addArray (loud);
        const auto run = runHost (fixed);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The excess over full scale is the peak in dB without its plus: a peak of 2.0 is "+6.0
        // dBFS" in the peak line and "up to 6.0 dB" after it.
        const auto amount = dbText (peakOf (full)).trimCharactersAtStart ("+");
        EXPECT_EQ (lineStarting (run.out, "  peak"),
                   "  peak     " + dbText (peakOf (full)) + " dBFS, clipped: " + juce::String (over) +
                       " samples over full scale in the " + bits + "-bit output, up to " + amount + " dB");
        // The same count and amount go to standard error in other words, where they survive
        // --quiet and a redirected report.
        EXPECT_TRUE (run.err.startsWith ("skorvath-host: warning: " + juce::String (over) +
                                         " samples clipped in the " + bits + "-bit output, up to " + amount +
                                         " dB over full scale"))
            << run.err;
        // Full scale is the most a fixed-point file can hold, so the excess is gone from the file
        // itself.
        EXPECT_LE (peakOf (readAudio (name)), 1.0f);
    }

    // Quiet silences the report, never the warning.
    juce::StringArray quiet{"render", path ("in.wav"), path ("quiet.wav"), "--bits", "16", "--quiet"};
    quiet.addArray (loud);
    const auto run = runHost (quiet);
    EXPECT_EQ (run.out, "");
    EXPECT_TRUE (run.err.contains ("warning: " + juce::String (over) + " samples clipped")) << run.err;
}

TEST_F (HostReport, EachOutputTypeWithItsSampleFormats)
{
    const auto input = makeInput (44100.0, 11025);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, 44100.0));
    {
        // One channel copied from the stereo input, saved with 24 bits. Its row below still
        // expects 32-bit float, since the output's depth follows the output type and --bits, not
        // the input.
        juce::AudioBuffer<float> mono (1, 11025);
        mono.copyFrom (0, 0, input, 0, 0, 11025);
        ASSERT_TRUE (writeWav (file ("mono.wav"), mono, 44100.0, 24));
    }

    // One render: the files, the depth to ask for, the report's description, and what a reader
    // must find in the result. A null depth leaves --bits out and so tests the default of that
    // type.
    struct Case
    {
        const char *in, *out, *bits, *described;
        int readBits;
        const char* readFormat;
    };
    // The order counts: the last row reads the h.ogg that an earlier row wrote. The upper-case
    // e.AIF shows that the extension's case does not matter.
    const Case cases[] = {
        {"in.wav", "a.wav", nullptr, "WAV, 32-bit float, stereo", 32, "WAV file"},
        {"in.wav", "b.wav", "16", "WAV, 16-bit, stereo", 16, "WAV file"},
        {"in.wav", "c.wav", "24", "WAV, 24-bit, stereo", 24, "WAV file"},
        {"in.wav", "d.aiff", nullptr, "AIFF, 24-bit, stereo", 24, "AIFF file"},
        {"in.wav", "e.AIF", "16", "AIFF, 16-bit, stereo", 16, "AIFF file"},
        {"in.wav", "f.flac", nullptr, "FLAC, 24-bit, stereo", 24, "FLAC file"},
        {"in.wav", "g.flac", "16", "FLAC, 16-bit, stereo", 16, "FLAC file"},
        {"in.wav", "h.ogg", nullptr, "Ogg Vorbis, about 256 kbps, stereo", 16, "Ogg-Vorbis file"},
        {"mono.wav", "i.wav", nullptr, "WAV, 32-bit float, mono", 32, "WAV file"},
        {"h.ogg", "j.flac", nullptr, "FLAC, 24-bit, stereo", 24, "FLAC file"}, // Ogg Vorbis is read too
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& c : cases)
    {
        juce::StringArray args{"render", path (c.in), path (c.out), "--trim-latency"};
        if (c.bits != nullptr)
            args.addArray ({"--bits", c.bits});
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = runHost (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.out.contains ("\n           " + juce::String (c.described) + "\n")) << run.out;

        // The output is opened by JUCE's own readers, independent of what the host claims to have
        // written. createReaderFor hands over ownership, and gives null if no format can read the
        // file.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (c.out)));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.readFormat);
        EXPECT_EQ ((int)reader->bitsPerSample, c.readBits);
        // Ogg Vorbis decodes to float; of the others only float WAV holds it.
        EXPECT_EQ (reader->usesFloatingPointData,
                   juce::String (c.described).contains ("float") || juce::String (c.out).endsWith (".ogg"));
        EXPECT_EQ ((int)reader->numChannels, juce::String (c.described).endsWith ("mono") ? 1 : 2);
        // With --trim-latency the output must have exactly the input's 11025 samples. The Ogg
        // Vorbis row gets a leeway of 2048.
        EXPECT_NEAR ((double)reader->lengthInSamples, 11025.0,
                     juce::String (c.out).endsWith ("ogg") ? 2048 : 0);
    }
}

TEST_F (HostReport, FloatWavCarriesTheExtendedFormatHeader)
{
    ASSERT_EQ (runHost ({"render", "--test-signal", path ("float.wav"), "--quiet"}).exitCode, 0);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("float.wav").loadFileAsData (bytes));
    // The stream reads from the block without copying it, so the block has to outlive the stream.
    juce::MemoryInputStream in (bytes, false);
    // Chunk names are read big-endian so that their letters keep the order of the text; the
    // numbers in a RIFF file are little-endian, which readInt and readShort expect.
    ASSERT_EQ (in.readIntBigEndian(), (int)juce::ByteOrder::bigEndianInt ("RIFF"));
    // The size field leaves out the eight bytes of the name and of itself: a file of 1000 bytes
    // holds 992 here. Going through an unsigned type keeps large sizes from turning negative.
    EXPECT_EQ ((juce::int64) (juce::uint32)in.readInt() + 8, (juce::int64)bytes.getSize());
    ASSERT_EQ (in.readIntBigEndian(), (int)juce::ByteOrder::bigEndianInt ("WAVE"));

    // The chunks by name: size and where their content starts.
    std::map<juce::String, std::pair<int, juce::int64>> chunks;
    while (!in.isExhausted())
    {
        // Four letters and a fifth byte that stays zero, so the name ends properly when it becomes
        // a string.
        char id[5] = {};
        in.read (id, 4);
        const int size = in.readInt();
        chunks[id] = {size, in.getPosition()};
        // RIFF chunks begin at even offsets, and the padding byte is not part of the size: a chunk
        // of 5 bytes is skipped as 6, one of 18 as 18. Without the padding the walk would read the
        // next name one byte off.
        in.skipNextBytes (size + (size & 1));
    }
    // Stops here if a chunk is absent, because looking it up below would silently add an empty
    // entry.
    ASSERT_TRUE (chunks.count ("fmt ") && chunks.count ("fact") && chunks.count ("data"));

    const auto [fmtSize, fmtStart] = chunks["fmt "];
    EXPECT_EQ (fmtSize, 18) << "WAVEFORMATEX: the format with its extension size";
    in.setPosition (fmtStart);
    EXPECT_EQ (in.readShort(), 3) << "IEEE float";
    // From here on in the order of the header: two channels, the rate, bytes per second (48000 * 8
    // = 384000), bytes per frame (2 channels of 4 bytes), bits per sample, and an extension of
    // zero bytes.
    EXPECT_EQ (in.readShort(), 2);
    EXPECT_EQ (in.readInt(), 48000);
    EXPECT_EQ (in.readInt(), 48000 * 8);
    EXPECT_EQ (in.readShort(), 8);
    EXPECT_EQ (in.readShort(), 32);
    EXPECT_EQ (in.readShort(), 0);

    // A frame is one float for each of the two channels, 8 bytes, so 384000 bytes of data would be
    // 48000 frames. The "fact" chunk and the decoded file must agree with that number.
    const auto frames = chunks["data"].first / 8;
    in.setPosition (chunks["fact"].second);
    EXPECT_EQ (in.readInt(), frames);
    EXPECT_EQ (readAudio (file ("float.wav")).getNumSamples(), frames);

    // What the issue was about: sox reads it without a warning.
    const auto sox = juce::File ("/usr/bin/sox");
    // Skipping ends the test at this point, but the header checks above have already run.
    if (!sox.existsAsFile())
        GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
    // "-n" writes no audio and "stat" prints its figures to standard error, so that is where both
    // the length and a possible warning are looked for.
    const auto run = HostProcess::run ({sox.getFullPathName(), path ("float.wav"), "-n", "stat"}, root, home);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.err.contains ("Length (seconds)")) << run.err;
    EXPECT_FALSE (run.err.contains ("WARN")) << run.err;
}

TEST_F (HostReport, ParamsShowValueDefaultRangeChoicesUnitAndQualities)
{
    // The defaults as the plug-in itself tells them.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // Turns the plug-in's normalised default into the text it shows. The expected rows follow the
    // plug-in this way when a default changes.
    auto defaultOf = [&processor] (const char* name)
    {
        auto* p = HostSession::findParameter (*processor, name);
        return p->getText (p->getDefaultValue(), 1024);
    };

    // The lower-case "filter 2 type=bp" must still reach "Filter 2 Type" and come out as "BP", so
    // names and choices are matched without regard to case.
    const auto run =
        runHost ({"params", "--set", "Dynamics=40%", "--set", "filter 2 type=bp", "--quality", "high"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto& table = run.out;

    // Splits a row at runs of two or more blanks, so names such as "Filter 2 Type" stay whole.
    // Three blanks become a tab and a blank: trimming takes the odd blank away, and longer runs
    // leave empty cells, which are dropped. No quote characters are given, so the quotes around
    // choices are kept as text.
    auto columns = [] (const juce::String& line)
    {
        juce::StringArray cells;
        cells.addTokens (line.replace ("  ", "\t"), "\t", "");
        cells.trim();
        cells.removeEmptyStrings();
        return cells;
    };

    EXPECT_EQ (columns (rowStarting (table, "Parameter")),
               cells ({"Parameter", "Value", "Default", "Unit", "MIDI", "Range or choices"}));
    // The blank after the name keeps a longer name with the same beginning from matching.
    EXPECT_EQ (columns (rowStarting (table, "Dynamics ")),
               cells ({"Dynamics", "40%", defaultOf ("Dynamics"), "%", "-", "0% to 100%"}));
    // Not set on the command line, so value and default are the same text.
    EXPECT_EQ (columns (rowStarting (table, "Preamp ")),
               cells ({"Preamp", defaultOf ("Preamp"), defaultOf ("Preamp"), "dB", "-", "0.0dB to +48.0dB"}));
    EXPECT_EQ (lastCell (columns (rowStarting (table, "Filter 1 Cutoff "))), "20Hz to 20000Hz");
    EXPECT_EQ (columns (rowStarting (table, "Filter 2 Type ")),
               cells ({"Filter 2 Type", "BP", defaultOf ("Filter 2 Type"), "-", "-",
                       "\"Off\", \"LP\", \"BP\", \"HP\", \"BR\""}));
    EXPECT_EQ (lastCell (columns (rowStarting (table, "Limiter "))), "\"Off\", \"On\"");
    EXPECT_EQ (columns (rowStarting (table, "FX ")), cells ({"FX", defaultOf ("FX"), defaultOf ("FX"), "%",
                                                             "-", "0/100% (Dry/Wet) to 100/0% (Dry/Wet)"}));
    // Without --offline, --quality changes the real-time quality alone; the offline row below
    // still shows Normal.
    EXPECT_EQ (columns (rowStarting (table, "Real-time")),
               cells ({"Real-time (--quality)", "High", "Normal", "Draft, Normal, High, Ultra"}));
    EXPECT_EQ (columns (rowStarting (table, "Offline")),
               cells ({"Offline (with --offline)", "Normal", "Normal", "Draft, Normal, High, Ultra"}));
    // A row per parameter (ranges apart, on 80 columns), the headers, a blank line, the qualities.
    const auto lines = juce::StringArray::fromLines (table.trimEnd());
    // Lines with four leading blanks continue a row and are left out, while the blank line counts.
    // The end is trimmed first, since the empty piece after the last line break would count too.
    const auto rows = std::count_if (lines.begin(), lines.end(),
                                     [] (const juce::String& line) { return !line.startsWith ("    "); });
    EXPECT_EQ (rows, processor->getParameters().size() + 5);
}

// On 80 columns the ranges and choices go below their parameters; a terminal wide enough
// for each range and choice beside the values shows them there, long lists going on below
// in that column. Only a terminal is measured: piped, the table is the 80-column one.
TEST_F (HostReport, ParamsShowTheRangesBesideTheValuesOnAWideTerminal)
{
    // Asks the session directly, which lets the test choose widths without needing a terminal.
    HostSession session;
    const int rangeColumn = 76;
    for (const int width : {80, 100, 111, 112, 140, 200})
    {
        SCOPED_TRACE (width);
        const auto table = session.listParameters (width);
        const auto lines = juce::StringArray::fromLines (table.trimEnd());
        // Holds in both layouts: a line that is too long would wrap and break the columns.
        for (const auto& line : lines)
            EXPECT_LE (line.length(), width) << line;

        // The range column begins after 76 characters and this range has 36, so 112 is the first
        // width that holds it. The widths 111 and 112 in the list test both sides of that limit.
        const bool beside = width >= 112; // the longest range: "0/100% (Dry/Wet) to 100/0% (Dry/Wet)"
        EXPECT_EQ (lines[0].endsWith ("Range or choices"), beside) << lines[0];
        EXPECT_EQ (lines[0].startsWith ("Parameter "), true);
        // Gives the index instead of the text, because the narrow layout puts the range on the
        // line after the match. A missing row gives -1, which the assertions catch before the
        // index is used.
        auto lineOf = [&lines] (const char* start)
        {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].startsWith (start))
                    return i;
            return -1;
        };
        for (const auto& [name, range] : {std::pair<const char*, const char*>{"Dynamics ", "0% to 100%"},
                                          {"FX ", "0/100% (Dry/Wet) to 100/0% (Dry/Wet)"},
                                          {"Filter 1 Type ", "\"Off\", \"LP\", \"BP\", \"HP\", \"BR\""}})
        {
            const int row = lineOf (name);
            ASSERT_GE (row, 0) << name;
            // Beside the values, the rest of the line from the range column must be the range and
            // nothing more. Below them, the next line must be four blanks and the range.
            if (beside)
                EXPECT_EQ (lines[row].substring (rangeColumn), range) << lines[row];
            else
                EXPECT_EQ (lines[row + 1], "    " + juce::String (range)) << lines[row + 1];
        }

        // Every choice of the longest list, in order: beside, in the range column over the
        // lines below; else indented on lines of their own.
        const int routing = lineOf ("Signal Routing ");
        ASSERT_GE (routing, 0);
        juce::StringArray parts;
        if (beside)
            parts.add (lines[routing].substring (rangeColumn));
        // The list goes on until a line that starts without a blank, which is the next parameter.
        for (int i = routing + 1; i < lines.size() && lines[i].startsWith (" "); ++i)
        {
            EXPECT_TRUE (lines[i].startsWith (juce::String::repeatedString (" ", beside ? rangeColumn : 4)))
                << lines[i];
            parts.add (lines[i].trim());
        }
        // Joined with single blanks, the pieces give the same text wherever the width broke the
        // list, so one expected string serves all widths.
        EXPECT_EQ (parts.joinIntoString (" "),
                   "\"All PRE\", \"2-PRE / 1-POST\", \"1-PRE / 2-POST\", \"All POST\", \"1-SIDE / 2-PRE\", "
                   "\"1-SIDE / 2-POST\", \"SIDE / PRE / POST\", \"2-SIDE / 1-PRE\", \"2-SIDE / 1-POST\"");
    }

    // Through the program: the width of the terminal it writes to, COLUMNS first.
    const auto script = juce::File ("/usr/bin/script");
    if (!script.existsAsFile())
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    // Both runs get the same COLUMNS, so a difference between them can come only from one writing
    // to a pipe and the other to a terminal.
    setenv ("COLUMNS", "150", 1);
    const auto piped = runHost ({"params"});
    // script runs the command on a pseudo-terminal and throws its own record away. "-e" passes on
    // the program's exit status, without which a failed run would look like success, and "-c"
    // takes the command as one string.
    const auto onTerminal = HostProcess::run (
        {script.getFullPathName(), "-qec", hostArgs ({"params"}).joinIntoString (" "), "/dev/null"}, root,
        home);
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would pass
    // the variable on to later tests.
    unsetenv ("COLUMNS");
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    ASSERT_EQ (onTerminal.exitCode, 0) << onTerminal.output;
    EXPECT_TRUE (piped.out.startsWith ("Parameter ") &&
                 !piped.out.upToFirstOccurrenceOf ("\n", false, false).contains ("Range"))
        << piped.out;
    EXPECT_TRUE (
        onTerminal.out.upToFirstOccurrenceOf ("\n", false, false).trimEnd().endsWith ("Range or choices"))
        << onTerminal.out;
    // A terminal turns the line break into "\r\n". The range standing right before it shows that
    // it ends the row.
    EXPECT_TRUE (onTerminal.out.contains ("0% to 100%\r\n")) << onTerminal.out;
}

TEST_F (HostReport, StateLoadShowsQualitiesAndControllers)
{
    // A state whose CC map sends controller 20 to "Output Volume", at offline quality Ultra.
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        // A reference into the processor, valid as long as the unique_ptr above holds it.
        auto& plugin = *HostSession::pluginOf (*processor);
        plugin.midiCcMap.assign (plugin.parameterManager->getParameterByName ("Output Volume"), 20);
        plugin.getOfflineQuality()->setValueFromText ("Ultra", true);
        juce::MemoryBlock chunk;
        // The same call a host makes to save a project, so the file holds what the plug-in itself
        // would store.
        processor->getStateInformation (chunk);
        ASSERT_TRUE (file ("mapped.state").replaceWithData (chunk.getData(), chunk.getSize()));
    }

    // The state is named without its folder here, while the report must give the full path.
    const auto run = runHost ({"state", "load", "mapped.state"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.out.startsWith ("The state \"" + path ("mapped.state") + "\" sets:\n")) << run.out;
    // The blanks on both sides make the number match whole: "CC 20" inside "CC 120" or "CC 200"
    // would not do.
    EXPECT_TRUE (rowStarting (run.out, "Output Volume ").contains (" CC 20 ")) << run.out;
    EXPECT_TRUE (lineStarting (run.out, "Offline (with --offline)").contains (" Ultra ")) << run.out;
    // The state was saved with the real-time quality untouched, so it shows Normal while the
    // offline one shows Ultra.
    EXPECT_TRUE (lineStarting (run.out, "Real-time (--quality)").contains (" Normal ")) << run.out;

    // Saved again by the program with other qualities, the state keeps them.
    ASSERT_EQ (
        runHost ({"state", "save", "again.state", "--state", "mapped.state", "--quality", "draft"}).exitCode,
        0);
    // A fresh run reads the second file, so the controller and both qualities can have come only
    // from what was saved.
    const auto again = runHost ({"state", "load", "again.state"});
    EXPECT_TRUE (lineStarting (again.out, "Real-time (--quality)").contains (" Draft ")) << again.out;
    EXPECT_TRUE (lineStarting (again.out, "Offline (with --offline)").contains (" Ultra ")) << again.out;
    EXPECT_TRUE (rowStarting (again.out, "Output Volume ").contains (" CC 20 ")) << again.out;
}

TEST_F (HostReport, HelpForEveryCommandAndTheVersion)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // Asked from the plug-in, so a new version number needs no change here.
    const auto version = HostSession::pluginOf (*processor)->getVersion();

    struct Case
    {
        juce::StringArray args;
        const char* starts;
        const char* mentions;
    };
    // Help wins over incomplete arguments: "render in.wav --help" names no output and an input
    // this test never makes, yet it must print the usage and end with status 0.
    const Case cases[] = {
        {{"--help"},
         "Usage: skorvath-host COMMAND [FILES] [OPTIONS]",
         "Exit status: 0 done; 1 the work failed"},
        {{"-h"}, "Usage: skorvath-host COMMAND", "help [COMMAND]"},
        {{"help"}, "Usage: skorvath-host COMMAND", "render --test-signal OUT"},
        {{"help", "render"}, "Usage: skorvath-host render IN OUT [OPTIONS]", "--overwrite"},
        {{"render", "--help"}, "Usage: skorvath-host render IN OUT [OPTIONS]", ".ogg          Ogg Vorbis"},
        {{"render", "in.wav", "--help"}, "Usage: skorvath-host render IN OUT [OPTIONS]", "--trim-latency"},
        {{"help", "params"}, "Usage: skorvath-host params [OPTIONS]", "--quality Q"},
        {{"params", "--help"}, "Usage: skorvath-host params [OPTIONS]", "--set NAME=TEXT"},
        {{"help", "presets"}, "Usage: skorvath-host presets [OPTIONS]", "--data-root DIR"},
        {{"help", "state"}, "Usage: skorvath-host state save FILE", "MIDI CC map"},
        {{"state", "save", "x.state", "--help"}, "Usage: skorvath-host state save FILE", "--overwrite"},
        {{"state", "--help"}, "Usage: skorvath-host state save FILE", "state load FILE"},
        {{"--version"}, "skorvath-host ", "(Skorvath 2, JUCE v7.0.5)"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_TRUE (run.out.startsWith (c.starts)) << run.out;
        EXPECT_TRUE (run.out.contains (c.mentions)) << run.out;
        // Help that was asked for belongs on standard output, so nothing may appear on standard
        // error.
        EXPECT_EQ (run.err, "");
    }

    // The table checks just the beginning and a part of this line; here it is compared whole, with
    // its line break.
    EXPECT_EQ (runHost ({"--version"}).out, "skorvath-host " + version + " (Skorvath 2, JUCE v7.0.5)\n");

    const auto unknown = runHost ({"help", "mix"});
    // An unknown command is a usage error, status 2, as opposed to status 1 for work that failed.
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (unknown.err.contains ("There is no command \"mix\".")) << unknown.err;
}
} // namespace
