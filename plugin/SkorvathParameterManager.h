#pragma once

#include "parameters/ParameterManager.h"

// The product's parameter set: the embedded definition document plus the user-facing
// texts of the continuous controls (percent, decibels, hertz, dry/wet).
class SkorvathParameterManager : public ParameterManager, public ParameterFormatter
{
public:
    SkorvathParameterManager (const char* text, int size);

    ParameterFormatter* getFormatter (int id) override;
    juce::String formatValue (const Parameter& parameter) override;
    /** Reads the texts formatValue writes, their units, signs and blanks optional: "40%",
        "40", "-6.0dB", "-inf", "1.2kHz", "70/30% (Dry/Wet)" or a single wet percentage. */
    std::optional<float> readValue (const Parameter& parameter, const juce::String& text) override;

    // Ids whose texts this manager renders.
    static bool hasFormatterFor (int id);
};
