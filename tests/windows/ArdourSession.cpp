/*
 * Drives a real Ardour for tests and reads back what it wrote to disk. start() lays out a private
 * folder, copies and indexes the bundles and brings up the JACK server; run() then executes Lua
 * scripts that make or change the session there, and openWindowed() needs both the server and a
 * session already saved. Steps that fail leave their reason in the shared failure string, which
 * describe() joins with the programs' output. Results are judged from the session files, not from
 * the programs' memory.
 */
#include "ArdourSession.h"
#include "WindowTestSupport.h"

#include <atomic>

#include <unistd.h>

namespace windowtest
{
namespace
{
const juce::File ardourLua ("/usr/bin/ardour7-lua");
const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
const juce::File ardourWindowed ("/usr/bin/ardour");

// Ardour's own configuration after a first start on which the user left the welcome pages
// and chose JACK: it then connects to the running server without asking.
const char* const ardourConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000"
               buffer-size="512" n-periods="2" input-latency="0" output-latency="0" lm-input=""
               lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
)";
} // namespace

// The process id and a counter make the tag, so the second instance in process 4242 gets
// "skorvath-ardour-4242-2" as both server name and folder name. The counter is atomic, so
// instances made on different threads still differ. Nothing is created on disk before start().
ArdourSession::ArdourSession()
{
    static std::atomic<int> made{0};
    const auto tag = juce::String (::getpid()) + "-" + juce::String (++made);
    serverName = "skorvath-ardour-" + tag;
    folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("skorvath-ardour-" + tag);
}

// The order matters: Ardour goes before the server its engine is connected to, and the folder goes
// last because the programs have their home and session in it.
ArdourSession::~ArdourSession()
{
    closeWindowed();
    server.stop();
    folder.deleteRecursively();
}

juce::String ArdourSession::whyItCannotRun()
{
    for (const auto& program : {ardourLua, vst3Scanner, juce::File ("/usr/bin/jackd")})
        if (!program.existsAsFile())
            return program.getFullPathName() + " is missing: scripts/setup.sh installs it";

    // the same limit as jalv's: a host built without a sanitizer does not load a sanitized bundle
    return JalvHost::whyItCannotRun();
}

juce::String ArdourSession::whyItCannotRunWindowed()
{
    // The window programs are checked before the headless ones, and the first missing program is
    // the one reported.
    for (const auto& program : {ardourWindowed, juce::File ("/usr/bin/openbox")})
        if (!program.existsAsFile())
            return program.getFullPathName() + " is missing: scripts/setup.sh installs it";
    return whyItCannotRun();
}

// Shared by the scanner, the Lua interpreter and the window program, so that all see the same
// home, plug-ins and server. The folder names must agree with those start() and openWindowed()
// fill: XDG_CONFIG_HOME, for instance, is where the "ardour7" settings are written.
juce::StringPairArray ArdourSession::environment() const
{
    juce::StringPairArray env;
    const auto home = folder.getChildFile ("home");
    env.set ("HOME", home.getFullPathName());
    env.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
    env.set ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName());
    env.set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
    env.set ("LV2_PATH", folder.getChildFile ("lv2").getFullPathName());
    env.set ("VST3_PATH", folder.getChildFile ("vst3").getFullPathName());
    env.set ("JACK_DEFAULT_SERVER", serverName);
    env.set ("JACK_NO_AUDIO_RESERVATION", "1");
    return env;
}

bool ArdourSession::start()
{
    // A repeated start() begins from nothing, so a session saved earlier by this instance is lost
    // here.
    folder.deleteRecursively();
    const auto lv2 = folder.getChildFile ("lv2/Skorvath2.lv2");
    const auto vst3 =
        folder.getChildFile ("vst3").getChildFile (juce::File (SKORVATH_VST3_BUNDLE).getFileName());

    if (!folder.getChildFile ("home/.config").createDirectory() ||
        !lv2.getParentDirectory().createDirectory() || !vst3.getParentDirectory().createDirectory() ||
        !juce::File (SKORVATH_LV2_BUNDLE).copyDirectoryTo (lv2) ||
        !juce::File (SKORVATH_VST3_BUNDLE).copyDirectoryTo (vst3))
    {
        failure = "cannot copy the bundles into " + folder.getFullPathName();
        return false;
    }

    // Ardour lists a VST3 from its cache, which its scanner writes, only when the cache is newer
    // than the module by its clock's seconds: the copy is dated back. The scanner finds Ardour's
    // libraries as Ardour's own start script shows them to it.
    const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    // Must come after the copy and before the scan. A module copied and a cache written within the
    // second 12:00:00 would tie; dated 11:00:00, the module is clearly the older.
    for (const auto& file : vst3.findChildFiles (juce::File::findFiles, true))
        file.setLastModificationTime (anHourAgo);

    // The library path goes into this copy alone: run() and openWindowed() each ask environment()
    // afresh and do not get it.
    auto scanEnvironment = environment();
    scanEnvironment.set ("LD_LIBRARY_PATH", vst3Scanner.getParentDirectory().getFullPathName());
    ChildProgram scan;
    if (!scan.start ({vst3Scanner.getFullPathName(), "-q", vst3.getFullPathName()}, scanEnvironment) ||
        scan.waitForExit (60000) != 0)
    {
        failure = "Ardour's VST3 scanner failed: " + scan.output();
        return false;
    }

    // The server comes last, so a failed copy or scan leaves none running.
    if (!startDummyJackServer (server, serverName, 512, failure))
        return false;

    return true;
}

bool ArdourSession::run (const juce::String& script, int limitMilliseconds)
{
    const auto file = folder.getChildFile ("script.lua");
    // Plain text replacement, so the placeholders work anywhere in a script, even inside quotes.
    // The folder and name chosen here give "session/session.ardour", the path getSessionFile()
    // reads.
    const auto text = script.replace ("SESSION_FOLDER", folder.getChildFile ("session").getFullPathName())
                          .replace ("SESSION_NAME", "session")
                          .replace ("LV2_URI", SKORVATH_LV2_URI);

    if (!file.replaceWithText (text))
    {
        failure = "cannot write " + file.getFullPathName();
        return false;
    }

    ChildProgram ardour;
    if (!ardour.start ({ardourLua.getFullPathName(), file.getFullPathName()}, environment()))
    {
        failure = "cannot start ardour7-lua";
        return false;
    }

    const int status = ardour.waitForExit (limitMilliseconds);
    lastOutput = ardour.output();

    // The output counts as well as the exit status: a script that ends with 0 but printed
    // "LuaException" has failed. A script must therefore not print either text itself. A negative
    // status stands for the time limit.
    if (status != 0 || lastOutput.contains ("LuaException") || lastOutput.contains ("assertion failed"))
    {
        failure = status < 0 ? "ardour7-lua did not end in time" : "the script failed";
        return false;
    }

    return true;
}

// Expects start() and a script that saved the session to have run before. The settings are written
// before Ardour starts because it reads them on startup, and openbox is started first so that it
// is there to manage Ardour's windows.
bool ArdourSession::openWindowed (int limitMilliseconds)
{
    const auto settings = folder.getChildFile ("home/.config/ardour7");
    // ".a7" is Ardour's mark that the welcome pages were seen
    if (!settings.createDirectory() || !settings.getChildFile (".a7").replaceWithText ({}) ||
        !settings.getChildFile ("config").replaceWithText (ardourConfiguration))
    {
        failure = "cannot write Ardour's configuration into " + settings.getFullPathName();
        return false;
    }

    if (!windowManager.start ({"openbox", "--sm-disable"}))
    {
        failure = "cannot start openbox";
        return false;
    }

    if (!windowed.start (
            {ardourWindowed.getFullPathName(), folder.getChildFile ("session").getFullPathName()},
            environment()))
    {
        failure = "cannot start " + ardourWindowed.getFullPathName();
        return false;
    }

    // Waiting also ends when Ardour exits, so an early crash is reported at once and not after the
    // full limit. The second isRunning() then tells that case from a window that appeared.
    if (!pumpUntil ([this] { return !window ("session - Ardour").isEmpty() || !windowed.isRunning(); },
                    limitMilliseconds) ||
        !windowed.isRunning())
    {
        failure = "Ardour showed no session window";
        return false;
    }

    return true;
}

bool ArdourSession::waitForWindowedExit (int limitMilliseconds)
{
    // Any exit status from 0 up counts as ended; only a negative one means the limit passed. Both
    // programs are stopped either way, so Ardour does not outlive a failed wait.
    const bool ended = windowed.waitForExit (limitMilliseconds) >= 0;
    if (!ended)
        failure = "Ardour did not quit";
    closeWindowed();
    return ended;
}

void ArdourSession::closeWindowed()
{
    windowed.stop();
    windowManager.stop();
}

juce::Rectangle<int> ArdourSession::window (const juce::String& nameContains) const
{
    const auto found = findWindowsNamed (nameContains);
    return found.empty() ? juce::Rectangle<int>() : found.front().bounds;
}

juce::String ArdourSession::sessionText() const
{
    return getSessionFile().loadFileAsString();
}

bool ArdourSession::waitForSave (const juce::String& textBefore, int limitMilliseconds)
{
    // Ardour writes the file in place: a save has ended when its text is whole and new.
    const bool saved = pumpUntil (
        [&]
        {
            // All three tests use one reading of the file, so they judge the same text. The caller
            // must take textBefore before triggering the save; otherwise the new text may equal it
            // and the wait runs out.
            const auto text = sessionText();
            return text != textBefore && text.trimEnd().endsWith ("</Session>") &&
                   juce::parseXML (text) != nullptr;
        },
        limitMilliseconds);

    if (!saved)
        failure = "Ardour wrote no new session file";
    return saved;
}

juce::File ArdourSession::getSessionFile() const
{
    return folder.getChildFile ("session/session.ardour");
}

// Null when the file is missing or is not well-formed XML, so callers must check before use.
std::unique_ptr<juce::XmlElement> ArdourSession::savedSession() const
{
    return juce::parseXML (getSessionFile());
}

juce::MemoryBlock ArdourSession::savedLv2State (const juce::String& processorId) const
{
    // The newest of the processor's state folders, as Ardour names them ("state1", "state2").
    juce::File newest;
    int newestNumber = -1;

    for (const auto& state : folder.getChildFile ("session/plugins/" + processorId)
                                 .findChildFiles (juce::File::findDirectories, false, "state*"))
    {
        // Dropping the five letters of "state" leaves the number, compared as an integer:
        // "state10" gives 10 and beats "state9", which would come last in text order.
        const int number = state.getFileName().substring (5).getIntValue();
        if (number > newestNumber)
        {
            newestNumber = number;
            newest = state;
        }
    }

    const auto text = newest.getChildFile ("state.ttl").loadFileAsString();
    // Cuts to just after the quote that opens the value: from `:StateString> "12.AbC"` this leaves
    // `12.AbC"`, and the closing quote is cut below. Without the marker the text is empty and so
    // is the returned chunk. The decoding is JUCE's own Base64 form, with the size before a dot.
    const auto encoded =
        text.fromFirstOccurrenceOf (":StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock chunk;

    if (encoded.isNotEmpty())
        chunk.fromBase64Encoding (encoded.upToFirstOccurrenceOf ("\"", false, false));

    return chunk;
}

// Only the tail of each output is kept, since the lines nearest a failure come last.
juce::String ArdourSession::describe() const
{
    return failure + "\nardour7-lua:\n" + lastOutput.getLastCharacters (6000) + "\nardour:\n" +
           windowed.output().getLastCharacters (4000) + "\njackd:\n" +
           server.output().getLastCharacters (2000);
}

// Searches depth first, starting with the given element itself, and returns the first match in
// document order or null. The pointer leads into the caller's tree, so the document from
// savedSession() must be kept alive while it is used.
const juce::XmlElement* findPluginProcessor (const juce::XmlElement& session, const juce::String& type)
{
    if (session.hasTagName ("Processor") && session.getStringAttribute ("type") == type)
        return &session;

    for (const auto* child : session.getChildIterator())
        if (const auto* found = findPluginProcessor (*child, type))
            return found;

    return nullptr;
}
// Meant for run(), which fills in the placeholders. Positions 0 and 1 put the LV2 ahead of the
// VST3 on the track. The LV2 is looked up by URI but the VST3 by its name, which relies on the
// index start() had the scanner write.
const char* const bothFormatsSession = R"(
AudioEngine:set_backend ("JACK", "", "")
local s = create_session ("SESSION_FOLDER", "SESSION_NAME", 48000)
assert (s, "no session")
local track = s:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true):front ()
local lv2 = ARDOUR.LuaAPI.new_plugin (s, "LV2_URI", ARDOUR.PluginType.LV2, "")
assert (not lv2:isnil (), "no LV2")
track:add_processor_by_index (lv2, 0, nil, true)
local vst3 = ARDOUR.LuaAPI.new_plugin (s, "Skorvath 2", ARDOUR.PluginType.VST3, "")
assert (not vst3:isnil (), "no VST3")
track:add_processor_by_index (vst3, 1, nil, true)
s:save_state ("", false, false, false, false, false)
close_session ()
)";
} // namespace windowtest
