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
// Four-float vectors (GCC/Clang vector extensions): element-wise arithmetic, so each
// phase is still summed tap by tap; only the split into two partial sums (even and odd
// taps) for the short banks differs from a plain loop, by float rounding.
typedef float Vec4 __attribute__ ((vector_size (16)));
typedef float Vec4Unaligned __attribute__ ((vector_size (16), aligned (4)));

inline Vec4 load (const float* p) noexcept { return *reinterpret_cast<const Vec4Unaligned*> (p); }
inline void store (float* p, Vec4 v) noexcept { *reinterpret_cast<Vec4Unaligned*> (p) = v; }
inline Vec4 splat (float x) noexcept { return Vec4 { x, x, x, x }; }

template <int F>
inline void interpolateWindow (const float* window, const float* coeffs, int taps, float* out) noexcept
{
    constexpr int V = F / 4;
    Vec4 even[V], odd[V];
    for (int k = 0; k < V; ++k)
    {
        even[k] = splat (window[0]) * load (coeffs + 4 * k);
        odd[k] = Vec4 {};
    }
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        const Vec4 a = splat (window[j]), b = splat (window[j + 1]);
        const float* c = coeffs + j * F;
        for (int k = 0; k < V; ++k)
        {
            odd[k] += a * load (c + 4 * k);
            even[k] += b * load (c + F + 4 * k);
        }
    }
    for (; j < taps; ++j)
    {
        const Vec4 a = splat (window[j]);
        for (int k = 0; k < V; ++k)
            odd[k] += a * load (coeffs + j * F + 4 * k);
    }
    for (int k = 0; k < V; ++k)
        store (out + 4 * k, even[k] + odd[k]);
}

template <int F>
inline float decimateWindow (const float* rows, const float* coeffs, int taps) noexcept
{
    constexpr int V = F / 4;
    Vec4 even[V], odd[V];
    for (int k = 0; k < V; ++k)
    {
        even[k] = load (rows + 4 * k) * load (coeffs + 4 * k);
        odd[k] = Vec4 {};
    }
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        const float* v = rows + j * F;
        const float* c = coeffs + j * F;
        for (int k = 0; k < V; ++k)
        {
            odd[k] += load (v + 4 * k) * load (c + 4 * k);
            even[k] += load (v + F + 4 * k) * load (c + F + 4 * k);
        }
    }
    for (; j < taps; ++j)
        for (int k = 0; k < V; ++k)
            odd[k] += load (rows + j * F + 4 * k) * load (coeffs + j * F + 4 * k);
    Vec4 total = even[0] + odd[0];
    for (int k = 1; k < V; ++k)
        total += even[k] + odd[k];
    return (total[0] + total[1]) + (total[2] + total[3]);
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
