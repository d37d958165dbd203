/*
 * Checks a controller-to-parameter map through its public calls: direct assignment, learning from
 * incoming MIDI, value changes, and storage as XML or files. A fixture gives each test a fresh
 * manager with four declared parameters and a map bound to it. The table-driven tests turn the map
 * into controller and name pairs, so a leftover assignment fails as surely as a missing one. Their
 * state carries over from step to step, except in the XML reading test, which resets the map
 * before each document.
 */
#include "plugin/MidiCcMap.h"

#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
const char* const definitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<PluginParameters application="Skorvath 2">
  <param index="0" name="Dynamics" value="0" auto="1"/>
  <param index="1" name="Preamp" value="0" auto="1"/>
  <param index="2" name="Threshold" value="0" auto="1"/>
  <param index="3" name="Shape" value="0" auto="1"/>
</PluginParameters>
)";

struct CcMapFixture : ::testing::Test
{
    CcMapFixture()
        : manager (definitions, (int)std::strlen (definitions))
        , map (&manager)
    {
        // The tests find parameters by name, so the definitions are loaded before a test body
        // runs. The product name must match the one in the documents, or fromXml ignores them.
        manager.loadDefinitions();
        map.setProductName ("Skorvath 2");
    }

    Parameter* param (const char* name)
    {
        // EXPECT rather than ASSERT, because ASSERT cannot stand in a function that returns a
        // value. An unknown name is reported and the null still reaches the caller.
        auto* p = manager.getParameterByName (name);
        EXPECT_NE (p, nullptr) << name;
        return p;
    }

    // Controller number -> parameter name, for every occupied slot.
    std::map<int, juce::String> slots() const
    {
        std::map<int, juce::String> result;

        for (int cc = 0; cc < MidiCcMap::numControllers; ++cc)
            if (auto* p = map.getParameterForController (cc))
                result[cc] = p->getName();

        return result;
    }

    void moveController (int cc, int value = 64)
    {
        map.handleController (juce::MidiMessage::controllerEvent (1, cc, value));
    }

    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        return juce::parseXML (juce::String (text));
    }

    // Declared before the map because members are built in this order and destroyed in reverse:
    // the map gets a pointer to a manager that already exists and outlives it.
    ParameterManager manager;
    MidiCcMap map;
};

using Slots = std::map<int, juce::String>;
} // namespace

TEST_F (CcMapFixture, AssignMovesAParameterAndReportsItsPreviousController)
{
    struct Step
    {
        const char* name;
        int cc;
        int expectedResult;
        Slots expectedSlots;
    };

    // Each row after the first starts from the slots the row before it left. The result is the
    // parameter's own earlier controller, not that of a parameter it pushes out: row 4 puts
    // Dynamics on 9 and gets 7, and row 5 gets -1 because Preamp already lost 9. A negative number
    // clears the assignment, while 128 changes nothing and still reports 127.
    const std::vector<Step> steps{
        {"Dynamics", 3, -1, {{3, "Dynamics"}}},
        {"Dynamics", 7, 3, {{7, "Dynamics"}}},
        {"Dynamics", 7, 7, {{7, "Dynamics"}}},
        {"Preamp", 9, -1, {{7, "Dynamics"}, {9, "Preamp"}}},
        {"Dynamics", 9, 7, {{9, "Dynamics"}}}, // Preamp loses controller 9
        {"Preamp", -1, -1, {{9, "Dynamics"}}},
        {"Dynamics", -1, 9, {}},
        {"Shape", 0, -1, {{0, "Shape"}}},
        {"Threshold", 127, -1, {{0, "Shape"}, {127, "Threshold"}}},
        {"Threshold", 128, 127, {{0, "Shape"}, {127, "Threshold"}}}, // out of range: no change
        {"Shape", -5, 0, {{0, "Shape"}, {127, "Threshold"}}},
    };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        EXPECT_EQ (map.assign (param (step.name), step.cc), step.expectedResult) << "step " << i;
        EXPECT_EQ (slots(), step.expectedSlots) << "step " << i;
    }

    // Lookups on the final state: -1 stands for no controller and null for no parameter.
    EXPECT_EQ (map.ccOfParameter (param ("Threshold")), 127);
    EXPECT_EQ (map.ccOfParameter (param ("Dynamics")), -1);
    EXPECT_EQ (map.ccOfParameter (nullptr), -1);
    EXPECT_EQ (map.getParameterForController (-1), nullptr);
    EXPECT_EQ (map.getParameterForController (128), nullptr);
}

TEST_F (CcMapFixture, LearningMovesTheTargetAndGivesBackDisplacedControllers)
{
    // p = Dynamics on 5, q = Preamp on 9, r = Threshold on 12, s = Shape on 20
    enum Action
    {
        learnP,
        learnS,
        stopKeep,
        stopDiscard,
        controller
    };

    struct Step
    {
        Action action;
        int cc;
        Slots expected;
    };

    const Slots initial{{5, "Dynamics"}, {9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}};

    // A displaced parameter is out only while the learning target sits on its controller.
    // Controller 9 takes Preamp's slot and frees 5; 12 then returns 9 to Preamp and displaces
    // Threshold; 30 returns 12 to Threshold. Keeping 40 makes that the state to return to, so a
    // later discard puts Dynamics on 40 and not on 5. Switching the target to Shape leaves Preamp
    // displaced until that discard.
    const std::vector<Step> steps{
        {learnP, 0, initial},
        {controller, 9, {{9, "Dynamics"}, {12, "Threshold"}, {20, "Shape"}}},
        {controller, 9, {{9, "Dynamics"}, {12, "Threshold"}, {20, "Shape"}}},
        {controller, 12, {{9, "Preamp"}, {12, "Dynamics"}, {20, "Shape"}}},
        {controller, 30, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {30, "Dynamics"}}},
        {stopDiscard, 0, initial},
        // learning the same parameter again starts afresh: it never stays on
        // its old controller as well
        {learnP, 0, initial},
        {controller, 40, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {40, "Dynamics"}}},
        {stopKeep, 0, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {40, "Dynamics"}}},
        {learnP, 0, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {40, "Dynamics"}}},
        {controller, 9, {{9, "Dynamics"}, {12, "Threshold"}, {20, "Shape"}}},
        // a new target while learning: p keeps what it learned
        {learnS, 0, {{9, "Dynamics"}, {12, "Threshold"}, {20, "Shape"}}},
        {controller, 12, {{9, "Dynamics"}, {12, "Shape"}}},
        {controller, 13, {{9, "Dynamics"}, {12, "Threshold"}, {13, "Shape"}}},
        // discarding undoes everything since learning began, not since the last target
        {stopDiscard, 0, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {40, "Dynamics"}}},
        {stopDiscard, 0, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {40, "Dynamics"}}},
        // not learning: controllers only move their parameters
        {controller, 5, {{9, "Preamp"}, {12, "Threshold"}, {20, "Shape"}, {40, "Dynamics"}}},
    };

    map.assign (param ("Dynamics"), 5);
    map.assign (param ("Preamp"), 9);
    map.assign (param ("Threshold"), 12);
    map.assign (param ("Shape"), 20);

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];

        switch (step.action)
        {
        case learnP:
            map.startLearn (param ("Dynamics"));
            break;
        case learnS:
            map.startLearn (param ("Shape"));
            break;
        case stopKeep:
            map.stopLearn (true);
            break;
        case stopDiscard:
            map.stopLearn (false);
            break;
        case controller:
            moveController (step.cc);
            break;
        }

        EXPECT_EQ (slots(), step.expected) << "step " << i;
    }

    EXPECT_FALSE (map.isLearning());
}

// Two sessions on one parameter, the first discarded and the second kept. The discard brings
// Dynamics back to 5 and Preamp to 9; learning 12 then has to free 5, or it would appear as a
// third entry.
TEST_F (CcMapFixture, RepeatedLearnWithoutAControllerInBetweenLeavesOneController)
{
    auto* p = param ("Dynamics");
    map.assign (p, 5);
    map.assign (param ("Preamp"), 9);

    map.startLearn (p);
    moveController (9);
    map.stopLearn (false);

    map.startLearn (p);
    moveController (12);
    map.stopLearn (true);

    EXPECT_EQ (slots(), (Slots{{9, "Preamp"}, {12, "Dynamics"}}));
}

// Values are divided by 127, not 128, so that 127 reaches exactly 1.0; 64 gives about 0.504.
TEST_F (CcMapFixture, ControllerValueBecomesNormalisedValue)
{
    auto* p = param ("Dynamics");
    map.assign (p, 20);

    // The last value is 1, which leaves the parameter at 1/127, about 0.008, for the checks after
    // the loop.
    for (int value : {64, 0, 127, 1})
    {
        moveController (20, value);
        EXPECT_FLOAT_EQ (p->getNormalisedValue(), (float)value / 127.0f) << value;
    }

    // other controllers and other messages leave it alone
    moveController (21, 100);
    // Note 20 has the same number as the assigned controller, so a handler that looked at the
    // number without the message type would set 100/127 here.
    map.handleController (juce::MidiMessage::noteOn (1, 20, (juce::uint8)100));
    map.handleController (juce::MidiMessage::pitchWheel (1, 9000));
    EXPECT_FLOAT_EQ (p->getNormalisedValue(), 1.0f / 127.0f);

    // while learning, the controller that arrives also sets the value
    auto* q = param ("Preamp");
    map.startLearn (q);
    moveController (33, 127);
    EXPECT_FLOAT_EQ (q->getNormalisedValue(), 1.0f);
    map.stopLearn (true);
}

TEST_F (CcMapFixture, WritesTheMapElement)
{
    auto empty = map.toXml();
    EXPECT_EQ (empty->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MidiControlMap name=\"Skorvath 2\"/>");

    // Assigned in falling order, while the element lists its entries by rising controller number.
    map.assign (param ("Shape"), 64);
    map.assign (param ("Dynamics"), 1);
    map.assign (param ("Preamp"), 0);

    EXPECT_EQ (map.toXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MidiControlMap name=\"Skorvath 2\"><assign CC=\"0\" param=\"Preamp\"/>"
               "<assign CC=\"1\" param=\"Dynamics\"/><assign CC=\"64\" param=\"Shape\"/></MidiControlMap>");
}

TEST_F (CcMapFixture, ReadsMapElements)
{
    struct Case
    {
        const char* document;
        Slots expected;
    };

    // Seeded before every document. It survives when a document is ignored and vanishes when one
    // is accepted, even one with no entries.
    const Slots before{{100, "Threshold"}};

    // Names and tags match by exact case. Blanks around a controller number are accepted, as in "
    // 6 ", but "12x" is refused instead of being read as 12. Numbers outside 0 to 127 are dropped,
    // not clamped.
    const std::vector<Case> cases{
        {R"(<MidiControlMap name="Skorvath 2"><assign CC="7" param="Dynamics"/><assign CC="8" param="Preamp"/></MidiControlMap>)",
         {{7, "Dynamics"}, {8, "Preamp"}}},
        {R"(<MidiCCMap name="Skorvath 2"><assign CC="7" param="Dynamics"/></MidiCCMap>)", {{7, "Dynamics"}}},
        {R"(<MidiControlMap application="Skorvath 2" name="Other"><assign CC="7" param="Dynamics"/></MidiControlMap>)",
         {{7, "Dynamics"}}},
        {R"(<MidiControlMap name="Skorvath 2"/>)", {}},
        // another product's map, another tag, a missing name: ignored as a whole
        {R"(<MidiControlMap name="Skorvath"><assign CC="7" param="Dynamics"/></MidiControlMap>)", before},
        {R"(<MidiControlMap><assign CC="7" param="Dynamics"/></MidiControlMap>)", before},
        {R"(<midicontrolmap name="Skorvath 2"><assign CC="7" param="Dynamics"/></midicontrolmap>)", before},
        {R"(<MidiMap name="Skorvath 2"><assign CC="7" param="Dynamics"/></MidiMap>)", before},
        // entries that cannot be used are skipped, the rest is read
        {R"(<MidiControlMap name="Skorvath 2">
               <assign CC="1" param="Unknown"/>
               <assign CC="2" param="dynamics"/>
               <assign CC="3" param="Preset Save"/>
               <assign CC="4" param="Preset Next"/>
               <assign param="Dynamics"/>
               <assign CC="" param="Dynamics"/>
               <assign CC="abc" param="Dynamics"/>
               <assign CC="12x" param="Dynamics"/>
               <assign CC="128" param="Preamp"/>
               <assign CC="-1" param="Preamp"/>
               <assign CC="99999999999999999999" param="Preamp"/>
               <other CC="5" param="Shape"/>
               <assign CC=" 6 " param="Shape"/>
             </MidiControlMap>)",
         {{4, "Preset Next"}, {6, "Shape"}}},
        // the later of two entries for one parameter wins
        {R"(<MidiControlMap name="Skorvath 2"><assign CC="7" param="Dynamics"/><assign CC="3" param="Dynamics"/></MidiControlMap>)",
         {{3, "Dynamics"}}},
        // two parameters on one controller: the later takes it
        {R"(<MidiControlMap name="Skorvath 2"><assign CC="7" param="Dynamics"/><assign CC="7" param="Shape"/></MidiControlMap>)",
         {{7, "Shape"}}},
    };

    for (const auto& c : cases)
    {
        // A null element must leave the map alone; the loop below does the clearing. For empty
        // slots that loop passes a null parameter to assign, which has to accept it.
        map.fromXml (nullptr);
        for (int cc = 0; cc < MidiCcMap::numControllers; ++cc)
            map.assign (map.getParameterForController (cc), -1);
        map.assign (param ("Threshold"), 100);

        auto element = parse (c.document);
        // Stops the test here, since fromXml ignores a null element: a mistyped document would
        // otherwise pass as one of the ignored cases.
        ASSERT_NE (element, nullptr) << c.document;
        map.fromXml (element.get());
        EXPECT_EQ (slots(), c.expected) << c.document;
    }

    map.fromXml (nullptr);
    EXPECT_EQ (slots(), (Slots{{7, "Shape"}}));
}

TEST_F (CcMapFixture, AnUnnamedMapAcceptsAnyProduct)
{
    // No product name is set, so the name in the document does not matter. The map shares the
    // fixture's manager, which is why the parameter pointers can be compared below.
    MidiCcMap unnamed (&manager);
    auto element =
        parse (R"(<MidiControlMap name="Something else"><assign CC="7" param="Dynamics"/></MidiControlMap>)");
    unnamed.fromXml (element.get());
    EXPECT_EQ (unnamed.getParameterForController (7), param ("Dynamics"));
}

TEST_F (CcMapFixture, MapFilesRoundTrip)
{
    EXPECT_EQ (MidiCcMap::getFileExtension ("SK"), ".skccmap");

    // TemporaryFile only picks an unused path, and the directory is made there. Its own cleanup
    // cannot remove a folder with files in it, hence the recursive delete at the end.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    auto file = folder.getFile().getChildFile ("Mine" + MidiCcMap::getFileExtension ("SK"));

    map.assign (param ("Dynamics"), 20);
    map.assign (param ("Shape"), 1);
    ASSERT_TRUE (map.saveFile (file));

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MidiControlMap name=\"Skorvath 2\">\r\n"))
        << text;
    EXPECT_TRUE (text.contains ("  <assign CC=\"1\" param=\"Shape\"/>\r\n")) << text;

    MidiCcMap other (&manager);
    other.setProductName ("Skorvath 2");
    // An assignment the file does not hold: it must be gone after loading, or the two elements
    // would differ.
    other.assign (param ("Preamp"), 5);
    EXPECT_TRUE (other.loadFile (file));
    EXPECT_EQ (other.toXml()->isEquivalentTo (map.toXml().get(), false), true);

    // broken, missing and foreign files change nothing
    auto broken = folder.getFile().getChildFile ("broken.skccmap");
    // Cut off inside an element, so it is not valid XML, while the foreign file is well-formed and
    // fails on its product name.
    broken.replaceWithText ("<MidiControlMap name=\"Skorvath 2\"><assign CC=\"3\"");
    auto foreign = folder.getFile().getChildFile ("foreign.skccmap");
    foreign.replaceWithText (
        R"(<MidiControlMap name="Other"><assign CC="3" param="Preamp"/></MidiControlMap>)");

    // The fourth path is the folder itself, which exists but cannot be read as a file.
    for (const auto& f :
         {broken, foreign, folder.getFile().getChildFile ("missing.skccmap"), folder.getFile()})
    {
        EXPECT_FALSE (other.loadFile (f)) << f.getFullPathName();
        EXPECT_EQ (other.getParameterForController (20), param ("Dynamics"));
        EXPECT_EQ (other.getParameterForController (1), param ("Shape"));
    }

    folder.getFile().deleteRecursively();
}

TEST_F (CcMapFixture, SavingReportsFailureAndKeepsTheOldFile)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    // a plain file where a folder should be
    auto blocker = folder.getFile().getChildFile ("not a folder");
    blocker.replaceWithText ("x");
    EXPECT_FALSE (map.saveFile (blocker.getChildFile ("map.skccmap")));

    // a disk that takes only part of the map (full, or a size limit, which binds root as
    // well) keeps the old file as it was
    auto file = folder.getFile().getChildFile ("map.skccmap");
    file.replaceWithText ("old");
    map.assign (param ("Dynamics"), 1);
    {
        ScopedFileSizeLimit limit (20);
        // Without an active limit the save would succeed and prove nothing. The XML declaration
        // alone has 38 characters, so the map cannot fit into 20.
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (map.saveFile (file));
    }
    EXPECT_EQ (file.loadFileAsString(), "old");

    // The limit ended with its scope, so the same save now goes through and replaces the old text.
    EXPECT_TRUE (map.saveFile (file));
    EXPECT_TRUE (file.loadFileAsString().contains ("Dynamics"));
    folder.getFile().deleteRecursively();
}
