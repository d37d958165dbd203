#pragma once

#include "parameters/Parameter.h"

/** A two-state value: switches and the framework's command parameters. */
class BoolParameter : public Parameter
{
public:
    BoolParameter (int id, const juce::String& name, bool value);
    BoolParameter (int id, const juce::String& name, const juce::String& valueText);
    /** A literal is a value text, never a pointer converted to bool. */
    BoolParameter (int id, const juce::String& name, const char* valueText);

    Parameter* clone (int newId, const juce::String& newName) const override;

    float getValue() const override { return state.load() == 1 ? 1.0f : 0.0f; }
    float getNormalisedValue() const override { return getValue(); }
    int getIntValue() const override { return state.load(); }
    bool getBoolValue() const override { return state.load() == 1; }
    juce::String getText() const override;
    juce::var getVarValue() const override { return getBoolValue(); }

    void setValue (float newValue, bool notify) override;
    void setNormalisedValue (float newNormalised, bool notify) override;
    void setIntValue (int newValue, bool notify) override;
    void setBoolValue (bool newValue, bool notify) override;
    void setValueFromText (const juce::String& text, bool notify) override;
    void setValueFrom (const Parameter& other, bool notify) override;

protected:
    BoolParameter (const BoolParameter& other, int newId, const juce::String& newName);

    /** Every kind's words ("On"/"Off", "true"/"false", "yes"/"no", "1"/"0") ignoring case,
        else a normalised number. */
    std::optional<float> readOwnText (const juce::String& text) const override;

    /** The base words ("true"/"1"/"on"/"yes" and their opposites), else a normalised number. */
    void setFromBaseWords (const juce::String& text, bool notify);
    /** A kind's own pair of words (exact, or ignoring case), else the base words. */
    void setFromWordPair (const juce::String& text, const char* onWord, const char* offWord, bool ignoreCase,
                          bool notify);
    void store (bool newState, bool notify);

private:
    std::atomic<int> state{0};
};

/** Shows "1" / "0". */
class LogicParameter : public BoolParameter
{
public:
    LogicParameter (int id, const juce::String& name, const juce::String& valueText);
    Parameter* clone (int newId, const juce::String& newName) const override;
    juce::String getText() const override;
    void setValueFromText (const juce::String& text, bool notify) override;

private:
    LogicParameter (const LogicParameter& other, int newId, const juce::String& newName);
};

/** Shows "On" / "Off"; reads its words ignoring case. */
class StateParameter : public BoolParameter
{
public:
    StateParameter (int id, const juce::String& name, const juce::String& valueText);
    Parameter* clone (int newId, const juce::String& newName) const override;
    juce::String getText() const override;
    void setValueFromText (const juce::String& text, bool notify) override;

private:
    StateParameter (const StateParameter& other, int newId, const juce::String& newName);
};

/** Shows "yes" / "no". */
class AnswerParameter : public BoolParameter
{
public:
    AnswerParameter (int id, const juce::String& name, const juce::String& valueText);
    Parameter* clone (int newId, const juce::String& newName) const override;
    juce::String getText() const override;
    void setValueFromText (const juce::String& text, bool notify) override;

private:
    AnswerParameter (const AnswerParameter& other, int newId, const juce::String& newName);
};
