// What the program reads and writes from outside: files that are pipes or devices, a data
// root that is not there, state files and presets it cannot take as they are, controllers
// that move nothing, options given twice, and what killed runs left behind.

#include <csignal>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "HostFixture.h"
#include "cli/AudioFileFormats.h"
#include "cli/HostSession.h"
#include "content/SafeXml.h"
#include "support/TestData.h"
#include "support/SpecialFiles.h"
#include "support/TimeLimit.h"

// The command-line host's classes, by their short names.
using namespace host;

namespace
{
class HostInput : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_TRUE (writeWav (file ("in.wav"), makeInput (44100.0, 4410), 44100.0, 16));
    }

    // Runs the program within the time limit: a read that waits on a pipe fails the test.
    HostRun runLimited (const juce::StringArray& args) const
    {
        ScopedTimeLimit limit ("skorvath-host " + args.joinIntoString (" ").toStdString());
        return runHost (args);
    }

    // A state saved by the program, changed by the edit before it is written back.
    void writeEditedState (const juce::String& name, const std::function<void (juce::XmlElement&)>& edit)
    {
        const auto saved = runHost ({"state", "save", path (name), "--quiet", "--overwrite"});
        ASSERT_EQ (saved.exitCode, 0) << saved.output;
        juce::MemoryBlock chunk;
        ASSERT_TRUE (file (name).loadFileAsData (chunk));
        auto state = SafeXml::parseBinary (chunk.getData(), chunk.getSize()).element;
        ASSERT_NE (state, nullptr);
        edit (*state);
        chunk.reset();
        juce::AudioProcessor::copyXmlToBinary (*state, chunk);
        ASSERT_TRUE (file (name).replaceWithData (chunk.getData(), chunk.getSize()));
    }

    static juce::XmlElement& parametersOf (juce::XmlElement& state)
    {
        return *state.getChildByName ("ParametersState")
                    ->getChildByName ("Preset")
                    ->getChildByName ("Parameters");
    }

    static void setValue (juce::XmlElement& parameters, const juce::String& name, const juce::String& value)
    {
        for (auto* entry : parameters.getChildIterator())
            if (entry->getStringAttribute ("name") == name)
                entry->setAttribute ("value", value);
    }
};
} // namespace

TEST_F (HostInput, FilesToReadArePipesOrDevicesAndAreRefusedAtOnce)
{
    for (const auto kind : specialfiles::allKinds)
    {
        SCOPED_TRACE (specialfiles::describe (kind));
        const auto reason = kind == specialfiles::Kind::zeroDevice
                                ? juce::String ("it is a device, not a regular file")
                                : juce::String ("it is a named pipe, not a regular file");
        const auto tag = juce::String ((int)kind);
        for (const auto* name : {"x.state", "x.skprs2", "x.mid", "x.wav"})
            ASSERT_TRUE (specialfiles::make (kind, file (tag + name)));

        const struct
        {
            juce::StringArray args;
            juce::String message;
        } cases[] = {
            {{"state", "load", path (tag + "x.state")},
             "Cannot read the state file \"" + path (tag + "x.state") + "\": " + reason + "."},
            {{"params", "--state", path (tag + "x.state")}, "Cannot read the state file"},
            {{"render", path ("in.wav"), path ("out.wav"), "--preset", path (tag + "x.skprs2")},
             "Cannot read the preset file \"" + path (tag + "x.skprs2") + "\": " + reason + "."},
            {{"render", path ("in.wav"), path ("out.wav"), "--midi", path (tag + "x.mid")},
             "Cannot read the MIDI file \"" + path (tag + "x.mid") + "\": " + reason + "."},
            {{"render", path (tag + "x.wav"), path ("out.wav")},
             "Cannot read \"" + path (tag + "x.wav") + "\": " + reason + "."},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto run = runLimited (c.args);
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.err.contains (c.message)) << run.err;
            EXPECT_FALSE (file ("out.wav").exists());
        }
    }
}

// A pipe or a device named as the output, or reached through a link, is never replaced by
// a regular file, with --overwrite or not.
TEST_F (HostInput, OnlyRegularFilesAreWrittenOver)
{
    ASSERT_TRUE (specialfiles::makePipe (file ("pipe.wav")));
    ASSERT_TRUE (specialfiles::makeLink (file ("link.wav"), file ("pipe.wav")));
    ASSERT_TRUE (specialfiles::makePipe (file ("pipe.state")));

    const struct
    {
        juce::StringArray args;
        juce::String message;
    } cases[] = {
        {{"render", path ("in.wav"), path ("pipe.wav"), "--overwrite"},
         "\"" + path ("pipe.wav") +
             "\" is a named pipe, not a regular file: only regular files are written over. Name another "
             "output."},
        {{"render", path ("in.wav"), path ("link.wav"), "--overwrite"},
         "\"" + path ("link.wav") + "\" is a symbolic link to \"" + path ("pipe.wav") +
             "\", which is a named pipe, not a regular file"},
        {{"render", path ("in.wav"), path ("pipe.wav")}, "is a named pipe, not a regular file"},
        {{"state", "save", path ("pipe.state"), "--overwrite"}, "is a named pipe, not a regular file"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runLimited (c.args);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
    }

    struct stat info;
    for (const auto* name : {"pipe.wav", "pipe.state"})
        EXPECT_TRUE (::lstat (path (name).toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode)) << name;
    EXPECT_TRUE (file ("link.wav").isSymbolicLink());
}

TEST_F (HostInput, ADataRootThatIsNotThereIsRefusedAndNotMade)
{
    const auto missing = file ("no/such/dir");
    const auto run = HostProcess::run ({SKORVATH_HOST_PROGRAM, "render", path ("in.wav"), path ("out.wav"),
                                        "--data-root", missing.getFullPathName()},
                                       root, home);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.err, "skorvath-host: The data root \"" + missing.getFullPathName() +
                            "\" does not exist: --data-root names a folder that is there already (it holds "
                            "user and shared).\n");
    EXPECT_FALSE (file ("no").exists());
    EXPECT_FALSE (file ("out.wav").exists());

    ASSERT_TRUE (file ("plain").replaceWithText ("x"));
    const auto notFolder =
        HostProcess::run ({SKORVATH_HOST_PROGRAM, "presets", "--data-root", path ("plain")}, root, home);
    EXPECT_EQ (notFolder.exitCode, 1);
    EXPECT_TRUE (notFolder.err.contains ("\"" + path ("plain") + "\" is not a folder")) << notFolder.err;
}

TEST_F (HostInput, ControllersThatMoveNothingAreReportedAndCcMapsThem)
{
    writeControllerMoves (file ("moves.mid"), 20, 240.0);
    const auto render = [this] (const juce::String& output, juce::StringArray more)
    {
        juce::StringArray args;
        for (const auto& word : {juce::String ("render"), path ("in.wav"), path (output),
                                 juce::String ("--midi"), path ("moves.mid"), juce::String ("--quiet")})
            args.add (word);
        args.addArray (more);
        return runHost (args);
    };

    auto unmapped = render ("plain.wav", {});
    EXPECT_EQ (unmapped.exitCode, 0) << unmapped.output;
    EXPECT_EQ (unmapped.err,
               "skorvath-host: warning: No MIDI controller is mapped to a parameter, so the controllers "
               "in \"" +
                   path ("moves.mid") +
                   "\" (CC 20) move nothing: map one with --cc N=NAME (as in --cc \"20=Dynamics\"), "
                   "or start from a state whose MIDI CC map has it.\n");

    auto other = render ("other.wav", {"--cc", "21=FX"});
    EXPECT_TRUE (other.err.contains ("None of the controllers in")) << other.err;

    // Mapped, the controller moves Dynamics: the sound is another, and no warning is given.
    auto saved = runHost ({"state", "save", path ("mapped.state"), "--cc", "20=dynamics", "--quiet"});
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    auto mapped = render ("mapped.wav", {"--state", path ("mapped.state")});
    EXPECT_EQ (mapped.exitCode, 0) << mapped.output;
    EXPECT_EQ (mapped.err, "");
    EXPECT_GE (firstDifference (readAudio (file ("plain.wav")), readAudio (file ("mapped.wav"))), 0);

    const auto params = runHost ({"params", "--state", path ("mapped.state")});
    EXPECT_TRUE (params.out.fromFirstOccurrenceOf ("\nDynamics", false, false)
                     .upToFirstOccurrenceOf ("\n", false, false)
                     .contains ("CC 20"))
        << params.out;

    for (const auto* bad : {"128=FX", "x=FX", "20", "20=", "20=Wobble", "20=Preset Save"})
    {
        const auto run = runHost ({"params", "--cc", bad});
        EXPECT_EQ (run.exitCode, 2) << bad << ": " << run.err;
    }
}

TEST_F (HostInput, StateValuesThePluginCannotTakeAsTheyAreAreReported)
{
    writeEditedState ("edited.state",
                      [] (juce::XmlElement& state)
                      {
                          auto& parameters = parametersOf (state);
                          setValue (parameters, "Dynamics", "5");
                          setValue (parameters, "Preamp", "1e400");
                          setValue (parameters, "Signal Routing", "Sideways");
                          auto* unknown = parameters.createNewChildElement ("param");
                          unknown->setAttribute ("name", "Wobble");
                          unknown->setAttribute ("value", "0.5");
                      });

    const auto quoted = "\"" + path ("edited.state") + "\"";
    const auto run = runHost ({"state", "load", path ("edited.state")});
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (
        run.err,
        "skorvath-host: warning: " + quoted +
            " sets \"Dynamics\" to \"5\", which it cannot take as it is: it is set to 0%.\n"
            "skorvath-host: warning: " +
            quoted +
            " sets \"Preamp\" to \"1e400\", a number beyond any value: it is left out, and \"Preamp\" keeps "
            "its value.\n"
            "skorvath-host: warning: " +
            quoted +
            " sets \"Signal Routing\" to \"Sideways\", which it cannot take as it is: it is set to All PRE.\n"
            "skorvath-host: warning: " +
            quoted + " sets \"Wobble\", which Skorvath 2 does not have: it is left out.\n");
    EXPECT_TRUE (run.out.contains ("\nPreamp                    +7.5dB")) << run.out;

    // What the program wrote itself reads without a word; through --state the same is said.
    writeEditedState ("own.state", [] (juce::XmlElement&) {});
    EXPECT_EQ (runHost ({"state", "load", path ("own.state")}).err, "");
    EXPECT_EQ (runHost ({"params", "--state", path ("edited.state")}).err.length(), run.err.length());

    // A state of another plug-in would load nothing at all.
    writeEditedState ("foreign.state",
                      [] (juce::XmlElement& state) { state.setAttribute ("application", "Other"); });
    const auto foreign = runHost ({"state", "load", path ("foreign.state")});
    EXPECT_EQ (foreign.exitCode, 1);
    EXPECT_TRUE (foreign.err.contains ("is a state of \"Other\", not of Skorvath 2")) << foreign.err;
}

TEST_F (HostInput, PresetsThatCannotBeLoadedAreMarkedWithTheReason)
{
    const auto folder = root.getChildFile ("data/user/Kelvra Group/Skorvath 2/UserStore/Presets");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Good.skprs2").replaceWithText ("<Preset tags=\"Warm\"/>"));
    ASSERT_TRUE (folder.getChildFile ("Broken.skprs2").replaceWithText ("<Preset><Parameters>"));
    ASSERT_TRUE (folder.getChildFile ("Other.skprs2").replaceWithText ("<Filter/>"));
    ASSERT_TRUE (specialfiles::makePipe (folder.getChildFile ("Pipe.skprs2")));
    ASSERT_TRUE (specialfiles::makeSparse (folder.getChildFile ("Huge.skprs2"), 64 << 20));

    const auto listed = runLimited ({"presets"});
    EXPECT_EQ (listed.exitCode, 0) << listed.output;
    const auto user = listed.out.fromFirstOccurrenceOf ("User presets", false, false);
    for (const auto* line :
         {"\n  Broken  (cannot be loaded: line 1, column 20: no element found)\n", "\n  Good  [Warm]\n",
          "\n  Huge  (cannot be loaded: it holds 64 MB, more than a preset may hold (1 MB))\n",
          "\n  Other  (cannot be loaded: it holds no preset)\n",
          "\n  Pipe  (cannot be loaded: it is a named pipe, not a regular file)\n"})
        EXPECT_TRUE (user.contains (line)) << line << user;

    const auto loaded = runLimited ({"params", "--preset", "Broken"});
    EXPECT_EQ (loaded.exitCode, 1);
    EXPECT_TRUE (loaded.err.contains (
        "The preset \"Broken\" could not be loaded: line 1, column 20: no element found."))
        << loaded.err;
}

// What the listing cannot show is told: files whose names no preset can have, and folders
// that cannot be read. Root reads every folder, so then the program runs as another user.
TEST_F (HostInput, PresetsThatAreNotListedAndUnreadableFoldersAreToldWithTheReason)
{
    const auto user = root.getChildFile ("data/user/Kelvra Group/Skorvath 2/UserStore/Presets");
    ASSERT_TRUE (user.createDirectory());
    for (const auto* name : {"Good", "Tab\there", "Line\nbreak", " "})
        ASSERT_TRUE (user.getChildFile (juce::String (name) + ".skprs2").replaceWithText ("<Preset/>"));

    const auto named = runLimited ({"presets"});
    EXPECT_EQ (named.exitCode, 0) << named.output;
    for (const auto* line :
         {"User presets (1) in ", "\n  Good\n",
          "\n  \"Tab\\there.skprs2\" is not listed: its name holds a tab. Rename the file to "
          "list it.\n",
          "\n  \"Line\\nbreak.skprs2\" is not listed: its name holds a line break. Rename the "
          "file to list it.\n",
          "\n  \" .skprs2\" is not listed: its name is only blanks. Rename the file to list it.\n"})
        EXPECT_TRUE (named.out.contains (line)) << line << named.out;

    if (::geteuid() == 0 && !juce::File ("/usr/bin/setpriv").existsAsFile())
        GTEST_SKIP() << "root reads every folder, and setpriv is not there to run as another user";

    const auto factory = root.getChildFile ("data/shared/Kelvra Group/Skorvath 2/Presets");
    ASSERT_TRUE (factory.createDirectory());
    for (auto f = user; f != root.getParentDirectory(); f = f.getParentDirectory())
        ::chmod (f.getFullPathName().toRawUTF8(), 0777);
    for (auto f = factory; f != root; f = f.getParentDirectory())
        ::chmod (f.getFullPathName().toRawUTF8(), 0777);
    ::chmod (home.getFullPathName().toRawUTF8(), 0777);
    ASSERT_EQ (::chmod (user.getFullPathName().toRawUTF8(), 0), 0);
    ASSERT_EQ (::chmod (factory.getFullPathName().toRawUTF8(), 0), 0);

    auto args = hostArgs ({"presets"});
    if (::geteuid() == 0)
        for (const auto* word : {"--clear-groups", "--regid=65534", "--reuid=65534", "/usr/bin/setpriv"})
            args.insert (0, word);
    HostRun unreadable;
    {
        ScopedTimeLimit limit ("skorvath-host presets");
        unreadable = HostProcess::run (args, root, home);
    }
    ::chmod (user.getFullPathName().toRawUTF8(), 0755);
    ::chmod (factory.getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ (unreadable.exitCode, 0) << unreadable.output;
    for (const auto& line : {"Factory presets: none found. The folder " + factory.getFullPathName() +
                                 " cannot be read (Permission denied).\n",
                             "User presets (0) in " + user.getFullPathName() + "\n  The folder " +
                                 user.getFullPathName() + " cannot be read (Permission denied).\n"})
        EXPECT_TRUE (unreadable.out.contains (line)) << line << unreadable.out;
}

TEST_F (HostInput, AnOptionGivenTwiceIsAnErrorWhereTheResultWouldBeAGuess)
{
    const struct
    {
        juce::StringArray args;
        int status;
        juce::String err;
    } cases[] = {
        {{"params", "--preset", "A", "--preset", "B"},
         2,
         "skorvath-host: --preset was given twice, as \"A\" and as \"B\": give it once.\nTry \"skorvath-host "
         "help "
         "params\".\n"},
        {{"params", "--quality", "high", "--quality", "Ultra"}, 2, "--quality was given twice"},
        {{"render", "--test-signal", path ("o.wav"), "--bits", "16", "--bits=24"},
         2,
         "--bits was given twice"},
        {{"params", "--quality", "High", "--quality", "High"},
         0,
         "skorvath-host: warning: --quality \"High\" was given twice; once is enough.\n"},
        {{"params", "--set", "Dynamics=10%", "--set", "Dynamics=20%"}, 0, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, c.status);
        EXPECT_TRUE (c.err.isEmpty() ? run.err.isEmpty() : run.err.contains (c.err)) << run.err;
    }
}

// Every help and table the program prints fits a terminal of 80 columns; a wider one
// gets the ranges beside the values.
TEST_F (HostInput, HelpAndTablesFitEightyColumns)
{
    for (const auto* topic : {"", "render", "params", "presets", "state", "help"})
    {
        juce::StringArray args{"help"};
        if (juce::String (topic).isNotEmpty())
            args.add (topic);
        const auto run = runHost (args);
        ASSERT_EQ (run.exitCode, 0) << topic;
        for (const auto& line : juce::StringArray::fromLines (run.out))
            EXPECT_LE (line.length(), 80) << "help " << topic << ": " << line;
    }

    const auto params = runHost ({"params"});
    for (const auto& line : juce::StringArray::fromLines (params.out))
        EXPECT_LE (line.length(), 80) << line;
    EXPECT_TRUE (params.out.contains (
        "\nSignal Routing            SIDE / PRE / POST SIDE / PRE / POST -     -\n"
        "    \"All PRE\", \"2-PRE / 1-POST\", \"1-PRE / 2-POST\", \"All POST\", \"1-SIDE / 2-PRE\",\n"
        "    \"1-SIDE / 2-POST\", \"SIDE / PRE / POST\", \"2-SIDE / 1-PRE\", \"2-SIDE / 1-POST\"\n"))
        << params.out;
}

TEST_F (HostInput, TheHintForANumberWithoutItsUnitProposesOnlyWhatWorks)
{
    const struct
    {
        const char* setting;
        juce::String hint;
    } cases[] = {
        {"Output Volume=-3",
         "\"-3\" has no unit: \"Output Volume\" is shown in dB (as in \"-3.2dB\"), so write \"-3dB\" "
         "if you mean -3 dB."},
        {"Output Volume=0.5",
         "so write \"0.5dB\" if you mean 0.5 dB, or use --value \"Output Volume=0.5\" for a host "
         "value from 0 to 1."},
        {"Dynamics=500", "\"500\" has no unit: \"Dynamics\" is shown in % (as in \"28%\"), from 0% to 100%."},
        {"Output Volume=40", "is shown in dB (as in \"-3.2dB\"), from -Inf. to +12.0dB."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        const auto run = runHost ({"params", "--set", c.setting});
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.err.contains (c.hint)) << run.err;
        EXPECT_FALSE (run.err.contains ("--value") && !c.hint.contains ("--value")) << run.err;
    }

    // What the hints propose is taken.
    EXPECT_EQ (runHost ({"params", "--set", "Output Volume=-3dB"}).exitCode, 0);
    EXPECT_EQ (runHost ({"params", "--value", "Output Volume=0.5"}).exitCode, 0);
}

// A render killed outright leaves its hidden file; the next run that writes the same file
// removes it, and nothing else.
TEST_F (HostInput, WhatAKilledRenderLeftIsRemovedByTheNextOne)
{
    ASSERT_TRUE (writeWav (file ("long.wav"), makeInput (48000.0, 48000 * 120), 48000.0, 16));
    ASSERT_TRUE (file (".notes_temp1234.wav").replaceWithText ("someone else's"));
    const auto hiddenFiles = [this]
    { return root.findChildFiles (juce::File::findFiles, false, ".out_temp*"); };

    {
        HostProcess process (hostArgs ({"render", path ("long.wav"), path ("out.wav"), "--offline",
                                        "--quality", "Ultra", "--block", "64"}),
                             root, home);
        ASSERT_TRUE (process.started());
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        // Killed once it has written a first part (a file still empty may be one whose
        // writer has just made it, and is kept a while).
        while ((hiddenFiles().isEmpty() || hiddenFiles()[0].getSize() == 0) &&
               juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        ASSERT_EQ (hiddenFiles().size(), 1) << "the render never started";
        process.sendSignal (SIGKILL);
        EXPECT_EQ (process.wait().signal, SIGKILL);
    }
    ASSERT_EQ (hiddenFiles().size(), 1) << "a killed render cannot clean up";

    const auto next = runHost ({"render", path ("in.wav"), path ("out.wav"), "--quiet"});
    EXPECT_EQ (next.exitCode, 0) << next.output;
    EXPECT_TRUE (hiddenFiles().isEmpty());
    EXPECT_TRUE (file ("out.wav").existsAsFile());
    EXPECT_TRUE (file (".notes_temp1234.wav").existsAsFile());
}

// JUCE's WAV reader turns each channel a layout does not name into a channel type, and past
// 64 of them into values that are no channel type at all: the header is looked at first.
TEST_F (HostInput, AWavFileDeclaringThousandsOfChannelsIsRefusedBeforeItIsRead)
{
    const auto input = hostileInput ("audio-wav-6657-channels.wav");
    juce::FileInputStream stream (input);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_EQ (getDeclaredWavChannels (stream), 6657);
    EXPECT_EQ (stream.getPosition(), 0);

    HostOptions options;
    ASSERT_FALSE (options.parse ({"render", input.getFullPathName(), path ("out.wav")}).failed());
    HostSession session;
    const auto result = session.render (options);
    EXPECT_EQ (result.error.kind, HostError::Kind::failure);
    EXPECT_EQ (result.error.message,
               quotedPath (input) + " has 6657 channels; Skorvath 2 takes mono or stereo.");
    EXPECT_FALSE (file ("out.wav").exists());

    // JUCE reads every format chunk: a second one that declares thousands is refused too.
    juce::FileInputStream twice (hostileInput ("audio-wav-second-format-chunk.wav"));
    EXPECT_EQ (getDeclaredWavChannels (twice), 17921);

    // Files that are no WAV file, or name their channels in the usual way, are asked nothing.
    juce::MemoryInputStream notWav ("fLaC and more", 13, false);
    EXPECT_EQ (getDeclaredWavChannels (notWav), 0);
    juce::FileInputStream own (file ("in.wav"));
    EXPECT_EQ (getDeclaredWavChannels (own), 2);
}

// JUCE's AIFF reader makes four texts of every marker and comment a chunk announces, held
// or not: two hundred chunks of 65535 markers each in a file of 2 KB took it half a minute.
TEST_F (HostInput, DamagedWavAndAiffHeadersAreRefusedBeforeTheyAreRead)
{
    const auto input = hostileInput ("audio-aiff-200-mark-chunks.aiff");
    juce::FileInputStream stream (input);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_EQ (getHeaderFault (stream), "a MARK chunk announces 65535 markers in 2 bytes");
    EXPECT_EQ (stream.getPosition(), 0);

    const auto run = runLimited ({"render", input.getFullPathName(), path ("out.wav")});
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.err,
               "skorvath-host: " + quotedPath (input) +
                   " is damaged (a MARK chunk announces 65535 markers in 2 bytes): nothing was written.\n");
    EXPECT_FALSE (file ("out.wav").exists());

    // A sample too large for JUCE's readers to read a frame of at a time: they would read
    // no frame, for ever.
    const auto huge = hostileInput ("audio-aiff-26640-bit-samples.aiff");
    juce::FileInputStream hugeStream (huge);
    EXPECT_EQ (getHeaderFault (hugeStream), "the COMM chunk declares 26640 bits per sample");
    const auto hugeRun = runLimited ({"render", huge.getFullPathName(), path ("out.wav")});
    EXPECT_EQ (hugeRun.exitCode, 1);
    EXPECT_TRUE (hugeRun.err.contains ("is damaged (the COMM chunk declares 26640 bits per sample)"))
        << hugeRun.err;

    // Of no bits at all, the reader divides by zero (the program ended by SIGFPE).
    const auto none = hostileInput ("audio-aiff-0-bit-samples.aiff");
    juce::FileInputStream noneStream (none);
    EXPECT_EQ (getHeaderFault (noneStream), "the COMM chunk declares 0 bits per sample");
    const auto noneRun = runLimited ({"render", none.getFullPathName(), path ("out.wav")});
    EXPECT_EQ (noneRun.exitCode, 1) << noneRun.err;
    EXPECT_EQ (noneRun.signal, 0);

    // A WAV file's reader takes the byte rate for a frame's size past 64 bits.
    juce::FileInputStream wideWav (hostileInput ("audio-wav-800-bit-samples.wav"));
    EXPECT_EQ (getHeaderFault (wideWav), "a format chunk declares 800 bits per sample");

    // A chunk of metadata claiming more than the file holds: the reader would make room for
    // all of it, and take the counts in it as they are.
    juce::FileInputStream cue (hostileInput ("audio-wav-cue-chunk-claims-1.7GB.wav"));
    EXPECT_EQ (getHeaderFault (cue), "a \"cue \" chunk claims 1761607939 bytes, more than the file holds");

    // An AIFF file that holds what its chunks announce is read as before.
    ASSERT_EQ (runHost ({"render", path ("in.wav"), path ("whole.aiff"), "--bits", "16", "--quiet"}).exitCode,
               0);
    juce::FileInputStream whole (file ("whole.aiff"));
    EXPECT_EQ (getHeaderFault (whole), "");
    EXPECT_EQ (runHost ({"render", path ("whole.aiff"), path ("again.wav"), "--quiet"}).exitCode, 0);
}

// A FLAC file whose header announces two channels while its frames hold one. JUCE's reader
// took the second channel from what the decoder hands it, and during a seek that was a pointer
// never set: the file is damaged, and reading it fails from its first such frame.
TEST_F (HostInput, FlacFramesHoldingFewerChannelsThanTheirStreamAreDamaged)
{
    juce::FlacAudioFormat flac;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::FileOutputStream (file ("mono.flac")), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (makeInput (44100.0, 20000), 0, 20000));
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("mono.flac").loadFileAsData (bytes));
    // The stream information's channel count less one: bits 3-1 of its byte 12, after the
    // four bytes of "fLaC" and the block's header.
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    ASSERT_EQ ((data[20] >> 1) & 7, 0);
    data[20] = (juce::uint8) (data[20] | (1 << 1));
    ASSERT_TRUE (file ("claims-stereo.flac").replaceWithData (bytes.getData(), bytes.getSize()));

    for (const juce::int64 start : {(juce::int64)0, (juce::int64)1000})
    {
        SCOPED_TRACE ("read from sample " + std::to_string (start));
        std::unique_ptr<juce::AudioFormatReader> reader (
            flac.createReaderFor (new juce::FileInputStream (file ("claims-stereo.flac")), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->numChannels, 2u);
        juce::AudioBuffer<float> buffer (2, 4096);
        EXPECT_FALSE (reader->read (&buffer, 0, 4096, start, true, true));
    }

    const auto run = runLimited ({"render", path ("claims-stereo.flac"), path ("out.wav")});
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.err.contains ("claims-stereo.flac\" is cut short or damaged")) << run.err;
    EXPECT_FALSE (file ("out.wav").exists());

    // What the fuzzer found: a seek into such a frame, which read through that pointer.
    const auto found =
        runLimited ({"render", hostileInput ("audio-flac-seek-into-a-mono-frame.flac").getFullPathName(),
                     path ("found.wav")});
    EXPECT_EQ (found.signal, 0);
    EXPECT_EQ (found.exitCode, 1) << found.output;
    EXPECT_FALSE (file ("found.wav").exists());

    // The mono file itself is read whole.
    EXPECT_EQ (runLimited ({"render", path ("mono.flac"), path ("mono-out.wav"), "--quiet"}).exitCode, 0);
}
