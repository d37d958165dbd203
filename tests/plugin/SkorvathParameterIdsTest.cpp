#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <juce_core/juce_core.h>

#include "parameters/SkorvathParameterIds.h"
#include "resources/SkorvathResources.h"

namespace
{
// Every "param" element of the embedded definition document, in document order, wherever
// it sits (in a group or not).
void collectParams (const juce::XmlElement& element, std::vector<const juce::XmlElement*>& found)
{
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("param"))
            found.push_back (child);
        else
            collectParams (*child, found);
    }
}
} // namespace

TEST (SkorvathParameterIds, TheHeaderListsEveryIdOnceInOrder)
{
    namespace Id = SkorvathParameterIds;
    const auto nameOf = [] (int id) { return juce::String (Id::namedIds[id].name); };

    for (int i = 0; i < Id::count; ++i)
        EXPECT_EQ (Id::namedIds[i].id, i) << Id::namedIds[i].name;

    for (int f = 0; f < Id::numFilters; ++f)
    {
        const auto filter = "Filter " + juce::String (f + 1) + " ";
        EXPECT_EQ (nameOf (Id::filterType (f)), filter + "Type");
        EXPECT_EQ (nameOf (Id::filterCutoff (f)), filter + "Cutoff");
        EXPECT_EQ (nameOf (Id::filterResonance (f)), filter + "Reso/Bandwidth");
        EXPECT_EQ (nameOf (Id::filterVolume (f)), filter + "Volume");
    }
}

// The ids are what presets, states and automation store: the document that makes the
// parameters must give every name the id the code uses for it.
TEST (SkorvathParameterIds, TheEmbeddedDocumentHasTheHeadersNamesAndIds)
{
    const auto document = juce::parseXML (juce::String::fromUTF8 (
        SkorvathResources::parameterDefinitions, SkorvathResources::parameterDefinitionsSize));
    ASSERT_NE (document, nullptr);

    std::vector<const juce::XmlElement*> params;
    collectParams (*document, params);

    std::map<int, juce::String> inDocument;
    for (const auto* param : params)
    {
        const auto id = param->getIntAttribute ("index", -1);
        const auto name = param->getStringAttribute ("name");
        EXPECT_TRUE (inDocument.emplace (id, name).second) << "id " << id << " given twice, to " << name;
    }

    EXPECT_EQ (inDocument.size(), (size_t)SkorvathParameterIds::count);

    for (const auto& named : SkorvathParameterIds::namedIds)
    {
        const auto found = inDocument.find (named.id);
        ASSERT_NE (found, inDocument.end())
            << named.name << " (id " << named.id << ") is not in the document";
        EXPECT_EQ (found->second, juce::String (named.name)) << "id " << named.id;
    }
}
