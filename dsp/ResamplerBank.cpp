/*
 * Designs one low-pass filter and runs it as a polyphase up-sampler and down-sampler, a sample at
 * a time, in pairs at 4x, or for two channels at once. The constructor derives every coefficient
 * table from a single prototype, reordered for each direction. The two directions keep separate
 * histories and positions. A history can sit in its ring, in a line or, at 4x, also as pair
 * entries, and flags tell which copies are behind; the forms here bring up to date what they read
 * before they run. The stereo entry points take a build that both banks share, or run each channel
 * alone.
 */
#include "dsp/ResamplerBank.h"

#include "dsp/ResamplerWide.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // The sinc fills M - 1 places so that it peaks on a whole index and is symmetric about it; the
    // last place is set to zero. With factor 4 and 16 taps, M is 64, the sinc covers 0 to 62 and
    // the peak is at 31.
    const int centre = (M - 2) / 2;
    std::vector<double> h ((std::size_t)M, 0.0);
    for (int i = 0; i <= M - 2; ++i)
    {
        const double d = i - centre;
        // The peak is set by hand because the formula would divide zero by zero there. The
        // coefficients add up to about factor, so each phase adds up to about 1 and interpolation
        // keeps the level; decimation uses all the phases and has to multiply by inverseFactor.
        h[(std::size_t)i] = i == centre ? 1.0 : factor * std::sin (pi * d / factor) / (pi * d);
    }
    h[(std::size_t) (M - 1)] = 0.0;

    prototype.resize ((std::size_t)M);
    const double E = M - 1;
    for (int i = 0; i < M; ++i)
    {
        // A four-term cosine window. Its terms add up to about 0.00006 at both ends and to about 1
        // in the middle, so the sinc fades out instead of being cut off.
        const double w = 0.35875 - 0.48829 * std::cos (2.0 * pi * i / E) +
                         0.14128 * std::cos (4.0 * pi * i / E) - 0.01168 * std::cos (6.0 * pi * i / E);
        prototype[(std::size_t)i] = (float)h[(std::size_t)i] * (float)w;
    }

    table.resize ((std::size_t)M);
    // Phase p takes every factor-th coefficient from index p, stored backwards. With factor 4 and
    // 16 taps, phase 1 has prototype[61] at tap 0 and prototype[1] at tap 15.
    for (int p = 0; p < factor; ++p)
        for (int j = 0; j < taps; ++j)
            table[(std::size_t) (p * taps + j)] = prototype[(std::size_t) (p + (taps - 1 - j) * factor)];

    interpolationTaps.resize ((std::size_t)M);
    decimationTaps.resize ((std::size_t)M);
    for (int j = 0; j < taps; ++j)
        for (int p = 0; p < factor; ++p)
        {
            // At 4x the four phases of tap 2 lie at 8 to 11, so a single four-float load fetches
            // them.
            interpolationTaps[(std::size_t) (j * factor + p)] = table[(std::size_t) (p * taps + j)];
            // sub-sample q of the decimator's window uses phase (factor - 1 - q)
            decimationTaps[(std::size_t) (j * factor + p)] =
                table[(std::size_t) ((factor - 1 - p) * taps + j)];
        }

#if SKORVATH_RESAMPLER_WIDE
    // GCC asks for this before __builtin_cpu_supports in code that may run ahead of static
    // constructors, as a bank with static storage could.
    __builtin_cpu_init();
    // wideAvailable keeps what the processor can do while wide is what the bank uses, so
    // limitVectorUnits can lower the choice and raise it again later.
    wideAvailable = wide = __builtin_cpu_supports ("avx");
    // The stereo forms are written for the product's taps. Only 64-bit builds: the shaper
    // marks a channel's undecided excursions with a signalling NaN, which x87 arithmetic
    // would not keep.
#if defined(__x86_64__)
    stereoAvailable = vectorUnitsOfThisProcessor() != VectorUnits::base && taps == (factor == 16 ? 32 : 16);
    stereoUnits = stereoAvailable ? vectorUnitsOfThisProcessor() : VectorUnits::base;
#endif
#endif
    // Has to follow the lines above, since it reads wide and stereoUnits.
    chooseFused();
    inputRing.setLength (taps);
    if (factor == 4)
    {
        inputPairs.assign ((std::size_t) (16 * taps), 0.0f);
        rowPairs.assign ((std::size_t) (16 * taps), 0.0f);
        pairTaps.resize ((std::size_t) (16 * taps));
        for (int j = 0; j < taps; ++j)
            for (int p = 0; p < 8; ++p)
            {
                // Each tap takes 16 floats: its interpolation phases twice, then its decimation
                // phases twice. The pair loops therefore step by 16 per tap, and decimateRun4
                // starts 8 floats in.
                pairTaps[(std::size_t) (16 * j + p)] = interpolationTaps[(std::size_t) (4 * j + p % 4)];
                pairTaps[(std::size_t) (16 * j + 8 + p)] = decimationTaps[(std::size_t) (4 * j + p % 4)];
            }
    }
    shapedRings.assign ((std::size_t) (2 * taps * factor), 0.0f);
    valueLine.assign ((std::size_t) (2 * taps), 0.0f);
    // At 8x with 16 taps this is 15 kept rows and 256 new ones, 271 rows or 2168 floats, so the
    // longest run that rowsToFill accepts fits once the kept rows are at the start.
    rowLine.assign ((std::size_t) ((factor >= 8 ? taps - 1 + rowsInPlace : 2 * taps) * factor), 0.0f);
}

// The lines keep their old contents, but with both behind flags down the zeroed rings count as the
// history. The pair entries are zero like the rings, so they are not stale either. The ring
// positions can stay where they are, because every place holds the same zero.
void ResamplerBank::clear()
{
    inputRing.clear();
    std::fill (inputPairs.begin(), inputPairs.end(), 0.0f);
    std::fill (rowPairs.begin(), rowPairs.end(), 0.0f);
    std::fill (shapedRings.begin(), shapedRings.end(), 0.0f);
    inputPairsStale = rowPairsStale = false;
    inputRingBehind = shapedRingBehind = false;
    rowLineStart = 0;
}

void ResamplerBank::catchUpInputRing() noexcept
{
    // The window after the next write reads the older values from writeIndex + 1 on.
    inputRingBehind = false;
    const MirroredLine<1>::View ring = inputRing.view();
    // The line runs from oldest to newest. With 16 taps and writeIndex 5, its 15 values go to
    // places 6 to 15 and then 0 to 4. Place 5 is left alone, as the next write replaces it.
    int w = ring.next (writeIndex);
    for (int k = 0; k < taps - 1; ++k)
    {
        ring.write (0, w, valueLine[(std::size_t)k]);
        w = ring.next (w);
    }
}

void ResamplerBank::catchUpShapedRing() noexcept
{
    shapedRingBehind = false;
    // The same order as for the input, one row at a time. This ring is a plain vector, so the
    // second copy, taps rows further on, has to be written here as well; without it a window that
    // runs past the ring's end would read old rows.
    int at = nextRingPosition (decimationIndex, taps);
    for (int k = 0; k < taps - 1; ++k)
    {
        const float* row = keptRows() + (std::size_t)k * (std::size_t)factor;
        std::copy (row, row + factor, shapedRings.data() + (std::size_t)at * (std::size_t)factor);
        std::copy (row, row + factor, shapedRings.data() + (std::size_t) (at + taps) * (std::size_t)factor);
        at = nextRingPosition (at, taps);
    }
}

void ResamplerBank::makeRoomForRows (int count) noexcept
{
    const int reach = taps - 1;
    const std::size_t F = (std::size_t)factor;
    if (!shapedRingBehind)
    {
        // Thanks to the mirror the kept rows are contiguous whatever the position: with 16 taps
        // and decimationIndex 15 they are rows 16 to 30. From here on the line holds the history,
        // so the flag must go up, or later rows added to the line would be missed by the forms
        // that read the ring.
        const float* kept = shapedRings.data() + (std::size_t) (decimationIndex + 1) * F;
        std::copy (kept, kept + (std::size_t)reach * F, rowLine.data());
        rowLineStart = 0;
        shapedRingBehind = true;
    }
    else if (!rowsFitBehindKept (count))
    {
        // Forward, to lower addresses: each row is read before anything overwrites it.
        std::copy (keptRows(), keptRows() + (std::size_t)reach * F, rowLine.data());
        // At 8x with 16 taps and 64 new rows, a start of 190 needs 269 of the 271 rows and stays,
        // while a start of 200 would need 279 and moves back to 0.
        rowLineStart = 0;
    }
}

float* ResamplerBank::rowsToFill (int count) noexcept
{
    // Only the AVX2 stereo form reads the line; for the others the kept rows would go back
    // and forth between the line and the ring every run.
    if (factor < 8 || count > rowsInPlace || stereoUnits != VectorUnits::avx2)
        return nullptr;
    // This does not advance the history: if nothing decimates in between, a second call with the
    // same count returns the same address. Callers need a buffer of their own for the nullptr
    // case.
    makeRoomForRows (count);
    return keptRows() + (std::size_t) (taps - 1) * (std::size_t)factor;
}

void ResamplerBank::rebuildInputPairs() noexcept
{
    // The entries are made from the ring, so it must hold the newest values first; otherwise the
    // old history would be copied and then marked as current.
    if (inputRingBehind)
        catchUpInputRing();
    // Entry p holds values p and p + 1, as storing each value in turn leaves it.
    inputPairsStale = false;
    for (int p = 0; p < taps; ++p)
    {
        // For the last place, v[1] is the mirrored copy of place 0, so the entry wraps round
        // without a special case.
        const float* v = inputRing.view().from (0, p);
        for (float* e : {inputPairs.data() + 8 * p, inputPairs.data() + 8 * (p + taps)})
        {
            storeVec4 (e, splatVec4 (v[0]));
            storeVec4 (e + 4, splatVec4 (v[1]));
        }
    }
}

void ResamplerBank::rebuildRowPairs() noexcept
{
    if (shapedRingBehind)
        catchUpShapedRing();
    rowPairsStale = false;
    for (int p = 0; p < taps; ++p)
    {
        // As with the input pairs, the last row finds its successor in the mirror, at row taps.
        const float* rows = shapedRings.data() + 4 * p;
        for (float* e : {rowPairs.data() + 8 * p, rowPairs.data() + 8 * (p + taps)})
        {
            storeVec4 (e, loadVec4 (rows));
            storeVec4 (e + 4, loadVec4 (rows + 4));
        }
    }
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
    // Any factor but 4 and 8 is run as 16, which would read past the tables of a smaller bank, so
    // the constructor's three factors are a precondition.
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
using resampling::join;
using resampling::load8;
using resampling::store8;
using resampling::Vec8;
using resampling::Vec8Unaligned;

// Windows of two consecutive samples, the first sample's in the low half. `first` is tap 0
// of both; tap j >= 1 of both is the pair entry at pairs + 8 * j, with the coefficients at
// coeffs + 16 * j. The sums run as in the single-sample form: tap 0 starts the even sum,
// then odd and even taps alternate.
template <int Taps, bool Fused>
__attribute__ ((target ("avx"))) inline Vec8 pairWindow (Vec8 first, const float* pairs, const float* coeffs,
                                                         int runtimeTaps) noexcept
{
    using resampling::multiplyAdd;
    // A count known at compile time lets the compiler unroll the loop; Taps of 0 means that the
    // count comes from runtimeTaps.
    const int taps = Taps > 0 ? Taps : runtimeTaps;
    Vec8 even = first * load8 (coeffs), odd = Vec8{};
    int j = 1;
    // With 16 taps the loop covers taps 1 to 14 and leaves tap 15 to the odd sum. Float addition
    // depends on its order, so changing this split here alone would make the values differ from
    // the single-sample form and so depend on the block size.
    for (; j + 1 < taps; j += 2)
    {
        multiplyAdd<Fused> (odd, load8 (pairs + 8 * j), load8 (coeffs + 16 * j));
        multiplyAdd<Fused> (even, load8 (pairs + 8 * (j + 1)), load8 (coeffs + 16 * (j + 1)));
    }
    for (; j < taps; ++j)
        multiplyAdd<Fused> (odd, load8 (pairs + 8 * j), load8 (coeffs + 16 * j));
    return even + odd;
}
template <bool Fused>
__attribute__ ((target ("avx"))) inline Vec8 pairWindowOf (Vec8 first, const float* pairs,
                                                           const float* coeffs, int taps) noexcept
{
    return taps == 16 ? pairWindow<16, Fused> (first, pairs, coeffs, taps)
                      : pairWindow<0, Fused> (first, pairs, coeffs, taps);
}
} // namespace

__attribute__ ((target ("avx"))) void ResamplerBank::interpolateRun4 (const float* x, int count,
                                                                      float* out) noexcept
{
    // Callers check runsInPairs first: the code needs AVX, and the pair entries exist only at 4x.
    if (inputRingBehind)
        catchUpInputRing();
    if (inputPairsStale)
        rebuildInputPairs();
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
        // Tap taps - 1 of both windows reads this entry, so it is stored before them. With 16 taps
        // and w at 3, before is 2 and the window reads the copy at 18; with w at 0 it reads entry
        // 15 itself.
        store8 (inputPairs.data() + 8 * before, completed);
        store8 (inputPairs.data() + 8 * (before + length), completed);
        const Vec8 first = join (splatVec4 (x[i]), splatVec4 (x[i + 1]));
        const float* window = inputPairs.data() + 8 * w;
        store8 (out + 4 * i, fused ? pairWindowOf<true> (first, window, coeffs, length)
                                   : pairWindowOf<false> (first, window, coeffs, length));
        // The windows read only pair entries, but the next step takes this value back from the
        // ring to complete the entry at next, which until then still holds old values.
        ring.write (0, next, x[i + 1]);
        store8 (inputPairs.data() + 8 * w, first);
        store8 (inputPairs.data() + 8 * (w + length), first);
        writeIndex = ring.next (next);
    }
    // An odd count leaves one sample. The single-sample form also updates the ring and the pair
    // entries, so the next run can start from either form.
    if (i < count)
        interpolateFixed<4> (x[i], out + 4 * i);
}

__attribute__ ((target ("avx"))) void ResamplerBank::decimateRun4 (const float* in, int count,
                                                                   float* y) noexcept
{
    if (shapedRingBehind)
        catchUpShapedRing();
    if (rowPairsStale)
        rebuildRowPairs();
    float* rows = shapedRings.data();
    // Skips the interpolation half of each tap's 16 coefficients.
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
        // Two consecutive rows in one load, the first in the low half: tap 0 of the two windows.
        const Vec8 first = load8 (in + 4 * i);
        const float* window = rowPairs.data() + 8 * d;
        const Vec8 both = fused ? pairWindowOf<true> (first, window, coeffs, taps)
                                : pairWindowOf<false> (first, window, coeffs, taps);
        // Needed by the next step, which reads this row from the ring as the first half of the
        // entry it completes.
        storeVec4 (rows + 4 * next, b);
        storeVec4 (rows + 4 * (next + taps), b);
        store8 (rowPairs.data() + 8 * d, first);
        store8 (rowPairs.data() + 8 * (d + taps), first);
        // The phases are added in the same grouping as in decimateWindowIn, so the rounding
        // matches. At 4x inverseFactor is 0.25.
        y[i] = ((both[0] + both[1]) + (both[2] + both[3])) * inverseFactor;
        y[i + 1] = ((both[4] + both[5]) + (both[6] + both[7])) * inverseFactor;
        decimationIndex = nextRingPosition (next, taps);
    }
    if (i < count)
        y[i] = decimateFixed<4> (in + 4 * i);
}

// The builds' choice; where a bank has no stereo form, each channel runs on its own.
void ResamplerBank::interpolateStereo (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                       const float* xR, int count, float* subL, float* subR) noexcept
{
    const VectorUnits units = sharedStereoUnits (left, right);
    if (units != VectorUnits::base)
    {
        if (units == VectorUnits::avx512)
            interpolateStereo512 (left, right, xL, xR, count, subL, subR);
        else
            interpolateStereo2 (left, right, xL, xR, count, subL, subR);
        return;
    }
    // The banks may differ in factor here, so each one steps through its output by its own.
    ResamplerBank* banks[2] = {&left, &right};
    const float* x[2] = {xL, xR};
    float* sub[2] = {subL, subR};
    for (int c = 0; c < 2; ++c)
        if (banks[c]->runsInPairs())
            banks[c]->interpolateRun4 (x[c], count, sub[c]);
        else
            for (int i = 0; i < count; ++i)
                banks[c]->interpolate (x[c][i], sub[c] + i * banks[c]->factor);
}

void ResamplerBank::decimateStereo (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                    const float* subR, int count, float* yL, float* yR) noexcept
{
    const VectorUnits units = sharedStereoUnits (left, right);
    if (units != VectorUnits::base)
    {
        if (units == VectorUnits::avx512)
            decimateStereo512 (left, right, subL, subR, count, yL, yR);
        else
            decimateStereo2 (left, right, subL, subR, count, yL, yR);
        return;
    }
    // Rows written through rowsToFill can be decimated here too: catching up copies the kept rows
    // into the ring and leaves the new ones in the line untouched.
    ResamplerBank* banks[2] = {&left, &right};
    const float* in[2] = {subL, subR};
    float* y[2] = {yL, yR};
    for (int c = 0; c < 2; ++c)
        if (banks[c]->runsInPairs())
            banks[c]->decimateRun4 (in[c], count, y[c]);
        else
            for (int i = 0; i < count; ++i)
                y[c][i] = banks[c]->decimate (in[c] + i * banks[c]->factor);
}
#else
// Builds without the 256-bit types have no pair loop, so the run is the single-sample form
// repeated, with the same rule that the factor must be 4.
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

void ResamplerBank::interpolateStereo (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                       const float* xR, int count, float* subL, float* subR) noexcept
{
    // Neither bank reads the other's state, so the two may differ in factor and the order of the
    // channels does not matter.
    for (int i = 0; i < count; ++i)
    {
        left.interpolate (xL[i], subL + i * left.factor);
        right.interpolate (xR[i], subR + i * right.factor);
    }
}

void ResamplerBank::decimateStereo (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                    const float* subR, int count, float* yL, float* yR) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        yL[i] = left.decimate (subL + i * left.factor);
        yR[i] = right.decimate (subR + i * right.factor);
    }
}
#endif
