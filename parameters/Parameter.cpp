#include "parameters/Parameter.h"

#include "parameters/NumberText.h"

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
