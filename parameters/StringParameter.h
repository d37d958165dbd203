#pragma once

#include "parameters/Parameter.h"

/** Free text, guarded by a lock of its own; listeners run after the lock is released. */
class StringParameter : public Parameter
{
public:
    StringParameter (int id, const juce::String& name, const juce::String& value);

    Parameter* clone (int newId, const juce::String& newName) const override;

    float getValue() const override;
    float getNormalisedValue() const override;
    int getIntValue() const override;
    /** True for "true" (any case) or a text whose leading number is not 0. */
    bool getBoolValue() const override;
    juce::String getText() const override;
    juce::var getVarValue() const override { return getText(); }

    void setValue (float newValue, bool notify) override;
    void setNormalisedValue (float newNormalised, bool notify) override;
    void setIntValue (int newValue, bool notify) override;
    void setBoolValue (bool newValue, bool notify) override;
    void setValueFromText (const juce::String& text, bool notify) override;
    void setValueFrom (const Parameter& other, bool notify) override;

private:
    StringParameter (const StringParameter& other, int newId, const juce::String& newName);
    void store (const juce::String& newText, bool notify);

    mutable juce::ReadWriteLock lock;
    juce::String text;
};
