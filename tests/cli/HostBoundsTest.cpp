// Every command ends within seconds on the largest input it takes (a file at its size limit,
// an argument as long as the system passes), and a SIGTERM ends it within a second.

#include <csignal>
#include <thread>

#include "HostFixture.h"
#include "content/OutsideFile.h"

namespace
{
class HostBounds : public HostFixture
{
protected:
    // A MIDI file of one track, in running status, just below the size limit: the events
    // the function writes (each a delta time and its data bytes), then the track's end.
    void writeMidi (const juce::String& name, const std::function<void (juce::MemoryOutputStream&)>& events)
    {
        juce::MemoryOutputStream track;
        events (track);
        const char end[] = {0x00, (char)0xff, 0x2f, 0x00};
        track.write (end, sizeof (end));

        juce::MemoryOutputStream midi;
        midi.write ("MThd", 4);
        midi.writeIntBigEndian (6);
        midi.writeShortBigEndian (0);
        midi.writeShortBigEndian (1);
        midi.writeShortBigEndian (960);
        midi.write ("MTrk", 4);
        midi.writeIntBigEndian ((int)track.getDataSize());
        midi << track.getMemoryBlock();
        ASSERT_LE ((juce::int64)midi.getDataSize(), OutsideFile::midi.maxBytes);
        ASSERT_TRUE (file (name).replaceWithData (midi.getData(), midi.getDataSize()));
    }

    static constexpr int midiEvents (int bytesEach)
    {
        return (int)((OutsideFile::midi.maxBytes - 64) / bytesEach);
    }

    // A state the program saved, grown to just below the size limit with values of
    // parameters that Skorvath 2 does not have.
    void writeLargestState (const juce::String& name)
    {
        const auto saved = runHost ({"state", "save", path (name), "--quiet", "--overwrite"});
        ASSERT_EQ (saved.exitCode, 0) << saved.output;
        juce::MemoryBlock chunk;
        ASSERT_TRUE (file (name).loadFileAsData (chunk));
        auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
        ASSERT_NE (state, nullptr);
        // Written as text: adding the elements one by one would take long.
        std::string entries;
        const int count = (int)(OutsideFile::settings.maxBytes / 105);
        for (int i = 0; i < count; ++i)
            entries +=
                "<param name=\"Unknown " + std::string (60, 'x') + std::to_string (i) + "\" value=\"1\"/>";
        const auto text = state->toString().replaceFirstOccurrenceOf (
            "</Parameters>", juce::String (entries) + "</Parameters>");
        state = juce::parseXML (text);
        ASSERT_NE (state, nullptr);
        chunk.reset();
        juce::AudioProcessor::copyXmlToBinary (*state, chunk);
        ASSERT_LE ((juce::int64)chunk.getSize(), OutsideFile::settings.maxBytes);
        ASSERT_GT ((juce::int64)chunk.getSize(), OutsideFile::settings.maxBytes * 3 / 4);
        ASSERT_TRUE (file (name).replaceWithData (chunk.getData(), chunk.getSize()));
    }

    juce::Array<juce::File> hiddenFiles() const
    {
        return root.findChildFiles (juce::File::findFiles, false, ".*");
    }
};

// As long as one argument may be: the system passes at most 128 KiB.
const juce::String longest = juce::String::repeatedString ("x", 130000);

TEST_F (HostBounds, EveryCommandEndsWithinSecondsAndBySignalWithinASecond)
{
    // Events at one time, at the size limit, and tempo changes before each controller.
    writeMidi ("at-once.mid",
               [] (auto& out)
               {
                   const char first[] = {0x00, (char)0xb0, 0x14, 0x00}, next[] = {0x00, 0x14, 0x7f};
                   out.write (first, sizeof (first));
                   for (int i = 0; i < midiEvents (3); ++i)
                       out.write (next, sizeof (next));
               });
    writeMidi ("tempo.mid",
               [] (auto& out)
               {
                   const char tempo[] = {0x01, (char)0xff, 0x51, 0x03, 0x07, (char)0xa1, 0x20},
                              cc[] = {0x00, (char)0xb0, 0x14, 0x40};
                   for (int i = 0; i < midiEvents (11); ++i)
                   {
                       out.write (tempo, sizeof (tempo));
                       out.write (cc, sizeof (cc));
                   }
               });
    writeMidi ("notes.mid",
               [] (auto& out)
               {
                   const char first[] = {0x00, (char)0x90, 0x3c, 0x40}, next[] = {0x00, 0x3c, 0x40};
                   out.write (first, sizeof (first));
                   for (int i = 0; i < midiEvents (3); ++i)
                       out.write (next, sizeof (next));
               });
    writeLargestState ("largest.state");

    const auto out = path ("out.wav");
    const auto digits = "1" + juce::String::repeatedString ("0", 129990) + "%";
    const juce::StringArray cases[] = {
        {"render", "--test-signal", out, "--midi", path ("at-once.mid"), "--cc", "20=Dynamics"},
        {"render", "--test-signal", out, "--midi", path ("tempo.mid"), "--cc", "20=Dynamics"},
        {"render", "--test-signal", out, "--midi", path ("notes.mid")},
        {"render", "--test-signal", out, "--state", path ("largest.state")},
        {"state", "load", path ("largest.state")},
        {"render", "--test-signal", out, "--preset", longest},
        {"render", "--test-signal", out, "--preset", juce::String::repeatedString ("../", 43000)},
        {"params", "--set", longest + "=1"},
        {"params", "--set", "Dynamics=" + digits},
        {"params", "--set", "FX=" + juce::String::repeatedString ("1/", 64000) + "%"},
        {"params", "--set", "Output Volume=-" + juce::String::repeatedString (".", 129000)},
        {"params", "--value", "FX=" + digits},
        {"params", "--cc", "1=" + longest},
        {"params", "--quality", longest},
        {"state", "save", path (longest.substring (0, 200) + ".state"), "--set", "Dynamics=" + digits},
        {longest},
        {"params", "--" + longest},
    };

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").substring (0, 160));

        const auto whole = HostProcess (hostArgs (args), root, home).wait (30000);
        EXPECT_FALSE (whole.timedOut) << "still running after 30 s";
        EXPECT_EQ (whole.signal, 0);
        file ("out.wav").deleteFile();

        // Stopped at whatever it is doing once its handlers are set up.
        HostProcess process (hostArgs (args), root, home);
        ASSERT_TRUE (process.started());
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (!process.handlesSignal (SIGTERM) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        const auto sent = juce::Time::getMillisecondCounterHiRes();
        process.sendSignal (SIGTERM);
        const auto run = process.wait (5000);
        const auto took = juce::Time::getMillisecondCounterHiRes() - sent;

        EXPECT_FALSE (run.timedOut);
        EXPECT_LT (took, 1000.0) << "ms from SIGTERM to the end";
        EXPECT_TRUE (run.signal == SIGTERM || run.exitCode >= 0) << run.output.substring (0, 300);
        if (run.signal == SIGTERM)
        {
            EXPECT_FALSE (file ("out.wav").exists());
            EXPECT_TRUE (hiddenFiles().isEmpty()) << hiddenFiles()[0].getFullPathName();
        }
        file ("out.wav").deleteFile();
    }
}
} // namespace
