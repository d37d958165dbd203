#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/DialogTestSupport.h"
#include "plugin/PluginFixtures.h"
#include "skin/SkinTestSupport.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "widgets/DisplayTestSupport.h"

#include "browser/ContentBrowser.h"
#include "editor/BasePluginEditor.h"
#include "editor/ProductEditors.h"
#include "skin/PackageSkin.h"
#include "tools/PackageWriter.h"
#include "widgets/containers/Panel.h"

namespace EditorTest
{
using SkinTest::Entries;

//==============================================================================
// Places of the build tree: the built skins and the pictures the tests draw.
inline juce::File buildFolder()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    return base.isNotEmpty() ? juce::File (base)
                             : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                   .getParentDirectory()
                                   .getParentDirectory();
}

inline juce::File builtSkins()
{
    return buildFolder().getChildFile ("Skins");
}

inline juce::File snapshotFile (const juce::String& name)
{
    auto file = buildFolder().getChildFile ("snapshots").getChildFile ("editor").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    return file;
}

inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

//==============================================================================
// Skin packages signed with the build's key, the one the plug-in checks skins against.
inline const PackageWriter::KeyPair& buildKeys()
{
    static const PackageWriter::KeyPair keys = []
    {
        PackageWriter::KeyPair k;
        const auto result = PackageWriter::loadKeyPair (juce::File (SKORVATH_PACKAGE_KEY_FILE), k);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return k;
    }();
    return keys;
}

inline void writeSkin (const juce::File& file, const Entries& entries)
{
    file.getParentDirectory().createDirectory();
    const auto result = PackageWriter::pack (file, entries, buildKeys().privateKey);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
}

/** A skin of one GUI document whose root panel is w x h, with the widget elements given. */
inline Entries panelSkin (int w, int h, const juce::String& controls = {},
                          const juce::String& version = "10021")
{
    auto entries = WidgetTest::displaySkinEntries();
    entries.push_back (SkinTest::text (
        "Main.kelvragui",
        SkinTest::document ("<Panel name=\"Root\" w=\"" + juce::String (w) + "\" h=\"" + juce::String (h) +
                                "\" bkgCol=\"ff303438\"><controls>" + controls + "</controls></Panel>",
                            version)));
    return entries;
}

inline void copyShippedSkins (const juce::File& skins)
{
    ASSERT_TRUE (builtSkins().isDirectory()) << builtSkins().getFullPathName();
    ASSERT_TRUE (builtSkins().copyDirectoryTo (skins));
}

//==============================================================================
// The product with base folders in a test folder, whose editor may be one of the test's.
class TestProduct : public plugintest::TestSkorvath
{
public:
    using EditorMaker = std::function<BasePluginEditor*(TestProduct&)>;

    TestProduct (const juce::File& base, EditorMaker maker)
        : plugintest::TestSkorvath (base)
        , makeEditor (std::move (maker))
    {
    }

    PluginEditor* createEditor() override
    {
        return makeEditor ? makeEditor (*this) : Skorvath::createEditor();
    }

    EditorMaker makeEditor;
};

/** A window that the host opens around the editor, with a window peer that lives in memory, so
    that mouse events reach the widgets and the editor as they do on screen. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessor& processor)
    {
        window.reset (processor.createEditor());
        addAndMakeVisible (*window);
        childBoundsChanged (window.get());
        setVisible (true);
        addToDesktop (0);
    }

    ~HostWindow() override
    {
        removeFromDesktop();
        window.reset();
    }

    void childBoundsChanged (juce::Component*) override
    {
        if (window != nullptr)
            setSize (window->getWidth(), window->getHeight());
    }

    juce::AudioProcessorEditor& getWrapper() { return *window; }

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new dialogtest::HeadlessPeer (*this, styleFlags);
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

// Mouse events through the host window's peer, as the system delivers them.
class Mouse
{
public:
    explicit Mouse (HostWindow& w)
        : window (w)
    {
    }

    /** Presses and releases the buttons clicks times at the centre of the target; whilePressed
        runs while the first press is held. */
    void press (juce::Component& target, juce::ModifierKeys mods, int clicks = 1,
                const std::function<void()>& whilePressed = {})
    {
        const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre());
        send (at, {});
        for (int i = 0; i < clicks; ++i)
        {
            send (at, mods);
            if (i == 0 && whilePressed)
                whilePressed();
            send (at, mods.withoutMouseButtons());
        }
        juce::ModifierKeys::currentModifiers = {};
        // Far apart in time from the next press, so presses of two calls never pair up.
        time += 2000;
    }

private:
    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 40;
        // The events take the keys held (Shift) from the library's record of them, as the
        // system's key events would have left it.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    HostWindow& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** One plug-in instance behind its processor, its skins folder filled before it starts. */
struct Instance
{
    using Installer = std::function<void (const juce::File& skinsFolder)>;

    explicit Instance (Installer install = copyShippedSkins, TestProduct::EditorMaker maker = {})
    {
        if (install)
            install (skinsFolder());

        processor = plugintest::makeProcessor (plugin, tree.folder, std::move (maker));
        runMessageLoop();
    }

    ~Instance()
    {
        window.reset();
        processor.reset();
    }

    juce::File skinsFolder() const
    {
        return tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2/Skins");
    }

    SkorvathEditor& editor() { return *dynamic_cast<SkorvathEditor*> (plugin->editor.get()); }
    ParameterManager& manager() { return *plugin->parameterManager; }
    Parameter* parameter (const char* name) { return manager().getParameterByName (name); }

    /** Opens the host's window (the first one loads the pending skin at once). */
    HostWindow& open()
    {
        window = std::make_unique<HostWindow> (*processor);
        return *window;
    }

    void close() { window.reset(); }

    /** Runs the message loop until no skin load runs or waits; false when it never settled. */
    bool settle()
    {
        auto& e = editor();
        return runMessageLoopUntil ([&e] { return !e.getSkinLoader().isBusy() && !e.isUpdatePending(); });
    }

    juce::Component* widget (const char* name)
    {
        auto* root = editor().getRootPanel();
        if (root == nullptr)
            return nullptr;

        std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
        {
            if (c.getName() == name)
                return &c;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        return find (*root);
    }

    TempFolder tree;
    TestProduct* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<HostWindow> window;
};

/** The front components the editor shows now, as their names or alert titles. */
inline std::vector<juce::String> fronts (BasePluginEditor& editor)
{
    std::vector<juce::String> shown;
    for (int i = 0; i < editor.getNumEntries(); ++i)
    {
        auto* c = editor.getEntryComponent (i);
        if (auto* alert = dynamic_cast<Kelvra::AlertWindow*> (c))
            shown.push_back (alert->getTitle());
        else if (auto* loader = dynamic_cast<const SkinLoader*> (c))
            shown.push_back (loader->getStatusText());
        else
            shown.push_back (c != nullptr ? c->getName() : juce::String ("(gone)"));
    }
    return shown;
}
} // namespace EditorTest
