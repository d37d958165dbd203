#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace host
{

/** The built-in test signal of `render --test-signal`. */
namespace TestSignal
{
constexpr double sampleRate = 48000.0;

/** A few seconds of plucked notes, a kick and hats, stereo. */
juce::AudioBuffer<float> make (double rate);
} // namespace TestSignal

} // namespace host
