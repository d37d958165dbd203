#pragma once

#include "parameters/Parameter.h"

/** A continuous value between a minimum and a maximum, kept with its normalised position. */
class FloatParameter : public Parameter
{
public:
    /** The bounds may come in either order; the value is clamped into them. */
    FloatParameter (int id, const juce::String& name, float a, float b, float value);

    Parameter* clone (int newId, const juce::String& newName) const override;

    float getValue() const override { return value.load(); }
    float getNormalisedValue() const override { return normalised.load(); }
    int getIntValue() const override;
    bool getBoolValue() const override { return normalised.load() >= 0.5f; }
    juce::String getText() const override;
    juce::String getStoredText() const override;
    juce::var getVarValue() const override { return (double)value.load(); }

    void setValue (float newValue, bool notify) override;
    void setNormalisedValue (float newNormalised, bool notify) override;
    void setIntValue (int newValue, bool notify) override;
    void setBoolValue (bool newValue, bool notify) override;
    void setValueFromText (const juce::String& text, bool notify) override;
    void setValueFrom (const Parameter& other, bool notify) override;

    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }

    /** Unused by the system; kept for products that tell curves apart. */
    virtual bool isSkewed() const { return false; }
    virtual float fromNormalised (float n) const;
    virtual float toNormalised (float v) const;

    /** 0 below 0, 1 above 1, 0 for NaN. */
    static float clamp01 (float x) noexcept;
    /** x limited to [minimum, maximum]; NaN gives the minimum. */
    float clampRange (float x) const noexcept;

protected:
    FloatParameter (const FloatParameter& other, int newId, const juce::String& newName);

    /** Subtypes call this from their constructor once their curve exists. */
    void resetNormalisedFromValue();

private:
    /** Stores v (already in range) and its normalised position n; notifies on a change. */
    void store (float v, float n, bool notify);

    float minimum;
    float maximum;
    std::atomic<float> value;
    std::atomic<float> normalised;
};

namespace CommonFloatParameters
{
/** A level in dB: n = 0.5 is 0 dB, n = 1 about +12 dB, n = 0 is -320 dB. */
class OutputVolume : public FloatParameter
{
public:
    OutputVolume (int id, const juce::String& name, float min, float max, float value);
    Parameter* clone (int newId, const juce::String& newName) const override;
    float fromNormalised (float n) const override;
    float toNormalised (float v) const override;

private:
    OutputVolume (const OutputVolume& other, int newId, const juce::String& newName);
};

/** An attack or decay value: n = 0 is 1, n = 0.5 is 20, n = 1 is 500. */
class AttDec1To500 : public FloatParameter
{
public:
    AttDec1To500 (int id, const juce::String& name, float min, float max, float value);
    Parameter* clone (int newId, const juce::String& newName) const override;
    float fromNormalised (float n) const override;
    float toNormalised (float v) const override;

private:
    AttDec1To500 (const AttDec1To500& other, int newId, const juce::String& newName);

    double a = -0.7830802603036866;
    double b = 6.458694249470994;
};

/** A frequency in Hz: n = 0 is 2 Hz, n = 0.5 about 2 kHz, n = 1 is 22 kHz. */
class Freq2To22kHz : public FloatParameter
{
public:
    Freq2To22kHz (int id, const juce::String& name, float min, float max, float value);
    Parameter* clone (int newId, const juce::String& newName) const override;
    float fromNormalised (float n) const override;
    float toNormalised (float v) const override;

private:
    Freq2To22kHz (const Freq2To22kHz& other, int newId, const juce::String& newName);
};
} // namespace CommonFloatParameters
