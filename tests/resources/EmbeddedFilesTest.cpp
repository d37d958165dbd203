#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "SkorvathBinaryData.h"
#include "resources/DefaultState.h"
#include "resources/SkorvathResources.h"

namespace
{
juce::File resourcesFolder()
{
    return juce::File (SKORVATH_RESOURCES_DIR);
}

juce::Array<juce::File> embeddableFiles()
{
    return resourcesFolder().findChildFiles (juce::File::findFiles, true, "*.xml;*.ttf;*.svg;*.png");
}
} // namespace

// A file edited after it was embedded, or one added without the build seeing it, would
// leave the plug-in with other bytes than the tree holds.
TEST (EmbeddedFiles, EveryEmbeddedFileIsItsSourceByteForByte)
{
    ASSERT_EQ (SkorvathBinaryData::namedResourceListSize, embeddableFiles().size());

    for (int i = 0; i < SkorvathBinaryData::namedResourceListSize; ++i)
    {
        const juce::String resource (SkorvathBinaryData::namedResourceList[i]);
        const juce::String fileName (SkorvathBinaryData::originalFilenames[i]);
        SCOPED_TRACE (fileName.toStdString());

        const auto sources = resourcesFolder().findChildFiles (juce::File::findFiles, true, fileName,
                                                               juce::File::FollowSymlinks::no);
        ASSERT_EQ (sources.size(), 1) << "one source file of this name under resources/";

        juce::MemoryBlock source;
        ASSERT_TRUE (sources[0].loadFileAsData (source));

        int size = 0;
        const char* data = SkorvathBinaryData::getNamedResource (resource.toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (juce::MemoryBlock (data, (size_t)size), source);
        EXPECT_EQ (data[size], 0) << "text documents can be read as strings";
    }
}

TEST (EmbeddedFiles, TheDocumentsAreTheEmbeddedOnes)
{
    EXPECT_EQ (SkorvathResources::parameterDefinitions, SkorvathBinaryData::ParameterDefinitions_xml);
    EXPECT_EQ (SkorvathResources::parameterDefinitionsSize, SkorvathBinaryData::ParameterDefinitions_xmlSize);
    EXPECT_EQ (DefaultState::getData(), SkorvathBinaryData::DefaultState_xml);
    EXPECT_EQ (DefaultState::getSize(), SkorvathBinaryData::DefaultState_xmlSize);
}

// The default state is kept in the settings file's own text form, CRLF line ends included;
// a checkout that converted them would change what a fresh instance writes.
TEST (EmbeddedFiles, TheDefaultStateKeepsItsCrLfLineEnds)
{
    const juce::String text = juce::String::fromUTF8 (DefaultState::getData(), DefaultState::getSize());
    const int lineFeeds = juce::StringArray::fromTokens (text, "\n", "").size() - 1;

    EXPECT_GT (lineFeeds, 10);
    EXPECT_EQ (text.replace ("\r\n", "").containsAnyOf ("\r\n"), false);
    EXPECT_TRUE (text.endsWith ("</PluginState>\r\n"));
}
