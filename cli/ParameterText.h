#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace host
{

/** A host parameter as the command line sees it: the texts it shows, the unit in them, its
    choices, and the host value that a text typed by the user stands for. Only what the
    processor itself tells (its texts), plus the choices of our own plug-in's parameters. */
namespace ParameterText
{
struct Description
{
    juce::String name, value, defaultValue;
    juce::String range;        // "0% to 100%", or empty for a choice
    juce::StringArray choices; // the texts of a choice or switch, in order
    juce::String unit;         // "%", "dB", "Hz", or empty
};

Description describe (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);

/** The unit of the parameter's texts: what follows the number in them ("%" of "40%"). */
juce::String getUnit (juce::AudioProcessorParameter& parameter);

/** The texts of a choice or switch, in order; empty for a continuous parameter. */
juce::StringArray getChoices (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);

/** The host value (0..1) for the user's text, or an error message. A display text is read
    as the parameter shows it: a choice by its name (ignoring letter case), a number with
    its unit ("40%", "-3 dB", "1.2kHz"); a number without its unit is refused with a hint. */
struct Reading
{
    float value = 0.0f;
    juce::String error;
};
Reading read (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
              const juce::String& text, bool normalised);

/** A strictly written decimal number: sign, digits, fraction, exponent and nothing else. */
std::optional<double> parseNumber (const juce::String& text);
} // namespace ParameterText

} // namespace host
