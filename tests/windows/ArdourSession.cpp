#include "ArdourSession.h"

#include <atomic>

#include <unistd.h>

namespace windowtest
{
namespace
{
const juce::File ardourLua ("/usr/bin/ardour7-lua");
const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
} // namespace

ArdourSession::ArdourSession()
{
    static std::atomic<int> made{0};
    const auto tag = juce::String (::getpid()) + "-" + juce::String (++made);
    serverName = "skorvath-ardour-" + tag;
    folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("skorvath-ardour-" + tag);
}

ArdourSession::~ArdourSession()
{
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
    for (const auto& file : vst3.findChildFiles (juce::File::findFiles, true))
        file.setLastModificationTime (anHourAgo);

    auto scanEnvironment = environment();
    scanEnvironment.set ("LD_LIBRARY_PATH", vst3Scanner.getParentDirectory().getFullPathName());
    ChildProgram scan;
    if (!scan.start ({vst3Scanner.getFullPathName(), "-q", vst3.getFullPathName()}, scanEnvironment) ||
        scan.waitForExit (60000) != 0)
    {
        failure = "Ardour's VST3 scanner failed: " + scan.output();
        return false;
    }

    if (!startDummyJackServer (server, serverName, 512, failure))
        return false;

    return true;
}

bool ArdourSession::run (const juce::String& script, int limitMilliseconds)
{
    const auto file = folder.getChildFile ("script.lua");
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

    if (status != 0 || lastOutput.contains ("LuaException") || lastOutput.contains ("assertion failed"))
    {
        failure = status < 0 ? "ardour7-lua did not end in time" : "the script failed";
        return false;
    }

    return true;
}

juce::File ArdourSession::getSessionFile() const
{
    return folder.getChildFile ("session/session.ardour");
}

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
        const int number = state.getFileName().substring (5).getIntValue();
        if (number > newestNumber)
        {
            newestNumber = number;
            newest = state;
        }
    }

    const auto text = newest.getChildFile ("state.ttl").loadFileAsString();
    const auto encoded =
        text.fromFirstOccurrenceOf (":StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock chunk;

    if (encoded.isNotEmpty())
        chunk.fromBase64Encoding (encoded.upToFirstOccurrenceOf ("\"", false, false));

    return chunk;
}

juce::String ArdourSession::describe() const
{
    return failure + "\nardour7-lua:\n" + lastOutput.getLastCharacters (6000) + "\njackd:\n" +
           server.output().getLastCharacters (2000);
}

const juce::XmlElement* findPluginProcessor (const juce::XmlElement& session, const juce::String& type)
{
    if (session.hasTagName ("Processor") && session.getStringAttribute ("type") == type)
        return &session;

    for (const auto* child : session.getChildIterator())
        if (const auto* found = findPluginProcessor (*child, type))
            return found;

    return nullptr;
}
} // namespace windowtest
