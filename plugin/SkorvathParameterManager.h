#pragma once

#include "parameters/ParameterManager.h"

/** The product's parameter set: the embedded definition document plus the user-facing
    texts of the continuous controls (percent, decibels, hertz, dry/wet). */
class SkorvathParameterManager : public ParameterManager, public ParameterFormatter
{
public:
    /** The definition document's text, which must outlive the manager. */
    SkorvathParameterManager (const char* text, int size);

    /** This manager for the continuous controls, null for the others. */
    ParameterFormatter* getFormatter (int id) override;
    /** The display text of a continuous control's value. Any thread. */
    juce::String formatValue (const Parameter& parameter) override;
    /** Reads the texts formatValue writes, their units, signs and blanks optional: "40%",
        "40", "-6.0dB", "-inf", "1.2kHz", "70/30% (Dry/Wet)" or a single wet percentage. */
    std::optional<float> readValue (const Parameter& parameter, const juce::String& text) override;

    /** Whether this manager renders the texts of the parameter with that id. */
    static bool hasFormatterFor (int id);

    /** The continuous controls in the units their texts show: percent, decibels, hertz. */
    HostRange getHostRange (const Parameter& parameter) override;
};
