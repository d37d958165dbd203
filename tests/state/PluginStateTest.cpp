/*
 * Takes the plug-in's state through host chunks, the settings file and the dump file, and checks
 * that it comes back whole or that bad input changes nothing. One helper moves an instance off its
 * start values, a second expects those values in whichever instance restored them, and a third
 * expects the start values after a refusal. Instances of one test share a temporary folder, so a
 * file saved by one is there for the next, and the order of saving and creating matters. The last
 * test needs no instance: it checks the embedded default document itself.
 */
#include "StateTestPlugin.h"

#include "resources/DefaultState.h"
#include "support/FileSizeLimit.h"

using namespace statetest;

namespace
{
// Stands in for what an editor would write, as these tests put the element into the state document
// themselves.
const char* const editorElement =
    R"(<Editor systemScale="1.5"><Skin theme="Dark" name="1475"/><Browsers/></Editor>)";

struct StateFixture : ::testing::Test
{
    // By the time this returns, a settings file in the folder or else the given default document
    // has been applied. With neither, the instance has the values expectUntouched lists.
    std::unique_ptr<TestPlugin> makePlugin (const juce::String& defaultState = {})
    {
        auto p = std::make_unique<TestPlugin> (temp.folder, defaultState);
        p->start();
        return p;
    }

    // Changes everything the state holds.
    void changeEverything (TestPlugin& p)
    {
        // The values differ from the start values, such as 0.125 against 0.5 for Dynamics, so a
        // restore that does nothing can't pass.
        p.setText ("Dynamics", "0.125");
        p.setText ("Filter 1 Type", "BR");
        p.setText ("Limiter", "On");
        // 100009 is the real-time quality and 100010 the offline one, as the saved document shows
        // by name. They get different values so that a mix-up would be seen.
        p.parameterManager->setParameterValueFromText (100009, "High");
        p.parameterManager->setParameterValueFromText (100010, "Ultra");
        p.setCurrentPresetName ("Mine", 0);
        p.midiCcMap.assign (p.param ("Preamp"), 20);

        // The editor element gets in by a round trip: write the state, append the element, load it
        // all back. This comes last because the document must already hold the changes above. The
        // state has no Editor yet, so the appended one is the only one, and the document takes
        // ownership of the released pointer.
        auto state = p.createStateXml (false);
        state->addChildElement (juce::parseXML (editorElement).release());
        p.loadStateXml (state.get());
    }

    // Takes the restored instance, not the one that was changed, and compares controller
    // assignments with that instance's own parameter pointers.
    void expectChanged (TestPlugin& p)
    {
        EXPECT_EQ (p.text ("Dynamics"), "0.125");
        EXPECT_EQ (p.text ("Filter 1 Type"), "BR");
        EXPECT_EQ (p.text ("Limiter"), "On");
        EXPECT_EQ (p.parameterManager->getParameterText (100009), "High");
        EXPECT_EQ (p.parameterManager->getParameterText (100010), "Ultra");
        // Nothing set this parameter directly; it shows the real-time quality, High, and not the
        // offline Ultra.
        EXPECT_EQ (p.text ("Processing Quality"), "High");
        EXPECT_EQ (p.getCurrentPresetName (0), "Mine");
        EXPECT_EQ (p.midiCcMap.getParameterForController (20), p.param ("Preamp"));

        auto state = p.createStateXml (false);
        auto* editor = state->getChildByName ("Editor");
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_NE (editor, nullptr);
        // The false makes the order of the attributes count too.
        EXPECT_TRUE (editor->isEquivalentTo (juce::parseXML (editorElement).get(), false));
    }

    // Everything a fresh test instance shows.
    void expectUntouched (TestPlugin& p)
    {
        EXPECT_EQ (p.text ("Dynamics"), "0.5");
        EXPECT_EQ (p.text ("Filter 1 Type"), "Off");
        EXPECT_EQ (p.parameterManager->getParameterText (100009), "Draft");
        EXPECT_EQ (p.midiCcMap.getParameterForController (20), nullptr);
        // An instance that was never given an editor element writes none, not even an empty one.
        EXPECT_EQ (p.createStateXml (false)->getChildByName ("Editor"), nullptr);
    }

    TempFolder temp;
};
} // namespace

TEST_F (StateFixture, TheDocumentHoldsItsPartsInOrder)
{
    auto p = makePlugin();
    changeEverything (*p);
    auto state = p->createStateXml (false);

    EXPECT_EQ (state->getTagName(), "PluginState");
    EXPECT_EQ (state->getStringAttribute ("application"), "Skorvath 2");

    juce::StringArray tags;
    for (auto* child : state->getChildIterator())
        tags.add (child->getTagName());
    // Joining the tags checks order, number and names in one comparison.
    EXPECT_EQ (tags.joinIntoString (","),
               "ProcessingQuality,ParametersState,NotPresetableParams,MidiControlMap,Editor");

    const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    EXPECT_EQ (
        state->getChildByName ("ProcessingQuality")->toString (singleLine),
        "<ProcessingQuality><Preset><Parameters><param name=\"Real-time Processing Quality\" value=\"High\"/>"
        "<param name=\"Offline Processing Quality\" "
        "value=\"Ultra\"/></Parameters></Preset></ProcessingQuality>");
    // The element is written even when it has no values to hold.
    EXPECT_EQ (state->getChildByName ("NotPresetableParams")->toString (singleLine),
               "<NotPresetableParams><Preset><Parameters/></Preset></NotPresetableParams>");

    auto* values = state->getChildByName ("ParametersState")->getChildByName ("Preset");
    EXPECT_EQ (values->getStringAttribute ("name"), "Mine");
    // Only three of these values were set by name, so a count of five shows that unchanged ones
    // are written too. The two qualities are not among them; they have their own element.
    EXPECT_EQ (values->getChildByName ("Parameters")->getNumChildElements(), 5);

    EXPECT_EQ (state->getChildByName ("MidiControlMap")->toString (singleLine),
               "<MidiControlMap name=\"Skorvath 2\"><assign CC=\"20\" param=\"Preamp\"/></MidiControlMap>");
}

TEST_F (StateFixture, HostChunksRestoreEverythingInANewInstance)
{
    juce::MemoryBlock chunk;
    {
        // The source instance is gone before the restore, so the chunk is the only thing that
        // carries the values over.
        auto p = makePlugin();
        changeEverything (*p);
        p->getStateChunk (chunk);
    }

    // JUCE's binary form of XML starts with eight bytes, a magic number and a length, so a larger
    // chunk has some document after them.
    ASSERT_GT (chunk.getSize(), 8u);
    auto restored = makePlugin();
    // Events logged while the instance started would otherwise be found first below.
    restored->core.events.clear();
    restored->setStateChunk (chunk.getData(), (int)chunk.getSize());
    expectChanged (*restored);

    // the preset values arrive between the core's preset brackets
    auto& events = restored->core.events;
    auto start = std::find (events.begin(), events.end(), "start 0");
    auto finish = std::find (events.begin(), events.end(), "finish 0");
    ASSERT_NE (start, events.end());
    ASSERT_NE (finish, events.end());
    // The search stops at "finish 0" and returns it when nothing matches, so a Dynamics event
    // outside the brackets doesn't count.
    EXPECT_NE (std::find (start, finish, "Dynamics"), finish);
}

TEST_F (StateFixture, BadChunksChangeNothing)
{
    // The block is well formed with a proper header, and its application attribute, "Skorvath"
    // instead of "Skorvath 2", is what makes it foreign.
    auto foreign = []
    {
        juce::MemoryBlock block;
        juce::XmlElement state ("PluginState");
        state.setAttribute ("application", "Skorvath");
        state.createNewChildElement ("ParametersState")->createNewChildElement ("Preset");
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }();

    juce::MemoryBlock good;
    {
        auto p = makePlugin();
        // The cut chunks come from a changed instance, so a value taken from one by mistake would
        // differ from the start values.
        changeEverything (*p);
        p->getStateChunk (good);
    }

    juce::MemoryBlock random (500);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    juce::Random (42).fillBitsRandomly (random.getData(), random.getSize());

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };

    // The cuts hit different places: 6 bytes end inside the 8-byte header, half the size leaves a
    // header that announces more than follows, and 20 bytes off the end spoil the closing tag of
    // the root, which is 14 characters long.
    const std::vector<Case> cases{
        {"another application", foreign},
        {"random bytes", random},
        {"truncated header", juce::MemoryBlock (good.getData(), 6)},
        {"truncated document", juce::MemoryBlock (good.getData(), good.getSize() / 2)},
        {"closing tags cut off", juce::MemoryBlock (good.getData(), good.getSize() - 20)},
        {"one byte", juce::MemoryBlock (good.getData(), 1)},
        {"zero byte", juce::MemoryBlock (1, true)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each case keeps one chunk's effect from being blamed on the next.
        auto p = makePlugin();
        p->setStateChunk (c.data.getData(), (int)c.data.getSize());
        expectUntouched (*p);
    }

    auto p = makePlugin();
    p->setStateChunk (nullptr, 0);
    // A null pointer with a size of 100 has to be refused for the pointer, as the size alone looks
    // usable.
    p->setStateChunk (nullptr, 100);
    expectUntouched (*p);
}

TEST_F (StateFixture, OutsideAAXTheFirstChunkIsTheWholeDocument)
{
    auto p = makePlugin();
    juce::MemoryBlock chunk;
    p->getStateChunk (chunk);

    // Plain JUCE reads the chunk from its first byte, which shows that there is no wrapper around
    // the document.
    auto element = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (p->isPluginStateXml (element.get()));
}

TEST_F (StateFixture, ReadingTakesOnlyWhatEachPartMayChange)
{
    auto p = makePlugin();
    // Put there to be lost: the first document has no map and must leave this assignment alone.
    p->midiCcMap.assign (p->param ("Dynamics"), 7);

    // the quality element sets only the two qualities; a missing map keeps the map
    auto element = juce::parseXML (R"(<PluginState application="Skorvath 2">
        <ProcessingQuality><Preset><Parameters>
          <param name="Real-time Processing Quality" value="Ultra"/>
          <param name="Dynamics" value="0.9"/>
        </Parameters></Preset></ProcessingQuality>
      </PluginState>)");
    p->loadStateXml (element.get());
    EXPECT_EQ (p->parameterManager->getParameterText (100009), "Ultra");
    // The 0.9 stood inside the quality element, so it is dropped, although Dynamics is a real
    // parameter.
    EXPECT_EQ (p->text ("Dynamics"), "0.5");
    EXPECT_EQ (p->midiCcMap.getParameterForController (7), p->param ("Dynamics"));

    // the older map tag is read like the current one
    element = juce::parseXML (R"(<PluginState application="Skorvath 2">
        <MidiCCMap name="Skorvath 2"><assign CC="9" param="Preamp"/></MidiCCMap>
      </PluginState>)");
    p->loadStateXml (element.get());
    // A map that is present replaces the whole old one, so controller 7 is free again and not
    // merged with the new entry.
    EXPECT_EQ (p->midiCcMap.getParameterForController (7), nullptr);
    EXPECT_EQ (p->midiCcMap.getParameterForController (9), p->param ("Preamp"));

    // another product's document is ignored completely
    for (auto* doc :
         {R"(<PluginState application="Skorvath"><MidiControlMap name="Skorvath 2"/></PluginState>)",
          R"(<PluginState><MidiControlMap name="Skorvath 2"/></PluginState>)",
          R"(<UserSettings application="Skorvath 2"><MidiControlMap name="Skorvath 2"/></UserSettings>)"})
    {
        // The three documents fail on a different application, no application and another root
        // tag. Each carries an empty map, which would clear controller 9 if it were taken.
        element = juce::parseXML (doc);
        p->loadStateXml (element.get());
        EXPECT_EQ (p->midiCcMap.getParameterForController (9), p->param ("Preamp")) << doc;
    }
}

TEST_F (StateFixture, ChunksSetOnAnotherThreadKeepTheEditorElement)
{
    juce::MemoryBlock chunk;
    {
        auto p = makePlugin();
        changeEverything (*p);
        p->getStateChunk (chunk);
    }

    auto p = makePlugin();
    std::thread host ([&] { p->setStateChunk (chunk.getData(), (int)chunk.getSize()); });
    // The values are checked straight after the join, so the editor element must have arrived with
    // the call and not through something that runs later. The join also keeps the chunk and the
    // instance alive for the thread.
    host.join();
    expectChanged (*p);
}

TEST_F (StateFixture, TheEmbeddedDefaultStateIsAppliedAtStart)
{
    const juce::String doc (R"(<?xml version="1.0" encoding="UTF-8"?>
<PluginState application="Skorvath 2">
  <ParametersState><Preset name="Factory Sound"><Parameters><param name="Dynamics" value="0.75"/></Parameters></Preset></ParametersState>
  <MidiControlMap name="Skorvath 2"><assign CC="1" param="Dynamics"/></MidiControlMap>
  <Editor systemScale="1.0"/>
</PluginState>)");

    auto p = makePlugin (doc);
    EXPECT_EQ (p->text ("Dynamics"), "0.75");
    EXPECT_EQ (p->getCurrentPresetName (0), "Factory Sound");
    EXPECT_EQ (p->midiCcMap.getParameterForController (1), p->param ("Dynamics"));
    EXPECT_NE (p->createStateXml (false)->getChildByName ("Editor"), nullptr);

    // the snapshot and the host defaults follow the embedded state
    Preset snapshot;
    // The snapshot is the copy of the loaded preset. It must hold 0.75 like the live value, not
    // the 0.5 from before the document was applied.
    ASSERT_TRUE (p->copyLoadedPresetSnapshot (0, snapshot));
    EXPECT_EQ (snapshot.getParameterValue (0)->text, "0.75");
    EXPECT_FLOAT_EQ (p->parameterManager->getDefaultValue (0), 0.75f);

    // a broken embedded document is ignored
    auto broken = makePlugin ("<PluginState application=\"Skorvath 2\"><ParametersState>");
    EXPECT_EQ (broken->text ("Dynamics"), "0.5");
}

TEST_F (StateFixture, SettingsFileSavedRestoredAndDeleted)
{
    const juce::String doc (R"(<PluginState application="Skorvath 2">
  <ParametersState><Preset name="Factory Sound"><Parameters><param name="Dynamics" value="0.75"/></Parameters></Preset></ParametersState>
</PluginState>)");

    auto p = makePlugin (doc);
    auto settings = p->getSettingsFile();
    EXPECT_EQ (settings, p->getUserDataFolder().getChildFile ("Skorvath 2.ini"));
    // Starting an instance writes no settings; only an explicit save does.
    EXPECT_FALSE (settings.exists());

    // 0.25 is neither the built-in 0.5 nor the document's 0.75, so the value found later tells
    // where it came from.
    p->setText ("Dynamics", "0.25");
    p->midiCcMap.assign (p->param ("Preamp"), 3);
    ASSERT_TRUE (p->saveCurrentStateAsDefault());

    auto text = settings.loadFileAsString();
    // The file has CR LF line ends and an empty line after the XML header, the same opening as the
    // embedded default document.
    EXPECT_TRUE (text.startsWith (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PluginState application=\"Skorvath 2\">\r\n"))
        << text;

    // a new instance starts from the settings
    auto next = makePlugin (doc);
    // The same embedded document is given again, so 0.25 shows that the settings win over it.
    EXPECT_EQ (next->text ("Dynamics"), "0.25");
    EXPECT_EQ (next->midiCcMap.getParameterForController (3), next->param ("Preamp"));
    EXPECT_FLOAT_EQ (next->parameterManager->getDefaultValue (0), 0.25f);

    // restoring the factory default deletes them and applies the embedded state at once
    next->restoreFactoryDefaultState();
    EXPECT_FALSE (settings.exists());
    EXPECT_EQ (next->text ("Dynamics"), "0.75");
    // A further instance confirms that nothing wrote the settings again after the restore.
    EXPECT_EQ (makePlugin (doc)->text ("Dynamics"), "0.75");

    // a broken settings file is ignored
    settings.replaceWithText ("<PluginState application=\"Skorvath 2\"><Parame");
    EXPECT_EQ (makePlugin (doc)->text ("Dynamics"), "0.75");
}

TEST_F (StateFixture, SavingTheDefaultReportsFailureAndKeepsTheOldFile)
{
    auto p = makePlugin();
    auto settings = p->getSettingsFile();

    // a folder in the way of the file
    ASSERT_TRUE (settings.getChildFile ("inside").create());
    EXPECT_FALSE (p->saveCurrentStateAsDefault());
    EXPECT_TRUE (settings.isDirectory());
    settings.deleteRecursively();

    // With the folder gone the same instance saves normally, which gives the whole file that the
    // next failure must not touch.
    ASSERT_TRUE (p->saveCurrentStateAsDefault());
    const auto before = settings.loadFileAsString();

    // a disk that takes only part of the document (full, or a size limit, which binds
    // root as well): the old file stays whole
    p->setText ("Dynamics", "0.9");
    {
        // 200 bytes hold the XML header and the root's opening tag, 82 bytes with their line ends,
        // but not the whole document, so writing begins and then fails midway. The scope lifts the
        // limit before the file is compared and saved again.
        ScopedFileSizeLimit limit (200);
        // Where the limit can't be set the save would succeed, so the test stops here and doesn't
        // blame the save.
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (p->saveCurrentStateAsDefault());
    }
    EXPECT_EQ (settings.loadFileAsString(), before);

    // a user data folder that is a regular file
    const auto folder = p->getUserDataFolder();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    EXPECT_FALSE (p->saveCurrentStateAsDefault());
    // The obstacle is left as it was; a save neither deletes nor overwrites it to make room for
    // the folder.
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
    ASSERT_TRUE (folder.deleteFile());
    ASSERT_TRUE (folder.createDirectory());

    // After the three failures the instance can still save, and it writes the 0.9 that the limited
    // save could not.
    EXPECT_TRUE (p->saveCurrentStateAsDefault());
    EXPECT_TRUE (settings.loadFileAsString().contains ("\"0.9\""));
}

TEST_F (StateFixture, TwoInstancesSavingTheDefaultKeepEachOthersControllersAndEditorParts)
{
    // Both started from no settings; each has learnt a controller of its own.
    auto a = makePlugin(), b = makePlugin();
    a->midiCcMap.assign (a->param ("Preamp"), 3);
    b->midiCcMap.assign (b->param ("Output Volume"), 7);
    b->setText ("Dynamics", "0.8");

    // A's default holds its skin choice; B saves its sound later without a window ever opened.
    auto withEditor = a->createStateXml (false);
    withEditor->addChildElement (juce::parseXML (editorElement).release());
    a->loadStateXml (withEditor.get());
    ASSERT_TRUE (a->saveCurrentStateAsDefault());
    // B saves last without having read A's file at its start. A's parts can only survive if saving
    // takes over from the existing file what B itself has not changed.
    ASSERT_TRUE (b->saveCurrentStateAsDefault());

    auto next = makePlugin();
    // The sound is not merged like the controllers: the last save replaces it, here with B's 0.8.
    EXPECT_EQ (next->text ("Dynamics"), "0.8") << "the sound of the last save";
    EXPECT_EQ (next->midiCcMap.getParameterForController (3), next->param ("Preamp")) << "A's controller";
    EXPECT_EQ (next->midiCcMap.getParameterForController (7), next->param ("Output Volume"))
        << "B's controller";
    const auto state = next->createStateXml (false);
    auto* editor = state->getChildByName ("Editor");
    ASSERT_NE (editor, nullptr) << "A's editor element, which B never changed";
    ASSERT_NE (editor->getChildByName ("Skin"), nullptr);
    EXPECT_EQ (editor->getChildByName ("Skin")->getStringAttribute ("theme"), "Dark");

    // What an instance changed since its last save replaces the other's: A moves Preamp from
    // controller 3 to 7, where B had put Output Volume.
    a->midiCcMap.assign (a->param ("Preamp"), 7);
    ASSERT_TRUE (a->saveCurrentStateAsDefault());
    auto last = makePlugin();
    // The file still had Preamp on 3 from A's first save. It must not be merged back, or Preamp
    // would have two controllers.
    EXPECT_EQ (last->midiCcMap.getParameterForController (3), nullptr);
    EXPECT_EQ (last->midiCcMap.getParameterForController (7), last->param ("Preamp"));
    // A never changed Dynamics, so its save brings back 0.5 over B's 0.8.
    EXPECT_EQ (last->text ("Dynamics"), "0.5") << "A's sound now";
}

TEST_F (StateFixture, DumpFileRoundTrip)
{
    {
        auto p = makePlugin();
        changeEverything (*p);
        p->saveDumpFile();
        EXPECT_TRUE (p->getDumpFile().existsAsFile());
        EXPECT_EQ (p->getDumpFile().getFileName(), "Skorvath 2.dump");
    }

    auto p = makePlugin();
    // The dump exists by now, yet a new instance starts without it; only loadDumpFile reads it.
    expectUntouched (*p);
    p->loadDumpFile();
    expectChanged (*p);
}

TEST (DefaultStateDocument, IsTheProductsStateDocument)
{
    const juce::String text = juce::String::fromUTF8 (DefaultState::getData(), DefaultState::getSize());
    // The size the plug-in reads with covers the document and nothing after it.
    ASSERT_GT (DefaultState::getSize(), 0);
    // Pins the size to the byte: one too many would end on whatever follows the text, one too few
    // on the CR of the last line end.
    EXPECT_EQ (DefaultState::getData()[DefaultState::getSize() - 1], '\n');
    EXPECT_TRUE (text.trimEnd().endsWith ("</PluginState>"));
    EXPECT_FALSE (text.containsChar (0));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PluginState"));
    // With the CR LF pairs removed, a line feed that is left had no CR before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF line ends only";

    auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "PluginState");
    EXPECT_EQ (element->getStringAttribute ("application"), "Skorvath 2");

    auto* preset = element->getChildByName ("ParametersState")->getChildByName ("Preset");
    EXPECT_EQ (preset->getStringAttribute ("name"), "Breathing Transients");
    EXPECT_EQ (preset->getStringAttribute ("tags"), "Distortion|Subtle|303 Lines|Bus / Master|Keyboards");
    // The embedded document is written for the real product and lists 21 values, while the test
    // plug-in saves five.
    EXPECT_EQ (preset->getChildByName ("Parameters")->getNumChildElements(), 21);

    auto* editor = element->getChildByName ("Editor");
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getChildByName ("Skin")->getStringAttribute ("name"), "1180");
    EXPECT_EQ (editor->getChildByName ("Skin")->getStringAttribute ("theme"), ".");
    EXPECT_NE (element->getChildByName ("MidiControlMap"), nullptr);
}
