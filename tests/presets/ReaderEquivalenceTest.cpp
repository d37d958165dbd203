// Every kind of document the product writes reads through the safe reader exactly as
// JUCE's own reader read it before.

#include "content/FilterDesign.h"
#include "content/Preset.h"
#include "content/SafeXml.h"
#include "plugin/PluginFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// The label only names the failing document in the test output; the text is what both readers
// parse.
struct Document
{
    juce::String label, text;
};

// The outer element alone, as JUCE's header-only read gave it.
std::unique_ptr<juce::XmlElement> juceHeader (const juce::String& text)
{
    juce::XmlDocument document (text);
    return document.getDocumentElement (true);
}

// Reads the text with both readers, whole and then header only. A failed ASSERT leaves just this
// function, so a caller's loop still goes on to its next document.
void expectSameTrees (const Document& document)
{
    SCOPED_TRACE (document.label.toStdString());

    const auto before = juce::parseXML (document.text);
    ASSERT_NE (before, nullptr) << "JUCE's reader took it";

    const auto now = SafeXml::parse (document.text);
    ASSERT_TRUE (now) << now.error;
    // Passing false makes the order of attributes count, so a reader that kept every value but
    // reordered them would fail here.
    EXPECT_TRUE (now.element->isEquivalentTo (before.get(), false));

    SafeXml::Options headerOnly;
    headerOnly.outerElementOnly = true;
    const auto header = SafeXml::parse (document.text, headerOnly);
    ASSERT_TRUE (header) << header.error;
    // The temporary tree from juceHeader lives until the end of this statement, which is long
    // enough for the raw pointer handed to the comparison.
    EXPECT_TRUE (header.element->isEquivalentTo (juceHeader (document.text).get(), false));
}

struct ProductDocuments : ::testing::Test
{
    // The processor takes ownership of the plug-in, whose files go under the fixture's folder.
    // Tests hold the instance as a local, so it is gone before that folder object is destroyed.
    std::unique_ptr<PluginAudioProcessor> makeInstance()
    {
        return std::make_unique<PluginAudioProcessor> (
            std::make_unique<plugintest::TestSkorvath> (temp.folder));
    }

    TempFolder temp;
};
} // namespace

TEST_F (ProductDocuments, FactoryPresetsReadAsBefore)
{
    auto instance = makeInstance();
    const auto& names = instance->getPlugin().getPresetParameterNames();
    const auto files =
        juce::File (SKORVATH_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.skprs2");
    // An empty or wrong folder would let the loop below pass without comparing anything.
    ASSERT_GE (files.size(), 30);

    for (const auto& file : files)
    {
        expectSameTrees ({file.getFileName(), file.loadFileAsString()});

        // And the presets read from them hold the same values and header.
        Preset before;
        before.readXml (juce::parseXML (file.loadFileAsString()).get(), names, false);
        Preset now;
        ASSERT_TRUE (now.loadFromFile (file, names, false)) << file.getFileName();
        EXPECT_EQ (now.parameters.size(), before.parameters.size()) << file.getFileName();
        // Compares the parameters pairwise in order by id and text, so a value that was merely
        // reformatted also counts as a difference.
        EXPECT_TRUE (std::equal (now.parameters.begin(), now.parameters.end(), before.parameters.begin(),
                                 [] (const auto& a, const auto& b)
                                 { return a.id == b.id && a.text == b.text; }))
            << file.getFileName();
        EXPECT_EQ (now.info, before.info) << file.getFileName();
        EXPECT_EQ (now.version, before.version) << file.getFileName();
    }
}

TEST_F (ProductDocuments, StateSettingsMapsAndFiltersReadAsBefore)
{
    auto instance = makeInstance();
    auto& plugin = instance->getPlugin();
    // Gives the controller map an entry, so the map file saved below is not an empty one.
    plugin.midiCcMap.assign (plugin.parameterManager->getParameterByName ("Dynamics"), 21);

    std::vector<Document> documents;
    documents.push_back ({"default state", juce::String::fromUTF8 (plugin.getDefaultStateData(),
                                                                   plugin.getDefaultStateSize())});

    juce::MemoryBlock chunk;
    instance->getStateInformation (chunk);
    // JUCE's binary form puts eight bytes, a marker and the text length, before the text and one
    // zero byte after it. A chunk of 109 bytes therefore holds 100 bytes of text, starting at
    // offset 8.
    const auto chunkText =
        juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int)chunk.getSize() - 9);
    documents.push_back ({"state chunk", chunkText});

    // Must come before the settings file is read on the next line, as that file is to hold the
    // state saved here.
    ASSERT_TRUE (plugin.saveCurrentStateAsDefault());
    documents.push_back ({"settings file", plugin.getSettingsFile().loadFileAsString()});

    const auto mapFile = temp.folder.getChildFile ("map.skccmap");
    ASSERT_TRUE (plugin.midiCcMap.saveFile (mapFile));
    documents.push_back ({"controller map", mapFile.loadFileAsString()});

    FilterDesign design;
    design.name = "Mine";
    // One named group and one with an empty name, with different match modes, so both forms appear
    // in the written text.
    design.addGroup ("Character", {"Dark", "Bright"}, TagGroup::all);
    design.addGroup ("", {"Misc"}, TagGroup::any);
    documents.push_back ({"filter", design.toXmlText()});

    // Older presets: values without the list, grouped tags, a declaration and CR LF.
    documents.push_back (
        {"older preset",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Preset tags=\"Drums:Kick|Snare;Mood:Dark\" "
         "author=\"A &amp; B\" desc=\"two&#10;lines\">\r\n  <param name=\"Dynamics\" value=\"1\"/>\r\n"
         "  <param name=\"Preamp\" value=\"2\"/>\r\n</Preset>\r\n"});

    for (const auto& document : documents)
        expectSameTrees (document);

    // Unlike the text cases, this takes the whole chunk with its header and final zero, and is
    // measured against JUCE's own unpacking of the same bytes.
    const auto binary = SafeXml::parseBinary (chunk.getData(), chunk.getSize());
    ASSERT_TRUE (binary) << binary.error;
    EXPECT_TRUE (binary.element->isEquivalentTo (
        juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()).get(), false));
}
