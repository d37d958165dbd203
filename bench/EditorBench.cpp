/*
 * Measures how long a newly built plug-in instance takes to create its editor window and paint it
 * once into an image, for six skin keys. Registration happens in a static initialiser and hands
 * each key to the timing function. The first call of that function sets up JUCE and a temporary
 * folder tree, which later calls share. Each pass builds its processor and picks the skin with the
 * clock stopped, times the window and the painting, then checks the result and tears down with the
 * clock stopped again.
 */
#include <benchmark/benchmark.h>

#include "editor/BasePluginEditor.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/Skorvath.h"
#include "widgets/containers/Panel.h"

// The first showing of the editor in each shipped skin: the host creates its editor window,
// which loads the skin on the message thread, builds its widgets and paints them once.
namespace
{
// Base folders of the run's own, with the built skins installed as a host finds them.
struct InstalledSkins
{
    InstalledSkins()
    {
        BasePlugin::setBaseFolderRoots (root.getChildFile ("user"), root.getChildFile ("shared"));
        const auto skins = root.getChildFile ("shared/Kelvra Group/Skorvath 2/Skins");
        skins.getParentDirectory().createDirectory();
        juce::File (SKORVATH_BUILT_SKINS).copyDirectoryTo (skins);
    }

    ~InstalledSkins()
    {
        BasePlugin::setBaseFolderRoots ({}, {});
        root.deleteRecursively();
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("skorvath-bench-" + juce::Uuid().toString());
};

void firstShowing (benchmark::State& state, SkinKey key)
{
    // Statics are destroyed in reverse order, so the folders are reset and deleted while JUCE is
    // still initialised.
    static juce::ScopedJuceInitialiser_GUI gui;
    static InstalledSkins installed;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto owned = std::make_unique<Skorvath>();
        // The plain pointer is taken before ownership moves on, because the editor lookup below
        // needs the object itself.
        auto* plugin = owned.get();
        auto processor = std::make_unique<PluginAudioProcessor> (std::move (owned));
        auto* editor = BasePluginEditor::of (*plugin);
        if (editor == nullptr)
        {
            state.SkipWithError ("no editor");
            break;
        }
        editor->restoreSkin (key);
        state.ResumeTiming();

        std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
        juce::Image picture (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        {
            juce::Graphics g (picture);
            window->paintEntireComponent (g, false);
        }

        state.PauseTiming();
        if (editor->getCurrentSkin() != key || editor->getRootPanel() == nullptr)
        {
            state.SkipWithError (("not shown in " + key.toString()).toRawUTF8());
            break;
        }
        benchmark::DoNotOptimize (picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2));
        // The window has to go first: JUCE expects an editor to be deleted before the processor it
        // belongs to.
        window.reset();
        processor.reset();
        state.ResumeTiming();
    }
}

// Two themes by three sizes give six benchmarks, named like editorFirstShowing/Dark/1475, with ten
// iterations each.
const bool registered = []
{
    for (const char* theme : {".", "Dark"})
        for (const char* size : {"1180", "1475", "2360"})
            benchmark::RegisterBenchmark (
                (juce::String ("editorFirstShowing/") + theme + "/" + size).toRawUTF8(), firstShowing,
                SkinKey (theme, size))
                ->Unit (benchmark::kMillisecond)
                ->Iterations (10);
    return true;
}();
} // namespace
