#include "BenchDisplay.h"
#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "editor/BasePluginEditor.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/Skorvath.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace juce
{
// JUCE's own single-step dispatcher (the modal loop that wraps it is compiled out here).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The preset browser over big libraries, as a user meets it: data roots of their own with the
// built skins and factory presets installed, a user folder of generated presets (tagged, some
// pinned and some favourite) and a "User.filter" of many groups. Timed are what a user waits
// for: a new instance, the click on the preset name until the first frame with the list is
// painted, a keystroke or filter change until the list holds the new results (one frame is
// 16 ms), a menu command on a large selection until the message loop has settled, and the
// folder scan.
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

void runMessageLoop()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// One instance of the product in a data root: the host's processor, its plug-in object and
// the editor that the plug-in object keeps.
struct Instance
{
    explicit Instance (const juce::File& root)
    {
        processor = std::make_unique<PluginAudioProcessor> (
            std::unique_ptr<BasePlugin> (plugin = new BenchSkorvath (root)));
    }

    ~Instance()
    {
        window.reset();
        processor.reset();
    }

    BasePluginEditor& editor() { return *BasePluginEditor::of (*plugin); }

    /** The host's window with the skin loaded, painted once. */
    void openWindow()
    {
        window.reset (processor->createEditor());
        paint();
    }

    juce::Image paint()
    {
        juce::Image picture (juce::Image::ARGB, juce::jmax (1, window->getWidth()),
                             juce::jmax (1, window->getHeight()), true);
        juce::Graphics g (picture);
        window->paintEntireComponent (g, false);
        return picture;
    }

    /** A left click on the skin's preset name, as the mouse delivers it. */
    void clickPresetName()
    {
        auto* display = editor().getPresetNameDisplay();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = display->getLocalBounds().getCentre().toFloat();
        const juce::MouseEvent press (
            source, centre, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, 0.0f, 0.0f,
            display, display, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false);
        display->mouseDown (press);
    }

    BenchSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

// A data root with the built skins and factory presets and a user library of presetCount
// presets and groupCount user tag groups of three tags each (the presets carry those tags).
struct Library
{
    Library (int presetCount, int groupCount, bool upperCaseExtension = false)
    {
        const auto shared = root.getChildFile ("shared/Kelvra Group/Skorvath 2");
        shared.getChildFile ("Presets").createDirectory();
        juce::File (SKORVATH_BUILT_SKINS).copyDirectoryTo (shared.getChildFile ("Skins"));
        juce::File (SKORVATH_FACTORY_PACKAGE)
            .copyFileTo (shared.getChildFile ("Presets").getChildFile ("Presets.kelvrapkg"));

        // An instance only to learn the folders; it reads nothing of the library.
        Instance instance (root);
        auto& plugin = *instance.plugin;
        const auto folder = plugin.getUserContentFolder (0);
        const auto settings = plugin.getContentSettingsFolder (0);
        folder.createDirectory();
        settings.createDirectory();

        const char* tagSets[] = {"Bass|Dirty", "Lead|Bright", "Pad|Warm|Subtle", "Drums|Punchy",
                                 "Keys|Subtle"};
        auto groupTags = [] (int g)
        { return juce::String ("Tag ") + juce::String (g) + "a|Tag " + juce::String (g) + "b"; };

        for (int i = 0; i < presetCount; ++i)
        {
            Preset preset;
            const auto tags = groupCount > 0 ? groupTags (i % groupCount) : juce::String (tagSets[i % 5]);
            preset.info.tags = juce::StringArray::fromTokens (tags, "|", {});
            preset.info.author = "Author " + juce::String (i % 40);
            preset.addParameter (0, juce::String ((i % 100) / 100.0));
            const auto extension = upperCaseExtension ? ".SKPRS2" : ".skprs2";
            preset.saveToFile (folder.getChildFile ("Preset " + juce::String (i) + extension),
                               plugin.getPresetParameterNames());
        }

        if (groupCount > 0)
        {
            FilterDesign design;
            for (int g = 0; g < groupCount; ++g)
                design.groups.add (TagGroup (
                    "Group " + juce::String (g),
                    juce::StringArray::fromTokens (groupTags (g) + "|Tag " + juce::String (g) + "c", "|", {}),
                    TagGroup::any));
            settings.getChildFile ("User.filter").replaceWithText (design.toXmlText());
        }

        if (presetCount > 0)
        {
            auto* user = plugin.getUserContentSource (0);
            user->refresh (true);

            for (int i = 0; i < presetCount; i += 7)
                user->setPinned (*user->findItem ("Preset " + juce::String (i)), true);

            for (int i = 0; i < presetCount; i += 11)
                user->setFavourite (*user->findItem ("Preset " + juce::String (i)), true);

            runMessageLoop();
        }
    }

    ~Library() { root.deleteRecursively(); }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("skorvath-bench-" + juce::Uuid().toString());
};

// Kept to the end of the program and never shut down: the libraries and browsers made below
// live in statics too, and JUCE's shutdown must not run before them.
void gui()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
}

Library& library (int presets, int groups, bool upperCase = false)
{
    gui();
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<Library>> libraries;
    auto& made = libraries[{presets, groups, upperCase}];

    if (made == nullptr)
        made = std::make_unique<Library> (presets, groups, upperCase);

    return *made;
}

// The browser of one instance over 10,000 presets, made and sized as the editor docks it.
struct BigBrowser
{
    BigBrowser()
        : instance (library (10000, 0).root)
    {
        browser = instance.editor().getContentBrowser (0);
        browser->setSize (1180, 560);
        runMessageLoop();
    }

    Instance instance;
    ContentBrowser* browser = nullptr;
};

BigBrowser& bigBrowser()
{
    static BigBrowser big;
    return big;
}

void typeSearches (benchmark::State& state, ContentBrowser& browser)
{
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
} // namespace

// A new instance as a host makes one for a track: the same with an empty user folder and with
// 10,000 presets and 1,000 tag groups, since nothing of the library is read until it is used.
static void instanceCreation (benchmark::State& state)
{
    const auto& root = library ((int)state.range (0), (int)state.range (1)).root;

    for (auto _ : state)
    {
        auto instance = std::make_unique<Instance> (root);
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
}

// The first opening of a new instance's browser: the click on the preset name makes the
// browser (reading the library) and opens it docked under the skin; timed until the frame
// that shows the list is painted.
static void browserFirstOpen (benchmark::State& state)
{
    const auto& root = library ((int)state.range (0), (int)state.range (1)).root;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = std::make_unique<Instance> (root);
        instance->openWindow();
        state.ResumeTiming();

        instance->clickPresetName();
        benchmark::DoNotOptimize (instance->paint().getPixelAt (10, instance->window->getHeight() - 10));

        state.PauseTiming();
        auto* browser = instance->editor().findContentBrowser (0);
        if (browser == nullptr || !browser->isOpen())
        {
            state.SkipWithError ("the browser did not open");
            break;
        }
        instance.reset();
        state.ResumeTiming();
    }
}

// A later opening of the same browser, from the click to the painted frame.
static void browserOpenAgain (benchmark::State& state)
{
    auto instance = std::make_unique<Instance> (library (10000, 0).root);
    instance->openWindow();
    instance->clickPresetName();

    for (auto _ : state)
    {
        state.PauseTiming();
        instance->editor().findContentBrowser (0)->close (true);
        instance->paint();
        state.ResumeTiming();

        instance->clickPresetName();
        benchmark::DoNotOptimize (instance->paint().getPixelAt (10, instance->window->getHeight() - 10));
    }
}

// A new search text until the found items are in the result list.
static void browserSearchUpdate (benchmark::State& state)
{
    auto& browser = *bigBrowser().browser;
    browser.getResultsList().deselectAll();
    typeSearches (state, browser);
}

// The same with all 10,000 presets selected (Ctrl+A), so every new list is checked against a
// selection as large as itself.
static void browserSearchUpdateAllSelected (benchmark::State& state)
{
    auto& browser = *bigBrowser().browser;
    browser.getResultsList().selectAll();
    typeSearches (state, browser);
    browser.getResultsList().deselectAll();
}

// The pinned-only toggle, on and off, with all presets selected.
static void browserPinnedToggleAllSelected (benchmark::State& state)
{
    auto& browser = *bigBrowser().browser;
    browser.getResultsList().selectAll();

    for (auto _ : state)
    {
        browser.pinnedButton.setToggleState (!browser.pinnedButton.getToggleState(),
                                             juce::dontSendNotification);
        browser.updateResults();
    }

    browser.pinnedButton.setToggleState (false, juce::dontSendNotification);
    browser.updateResults();
    browser.getResultsList().deselectAll();
}

// A tag chip of the filter switched on and off with all presets selected: the working filter
// changes and the list follows.
static void browserTagChipAllSelected (benchmark::State& state)
{
    auto& browser = *bigBrowser().browser;
    browser.getResultsList().selectAll();
    auto& pane = browser.getFiltersEditor().getFilterComp();
    bool on = false;

    for (auto _ : state)
    {
        on = !on;
        pane.tagStateChanged ("Bass", on ? FilterTagComp::on : FilterTagComp::off);
    }

    pane.tagStateChanged ("Bass", FilterTagComp::off);
    browser.getResultsList().deselectAll();
}

// "Pin" and "Unpin" from the item menu on all presets, until the message loop has delivered
// what the marks set off (the side files, the refresh of the source and of the browser).
static void browserPinAllSelected (benchmark::State& state)
{
    auto& browser = *bigBrowser().browser;
    auto& list = browser.getResultsList();
    list.selectAll();
    const auto menuItem = list.getSelection().front();
    bool pin = true;

    for (auto _ : state)
    {
        list.handleMenuResult (pin ? 1 : 2, menuItem);
        runMessageLoop();
        pin = !pin;
    }

    list.deselectAll();
}

// A forced scan of a folder of 3,000 presets whose names end in ".skprs2", and of one whose
// names end in ".SKPRS2".
static void folderScan (benchmark::State& state)
{
    Instance instance (library (3000, 0, state.range (0) != 0).root);
    auto* user = instance.plugin->getUserContentSource (0);

    for (auto _ : state)
        user->refresh (true);

    if (user->getItems().size() != 3000)
        state.SkipWithError ("not every preset was listed");
}

// The browser under a hand: the editor's window on the display with the browser docked, keys
// handed to the window's peer as the X server's key events are (through the focused
// component's key handling), a click as the mouse gives it, each timed until the peer has
// painted what changed, as its next frame would. Needs a display (scripts/virtual-display.sh).
namespace
{
// A pixel-sized child of the result list that notes when a frame painted the list.
struct PaintProbe : public juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++frames; }
    int frames = 0;
};

struct HandOnBrowser
{
    HandOnBrowser()
        : instance (library (10000, 0).root)
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return;

        ignoreXErrors();
        instance.openWindow();
        instance.window->addToDesktop (0);
        instance.window->setVisible (true);
        instance.clickPresetName();
        runMessageLoop();
        browser = instance.editor().findContentBrowser (0);
        peer = instance.window->getPeer();

        if (browser == nullptr || peer == nullptr)
            return;

        browser->getResultsList().addAndMakeVisible (probe);
        probe.setBounds (6, 6, 1, 1);
        settle();
    }

    bool ready() const { return browser != nullptr && peer != nullptr; }
    ResultsList& list() { return browser->getResultsList(); }

    /** A key as the keyboard gives it: down, the press, up. */
    void key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        peer->handleKeyUpOrDown (true);
        peer->handleKeyPress (juce::KeyPress (code, mods, character));
        peer->handleKeyUpOrDown (false);
    }

    /** The keyboard focus to the component, the window first as a click would give it. */
    bool focus (juce::Component& target)
    {
        for (int attempt = 0; attempt < 100 && !target.hasKeyboardFocus (false); ++attempt)
        {
            peer->grabFocus();
            runMessageLoop();
            target.grabKeyboardFocus();
            juce::Thread::sleep (attempt == 0 ? 0 : 1);
        }

        return target.hasKeyboardFocus (false);
    }

    void type (juce::juce_wchar character) { key ((int)character, {}, character); }

    /** A left click at the centre of the component. */
    void click (juce::Component& target)
    {
        const auto at =
            instance.window->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressure = juce::MouseInputSource::defaultPressure;
        const auto orientation = juce::MouseInputSource::defaultOrientation;
        peer->handleMouseEvent (source, at, {}, pressure, orientation, juce::Time::currentTimeMillis());
        peer->handleMouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, pressure, orientation,
                                juce::Time::currentTimeMillis());
        peer->handleMouseEvent (source, at, {}, pressure, orientation, juce::Time::currentTimeMillis());
    }

    /** Until the messages the input set off are delivered and the peer painted the list; false
        when no frame came within a second. */
    bool untilPainted()
    {
        const int before = probe.frames;
        const auto limit = juce::Time::getMillisecondCounterHiRes() + 1000.0;

        for (;;)
        {
            runMessageLoop();

            // a frame of the peer's own (its timer paints too) still on its way holds the next
            if (!finishFrames (*peer, false))
                ++waits;

            peer->performAnyPendingRepaintsNow();

            if (probe.frames != before)
                return finishFrames (*peer, true);

            if (juce::Time::getMillisecondCounterHiRes() > limit)
                return false;
        }
    }

    /** Everything delivered and painted, and the last frame on the screen. */
    void settle()
    {
        probe.repaint();
        untilPainted();
        runMessageLoop();
        finishFrames (*peer, true);
    }

    void setSearch (const juce::String& text)
    {
        browser->getSearchInput().setText (text, true);
        browser->getSearchInput().moveCaretToEnd();
        settle();
    }

    Instance instance;
    ContentBrowser* browser = nullptr;
    juce::ComponentPeer* peer = nullptr;
    PaintProbe probe;
    int waits = 0;
};

HandOnBrowser& hand()
{
    static HandOnBrowser hand;
    return hand;
}

bool handReady (benchmark::State& state)
{
    if (hand().ready())
        return true;

    state.SkipWithError ("needs a display (scripts/virtual-display.sh)");
    return false;
}

void selectAllOrNone (HandOnBrowser& h, bool all)
{
    if (all)
        h.list().selectAll();
    else
        h.list().deselectAll();

    h.settle();
}

/** Times the input until the frame that shows its result; before each, what it starts from and
    the keyboard focus on the component given (none: a click). */
void timeFrames (benchmark::State& state, HandOnBrowser& h, juce::Component* keyboardFocus,
                 const std::function<void()>& before, const std::function<void()>& input)
{
    h.waits = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        before();

        if (keyboardFocus != nullptr && !h.focus (*keyboardFocus))
        {
            state.SkipWithError ("the keyboard focus did not arrive");
            break;
        }

        state.ResumeTiming();

        input();

        if (!h.untilPainted())
        {
            state.SkipWithError ("no frame painted the list");
            break;
        }
    }

    state.counters["waits"] = h.waits;
}

// One character typed into the search field: the first onto an empty field (every preset still
// matches), or the next digit of "Preset 1"; with none or all presets selected.
void keySearchCharacter (benchmark::State& state)
{
    if (!handReady (state))
        return;

    auto& h = hand();
    const bool first = state.range (0) == 0;
    selectAllOrNone (h, state.range (1) != 0);

    timeFrames (
        state, h, &h.browser->getSearchInput(), [&] { h.setSearch (first ? "" : "Preset 1"); },
        [&] { h.type (first ? 'P' : '2'); });

    h.setSearch ({});
}

// Backspace in the search field: "P" back to empty (every preset again), or "Preset 12" back to
// "Preset 1".
void keySearchBackspace (benchmark::State& state)
{
    if (!handReady (state))
        return;

    auto& h = hand();
    const bool toEmpty = state.range (0) == 0;
    selectAllOrNone (h, state.range (1) != 0);

    timeFrames (
        state, h, &h.browser->getSearchInput(), [&] { h.setSearch (toEmpty ? "P" : "Preset 12"); },
        [&] { h.key (juce::KeyPress::backspaceKey); });

    h.setSearch ({});
}

// Ctrl+A in the result list over all 10,000 presets, from none selected.
void keySelectAll (benchmark::State& state)
{
    if (!handReady (state))
        return;

    auto& h = hand();
    h.setSearch ({});

    timeFrames (
        state, h, &h.list(), [&] { selectAllOrNone (h, false); },
        [&] { h.key ('a', juce::ModifierKeys::commandModifier); });

    selectAllOrNone (h, false);
}

// The down arrow with all 10,000 selected: alone (one preset selected and loaded), or with
// Shift (the range from the anchor).
void keyArrowAllSelected (benchmark::State& state)
{
    if (!handReady (state))
        return;

    auto& h = hand();
    const bool shift = state.range (0) != 0;
    h.setSearch ({});

    timeFrames (
        state, h, &h.list(),
        [&]
        {
            h.list().selectItem (&h.list().getShownItems()[100], true, false);
            selectAllOrNone (h, true);
        },
        [&] {
            h.key (juce::KeyPress::downKey, shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        });

    selectAllOrNone (h, false);
}

// A click on the tag chip "Bass" of the filter (on, then off), and on the pinned-only toggle,
// with none or all presets selected: the list filters and sorts anew.
void clickFilter (benchmark::State& state)
{
    if (!handReady (state))
        return;

    auto& h = hand();
    h.setSearch ({});
    selectAllOrNone (h, state.range (1) != 0);
    juce::Component* target = &h.browser->pinnedButton;

    if (state.range (0) == 0)
        target = h.browser->getFiltersEditor().getFilterComp().findChip ("Bass");

    if (target == nullptr || !target->isShowing())
    {
        state.SkipWithError ("the control is not shown");
        return;
    }

    timeFrames (
        state, h, nullptr, [] {}, [&] { h.click (*target); });

    selectAllOrNone (h, false);
}
} // namespace

BENCHMARK (keySearchCharacter)
    ->ArgNames ({"later", "allSelected"})
    ->ArgsProduct ({{0, 1}, {0, 1}})
    ->Unit (benchmark::kMillisecond);
BENCHMARK (keySearchBackspace)
    ->ArgNames ({"later", "allSelected"})
    ->ArgsProduct ({{0, 1}, {0, 1}})
    ->Unit (benchmark::kMillisecond);
BENCHMARK (keySelectAll)->Unit (benchmark::kMillisecond);
BENCHMARK (keyArrowAllSelected)->ArgNames ({"shift"})->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (clickFilter)
    ->ArgNames ({"pinnedToggle", "allSelected"})
    ->ArgsProduct ({{0, 1}, {0, 1}})
    ->Unit (benchmark::kMillisecond);

BENCHMARK (instanceCreation)
    ->ArgNames ({"presets", "groups"})
    ->Args ({0, 0})
    ->Args ({10000, 1000})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (10);
BENCHMARK (browserFirstOpen)
    ->ArgNames ({"presets", "groups"})
    ->Args ({100, 0})
    ->Args ({100, 1000})
    ->Args ({10000, 0})
    ->Args ({10000, 1000})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (10);
BENCHMARK (browserOpenAgain)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (browserSearchUpdate)->Unit (benchmark::kMillisecond);
BENCHMARK (browserSearchUpdateAllSelected)->Unit (benchmark::kMillisecond);
BENCHMARK (browserPinnedToggleAllSelected)->Unit (benchmark::kMillisecond);
BENCHMARK (browserTagChipAllSelected)->Unit (benchmark::kMillisecond);
BENCHMARK (browserPinAllSelected)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (folderScan)
    ->ArgNames ({"upperCase"})
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (5);
