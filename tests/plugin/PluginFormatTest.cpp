#include "PluginFixtures.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/HostedPlugin.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_LV2_BUNDLE)

namespace
{
using hosted::productParameters;
using plugintest::hostNames;

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::String& error)
{
    return hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2 (juce::LV2PluginFormat& format, juce::String& error)
{
    return hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error);
}

// Every product parameter with its default value, in the six groups. Hosts of LV2 list the
// groups in an order of their own (JUCE's by the groups' symbols), each group's ports in
// order.
void expectProductParameters (juce::AudioPluginInstance& instance, bool inIdOrder = true)
{
    const auto parameters = productParameters (instance);
    ASSERT_EQ (parameters.size(), 21);

    for (int i = 0; i < 21; ++i)
    {
        if (inIdOrder)
        {
            EXPECT_EQ (parameters[i]->getName (100), hostNames[i]) << i;
        }

        EXPECT_NEAR (parameters[i]->getValue(), parameters[i]->getDefaultValue(), 1e-6f) << i;
    }

    for (auto* p : instance.getParameters())
        EXPECT_FALSE (p->getName (100).contains ("Quality")) << p->getName (100);

    const char* groupNames[] = {"Shaper", "Filter 1", "Filter 2", "Filter 3", "Modifiers", "Master Section"};
    const int groupSizes[] = {4, 4, 4, 4, 2, 3};
    const auto groups = instance.getParameterTree().getSubgroups (true);
    ASSERT_EQ (groups.size(), 6);

    int first = 0;

    for (int i = 0; i < 6; ++i)
    {
        const auto* group = groups[i];

        if (!inIdOrder)
            for (const auto* candidate : groups)
                if (candidate->getName() == groupNames[i])
                    group = candidate;

        EXPECT_EQ (group->getName(), groupNames[i]);
        const auto members = group->getParameters (false);
        ASSERT_EQ (members.size(), groupSizes[i]) << groupNames[i];

        for (int j = 0; j < members.size(); ++j)
            EXPECT_EQ (members[j]->getName (100), hostNames[first + j]) << groupNames[i];

        first += groupSizes[i];
    }
}

void expectItProcesses (juce::AudioPluginInstance& instance)
{
    instance.enableAllBuses();
    instance.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (
        juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), 512);

    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float)(block * 512 + i)));

        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    instance.releaseResources();
}

// The user's folders in a test folder, holding a settings file that maps controller
// 20 to "Dynamics", so the bundle starts with that assignment.
struct MappedSettings
{
    MappedSettings() { EXPECT_TRUE (hosted::writeControllerMap (home, 20, "Dynamics")); }

    hosted::TemporaryHome home;
};

void expectControllerMovesDynamics (juce::AudioPluginInstance& instance)
{
    auto* dynamics = productParameters (instance)[0];
    ASSERT_EQ (dynamics->getName (100), "Dynamics");
    ASSERT_LT (dynamics->getValue(), 0.9f);

    instance.enableAllBuses();
    instance.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (
        juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 10);
    instance.processBlock (buffer, midi);

    // The host hears of the change through the format's own channel, on its thread.
    for (int i = 0; i < 50 && std::abs (dynamics->getValue() - 1.0f) > 1e-4f; ++i)
    {
        hosted::dispatchPendingMessages();

        juce::Thread::sleep (10);
        juce::MidiBuffer none;
        instance.processBlock (buffer, none);
    }

    EXPECT_NEAR (dynamics->getValue(), 1.0f, 1e-4f);
    instance.releaseResources();
}
} // namespace

TEST (PluginFormats, Vst3BundleLoadsWithTheProductParameters)
{
    juce::String error;
    auto instance = loadVst3 (error);
    ASSERT_NE (instance, nullptr) << error;

    EXPECT_EQ (instance->getName(), "Skorvath 2");
    expectProductParameters (*instance);

    const auto parameters = productParameters (*instance);
    // A fresh instance starts from the embedded default state.
    const std::pair<int, const char*> texts[] = {
        {0, "28%"}, {5, "388Hz"}, {17, "SIDE / PRE / POST"}, {19, "0/100% (Dry/Wet)"}, {20, "-3.2dB"},
    };

    for (const auto& [index, text] : texts)
        EXPECT_EQ (parameters[index]->getCurrentValueAsText(), text) << hostNames[index];

    // The host's text field renders the value it asks about, and reads what is typed into it.
    EXPECT_EQ (parameters[0]->getText (0.25f, 64), "75%");
    EXPECT_NEAR (parameters[0]->getValueForText ("40%"), 0.6f, 1e-6f);
    EXPECT_EQ (parameters[5]->getText (parameters[5]->getValueForText ("1.2kHz"), 64), "1200Hz");
    EXPECT_EQ (parameters[20]->getValueForText ("-inf"), 0.0f);

    expectItProcesses (*instance);
}

TEST (PluginFormats, Lv2BundleLoadsWithTheProductParameters)
{
    const auto manifest = juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("<" SKORVATH_LV2_URI ">"));
    EXPECT_TRUE (juce::String (SKORVATH_LV2_URI).contains (".invalid/"));

    juce::LV2PluginFormat format;
    juce::String error;
    auto instance = loadLv2 (format, error);
    ASSERT_NE (instance, nullptr) << error;

    EXPECT_EQ (instance->getName(), "Skorvath 2");
    expectProductParameters (*instance, false);
    expectItProcesses (*instance);
}

namespace
{
// The host defaults of an instance that started from the embedded default state alone, in
// the units of the LV2 bundle's control ports.
std::map<juce::String, double> embeddedDefaults()
{
    const TempFolder tree;
    plugintest::TestSkorvath* plugin = nullptr;
    auto processor = plugintest::makeProcessor (plugin, tree.folder);
    std::map<juce::String, double> defaults;

    for (auto* p : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            defaults[withId->getParameterID()] =
                plugin->getHostParameterRange (p->getParameterIndex()).toPlain (p->getDefaultValue());

    return defaults;
}

void expectSameDefaults (const std::map<juce::String, double>& described,
                         const std::map<juce::String, double>& expected)
{
    ASSERT_EQ (expected.size(), 21u);
    ASSERT_EQ (described.size(), expected.size());

    for (const auto& [symbol, value] : expected)
    {
        ASSERT_EQ (described.count (symbol), 1u) << symbol;
        EXPECT_NEAR (described.at (symbol), value, 1e-6 * juce::jmax (1.0, std::abs (value))) << symbol;
    }
}
} // namespace

// The bundle describes the defaults of the embedded default state, and its maker with a
// mailto address (or not at all), never an empty one that hosts show as a path.
TEST (PluginFormats, Lv2DescriptionHoldsTheEmbeddedDefaults)
{
    const auto description = juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl");
    expectSameDefaults (hosted::lv2Defaults (description), embeddedDefaults());

    const auto text = description.loadFileAsString();
    EXPECT_FALSE (text.contains ("foaf:mbox <>"));

    if (text.contains ("foaf:mbox"))
    {
        const auto mailbox = text.fromFirstOccurrenceOf ("foaf:mbox <", false, false)
                                 .upToFirstOccurrenceOf (">", false, false);
        EXPECT_TRUE (mailbox.startsWith ("mailto:")) << mailbox;
        EXPECT_TRUE (mailbox.endsWith (".invalid")) << mailbox;
    }
}

// The bundle passes LV2's own checker (lv2_validate), which reads every description of it
// (from a copy in a folder without a blank: the check splits its arguments at blanks), lists
// the plug-in in the distortion class, and offers no preset without a name.
TEST (PluginFormats, Lv2BundleValidatesAsADistortionPluginWithoutNamelessPresets)
{
    const juce::File bundle (SKORVATH_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();

    EXPECT_TRUE (description.contains ("a lv2:DistortionPlugin")) << description.substring (0, 200);
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\""));
    EXPECT_FALSE (description.contains ("rdfs:label \"\""));

    const auto validator = juce::File ("/usr/bin/lv2_validate");
    ASSERT_TRUE (validator.existsAsFile()) << "lv2_validate is missing: scripts/setup.sh installs it";

    const TempFolder copy;
    const auto target = copy.folder.getChildFile ("Skorvath2.lv2");
    ASSERT_TRUE (bundle.copyDirectoryTo (target));

    juce::StringArray command{validator.getFullPathName()};

    for (const auto& file : target.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (file.getFullPathName());

    ASSERT_EQ (command.size(), 4) << "manifest, plug-in and interface descriptions";

    juce::ChildProcess check;
    ASSERT_TRUE (check.start (command));
    const auto output = check.readAllProcessOutput();
    EXPECT_EQ (check.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("Found 0 errors")) << output;
}

// Whoever builds: the build's description step, run by a user whose own default state
// differs, still describes the embedded defaults.
TEST (PluginFormats, Lv2DescriptionStepIgnoresTheBuildersSettings)
{
    hosted::TemporaryHome builder;
    juce::XmlElement settings ("PluginState");
    settings.setAttribute ("application", "Skorvath 2");
    auto* values = settings.createNewChildElement ("ParametersState")
                       ->createNewChildElement ("Preset")
                       ->createNewChildElement ("Parameters");

    for (const auto& [name, value] : {std::pair{"Dynamics", "0.1"}, {"Filter 1 Type", "BP"}, {"FX", "0.25"}})
    {
        auto* entry = values->createNewChildElement ("param");
        entry->setAttribute ("name", name);
        entry->setAttribute ("value", value);
    }

    ASSERT_TRUE (builder.userDataFolder().createDirectory());
    ASSERT_TRUE (settings.writeTo (builder.userDataFolder().getChildFile ("Skorvath 2.ini")));

    // the step writes the descriptions beside the library it loads
    const auto bundle = builder.folder.getChildFile ("Skorvath 2.lv2");
    ASSERT_TRUE (bundle.createDirectory());
    const auto library = bundle.getChildFile (juce::File (SKORVATH_LV2_LIBRARY).getFileName());
    ASSERT_TRUE (juce::File (SKORVATH_LV2_LIBRARY).copyFileTo (library));

    juce::ChildProcess step;
    ASSERT_TRUE (step.start (juce::StringArray{SKORVATH_LV2_MANIFEST_STEP, library.getFullPathName()}));
    const auto output = step.readAllProcessOutput();
    ASSERT_TRUE (step.waitForProcessToFinish (60000));
    ASSERT_EQ (step.getExitCode(), 0u) << output;

    expectSameDefaults (hosted::lv2Defaults (bundle.getChildFile ("dsp.ttl")), embeddedDefaults());
    EXPECT_TRUE (builder.userDataFolder().getChildFile ("Skorvath 2.ini").existsAsFile())
        << "the builder's own settings stay as they were";
}

TEST (PluginFormats, MappedControllerMovesDynamicsInTheVst3)
{
    MappedSettings settings;
    juce::String error;
    auto vst3 = loadVst3 (error);
    ASSERT_NE (vst3, nullptr) << error;
    expectControllerMovesDynamics (*vst3);
}

// Disabled: the LV2's parameters are control ports, whose values only the host writes (and
// the editor's side, through the host): a mapped controller moves the sound and the editor,
// but with no editor open the host's control is not told.
TEST (PluginFormats, DISABLED_MappedControllerMovesDynamicsInTheLv2)
{
    MappedSettings settings;
    juce::String error;
    juce::LV2PluginFormat format;
    auto lv2 = loadLv2 (format, error);
    ASSERT_NE (lv2, nullptr) << error;
    expectControllerMovesDynamics (*lv2);
}

TEST (PluginFormats, StandaloneStartsAndQuitsHeadless)
{
    const auto app = juce::File (SKORVATH_STANDALONE_APP);
    ASSERT_TRUE (app.existsAsFile());

    if (!juce::File ("/usr/bin/xvfb-run").existsAsFile())
        GTEST_SKIP() << "xvfb-run is not installed";

    // Its own home, so the application's settings and data stay in the test's folder.
    const TempFolder temp;
    const auto home = temp.folder;

    // Start, let it run, then ask it to quit the way a terminal break does.
    const juce::String script = "HOME='" + home.getFullPathName() + "' XDG_CONFIG_HOME='" +
                                home.getChildFile (".config").getFullPathName() + "' '" +
                                app.getFullPathName() +
                                "' & pid=$!; sleep 2; kill -0 $pid || exit 90; kill -INT $pid; wait $pid";

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray{"/usr/bin/xvfb-run", "-a", "/bin/sh", "-c", script}));
    const bool finished = child.waitForProcessToFinish (60000);

    if (!finished)
        child.kill();

    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (finished);
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (home.getChildFile (".config/Kelvra Group/Skorvath 2").isDirectory());

    home.deleteRecursively (false);
}

#endif

// What LV2 hosts read of each parameter: its control port, with the real range and unit,
// the named choices of the choice parameters, and the group it belongs to; the six groups
// are described with their names.
TEST (PluginFormats, Lv2PortsGiveRealRangesUnitsChoicesAndGroups)
{
    const auto description = juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl");
    const auto text = description.loadFileAsString();
    const auto ports = hosted::lv2ControlPorts (description);
    ASSERT_EQ (ports.size(), 21u);

    struct Case
    {
        const char* id;
        const char* symbol;
        double minimum, maximum;
        const char* unit;
        const char* group;
    };

    const Case cases[] = {
        {"p000000", "dynamics", 0.0, 100.0, "units:pc", "plug:shaper"},
        {"p000001", "preamp", 0.0, 48.0, "units:db", "plug:shaper"},
        {"p000002", "threshold", -48.0, 0.0, "units:db", "plug:shaper"},
        {"p000004", "filter_1_type", 0.0, 4.0, "", "plug:filter_1"},
        {"p000005", "filter_1_cutoff", 20.0, 20000.0, "units:hz", "plug:filter_1"},
        {"p000011", "filter_2_volume", -90.0, 12.04, "units:db", "plug:filter_2"},
        {"p000014", "filter_3_reso_bandwidth", 0.0, 100.0, "units:pc", "plug:filter_3"},
        {"p000016", "distortion_function", 0.0, 5.0, "", "plug:modifiers"},
        {"p000017", "signal_routing", 0.0, 8.0, "", "plug:modifiers"},
        {"p000018", "limiter", 0.0, 1.0, "", "plug:master_section"},
        {"p000019", "fx", 0.0, 100.0, "units:pc", "plug:master_section"},
        {"p000020", "output_volume", -90.0, 12.04, "units:db", "plug:master_section"},
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (ports.count (c.id), 1u) << c.id;
        const auto& port = ports.at (c.id);
        EXPECT_EQ (port.symbol, c.symbol) << c.id;
        EXPECT_NEAR (port.minimum, c.minimum, 0.01) << c.id;
        EXPECT_NEAR (port.maximum, c.maximum, 0.01) << c.id;
        EXPECT_EQ (port.unit, c.unit) << c.id;
        EXPECT_EQ (port.group, c.group) << c.id;
        EXPECT_TRUE (port.defaultValue >= port.minimum && port.defaultValue <= port.maximum) << c.id;
    }

    // The start sound's Preamp, as the editor shows it (+7.5dB).
    EXPECT_NEAR (ports.at ("p000001").defaultValue, 7.488, 1e-3);
    EXPECT_TRUE (ports.at ("p000005").properties.contains ("pprop:logarithmic"));

    const std::map<double, juce::String> filterTypes{
        {0.0, "Off"}, {1.0, "LP"}, {2.0, "BP"}, {3.0, "HP"}, {4.0, "BR"}};
    for (const auto* id : {"p000004", "p000008", "p000012"})
    {
        EXPECT_EQ (ports.at (id).scalePoints, filterTypes) << id;
        EXPECT_TRUE (ports.at (id).properties.contains ("lv2:enumeration")) << id;
        EXPECT_TRUE (ports.at (id).properties.contains ("lv2:integer")) << id;
    }

    const auto& functions = ports.at ("p000016").scalePoints;
    ASSERT_EQ (functions.size(), 6u);
    EXPECT_EQ (functions.at (0.0), "TANH");
    EXPECT_EQ (functions.at (5.0), "Mixed TANH/Clip");
    const auto& routings = ports.at ("p000017").scalePoints;
    ASSERT_EQ (routings.size(), 9u);
    EXPECT_EQ (routings.at (3.0), "All POST");
    EXPECT_EQ (routings.at (8.0), "2-SIDE / 1-POST");
    EXPECT_TRUE (ports.at ("p000018").properties.contains ("lv2:toggled"));
    EXPECT_EQ (ports.at ("p000018").scalePoints, (std::map<double, juce::String>{{0.0, "Off"}, {1.0, "On"}}));

    for (const auto& [symbol, name] : {std::pair{"shaper", "Shaper"},
                                       {"filter_1", "Filter 1"},
                                       {"filter_2", "Filter 2"},
                                       {"filter_3", "Filter 3"},
                                       {"modifiers", "Modifiers"},
                                       {"master_section", "Master Section"}})
    {
        const juce::String group = juce::String ("plug:") + symbol + "\n\ta pg:Group ;\n\tlv2:symbol \"" +
                                   symbol + "\" ;\n\tlv2:name \"" + name + "\" .";
        EXPECT_TRUE (text.contains (group)) << symbol;
    }

    // No parameter is left as one of JUCE's 0-to-1 patch properties beside its port.
    EXPECT_FALSE (text.contains ("a lv2:Parameter"));
    EXPECT_FALSE (text.contains ("patch:writable"));
}

// A port's value is the number the parameter's own text shows: the host's control and the
// editor read alike, and the way back gives the same sound.
TEST (PluginFormats, Lv2PortValuesAreTheNumbersTheTextsShow)
{
    const TempFolder tree;
    plugintest::TestSkorvath* plugin = nullptr;
    auto processor = plugintest::makeProcessor (plugin, tree.folder);

    for (auto* parameter : processor->getParameters())
    {
        const int slot = parameter->getParameterIndex();
        const auto range = plugin->getHostParameterRange (slot);

        for (const float n : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 0.95f, 1.0f})
        {
            const float plain = range.toPlain (n);
            const auto shown = plugin->getHostParameterTextForValue (slot, n);

            if (range.choices.size() > 0)
            {
                EXPECT_EQ (range.choices[(int)plain], shown) << slot << " at " << n;
                continue;
            }

            if (!range.toggle && !shown.contains ("Inf"))
            {
                // "70/30% (Dry/Wet)" shows the wet share second.
                const auto number =
                    shown.contains ("/") ? shown.fromFirstOccurrenceOf ("/", false, false) : shown;
                const double tolerance = range.unit == HostRange::Unit::decibels ? 0.051 : 0.51;
                EXPECT_NEAR (number.retainCharacters ("+-.0123456789").getDoubleValue(), plain, tolerance)
                    << slot << " at " << n << ": " << shown;
            }

            // Silence stands at the lowest level; every other value comes back as itself.
            if (!shown.contains ("Inf"))
            {
                EXPECT_NEAR (range.toNormalised (plain), n,
                             range.integer ? 0.5f / (float)range.maximum + 1e-4f : 1e-4f)
                    << slot << " at " << n;
            }
        }
    }
}
