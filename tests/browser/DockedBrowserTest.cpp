// The browser in the product editor: docked under the skin, the editor grows by the
// browser's height while it is open, and Cancel brings back the sound of the opening.

#include "browser/BrowserFixture.h"
#include "editor/PresetBar.h"
#include "editor/ProductEditors.h"
#include "parameters/ParameterManager.h"

using namespace browsertest;

namespace
{
// The environment variable wins; without it the folder is sought under the working directory, so
// the result depends on where the test is started. The folder may be missing, which the caller has
// to check.
juce::File builtSkins()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    return (base.isNotEmpty() ? juce::File (base) : juce::File::getCurrentWorkingDirectory())
        .getChildFile ("Skins");
}
} // namespace

TEST (DockedBrowser, OpensUnderTheSkinAndCancelRestoresTheSound)
{
    if (!builtSkins().isDirectory())
        GTEST_SKIP() << "no built skins";

    // Declared before everything that uses JUCE's GUI, since locals are destroyed in reverse order
    // and JUCE has to outlive the processor and its window.
    juce::ScopedJuceInitialiser_GUI gui;
    TempFolder tree;
    const auto shared = tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2/Skins");
    shared.createDirectory();
    // The skins go into the temporary tree before the processor is made on that same tree.
    ASSERT_TRUE (builtSkins().copyDirectoryTo (shared));

    plugintest::TestSkorvath* plugin = nullptr;
    auto processor = plugintest::makeProcessor<plugintest::TestSkorvath> (plugin, tree.folder);
    auto* editor = dynamic_cast<VelquorEffectEditor*> (plugin->editor.get());
    ASSERT_NE (editor, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    // The skin height stays 0 until messages have been handled, so the loop has to run before any
    // size is read.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getSkinHeight() > 0; })) << "the skin loads";

    writePreset (plugin->getUserContentFolder (0).getChildFile ("Loud.skprs2"), "Dark", "1");
    plugin->getUserContentSource (0)->refresh (true);
    runMessageLoop();

    auto* browser = editor->getContentBrowser (0);
    ASSERT_NE (browser, nullptr);
    plugin->parameterManager->setParameterValueFromText (0, "0.25");
    // Read back as text instead of comparing with "0.25", so that the parameter's own formatting
    // doesn't matter.
    const auto before = plugin->parameterManager->getParameterText (0);
    const int skinHeight = editor->getHeight();
    ASSERT_EQ (skinHeight, editor->getSkinHeight());

    editor->presetActionRequested (editor->getPresetNameDisplay(), PresetAction::browse);
    ASSERT_TRUE (browser->isOpen());
    EXPECT_FALSE (browser->wasOpenedModally()) << "docked";
    EXPECT_EQ (editor->getHeight(), skinHeight + editor->getBrowserArea().getHeight());
    // With a height of 0 the sum above would hold even if no browser were shown.
    EXPECT_GT (editor->getBrowserArea().getHeight(), 0);

    auto& list = browser->getResultsList();
    // Looks the item up by name on each call, so no pointer is kept from one opening to the next.
    // Gives false if "Loud" is not shown.
    auto selectLoud = [&list]
    {
        for (const auto& item : list.getShownItems())
            if (item.name == "Loud")
                return list.selectItem (&item, true, true);
        return false;
    };
    ASSERT_TRUE (selectLoud());
    EXPECT_NE (plugin->parameterManager->getParameterText (0), before) << "the preset was loaded";

    browser->cancelButton.triggerClick();
    // triggerClick only posts the click, so the browser is still open until the message loop has
    // run.
    runMessageLoopUntil ([&] { return !browser->isOpen(); });
    EXPECT_FALSE (browser->isOpen());
    EXPECT_EQ (plugin->parameterManager->getParameterText (0), before) << "the sound of the opening";
    EXPECT_EQ (editor->getHeight(), skinHeight) << "shrinks back";

    // accepted: the chosen sound stays
    editor->presetActionRequested (editor->getPresetNameDisplay(), PresetAction::browse);
    ASSERT_TRUE (selectLoud());
    // Taken before closing, so the comparison below shows that close (true) itself changes
    // nothing.
    const auto chosen = plugin->parameterManager->getParameterText (0);
    browser->close (true);
    EXPECT_EQ (plugin->parameterManager->getParameterText (0), chosen);
    EXPECT_EQ (editor->getHeight(), skinHeight);
    window.reset();
}
