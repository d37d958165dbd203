/*
 * Drives presets through a small running plug-in: loading, applying, capturing, reverting and
 * their XML form. The fixture starts a fresh TestPlugin in a temporary folder for each test, which
 * then reads back parameter texts, the shown preset name, the loaded snapshot or the core's
 * recorded events. Content type 0 covers ids 0 to 4, while id 5 lies outside it and shows what a
 * preset must leave alone. A star before the name marks a change against the snapshot, and the
 * tests run the detector's pending update by hand before they look for it.
 */
#include "StateTestPlugin.h"

#include "content/PresetChangeDetector.h"

using namespace statetest;

namespace
{
struct HandOverFixture : ::testing::Test
{
    HandOverFixture()
        : plugin (temp.folder)
    {
        plugin.start();
    }

    // Ids are not checked here, so a test can pass ones outside the content type on purpose. The
    // info is filled in so that comparing it with the plug-in's cannot succeed on two empty ones.
    Preset makePreset (std::initializer_list<std::pair<int, const char*>> values, const char* name = "Loaded")
    {
        Preset preset;
        preset.name = name;
        preset.info.tags = juce::StringArray ("Subtle", "Keyboards");
        preset.info.author = "Someone";
        preset.info.description = "Soft";

        for (auto& v : values)
            preset.addParameter (v.first, v.second);

        return preset;
    }

    juce::String presetName() { return plugin.getCurrentPresetName (0); }

    // Must stay above plugin: members are built in this order and destroyed in reverse, so the
    // folder exists for the plug-in's whole life.
    TempFolder temp;
    TestPlugin plugin;
};
} // namespace

TEST_F (HandOverFixture, TheCoreSeesTheStartEveryChangeAndTheFinish)
{
    auto preset = makePreset ({{0, "0.25"}, {2, "HP"}, {5, "Ultra"}, {100009, "High"}});
    // Drops whatever start-up recorded, so the list compared below holds this load alone.
    plugin.core.events.clear();

    plugin.loadPreset (&preset, 0, true);

    // Four values go in but two parameters report: Dynamics moves from 0.5 to 0.25 and the filter
    // type from Off to HP. The name arrives as a parameter change of its own, still before the
    // finish.
    const std::vector<std::string> expected{"start 0", "Dynamics", "Filter 1 Type", "Preset Name",
                                            "finish 0"};
    EXPECT_EQ (plugin.core.events, expected);

    // ids outside the presets stay as they were
    EXPECT_EQ (plugin.text ("Processing Quality"), "Draft");
    EXPECT_EQ (plugin.parameterManager->getParameterText (100009), "Draft");
}

TEST_F (HandOverFixture, ApplyingSetsValuesNameInfoAndSnapshotWithoutAChangeMark)
{
    auto preset = makePreset ({{0, "0.25"}, {1, "0.75"}, {3, "On"}}, "Warm");
    plugin.applyPreset (&preset, 0, true);

    EXPECT_EQ (plugin.text ("Dynamics"), "0.25");
    EXPECT_EQ (plugin.text ("Preamp"), "0.75");
    EXPECT_EQ (plugin.text ("Limiter"), "On");
    EXPECT_EQ (plugin.text ("Output Volume"), "0.3") << "missing from the preset: kept";
    EXPECT_EQ (presetName(), "Warm");
    EXPECT_EQ (plugin.getCurrentItemInfo (0), preset.info);

    auto* detector = plugin.getPresetChangeDetector (0);
    ASSERT_NE (detector, nullptr);
    // Runs a waiting update now, as no message loop does it here. A mark caused by the apply
    // itself would show up in the name on the next line.
    detector->handleUpdateNowIfNeeded();
    EXPECT_EQ (presetName(), "Warm");
    EXPECT_FALSE (detector->isPending());

    Preset snapshot;
    ASSERT_TRUE (plugin.copyLoadedPresetSnapshot (0, snapshot));
    EXPECT_EQ (snapshot.name, "Warm");
    // The preset gave three values, yet the snapshot holds all five of the type, including the two
    // that were kept.
    ASSERT_EQ (snapshot.getNumParameters(), 5);
    EXPECT_EQ (snapshot.getParameterValue (0)->text, "0.25");

    // a later change marks the name
    plugin.setText ("Dynamics", "0.5");
    // Dynamics is now 0.5 against the snapshot's 0.25; the star appears once this update has run.
    detector->handleUpdateNowIfNeeded();
    EXPECT_EQ (presetName(), "*Warm");

    // without a snapshot the old one stays
    auto other = makePreset ({{0, "0.1"}}, "Other");
    plugin.applyPreset (&other, 0, false);
    ASSERT_TRUE (plugin.copyLoadedPresetSnapshot (0, snapshot));
    EXPECT_EQ (snapshot.name, "Warm");
}

TEST_F (HandOverFixture, CaptureTakesTheTypesValuesNameAndInfo)
{
    auto preset = makePreset ({{0, "0.25"}, {2, "BP"}}, "Captured");
    plugin.applyPreset (&preset, 0, false);

    Preset captured;
    captured.version = "kept";
    // Id 77 has to be gone afterwards: a capture replaces the old values instead of adding to
    // them.
    captured.addParameter (77, "old");
    plugin.capturePreset (&captured, 0);

    EXPECT_EQ (captured.name, "Captured");
    EXPECT_EQ (captured.info, preset.info);
    EXPECT_EQ (captured.version, "kept") << "an empty preset version leaves it";

    std::vector<int> ids;
    for (auto& v : captured.parameters)
        ids.push_back (v.id);
    EXPECT_EQ (ids, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ (captured.getParameterValue (2)->text, "BP");

    // a type with its own version stamps it
    plugin.registerContentType (makeIdRanges ({{1, 3}}), -1, 5, "v2");
    // The range {1, 3} stops before 3, so type 5 holds ids 1 and 2 and captures two parameters.
    // With -1 as its base id it yields an empty name.
    Preset typed;
    plugin.capturePreset (&typed, 5);
    EXPECT_EQ (typed.version, "v2");
    EXPECT_EQ (typed.name, "");
    EXPECT_EQ (typed.getNumParameters(), 2);
}

TEST_F (HandOverFixture, RevertOneParameterOrTheWholePreset)
{
    auto preset = makePreset ({{0, "0.25"}, {1, "0.75"}}, "Base");
    plugin.loadPreset (&preset, 0, true);

    plugin.setText ("Dynamics", "0.9");
    plugin.setText ("Preamp", "0.1");
    plugin.setText ("Processing Quality", "High");

    plugin.revertParameterToLoadedPreset (0);
    EXPECT_EQ (plugin.text ("Dynamics"), "0.25");
    EXPECT_EQ (plugin.text ("Preamp"), "0.1");

    // Id 5 belongs to no content type, so there is no loaded value to return to and High stays.
    plugin.revertParameterToLoadedPreset (5);
    EXPECT_EQ (plugin.text ("Processing Quality"), "High");

    // Preamp is still 0.1 against the loaded 0.75, so reverting Dynamics alone must not clear the
    // mark.
    plugin.getPresetChangeDetector (0)->handleUpdateNowIfNeeded();
    EXPECT_EQ (presetName(), "*Base");

    // Reverting everything also removes the star within the call; no detector update is run before
    // the name is read.
    plugin.revertToLoadedPreset (0);
    EXPECT_EQ (plugin.text ("Preamp"), "0.75");
    EXPECT_EQ (presetName(), "Base");
}

TEST_F (HandOverFixture, PresetElementsOfTheStateDocument)
{
    // Type 13 is not registered: the result is an element without a name or values, not null.
    auto empty = plugin.createPresetXml (13);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Preset><Parameters/></Preset>");

    auto preset = makePreset ({{0, "0.25"}}, "Named");
    plugin.applyPreset (&preset, 0, false);
    auto element = plugin.createPresetXml (0);
    EXPECT_EQ (element->getStringAttribute ("name"), "Named");
    EXPECT_EQ (element->getChildByName ("Parameters")->getNumChildElements(), 5);

    // what cannot be read as a preset changes nothing
    plugin.core.events.clear();
    // Everything below the root has the right shape; the root's tag alone makes it unreadable as a
    // preset.
    auto notAPreset =
        juce::parseXML ("<Other><Parameters><param name=\"Dynamics\" value=\"1\"/></Parameters></Other>");
    EXPECT_FALSE (plugin.loadPresetXml (notAPreset.get(), 0));
    EXPECT_FALSE (plugin.loadPresetXml (nullptr, 0));
    EXPECT_TRUE (plugin.core.events.empty());
    EXPECT_EQ (presetName(), "Named");

    // The first child is Dynamics, the lowest id, so the edit turns the plug-in's own output into
    // a document with one different value.
    element->getChildByName ("Parameters")->getChildElement (0)->setAttribute ("value", "0.6");
    EXPECT_TRUE (plugin.loadPresetXml (element.get(), 0));
    EXPECT_EQ (plugin.text ("Dynamics"), "0.6");
}

TEST_F (HandOverFixture, ContentTypeNumbersOutOfRangeAreIgnored)
{
    auto preset = makePreset ({{0, "0.25"}});
    Preset captured;

    for (int type : {-1, 16, 1000, std::numeric_limits<int>::min()})
    {
        // Registering comes first, so if the number were accepted, the calls after it would find a
        // type to work on.
        plugin.registerContentType (makeIdRanges ({{0, 5}}), 100000, type, "x");
        plugin.applyPreset (&preset, type, true);
        plugin.loadPreset (&preset, type, true);
        plugin.capturePreset (&captured, type);
        plugin.setCurrentItemInfo (preset.info, type);
        plugin.setCurrentPresetName ("Bad", type);
        plugin.revertToLoadedPreset (type);

        EXPECT_EQ (plugin.getCurrentItemInfo (type), ContentInfo()) << type;
        EXPECT_EQ (plugin.getContentTypeBaseId (type), -1) << type;
        EXPECT_TRUE (plugin.getContentTypeRanges (type).isEmpty()) << type;
        EXPECT_EQ (plugin.getLoadedPresetSnapshot (type), nullptr) << type;
        EXPECT_EQ (plugin.getPresetChangeDetector (type), nullptr) << type;
        EXPECT_EQ (plugin.getCurrentPresetName (type), "") << type;
    }

    // Type 0 must not have been hit instead: Dynamics keeps its initial 0.5, not the preset's
    // 0.25.
    EXPECT_EQ (captured.getNumParameters(), 0);
    EXPECT_EQ (plugin.text ("Dynamics"), "0.5");
    EXPECT_NE (presetName(), "Bad");

    // unregistered types within range have no ids and no name
    plugin.applyPreset (&preset, 7, true);
    EXPECT_EQ (plugin.text ("Dynamics"), "0.5");
    plugin.capturePreset (&captured, 7);
    EXPECT_EQ (captured.getNumParameters(), 0);
}

TEST_F (HandOverFixture, ContentTypeLookups)
{
    EXPECT_EQ (plugin.getContentTypeBaseId (0), 100000);
    EXPECT_EQ (plugin.getContentTypeRanges (0).getNumRanges(), 1);
    EXPECT_EQ (plugin.getContentTypeRanges (0).getRange (0), juce::Range<int> (0, 5));

    // Id 4 is the last one inside the range and 5 the first one past it. The base id 100000 is not
    // itself part of the type's range, so it gives -1 as well.
    for (auto [id, type] : {std::pair{0, 0}, {4, 0}, {5, -1}, {-1, -1}, {100000, -1}})
        EXPECT_EQ (plugin.getContentTypeOfParameter (id), type) << id;

    auto presetsFolder = plugin.getUserContentFolder (0);
    EXPECT_EQ (presetsFolder, plugin.getFolderByAlias ("UserStore").getChildFile ("Presets"));
    EXPECT_TRUE (presetsFolder.isDirectory());
    EXPECT_EQ (plugin.getContentSettingsFolder (0), presetsFolder.getChildFile ("settings"));
    // Type 1 is not registered and gives an empty File, not some fallback folder.
    EXPECT_EQ (plugin.getUserContentFolder (1), juce::File());
    EXPECT_EQ (plugin.getContentSettingsFolder (1), juce::File());
}
