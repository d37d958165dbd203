// An alert shown while the editor's window has lost the keyboard to another window (the system's
// file chooser): once the keyboard comes back, as a window manager gives it back, the keys go to
// the alert and never to the browser behind it.

#include "WindowTestSupport.h"

#include "browser/ContentBrowser.h"
#include "browser/ResultsList.h"
#include "editor/EditorTestSupport.h"
#include "editor/SettingsMenu.h"

// After the library's headers, whose names these macros would take.
#include <X11/Xlib.h>

#if defined(SKORVATH_FACTORY_PACKAGE)

namespace
{
using namespace windowtest;

// Gives the keyboard to a window as a window manager does when the user picks it.
void focusWindow (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    XSetInputFocus (d, (::Window) (juce::pointer_sized_uint)peer->getNativeHandle(), RevertToParent,
                    CurrentTime);
    XSync (d, False);
    XCloseDisplay (d);
}

bool hasXFocus (juce::Component& window)
{
    return window.getPeer() != nullptr && window.getPeer()->isFocused();
}

// The system's chooser as far as the editor can tell: a window of its own that holds the
// keyboard until it is answered.
class ChooserWindow : public juce::Component
{
public:
    ChooserWindow()
    {
        setName ("Chooser");
        setBounds (600, 300, 300, 200);
        addToDesktop (0);
        setVisible (true);
    }

    ~ChooserWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkcyan); }
};

class AlertKeys : public ::testing::Test
{
protected:
    static void installWithPresets (const juce::File& skins)
    {
        EditorTest::copyShippedSkins (skins);
        const juce::File package (SKORVATH_FACTORY_PACKAGE);
        const auto presets = skins.getSiblingFile ("Presets");
        presets.createDirectory();
        package.copyFileTo (presets.getChildFile (package.getFileName()));
    }

    void SetUp() override
    {
        if (!hasDisplay())
        {
            ASSERT_FALSE (displayWasGiven()) << "DISPLAY names a display that does not answer";
            GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
        }
        ignoreXErrors();
        window = std::make_unique<HostWindow> (*instance.processor);
        auto& editor = instance.editor();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getRootPanel() != nullptr && editor.isShowing(); }));
        ASSERT_TRUE (instance.settle());
    }

    void TearDown() override
    {
        chooser.reset();
        window.reset();
    }

    EditorTest::Instance instance{installWithPresets};
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<ChooserWindow> chooser;
};
} // namespace

TEST_F (AlertKeys, KeysReachTheAlertAfterTheChooserHadTheKeyboard)
{
    auto& editor = instance.editor();
    auto* browser = editor.getContentBrowser (0);
    auto* name = instance.widget ("PresetName");
    ASSERT_NE (browser, nullptr);
    ASSERT_NE (name, nullptr);

    ASSERT_TRUE (clickAt (name->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return browser->isOpen() && browser->isShowing(); }));
    auto& list = browser->getResultsList();
    ASSERT_TRUE (pumpUntil ([&] { return list.getNumRows() > 3 && list.getRow (1) != nullptr; }));

    // The second row chosen by a click: the list holds the keyboard.
    auto* row = list.getRow (1);
    ASSERT_NE (row, nullptr);
    const auto chosen = row->getItem().name;
    ASSERT_TRUE (clickAt (row->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return list.getSelection().size() == 1 && list.hasKeyboardFocus (true); }));
    ASSERT_EQ (list.getSelection().front().name, chosen);

    const auto damaged = instance.tree.folder.getChildFile ("random.map");
    juce::MemoryBlock noise (512);
    juce::Random (44).fillBitsRandomly (noise.getData(), noise.getSize());
    ASSERT_TRUE (damaged.replaceWithData (noise.getData(), noise.getSize()));

    std::function<void (const juce::File&)> answer;
    editor.fileChooserOverride = [&] (const auto&, std::function<void (const juce::File&)> onChosen)
    {
        answer = std::move (onChosen);
        chooser = std::make_unique<ChooserWindow>();
    };
    editor.handleSettingsMenuResult (SettingsMenuItem::loadMidiMap);
    ASSERT_NE (chooser, nullptr);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            focusWindow (*chooser);
            return hasXFocus (*chooser);
        }));

    chooser.reset();
    answer (damaged);
    auto* alert = editor.getErrorAlert();
    ASSERT_NE (alert, nullptr);
    ASSERT_TRUE (alert->getMessage().contains ("holds no MIDI CC map")) << alert->getMessage();
    ASSERT_TRUE (pumpUntil ([&] { return !alert->isUpdatePending(); }));

    // The window gets the keyboard back as a window manager gives it, to the component that held
    // it last: the list behind the alert (which happens when the alert came while the chooser
    // still held the keyboard).
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            focusWindow (*window);
            return hasXFocus (*window);
        }));
    list.grabKeyboardFocus();
    int turns = 0;
    pumpUntil ([&turns] { return ++turns > 20; });
    saveSnapshot (grabScreen (editor.getScreenBounds()), "alert-keys-after-chooser");

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (alert->isParentOf (focused))
        << "the keyboard is with "
        << (focused != nullptr ? focused->getName() + " " + typeid (*focused).name()
                               : juce::String ("nothing"));

    ASSERT_TRUE (pressKey ("Down"));
    turns = 0;
    pumpUntil ([&turns] { return ++turns > 20; });
    ASSERT_EQ (list.getSelection().size(), 1u);
    EXPECT_EQ (list.getSelection().front().name, chosen)
        << "the Down arrow went to the list behind the alert";
    EXPECT_TRUE (editor.FrontWindow::contains (alert));

    // OK closes the alert, and the editor frees it then: only a safe pointer may look.
    juce::Component::SafePointer<juce::Component> shown (alert);
    ASSERT_TRUE (pressKey ("Return"));
    EXPECT_TRUE (pumpUntil (
        [&] { return !editor.FrontWindow::contains (alert) && (shown == nullptr || !shown->isShowing()); }))
        << "Return presses the alert's OK";
}

#endif
