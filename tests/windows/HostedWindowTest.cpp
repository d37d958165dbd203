#include "DisplayFixture.h"

#include <atomic>
#include <thread>

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_LV2_BUNDLE)

namespace
{
using namespace windowtest;

// What each shipped skin's root shows in the editor built into this program, as a host's
// window shows it before any input: its size, and its picture.
juce::Image referenceLook (const SkinKey& key)
{
    EditorTest::Instance instance;
    auto& editor = instance.editor();
    instance.open();
    if (!instance.settle())
        return {};
    if (editor.getCurrentSkin() != key)
    {
        editor.changeSkin (key);
        if (!instance.settle())
            return {};
        if (auto* alert = editor.getSizeChangedAlert())
            alert->exitWithResult (Kelvra::AlertWindow::okId);
        runMessageLoop();
    }
    auto* root = editor.getRootPanel();
    return root != nullptr && editor.getCurrentSkin() == key
               ? root->createComponentSnapshot (root->getLocalBounds(), true, 1.0f)
               : juce::Image();
}

juce::Rectangle<int> referenceSize (const SkinKey& key)
{
    return referenceLook (key).getBounds();
}

// The share of the pixels of two equally large pictures that differ visibly (1 for pictures of
// other sizes).
double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || a.getBounds() != b.getBounds())
        return 1.0;
    return (double)differingPixels (a, b) / (a.getWidth() * a.getHeight());
}

// The share of the picture, on a grid, that is pure black: not drawn by the editor.
double undrawnShare (const juce::Image& image)
{
    int black = 0, n = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4, ++n)
            black += image.getPixelAt (x, y).getARGB() == 0xff000000 ? 1 : 0;
    return (double)black / juce::jmax (1, n);
}

class PluginWindows : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (setUpEnded())
            return;
        ASSERT_TRUE (installedSkins().getChildFile ("1180.kelvraskin").existsAsFile());
    }
};

// Shows the instance's editor and waits until it has the size wanted and shows the picture
// wanted (as the editor built into this program draws the same skin), however long a loaded
// machine takes: a picture of many colours alone may still be one half drawn.
struct Shown
{
    juce::Rectangle<int> size;
    juce::Image screen;
};

constexpr int generousLimit = 60000;

Shown show (juce::AudioPluginInstance& instance, const juce::Image& wanted, const juce::String& snapshot)
{
    ignoreXErrors();
    HostWindow window (instance);
    EXPECT_NE (window.editor, nullptr) << "the plug-in has an editor";
    if (window.editor == nullptr)
        return {};

    EXPECT_TRUE (pumpUntil (
        [&] { return window.getWidth() == wanted.getWidth() && window.getHeight() == wanted.getHeight(); },
        generousLimit))
        << window.getBounds().toString();

    Shown shown;
    shown.size = window.getLocalBounds();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            shown.screen = grabScreen (window.getScreenBounds());
            return differingShare (shown.screen, wanted) < 0.01;
        },
        generousLimit))
        << "the skin drawn as the reference draws it (" << differingShare (shown.screen, wanted)
        << " differ)";
    if (shown.screen.isValid())
        saveSnapshot (shown.screen, snapshot);
    return shown;
}

// The plug-in's own state document with its editor element replaced.
std::unique_ptr<juce::XmlElement> withEditorElement (const juce::XmlElement& state, const char* element)
{
    auto changed = std::make_unique<juce::XmlElement> (state);
    while (auto* old = changed->getChildByName ("Editor"))
        changed->removeChildElement (old, true);
    if (auto parsed = juce::parseXML (element))
        changed->addChildElement (parsed.release());
    return changed;
}

// Puts an editor element into the state the hosted VST3 holds, as a saved project would.
void restoreVst3EditorElement (juce::AudioPluginInstance& instance, const char* element)
{
    auto state = hosted::vst3PluginState (instance);
    ASSERT_NE (state, nullptr);
    hosted::setVst3PluginChunk (instance, hosted::encodeState (*withEditorElement (*state, element)));
}

// The same through the LV2 host's saved preset, whose state string holds the plug-in's chunk.
void restoreLv2EditorElement (juce::AudioPluginInstance& instance, const char* element)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    auto text = saved.toString();
    const juce::String key ("StateString> \"");
    const int start = text.indexOf (key) + key.length();
    const int end = text.indexOfChar (start, '"');
    ASSERT_GE (start, key.length());
    ASSERT_GT (end, start);

    juce::MemoryBlock chunk;
    ASSERT_TRUE (chunk.fromBase64Encoding (text.substring (start, end)));
    auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (state, nullptr);

    text = text.substring (0, start) +
           hosted::encodeState (*withEditorElement (*state, element)).toBase64Encoding() +
           text.substring (end);
    instance.setStateInformation (text.toRawUTF8(), (int)text.getNumBytesAsUTF8());
}
} // namespace

TEST_F (PluginWindows, BothFormatsOpenWithTheInstalledDefaultSkinAtItsSize)
{
    const auto look = referenceLook ({".", "1180"});
    const auto expected = look.getBounds();
    ASSERT_EQ (expected.getWidth(), 1180);
    ASSERT_GT (expected.getHeight(), 0);

    juce::String error;
    juce::LV2PluginFormat lv2Format;

    struct Format
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioPluginInstance>()> load;
    };

    const std::vector<Format> formats{
        {"VST3", [&] { return hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error); }},
        {"LV2", [&] { return hosted::loadLv2 (lv2Format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error); }},
    };

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        auto instance = format.load();
        ASSERT_NE (instance, nullptr) << error;

        const auto shown = show (*instance, look, juce::String ("default-") + format.name);
        EXPECT_EQ (shown.size.getWidth(), 1180);
        EXPECT_EQ (shown.size.getHeight(), expected.getHeight());
        ASSERT_TRUE (shown.screen.isValid());
        EXPECT_GT (distinctColours (shown.screen), 64) << "the skin is drawn, not an empty window";
        EXPECT_LT (undrawnShare (shown.screen), 0.01) << "all of it";
    }
}

TEST_F (PluginWindows, AProjectsSkinReopensInThatSkinOrTheDefault)
{
    struct Case
    {
        const char* what;
        const char* element;
        SkinKey shown;
    };

    const std::vector<Case> cases{
        {"dark-1475", R"(<Editor><Skin theme="Dark" name="1475"/></Editor>)", {"Dark", "1475"}},
        {"dark-1475-other-case", R"(<Editor><Skin theme="dARK" name="1475"/></Editor>)", {"Dark", "1475"}},
        {"missing-theme", R"(<Editor><Skin theme="Purple" name="1475"/></Editor>)", {".", "1475"}},
        {"missing-size", R"(<Editor><Skin theme="Dark" name="999"/></Editor>)", {".", "1180"}},
        {"no-skin", R"(<editor systemScale="nan"/>)", {".", "1180"}},
    };

    std::map<juce::String, double> brightness;
    juce::LV2PluginFormat lv2Format;

    for (const bool lv2 : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (lv2 ? "LV2 " : "VST3 ") + c.what);
            const auto look = referenceLook (c.shown);
            const auto expected = look.getBounds();
            ASSERT_FALSE (expected.isEmpty());

            juce::String error;
            auto instance = lv2 ? hosted::loadLv2 (lv2Format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error)
                                : hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
            ASSERT_NE (instance, nullptr) << error;
            if (lv2)
                restoreLv2EditorElement (*instance, c.element);
            else
                restoreVst3EditorElement (*instance, c.element);

            const auto shown =
                show (*instance, look, juce::String (lv2 ? "state-lv2-" : "state-vst3-") + c.what);
            EXPECT_EQ (shown.size, expected) << "the size of " << c.shown.toString();
            ASSERT_TRUE (shown.screen.isValid());
            EXPECT_GT (distinctColours (shown.screen), 64) << "never an empty editor";
            EXPECT_LT (undrawnShare (shown.screen), 0.01) << "never a part of one";
            brightness[c.shown.theme] = meanBrightness (shown.screen);
        }
    }

    EXPECT_LT (brightness["Dark"], brightness["."]) << "the dark theme is the one shown";
}

// A knob dragged with the X server's mouse in the embedding host's window: the host's parameter
// follows, in both formats; a quick click on it changes nothing.
TEST_F (PluginWindows, AKnobDraggedInTheHostWindowMovesTheHostsParameter)
{
    const auto expected = referenceSize ({".", "1180"});
    ASSERT_FALSE (expected.isEmpty());

    juce::Rectangle<int> knob;
    {
        EditorTest::Instance reference;
        reference.open();
        ASSERT_TRUE (reference.settle());
        auto* widget = reference.widget ("DynamicsKnob");
        ASSERT_NE (widget, nullptr);
        knob = reference.editor().getLocalArea (widget, widget->getLocalBounds());
    }

    juce::LV2PluginFormat lv2Format;

    for (const bool lv2 : {false, true})
    {
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        juce::String error;
        auto instance = lv2 ? hosted::loadLv2 (lv2Format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error)
                            : hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
        ASSERT_NE (instance, nullptr) << error;
        auto* dynamics = hosted::findParameter (*instance, "Dynamics");
        ASSERT_NE (dynamics, nullptr);

        // The host plays while the window is open, as hosts do.
        struct Player
        {
            explicit Player (juce::AudioPluginInstance& p)
                : played (p)
            {
                audio = std::thread (
                    [this]
                    {
                        juce::AudioBuffer<float> buffer (2, 256);
                        juce::MidiBuffer midi;
                        while (playing.load())
                        {
                            buffer.clear();
                            played.processBlock (buffer, midi);
                            std::this_thread::sleep_for (std::chrono::milliseconds (5)); // a block's time
                        }
                    });
            }
            ~Player()
            {
                playing = false;
                audio.join();
            }
            juce::AudioPluginInstance& played;
            std::atomic<bool> playing{true};
            std::thread audio;
        };

        // Prepared before the window opens, as hosts do: JUCE's LV2 hosting makes the plug-in
        // anew when it is prepared for another block size, and a window open then shows the
        // instance that went. It plays once the window shows the editor: JUCE's LV2 hosting
        // does not always draw an editor whose window opens while blocks run (jalv does).
        instance->prepareToPlay (44100.0, 256);
        {
            HostWindow window (*instance);
            ASSERT_NE (window.editor, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return window.getLocalBounds() == expected; }))
                << window.getBounds().toString();
            ASSERT_TRUE (
                pumpUntil ([&] { return distinctColours (grabScreen (window.getScreenBounds())) > 64; }))
                << "the skin is drawn";
            const Player player (*instance);

            const auto before = dynamics->getValue();
            const auto centre = window.getScreenPosition() + knob.getCentre();
            const auto knobOnScreen = knob + window.getScreenPosition();
            const auto knobBefore = grabScreen (knobOnScreen);
            // A quick click first, then the drag upwards, which turns the knob up.
            ASSERT_TRUE (clickAt (centre)) << "no XTest on the display";
            ASSERT_TRUE (dragFrom (centre, centre - juce::Point<int> (0, 80)));
            // The LV2's port is the percentage the editor shows, which falls as the knob turns up.
            EXPECT_TRUE (pumpUntil (
                [&] {
                    return lv2 ? dynamics->getValue() < before - 0.02f
                               : dynamics->getValue() > before + 0.02f;
                }))
                << "Dynamics was " << before << ", the host shows " << dynamics->getValue();
            EXPECT_TRUE (pumpUntil (
                [&]
                {
                    const auto now = grabScreen (knobOnScreen);
                    int changed = 0;
                    for (int y = 0; y < now.getHeight(); y += 2)
                        for (int x = 0; x < now.getWidth(); x += 2)
                            changed += now.getPixelAt (x, y) != knobBefore.getPixelAt (x, y) ? 1 : 0;
                    return changed > 20;
                }))
                << "the knob is drawn turned";
            saveSnapshot (grabDisplay(), juce::String ("knob-dragged-") + (lv2 ? "lv2" : "vst3"));
        }
        instance->releaseResources();
    }
}

#ifdef SKORVATH_STANDALONE_APP
TEST_F (PluginWindows, TheStandaloneApplicationShowsTheDefaultSkin)
{
    const auto expected = referenceSize ({".", "1180"});
    ASSERT_EQ (expected.getWidth(), 1180);

    // The application inherits this program's shared data folder and display.
    const juce::String script = "HOME='" + home.folder.getFullPathName() + "' XDG_CONFIG_HOME='" +
                                home.folder.getChildFile (".config").getFullPathName() + "' exec '" +
                                juce::String (SKORVATH_STANDALONE_APP) + "'";
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray{"/bin/sh", "-c", script}));

    std::vector<ScreenWindow> windows;
    const bool appeared = pumpUntil (
        [&]
        {
            // The only windows on this display are the application's.
            windows.clear();
            for (const auto& w : findWindows())
                if (w.bounds.getWidth() >= expected.getWidth() &&
                    w.bounds.getHeight() >= expected.getHeight())
                    windows.push_back (w);
            return !windows.empty();
        },
        30000);

    juce::Image screen;
    if (appeared)
        pumpUntil (
            [&]
            {
                screen = grabScreen (windows.front().bounds);
                return screen.isValid() && distinctColours (screen) > 64;
            });

    const bool stillRunning = app.isRunning();
    juce::StringArray seen;
    for (const auto& w : findWindows())
        seen.add (w.name + " " + w.bounds.toString());
    app.kill();

    ASSERT_TRUE (appeared) << "no window of the application showed the editor's size; windows: "
                           << seen.joinIntoString (", ") << "\n"
                           << app.readAllProcessOutput();
    EXPECT_TRUE (stillRunning);
    ASSERT_TRUE (screen.isValid());
    saveSnapshot (screen, "standalone");
    // The application's window frames the editor with a border of a pixel and a title bar.
    EXPECT_GE (windows.front().bounds.getWidth(), expected.getWidth());
    EXPECT_LE (windows.front().bounds.getWidth(), expected.getWidth() + 2);
    EXPECT_GT (distinctColours (screen), 64);
}
#endif

#endif
