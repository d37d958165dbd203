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

    /** Whether this manager renders the texts of the parameter with that id. */
    static bool hasFormatterFor (int id);
};
