#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/Skorvath.h"

#include <benchmark/benchmark.h>

#include <memory>

// The browser over a user folder of 10,000 generated presets, tagged, some pinned and some
// favourite: how long a new search text or filter change takes to reach the result list, and
// how long opening takes.
namespace
{
class BenchSkorvath : public Skorvath
{
public:
    explicit BenchSkorvath (const juce::File& base)
        : baseFolder (base)
    {
    }

    juce::File getUserDataBaseFolder (const juce::String& name) const override
    {
        return baseFolder.getChildFile ("user").getChildFile ("Kelvra Group").getChildFile (name);
    }

    juce::File getCommonDataBaseFolder (const juce::String& name) const override
    {
        return baseFolder.getChildFile ("shared").getChildFile ("Kelvra Group").getChildFile (name);
    }

    juce::File baseFolder;
};

struct BigFolder
{
    static constexpr int presetCount = 10000;

    BigFolder()
    {
        processor = std::make_unique<PluginAudioProcessor> (
            std::unique_ptr<BasePlugin> (plugin = new BenchSkorvath (root)));
        const auto folder = plugin->getUserContentFolder (0);
        folder.createDirectory();
        const char* tagSets[] = {"Bass|Dirty", "Lead|Bright", "Pad|Warm|Subtle", "Drums|Punchy",
                                 "Keys|Subtle"};

        for (int i = 0; i < presetCount; ++i)
        {
            Preset preset;
            preset.info.tags = juce::StringArray::fromTokens (tagSets[i % 5], "|", {});
            preset.info.author = "Author " + juce::String (i % 40);
            preset.addParameter (0, juce::String ((i % 100) / 100.0));
            preset.saveToFile (folder.getChildFile ("Preset " + juce::String (i) + ".skprs2"),
                               plugin->getPresetParameterNames());
        }

        auto* user = plugin->getUserContentSource (0);
        user->refresh (true);

        for (int i = 0; i < presetCount; i += 7)
            user->setPinned (*user->findItem ("Preset " + juce::String (i)), true);

        for (int i = 0; i < presetCount; i += 11)
            user->setFavourite (*user->findItem ("Preset " + juce::String (i)), true);

        browser = std::make_unique<ContentBrowser> (*plugin, 0,
                                                    ContentBrowser::Resources{"main", "preset", "presets"});
        browser->setSize (1000, 560);
    }

    ~BigFolder()
    {
        browser.reset();
        processor.reset();
        root.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("skorvath-bench-" + juce::Uuid().toString());
    BenchSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<ContentBrowser> browser;
};

BigFolder& bigFolder()
{
    static BigFolder folder;
    return folder;
}
} // namespace

// A new search text: the found items go to the result list (one frame is 16 ms).
static void browserSearchUpdate (benchmark::State& state)
{
    auto& browser = *bigFolder().browser;
    const char* texts[] = {"Preset 1", "Preset 12", "Preset 123", "Preset 9", ""};
    int next = 0;

    for (auto _ : state)
    {
        browser.getSearchInput().setText (texts[next++ % 5], false);
        browser.updateResults();
    }

    browser.getSearchInput().setText ({}, false);
    browser.updateResults();
}

// A filter change: pinned only on, then off again (every item back in the list).
static void browserFilterChange (benchmark::State& state)
{
    auto& browser = *bigFolder().browser;

    for (auto _ : state)
    {
        browser.pinnedButton.setToggleState (!browser.pinnedButton.getToggleState(),
                                             juce::dontSendNotification);
        browser.updateResults();
    }

    browser.pinnedButton.setToggleState (false, juce::dontSendNotification);
    browser.updateResults();
}

// Opening the browser docked, with all 10,000 items listed.
static void browserOpen (benchmark::State& state)
{
    auto& browser = *bigFolder().browser;

    for (auto _ : state)
    {
        browser.open (false, nullptr);
        state.PauseTiming();
        browser.close (true);
        state.ResumeTiming();
    }
}

BENCHMARK (browserSearchUpdate)->Unit (benchmark::kMillisecond);
BENCHMARK (browserFilterChange)->Unit (benchmark::kMillisecond);
BENCHMARK (browserOpen)->Unit (benchmark::kMillisecond)->Iterations (20);
