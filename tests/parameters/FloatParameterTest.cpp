/*
 * Checks that FloatParameter keeps a plain value and a normalised position in step whichever
 * setter writes them, and that its subclasses do the same along curves instead of a straight line.
 * A test writes a parameter by one route, such as text or position, and reads it back by another,
 * so a disagreement between the two forms shows. The setters' last argument asks for notification,
 * and a RecordingListener turns notifications into CallLog entries that can be counted. The
 * FloatCurves tests draw on one table of known points for both directions of the mapping.
 * Out-of-range, NaN, infinite and unreadable input must still end inside the bounds.
 */
#include "RecordingListener.h"

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using CommonFloatParameters::AttDec1To500;
using CommonFloatParameters::Freq2To22kHz;
using CommonFloatParameters::OutputVolume;

namespace
{
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST (FloatParameter, ReversedBoundsAreAcceptedAndTheValueClamped)
{
    // The bounds arrive as 1 then 0 and are stored in ascending order, so a reversed definition
    // still has a usable range.
    FloatParameter p (1, "p", 1.0f, 0.0f, 0.5f);
    EXPECT_EQ (p.getMinimum(), 0.0f);
    EXPECT_EQ (p.getMaximum(), 1.0f);

    FloatParameter high (2, "high", 0.0f, 1.0f, 1.5f);
    EXPECT_EQ (high.getValue(), 1.0f);
    EXPECT_EQ (high.getNormalisedValue(), 1.0f);

    // 5 lies 15 above the lower bound in a span of 20, which gives 0.75.
    FloatParameter wide (3, "wide", -10.0f, 10.0f, 5.0f);
    EXPECT_FLOAT_EQ (wide.getNormalisedValue(), 0.75f);
}

TEST (FloatParameter, SettersClampAndKeepNormalisedInStep)
{
    struct Case
    {
        const char* what;
        std::function<void (FloatParameter&)> write;
        float value, normalised;
    };
    // Every row starts from 0.5 and no row expects 0.5, so a setter that ignored its input would
    // fail. Infinity is treated like NaN and goes to the lower bound, whatever its sign. Text is
    // different: "1e39" overflows a float and "1e400" a double, yet both go to the end on their
    // own side. Text with no leading number reads as 0, and trailing characters after a number are
    // dropped.
    const Case cases[] = {
        {"value above", [] (FloatParameter& p) { p.setValue (1.5f, true); }, 1.0f, 1.0f},
        {"value below", [] (FloatParameter& p) { p.setValue (-0.2f, true); }, 0.0f, 0.0f},
        {"normalised", [] (FloatParameter& p) { p.setNormalisedValue (0.25f, true); }, 0.25f, 0.25f},
        {"normalised above", [] (FloatParameter& p) { p.setNormalisedValue (3.0f, true); }, 1.0f, 1.0f},
        {"int", [] (FloatParameter& p) { p.setIntValue (1, true); }, 1.0f, 1.0f},
        {"bool true", [] (FloatParameter& p) { p.setBoolValue (true, true); }, 1.0f, 1.0f},
        {"bool false", [] (FloatParameter& p) { p.setBoolValue (false, true); }, 0.0f, 0.0f},
        {"text", [] (FloatParameter& p) { p.setValueFromText ("  0.75xyz", true); }, 0.75f, 0.75f},
        {"text exponent", [] (FloatParameter& p) { p.setValueFromText ("5e-05", true); }, 5e-05f, 5e-05f},
        {"unreadable text", [] (FloatParameter& p) { p.setValueFromText ("abc", true); }, 0.0f, 0.0f},
        {"text beyond the float range", [] (FloatParameter& p) { p.setValueFromText ("1e39", true); }, 1.0f,
         1.0f},
        {"text beyond any double", [] (FloatParameter& p) { p.setValueFromText ("1e400", true); }, 1.0f,
         1.0f},
        {"negative text beyond the float range",
         [] (FloatParameter& p) { p.setValueFromText ("-1e39", true); }, 0.0f, 0.0f},
        {"NaN value", [] (FloatParameter& p) { p.setValue (qnan, true); }, 0.0f, 0.0f},
        {"infinite value", [] (FloatParameter& p) { p.setValue (inf, true); }, 0.0f, 0.0f},
        {"NaN normalised", [] (FloatParameter& p) { p.setNormalisedValue (qnan, true); }, 0.0f, 0.0f},
        {"infinite normalised", [] (FloatParameter& p) { p.setNormalisedValue (-inf, true); }, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh parameter for each row keeps one write from hiding the failure of the next.
        FloatParameter p (1, "p", 0.0f, 1.0f, 0.5f);
        c.write (p);
        EXPECT_FLOAT_EQ (p.getValue(), c.value);
        EXPECT_FLOAT_EQ (p.getNormalisedValue(), c.normalised);
        EXPECT_FALSE (std::isnan (p.getValue()));
    }
}

TEST (ParameterTexts, NumbersBeyondTheFloatRangeGiveTheNearestEnd)
{
    struct Case
    {
        const char* what;
        std::function<Parameter*()> make;
    };

    // The kinds cover a linear range, a curve, an item list, note names and a switch, because each
    // can turn text into a value in its own way.
    const Case cases[] = {
        {"float", [] { return new FloatParameter (1, "p", -2.0f, 3.0f, 0.5f); }},
        {"output volume", [] { return new OutputVolume (1, "p", -320.0f, 12.0f, 0.0f); }},
        {"enumeration", [] { return new EnumParameter (1, "p", "Off;LP;BP;HP", "LP"); }},
        {"note", [] { return new NoteParameter (1, "p", "C3"); }},
        {"switch", [] { return new BoolParameter (1, "p", false); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both objects come from the same factory. The second is driven to its end by position, so
        // the expected value comes from the kind's own mapping and the table needs no bounds.
        std::unique_ptr<Parameter> p (c.make()), end (c.make());

        p->setValueFromText ("1e39", false);
        end->setNormalisedValue (1.0f, false);
        EXPECT_EQ (p->getValue(), end->getValue()) << "the top end";

        // The parameter still sits at its top end here, so this write has to travel the whole
        // range.
        p->setValueFromText ("-1e39", false);
        end->setNormalisedValue (0.0f, false);
        EXPECT_EQ (p->getValue(), end->getValue()) << "the bottom end";
    }
}

TEST (FloatParameter, ReadsAsIntBoolTextAndVariant)
{
    // Conversion to int truncates toward zero: -7.9 gives -7, where rounding down would give -8.
    FloatParameter p (1, "p", -100.0f, 2.0e6f, -7.9f);
    EXPECT_EQ (p.getIntValue(), -7);
    // The variant holds the stored float widened to double, which is not the same number as the
    // double literal -7.9. The cast on the expected side makes the comparison exact.
    EXPECT_EQ ((double)p.getVarValue(), (double)-7.9f);
    EXPECT_TRUE (p.getVarValue().isDouble());

    // The switch point is 0.5 inclusive: 0.4999 reads as false and 0.5 as true.
    FloatParameter unit (2, "u", 0.0f, 1.0f, 0.4999f);
    EXPECT_FALSE (unit.getBoolValue());
    unit.setValue (0.5f, false);
    EXPECT_TRUE (unit.getBoolValue());

    // The expected texts carry no trailing zeros and change to exponent form for very large or
    // small numbers: 20000 stays plain while 1500000 becomes 1.5e+06.
    const std::pair<float, const char*> texts[] = {
        {0.8f, "0.8"},           {0.3f, "0.3"},     {1.0f, "1"},      {20000.0f, "20000"},
        {1500000.0f, "1.5e+06"}, {5e-05f, "5e-05"}, {-12.5f, "-12.5"}};
    for (auto [value, text] : texts)
    {
        p.setValue (value, false);
        EXPECT_EQ (p.getText(), text);
        // What is written reads back as the same value.
        FloatParameter other (3, "o", -100.0f, 2.0e6f, 0.0f);
        // The second parameter starts at 0, which is none of the listed values, so the text alone
        // must carry the value across.
        other.setValueFromText (p.getText(), false);
        EXPECT_FLOAT_EQ (other.getValue(), value) << text;
    }
}

TEST (FloatParameter, NormalisedWriteThatMapsToTheCurrentValueLeavesBothAlone)
{
    FloatParameter p (1, "p", 0.0f, 1.0f, 0.25f);
    CallLog log;
    RecordingListener listener (log, "L");
    p.addListener (&listener);

    // Position 0.25 maps to the value already held, so neither write counts as a change and the
    // listener hears nothing.
    p.setNormalisedValue (0.25f, true);
    p.setNormalisedValue (0.25f, true);
    EXPECT_EQ (log.size(), 0u);

    // The first write moves the value and is logged once; the repeat finds it already there.
    p.setNormalisedValue (0.5f, true);
    p.setNormalisedValue (0.5f, true);
    EXPECT_EQ (log.size(), 1u);
}

TEST (FloatParameter, EqualBoundsGiveNormalisedZero)
{
    // With a span of zero, (value - minimum) / span would be 0 / 0. The position is defined as 0
    // instead, and writes of either form leave the value at 3.
    FloatParameter p (1, "p", 3.0f, 3.0f, 3.0f);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    p.setValue (7.0f, false);
    EXPECT_EQ (p.getValue(), 3.0f);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    p.setNormalisedValue (0.7f, false);
    EXPECT_EQ (p.getValue(), 3.0f);
}

TEST (FloatParameter, ClampHelpersSendNaNToTheLowerEnd)
{
    // Comparisons with NaN are false, so a clamp made of plain comparisons can let it through.
    // Both helpers must send it to the lower end, which for clampRange is this parameter's own
    // minimum, -5, and not 0.
    EXPECT_EQ (FloatParameter::clamp01 (qnan), 0.0f);
    EXPECT_EQ (FloatParameter::clamp01 (-1.0f), 0.0f);
    EXPECT_EQ (FloatParameter::clamp01 (2.0f), 1.0f);
    EXPECT_EQ (FloatParameter::clamp01 (0.3f), 0.3f);

    FloatParameter p (1, "p", -5.0f, 5.0f, 0.0f);
    EXPECT_EQ (p.clampRange (qnan), -5.0f);
    EXPECT_EQ (p.clampRange (9.0f), 5.0f);
    EXPECT_EQ (p.clampRange (-9.0f), -5.0f);
}

TEST (FloatParameter, CloneCopiesEverythingButIdentityAndListeners)
{
    FloatParameter p (1, "p", -2.0f, 4.0f, 1.0f);
    p.setUnit (" dB");
    p.setAutomatable (true);
    p.setAffectsLatency (true);
    p.setDisplayFormat (5);
    CallLog log;
    RecordingListener listener (log, "L");
    p.addListener (&listener);

    // The caller owns what clone returns. Its id and name come from the arguments, the rest from
    // the source.
    std::unique_ptr<Parameter> copy (p.clone (7, "copy"));
    auto* f = dynamic_cast<FloatParameter*> (copy.get());
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getId(), 7);
    EXPECT_EQ (f->getName(), "copy");
    EXPECT_EQ (f->getMinimum(), -2.0f);
    EXPECT_EQ (f->getMaximum(), 4.0f);
    EXPECT_EQ (f->getValue(), 1.0f);
    EXPECT_EQ (f->getNormalisedValue(), p.getNormalisedValue());
    EXPECT_EQ (f->getUnit(), " dB");
    EXPECT_TRUE (f->isAutomatable());
    EXPECT_FALSE (f->isMetaParameter());
    EXPECT_TRUE (f->affectsLatency());
    EXPECT_EQ (f->getDisplayFormat(), 5);

    // Notification is requested on the copy, but the listener was added to the source only, so the
    // log must stay empty.
    f->setValue (3.0f, true);
    EXPECT_EQ (log.size(), 0u);
}

//==============================================================================
namespace
{
struct CurveCase
{
    const char* name;
    // Builds a new parameter with the given starting value; the caller takes ownership.
    std::function<FloatParameter*(float value)> make;
    float minimum, maximum;
    // (normalised, plain) points on the curve
    std::vector<std::pair<float, float>> points;
    // Allowed error in plain units, before the tests widen it for values above 1000 in magnitude.
    float tolerance;
};

std::vector<CurveCase> curves()
{
    // The middle points tell the curves from a straight line. OutputVolume gains 12.0412, which is
    // 40 * log10 (2), each time the position doubles from 0.25 to 0.5 to 1. AttDec1To500 gives 20
    // at the middle, where a linear range would give 250.5.
    return {
        {"linear",
         [] (float v) { return new FloatParameter (1, "c", -10.0f, 30.0f, v); },
         -10.0f,
         30.0f,
         {{0.0f, -10.0f}, {0.25f, 0.0f}, {1.0f, 30.0f}},
         1e-5f},
        {"OutputVolume",
         [] (float v) { return new OutputVolume (1, "c", -320.0f, 12.0412f, v); },
         -320.0f,
         12.0412f,
         {{0.0f, -320.0f}, {0.5f, 0.0f}, {0.25f, -12.0412f}, {1.0f, 12.0412f}},
         1e-3f},
        {"AttDec1To500",
         [] (float v) { return new AttDec1To500 (1, "c", 1.0f, 500.0f, v); },
         1.0f,
         500.0f,
         {{0.0f, 1.0f}, {0.5f, 20.0f}, {1.0f, 500.0f}},
         1e-3f},
        {"Freq2To22kHz",
         [] (float v) { return new Freq2To22kHz (1, "c", 2.0f, 22000.0f, v); },
         2.0f,
         22000.0f,
         {{0.0f, 2.0f}, {0.5f, 2000.0f}, {1.0f, 22000.0f}},
         0.5f},
    };
}
} // namespace

TEST (FloatCurves, EndsAndMiddleMapBothWays)
{
    for (const auto& c : curves())
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<FloatParameter> p (c.make (c.minimum));
        for (auto [n, v] : c.points)
        {
            // The tolerance grows with the value: 22000 multiplies 0.5 by 22 and allows 11, while
            // values up to 1000 keep the table's figure.
            EXPECT_NEAR (p->fromNormalised (n), v, c.tolerance * juce::jmax (1.0f, std::abs (v) * 1e-3f))
                << n;
            EXPECT_NEAR (p->toNormalised (v), n, 1e-4f) << v;

            p->setNormalisedValue (n, false);
            EXPECT_NEAR (p->getValue(), v, c.tolerance * juce::jmax (1.0f, std::abs (v) * 1e-3f));
            EXPECT_NEAR (p->getNormalisedValue(), n, 1e-4f);

            p->setValue (v, false);
            EXPECT_NEAR (p->getNormalisedValue(), n, 1e-4f);
        }
    }
}

TEST (FloatCurves, RoundTripsInside)
{
    for (const auto& c : curves())
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<FloatParameter> p (c.make (c.minimum));
        // Runs from 0.05 to about 0.95, staying off the ends, where clamping could hide an error
        // in the curve.
        for (float n = 0.05f; n < 1.0f; n += 0.1f)
            EXPECT_NEAR (p->toNormalised (p->fromNormalised (n)), n, 1e-4f) << n;
    }
}

TEST (FloatCurves, OutputVolumeBottomIsMinus320)
{
    OutputVolume p (1, "Output", -320.0f, 12.0f, 0.0f);
    EXPECT_EQ (p.fromNormalised (0.0f), -320.0f);
    EXPECT_EQ (p.fromNormalised (0.5f), 0.0f);
    EXPECT_NEAR (p.getNormalisedValue(), 0.5f, 1e-6f); // the curve's, not the linear position
}

TEST (FloatCurves, ValuesOutsideTheCurveNeverLeaveZeroToOne)
{
    const float outside[] = {-1.0e6f, -1000.0f, -1.0f, 0.0f, 1.0f, 1.0e4f, 1.0e6f, 1.0e30f};
    Freq2To22kHz freq (1, "f", 2.0f, 22000.0f, 1000.0f);
    AttDec1To500 att (2, "a", 1.0f, 500.0f, 20.0f);
    OutputVolume vol (3, "v", -320.0f, 12.0f, 0.0f);
    // toNormalised gets raw values here, without a setter clamping them first. Zero and negative
    // inputs matter most, since a logarithm of them is not finite.
    for (auto* p : std::initializer_list<FloatParameter*>{&freq, &att, &vol})
        for (float v : outside)
        {
            const float n = p->toNormalised (v);
            EXPECT_FALSE (std::isnan (n)) << p->getName() << " " << v;
            EXPECT_GE (n, 0.0f);
            EXPECT_LE (n, 1.0f);
        }

    // A definition value outside the range starts at the bound with a matching position.
    Freq2To22kHz low (4, "low", 2.0f, 22000.0f, -50.0f);
    EXPECT_EQ (low.getValue(), 2.0f);
    EXPECT_EQ (low.getNormalisedValue(), 0.0f);
    // The start value 30 is cut to 6. The curve is not stretched to the smaller maximum, so 6
    // keeps its place between 0.5 (value 0) and 1 (value 12.0412).
    OutputVolume loud (5, "loud", -320.0f, 6.0f, 30.0f);
    EXPECT_EQ (loud.getValue(), 6.0f);
    EXPECT_NEAR (loud.getNormalisedValue(), loud.toNormalised (6.0f), 1e-6f);
    EXPECT_LT (loud.getNormalisedValue(), 1.0f);
}

TEST (FloatCurves, EqualBoundsGiveNormalisedZero)
{
    // The curve would place 0 at 0.5, but equal bounds take precedence and give 0.
    OutputVolume vol (1, "v", 0.0f, 0.0f, 0.0f);
    Freq2To22kHz freq (2, "f", 440.0f, 440.0f, 440.0f);
    EXPECT_EQ (vol.getNormalisedValue(), 0.0f);
    EXPECT_EQ (freq.getNormalisedValue(), 0.0f);
}

TEST (FloatCurves, ClonesKeepTheirCurve)
{
    AttDec1To500 att (1, "Attack", 1.0f, 500.0f, 20.0f);
    std::unique_ptr<Parameter> copy (att.clone (2, "Attack copy"));
    auto* clone = dynamic_cast<AttDec1To500*> (copy.get());
    ASSERT_NE (clone, nullptr);
    EXPECT_EQ (clone->getNormalisedValue(), att.getNormalisedValue());
    // A copy that had fallen back to the linear base mapping would give 250.5 here instead of 20.
    clone->setNormalisedValue (0.5f, false);
    EXPECT_NEAR (clone->getValue(), 20.0f, 1e-3f);

    Freq2To22kHz freq (3, "f", 2.0f, 22000.0f, 2000.0f);
    std::unique_ptr<Parameter> freqCopy (freq.clone (4, "g"));
    EXPECT_NE (dynamic_cast<Freq2To22kHz*> (freqCopy.get()), nullptr);
    OutputVolume vol (5, "v", -320.0f, 12.0f, 0.0f);
    std::unique_ptr<Parameter> volCopy (vol.clone (6, "w"));
    EXPECT_NE (dynamic_cast<OutputVolume*> (volCopy.get()), nullptr);
}
