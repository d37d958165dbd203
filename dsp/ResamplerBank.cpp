#include "dsp/ResamplerBank.h"

#include <cmath>

ResamplerBank::ResamplerBank (int f, int n)
    : factor (f)
    , taps (n)
    , inverseFactor (1.0f / (float)f)
{
    const int M = factor * taps;
    const double pi = 3.14159265358979323846;
    const int centre = (M - 2) / 2;
    std::vector<double> h ((std::size_t)M, 0.0);
    for (int i = 0; i <= M - 2; ++i)
    {
        const double d = i - centre;
        h[(std::size_t)i] = i == centre ? 1.0 : factor * std::sin (pi * d / factor) / (pi * d);
    }
    h[(std::size_t) (M - 1)] = 0.0;

    prototype.resize ((std::size_t)M);
    const double E = M - 1;
    for (int i = 0; i < M; ++i)
    {
        const double w = 0.35875 - 0.48829 * std::cos (2.0 * pi * i / E) +
                         0.14128 * std::cos (4.0 * pi * i / E) - 0.01168 * std::cos (6.0 * pi * i / E);
        prototype[(std::size_t)i] = (float)h[(std::size_t)i] * (float)w;
    }

    table.resize ((std::size_t)M);
    for (int p = 0; p < factor; ++p)
        for (int j = 0; j < taps; ++j)
            table[(std::size_t) (p * taps + j)] = prototype[(std::size_t) (p + (taps - 1 - j) * factor)];

    interpolationTaps.resize ((std::size_t)M);
    decimationTaps.resize ((std::size_t)M);
    for (int j = 0; j < taps; ++j)
        for (int p = 0; p < factor; ++p)
        {
            interpolationTaps[(std::size_t) (j * factor + p)] = table[(std::size_t) (p * taps + j)];
            // sub-sample q of the decimator's window uses phase (factor - 1 - q)
            decimationTaps[(std::size_t) (j * factor + p)] =
                table[(std::size_t) ((factor - 1 - p) * taps + j)];
        }

#if SKORVATH_RESAMPLER_WIDE
    __builtin_cpu_init();
    wideAvailable = wide = __builtin_cpu_supports ("avx");
#endif
    inputRing.assign ((std::size_t) (2 * taps), 0.0f);
    shapedRings.assign ((std::size_t) (2 * taps * factor), 0.0f);
}

void ResamplerBank::clear()
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (shapedRings.begin(), shapedRings.end(), 0.0f);
}

void ResamplerBank::interpolate (float x, float* out) noexcept
{
    switch (factor)
    {
    case 4:
        interpolateFixed<4> (x, out);
        break;
    case 8:
        interpolateFixed<8> (x, out);
        break;
    default:
        interpolateFixed<16> (x, out);
        break;
    }
}

float ResamplerBank::decimate (const float* in) noexcept
{
    switch (factor)
    {
    case 4:
        return decimateFixed<4> (in);
    case 8:
        return decimateFixed<8> (in);
    default:
        return decimateFixed<16> (in);
    }
}
