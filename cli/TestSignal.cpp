#include "cli/TestSignal.h"

namespace host
{

juce::AudioBuffer<float> TestSignal::make (double rate)
{
    // Four bars of 120 BPM: kick on the beats, hats between, a plucked bass line and a quiet
    // chord, so every band of the effect has something to work on.
    const double seconds = 4.0;
    const int length = (int)std::lround (seconds * rate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    juce::Random random (20261218);
    const double beat = 0.5;
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double bassNotes[] = {55.0, 55.0, 73.42, 65.41, 55.0, 82.41, 73.42, 61.74};

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const int beatIndex = (int)(t / beat);
        const double inBeat = t - beatIndex * beat;

        // Kick: a falling sine with a fast decay.
        const double kick =
            std::sin (twoPi * (45.0 * inBeat + 75.0 * (1.0 - std::exp (-inBeat * 30.0)) / 30.0)) *
            std::exp (-inBeat * 9.0);

        // Hats on the off-beats: short noise bursts.
        const double offBeat = inBeat - beat * 0.5;
        const double hat =
            offBeat >= 0.0 ? (random.nextDouble() * 2.0 - 1.0) * std::exp (-offBeat * 60.0) : 0.0;

        // Bass: a bright pluck, one note per beat.
        const double f = bassNotes[beatIndex % 8];
        double bass = 0.0;
        for (int h = 1; h <= 6; ++h)
            bass += std::sin (twoPi * f * h * inBeat) / h;
        bass *= std::exp (-inBeat * 5.0);

        // Chord: three soft sines, a little apart between the channels.
        const double chordL =
            std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t);
        const double chordR =
            std::sin (twoPi * 220.7 * t) + std::sin (twoPi * 276.5 * t) + std::sin (twoPi * 330.4 * t);

        const double common = 0.55 * kick + 0.3 * bass;
        out.setSample (0, i, (float)(common + 0.10 * hat * 0.8 + 0.04 * chordL));
        out.setSample (1, i, (float)(common + 0.10 * hat * 1.2 + 0.04 * chordR));
    }

    const auto peak = out.getMagnitude (0, length);
    if (peak > 0.0f)
        out.applyGain (0.5f / peak); // -6 dBFS

    return out;
}

} // namespace host
