#pragma once

#include "dsp/MirroredLine.h"
#include "dsp/Vec4.h"
#include "dsp/VectorUnits.h"

#include <cstddef>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define SKORVATH_RESAMPLER_WIDE 1
#endif

namespace resampling
{
#if SKORVATH_RESAMPLER_WIDE
typedef float Vec8 __attribute__ ((vector_size (32)));
typedef float Vec8Unaligned __attribute__ ((vector_size (32), aligned (4)));
#endif

// The registers the single-sample windows run in: four floats in every build, eight where
// the processor has 256-bit registers (chosen at run time, so the build itself still runs
// on every x86-64; at 8x the narrow form, with twice the independent sums, measured
// faster). GCC/Clang vector extensions: element-wise arithmetic, so each phase is still
// summed tap by tap, in the same order at either width; only the split into two partial
// sums (even and odd taps) for the short banks differs from a plain loop, by float rounding.
// Each tap's multiply and add are separate, or, in the fused forms, one fused multiply-add
// (one rounding instead of two), taken only where the processor has FMA. The loops below
// are written once; the eight-float register's steps are built for AVX and pass it by
// reference, so they are inlined only once a loop is inside a function built for AVX
// (below), and no call passes such a register by value outside one.
#if SKORVATH_RESAMPLER_WIDE
// sum + a b rounded once, for processors with FMA: the instruction itself, so that code
// built for the plainer sets never lets the compiler fuse anything else.
__attribute__ ((always_inline)) inline void fusedMultiplyAdd (Vec4& sum, const Vec4& a,
                                                              const Vec4& b) noexcept
{
    __asm__("vfmadd231ps %2, %1, %0" : "+x"(sum) : "x"(a), "x"(b));
}
// Built for AVX, so not always_inline: like Register<Vec8>'s steps below, it is inlined once
// the loop that calls it is inside a function built for AVX.
__attribute__ ((target ("avx"))) inline void fusedMultiplyAdd (Vec8& sum, const Vec8& a,
                                                               const Vec8& b) noexcept
{
    __asm__("vfmadd231ps %2, %1, %0" : "+x"(sum) : "x"(a), "x"(b));
}
#endif
// sum += a b, fused or as a multiply and an add.
template <bool Fused, typename V>
__attribute__ ((always_inline)) inline void multiplyAdd (V& sum, const V& a, const V& b) noexcept
{
#if SKORVATH_RESAMPLER_WIDE
    if constexpr (Fused)
    {
        // Through a local: an operand bound to an array element keeps the array in memory.
        V t = sum;
        fusedMultiplyAdd (t, a, b);
        sum = t;
        return;
    }
#endif
    sum += a * b;
}

template <typename V> struct Register;
template <> struct Register<Vec4>
{
    static constexpr int width = 4;
    __attribute__ ((always_inline)) static void load (Vec4& v, const float* p) noexcept { v = loadVec4 (p); }
    __attribute__ ((always_inline)) static void store (float* p, const Vec4& v) noexcept { storeVec4 (p, v); }
    __attribute__ ((always_inline)) static void splat (Vec4& v, float x) noexcept { v = splatVec4 (x); }
    // A window's four-phase groups summed in order.
    __attribute__ ((always_inline)) static void addGroups (Vec4& total, const Vec4& groups,
                                                           bool first) noexcept
    {
        total = first ? groups : total + groups;
    }
};
#if SKORVATH_RESAMPLER_WIDE
template <> struct Register<Vec8>
{
    static constexpr int width = 8;
    __attribute__ ((target ("avx"))) static void load (Vec8& v, const float* p) noexcept
    {
        v = *reinterpret_cast<const Vec8Unaligned*> (p);
    }
    __attribute__ ((target ("avx"))) static void store (float* p, const Vec8& v) noexcept
    {
        *reinterpret_cast<Vec8Unaligned*> (p) = v;
    }
    __attribute__ ((target ("avx"))) static void splat (Vec8& v, float x) noexcept
    {
        v = Vec8{x, x, x, x, x, x, x, x};
    }
    __attribute__ ((always_inline)) static void addGroups (Vec4& total, const Vec8& groups,
                                                           bool first) noexcept
    {
        const Vec4 low{groups[0], groups[1], groups[2], groups[3]};
        const Vec4 high{groups[4], groups[5], groups[6], groups[7]};
        total = first ? low : total + low;
        total += high;
    }
};
#endif

template <typename V, int F, bool Fused>
__attribute__ ((always_inline)) inline void interpolateWindowIn (const float* window, const float* coeffs,
                                                                 int taps, float* out) noexcept
{
    using R = Register<V>;
    constexpr int W = R::width, N = F / W;
    V even[N], odd[N], a, b, c;
    R::splat (a, window[0]);
    for (int k = 0; k < N; ++k)
    {
        R::load (c, coeffs + W * k);
        even[k] = a * c;
        odd[k] = V{};
    }
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        R::splat (a, window[j]);
        R::splat (b, window[j + 1]);
        const float* t = coeffs + j * F;
        for (int k = 0; k < N; ++k)
        {
            R::load (c, t + W * k);
            multiplyAdd<Fused> (odd[k], a, c);
            R::load (c, t + F + W * k);
            multiplyAdd<Fused> (even[k], b, c);
        }
    }
    for (; j < taps; ++j)
    {
        R::splat (a, window[j]);
        for (int k = 0; k < N; ++k)
        {
            R::load (c, coeffs + j * F + W * k);
            multiplyAdd<Fused> (odd[k], a, c);
        }
    }
    for (int k = 0; k < N; ++k)
        R::store (out + W * k, even[k] + odd[k]);
}

template <typename V, int F, bool Fused>
__attribute__ ((always_inline)) inline float decimateWindowIn (const float* rows, const float* coeffs,
                                                               int taps) noexcept
{
    using R = Register<V>;
    constexpr int W = R::width, N = F / W;
    V even[N], odd[N], v, c;
    for (int k = 0; k < N; ++k)
    {
        R::load (v, rows + W * k);
        R::load (c, coeffs + W * k);
        even[k] = v * c;
        odd[k] = V{};
    }
    int j = 1;
    for (; j + 1 < taps; j += 2)
    {
        const float* r = rows + j * F;
        const float* t = coeffs + j * F;
        for (int k = 0; k < N; ++k)
        {
            R::load (v, r + W * k);
            R::load (c, t + W * k);
            multiplyAdd<Fused> (odd[k], v, c);
            R::load (v, r + F + W * k);
            R::load (c, t + F + W * k);
            multiplyAdd<Fused> (even[k], v, c);
        }
    }
    for (; j < taps; ++j)
        for (int k = 0; k < N; ++k)
        {
            R::load (v, rows + j * F + W * k);
            R::load (c, coeffs + j * F + W * k);
            multiplyAdd<Fused> (odd[k], v, c);
        }
    Vec4 total{};
    for (int k = 0; k < N; ++k)
        R::addGroups (total, even[k] + odd[k], k == 0);
    return (total[0] + total[1]) + (total[2] + total[3]);
}

template <int F, bool Fused = false>
inline void interpolateWindow (const float* window, const float* coeffs, int taps, float* out) noexcept
{
    interpolateWindowIn<Vec4, F, Fused> (window, coeffs, taps, out);
}
template <int F, bool Fused = false>
inline float decimateWindow (const float* rows, const float* coeffs, int taps) noexcept
{
    return decimateWindowIn<Vec4, F, Fused> (rows, coeffs, taps);
}
#if SKORVATH_RESAMPLER_WIDE
// The same eight phases at a time, for the 16x banks.
template <int F, bool Fused>
__attribute__ ((target ("avx"))) inline void interpolateWindowWide (const float* window, const float* coeffs,
                                                                    int taps, float* out) noexcept
{
    interpolateWindowIn<Vec8, F, Fused> (window, coeffs, taps, out);
}
template <int F, bool Fused>
__attribute__ ((target ("avx"))) inline float decimateWindowWide (const float* rows, const float* coeffs,
                                                                  int taps) noexcept
{
    return decimateWindowIn<Vec8, F, Fused> (rows, coeffs, taps);
}
#endif
} // namespace resampling

/** Polyphase windowed-sinc FIR up- and down-sampler for one channel at a factor of 4, 8 or
    16. Both histories are mirrored (every value stored twice, one ring length apart) so
    each window is one contiguous run.

    Owned by the Shaper, one per oversampling factor and channel; run on the audio
    thread. Only the constructor allocates.
*/
class ResamplerBank
{
public:
    /** Designs the filter and sizes the histories for a factor of 4, 8 or 16. */
    ResamplerBank (int factor, int tapsPerPhase);

    int getFactor() const noexcept { return factor; }
    int getTapsPerPhase() const noexcept { return taps; }

    /** The designed prototype (factor * taps values) and the polyphase table. */
    const std::vector<float>& getPrototype() const noexcept { return prototype; }
    float getTableValue (int phase, int tap) const noexcept
    {
        return table[(std::size_t) (phase * taps + tap)];
    }

    /** Forgets both histories. */
    void clear();

    /** The 256-bit form is taken where the processor has it; it can be turned off to
        compare the two, which give the same values unless the bank's forms are fused (see
        usesFusedMultiplyAdd).
    */
    bool usesWideRegisters() const noexcept { return wide; }
    void setWideRegistersAllowed (bool allowed) noexcept
    {
        limitVectorUnits (allowed ? VectorUnits::avx512 : VectorUnits::base);
    }
    /** Holds the bank to the builds up to `most` (and what the processor has), so that a
        test can compare each with the base form.
    */
    void limitVectorUnits (VectorUnits most) noexcept
    {
        wide = wideAvailable && most != VectorUnits::base;
        stereoUnits = stereoAvailable ? vectorUnitsAtMost (most) : VectorUnits::base;
        chooseFused();
    }

    /** Where the AVX2 forms run and the processor has FMA, every form the bank takes (the
        stereo ones, the pairs and the single-sample one) adds each tap with a fused
        multiply-add: one rounding a tap instead of two, and fewer instructions. The values
        then differ from the base form's by rounding, and are the same whichever of the
        bank's forms runs, so the block size changes nothing. (The AVX-512 forms keep the
        multiplies and adds apart.) A test can turn it off to compare the AVX2 forms with
        the base one to the bit.
    */
    bool usesFusedMultiplyAdd() const noexcept { return fused; }
    void setFusedMultiplyAddAllowed (bool allowed) noexcept
    {
        fusedAllowed = allowed;
        chooseFused();
    }

    /** Where the processor has AVX2 or AVX-512VL, the banks of the two channels (the same
        factor and taps as the product's) run together, several samples of each at a time,
        so that each coefficient is loaded once for several windows and each history value
        once for the windows that share it. Every lane does the arithmetic of the
        single-sample form and the histories end up as it leaves them, so the values are the
        same.
    */
    bool runsStereo() const noexcept { return stereoUnits != VectorUnits::base; }
    /** The build the stereo forms take (base where they do not run). */
    VectorUnits stereoVectorUnits() const noexcept { return stereoUnits; }
    /** `count` samples of each channel to count * factor sub-samples of each. */
    static void interpolateStereo (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                   const float* xR, int count, float* subL, float* subR) noexcept;
    /** count * factor sub-samples of each channel back to `count` output samples of each. */
    static void decimateStereo (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                const float* subR, int count, float* yL, float* yR) noexcept;

    /** Where the next `count` rows of sub-samples (count * factor floats) can be written so
        that decimateStereo reads them where they are, beside the rows it keeps from the last
        run, with nothing copied: where the AVX2 stereo form runs at 8x and 16x, for up to
        rowsInPlace samples; nullptr elsewhere. The rows must go to decimateStereo before
        anything else decimates on this bank.
    */
    float* rowsToFill (int count) noexcept;
    static constexpr int rowsInPlace = 256;

    /** Runs of input samples at 4x with 256-bit registers, two samples per register: every
        lane does the arithmetic of the single-sample form, so the values are the same.
    */
    bool runsInPairs() const noexcept { return wide && factor == 4; }
    /** `count` samples to count * 4 sub-samples, sample by sample. */
    void interpolateRun4 (const float* x, int count, float* subSamples) noexcept;
    /** count * 4 sub-samples back to `count` output samples. */
    void decimateRun4 (const float* subSamples, int count, float* y) noexcept;

    /** One input sample to `factor` sub-samples. */
    void interpolate (float x, float* subSamples) noexcept;
    /** `factor` sub-samples back to one output sample. */
    float decimate (const float* subSamples) noexcept;

    /** The same with the factor known at compile time (it must equal getFactor()). */
    template <int F> void interpolateFixed (float x, float* out) noexcept
    {
        if (inputRingBehind)
            catchUpInputRing();
        const MirroredLine<1>::View ring = inputRing.view();
        ring.write (0, writeIndex, x);
        if constexpr (F == 4)
        {
            storeInputPair (writeIndex, x);
        }
        // The window starts with the newest value, then the taps - 1 older ones, oldest first
        // (the ring is taps long).
        const float* window = ring.from (0, writeIndex);
#if SKORVATH_RESAMPLER_WIDE
        if constexpr (F >= 16)
            if (wide)
            {
                if (fused)
                    resampling::interpolateWindowWide<F, true> (window, interpolationTaps.data(), ring.length,
                                                                out);
                else
                    resampling::interpolateWindowWide<F, false> (window, interpolationTaps.data(),
                                                                 ring.length, out);
                writeIndex = ring.next (writeIndex);
                return;
            }
        if (fused)
        {
            resampling::interpolateWindow<F, true> (window, interpolationTaps.data(), ring.length, out);
            writeIndex = ring.next (writeIndex);
            return;
        }
#endif
        resampling::interpolateWindow<F> (window, interpolationTaps.data(), ring.length, out);
        writeIndex = ring.next (writeIndex);
    }

    template <int F> float decimateFixed (const float* in) noexcept
    {
        if (shapedRingBehind)
            catchUpShapedRing();
        float* newest = shapedRings.data() + (std::size_t)decimationIndex * (std::size_t)F;
        float* mirror = shapedRings.data() + (std::size_t) (decimationIndex + taps) * (std::size_t)F;
        // Whole-vector copies: the window below reads these rows back as vectors.
        for (int q = 0; q < F; q += 4)
        {
            const Vec4 v = loadVec4 (in + q);
            storeVec4 (newest + q, v);
            storeVec4 (mirror + q, v);
        }
        if constexpr (F == 4)
            storeRowPair (decimationIndex, in);
        float sum;
#if SKORVATH_RESAMPLER_WIDE
        if (F >= 16 && wide)
            sum = fused ? resampling::decimateWindowWide<F, true> (newest, decimationTaps.data(), taps)
                        : resampling::decimateWindowWide<F, false> (newest, decimationTaps.data(), taps);
        else if (fused)
            sum = resampling::decimateWindow<F, true> (newest, decimationTaps.data(), taps);
        else
#endif
            sum = resampling::decimateWindow<F> (newest, decimationTaps.data(), taps);
        decimationIndex = nextRingPosition (decimationIndex, taps);
        return sum * inverseFactor;
    }

private:
    // The stereo forms of each build (the banks known to run them).
    // The stereo form both banks can run together, or base where they cannot.
    static VectorUnits sharedStereoUnits (const ResamplerBank& left, const ResamplerBank& right) noexcept
    {
        const bool alike =
            right.stereoUnits == left.stereoUnits && right.factor == left.factor && right.taps == left.taps;
        return alike ? left.stereoUnits : VectorUnits::base;
    }
    static void interpolateStereo512 (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                      const float* xR, int count, float* subL, float* subR) noexcept;
    static void decimateStereo512 (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                   const float* subR, int count, float* yL, float* yR) noexcept;
    // Their steps at 4x (two samples) and at 8x and 16x (four, then two) from sample i on.
    static int interpolatePairs512 (ResamplerBank& left, ResamplerBank& right, const float* const* x,
                                    float* const* sub, int i, int count) noexcept;
    static int interpolateSteps512 (ResamplerBank& left, ResamplerBank& right, const float* const* x,
                                    float* const* sub, int i, int count) noexcept;
    static int decimatePairs512 (ResamplerBank& left, ResamplerBank& right, const float* const* in,
                                 float* const* y, int i, int count) noexcept;
    static int decimateSteps512 (ResamplerBank& left, ResamplerBank& right, const float* const* in,
                                 float* const* y, int i, int count) noexcept;
    static void interpolateStereo2 (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                    const float* xR, int count, float* subL, float* subR) noexcept;
    static void decimateStereo2 (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                 const float* subR, int count, float* yL, float* yR) noexcept;
    // The AVX2 forms at 4x, one channel's eight samples at a time (count a multiple of eight).
    void interpolateEights (const float* x, int count, float* out) noexcept;
    void decimateEights (const float* in, int count, float* y) noexcept;
    // The stereo forms at 4x, four samples at a time (count a multiple of four).
    static void interpolateQuads (ResamplerBank& left, ResamplerBank& right, const float* xL, const float* xR,
                                  int count, float* subL, float* subR) noexcept;
    static void decimateQuads (ResamplerBank& left, ResamplerBank& right, const float* subL,
                               const float* subR, int count, float* yL, float* yR) noexcept;

    // At 4x each history also keeps pair entries: entry p holds value (or row) p, four
    // floats, then value p + 1, so one 256-bit load gives one tap of two consecutive
    // windows. Storing value p completes entry p - 1. (The runs write each entry with one
    // store of the load's width, so a load right after it gets the value forwarded.)
    void storeInputPair (int index, float x) noexcept
    {
        if (inputPairs.empty())
            return;
        if (inputPairsStale)
            rebuildInputPairs();
        const int before = index == 0 ? taps - 1 : index - 1;
        const float v = inputRing.read (0, index, 1);
        float* e = inputPairs.data() + 8 * before;
        storeVec4 (e, splatVec4 (v));
        storeVec4 (e + 4, splatVec4 (x));
        float* m = e + 8 * taps;
        storeVec4 (m, splatVec4 (v));
        storeVec4 (m + 4, splatVec4 (x));
    }
    void storeRowPair (int index, const float* row) noexcept
    {
        if (rowPairs.empty())
            return;
        if (rowPairsStale)
            rebuildRowPairs();
        const int before = index == 0 ? taps - 1 : index - 1;
        const Vec4 v = loadVec4 (shapedRings.data() + 4 * before), x = loadVec4 (row);
        float* e = rowPairs.data() + 8 * before;
        storeVec4 (e, v);
        storeVec4 (e + 4, x);
        storeVec4 (e + 8 * taps, v);
        storeVec4 (e + 8 * taps + 4, x);
    }

    int factor, taps;
    float inverseFactor;
    std::vector<float> prototype, table;
    // Tap-major copies of the table so the inner loops run over phases (contiguous).
    std::vector<float> interpolationTaps, decimationTaps;
    MirroredLine<1> inputRing; // taps long
    // Mirrored like inputRing, with entries of several floats instead of one, at the same
    // index: 2 * taps entries each.
    std::vector<float> inputPairs, rowPairs; // 4x only: entries of 8 floats
    std::vector<float> pairTaps;             // 4x only: each tap's 4 phases twice over
    std::vector<float> shapedRings;          // rows of `factor` sub-samples
    // The AVX2 stereo forms keep the last taps - 1 values (rows) in a line, the next run's
    // first ones beside them, so that every window reads one contiguous run. While the line
    // holds the history, the ring is behind it and is made again from it before anything
    // else reads it. At 8x and 16x the kept rows start at rowLineStart: a run written in
    // place (rowsToFill) follows them, and the next run's kept rows are its last ones, so
    // they move back to the line's start only when a run would not fit behind them.
    std::vector<float> valueLine, rowLine; // 2 * taps values; taps - 1 + rowsInPlace rows (4x: 2 * taps)
    int rowLineStart = 0;
    bool inputRingBehind = false, shapedRingBehind = false;
    float* keptRows() noexcept
    {
        return rowLine.data() + (std::size_t)rowLineStart * (std::size_t)factor;
    }
    bool rowsFitBehindKept (int count) const noexcept
    {
        return (std::size_t) (rowLineStart + taps - 1 + count) * (std::size_t)factor <= rowLine.size();
    }
    // The kept rows moved to the line's start when fewer than `count` rows fit behind them
    // (from the ring, if it holds them).
    void makeRoomForRows (int count) noexcept;
    void catchUpInputRing() noexcept;
    void catchUpShapedRing() noexcept;
    int writeIndex = 0, decimationIndex = 0;
    // The four-sample stereo steps at 4x leave the pair entries behind; whatever reads them
    // next makes them again from the rings first.
    bool inputPairsStale = false, rowPairsStale = false;
    void rebuildInputPairs() noexcept;
    void rebuildRowPairs() noexcept;
    void chooseFused() noexcept
    {
        fused = fusedAllowed && wide && stereoUnits == VectorUnits::avx2 && fusedMultiplyAddOfThisProcessor();
    }
    bool wideAvailable = false, wide = false; // 256-bit registers
    bool fusedAllowed = true, fused = false;
    bool stereoAvailable = false;
    VectorUnits stereoUnits = VectorUnits::base;
};
