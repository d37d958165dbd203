// The LV2 in Debian's Qtractor, a host nobody here wrote, on a JACK dummy server and driven
// through the X server: a session that keeps changed values is loaded and, without the transport
// ever rolling, saved again through Qtractor's own menu; the file Qtractor writes says which
// values it held.

#include "JalvHost.h"
#include "DisplayFixture.h"

#include <unistd.h>

#if defined(SKORVATH_LV2_BUNDLE)

namespace
{
using namespace windowtest;

const juce::File qtractorProgram ("/usr/bin/qtractor");

// Values a musician set, none of them the bundle's default, in the ports' own units.
const std::map<juce::String, double> sessionValues{
    {"preamp", 20.5},       // dB
    {"filter_1_type", 2.0}, // a choice's index
    {"distortion_function", 3.0},
    {"limiter", 1.0},
    {"filter_2_cutoff", 1234.5}, // Hz
    {"output_volume", -12.25},
};

// A session as Qtractor 0.9.31 writes one: an audio track on the master buses with the plug-in
// and its port values (PARAMS), at the server's rate.
const char* const sessionTemplate = R"(<!DOCTYPE qtractorSession>
<session name="session" version="Qtractor 0.9.31">
 <properties>
  <directory>FOLDER</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus mode="duplex" name="Master">
    <channels>2</channels>
    <auto-connect>0</auto-connect>
   </audio-bus>
  </audio-engine>
  <midi-engine>
   <midi-bus mode="duplex" name="Master"/>
  </midi-engine>
 </devices>
 <tracks>
  <track type="audio" name="Track 1">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <plugins>
    <plugin type="LV2">
     <filename>URI</filename>
     <index>0</index>
     <label>Skorvath_2</label>
     <activated>1</activated>
     <params>
PARAMS     </params>
     <editor-pos>0,0</editor-pos>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
)";

/** Qtractor with the built bundle and a session of its own folder, on its own JACK server and
    under openbox, with a home of its own; its engine gets an empty ALSA sequencer. */
class QtractorHost
{
public:
    QtractorHost()
    {
        static std::atomic<int> made{0};
        const auto tag = juce::String (::getpid()) + "-" + juce::String (++made);
        serverName = "skorvath-qtractor-" + tag;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("skorvath-qtractor-" + tag);
    }

    ~QtractorHost()
    {
        qtractor.stop();
        server.stop();
        windowManager.stop();
        folder.deleteRecursively();
    }

    static juce::String whyItCannotRun()
    {
        for (const auto& program : {qtractorProgram, juce::File ("/usr/bin/jackd")})
            if (!program.existsAsFile())
                return program.getFullPathName() + " is missing: scripts/setup.sh installs it";
#if !defined(SKORVATH_ALSA_SEQUENCER_STUB)
        return "the ALSA development files were missing at configure time";
#endif
        return JalvHost::whyItCannotRun();
    }

    juce::File sessionFolder() const
    {
        return folder.getChildFile ("session");
    }

    /** Writes the session with the values given by port symbol and opens it in Qtractor. */
    bool start (const std::map<juce::String, double>& values)
    {
        folder.deleteRecursively();
        const auto bundle = folder.getChildFile ("lv2/Skorvath2.lv2");
        const auto config = folder.getChildFile ("home/.config/rncbc.org/Qtractor.conf");
        if (!sessionFolder().createDirectory() || !bundle.getParentDirectory().createDirectory() ||
            !config.getParentDirectory().createDirectory() ||
            !juce::File (SKORVATH_LV2_BUNDLE).copyDirectoryTo (bundle))
            return fail ("cannot make " + folder.getFullPathName());

        // No auto-save or backups: the only file written is the one the test saves.
        config.replaceWithText ("[AutoSave]\nEnabled=false\n\n[Default]\nSessionBackup=false\n");

        const auto ports = hosted::lv2ControlPorts (bundle.getChildFile ("dsp.ttl"));
        juce::String params;
        for (const auto& [id, port] : ports)
            if (const auto value = values.find (port.symbol); value != values.end())
                params << "      <param name=\"" << port.name << "\" index=\"" << port.index << "\">"
                       << juce::String (value->second, 4) << "</param>\n";

        const auto session = sessionFolder().getChildFile ("session.qtr");
        if (!session.replaceWithText (juce::String (sessionTemplate)
                                          .replace ("FOLDER", sessionFolder().getFullPathName())
                                          .replace ("URI", SKORVATH_LV2_URI)
                                          .replace ("PARAMS", params)))
            return fail ("cannot write " + session.getFullPathName());

        if (!windowManager.start ({"openbox", "--sm-disable"}))
            return fail ("cannot start openbox");
        if (!startDummyJackServer (server, serverName, 512, failure))
            return false;

        const auto home = folder.getChildFile ("home");
        juce::StringPairArray env;
        env.set ("HOME", home.getFullPathName());
        env.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        env.set ("JACK_DEFAULT_SERVER", serverName);
        env.set ("JACK_NO_AUDIO_RESERVATION", "1");
        env.set ("LV2_PATH", bundle.getParentDirectory().getFullPathName());
#if defined(SKORVATH_ALSA_SEQUENCER_STUB)
        env.set ("LD_PRELOAD", SKORVATH_ALSA_SEQUENCER_STUB);
#endif
        if (!qtractor.start ({qtractorProgram.getFullPathName(), session.getFullPathName()}, env))
            return fail ("cannot start qtractor");

        // The title names the session once it is open; the track's plug-in list shows it then.
        if (!waitForWindow ("session.qtr", mainWindow, 60000))
            return fail ("Qtractor showed no window for the session");
        return true;
    }

    /** Saves the session under another name through Qtractor's menu (File, Save As, a name
        typed into its dialog, Return), as a musician does with the mouse, and waits until the
        file is written. */
    std::unique_ptr<juce::XmlElement> saveAs (const juce::String& lowerCaseName)
    {
        const auto saved = sessionFolder().getChildFile (lowerCaseName + ".qtr");
        juce::Rectangle<int> dialog;

        // File, then Save As in the menu that opened (where Qtractor 0.9.31 places them in its
        // window's first layout); a click that came before Qtractor took input is given again.
        for (int attempt = 0; attempt < 5 && dialog.isEmpty(); ++attempt)
        {
            const auto shown = findWindows().size();
            clickAt (mainWindow.getPosition() + juce::Point<int> (18, 11));
            if (!pumpUntil ([&] { return findWindows().size() > shown; }, 3000))
                continue;
            clickAt (mainWindow.getPosition() + juce::Point<int> (61, 122));
            waitForWindow ("Save Session", dialog, 5000);
        }
        if (dialog.isEmpty())
        {
            fail ("Qtractor's Save Session dialog did not open");
            return {};
        }

        // The dialog offers a name of its own, selected: typing replaces it.
        typeText (lowerCaseName);
        pressKey ("Return");
        std::unique_ptr<juce::XmlElement> document;
        pumpUntil (
            [&]
            {
                if (saved.existsAsFile() && saved.loadFileAsString().trimEnd().endsWith ("</session>"))
                    document = juce::parseXML (saved);
                return document != nullptr;
            },
            20000);
        if (document == nullptr)
            fail ("Qtractor did not write " + saved.getFullPathName());
        else
            sessionName = lowerCaseName;
        return document;
    }

    /** Saves the session in its own file with Ctrl+S on Qtractor's window and waits until the
        file is written again. Qtractor saves only a session it marks as changed. */
    std::unique_ptr<juce::XmlElement> save()
    {
        const auto file = currentSession();
        const auto before = file.loadFileAsString();
        std::unique_ptr<juce::XmlElement> document;
        const auto written = [&]
        {
            const auto text = file.loadFileAsString();
            if (text != before && text.trimEnd().endsWith ("</session>"))
                document = juce::parseXML (text);
            return document != nullptr;
        };

        // A click on Qtractor's title bar gives its window the keys; keys that came before Qt
        // took the focus are pressed again.
        for (int attempt = 0; attempt < 5 && document == nullptr; ++attempt)
        {
            clickAt ({mainWindow.getCentreX(), mainWindow.getY() - 10});
            if (waitUntilActive (sessionName + ".qtr") && pressKey ("s", "Control_L"))
                pumpUntil (written, 4000);
        }
        if (document == nullptr)
            fail ("Ctrl+S did not write " + file.getFullPathName());
        return document;
    }

    /** Waits until the window that has the keys has the text in its title. */
    static bool waitUntilActive (const juce::String& title)
    {
        return pumpUntil (
            [&]
            {
                ChildProgram active;
                return active.start ({"xdotool", "getactivewindow", "getwindowname"}) &&
                       active.waitForExit (10000) == 0 && active.output().contains (title);
            },
            10000);
    }

    /** Waits until Qtractor's title says that the session changed since it was saved. */
    bool waitUntilChanged()
    {
        juce::Rectangle<int> changed;
        return waitForWindow ("\\[modified\\]", changed, 20000) ||
               fail ("Qtractor never marked the session changed");
    }

    /** Opens the plug-in's editor as a musician does: a double click on the plug-in in the
        track's plug-in list. */
    bool openEditor (juce::Rectangle<int>& editorWindow)
    {
        // Below the track's output bus, in Qtractor's fresh layout.
        const auto item = mainWindow.getPosition() + juce::Point<int> (182, 181);
        for (int attempt = 0; attempt < 3 && editorWindow.isEmpty(); ++attempt)
        {
            clickAt (item, 2);
            waitForWindow ("Skorvath 2 - Track 1", editorWindow, 20000);
        }
        if (editorWindow.isEmpty())
            return fail ("no editor window after a double click on the plug-in");
        return pumpUntil ([&] { return distinctColours (grabScreen (editorWindow)) > 64; }, 30000) ||
               fail ("the editor did not draw");
    }

    juce::File currentSession() const
    {
        return sessionFolder().getChildFile (sessionName + ".qtr");
    }

    juce::String describe() const
    {
        juce::String windows;
        for (const auto& w : visibleWindows (""))
            windows << "  \"" << w.name << "\" " << w.bounds.toString() << "\n";
        return failure + "\n-- qtractor:\n" + qtractor.output().getLastCharacters (3000) + "\n-- jackd:\n" +
               server.output().getLastCharacters (1500) + "\n-- windows:\n" + windows;
    }

private:
    bool fail (const juce::String& why)
    {
        failure = why;
        return false;
    }

    // Shown windows whose title matches the pattern (a regular expression), with their places
    // on the screen: xdotool finds them inside the window manager's frames, xwininfo tells
    // where they are.
    static std::vector<ScreenWindow> visibleWindows (const juce::String& title)
    {
        ChildProgram search;
        if (!search.start ({"xdotool", "search", "--onlyvisible", "--name", title.isEmpty() ? "." : title}) ||
            search.waitForExit (10000) < 0)
            return {};

        std::vector<ScreenWindow> found;
        for (const auto& id : juce::StringArray::fromLines (search.output()))
        {
            ChildProgram info;
            if (!id.containsOnly ("0123456789") || id.isEmpty() || !info.start ({"xwininfo", "-id", id}) ||
                info.waitForExit (10000) != 0)
                continue;
            ScreenWindow window;
            for (const auto& line : juce::StringArray::fromLines (info.output()))
            {
                const auto value = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
                if (line.contains ("xwininfo: Window id:"))
                    window.name = line.fromFirstOccurrenceOf ("\"", false, false)
                                      .upToLastOccurrenceOf ("\"", false, false);
                else if (line.contains ("Absolute upper-left X:"))
                    window.bounds.setX (value);
                else if (line.contains ("Absolute upper-left Y:"))
                    window.bounds.setY (value);
                else if (line.trim().startsWith ("Width:"))
                    window.bounds.setWidth (value);
                else if (line.trim().startsWith ("Height:"))
                    window.bounds.setHeight (value);
            }
            found.push_back (window);
        }
        return found;
    }

    bool waitForWindow (const juce::String& title, juce::Rectangle<int>& bounds, int limitMilliseconds)
    {
        return pumpUntil (
                   [&]
                   {
                       for (const auto& w : visibleWindows (title))
                           if (w.bounds.getWidth() > 200)
                               bounds = w.bounds;
                       return !bounds.isEmpty() || !qtractor.isRunning();
                   },
                   limitMilliseconds) &&
               !bounds.isEmpty();
    }

    juce::File folder;
    juce::String serverName, failure, sessionName{"session"};
    juce::Rectangle<int> mainWindow;
    ChildProgram windowManager, server, qtractor;

    JUCE_DECLARE_NON_COPYABLE (QtractorHost)
};

// The values of the plug-in's ports in a session Qtractor saved, by port symbol.
std::map<juce::String, double> savedValues (const juce::XmlElement& session)
{
    const auto ports = hosted::lv2ControlPorts (juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl"));
    std::map<juce::String, double> values;
    for (const auto* track : session.getChildByName ("tracks")->getChildWithTagNameIterator ("track"))
        if (const auto* plugins = track->getChildByName ("plugins"))
            for (const auto* plugin : plugins->getChildWithTagNameIterator ("plugin"))
                if (const auto* params = plugin->getChildByName ("params"))
                    for (const auto* param : params->getChildWithTagNameIterator ("param"))
                        for (const auto& [id, port] : ports)
                            if (port.index == param->getIntAttribute ("index", -1))
                                values[port.symbol] = param->getAllSubText().trim().getDoubleValue();
    return values;
}

class Qtractor : public HostDisplayFixture<&QtractorHost::whyItCannotRun>
{
protected:
    void SetUp() override
    {
        HostDisplayFixture::SetUp();
        if (setUpEnded())
            return;

        const auto ports =
            hosted::lv2ControlPorts (juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl"));
        for (const auto& [id, port] : ports)
        {
            if (const auto value = sessionValues.find (port.symbol); value != sessionValues.end())
            {
                ASSERT_NE (port.defaultValue, value->second) << port.symbol << " would show nothing";
            }
        }
    }

    void expectSessionValues (const juce::XmlElement& saved, const juce::String& when)
    {
        const auto values = savedValues (saved);
        EXPECT_EQ (values.size(), 21u) << when;
        for (const auto& [symbol, expected] : sessionValues)
        {
            const auto found = values.find (symbol);
            ASSERT_TRUE (found != values.end()) << symbol << " " << when;
            EXPECT_NEAR (found->second, expected, 1.0e-3 * juce::jmax (1.0, std::abs (expected)))
                << symbol << " " << when;
        }
    }
};
} // namespace

// A session loaded and saved again without the transport rolling, first with no editor (through
// Save As) and then with the editor open (Ctrl+S once the editor's values reached Qtractor):
// Qtractor holds the session's values throughout, in the ports' units.
TEST_F (Qtractor, HoldsTheSessionsValuesWithoutRollingWithAndWithoutTheEditor)
{
    QtractorHost qtractor;
    ASSERT_TRUE (qtractor.start (sessionValues)) << qtractor.describe();
    saveSnapshot (grabDisplay(), "qtractor-session-loaded");

    const auto saved = qtractor.saveAs ("saved");
    ASSERT_NE (saved, nullptr) << qtractor.describe();
    expectSessionValues (*saved, "saved with no editor open");

    juce::Rectangle<int> editor;
    ASSERT_TRUE (qtractor.openEditor (editor)) << qtractor.describe();
    const auto firstDrawn = grabScreen (editor);
    // The editor tells Qtractor every value when it opens.
    ASSERT_TRUE (qtractor.waitUntilChanged()) << qtractor.describe();
    // Its first picture may show the start sound; then it shows the session's values, which
    // the picture is for looking at.
    pumpUntil ([&] { return differingPixels (firstDrawn, grabScreen (editor)) > 100; }, 5000);
    saveSnapshot (grabDisplay(), "qtractor-editor-open");
    const auto savedWithEditor = qtractor.save();
    ASSERT_NE (savedWithEditor, nullptr) << qtractor.describe();
    expectSessionValues (*savedWithEditor, "saved with the editor open");
}

// Preamp dragged up in the editor with the mouse: the session Qtractor saves next holds the
// higher value, and the other values stay.
TEST_F (Qtractor, AKnobDraggedInTheEditorIsSavedByQtractor)
{
    const auto knob = widgetInDefaultSkin ("PreampKnob");
    ASSERT_FALSE (knob.isEmpty());

    QtractorHost qtractor;
    ASSERT_TRUE (qtractor.start (sessionValues)) << qtractor.describe();
    juce::Rectangle<int> editor;
    ASSERT_TRUE (qtractor.openEditor (editor)) << qtractor.describe();
    ASSERT_TRUE (qtractor.waitUntilChanged()) << qtractor.describe();

    const auto area = knob.translated (editor.getX(), editor.getY());
    const auto before = grabScreen (area);
    ASSERT_TRUE (dragFrom (area.getCentre(), area.getCentre() - juce::Point<int> (0, 60)));
    // Once the knob is drawn turned, the editor has taken the drag and told Qtractor.
    EXPECT_TRUE (pumpUntil ([&] { return differingPixels (before, grabScreen (area)) > 20; }));
    saveSnapshot (grabDisplay(), "qtractor-knob-dragged");

    const auto saved = qtractor.save();
    ASSERT_NE (saved, nullptr) << qtractor.describe();
    const auto values = savedValues (*saved);
    EXPECT_GT (values.count ("preamp") > 0 ? values.at ("preamp") : 0.0, sessionValues.at ("preamp") + 1.0);
    for (const auto& [symbol, expected] : sessionValues)
    {
        if (symbol != "preamp")
        {
            EXPECT_NEAR (values.count (symbol) > 0 ? values.at (symbol) : -1.0e9, expected,
                         1.0e-3 * juce::jmax (1.0, std::abs (expected)))
                << symbol;
        }
    }
}

#endif
