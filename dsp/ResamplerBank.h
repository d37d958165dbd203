#pragma once

#include <cstddef>
#include <vector>

// Polyphase windowed-sinc FIR up- and down-sampler for one channel at a factor of 4, 8 or
// 16. Both histories are mirrored (every value stored twice, one ring length apart) so
// each window is one contiguous run.
class ResamplerBank
{
public:
    ResamplerBank (int factor, int tapsPerPhase);

    int getFactor() const noexcept { return factor; }
    int getTapsPerPhase() const noexcept { return taps; }

    // The designed prototype (factor * taps values) and the polyphase table.
    const std::vector<float>& getPrototype() const noexcept { return prototype; }
    float getTableValue (int phase, int tap) const noexcept { return table[(std::size_t) (phase * taps + tap)]; }

    void clear();

    // One input sample to `factor` sub-samples.
    void interpolate (float x, float* subSamples) noexcept;
    // `factor` sub-samples back to one output sample.
    float decimate (const float* subSamples) noexcept;

private:
    int factor, taps;
    float inverseFactor;
    std::vector<float> prototype, table;
    // Tap-major copies of the table so the inner loops run over phases (contiguous).
    std::vector<float> interpolationTaps, decimationTaps;
    std::vector<float> inputRing;   // 2 * taps
    std::vector<float> shapedRings; // 2 * taps rows of `factor` sub-samples
    int writeIndex = 0, decimationIndex = 0;
};
