/*
 * Keeps an on/off value as an atomic 0 or 1 that can be set from numbers, normalised values, other
 * parameters or text. The setters all end in store(), which notifies only when the state flips.
 * The logic, state and answer variants differ in the words they write and try first when reading;
 * text they don't know goes on to the common words and then to a number. readOwnText goes the
 * other way round: it tells which normalised value a text stands for and leaves the parameter
 * alone.
 */
#include "parameters/BoolParameter.h"

#include "parameters/DisplayTextReader.h"
#include "parameters/FloatParameter.h"
#include "parameters/NumberText.h"

#include <cmath>

BoolParameter::BoolParameter (int newId, const juce::String& newName, bool initialValue)
    : Parameter (newId, newName)
    , state (initialValue ? 1 : 0)
{
}

BoolParameter::BoolParameter (int newId, const juce::String& newName, const juce::String& valueText)
    : Parameter (newId, newName)
{
    BoolParameter::setValueFromText (valueText, true);
}

// Without this overload a string literal would pick the bool constructor, as a pointer converts to
// bool ahead of juce::String, and "false" would switch the parameter on.
BoolParameter::BoolParameter (int newId, const juce::String& newName, const char* valueText)
    : BoolParameter (newId, newName, juce::String (valueText))
{
}

BoolParameter::BoolParameter (const BoolParameter& other, int newId, const juce::String& newName)
    : Parameter (other, newId, newName)
    , state (other.state.load())
{
}

// Each variant overrides this with its own type; a copy made here would lose the variant's words.
// The new object is the caller's to keep.
Parameter* BoolParameter::clone (int newId, const juce::String& newName) const
{
    return new BoolParameter (*this, newId, newName);
}

juce::String BoolParameter::getText() const
{
    return getBoolValue() ? "true" : "false";
}

void BoolParameter::store (bool newState, bool notify)
{
    const int s = newState ? 1 : 0;
    // Exchanging in one step means that, of two threads storing the same new state at once, only
    // one sees the flip and notifies.
    if (state.exchange (s) != s && notify)
        notifyValueChanged();
}

void BoolParameter::setValue (float newValue, bool notify)
{
    // NaN compares unequal to zero and would count as on without the finite check. Any other
    // non-zero number is on, so 0.3 is on here but off in setNormalisedValue, which switches at
    // one half.
    store (std::isfinite (newValue) && newValue != 0.0f, notify);
}

void BoolParameter::setNormalisedValue (float newNormalised, bool notify)
{
    store (std::isfinite (newNormalised) && FloatParameter::clamp01 (newNormalised) >= 0.5f, notify);
}

void BoolParameter::setIntValue (int newValue, bool notify)
{
    store (newValue != 0, notify);
}

void BoolParameter::setBoolValue (bool newValue, bool notify)
{
    store (newValue, notify);
}

void BoolParameter::setValueFrom (const Parameter& other, bool notify)
{
    store (other.getBoolValue(), notify);
}

void BoolParameter::setFromBaseWords (const juce::String& text, bool notify)
{
    // These words must match exactly, lower case included. Anything else is read as a normalised
    // number: "0.7" switches on, "0.2" off.
    if (text == "true" || text == "1" || text == "on" || text == "yes")
        store (true, notify);
    else if (text == "false" || text == "0" || text == "off" || text == "no")
        store (false, notify);
    else
        setNormalisedValue ((float)NumberText::readDecimal (text), notify);
}

// The variant's own pair comes first, then the common words, so an AnswerParameter also takes
// "true". ignoreCase covers the pair only, not the words tried after it.
void BoolParameter::setFromWordPair (const juce::String& text, const char* onWord, const char* offWord,
                                     bool ignoreCase, bool notify)
{
    const auto is = [&] (const char* word)
    { return ignoreCase ? text.equalsIgnoreCase (word) : text == word; };

    if (is (onWord))
        store (true, notify);
    else if (is (offWord))
        store (false, notify);
    else
        setFromBaseWords (text, notify);
}

void BoolParameter::setValueFromText (const juce::String& text, bool notify)
{
    setFromBaseWords (text, notify);
}

std::optional<float> BoolParameter::readOwnText (const juce::String& text) const
{
    const auto word = DisplayTextReader::beforeUnit (text, getUnit());

    // Case doesn't matter here, unlike in setFromBaseWords.
    for (const char* on : {"on", "true", "yes", "1"})
        if (word.equalsIgnoreCase (on))
            return 1.0f;

    for (const char* off : {"off", "false", "no", "0"})
        if (word.equalsIgnoreCase (off))
            return 0.0f;

    if (const auto number = DisplayTextReader::readNumberWithUnit (text, getUnit(), false))
    {
        const auto n = (float)number->value;
        // Uses the setter's own threshold, so a typed 0.7 comes out as on, and without notifying
        // anyone.
        return normalisedAfter ([n] (Parameter& p) { p.setNormalisedValue (n, false); });
    }

    return std::nullopt;
}

//==============================================================================
LogicParameter::LogicParameter (int newId, const juce::String& newName, const juce::String& valueText)
    : BoolParameter (newId, newName, false)
{
    // The base starts at false and the text is read here, because a base constructor would run its
    // own reading and not this class's.
    LogicParameter::setValueFromText (valueText, true);
}

LogicParameter::LogicParameter (const LogicParameter& other, int newId, const juce::String& newName)
    : BoolParameter (other, newId, newName)
{
}

Parameter* LogicParameter::clone (int newId, const juce::String& newName) const
{
    return new LogicParameter (*this, newId, newName);
}

juce::String LogicParameter::getText() const
{
    return getBoolValue() ? "1" : "0";
}

void LogicParameter::setValueFromText (const juce::String& text, bool notify)
{
    setFromWordPair (text, "1", "0", false, notify);
}

StateParameter::StateParameter (int newId, const juce::String& newName, const juce::String& valueText)
    : BoolParameter (newId, newName, false)
{
    StateParameter::setValueFromText (valueText, true);
}

StateParameter::StateParameter (const StateParameter& other, int newId, const juce::String& newName)
    : BoolParameter (other, newId, newName)
{
}

Parameter* StateParameter::clone (int newId, const juce::String& newName) const
{
    return new StateParameter (*this, newId, newName);
}

juce::String StateParameter::getText() const
{
    return getBoolValue() ? "On" : "Off";
}

void StateParameter::setValueFromText (const juce::String& text, bool notify)
{
    // Case is ignored so that the capitalised "On" and "Off" from getText read back; the common
    // words are lower case only.
    setFromWordPair (text, "on", "off", true, notify);
}

AnswerParameter::AnswerParameter (int newId, const juce::String& newName, const juce::String& valueText)
    : BoolParameter (newId, newName, false)
{
    AnswerParameter::setValueFromText (valueText, true);
}

AnswerParameter::AnswerParameter (const AnswerParameter& other, int newId, const juce::String& newName)
    : BoolParameter (other, newId, newName)
{
}

Parameter* AnswerParameter::clone (int newId, const juce::String& newName) const
{
    return new AnswerParameter (*this, newId, newName);
}

juce::String AnswerParameter::getText() const
{
    return getBoolValue() ? "yes" : "no";
}

void AnswerParameter::setValueFromText (const juce::String& text, bool notify)
{
    // getText writes these words in lower case, so an exact match is enough to read them back.
    setFromWordPair (text, "yes", "no", false, notify);
}
