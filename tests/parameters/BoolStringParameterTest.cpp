/*
 * Checks the on/off parameter kinds and the text parameter through the interface they share:
 * values go in as text, float, normalised float, integer, bool or from another parameter, and are
 * read back in the other forms. The on/off kinds reduce each write to one of two states and differ
 * in the words they write, while the text parameter stores the text and works numbers out of it on
 * reading. Further tests cover cloning and when listeners are told of a change.
 */
#include "support/MessageLoop.h"
#include "RecordingListener.h"

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <limits>
#include <memory>

namespace
{
struct TextCase
{
    const char* text;
    bool expected;
};

// Builds a fresh parameter for each text and start state, so one case cannot influence the next.
// The kind argument only names the class in failure messages.
template <typename Kind> void checkTexts (const char* kind, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
    {
        // From both states, so that a text that leaves the state alone cannot pass.
        for (bool start : {false, true})
        {
            Kind p (1, "p", start ? "1" : "0");
            // Asserted, because the check after the write means nothing if construction already
            // gave the wrong state.
            ASSERT_EQ (p.getBoolValue(), start);
            p.setValueFromText (c.text, false);
            EXPECT_EQ (p.getBoolValue(), c.expected) << kind << " '" << c.text << "' from " << start;
        }
    }
}
} // namespace

TEST (BoolKinds, TextsRead)
{
    // Words count in lower case only here, and numbers are true from 0.5 up, so "0.5" is true and
    // "0.49" false. An unknown text such as "Yes" sets the state to false instead of leaving it as
    // it was.
    checkTexts<BoolParameter> ("bool", {{"true", true},
                                        {"1", true},
                                        {"on", true},
                                        {"yes", true},
                                        {"false", false},
                                        {"0", false},
                                        {"off", false},
                                        {"no", false},
                                        {"Yes", false},
                                        {"0.5", true},
                                        {"0.49", false},
                                        {"0.7", true},
                                        {"On", false},
                                        {"TRUE", false},
                                        {"", false}});
    checkTexts<LogicParameter> (
        "logic", {{"1", true}, {"0", false}, {"true", true}, {"off", false}, {"0.9", true}, {"x", false}});
    // This kind takes "On", "ON" and "on" alike, where the plain one above reads "On" as false.
    checkTexts<StateParameter> ("state", {{"On", true},
                                          {"ON", true},
                                          {"on", true},
                                          {"Off", false},
                                          {"OFF", false},
                                          {"yes", true},
                                          {"no", false},
                                          {"0.6", true}});
    checkTexts<AnswerParameter> (
        "answer", {{"yes", true}, {"no", false}, {"Yes", false}, {"1", true}, {"off", false}, {"0.5", true}});
}

TEST (BoolKinds, TextsWritten)
{
    // Each entry holds a parameter that starts off, then the text it shows when on and the text it
    // shows when off.
    const std::tuple<std::unique_ptr<Parameter>, const char*, const char*> kinds[] = {
        {std::make_unique<BoolParameter> (1, "b", false), "true", "false"},
        {std::make_unique<LogicParameter> (2, "l", "0"), "1", "0"},
        {std::make_unique<StateParameter> (3, "s", "Off"), "On", "Off"},
        {std::make_unique<AnswerParameter> (4, "a", "no"), "yes", "no"},
    };
    for (const auto& [p, onText, offText] : kinds)
    {
        EXPECT_EQ (p->getText(), offText);
        p->setBoolValue (true, false);
        EXPECT_EQ (p->getText(), onText);

        // The text a kind writes is the text it reads back.
        std::unique_ptr<Parameter> copy (p->clone (9, "copy"));
        // The clone starts on like its source, so it is switched off first; otherwise the text
        // read next could do nothing and still pass.
        copy->setBoolValue (false, false);
        copy->setValueFromText (p->getText(), false);
        EXPECT_TRUE (copy->getBoolValue()) << onText;
        EXPECT_EQ (copy->getText(), onText);
    }
}

TEST (BoolKinds, NumericWritesAndReads)
{
    BoolParameter p (1, "b", false);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The writes run in this order on one parameter and the expected states alternate, so each
    // write has to change the state. setValue and setIntValue take a non-zero number as true, even
    // -3, while setNormalisedValue switches at 0.5: 0.49 is false. NaN gives false in both float
    // forms.
    const std::pair<std::function<void()>, bool> writes[] = {
        {[&] { p.setValue (0.2f, false); }, true},
        {[&] { p.setValue (0.0f, false); }, false},
        {[&] { p.setValue (-3.0f, false); }, true},
        {[&] { p.setValue (nan, false); }, false},
        {[&] { p.setNormalisedValue (0.5f, false); }, true},
        {[&] { p.setNormalisedValue (0.49f, false); }, false},
        {[&] { p.setNormalisedValue (7.0f, false); }, true},
        {[&] { p.setNormalisedValue (nan, false); }, false},
        {[&] { p.setIntValue (-1, false); }, true},
        {[&] { p.setIntValue (0, false); }, false},
    };
    for (const auto& [write, expected] : writes)
    {
        write();
        EXPECT_EQ (p.getBoolValue(), expected);
        EXPECT_EQ (p.getValue(), expected ? 1.0f : 0.0f);
        EXPECT_EQ (p.getNormalisedValue(), expected ? 1.0f : 0.0f);
        EXPECT_EQ (p.getIntValue(), expected ? 1 : 0);
    }
    EXPECT_TRUE (p.getVarValue().isBool());

    // 0.5 gives true under either rule, as it is non-zero and also sits on the normalised
    // threshold.
    FloatParameter half (2, "f", 0.0f, 1.0f, 0.5f);
    p.setValueFrom (half, false);
    EXPECT_TRUE (p.getBoolValue());
}

TEST (BoolKinds, ALiteralIsAValueTextNotAPointer)
{
    // C++ prefers turning a string literal into bool over building a juce::String from it, and a
    // non-null pointer is true. Without a constructor that takes the literal as text, "false"
    // would switch the parameter on.
    EXPECT_FALSE (BoolParameter (1, "b", "false").getBoolValue());
    EXPECT_FALSE (BoolParameter (1, "b", "0").getBoolValue());
    EXPECT_TRUE (BoolParameter (1, "b", "yes").getBoolValue());
    EXPECT_TRUE (BoolParameter (1, "b", true).getBoolValue());
}

TEST (BoolKinds, ConstructionFromTextLeavesOnlyAPendingDelivery)
{
    CallLog log;
    RecordingListener listener (log, "L");
    // Construction as "On" queues an update at once, before a listener can be registered, so the
    // listener added below still catches it.
    StateParameter limiter (1, "Limiter", "On");
    EXPECT_TRUE (limiter.isUpdatePending());
    limiter.addAsyncListener (&listener);
    limiter.handleUpdateNowIfNeeded();
    EXPECT_EQ (log.size(), 1u); // an async listener registered in time hears the initial value

    // Built as "Off", the parameter has no change to announce, so nothing is queued.
    StateParameter off (2, "Limiter", "Off");
    EXPECT_FALSE (off.isUpdatePending());
    EXPECT_EQ (off.getText(), "Off");
}

TEST (BoolKinds, ClonesKeepKindAndState)
{
    StateParameter s (1, "s", "On");
    // clone returns a plain pointer that the caller owns. The cast shows that the copy keeps its
    // class, which decides the words it writes, and not only its state.
    std::unique_ptr<Parameter> copy (s.clone (2, "t"));
    EXPECT_NE (dynamic_cast<StateParameter*> (copy.get()), nullptr);
    EXPECT_EQ (copy->getText(), "On");
    LogicParameter l (3, "l", "1");
    std::unique_ptr<Parameter> logic (l.clone (4, "m"));
    EXPECT_NE (dynamic_cast<LogicParameter*> (logic.get()), nullptr);
    AnswerParameter a (5, "a", "yes");
    std::unique_ptr<Parameter> answer (a.clone (6, "b"));
    EXPECT_NE (dynamic_cast<AnswerParameter*> (answer.get()), nullptr);
    EXPECT_EQ (answer->getText(), "yes");
}

//==============================================================================
TEST (StringParameter, WritesFormTexts)
{
    StringParameter p (1, "Preset Name", "---");
    EXPECT_EQ (p.getText(), "---");

    // The writes run in order on one parameter. NaN is ignored, so its entry expects the text left
    // by the entry before it. Blanks around a text are kept, and a write from another parameter
    // takes over that parameter's text.
    const std::pair<std::function<void()>, const char*> writes[] = {
        {[&] { p.setValue (0.5f, false); }, "0.5"},
        {[&] { p.setValue (1500000.0f, false); }, "1.5e+06"},
        {[&] { p.setNormalisedValue (2.5f, false); }, "2.5"}, // not clamped
        {[&] { p.setIntValue (-42, false); }, "-42"},
        {[&] { p.setBoolValue (true, false); }, "true"},
        {[&] { p.setBoolValue (false, false); }, "false"},
        {[&] { p.setValueFromText ("  Big Lead ", false); }, "  Big Lead "},
        {[&] { p.setValue (std::numeric_limits<float>::quiet_NaN(), false); }, "  Big Lead "},
        {[&] { p.setValueFrom (StateParameter (2, "s", "On"), false); }, "On"},
    };
    for (const auto& [write, expected] : writes)
    {
        write();
        EXPECT_EQ (p.getText(), expected);
        EXPECT_EQ (p.getVarValue().toString(), expected);
    }
}

TEST (StringParameter, ReadsNumbersFromTheText)
{
    // The columns are the text, its float, its integer and its normalised value. Reading stops at
    // the first character that does not fit, so "12abc" is 12. The integer reader does not know
    // exponents, so "5e-05" gives 5 there but 0.00005 as a float. The normalised value is clamped
    // to 0..1: -3.5 gives 0 and 12 gives 1.
    const std::tuple<const char*, float, int, float> cases[] = {
        {"12abc", 12.0f, 12, 1.0f}, {"abc", 0.0f, 0, 0.0f},       {"  0.25", 0.25f, 0, 0.25f},
        {"-3.5", -3.5f, -3, 0.0f},  {"5e-05", 5e-05f, 5, 5e-05f}, {"", 0.0f, 0, 0.0f},
    };
    for (auto [text, value, integer, normalised] : cases)
    {
        StringParameter p (1, "s", text);
        EXPECT_FLOAT_EQ (p.getValue(), value) << text;
        EXPECT_EQ (p.getIntValue(), integer) << text;
        EXPECT_FLOAT_EQ (p.getNormalisedValue(), normalised) << text;
    }
}

TEST (StringParameter, BooleanTextsReadBackAsWritten)
{
    StringParameter p (1, "s", "");
    // The state is stored as the word "true" or "false", so reading it back has to understand
    // words as well as the numbers tried below.
    p.setBoolValue (true, false);
    EXPECT_TRUE (p.getBoolValue());
    p.setBoolValue (false, false);
    EXPECT_FALSE (p.getBoolValue());
    p.setValueFromText ("3", false);
    EXPECT_TRUE (p.getBoolValue());
    p.setValueFromText ("0", false);
    EXPECT_FALSE (p.getBoolValue());
}

namespace
{
// Reads the parameter from inside its callback: only possible once the write lock is gone.
class ReadingListener : public Parameter::Listener
{
public:
    void parameterValueChanged (Parameter* p) override { seen.add (p->getText()); }
    // Holds the text as it was at each call, not at each write, which matters for a listener that
    // is called later.
    juce::StringArray seen;
};
} // namespace

TEST (StringParameter, ListenerHearsEachRealChangeAndMayReadTheText)
{
    StringParameter p (100000, "Preset Name", "---");
    ReadingListener sync, async;
    p.addListener (&sync);
    p.addAsyncListener (&async);

    p.setValueFromText ("Init", true);
    p.setValueFromText ("Init", true);
    p.setValueFromText ("init", true); // exact comparison: a change
    // The repeated "Init" changes nothing and is not announced, so three writes give two direct
    // calls.
    EXPECT_EQ (sync.seen, juce::StringArray ({"Init", "init"}));

    // Both changes were waiting for the message loop and arrive as one call, which sees only the
    // latest text.
    runMessageLoop();
    EXPECT_EQ (async.seen, juce::StringArray ({"init"}));
}

TEST (StringParameter, CloneKeepsTheText)
{
    StringParameter p (1, "s", "hello");
    std::unique_ptr<Parameter> copy (p.clone (2, "t"));
    EXPECT_EQ (copy->getText(), "hello");
    EXPECT_NE (dynamic_cast<StringParameter*> (copy.get()), nullptr);
}
