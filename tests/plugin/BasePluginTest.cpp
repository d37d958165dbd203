/*
 * Tests the plug-in from start-up to the calls a host makes, with a temporary folder for each
 * test. In most tests makeProcessor builds the processor and hands back the plug-in through the
 * pointer passed in. The test then drives one of the two and reads the result from the other.
 * Start-up order is checked by subclasses that record what happens while the processor is being
 * made, so their records are complete once makeProcessor returns.
 */
#include "PluginFixtures.h"

#include "editor/BasePluginEditor.h"
#include "parameters/IntParameter.h"
#include "support/MessageLoop.h"

using namespace plugintest;

namespace
{
// Records what start-up has done by the time each hook runs.
class StartUpProbe : public TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;

    struct Step
    {
        juce::String name;
        bool qualityCopiesExist = false;
        bool listensToParameters = false;
        int usedSlots = 0;
        bool editorExists = false;
        bool hasOwner = false;
        bool foldersSet = false;
    };

    // Takes the snapshot before passing the call on, as the other two hooks do, so it shows the
    // state on entry to the step.
    juce::Array<juce::Range<int>> getHostParameterRanges() const override
    {
        steps.push_back (snapshot ("slots"));
        return TestSkorvath::getHostParameterRanges();
    }

    BasePluginCore* createEffectCore() override
    {
        steps.push_back (snapshot ("core"));
        return TestSkorvath::createEffectCore();
    }

    PluginEditor* createEditor() override
    {
        steps.push_back (snapshot ("editor"));
        return TestSkorvath::createEditor();
    }

    // Counts the change and still passes it on, so the plug-in reacts as it would without the
    // probe.
    void parameterValueChanged (Parameter* parameter) override
    {
        ++changesSeen;
        TestSkorvath::parameterValueChanged (parameter);
    }

    Step snapshot (const juce::String& name) const
    {
        Step step;
        step.name = name;
        // These two ids belong to the quality copies.
        step.qualityCopiesExist = parameterManager->getParameterById (100009) != nullptr &&
                                  parameterManager->getParameterById (100010) != nullptr;

        // Listening shows as a change reaching this object.
        const int before = changesSeen;
        // Used below without a null check, so a snapshot can be taken only once the product's
        // parameters have been added.
        auto* preamp = parameterManager->getParameterByName ("Preamp");
        const float old = preamp->getNormalisedValue();
        // Picks a value that surely differs: 0.7 goes to 0.1 and 0.3 goes to 0.9. Writing an equal
        // value would tell nobody and look as if no one listened.
        preamp->setNormalisedValue (old > 0.5f ? 0.1f : 0.9f, true);
        // Puts the old value back, so taking a snapshot leaves the parameter as it was.
        preamp->setNormalisedValue (old, true);
        step.listensToParameters = changesSeen > before;

        step.usedSlots = getNumUsedHostSlots();
        step.editorExists = editor != nullptr;
        step.hasOwner = owningProcessor != nullptr;
        step.foldersSet = aliasExists ("UserData");
        return step;
    }

    // Mutable because the slot hook is const but still has to record its step.
    mutable std::vector<Step> steps;
    mutable int changesSeen = 0;
};
} // namespace

TEST (BasePluginStartUp, RunsItsStepsInOrder)
{
    TempFolder tree;
    StartUpProbe* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    // Three hooks, each called once. ASSERT protects the indexing below.
    ASSERT_EQ (plugin->steps.size(), 3u);
    const auto& slots = plugin->steps[0];
    const auto& core = plugin->steps[1];
    const auto& editor = plugin->steps[2];

    EXPECT_EQ (slots.name, "slots");
    EXPECT_TRUE (slots.hasOwner);
    EXPECT_TRUE (slots.foldersSet);
    EXPECT_TRUE (slots.qualityCopiesExist);
    EXPECT_TRUE (slots.listensToParameters);
    // The ranges are only being asked for at this point, so no slot can be in use yet.
    EXPECT_EQ (slots.usedSlots, 0);

    EXPECT_EQ (core.name, "core");
    // The slots are filled between the first two hooks, so the core is created with all 21 in
    // place.
    EXPECT_EQ (core.usedSlots, 21);
    EXPECT_EQ (processor->getParameters().size(), 21);
    // The core comes before the editor.
    EXPECT_FALSE (core.editorExists);

    EXPECT_EQ (editor.name, "editor");
    EXPECT_NE (plugin->getCore(), nullptr);
}

TEST (BasePluginStartUp, CoreSyncRunsWithoutLockBeforeTheEditor)
{
    TempFolder tree;
    RecordingSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    auto& calls = plugin->calls;
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.front().kind, CoreCall::syncStarting);

    int synced = 0;
    // Entry 0 is the start mark checked above, so the parameter calls begin at 1.
    size_t i = 1;

    // Stops at the first call of another kind, which has to be the finish mark.
    for (; i < calls.size() && calls[i].kind == CoreCall::parameter; ++i)
    {
        EXPECT_FALSE (calls[i].lockHeld);
        ++synced;
    }

    // Without this a record that ends with parameter calls would be read past its end.
    ASSERT_LT (i, calls.size());
    EXPECT_EQ (calls[i].kind, CoreCall::syncFinished);
    EXPECT_FALSE (calls[i].lockHeld);
    // Every parameter of the manager, framework ones and quality copies included.
    EXPECT_EQ (synced, plugin->parameterManager->getNumParameters());
    EXPECT_NE (plugin->editor, nullptr);
}

TEST (BasePluginStartUp, QualityCopiesMirrorProcessingQuality)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);
    auto& manager = *plugin->parameterManager;

    // Nine common parameters, 22 of the product and the two quality copies.
    EXPECT_EQ (manager.getNumParameters(), 9 + 22 + 2);

    // The copies offer the same items as the original, so a choice made in one exists in the
    // other.
    for (int id : {100009, 100010})
    {
        auto* copy = dynamic_cast<EnumParameter*> (manager.getParameterById (id));
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getItems(), plugin->getProcessingQuality()->getItems());
        EXPECT_EQ (copy->getText(), "Normal");
        EXPECT_FALSE (copy->isAutomatable());
        // The ids follow directly after the common group, whose range ends before 100009.
        EXPECT_EQ (manager.getGroupIndex (id), -1);
    }

    EXPECT_EQ (manager.getParameterName (100009), "Real-time Processing Quality");
    EXPECT_EQ (manager.getParameterName (100010), "Offline Processing Quality");
}

TEST (BasePluginStartUp, EditorIsCreatedOnce)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    auto* first = BasePluginEditor::of (*plugin);
    ASSERT_NE (first, nullptr);
    // The tooltip window's timer asks for the pointer several times a second, and so does the
    // library for whoever follows the pointer: both only while the editor is shown, as the
    // refresh timer runs.
    const auto tooltipWindows = [first]
    {
        // Counts children instead of looking for one, so a second tooltip window left over from an
        // earlier showing would be noticed.
        int count = 0;
        for (auto* child : first->getChildren())
            count += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
        return count;
    };
    // Nobody looks at it yet: its refresh timer waits until it is shown, and stops again
    // when it is hidden.
    EXPECT_FALSE (first->isTimerRunning());
    EXPECT_EQ (tooltipWindows(), 0);
    EXPECT_FALSE (first->getEmbeddedFocus().isWatchingPointer());
    first->setVisible (true);
    EXPECT_TRUE (first->isTimerRunning());
    // In milliseconds, so about 40 refreshes a second.
    EXPECT_EQ (first->getTimerInterval(), 25);
    EXPECT_EQ (tooltipWindows(), 1);
    EXPECT_TRUE (first->getEmbeddedFocus().isWatchingPointer());
    first->setVisible (false);
    EXPECT_FALSE (first->isTimerRunning());
    EXPECT_EQ (tooltipWindows(), 0);
    EXPECT_FALSE (first->getEmbeddedFocus().isWatchingPointer());
    // Showing it a second time must start everything again and still leave exactly one tooltip
    // window.
    first->setVisible (true);
    EXPECT_EQ (tooltipWindows(), 1);
    EXPECT_TRUE (first->getEmbeddedFocus().isWatchingPointer());
    first->setVisible (false);

    // A repeated request must keep the existing editor, since pointers to it are already held
    // elsewhere, as in this test.
    plugin->internalCreateBasePluginEditor();
    EXPECT_EQ (BasePluginEditor::of (*plugin), first);

    plugin->deleteEditor();
    EXPECT_EQ (plugin->editor, nullptr);
}

TEST (BasePluginQuality, RealtimeAndOfflineChoices)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);
    auto* quality = plugin->getProcessingQuality();
    auto* realtime = plugin->getRealtimeQuality();
    auto* offline = plugin->getOfflineQuality();
    ASSERT_NE (quality, nullptr);

    // The plug-in is not rendering offline, so the real-time choice takes effect at once.
    realtime->setValueFromText ("Ultra", true);
    EXPECT_EQ (quality->getText(), "Ultra");

    // The offline choice alone waits for the next switch into offline rendering.
    offline->setValueFromText ("Draft", true);
    EXPECT_EQ (quality->getText(), "Ultra");

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Preparing in real-time mode must not pick up the waiting offline choice.
    processor->prepareToPlay (44100.0, 64);
    EXPECT_EQ (quality->getText(), "Ultra");

    // Only sets the mode. The quality follows at the next processed block.
    processor->setNonRealtime (true);
    // A new JUCE buffer of this kind holds undefined samples until it is cleared.
    buffer.clear();
    processor->processBlockBypassed (buffer, midi);
    EXPECT_EQ (quality->getText(), "Ultra") << "a bypassed block never switches";

    processor->processBlock (buffer, midi);
    EXPECT_EQ (quality->getText(), "Draft");
    EXPECT_TRUE (plugin->isRenderingOffline());

    // While offline, the real-time choice copies the offline one again.
    realtime->setValueFromText ("High", true);
    EXPECT_EQ (quality->getText(), "Draft");

    // On the way back prepareToPlay alone is enough to switch, with no block processed, and it
    // brings in the "High" chosen while offline.
    processor->setNonRealtime (false);
    processor->prepareToPlay (44100.0, 64);
    EXPECT_EQ (quality->getText(), "High");
}

TEST (BasePluginIdentity, AnswersOfTheProduct)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    EXPECT_EQ (processor->getName(), "Skorvath 2");
    EXPECT_EQ (plugin->getName(), "Skorvath 2");
    EXPECT_EQ (plugin->getArchiveFileExtension(), ".skzip");
    EXPECT_EQ (plugin->getPlatform(), "64bit");
    EXPECT_TRUE (plugin->getWebPage().startsWith ("https://"));
    EXPECT_TRUE (plugin->getWebPage().contains (".invalid/"));
    EXPECT_EQ (plugin->getContentTypeIndex ("Presets"), 0);
    // Names compare exactly, so a different case counts as unknown.
    EXPECT_EQ (plugin->getContentTypeIndex ("presets"), -1);
    // An index past the single content type still gives a name, not an empty string.
    EXPECT_EQ (plugin->getContentTypeName (7), "Presets");
    EXPECT_EQ (plugin->getNumContentTypes(), 1);
    // Ties this test to a Linux build.
    EXPECT_EQ (BasePlugin::getOperatingSystemName(), "Linux");
    EXPECT_FALSE (BasePlugin::getProcessorArchitectureName().isEmpty());

    // Not built into a format here, so JUCE reports the wrapper as undefined.
    EXPECT_EQ (plugin->getBuildInfoText(),
               plugin->getPluginFormatName() + " | 64bit | master | 2023-02-06 | 698C5A4");
}

TEST (BasePluginIdentity, BuildInfoVersionPart)
{
    struct Case
    {
        const char* branch;
        const char* fullVersion;
        const char* versionPart;
    };

    // The full version replaces the branch name for a release branch that has one. A release
    // branch without a version and the master branch both show the branch itself.
    const Case cases[] = {
        {"release/2.3", "2.3.2", "2.3.2"},
        {"release/2.3", "", "release/2.3"},
        {"master", "2.3.2", "master"},
    };

    for (const auto& c : cases)
    {
        TempFolder tree;
        VersionedSkorvath plugin (tree.folder, c.branch, c.fullVersion);
        // The text has five parts separated by bars, as in the test above, and the version is the
        // third. The blanks around the bars stay in the tokens, hence the trim.
        const auto parts = juce::StringArray::fromTokens (plugin.getBuildInfoText(), "|", "");
        ASSERT_EQ (parts.size(), 5) << c.branch;
        EXPECT_EQ (parts[2].trim(), c.versionPart) << c.branch << " / " << c.fullVersion;
    }
}

TEST (BasePluginIdentity, AAXIdsPerLayout)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool audioSuite;
        const char* code; // null: the dependency's own id
    };

    // The second letter tells plain (c) from AudioSuite (y), and the last one the layout: a for
    // mono, b for stereo, c for mono to stereo. Stereo to mono has no code of its own.
    const Case cases[] = {
        {mono, mono, false, "jcaa"},    {mono, mono, true, "jyaa"},    {stereo, stereo, false, "jcab"},
        {stereo, stereo, true, "jyab"}, {mono, stereo, false, "jcac"}, {mono, stereo, true, "jyac"},
        {stereo, mono, false, nullptr}, {stereo, mono, true, nullptr},
    };

    for (const auto& c : cases)
    {
        const int id = processor->getAAXPluginIDForMainBusConfig (c.in, c.out, c.audioSuite);

        if (c.code != nullptr)
        {
            // Packs the four characters into one integer with the first in the highest byte, so
            // "jcaa" becomes 0x6A636161.
            const int expected = (c.code[0] << 24) | (c.code[1] << 16) | (c.code[2] << 8) | c.code[3];
            EXPECT_EQ (id, expected) << c.code;
        }
        else
        {
            EXPECT_EQ (id, processor->getDefaultAAXPluginID (c.in, c.out, c.audioSuite));
        }
    }
}

TEST (PluginAudioProcessor, HostCallsWithFixedAnswers)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), juce::String());
    // There is just one program, so selecting another has no effect.
    processor->setCurrentProgram (5);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (plugin->owningProcessor, processor.get());

    processor->prepareToPlay (48000.0, 256);
    // The counter goes up with prepareToPlay and returns to 0 with releaseResources, so the calls
    // are seen to reach the plug-in in pairs.
    EXPECT_EQ (plugin->prepared.load(), 1);
    EXPECT_EQ (plugin->blockSize, 256);
    processor->releaseResources();
    EXPECT_EQ (plugin->prepared.load(), 0);
}

TEST (PluginAudioProcessor, EditorWindowKeepsTheSameComponent)
{
    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);
    auto* component = BasePluginEditor::of (*plugin);
    ASSERT_NE (component, nullptr);
    // A mark on the component itself, which would be lost if a window deleted it and a new one
    // were built.
    component->getProperties().set ("marker", 42);

    // The second pass matters most: it opens a window after the first one has been destroyed.
    for (int opening = 0; opening < 2; ++opening)
    {
        // The window belongs to the caller, while the component inside it still belongs to the
        // plug-in.
        std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (component->getParentComponent(), window.get());
        EXPECT_TRUE (component->isVisible());
        EXPECT_EQ (window->getWidth(), component->getWidth());
        EXPECT_EQ (window->getHeight(), component->getHeight());

        // Destroying the window must only hide the component and detach it.
        window.reset();
        EXPECT_EQ (BasePluginEditor::of (*plugin), component);
        EXPECT_FALSE (component->isVisible());
        EXPECT_EQ (component->getParentComponent(), nullptr);
        EXPECT_EQ ((int)component->getProperties()["marker"], 42);
    }
}

TEST (PluginAudioProcessor, FactoryBuildsTheProduct)
{
    TempFolder tree;
    // createPluginFilter takes no folder, so this has to be in place before the call. Being
    // declared earlier, it also outlives the processor.
    ScopedUserFolders folders (tree.folder);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Skorvath 2");
    EXPECT_EQ (processor->getParameters().size(), 21);
}

TEST (BasePluginContentChanges, EachRaisedTypeReachesTheCallbackOnce)
{
    TempFolder tree;
    // Built directly, without a processor, which is enough for these notifications.
    TestSkorvath plugin (tree.folder);
    std::vector<int> told;
    plugin.contentChangedCallback = [&] (int type) { told.push_back (type); };

    // Raised from another thread, out of order, one of them twice.
    std::thread loader (
        [&]
        {
            // Types 16 and -1 are out of range and ignored, and the second 3 merges with the
            // first, so two deliveries remain.
            plugin.notifyContentChanged (3);
            plugin.notifyContentChanged (0);
            plugin.notifyContentChanged (3);
            plugin.notifyContentChanged (16);
            plugin.notifyContentChanged (-1);
        });
    loader.join();
    EXPECT_TRUE (told.empty()) << "delivered later, on the message thread";

    runMessageLoop();

    // Delivered in ascending order of type, although 3 was raised before 0.
    EXPECT_EQ (told, (std::vector<int>{0, 3}));

    // Without a callback the flags are simply taken.
    plugin.contentChangedCallback = nullptr;
    // This loop run uses up type 5 with nobody to tell, so the callback set afterwards hears only
    // 7 and not a late 5.
    plugin.notifyContentChanged (5);

    runMessageLoop();

    plugin.contentChangedCallback = [&] (int type) { told.push_back (type); };
    plugin.notifyContentChanged (7);

    runMessageLoop();

    EXPECT_EQ (told, (std::vector<int>{0, 3, 7}));
}
