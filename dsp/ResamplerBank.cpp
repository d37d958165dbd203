#include "dsp/ResamplerBank.h"

#include <cmath>

ResamplerBank::ResamplerBank (int f, int n)
    : factor (f)
    , taps (n)
    , inverseFactor (1.0f / (float) f)
{
    const int M = factor * taps;
    const double pi = 3.14159265358979323846;
    const int centre = (M - 2) / 2;
    std::vector<double> h ((size_t) M, 0.0);
    for (int i = 0; i <= M - 2; ++i)
    {
        const double d = i - centre;
        h[(size_t) i] = i == centre ? 1.0 : factor * std::sin (pi * d / factor) / (pi * d);
    }
    h[(size_t) (M - 1)] = 0.0;

    prototype.resize ((size_t) M);
    const double E = M - 1;
    for (int i = 0; i < M; ++i)
    {
        const double w = 0.35875 - 0.48829 * std::cos (2.0 * pi * i / E) + 0.14128 * std::cos (4.0 * pi * i / E)
                         - 0.01168 * std::cos (6.0 * pi * i / E);
        prototype[(size_t) i] = (float) h[(size_t) i] * (float) w;
    }

    table.resize ((size_t) M);
    for (int p = 0; p < factor; ++p)
        for (int j = 0; j < taps; ++j)
            table[(size_t) (p * taps + j)] = prototype[(size_t) (p + (taps - 1 - j) * factor)];

    interpolationTaps.resize ((size_t) M);
    decimationTaps.resize ((size_t) M);
    for (int j = 0; j < taps; ++j)
        for (int p = 0; p < factor; ++p)
        {
            interpolationTaps[(size_t) (j * factor + p)] = table[(size_t) (p * taps + j)];
            // sub-sample q of the decimator's window uses phase (factor - 1 - q)
            decimationTaps[(size_t) (j * factor + p)] = table[(size_t) ((factor - 1 - p) * taps + j)];
        }

    inputRing.assign ((size_t) (2 * taps), 0.0f);
    shapedRings.assign ((size_t) (2 * taps * factor), 0.0f);
}

void ResamplerBank::clear()
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (shapedRings.begin(), shapedRings.end(), 0.0f);
}

namespace
{
// The inner loops run over the phases (F contiguous floats) so they vectorise, while each
// phase still sums its taps newest first, oldest to newest after that.
template <int F>
inline void interpolateWindow (const float* window, const float* coeffs, int taps, float* out) noexcept
{
    float acc[F];
    for (int p = 0; p < F; ++p)
        acc[p] = window[0] * coeffs[p];
    for (int j = 1; j < taps; ++j)
    {
        const float v = window[j];
        const float* c = coeffs + j * F;
        for (int p = 0; p < F; ++p)
            acc[p] += v * c[p];
    }
    for (int p = 0; p < F; ++p)
        out[p] = acc[p];
}

template <int F>
inline float decimateWindow (const float* rows, const float* coeffs, int taps) noexcept
{
    float acc[F];
    for (int q = 0; q < F; ++q)
        acc[q] = rows[q] * coeffs[q];
    for (int j = 1; j < taps; ++j)
    {
        const float* v = rows + j * F;
        const float* c = coeffs + j * F;
        for (int q = 0; q < F; ++q)
            acc[q] += v[q] * c[q];
    }
    float sum = 0.0f;
    for (int q = 0; q < F; ++q)
        sum += acc[q];
    return sum;
}
} // namespace

void ResamplerBank::interpolate (float x, float* out) noexcept
{
    float* ring = inputRing.data();
    ring[writeIndex] = x;
    ring[writeIndex + taps] = x;

    // The window starts with the newest value, then the taps - 1 older ones, oldest first.
    const float* window = ring + writeIndex;
    switch (factor)
    {
        case 4: interpolateWindow<4> (window, interpolationTaps.data(), taps, out); break;
        case 8: interpolateWindow<8> (window, interpolationTaps.data(), taps, out); break;
        default: interpolateWindow<16> (window, interpolationTaps.data(), taps, out); break;
    }
    writeIndex = writeIndex + 1 == taps ? 0 : writeIndex + 1;
}

float ResamplerBank::decimate (const float* in) noexcept
{
    float* rows = shapedRings.data();
    float* newest = rows + (size_t) decimationIndex * (size_t) factor;
    float* mirror = rows + (size_t) (decimationIndex + taps) * (size_t) factor;
    for (int q = 0; q < factor; ++q)
    {
        newest[q] = in[q];
        mirror[q] = in[q];
    }

    float sum;
    switch (factor)
    {
        case 4: sum = decimateWindow<4> (newest, decimationTaps.data(), taps); break;
        case 8: sum = decimateWindow<8> (newest, decimationTaps.data(), taps); break;
        default: sum = decimateWindow<16> (newest, decimationTaps.data(), taps); break;
    }
    decimationIndex = decimationIndex + 1 == taps ? 0 : decimationIndex + 1;
    return sum * inverseFactor;
}
