/*
 * Holds a parameter's value as text alone. Numeric and boolean reads parse a fresh copy of it on
 * each call, while the setters turn their argument into text and hand it to store(), which swaps
 * it in under the write lock and then decides whether listeners run.
 */
#include "parameters/StringParameter.h"

#include "parameters/FloatParameter.h"
#include "parameters/NumberText.h"

#include <cmath>

StringParameter::StringParameter (int newId, const juce::String& newName, const juce::String& value)
    : Parameter (newId, newName)
    , text (value)
{
}

StringParameter::StringParameter (const StringParameter& other, int newId, const juce::String& newName)
    : Parameter (other, newId, newName)
    , text (other.getText())
{
}

Parameter* StringParameter::clone (int newId, const juce::String& newName) const
{
    return new StringParameter (*this, newId, newName);
}

juce::String StringParameter::getText() const
{
    const juce::ScopedReadLock sl (lock);
    return text;
}

float StringParameter::getValue() const
{
    return NumberText::readFloat (getText());
}

float StringParameter::getNormalisedValue() const
{
    // No range exists to scale by, so the parsed number itself counts as the normalised value.
    return FloatParameter::clamp01 (getValue());
}

int StringParameter::getIntValue() const
{
    return NumberText::readInt (getText());
}

bool StringParameter::getBoolValue() const
{
    // One copy serves both tests; two reads could see different texts if another thread stored in
    // between.
    const auto current = getText();
    return current.trim().equalsIgnoreCase ("true") || NumberText::readDecimal (current) != 0.0;
}

void StringParameter::store (const juce::String& newText, bool notify)
{
    bool replaced = false;
    {
        const juce::ScopedWriteLock sl (lock);
        // Equal text is no change and notifies nobody; the comparison is case-sensitive, so "true"
        // to "TRUE" does notify.
        if (text != newText)
        {
            text = newText;
            replaced = true;
        }
    }
    // Outside the lock, so that a listener may read the text.
    if (replaced && notify)
        notifyValueChanged();
}

void StringParameter::setValue (float newValue, bool notify)
{
    // A non-finite number has no text worth keeping: the text stays.
    if (std::isfinite (newValue))
        store (NumberText::general (newValue), notify);
}

void StringParameter::setNormalisedValue (float newNormalised, bool notify)
{
    if (std::isfinite (newNormalised))
        store (NumberText::general (newNormalised), notify);
}

void StringParameter::setIntValue (int newValue, bool notify)
{
    store (juce::String (newValue), notify);
}

void StringParameter::setBoolValue (bool newValue, bool notify)
{
    store (newValue ? "true" : "false", notify);
}

void StringParameter::setValueFromText (const juce::String& newText, bool notify)
{
    store (newText, notify);
}

void StringParameter::setValueFrom (const Parameter& other, bool notify)
{
    // The other text is fetched before store() takes the write lock, so two string parameters
    // copying from each other cannot deadlock.
    store (other.getText(), notify);
}
