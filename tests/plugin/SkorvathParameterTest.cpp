/*
 * Checks the parameter set built from the embedded definition document: display texts, ids,
 * groups, flags and formatters. Each test that needs parameters takes a freshly loaded manager
 * from makeLoadedManager, so a value set in one test can't reach another. It then looks parameters
 * up by name, id or position and compares them with fixed expectations. The last test needs no
 * manager and reads the embedded bytes themselves.
 */
#include <gtest/gtest.h>

#include "parameters/IntParameter.h"
#include "parameters/SkorvathParameterIds.h"
#include "plugin/SkorvathParameterManager.h"
#include "resources/SkorvathResources.h"

namespace
{
std::unique_ptr<SkorvathParameterManager> makeLoadedManager()
{
    auto manager = std::make_unique<SkorvathParameterManager> (SkorvathResources::parameterDefinitions,
                                                               SkorvathResources::parameterDefinitionsSize);
    // The tests look up parameters, groups and start values straight away, so the definitions are
    // loaded before the manager is handed out.
    manager->loadDefinitions();
    return manager;
}

struct TextCase
{
    const char* name;
    float normalised;
    const char* text;
};
} // namespace

TEST (SkorvathParameters, DisplayTextsOfTheControls)
{
    // The texts pin down curves and rounding as well as end points. Dynamics runs backwards: 0.125
    // leaves 87.5, shown as 87%, while Shape's 25.6 is shown as 26%. Cutoff 0.5 is 2000Hz, not the
    // geometric middle of 20 and 20000 (about 632Hz). Output Volume fits 40 * log10 (x / 0.5), so
    // 0.3 gives -8.9dB; Filter 1 Volume has its 0 dB at 0.8 instead.
    const TextCase cases[] = {
        {"Dynamics", 1.0f, "0%"},
        {"Dynamics", 0.0f, "100%"},
        {"Dynamics", 0.125f, "87%"},
        {"Preamp", 0.0f, "0.0dB"},
        {"Preamp", 0.5f, "+24.0dB"},
        {"Preamp", 1.0f, "+48.0dB"},
        {"Threshold", 1.0f, "0.0dB"},
        {"Threshold", 0.5f, "-24.0dB"},
        {"Threshold", 0.0f, "-48.0dB"},
        {"Shape", 0.0f, "0%"},
        {"Shape", 0.256f, "26%"},
        {"Filter 2 Reso/Bandwidth", 1.0f, "100%"},
        {"Filter 1 Cutoff", 0.0f, "20Hz"},
        {"Filter 1 Cutoff", 0.5f, "2000Hz"},
        {"Filter 3 Cutoff", 1.0f, "20000Hz"},
        {"Filter 1 Volume", 0.8f, "0.0dB"},
        {"Filter 1 Volume", 1.0f, "+12.0dB"},
        {"Filter 1 Volume", 0.01f, "-70.9dB"},
        {"Filter 2 Volume", 0.0f, "-Inf."},
        {"FX", 1.0f, "0/100% (Dry/Wet)"},
        {"FX", 0.3f, "70/30% (Dry/Wet)"},
        {"FX", 0.0f, "100/0% (Dry/Wet)"},
        {"Output Volume", 0.5f, "0.0dB"},
        {"Output Volume", 0.3f, "-8.9dB"},
        {"Output Volume", 1.0f, "+12.0dB"},
        {"Output Volume", 0.0f, "-Inf."},
        {"Filter 2 Type", 0.5f, "BP"},
        {"Limiter", 1.0f, "On"},
        {"Limiter", 0.0f, "Off"},
        {"Signal Routing", 0.75f, "SIDE / PRE / POST"},
        {"Processing Quality", 1.0f, "Ultra"},
    };

    auto manager = makeLoadedManager();

    for (const auto& c : cases)
    {
        auto* parameter = manager->getParameterByName (c.name);
        ASSERT_NE (parameter, nullptr) << c.name;
        // One manager serves the whole table; each case sets its value before reading the text, so
        // the order of cases doesn't matter.
        parameter->setNormalisedValue (c.normalised, false);
        EXPECT_EQ (parameter->getDisplayText(), juce::String (c.text)) << c.name << " at " << c.normalised;
    }
}

TEST (SkorvathParameters, DocumentYieldsTheProductSet)
{
    auto manager = makeLoadedManager();

    EXPECT_EQ (manager->getNumParameters(), 9 + 22);
    EXPECT_EQ (manager->getApplication(), "Skorvath");

    const char* groupNames[] = {"Shaper",    "Filter 1",       "Filter 2",         "Filter 3",
                                "Modifiers", "Master Section", "Common parameters"};
    // A juce::Range leaves out its end: {0, 4} holds ids 0 to 3.
    const juce::Range<int> groupIds[] = {{0, 4},   {4, 8},   {8, 12},         {12, 16},
                                         {16, 18}, {18, 21}, {100000, 100009}};
    ASSERT_EQ (manager->getNumGroups(), 7);

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (manager->getGroup (i).name, groupNames[i]);
        EXPECT_EQ (manager->getGroup (i).ids, groupIds[i]) << groupNames[i];
    }

    // The plug-in's own groups end at id 20, so id 21 exists without a group.
    EXPECT_EQ (manager->getGroupIndex (21), -1);

    for (int id = 0; id <= 21; ++id)
    {
        auto* parameter = manager->getParameterById (id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->isAutomatable(), id != 21) << id;
        EXPECT_EQ (parameter->affectsLatency(), id == 18) << id;
        // The nine common parameters take positions 0 to 8, which puts id 0 at position 9 and id
        // 21 at position 30.
        EXPECT_EQ (manager->getParameterAt (9 + id), parameter) << id;
    }

    auto* distortion =
        dynamic_cast<EnumParameter*> (manager->getParameterById (SkorvathParameterIds::distortionFunction));
    // The cast gives null both for a missing id and for a parameter of another type, so one check
    // covers both.
    ASSERT_NE (distortion, nullptr);
    ASSERT_EQ (distortion->getItems().size(), 6);
    // The leading space is part of the item's text; trimming items on loading would fail here.
    EXPECT_EQ (distortion->getItems()[5], " Mixed TANH/Clip");

    auto* routing =
        dynamic_cast<EnumParameter*> (manager->getParameterById (SkorvathParameterIds::signalRouting));
    ASSERT_NE (routing, nullptr);
    EXPECT_EQ (routing->getItems().size(), 9);
    EXPECT_EQ (routing->getIntValue(), 3);
}

TEST (SkorvathParameters, FormatterAnswersOnlyForTheContinuousControls)
{
    auto manager = makeLoadedManager();
    // The two lists together name each id from 0 to 21 once, so a new parameter has to be put in
    // one of them.
    const int continuous[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 19, 20};
    const int withoutRule[] = {4, 8, 12, 16, 17, 18, 21, 100000, -1};

    for (int id : continuous)
    {
        // The manager is itself the formatter; the cast gives both sides the same pointer type.
        EXPECT_EQ (manager->getFormatter (id), static_cast<ParameterFormatter*> (manager.get())) << id;
        EXPECT_EQ (manager->getParameterById (id)->getFormatter(), manager->getFormatter (id)) << id;
    }

    for (int id : withoutRule)
    {
        EXPECT_EQ (manager->getFormatter (id), nullptr) << id;
        // The list also holds -1, so a lookup may find no parameter.
        if (auto* parameter = manager->getParameterById (id))
        {
            EXPECT_EQ (parameter->getFormatter(), nullptr) << id;
        }
    }

    EXPECT_EQ (manager->formatValue (*manager->getParameterById (4)), juce::String());
}

TEST (SkorvathParameters, EmbeddedSizeCoversTheDocumentAndNothingAfterIt)
{
    const auto size = SkorvathResources::parameterDefinitionsSize;
    ASSERT_GT (size, 0);
    const auto text = juce::String::fromUTF8 (SkorvathResources::parameterDefinitions, size);
    // A size that also counted a terminating zero would make this last byte '\0'.
    EXPECT_EQ (SkorvathResources::parameterDefinitions[size - 1], '\n');
    EXPECT_FALSE (text.containsChar (0));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_TRUE (text.trimEnd().endsWith ("</PluginParameters>"));
}
