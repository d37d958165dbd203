#include "dsp/ResamplerBank.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
    inputRing.setLength (taps);
    if (factor == 4)
    {
        inputPairs.assign ((std::size_t) (16 * taps), 0.0f);
        rowPairs.assign ((std::size_t) (16 * taps), 0.0f);
        pairTaps.resize ((std::size_t) (16 * taps));
        for (int j = 0; j < taps; ++j)
            for (int p = 0; p < 8; ++p)
            {
                pairTaps[(std::size_t) (16 * j + p)] = interpolationTaps[(std::size_t) (4 * j + p % 4)];
                pairTaps[(std::size_t) (16 * j + 8 + p)] = decimationTaps[(std::size_t) (4 * j + p % 4)];
            }
    }
    shapedRings.assign ((std::size_t) (2 * taps * factor), 0.0f);
}

void ResamplerBank::clear()
{
    inputRing.clear();
    std::fill (inputPairs.begin(), inputPairs.end(), 0.0f);
    std::fill (rowPairs.begin(), rowPairs.end(), 0.0f);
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

#if SKORVATH_RESAMPLER_WIDE
namespace
{
using resampling::Vec8;
using resampling::Vec8Unaligned;

__attribute__ ((target ("avx"))) inline Vec8 load8 (const float* p) noexcept
{
    return *reinterpret_cast<const Vec8Unaligned*> (p);
}
__attribute__ ((target ("avx"))) inline void store8 (float* p, Vec8 v) noexcept
{
    *reinterpret_cast<Vec8Unaligned*> (p) = v;
}
__attribute__ ((target ("avx"))) inline Vec8 join (Vec4 low, Vec4 high) noexcept
{
    return (Vec8)_mm256_insertf128_ps (_mm256_castps128_ps256 ((__m128)low), (__m128)high, 1);
}

// Windows of two consecutive samples, the first sample's in the low half. `first` is tap 0
// of both; tap j >= 1 of both is the pair entry at pairs + 8 * j, with the coefficients at
// coeffs + 16 * j. The sums run as in the single-sample form: tap 0 starts the even sum,
// then odd and even taps alternate.
template <int Taps>
__attribute__ ((target ("avx"))) inline Vec8 pairWindow (Vec8 first, const float* pairs, const float* coeffs,
                                                         int runtimeTaps) noexcept
{
    const int taps = Taps > 0 ? Taps : runtimeTaps;
    Vec8 even = first * load8 (coeffs), odd = Vec8{};
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        odd += load8 (pairs + 8 * j) * load8 (coeffs + 16 * j);
        even += load8 (pairs + 8 * (j + 1)) * load8 (coeffs + 16 * (j + 1));
    }
    for (; j < taps; ++j)
        odd += load8 (pairs + 8 * j) * load8 (coeffs + 16 * j);
    return even + odd;
}
} // namespace

__attribute__ ((target ("avx"))) void ResamplerBank::interpolateRun4 (const float* x, int count,
                                                                      float* out) noexcept
{
    // The ring's length is taps; read from the view, it is the only one the loop holds.
    const MirroredLine<1>::View ring = inputRing.view();
    const int length = ring.length;
    const float* coeffs = pairTaps.data();
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        // The second value goes where the first window still reads its oldest tap, so it
        // is stored only after the windows.
        const int w = writeIndex;
        const int next = ring.next (w);
        ring.write (0, w, x[i]);
        // Pair entries in single stores of their own width (see storeInputPair).
        const int before = w == 0 ? length - 1 : w - 1;
        const Vec8 completed = join (splatVec4 (ring.from (0, before)[0]), splatVec4 (x[i]));
        store8 (inputPairs.data() + 8 * before, completed);
        store8 (inputPairs.data() + 8 * (before + length), completed);
        const Vec8 first = join (splatVec4 (x[i]), splatVec4 (x[i + 1]));
        const float* window = inputPairs.data() + 8 * w;
        store8 (out + 4 * i, length == 16 ? pairWindow<16> (first, window, coeffs, length)
                                          : pairWindow<0> (first, window, coeffs, length));
        ring.write (0, next, x[i + 1]);
        store8 (inputPairs.data() + 8 * w, first);
        store8 (inputPairs.data() + 8 * (w + length), first);
        writeIndex = ring.next (next);
    }
    if (i < count)
        interpolateFixed<4> (x[i], out + 4 * i);
}

__attribute__ ((target ("avx"))) void ResamplerBank::decimateRun4 (const float* in, int count,
                                                                   float* y) noexcept
{
    float* rows = shapedRings.data();
    const float* coeffs = pairTaps.data() + 8;
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        const int d = decimationIndex;
        const int next = nextRingPosition (d, taps);
        const Vec4 a = loadVec4 (in + 4 * i), b = loadVec4 (in + 4 * i + 4);
        storeVec4 (rows + 4 * d, a);
        storeVec4 (rows + 4 * (d + taps), a);
        const int before = d == 0 ? taps - 1 : d - 1;
        const Vec8 completed = join (loadVec4 (rows + 4 * before), a);
        store8 (rowPairs.data() + 8 * before, completed);
        store8 (rowPairs.data() + 8 * (before + taps), completed);
        const Vec8 first = load8 (in + 4 * i);
        const float* window = rowPairs.data() + 8 * d;
        const Vec8 both = taps == 16 ? pairWindow<16> (first, window, coeffs, taps)
                                     : pairWindow<0> (first, window, coeffs, taps);
        storeVec4 (rows + 4 * next, b);
        storeVec4 (rows + 4 * (next + taps), b);
        store8 (rowPairs.data() + 8 * d, first);
        store8 (rowPairs.data() + 8 * (d + taps), first);
        y[i] = ((both[0] + both[1]) + (both[2] + both[3])) * inverseFactor;
        y[i + 1] = ((both[4] + both[5]) + (both[6] + both[7])) * inverseFactor;
        decimationIndex = nextRingPosition (next, taps);
    }
    if (i < count)
        y[i] = decimateFixed<4> (in + 4 * i);
}
#else
void ResamplerBank::interpolateRun4 (const float* x, int count, float* out) noexcept
{
    for (int i = 0; i < count; ++i)
        interpolateFixed<4> (x[i], out + 4 * i);
}

void ResamplerBank::decimateRun4 (const float* in, int count, float* y) noexcept
{
    for (int i = 0; i < count; ++i)
        y[i] = decimateFixed<4> (in + 4 * i);
}
#endif
