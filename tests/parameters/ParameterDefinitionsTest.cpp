/*
 * Checks how a ParameterManager turns an XML document into parameters and groups. Each test builds
 * a small document, loads it and looks up the results by id, name or position. Loading yields nine
 * common parameters whatever the document holds, so expected totals are nine plus the number of
 * accepted elements. Unusable elements are passed over without stopping the rest, which is why
 * many documents mix good and bad ones. The later tests cover the virtual hooks a derived manager
 * can override and the updates left pending by default values.
 */
#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
// A manager over a document of the test's own; the text must outlive the manager.
struct Definitions
{
    // The manager is given a raw pointer into the text, so the text member is declared first: it
    // is built before the manager and destroyed after it.
    explicit Definitions (const char* xml)
        : text (xml)
        , manager (text.toRawUTF8(), (int)text.getNumBytesAsUTF8())
    {
        manager.loadDefinitions();
    }

    Parameter* operator[] (int id) const { return manager.getParameterById (id); }

    juce::String text;
    ParameterManager manager;
};

// Gives nullptr for a null parameter as well as for one of another kind, so a single null check
// covers both. It also accepts classes derived from Kind.
template <typename Kind> Kind* as (Parameter* p)
{
    return dynamic_cast<Kind*> (p);
}

// Adds the root element whose name the manager requires; under another root, param elements are
// ignored.
juce::String document (const juce::String& params)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PluginParameters application=\"Tester\">" + params +
           "</PluginParameters>";
}
} // namespace

TEST (ParameterDefinitions, EveryTypeCreatesItsKind)
{
    const auto xml = document (R"(
        <param index="0" name="Float" type="float" min="-2" max="4" value="1.5"/>
        <param index="1" name="Untyped" value="0.25"/>
        <param index="2" name="Volume" subtype="OutputVolume" min="-320" max="12" value="0"/>
        <param index="3" name="Attack" type="float" subtype="AttDec1To500" min="1" max="500" value="20"/>
        <param index="4" name="Cutoff" type="float" subtype="Freq2To22kHz" min="2" max="22000" value="2000"/>
        <param index="5" name="Int" type="int" min="-5" max="5" value="3"/>
        <param index="6" name="Text" type="string" value="hello world"/>
        <param index="7" name="Bool" type="bool" value="yes"/>
        <param index="8" name="State" type="state" value="On"/>
        <param index="9" name="Logic" type="logic" value="1"/>
        <param index="10" name="Answer" type="answer" value="yes"/>
        <param index="11" name="Enum" type="enum" enum="Off;LP;BP" value="BP"/>
        <param index="12" name="Note" type="note" value="A-4"/>
    )");
    Definitions d (xml.toRawUTF8());

    EXPECT_EQ (d.manager.getApplication(), "Tester");
    // Nine common parameters plus the thirteen defined above.
    ASSERT_EQ (d.manager.getNumParameters(), 9 + 13);

    auto* f = as<FloatParameter> (d[0]);
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getMinimum(), -2.0f);
    EXPECT_EQ (f->getMaximum(), 4.0f);
    EXPECT_EQ (f->getValue(), 1.5f);

    auto* untyped = as<FloatParameter> (d[1]);
    ASSERT_NE (untyped, nullptr);
    EXPECT_EQ (untyped->getMinimum(), 0.0f);
    EXPECT_EQ (untyped->getMaximum(), 1.0f);
    EXPECT_EQ (untyped->getValue(), 0.25f);

    ASSERT_NE (as<CommonFloatParameters::OutputVolume> (d[2]), nullptr);
    EXPECT_NEAR (d[2]->getNormalisedValue(), 0.5f, 1e-6f);
    ASSERT_NE (as<CommonFloatParameters::AttDec1To500> (d[3]), nullptr);
    EXPECT_NEAR (d[3]->getNormalisedValue(), 0.5f, 1e-4f);
    ASSERT_NE (as<CommonFloatParameters::Freq2To22kHz> (d[4]), nullptr);
    EXPECT_NEAR (d[4]->getNormalisedValue(), 0.5f, 1e-3f);

    auto* i = as<IntParameter> (d[5]);
    ASSERT_NE (i, nullptr);
    EXPECT_EQ (i->getMinimum(), -5);
    EXPECT_EQ (i->getMaximum(), 5);
    EXPECT_EQ (i->getIntValue(), 3);

    ASSERT_NE (as<StringParameter> (d[6]), nullptr);
    EXPECT_EQ (d[6]->getText(), "hello world");

    // Each two-state kind shows its own word for on: "yes" given to a bool comes back as "true",
    // whereas an answer keeps "yes".
    const std::pair<int, const char*> twoState[] = {{7, "true"}, {8, "On"}, {9, "1"}, {10, "yes"}};
    for (auto [id, text] : twoState)
    {
        EXPECT_TRUE (d[id]->getBoolValue()) << id;
        EXPECT_EQ (d[id]->getText(), text);
    }
    EXPECT_NE (as<StateParameter> (d[8]), nullptr);
    EXPECT_NE (as<LogicParameter> (d[9]), nullptr);
    EXPECT_NE (as<AnswerParameter> (d[10]), nullptr);
    // Compares the exact type, because a dynamic_cast would also let a subclass through.
    const auto* seventh = d[7];
    EXPECT_EQ (typeid (*seventh), typeid (BoolParameter));

    auto* e = as<EnumParameter> (d[11]);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getText(), "BP");
    // Enum values are positions counted from 0, so three entries give a maximum of 2.
    EXPECT_EQ (e->getMaximum(), 2);

    ASSERT_NE (as<NoteParameter> (d[12]), nullptr);
    // A-4 is 4 * 12 + 9 = 57, with A nine semitones above C.
    EXPECT_EQ (d[12]->getIntValue(), 57);

    // Positions follow document order after the common parameters.
    for (int id = 0; id < 13; ++id)
        EXPECT_EQ (d.manager.getParameterAt (9 + id), d[id]);
}

TEST (ParameterDefinitions, UnknownTypesAndSubtypesAndUnusableElementsCreateNothing)
{
    // Type and subtype names must match in case, and an empty type is refused although a missing
    // one means float. An element also needs a name and an index that is not negative.
    const auto xml = document (R"(
        <param index="0" name="Linear" type="float" subtype="Linear"/>
        <param index="1" name="Capital" type="Float"/>
        <param index="2" name="Double" type="double"/>
        <param index="3" name="Empty type" type=""/>
        <param name="No index"/>
        <param index="4" name=""/>
        <param index="-1" name="Minus one"/>
        <param index="5" name="Lower subtype" subtype="outputVolume"/>
        <other index="6" name="Other element"/>
        <param index="7" name="Kept"/>
    )");
    Definitions d (xml.toRawUTF8());
    // Nine common parameters plus "Kept". The total also covers the element with the empty name,
    // which the lookup by name below leaves out.
    EXPECT_EQ (d.manager.getNumParameters(), 10);
    EXPECT_NE (d[7], nullptr);
    for (const char* name : {"Linear", "Capital", "Double", "Empty type", "No index", "Minus one",
                             "Lower subtype", "Other element"})
        EXPECT_EQ (d.manager.getParameterByName (name), nullptr) << name;
}

TEST (ParameterDefinitions, FlagsUnitFormatAndDefaults)
{
    // The flags accept yes, true, 1, T and Y, in the spellings shown and even after a leading
    // blank, as in " 1". "on", an empty text and a missing attribute all count as false.
    const auto xml = document (R"(
        <param index="0" name="A" auto="yes" meta="1" affectLatency="true" unit=" dB" format="decimal.1"/>
        <param index="1" name="B" auto=" 1" meta="T" affectLatency="Y"/>
        <param index="2" name="C" auto="True" format="Decimal"/>
        <param index="3" name="D" auto="on" meta="0" affectLatency="false" format="crossfade"/>
        <param index="4" name="E" auto="" meta="no" format="nanosMillisShort"/>
        <param index="5" name="F"/>
    )");
    Definitions d (xml.toRawUTF8());

    struct Expect
    {
        bool automatable, meta, latency;
        int format;
        const char* unit;
    };
    // One row per parameter, A to F, indexed by id. "Decimal" and a missing format both give 0,
    // while "decimal.1" gives 5.
    const Expect expected[] = {
        {true, true, true, 5, " dB"},  {true, true, true, 0, ""},     {true, false, false, 0, ""},
        {false, false, false, 17, ""}, {false, false, false, 19, ""}, {false, false, false, 0, ""},
    };
    for (int id = 0; id < 6; ++id)
    {
        auto* p = d[id];
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->isAutomatable(), expected[id].automatable) << id;
        EXPECT_EQ (p->isMetaParameter(), expected[id].meta) << id;
        EXPECT_EQ (p->affectsLatency(), expected[id].latency) << id;
        EXPECT_EQ (p->getDisplayFormat(), expected[id].format) << id;
        EXPECT_EQ (p->getUnit(), expected[id].unit) << id;
        EXPECT_EQ (p->getFormatter(), nullptr);
    }
    // The unit keeps its leading blank, and that blank is the only space between number and unit.
    EXPECT_EQ (d[0]->getDisplayText(), "0 dB");
}

TEST (ParameterDefinitions, NumbersAndBounds)
{
    // Bounds and values go through the lenient number reading: leading blanks are skipped,
    // trailing text is dropped and text without a number is 0. So " 10x" is 10 and "junk" is 0.
    const auto xml = document (R"(
        <param index="0" name="Int full" type="int"/>
        <param index="1" name="Int text" type="int" min=" 10x" max="junk" value="12"/>
        <param index="2" name="Float exp" min="-1e3" max="2.5E+3" value="5e-05"/>
        <param index="3" name="Float junk" min="abc" max="  7.5kg" value="oops"/>
        <param index="4" name="Reversed" min="10" max="-10" value="0"/>
        <param index="5" name="Enum number" type="enum" enum="Draft;Normal;High;Ultra" value="1"/>
        <param index="6" name="Enum none" type="enum" value="x"/>
        <param index=" 7" name="Blank index"/>
    )");
    Definitions d (xml.toRawUTF8());

    auto* full = as<IntParameter> (d[0]);
    ASSERT_NE (full, nullptr);
    EXPECT_EQ (full->getMinimum(), std::numeric_limits<int>::min());
    EXPECT_EQ (full->getMaximum(), std::numeric_limits<int>::max());
    EXPECT_EQ (full->getIntValue(), 0);
    // With the full int range, maximum minus minimum is 2^32 - 1 and does not fit an int. Zero
    // lies at 2147483648 / 4294967295, close to the middle.
    EXPECT_NEAR (full->getNormalisedValue(), 0.5f, 1e-6f);

    auto* text = as<IntParameter> (d[1]);
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getMinimum(), 10);
    EXPECT_EQ (text->getMaximum(), 0);  // "junk" reads as 0: bounds stay as given
    EXPECT_EQ (text->getIntValue(), 0); // not below the minimum but above the maximum

    auto* exp = as<FloatParameter> (d[2]);
    ASSERT_NE (exp, nullptr);
    EXPECT_EQ (exp->getMinimum(), -1000.0f);
    EXPECT_EQ (exp->getMaximum(), 2500.0f);
    EXPECT_EQ (exp->getValue(), 5e-05f);

    auto* junk = as<FloatParameter> (d[3]);
    ASSERT_NE (junk, nullptr);
    EXPECT_EQ (junk->getMinimum(), 0.0f);
    EXPECT_EQ (junk->getMaximum(), 7.5f);
    EXPECT_EQ (junk->getValue(), 0.0f);

    auto* reversed = as<FloatParameter> (d[4]);
    ASSERT_NE (reversed, nullptr);
    // Reversed float bounds are put in order, unlike the int bounds above, which stay as given.
    EXPECT_EQ (reversed->getMinimum(), -10.0f);
    EXPECT_EQ (reversed->getMaximum(), 10.0f);

    // A number is not taken as a position in the list: 1 selects the last of the four entries, not
    // "Normal", which is at position 1.
    EXPECT_EQ (d[5]->getText(), "Ultra");
    ASSERT_NE (d[6], nullptr);
    // An enum without a list is still created, with nothing to show as text.
    EXPECT_EQ (d[6]->getText(), "");
    EXPECT_NE (d[7], nullptr);
}

TEST (ParameterDefinitions, RandomIntegerValueIsTakenFromTheClock)
{
    const auto xml = document (R"(
        <param index="0" name="Seed" type="int" min="-2147483648" max="2147483647" value="RanDom"/>
        <param index="1" name="Small seed" type="int" min="0" max="9" value="random"/>
    )");
    // Keeps the low 32 bits of the millisecond clock and widens them to a signed 64-bit number, so
    // they can be compared without wrapping. Readings before and after loading enclose the moment
    // at which the seed was taken.
    const auto before = (juce::int64) (juce::uint32) (juce::uint64)juce::Time::currentTimeMillis();
    Definitions d (xml.toRawUTF8());
    const auto after = (juce::int64) (juce::uint32) (juce::uint64)juce::Time::currentTimeMillis();

    // A seed with its top bit set is negative as an int; going through uint32 restores the clock
    // bits before the comparison.
    const auto seed = (juce::int64) (juce::uint32)d[0]->getIntValue();
    if (after >= before) // the low 32 bits did not wrap during the read
    {
        EXPECT_GE (seed, before);
        EXPECT_LE (seed, after);
    }
    // Clock bits will rarely fall between 0 and 9, so only the bounds can be checked here.
    EXPECT_GE (d[1]->getIntValue(), 0);
    EXPECT_LE (d[1]->getIntValue(), 9);
}

TEST (ParameterDefinitions, GroupsTakeTheRangeOfWhatWasCreated)
{
    // Covers each way an element can fail to count towards its group: no index, an unknown type,
    // another element name, an id already in use and a name already in use. The last group
    // contains refused elements only.
    const auto xml = document (R"(
        <group name="Filter">
            <param index="12" name="Cutoff"/>
            <param index="10" name="Type"/>
            <param index="3" name="Clash"/>
            <param name="Nameless index"/>
            <param index="40" name="Bad" type="bogus"/>
            <note index="41" name="Not a param"/>
        </group>
        <param index="3" name="Loose"/>
        <group name="Shaper">
            <param index="0" name="Drive"/>
            <param index="1" name="Shape"/>
        </group>
        <group name="Empty"/>
        <group name="Refused only">
            <param index="0" name="Duplicate id"/>
            <param index="20" name="Drive"/>
        </group>
    )");
    Definitions d (xml.toRawUTF8());

    // Sorted by first id: Shaper [0, 2), Filter [3, 13), Common, and the two empty ones.
    ASSERT_EQ (d.manager.getNumGroups(), 5);
    // Ranges run from the lowest created id to one past the highest. Filter creates 12, 10 and 3,
    // hence [3, 13); the refused 40 and 41 do not widen it.
    const std::pair<const char*, juce::Range<int>> groups[] = {
        {"Shaper", {0, 2}},
        {"Filter", {3, 13}},
        {"Common parameters", {100000, 100009}},
    };
    for (int g = 0; g < 3; ++g)
    {
        EXPECT_EQ (d.manager.getGroup (g).name, groups[g].first);
        EXPECT_EQ (d.manager.getGroup (g).ids, groups[g].second);
    }
    // Groups that created nothing get an empty range at the largest int, which sorts them behind
    // all the others.
    for (int g = 3; g < 5; ++g)
        EXPECT_EQ (d.manager.getGroup (g).ids,
                   juce::Range<int> (std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));

    EXPECT_EQ (d.manager.getParameterName (3), "Clash"); // the first definition wins
    EXPECT_EQ (d.manager.getParameterByName ("Loose"), nullptr);
    // The lookup goes by range, not by existing parameters: no parameter has id 11, yet it lies
    // within Filter. Id 2 falls in the gap between [0, 2) and [3, 13) and gives -1.
    EXPECT_EQ (d.manager.getGroupIndex (11), 1);
    EXPECT_EQ (d.manager.getGroupIndex (1), 0);
    EXPECT_EQ (d.manager.getGroupIndex (2), -1);
    EXPECT_EQ (d.manager.getGroupIndex (41), -1);
}

TEST (ParameterDefinitions, ForeignRootOrBrokenTextLeavesTheCommonParameters)
{
    {
        // The application attribute is read even from a root of another name, but the parameters
        // under it are not.
        Definitions d (R"(<Parameters application="Other"><param index="0" name="A"/></Parameters>)");
        EXPECT_EQ (d.manager.getNumParameters(), 9);
        EXPECT_EQ (d.manager.getApplication(), "Other");
    }
    {
        // The text breaks off inside a tag, so nothing of it is used, not even the application
        // name that was complete.
        Definitions d ("<PluginParameters application=\"X\"><param index=\"0\" name=\"A\"");
        EXPECT_EQ (d.manager.getNumParameters(), 9);
        EXPECT_EQ (d.manager.getApplication(), "");
    }
    {
        ParameterManager empty (nullptr, 0);
        empty.loadDefinitions();
        EXPECT_EQ (empty.getNumParameters(), 9);
    }
}

namespace
{
// A product's hooks: its own float kind, formatter and end-of-reading notice.
class ProductManager : public ParameterManager, public ParameterFormatter
{
public:
    ProductManager (const char* text, int size)
        : ParameterManager (text, size)
    {
    }

    // Counts the call and then lets the base class build the parameter, so the result is an
    // ordinary float parameter.
    FloatParameter* createFloatParameter (int id, const juce::String& name, float min, float max,
                                          float value) override
    {
        ++floatsCreated;
        return ParameterManager::createFloatParameter (id, name, min, max, value);
    }
    // The manager acts as its own formatter, but for id 1 only, so the test can tell a formatted
    // parameter from a plain one.
    ParameterFormatter* getFormatter (int id) override { return id == 1 ? this : nullptr; }
    void definitionsLoaded() override { loadedWith = getNumParameters(); }
    juce::String formatValue (const Parameter& p) override { return "[" + p.getText() + "]"; }

    int floatsCreated = 0;
    // -1 cannot be a parameter count, so it stands for a hook that has not been called.
    int loadedWith = -1;
};
} // namespace

TEST (ParameterDefinitions, ProductHooksAreCalled)
{
    const juce::String xml = document (R"(
        <param index="0" name="Plain"/>
        <param index="1" name="Formatted" value="0.5"/>
        <param index="2" name="Curve" subtype="OutputVolume" min="-320" max="12"/>
        <param index="3" name="Steps" type="int" min="0" max="3"/>
    )");
    ProductManager manager (xml.toRawUTF8(), (int)xml.getNumBytesAsUTF8());
    // Loading is a call of its own, after construction: a virtual call made in the base
    // constructor would not reach the overrides here.
    EXPECT_EQ (manager.loadedWith, -1);
    manager.loadDefinitions();

    // "Plain" and "Formatted" pass through the hook. "Curve" is a float too, but its subtype is
    // created another way, and "Steps" is an int.
    EXPECT_EQ (manager.floatsCreated, 2);
    // Nine common and four defined parameters: the hook runs once all of them exist.
    EXPECT_EQ (manager.loadedWith, 13);
    EXPECT_EQ (manager.getParameterById (1)->getFormatter(), &manager);
    EXPECT_EQ (manager.getParameterById (1)->getDisplayText(), "[0.5]");
    EXPECT_EQ (manager.getParameterById (0)->getFormatter(), nullptr);

    // A root of another name does not announce the end of reading.
    const juce::String foreign = "<Other/>";
    ProductManager other (foreign.toRawUTF8(), (int)foreign.getNumBytesAsUTF8());
    other.loadDefinitions();
    EXPECT_EQ (other.loadedWith, -1);
}

TEST (ParameterDefinitions, TwoStateAndEnumDefaultsLeaveAPendingDeliveryOnlyWhenMoved)
{
    const auto xml = document (R"(
        <param index="0" name="Moved" type="state" value="On"/>
        <param index="1" name="Unmoved" type="state" value="Off"/>
        <param index="2" name="Routing" type="enum" enum="A;B;C" value="C"/>
    )");
    Definitions d (xml.toRawUTF8());
    // Checked without running the message loop, which would deliver the updates and clear the
    // flags. "On" and "C" move their parameters away from the starting position, while "Off" is
    // that position already and so triggers nothing.
    EXPECT_TRUE (d[0]->isUpdatePending());
    EXPECT_FALSE (d[1]->isUpdatePending());
    EXPECT_TRUE (d[2]->isUpdatePending());
}
