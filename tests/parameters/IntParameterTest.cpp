/*
 * Checks the integer parameters: plain ranges, item lists and note names, which share one clamped
 * int and differ in how text maps to it. Floats, positions, booleans and text are all reduced to
 * an int inside the bounds, and the tests fix the rounding and clamping on each route. Changing a
 * bound can itself move the value and notify, which is counted through a RecordingListener and its
 * CallLog. NoteNames is tested on its own first, then through NoteParameter. The closing test
 * sends values through position and text for every kind, so a change in one mapping direction must
 * be matched in the other.
 */
#include "RecordingListener.h"

#include "parameters/IntParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The widest possible bounds; their distance, 4294967295, does not fit in an int.
constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();
} // namespace

TEST (IntParameter, ConstructionClampsTheValue)
{
    EXPECT_EQ (IntParameter (1, "p", 0, 10, 15).getIntValue(), 10);
    EXPECT_EQ (IntParameter (1, "p", 0, 10, -5).getIntValue(), 0);
    EXPECT_EQ (IntParameter (1, "p", -3, 3, 2).getIntValue(), 2);
}

TEST (IntParameter, Writes)
{
    struct Case
    {
        const char* what;
        int min, max, start;
        std::function<void (IntParameter&)> write;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Plain values truncate toward zero, while positions round to the nearest step: 0.5 * 3 = 1.5
    // gives 2, 0.49 * 3 = 1.47 gives 1, and on -4..4 a position of 0.25 gives -4 + 2 = -2.
    // Booleans select the bounds, not 1 and 0. NaN goes to the minimum, here 2, whereas unreadable
    // text counts as the number 0, which in -100..100 is not the minimum. 1.0e20 must be clamped
    // before conversion, because converting an out-of-range float to int is undefined.
    const Case cases[] = {
        {"value truncates", 0, 10, 0, [] (IntParameter& p) { p.setValue (3.9f, true); }, 3},
        {"negative truncates toward zero", -10, 10, 0, [] (IntParameter& p) { p.setValue (-3.9f, true); },
         -3},
        {"value above", 0, 10, 0, [] (IntParameter& p) { p.setValue (1.0e20f, true); }, 10},
        {"value NaN", 2, 10, 5, [nan] (IntParameter& p) { p.setValue (nan, true); }, 2},
        {"normalised half rounds up", 0, 3, 0, [] (IntParameter& p) { p.setNormalisedValue (0.5f, true); },
         2},
        {"normalised 0.49", 0, 3, 0, [] (IntParameter& p) { p.setNormalisedValue (0.49f, true); }, 1},
        {"normalised above one", 0, 3, 0, [] (IntParameter& p) { p.setNormalisedValue (1.7f, true); }, 3},
        {"normalised NaN", 0, 3, 2, [nan] (IntParameter& p) { p.setNormalisedValue (nan, true); }, 0},
        {"normalised with offset", -4, 4, 0, [] (IntParameter& p) { p.setNormalisedValue (0.25f, true); },
         -2},
        {"int clamps", 0, 10, 0, [] (IntParameter& p) { p.setIntValue (99, true); }, 10},
        {"bool true", -2, 7, 0, [] (IntParameter& p) { p.setBoolValue (true, true); }, 7},
        {"bool false", -2, 7, 0, [] (IntParameter& p) { p.setBoolValue (false, true); }, -2},
        {"text", 0, 100, 0, [] (IntParameter& p) { p.setValueFromText ("  42abc", true); }, 42},
        {"text signed", -100, 100, 0, [] (IntParameter& p) { p.setValueFromText ("-17", true); }, -17},
        {"text unreadable", -100, 100, 5, [] (IntParameter& p) { p.setValueFromText ("x1", true); }, 0},
        {"text huge", 0, 100, 0, [] (IntParameter& p) { p.setValueFromText ("99999999999999999999", true); },
         100},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IntParameter p (1, "p", c.min, c.max, c.start);
        c.write (p);
        EXPECT_EQ (p.getIntValue(), c.expected);
    }
}

TEST (IntParameter, Reads)
{
    IntParameter p (1, "p", 0, 4, 0);
    EXPECT_FALSE (p.getBoolValue());
    p.setIntValue (3, false);
    EXPECT_TRUE (p.getBoolValue());
    EXPECT_EQ (p.getValue(), 3.0f);
    // 3 / 4 is exact in a float, so plain equality is enough.
    EXPECT_EQ (p.getNormalisedValue(), 0.75f);
    EXPECT_EQ (p.getText(), "3");
    EXPECT_TRUE (p.getVarValue().isInt());
    EXPECT_EQ ((int)p.getVarValue(), 3);

    IntParameter negative (2, "n", -20, 0, -12);
    EXPECT_EQ (negative.getText(), "-12");
}

TEST (IntParameter, FullIntRangeDoesNotOverflow)
{
    // The span has to be computed in a type wider than int. Zero lies 2147483648 steps above the
    // minimum, which is half the span to within float precision.
    IntParameter p (1, "p", intMin, intMax, 0);
    EXPECT_NEAR (p.getNormalisedValue(), 0.5f, 1e-6f);

    // The nearest float to the largest int is 2147483648, one too many for an int, so the top must
    // be reached without converting that float directly.
    p.setNormalisedValue (1.0f, false);
    EXPECT_EQ (p.getIntValue(), intMax);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);

    p.setNormalisedValue (0.0f, false);
    EXPECT_EQ (p.getIntValue(), intMin);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);

    p.setNormalisedValue (0.5f, false);
    // Floats around 2147483648 are 128 apart below it and 256 above, so the middle is held to
    // within 256 instead of to an exact integer.
    EXPECT_NEAR ((double)p.getIntValue(), 0.0, 256.0);

    p.setBoolValue (true, false);
    EXPECT_EQ (p.getIntValue(), intMax);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
}

TEST (IntParameter, EqualBoundsGiveNormalisedZero)
{
    IntParameter p (1, "p", 5, 5, 5);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    // Even the top position has only one value to land on.
    p.setNormalisedValue (1.0f, false);
    EXPECT_EQ (p.getIntValue(), 5);
}

TEST (IntParameter, BoundsMoveTheValueAndNotify)
{
    IntParameter p (1, "p", 0, 10, 8);
    CallLog log;
    RecordingListener listener (log, "L");
    p.addListener (&listener);

    p.setMaximum (-1); // below the minimum: ignored
    EXPECT_EQ (p.getMaximum(), 10);
    p.setMaximum (10); // unchanged: ignored
    EXPECT_EQ (log.size(), 0u);

    p.setMaximum (12); // value stays inside: no notification
    EXPECT_EQ (log.size(), 0u);
    // The new maximum is below the current 8, so the value is pulled down to 5 and listeners are
    // told once.
    p.setMaximum (5);
    EXPECT_EQ (p.getIntValue(), 5);
    EXPECT_EQ (log.size(), 1u);

    p.setMinimum (6); // above the maximum: ignored
    EXPECT_EQ (p.getMinimum(), 0);
    // The value 5 is still inside 2..5, so the log does not grow.
    p.setMinimum (2);
    EXPECT_EQ (log.size(), 1u);
    // This write is silent, so the second log entry can come only from the next call, which lifts
    // the value from 2 to 4.
    p.setIntValue (2, false);
    p.setMinimum (4);
    EXPECT_EQ (p.getIntValue(), 4);
    EXPECT_EQ (log.size(), 2u);
}

TEST (IntParameter, CloneKeepsRangeAndValue)
{
    IntParameter p (1, "p", -3, 9, 4);
    p.setUnit (" st");
    std::unique_ptr<Parameter> copy (p.clone (2, "q"));
    auto* clone = dynamic_cast<IntParameter*> (copy.get());
    ASSERT_NE (clone, nullptr);
    EXPECT_EQ (clone->getMinimum(), -3);
    EXPECT_EQ (clone->getMaximum(), 9);
    EXPECT_EQ (clone->getIntValue(), 4);
    EXPECT_EQ (clone->getUnit(), " st");
    EXPECT_EQ (clone->getId(), 2);
}

//==============================================================================
TEST (EnumParameter, ItemNamesSelectExactlyAndOtherTextIsNormalised)
{
    EnumParameter filter (1, "Filter Type", "Off;LP;BP;HP;BR", "HP");
    EXPECT_EQ (filter.getIntValue(), 3);
    EXPECT_EQ (filter.getText(), "HP");
    EXPECT_EQ (filter.getMinimum(), 0);
    EXPECT_EQ (filter.getMaximum(), 4);

    // An exact, case-sensitive item name selects that item. Other text is read as a position, not
    // as an index: "1" is the top and gives 4, "0.5" gives 2, and "0.3" * 4 = 1.2 rounds to 1.
    // "hp" is neither a name nor a number, so it reads as 0.
    const std::pair<const char*, int> texts[] = {{"BR", 4},  {"hp", 0}, {"0.5", 2},  {"1", 4}, {"Off", 0},
                                                 {"0.3", 1}, {"LP", 1}, {"junk", 0}, {"", 0}};
    for (auto [text, position] : texts)
    {
        filter.setValueFromText (text, false);
        EXPECT_EQ (filter.getIntValue(), position) << text;
    }

    // The initial value follows the same rule, so "1" picks the last of the four items.
    EnumParameter quality (2, "Processing Quality", "Draft;Normal;High;Ultra", "1");
    EXPECT_EQ (quality.getText(), "Ultra");
}

TEST (EnumParameter, ItemsSplitExactlyAtSemicolons)
{
    // Nothing is trimmed or quoted: a leading blank belongs to the item, quote marks do not
    // protect a semicolon, and adjacent or trailing semicolons produce empty items. Dropping those
    // would shift the index of later items.
    const std::pair<const char*, juce::StringArray> lists[] = {
        {"", {}},
        {"A", {"A"}},
        {"A;;B", {"A", "", "B"}},
        {"A;", {"A", ""}},
        {"TANH; Mixed TANH/Clip", {"TANH", " Mixed TANH/Clip"}},
        {"\"a;b\"", {"\"a", "b\""}},
    };
    for (const auto& [text, items] : lists)
        EXPECT_EQ (EnumParameter::splitItems (text), items) << text;

    EnumParameter distortion (1, "Distortion Function", "TANH;ATAN; Mixed TANH/Clip", " Mixed TANH/Clip");
    EXPECT_EQ (distortion.getIntValue(), 2);
    EXPECT_EQ (distortion.getText(), " Mixed TANH/Clip");
    distortion.setValueFromText ("Mixed TANH/Clip", false); // without the blank: not an item
    EXPECT_EQ (distortion.getIntValue(), 0);
}

TEST (EnumParameter, OneItemHasNormalisedZero)
{
    // A single item makes the range 0..0, the equal-bounds case again, so the position is 0.
    EnumParameter single (1, "One", "Only", "Only");
    EXPECT_EQ (single.getMaximum(), 0);
    EXPECT_EQ (single.getNormalisedValue(), 0.0f);
    EXPECT_EQ (single.getText(), "Only");
}

TEST (EnumParameter, ConstructionLeavesOnlyAPendingDelivery)
{
    // Choosing "c" moves the index away from 0 during construction and leaves an asynchronous
    // update waiting. "a" is index 0 already, so nothing is scheduled.
    EnumParameter moved (1, "e", "a;b;c", "c");
    EXPECT_TRUE (moved.isUpdatePending());
    EnumParameter unmoved (2, "e", "a;b;c", "a");
    EXPECT_FALSE (unmoved.isUpdatePending());
}

TEST (EnumParameter, CloneKeepsItems)
{
    EnumParameter quality (1, "Processing Quality", "Draft;Normal;High;Ultra", "High");
    std::unique_ptr<Parameter> copy (quality.clone (100009, "Real-time Processing Quality"));
    auto* clone = dynamic_cast<EnumParameter*> (copy.get());
    ASSERT_NE (clone, nullptr);
    EXPECT_EQ (clone->getId(), 100009);
    EXPECT_EQ (clone->getName(), "Real-time Processing Quality");
    EXPECT_EQ (clone->getText(), "High");
    EXPECT_EQ (clone->getItemsText(), "Draft;Normal;High;Ultra");
    // Writing the copy must not reach the source, which still reads "High" below.
    clone->setValueFromText ("Draft", false);
    EXPECT_EQ (clone->getIntValue(), 0);
    EXPECT_EQ (quality.getText(), "High");
}

//==============================================================================
TEST (NoteNames, NumbersToNames)
{
    // A name is a letter, then '#' or '-', then the octave. Octave 10 is written H to keep it to
    // one character: 127 = 10 * 12 + 7 gives G-H. Numbers outside 0..127 have no name.
    const std::pair<int, const char*> notes[] = {{0, "C-0"},   {1, "C#0"},   {11, "B-0"}, {60, "C-5"},
                                                 {61, "C#5"},  {64, "E-5"},  {66, "F#5"}, {119, "B-9"},
                                                 {120, "C-H"}, {127, "G-H"}, {128, ""},   {-1, ""}};
    for (auto [note, name] : notes)
        EXPECT_EQ (NoteNames::toText (note), name) << note;
}

TEST (NoteNames, NamesToNumbers)
{
    // A sharp on E or B is accepted but adds nothing: E#4 is 4 * 12 + 4 = 52, the same as E-4.
    // Names above the top note are cut to it, as with G#H, which would be 128. Lower case, a
    // two-digit octave or an unknown letter or separator gives -1.
    const std::pair<const char*, int> names[] = {
        {"C#5", 61},  {"C-5", 60},  {"c-5", -1}, {"C-10", -1}, {"E#4", 52}, {"B#0", 11}, {"G#H", 127},
        {"A-H", 127}, {"C-H", 120}, {"C+5", -1}, {"H-5", -1},  {"C-X", -1}, {"", -1}};
    for (auto [name, note] : names)
        EXPECT_EQ (NoteNames::fromText (name), note) << name;

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (NoteNames::fromText (NoteNames::toText (note)), note);
}

TEST (NoteNames, ClassesOfPitch)
{
    // Over two octaves, so that pitch class 0 is checked at the octave's start too.
    const bool naturals[] = {true, false, true, false, true, true, false, true, false, true, false, true};
    // A sharp shares the letter of the natural below it, so twelve pitch classes fold into seven
    // indices.
    const int letterIndex[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    const char* letters[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    for (int note = 0; note < 24; ++note)
    {
        const int pc = note % 12;
        EXPECT_EQ (NoteNames::isNatural (note), naturals[pc]) << note;
        EXPECT_EQ (NoteNames::isSharp (note), !naturals[pc]) << note;
        EXPECT_EQ (NoteNames::getLetterIndex (note), letterIndex[pc]) << note;
        EXPECT_EQ (NoteNames::getLetter (note), letters[pc]) << note;
    }

    // Negative notes are neither natural nor sharp. In C++ -12 % 12 is 0 and -1 % 12 is -1, so the
    // remainder alone cannot decide this.
    EXPECT_FALSE (NoteNames::isNatural (-1));
    EXPECT_FALSE (NoteNames::isSharp (-1));
    EXPECT_FALSE (NoteNames::isSharp (-12));
    EXPECT_EQ (NoteNames::getLetter (-1), "");
    // An invalid note gives index 0, the same as C, so the index cannot be used to detect one.
    EXPECT_EQ (NoteNames::getLetterIndex (-3), 0);
    EXPECT_EQ (NoteNames::getOctave (127), 10);
    EXPECT_EQ (NoteNames::getOctaveText (127), "H");
    // 132 / 12 = 11 is past the last octave with a text.
    EXPECT_EQ (NoteNames::getOctaveText (132), "");
    EXPECT_EQ (NoteNames::getOctaveText (-13), "");
}

TEST (NoteParameter, TextBothWays)
{
    NoteParameter p (1, "Root", "C-5");
    EXPECT_EQ (p.getIntValue(), 60);
    EXPECT_EQ (p.getText(), "C-5");
    EXPECT_EQ (p.getMaximum(), 127);

    // Anything that is not a valid note name is read as a position: "1" gives 127, and 0.5 * 127 =
    // 63.5 rounds up to 64. "c-5" is neither, so it ends at 0.
    const std::pair<const char*, int> texts[] = {{"A-4", 57}, {"1", 127}, {"0.5", 64}, {"c-5", 0}};
    for (auto [text, note] : texts)
    {
        p.setValueFromText (text, false);
        EXPECT_EQ (p.getIntValue(), note) << text;
    }

    EXPECT_EQ (NoteParameter (2, "n", "nonsense").getIntValue(), 0);
    std::unique_ptr<Parameter> copy (p.clone (3, "copy"));
    EXPECT_NE (dynamic_cast<NoteParameter*> (copy.get()), nullptr);
    // The last text in the loop left the source at note 0, so the copy reads C-0 and not the
    // initial C-5.
    EXPECT_EQ (copy->getText(), "C-0");
}

TEST (IntegerKinds, NormalisedRoundTripsAtTheEndsAndInside)
{
    struct Kind
    {
        const char* name;
        std::function<IntParameter*()> make;
        std::vector<int> values;
    };
    // The full int range lists only its ends, because a float position has too few digits to tell
    // all the values between them apart.
    const Kind kinds[] = {
        {"0..3", [] { return new IntParameter (1, "i", 0, 3, 0); }, {0, 1, 2, 3}},
        {"-4..4", [] { return new IntParameter (1, "i", -4, 4, 0); }, {-4, -1, 0, 3, 4}},
        {"0..1000", [] { return new IntParameter (1, "i", 0, 1000, 0); }, {0, 1, 499, 500, 999, 1000}},
        {"full int", [] { return new IntParameter (1, "i", intMin, intMax, 0); }, {intMin, intMax}},
        {"enum", [] { return new EnumParameter (1, "e", "Off;LP;BP;HP;BR", "Off"); }, {0, 1, 2, 3, 4}},
        {"note", [] { return new NoteParameter (1, "n", "C-0"); }, {0, 1, 60, 126, 127}},
    };

    for (const auto& kind : kinds)
    {
        // One object produces the position or text and a separate one consumes it, so no state can
        // leak between them.
        std::unique_ptr<IntParameter> source (kind.make()), target (kind.make());
        for (int v : kind.values)
        {
            source->setIntValue (v, false);
            const float n = source->getNormalisedValue();
            EXPECT_GE (n, 0.0f);
            EXPECT_LE (n, 1.0f);
            // Moves the target to a bound other than v first; otherwise a write that did nothing
            // could pass.
            target->setIntValue (v == source->getMinimum() ? source->getMaximum() : source->getMinimum(),
                                 false);
            // Rounding to the nearest step absorbs the float error in a position such as 499 /
            // 1000, which truncation could turn into 498.
            target->setNormalisedValue (n, false);
            EXPECT_EQ (target->getIntValue(), v) << kind.name;

            // and through the text that presets store
            target->setIntValue (v == source->getMinimum() ? source->getMaximum() : source->getMinimum(),
                                 false);
            // Item and note kinds must write names here, since a bare index such as "1" would be
            // read back as the top position.
            target->setValueFromText (source->getText(), false);
            EXPECT_EQ (target->getIntValue(), v) << kind.name << " '" << source->getText() << "'";
        }
    }
}
