/*
 * Builds a plug-in in a temporary folder, with a signed factory package and optional user presets,
 * and opens a content browser on it inside a test editor. The constructor works in a fixed order:
 * preset files first, then the processor, through which the plugin pointer becomes usable, then
 * the developer key, and last the browser. It ends with a run of the message loop, so a test
 * starts with the browser laid out. The accessors read from that one plug-in and browser, and the
 * destructor drops the browser while the plug-in still exists.
 */
#pragma once

#include "browser/BrowserTestSupport.h"
#include "browser/ContentBrowser.h"
#include "content/PackageTestKeys.h"
#include "plugin/PluginFixtures.h"
#include "tools/PackageWriter.h"

namespace browsertest
{
class KeyedSkorvath : public plugintest::TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;
    // Has to pair with testPrivateKey, which signs the package in PackageFixture.
    juce::String getFactoryPackagePublicKey() const override { return testPublicKey; }
};

// The block gets its own copy of the UTF-8 bytes, without the terminating null, so the text may be
// a temporary.
inline PackageWriter::Entry textEntry (const juce::String& name, const juce::String& text)
{
    return {name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())};
}

// Tags are separated by "|". Both arguments go into the XML unescaped, so they must not hold
// quotes, "&" or "<".
inline juce::String presetText (const juce::String& tags, const juce::String& dynamics)
{
    return "<Preset author=\"Factory Team\" tags=\"" + tags +
           "\">\n  <Parameters><param name=\"Dynamics\" value=\"" + dynamics + "\"/></Parameters></Preset>";
}

inline const char* const textureFilter =
    "<Filter name=\"Factory\"><group name=\"Texture\" tags=\"Soft|Hard\"/></Filter>";

// A plug-in whose factory package is signed with the test key, holding "Warm" (Soft, Warm) and
// "Crunch" (Hard) and, when filterEntry is not null, the entry ".filter" with that text; its
// branch is "develop" with the developer key in place when developer is set. The browser is
// made after the package and the key are in place, as the editor makes it.
struct PackageFixture
{
    explicit PackageFixture (const char* filterEntry, bool developer = false,
                             const juce::StringArray& userPresets = {})
    {
        std::vector<PackageWriter::Entry> entries{textEntry ("Warm.skprs2", presetText ("Soft|Warm", "0.3")),
                                                  textEntry ("Crunch.skprs2", presetText ("Hard", "0.8"))};
        // Null leaves the entry out altogether, whereas an empty string would still add a
        // ".filter" entry with no content.
        if (filterEntry != nullptr)
            entries.push_back (textEntry (".filter", filterEntry));

        const auto package =
            tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2/Presets/Presets.kelvrapkg");
        package.getParentDirectory().createDirectory();
        EXPECT_TRUE (PackageWriter::pack (package, entries, juce::RSAKey (testPrivateKey)).wasOk());

        // The user's own presets, hand-written: dynamics 0.1, 0.2, ...
        const auto users = tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2/UserStore/Presets");
        users.createDirectory();
        // The value is "0." followed by the position, so a tenth preset would get 0.10, equal to
        // the first; keep lists under ten when the values must differ.
        for (int i = 0; i < userPresets.size(); ++i)
            users.getChildFile (userPresets[i] + ".skprs2")
                .replaceWithText (presetText ("Mine", "0." + juce::String (i + 1)));

        processor =
            plugintest::makeProcessor<KeyedSkorvath> (plugin, tree.folder, developer ? "develop" : "master");
        // This waits for the processor because the folder is looked up through the plug-in.
        if (developer)
            plugin->getFolderByAlias ("UserData")
                .getChildFile ("superpowers")
                .replaceWithText (BasePlugin::getDeveloperKeyDigest(), false, false, "\n");

        browser = std::make_unique<ContentBrowser> (*plugin, 0,
                                                    ContentBrowser::Resources{"main", "preset", "presets"});
        editor.addAndMakeVisible (*browser);
        browser->setBounds (editor.getLocalBounds());
        editor.attachPeer();
        runMessageLoop();
    }

    ~PackageFixture()
    {
        // The browser holds a reference to *plugin and is a child of the editor, so it goes first,
        // before the members are destroyed.
        editor.closeAll();
        browser.reset();
    }

    ResultsList& list() { return browser->getResultsList(); }
    ContentSource* factory() const { return plugin->getFactoryContentSource (0); }
    ContentSource* user() const { return plugin->getUserContentSource (0); }
    juce::File userFolder() const { return plugin->getUserContentFolder (0); }
    SourcesManager& sources() { return browser->getSourcesManager(); }

    // Gives each entry as "id text", in menu order and without entering submenus. The row must
    // exist, as its pointer is dereferenced unchecked.
    juce::StringArray menuOf (int row)
    {
        const auto menu = sources().createItemMenu (*sources().getRow (row));
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return texts;
    }

    juce::String dynamics() const { return plugin->parameterManager->getParameterText (0); }

    // Members are destroyed in reverse order: JUCE's GUI set-up must outlast the components, and
    // the folder must outlast the processor that uses it.
    juce::ScopedJuceInitialiser_GUI gui;
    TempFolder tree;
    dialogtest::TestEditor editor{900, 500};
    KeyedSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<ContentBrowser> browser;
};
} // namespace browsertest
