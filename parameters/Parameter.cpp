#include "parameters/Parameter.h"

#include "parameters/DisplayTextReader.h"
#include "parameters/NumberText.h"

#include <cfloat>
#include <cmath>

namespace
{
const char* const displayFormatNames[] = {"",
                                          "integer",
                                          "decimal_nosign.1",
                                          "decimal_nosign.2",
                                          "decimal",
                                          "decimal.1",
                                          "decimal.2",
                                          "decimal.3",
                                          "decimal.1-inf",
                                          "decimalKilo.1",
                                          "decimalKilo.2",
                                          "decimalOrKilo",
                                          "decimalOrKilo.1",
                                          "decimalOrKilo.2",
                                          "significantPlaces.2",
                                          "significantPlaces.3",
                                          "significantPlaces.4",
                                          "crossfade",
                                          "nanosMillis",
                                          "nanosMillisShort"};

static_assert (sizeof (displayFormatNames) / sizeof (displayFormatNames[0]) == Parameter::numDisplayFormats);

juce::String intText (juce::int64 i)
{
    return juce::String (i);
}

// The decimal integer of x truncated toward zero, for any magnitude.
juce::String truncatedText (double x)
{
    const double t = std::trunc (x);
    if (std::abs (t) < 9.0e18)
        return intText ((juce::int64)t);
    return NumberText::fixed (t, 0);
}

juce::String signedText (float v, const juce::String& digits)
{
    if (v == 0.0f)
        return "0";
    return v > 0.0f ? "+" + digits : digits;
}

// Thousands with the given decimals: the integer value's tens are kept, so 12345 is 12.34.
float thousands (int i)
{
    return (float)(i / 10) * 0.01f;
}

juce::String thousandsText (float x, int decimals)
{
    if (std::floor (x) == x)
        return NumberText::general (x);
    return NumberText::fixed (x, decimals);
}

// Cuts the fixed text of v to about p places; values of 1000 and more become thousands
// with a "k", scaled by the number of integer digits.
juce::String significantPlaces (float v, int p)
{
    const auto s = NumberText::fixed (v, p);
    const int k = s.indexOfChar ('.');

    if (k < 0)
        return s;
    if (k <= p - 1)
        return s.substring (0, p + 1);
    if (k == p)
        return s.substring (0, p);
    if (p == 2 && k == 3)
        return s.substring (0, 3);

    const bool negative = s.startsWithChar ('-');
    const auto magnitude = negative ? s.substring (1) : s;
    const int integerDigits = magnitude.indexOfChar ('.');

    if (integerDigits < 4)
        return s.substring (0, k); // a sign took a place: show the whole integer part

    // The digits shown: as many as the table allows for four integer digits, else one more
    // for p = 4 and three otherwise.
    const int shown = integerDigits == 4 ? p : (p == 4 ? 4 : 3);
    const int thousandsDigits = integerDigits - 3;
    auto text = magnitude.substring (0, thousandsDigits);
    if (shown > thousandsDigits)
        text << "." << magnitude.substring (thousandsDigits, shown);
    return (negative ? "-" : "") + text + "k";
}

juce::String timeText (float value, bool shortForm)
{
    double t = (double)value * 1e10; // tenths of nanoseconds
    int step;
    if (t < 10000.0)
    {
        step = 0;
        t *= 0.1;
    }
    else if (t < 1e7)
    {
        step = 1;
        t *= 1e-4;
    }
    else if (t < 1e10)
    {
        step = 2;
        t *= 1e-7;
    }
    else
    {
        // Everything from one second up is shown in seconds, however long.
        step = 3;
        t *= 1e-10;
    }

    juce::String number;
    if (t > 100.0)
        number = truncatedText (t);
    else if (t > 10.0)
        number = NumberText::fixed (t, 1);
    else
        number = NumberText::fixed (t, 2);

    static const juce::String longSuffixes[] = {" nano ", " micro ", " milli ", " "};
    static const juce::String shortSuffixes[] = {" n", juce::String (" ") + juce::String::charToString (0xb5),
                                                 " m", " "};
    return number + (shortForm ? shortSuffixes[step] : longSuffixes[step]);
}

// The values that show one display text: the value the text itself names, and the
// interval of values that show that very text. Reading lands inside the interval, so the
// text comes back whatever the format cuts or rounds on its way.
struct Shown
{
    double plain = 0.0, low = 0.0, high = 0.0;
};

constexpr double tiny = 1.0e-30;

// Formats that cut the value toward zero: "12" stands for 12 up to 13, "-3" for -3 down to
// -4, and "+0" for anything just above zero.
Shown truncated (const DisplayTextReader::Number& number, double step)
{
    const double t = number.value;
    const double reach = 0.999 * step;

    if (t > 0.0)
        return {t, t, t + reach};
    if (t < 0.0)
        return {t, t - reach, t};
    if (number.writtenSign > 0)
        return {0.3 * step, tiny, reach};
    if (number.writtenSign < 0)
        return {-0.3 * step, -reach, -tiny};
    return {0.0, -reach, reach};
}

// Formats that round: "1.2" stands for 1.15 up to 1.25. A zero with a sign ("-0.0") lies on
// that side; fixed notation writes a bare zero only from zero up.
Shown rounded (const DisplayTextReader::Number& number, double step)
{
    const double t = number.value;
    const double half = 0.499 * step;

    if (t != 0.0)
        return {t, t - half, t + half};
    if (number.writtenSign > 0)
        return {0.3 * step, tiny, half};
    if (number.writtenSign < 0)
        return {-0.3 * step, -half, -tiny};
    return {0.0, 0.0, half};
}

Shown limitedTo (Shown shown, double low, double high)
{
    shown.low = juce::jmax (shown.low, low);
    shown.high = juce::jmin (shown.high, high);
    return shown;
}

// Thousands kept to tens of the integer value ("12.34" for 12345): a text with a point
// stands for a value whose thousands are not whole, since those show without one.
Shown thousandsOfTens (const DisplayTextReader::Number& number, double plain)
{
    const double x = plain / 1000.0;
    if (number.fractionDigits > 0 && std::floor (x) == x)
    {
        // rounded from either side: the neighbours within the text's last digit
        const double reach = 499.0 * number.lastDigit;
        return {plain >= 0.0 ? plain + 10.0 : plain - 10.0, plain - reach, plain + reach};
    }
    return plain >= 0.0 ? Shown{plain, plain, plain + 9.99} : Shown{plain, plain - 9.99, plain};
}

// "1.50 milli s", "1.50 ms", "20.0 \u00b5s", "3 s": seconds. The number shows no decimal
// above 100 of its step (cut), one up to 100 and two up to 10 (rounded).
std::optional<Shown> readTime (const juce::String& text, const juce::String& unit)
{
    auto number = DisplayTextReader::readLeadingNumber (text);
    if (!number)
        return std::nullopt;

    struct Prefix
    {
        juce::String text;
        double scale;
    };
    const Prefix prefixes[] = {{"nano", 1e-9},
                               {"micro", 1e-6},
                               {"milli", 1e-3},
                               {"n", 1e-9},
                               {juce::String::charToString (0xb5), 1e-6},
                               {juce::String::charToString (0x3bc), 1e-6},
                               {"u", 1e-6},
                               {"m", 1e-3},
                               {"", 1.0}};
    const auto rest = number->rest;
    const auto wantedUnit = unit.trim();

    // A unit written in full wins over a prefix the text might also begin with ("5 m" with
    // the unit "m" is five of it); then a prefix whose unit was left out.
    for (bool unitWritten : {true, false})
    {
        for (const auto& prefix : prefixes)
        {
            const bool word = prefix.text.length() > 1;
            if (!(word ? rest.startsWithIgnoreCase (prefix.text) : rest.startsWith (prefix.text)))
                continue;

            const auto after = rest.substring (prefix.text.length()).trim();
            const bool matches = unitWritten ? wantedUnit.isNotEmpty() && after.equalsIgnoreCase (wantedUnit)
                                             : after.isEmpty();
            if (!matches)
                continue;

            const double n = number->value, u = prefix.scale;
            Shown shown;
            if (number->fractionDigits == 0 && n >= 100.0)
                shown = limitedTo (truncated (*number, 1.0), 100.0 + 1e-9, HUGE_VAL);
            else if (number->fractionDigits == 1 && n >= 10.0 && n <= 100.0)
                shown = limitedTo (rounded (*number, 0.1), 10.0 + 1e-9, 100.0);
            else if (number->fractionDigits == 2 && n <= 10.0)
                shown = limitedTo (rounded (*number, 0.01), -HUGE_VAL, 10.0);
            else
                shown = {n, n, n}; // in no form the display writes: the number as it is

            return Shown{shown.plain * u, shown.low * u, shown.high * u};
        }
    }

    return std::nullopt;
}

// "70/30", "70/", "/30" and a single "30": the second number, the normalised value cut to
// whole percent, read a hair inside its percent.
std::optional<float> readCrossfade (const juce::String& text, const juce::String& unit)
{
    using namespace DisplayTextReader;
    const auto t = text.trim();
    std::optional<double> percent;

    if (t.startsWithChar ('/'))
    {
        if (const auto second = readNumberWithUnit (t.substring (1), unit, false))
            percent = second->value;
    }
    else if (const auto first = readLeadingNumber (t))
    {
        if (!first->rest.startsWithChar ('/'))
        {
            if (isUnitOrNothing (first->rest, unit))
                percent = first->value;
        }
        else
        {
            const auto afterSlash = first->rest.substring (1).trim();

            if (isUnitOrNothing (afterSlash, unit))
                percent = 100.0 - first->value;
            else if (const auto second = readNumberWithUnit (afterSlash, unit, false))
                percent = second->value;
        }
    }

    if (!percent || !std::isfinite (*percent))
        return std::nullopt;
    const double hair = *percent > 0.0 && *percent < 100.0 ? 0.01 : 0.0;
    return (float)juce::jlimit (0.0, 1.0, (*percent + hair) / 100.0);
}
} // namespace

juce::String Parameter::getDisplayFormatName (int code)
{
    if (code <= 0 || code >= numDisplayFormats)
        return {};
    return displayFormatNames[code];
}

int Parameter::getDisplayFormatCode (const juce::String& formatName)
{
    for (int code = 1; code < numDisplayFormats; ++code)
        if (formatName == displayFormatNames[code])
            return code;
    return 0;
}

Parameter::Parameter() = default;

Parameter::Parameter (int newId, const juce::String& newName)
    : name (newName)
    , id (newId)
{
}

Parameter::Parameter (const Parameter& other, int newId, const juce::String& newName)
    : name (newName)
    , unit (other.unit)
    , formatter (other.formatter)
    , id (newId)
    , automatable (other.automatable)
    , meta (other.meta)
    , affectLatency (other.affectLatency)
    , displayFormat (other.displayFormat)
{
}

Parameter::~Parameter()
{
    cancelPendingUpdate();
}

Parameter& Parameter::operator= (const Parameter& other)
{
    if (this != &other)
    {
        name = other.name;
        unit = other.unit;
        formatter = other.formatter;
        id = other.id;
        automatable = other.automatable;
        meta = other.meta;
        affectLatency = other.affectLatency;
        displayFormat = other.displayFormat;
    }
    return *this;
}

void Parameter::addListener (Listener* listener)
{
    if (listener != nullptr)
        syncListeners.addIfNotAlreadyThere (listener);
}

void Parameter::removeListener (Listener* listener)
{
    syncListeners.removeFirstMatchingValue (listener);
}

void Parameter::addAsyncListener (Listener* listener)
{
    if (listener != nullptr)
        asyncListeners.addIfNotAlreadyThere (listener);
}

void Parameter::removeAsyncListener (Listener* listener)
{
    asyncListeners.removeFirstMatchingValue (listener);
}

void Parameter::callList (juce::Array<Listener*>& list, Parameter* parameter, Event event)
{
    // Last registered first; the size is re-read after every call, since a listener may
    // remove itself (or others) from inside its callback.
    for (int i = list.size(); i > 0; --i)
    {
        i = juce::jmin (i, list.size());
        if (i == 0)
            break;

        auto* listener = list.getUnchecked (i - 1);
        switch (event)
        {
        case Event::valueChanged:
            listener->parameterValueChanged (parameter);
            break;
        case Event::gestureBegan:
            listener->parameterGestureBegan (parameter);
            break;
        case Event::gestureEnded:
            listener->parameterGestureEnded (parameter);
            break;
        }
    }
}

void Parameter::notifyValueChanged()
{
    callList (syncListeners, this, Event::valueChanged);
    valueChangedPending.exchange (1);
    triggerFromAnyThread();
}

void Parameter::beginChangeGesture()
{
    if (inGesture.exchange (1) != 0)
        return;
    callList (syncListeners, this, Event::gestureBegan);
    gestureBeganPending.exchange (1);
    triggerFromAnyThread();
}

void Parameter::endChangeGesture()
{
    if (inGesture.exchange (0) != 1)
        return;
    callList (syncListeners, this, Event::gestureEnded);
    gestureEndedPending.exchange (1);
    triggerFromAnyThread();
}

void Parameter::handleAsyncUpdate()
{
    if (valueChangedPending.exchange (0) == 1)
        callList (asyncListeners, this, Event::valueChanged);
    if (gestureBeganPending.exchange (0) == 1)
        callList (asyncListeners, this, Event::gestureBegan);
    if (gestureEndedPending.exchange (0) == 1)
        callList (asyncListeners, this, Event::gestureEnded);
}

juce::String Parameter::getTextWithUnit() const
{
    return getText() + unit;
}

std::optional<float> Parameter::normalisedForValue (double plainValue) const
{
    if (!std::isfinite (plainValue))
        return std::nullopt;

    const auto v = (float)juce::jlimit ((double)-FLT_MAX, (double)FLT_MAX, plainValue);
    return normalisedAfter ([v] (Parameter& p) { p.setValue (v, false); });
}

std::optional<float> Parameter::readOwnText (const juce::String& text) const
{
    if (const auto number = DisplayTextReader::readNumberWithUnit (text, unit))
        return normalisedForValue (number->value);
    return std::nullopt;
}

std::optional<float> Parameter::getNormalisedValueForDisplayText (const juce::String& text) const
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    if (displayFormat == formatDefault && formatter != nullptr)
        if (const auto n = formatter->readValue (*this, trimmed))
            return n;

    if (const auto n = readDisplayFormatText (trimmed))
        return n;

    return readOwnText (trimmed);
}

std::optional<float> Parameter::normalisedWithin (double plain, double low, double high,
                                                  float lowestNormalised, const juce::String& text) const
{
    auto start = normalisedForValue (plain);

    if (!start)
        return start;

    // Where the host lands: it sets the normalised value, and the value follows from it.
    std::unique_ptr<Parameter> probe (clone (id, name));
    const auto wanted = text.trim();
    const auto landsAt = [&] (float n, bool inInterval, bool showingText)
    {
        if (n < lowestNormalised || n > 1.0f)
            return false;
        probe->setNormalisedValue (n, false);
        const double v = probe->getValue();
        return (!inInterval || (v >= low && v <= high)) &&
               (!showingText || probe->getDisplayText().trim() == wanted);
    };

    const float n0 = juce::jmax (*start, lowestNormalised);
    const float ulp = juce::jmax (std::nextafter (n0, 2.0f) - n0, FLT_MIN);

    // Best a value in the interval that shows the very text, else one in the interval (the
    // text may be written otherwise than shown), else one that shows the text; searched
    // outward from where the text points, in steps of the float's own spacing, then in
    // doubling steps.
    for (const auto& [inInterval, showingText] : {std::pair{true, true}, {true, false}, {false, true}})
    {
        if (inInterval && !(low <= high))
            continue;
        if (landsAt (n0, inInterval, showingText))
            return n0;
        for (double step = ulp, k = 1; step < 1.0; k < 8 ? (step += ulp, ++k) : (step *= 2.0))
            for (double sign : {1.0, -1.0})
                if (const auto n = (float)((double)n0 + sign * step); landsAt (n, inInterval, showingText))
                    return n;
    }

    return n0;
}

std::optional<float> Parameter::readDisplayFormatText (const juce::String& text) const
{
    using namespace DisplayTextReader;
    const auto within = [this, &text] (const Shown& shown, float lowestNormalised = 0.0f)
    { return normalisedWithin (shown.plain, shown.low, shown.high, lowestNormalised, text); };

    if (displayFormat == formatCrossfade)
        return readCrossfade (text, unit);

    if (displayFormat == formatNanosMillis || displayFormat == formatNanosMillisShort)
    {
        if (const auto shown = readTime (text, unit))
            return within (*shown);
        return std::nullopt;
    }

    if (displayFormat == formatDecimal1Inf && isMinusInfinity (text, unit))
        return 0.0f;

    if (displayFormat == formatDecimalKilo1 || displayFormat == formatDecimalKilo2)
    {
        // the number is in thousands already; a "k" typed after it says the same
        auto number = readLeadingNumber (text);
        if (!number)
            return std::nullopt;
        auto rest = number->rest;
        if (rest.startsWithChar ('k') || rest.startsWithChar ('K'))
            rest = rest.substring (1);
        if (!isUnitOrNothing (rest, unit))
            return std::nullopt;
        return within (thousandsOfTens (*number, number->value * 1000.0));
    }

    const auto number = readNumberWithUnit (text, unit);
    if (!number)
        return std::nullopt;

    const double v = number->value;

    switch (displayFormat)
    {
    case formatInteger:
        return within (truncated (*number, 1.0));
    case formatDecimalNoSign1:
    case formatDecimalNoSign2:
        return within (rounded (*number, number->lastDigit));
    case formatDecimal:
    {
        // the sign comes from the value, the digits from its integer: "0" is zero or just
        // below it
        auto shown = truncated (*number, 1.0);
        if (v == 0.0 && number->writtenSign == 0)
            shown.high = 0.0;
        return within (shown);
    }
    case formatDecimal1:
    case formatDecimal2:
    case formatDecimal3:
        // a bare "0" is zero itself; "+0.0" and "-0.0" lie beside it
        if (v == 0.0 && number->writtenSign == 0)
            return within ({0.0, 0.0, 0.0});
        return within (rounded (*number, number->lastDigit));
    case formatDecimal1Inf:
        // every text but "-inf." stands for a normalised value of at least 1e-8
        return within (truncated (*number, 0.1), 1.0e-8f);
    case formatDecimalOrKilo:
        if (number->thousands)
            return within (
                limitedTo ({v, v - std::abs (v) * 4.0e-6, v + std::abs (v) * 4.0e-6}, 1000.0, HUGE_VAL));
        return within (limitedTo (truncated (*number, 1.0), -HUGE_VAL, 1000.0 - 1e-3));
    case formatDecimalOrKilo1:
    case formatDecimalOrKilo2:
        if (number->thousands)
            return within (limitedTo (thousandsOfTens (*number, v), 1000.0, HUGE_VAL));
        return within (limitedTo (truncated (*number, 1.0), -HUGE_VAL, 1000.0 - 1e-3));
    case formatSignificantPlaces2:
    case formatSignificantPlaces3:
    case formatSignificantPlaces4:
    {
        // rounded to p decimals, then cut to the digits shown
        const int p = displayFormat - formatSignificantPlaces2 + 2;
        const double half = 0.49 * std::pow (10.0, -p), d = number->lastDigit;
        if (v > 0.0 || (v == 0.0 && number->writtenSign >= 0))
            return within ({v, v - half, v + d - 1.02 * half});
        if (v == 0.0) // "-0": the sign took a place, and the value is below zero
            return within ({-0.3 * d, -d + 1.02 * half, -tiny});
        return within ({v, v - d + 1.02 * half, v + half});
    }
    default:
        return std::nullopt;
    }
}

juce::String Parameter::getDisplayText() const
{
    const float v = getValue();

    switch (displayFormat)
    {
    case formatDefault:
        return formatter != nullptr ? formatter->formatValue (*this) : getTextWithUnit();
    case formatInteger:
        return intText (getIntValue()) + unit;
    case formatDecimalNoSign1:
        return NumberText::fixed (v, 1) + unit;
    case formatDecimalNoSign2:
        return NumberText::fixed (v, 2) + unit;
    case formatDecimal:
        return signedText (v, intText (getIntValue())) + unit;
    case formatDecimal1:
        return signedText (v, NumberText::fixed (v, 1)) + unit;
    case formatDecimal2:
        return signedText (v, NumberText::fixed (v, 2)) + unit;
    case formatDecimal3:
        return signedText (v, NumberText::fixed (v, 3)) + unit;
    case formatDecimal1Inf:
    {
        if (getNormalisedValue() < 1e-8f)
            return "-inf.";
        const float x = std::trunc (v * 10.0f) * 0.1f;
        return signedText (x, NumberText::fixed (x, 1)) + unit;
    }
    case formatDecimalKilo1:
        return thousandsText (thousands (getIntValue()), 1) + unit;
    case formatDecimalKilo2:
        return thousandsText (thousands (getIntValue()), 2) + unit;
    case formatDecimalOrKilo:
        if (v >= 1000.0f)
            return NumberText::general (v * 0.001f) + "k" + unit;
        return truncatedText (v) + unit;
    case formatDecimalOrKilo1:
    case formatDecimalOrKilo2:
    {
        const int i = getIntValue();
        if (i < 1000)
            return intText (i) + unit;
        return thousandsText (thousands (i), displayFormat == formatDecimalOrKilo1 ? 1 : 2) + "k" + unit;
    }
    case formatSignificantPlaces2:
        return significantPlaces (v, 2) + unit;
    case formatSignificantPlaces3:
        return significantPlaces (v, 3) + unit;
    case formatSignificantPlaces4:
        return significantPlaces (v, 4) + unit;
    case formatCrossfade:
    {
        const auto q = (juce::int64)std::trunc (getNormalisedValue() * 100.0f);
        return intText (100 - q) + "/" + intText (q) + unit;
    }
    case formatNanosMillis:
        return timeText (v, false) + unit;
    case formatNanosMillisShort:
        return timeText (v, true) + unit;
    default:
        return {};
    }
}
