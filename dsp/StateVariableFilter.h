#pragma once

#include "dsp/HalfBandStage.h"
#include "dsp/SampleRateContext.h"
#include "dsp/VectorUnits.h"

#include <cstdint>
#include <type_traits>

/** Weights of the filter's two-sample step: both 2x samples of an input sample at once.
    With the states S = (s1, s2) and the two 2x inputs x0, x1:

        y0 = o0 x0 + o1 s1 + o2 s2
        y1 = r0 x0 + o0 x1 + r1 s1 + r2 s2
        S' = (S + P x0 + B x1) + E S

    E is the two steps' state matrix less the identity, so that slow filters keep their
    precision. Each state then depends on the last through a multiply and two adds for two
    2x samples, where stepping one at a time takes two such chains; the outputs hang off the
    states and run beside them. C is float for one filter, Vec4 for a pair in lanes.
*/
template <typename C> struct TwoSampleWeights
{
    C o0, o1, o2, r0, r1, r2;
    C p1, p2, b1, b2;
    C e11, e12, e21, e22;

    template <typename V>
    __attribute__ ((always_inline)) void step (V x0, V x1, V& s1, V& s2, V& y0, V& y1) const noexcept
    {
        const V a = s1, b = s2;
        y0 = (o0 * x0 + o1 * a) + o2 * b;
        y1 = ((r0 * x0 + o0 * x1) + r1 * a) + r2 * b;
        const V in1 = a + (p1 * x0 + b1 * x1);
        const V in2 = b + (p2 * x0 + b2 * x1);
        s1 = in1 + (e11 * a + e12 * b);
        s2 = in2 + (e21 * a + e22 * b);
    }
};

/** Trapezoidal state-variable filter run at 2x, with a pre-warped cutoff recomputed for
    every input sample so that sweeps stay smooth. The channels run in the lanes of a Vec4
    (left in lane 0, right in lane 1). A change of mode starts from the previous output and
    glides to the new response. Owned by an OversampledFilter, which steps it two 2x samples
    at a time (stepTwice); step() is the same filter one 2x sample at a time, the form the
    two-sample one is checked against (they differ by float rounding).
*/
class StateVariableFilter
{
public:
    enum Mode
    {
        lowPass = 1,
        bandPass = 2,
        highPass = 3,
        bandReject = 4
    };

    /** The context outlives the filter. */
    explicit StateVariableFilter (const SampleRateContext& context);

    /** One of Mode; takes effect at the next sample, with the glide. The two-sample weights
        depend on the mode, so they are worked out again.
    */
    void setMode (int newMode) noexcept
    {
        if (newMode != mode)
            lastCutoff = -1.0f;
        mode = newMode;
    }
    int getMode() const noexcept { return mode; }

    /** New rate: rate constants, and every state and coefficient cleared. */
    void prepare();

    /** Coefficients for a cutoff (Hz) and Q, worked out only when either changed. */
    void updateCoefficients (float cutoffHz, float q) noexcept
    {
        // Settled smoothers repeat their values; the coefficients would come out the same.
        if (cutoffHz != lastCutoff || q != lastQ)
            computeCoefficients (cutoffHz, q);
    }

    /** One 2x sample of every lane, with the mode-change compensation. */
    Vec4 step (Vec4 x) noexcept
    {
        const Vec4 hp = (x - (kd + g) * s1 - s2) * n;
        const Vec4 bp = s1 + g * hp;
        const Vec4 lp = s2 + g * bp;
        advanceStates (x, s1, s2, twoGN, twoGDampN, twoGGN);
        Vec4 y;
        switch (mode)
        {
        case bandPass:
            y = bp;
            break;
        case highPass:
            y = hp;
            break;
        case bandReject:
            y = x - kd * bp;
            break;
        default:
            y = lp;
            break;
        }
        if (mode != previousMode)
        {
            previousMode = mode;
            offset = y - lastRaw;
        }
        lastRaw = y;
        const Vec4 result = y - offset;
        offset *= offsetDecay;
        return result;
    }

    /** Two 2x samples of every lane, x0 then x1, with the mode-change compensation; the
        outputs in y0 and y1.
    */
    void stepTwice (Vec4 x0, Vec4 x1, Vec4& y0, Vec4& y1) noexcept
    {
        Vec4 raw0, raw1;
        weights.step (x0, x1, s1, s2, raw0, raw1);
        if (mode != previousMode)
        {
            previousMode = mode;
            offset = raw0 - lastRaw;
        }
        lastRaw = raw1;
        y0 = raw0 - offset;
        offset *= offsetDecay;
        y1 = raw1 - offset;
        offset *= offsetDecay;
    }

    /** The states' update s1 += 2 g hp, s2 += 2 g bp with hp and bp written out, so that
        each state depends on the last through three operations instead of seven: the
        filter runs at the speed of its longest chain.
    */
    template <typename V, typename C>
    static void advanceStates (V x, V& s1, V& s2, C twoGN, C twoGDampN, C twoGGN) noexcept
    {
        const V next1 = (s1 - twoGDampN * s1) + twoGN * (x - s2);
        s2 = (s2 - twoGGN * s2) + (twoGGN * x + twoGN * s1);
        s1 = next1;
    }

    /** The glide after a mode change decays geometrically; without flushing to zero it
        would end on the smallest denormal and stay there, slow, for ever. Far below
        hearing it stops.
    */
    static Vec4 endGlide (Vec4 offset) noexcept
    {
        const Vec4 size = offset < 0.0f ? -offset : offset;
        const Mask4 audible = size >= 1.0e-20f;
        return audible ? offset : Vec4{};
    }
    bool isGliding() const noexcept
    {
        return offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f || offset[3] != 0.0f;
    }

    float getG() const noexcept { return g; }
    float getDamping() const noexcept { return kd; }
    float getNormaliser() const noexcept { return n; }

    /** Everything the coefficients are, for one cutoff and Q in the current mode and rate. */
    struct Design
    {
        float g, kd, n, twoGN, twoGDampN, twoGGN;
        TwoSampleWeights<float> weights;
    };
    /** How many values a Design holds, in its order. */
    static constexpr int designValues = 20;

    /** tan (x) for 0 <= x < pi / 2 in single precision, as the design pre-warps the cutoff:
        within a few units in the last place of the exact value, and built from operations
        that give each lane of a vector what one value gives.
    */
    static float prewarpTangent (double x) noexcept;

private:
    friend class OversampledFilter;

    /** A pure function of the cutoff, Q, mode and rate: samples of a glide can be designed
        ahead, independently of each other, and give what computeCoefficients would.
    */
    void design (float cutoffHz, float q, Design& d) const noexcept;
    /** design() for N samples, from N cutoffs and Qs: value k of sample j into v[k][j].
        Lanes samples at a time, as many as a register of the build holds; two registers'
        worth at once (designTwin) where that is fewer than sixteen.
    */
    template <int Lanes, int N>
    void designBatch (const float* cutoffHz, const float* q, float (&v)[designValues][N]) const noexcept;
    /** design() for two registers F of lanes side by side, their steps interleaved: value
        k of lane j into rows[k * Row + j]. Modes is the mode, or those of a pair's lanes.
    */
    template <typename F, typename I, int Row, typename Modes>
    void designTwin (const float* cutoffHz, const float* q, const Modes& modes, float* rows) const noexcept;
    // The tangent's argument, pi times the cutoff over the 2x rate, worked out in float; up
    // to this it is close enough for the design, above it the argument is worked out in
    // double.
    static constexpr float floatArgumentLimit = 0.75f;
    float floatArgument (float cutoffHz) const noexcept;
    template <typename F, typename I>
    void designTangentsInDouble (const float* cutoffHz, const F& argument, const I& fast,
                                 F& t) const noexcept;
    void apply (const Design& d, float cutoffHz, float q) noexcept
    {
        ++designsMade;
        lastCutoff = cutoffHz;
        lastQ = q;
        g = d.g;
        kd = d.kd;
        n = d.n;
        twoGN = d.twoGN;
        twoGDampN = d.twoGDampN;
        twoGGN = d.twoGGN;
        weights = d.weights;
    }
    void computeCoefficients (float cutoffHz, float q) noexcept
    {
        Design d;
        design (cutoffHz, q, d);
        apply (d, cutoffHz, q);
    }

    const SampleRateContext& context;
    int mode = lowPass, previousMode = lowPass;
    float period = 0, warp = 0;
    float g = 0, kd = 0, n = 0;
    float twoGN = 0, twoGDampN = 0, twoGGN = 0; // 2gn, 2g(kd + g)n, 2g^2 n
    TwoSampleWeights<float> weights{};
    float lastCutoff = -1.0f, lastQ = -1.0f;
    float offsetDecay = 0;
    // Counts the designs applied, so that what is worked out from them can be kept.
    std::uint64_t designsMade = 0;
    // The pair form's weights in their lanes, this filter's beside its partner's (the same
    // filter in the single form), kept from block to block while neither is designed anew.
    struct KeptPairWeights
    {
        const StateVariableFilter* partner = nullptr;
        std::uint64_t designs = 0, partnerDesigns = 0;
        TwoSampleWeights<Vec4> w{};
    };
    KeptPairWeights keptPairWeights;
    Vec4 s1{}, s2{}, lastRaw{}, offset{};
};

/** First-order all-pass (a + z^-1) / (1 + a z^-1) at the base rate. */
struct BaseRateAllPass
{
    Vec4 x1{}, y1{};
    Vec4 process (Vec4 x, float a) noexcept
    {
        const Vec4 y = a * (x - y1) + x1;
        x1 = x;
        y1 = y;
        return y;
    }
};

/** One filter of the core: the state-variable filter between its 2x stages.

    The half-band interpolator is fed the same sample twice and each of its branches only
    looks two calls back, so its two calls amount to the two branch all-passes run once at
    the base rate; the decimator likewise runs each branch once per input sample, on the
    first (a1 branch) and second (a0 branch) 2x sample. Written that way the stages do half
    the work and give the same numbers as the 2x-rate form of HalfBandStage.h.

    A member of the core: constructed and prepared with it, run on the audio thread.
*/
class OversampledFilter
{
public:
    explicit OversampledFilter (const SampleRateContext& context)
        : svf (context)
    {
    }

    void prepare() { svf.prepare(); }
    void setMode (int m) noexcept { svf.setMode (m); }
    /** Where a state went non-finite (whatever reached the filter), the filter starts again
        from rest; between blocks.
    */
    void recoverIfNonFinite() noexcept
    {
        if (anyNonFinite (stateSum()))
            clearStates();
    }
    /** The states summed: finite unless a state is not (or states near the float range's
        end overflow, which is as bad); so is a sum of such sums.
    */
    Vec4 stateSum() const noexcept
    {
        return ((svf.s1 + svf.s2) + (svf.lastRaw + svf.offset)) +
               (((up0.x1 + up0.y1) + (up1.x1 + up1.y1)) + ((down0.x1 + down0.y1) + (down1.x1 + down1.y1)));
    }
    static bool anyNonFinite (Vec4 sum) noexcept
    {
        // times 0 a finite value is 0, anything else NaN
        const Vec4 any = sum * 0.0f;
        return anyLane (any != any);
    }
    /** Every state of the filter and its 2x stages at rest. */
    void clearStates() noexcept
    {
        svf.s1 = svf.s2 = svf.lastRaw = svf.offset = Vec4{};
        up0 = up1 = down0 = down1 = BaseRateAllPass{};
    }

    /** One sample of one channel, or of two, with this sample's cutoff and Q. */
    float processMono (float x, float cutoffHz, float q) noexcept
    {
        svf.updateCoefficients (cutoffHz, q);
        return run (Vec4{x, 0.0f, 0.0f, 0.0f})[0];
    }

    void processStereo (float& l, float& r, float cutoffHz, float q) noexcept
    {
        svf.updateCoefficients (cutoffHz, q);
        const Vec4 y = run (Vec4{l, r, 0.0f, 0.0f});
        l = y[0];
        r = y[1];
    }

    /** Two filters over the same stereo input in one register: lanes 0 and 1 carry a's left
        and right, lanes 2 and 3 b's, each lane doing exactly its own filter's arithmetic.
        Cutoffs and Qs are per input sample.
    */
    static void processPairBlock (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                  const float* inR, const float* cutoffA, const float* qA,
                                  const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                  float* outBL, float* outBR, int n) noexcept;

    /** One filter over a stereo block: the pair form with the filter in both halves, whose
        lanes then compute the same values twice.
    */
    static void processBlock (OversampledFilter& f, const float* inL, const float* inR, const float* cutoff,
                              const float* q, float* outL, float* outR, int n) noexcept
    {
        processPairBlock (f, f, inL, inR, cutoff, q, cutoff, q, outL, outR, outL, outR, n);
    }

    /** The pair form is also built for processors with AVX2 and for those with AVX-512VL,
        and the best this processor runs is taken; a test can hold it to a plainer one to
        compare them, which give the same numbers.
    */
    static void limitVectorUnits (VectorUnits most) noexcept;
    static VectorUnits vectorUnitsInUse() noexcept;

    StateVariableFilter svf;

private:
    // The pair form's inputs and outputs.
    struct PairIo
    {
        const float *inL, *inR, *cutoffA, *qA, *cutoffB, *qB;
        float *outAL, *outAR, *outBL, *outBR;
        int n;
    };
    struct PairLanes;
    struct PairResponse;

    // The pair form's steps (StateVariableFilter.cpp), built for each of the vector units.
    template <VectorUnits U>
    static void pairBlock (OversampledFilter& a, OversampledFilter& b, const float* inL, const float* inR,
                           const float* cutoffA, const float* qA, const float* cutoffB, const float* qB,
                           float* outAL, float* outAR, float* outBL, float* outBR, int n) noexcept;
    static int nextMove (const PairIo& io, int from) noexcept;
    // A glide is designed a run of up to this many samples at a time: the longer the run,
    // the less each sample bears of the run's own work.
    static constexpr int glideBatch = 32;
    // The runs of a pair designed in one pass (designPairRun).
    static constexpr int pairBatch = glideBatch;
    template <int Batch = glideBatch> static int glideRun (const PairIo& io, int from) noexcept;
    // The designs of a glide's samples, value by value: v[k][j] is value k of the run's
    // sample j.
    struct alignas (64) GlideDesigns
    {
        float v[StateVariableFilter::designValues][glideBatch];
    };
    // Both filters' designs of a glide at once, sample j's values of a and b side by side
    // (v[k][2 j] and v[k][2 j + 1]); the filters are left with their last ones. For filters
    // of the same rate only.
    static constexpr int pairRow = 2 * pairBatch + 8;
    struct alignas (64) PairGlideDesigns
    {
        float v[StateVariableFilter::designValues][pairRow];
    };
    template <VectorUnits U>
    static void designPairRun (StateVariableFilter& fa, StateVariableFilter& fb, const PairIo& io, int from,
                               int end, PairGlideDesigns& v) noexcept;
    template <VectorUnits U>
    static void designRun (StateVariableFilter& f, const float* cutoff, const float* q, int from, int end,
                           GlideDesigns& v) noexcept;
    static constexpr int stageSize = 64;
    static void unstage (const Vec4* staged, const PairIo& io, int from, int to) noexcept;
    template <VectorUnits U>
    static void singleLoop (StateVariableFilter& f, PairLanes& v, PairIo io) noexcept;
    template <VectorUnits U> struct PairHalfBands;
    template <VectorUnits U>
    static void heldRunJoined (PairHalfBands<U>& bands, PairLanes& v, const TwoSampleWeights<Vec4>& w, int& i,
                               int end, Vec4& nextUp0, Vec4& nextUp1, Vec4& first, Vec4& second) noexcept;
    template <VectorUnits U, typename Sample>
    static void glideTogether (StateVariableFilter& fa, StateVariableFilter& fb, PairResponse& r,
                               const PairIo& io, int& i, int glideEnd, const Sample& sample) noexcept;
    template <VectorUnits U, typename Sample>
    static void glideApart (StateVariableFilter& fa, StateVariableFilter& fb, PairResponse& r,
                            const PairIo& io, int& i, int glideEnd, const Sample& sample) noexcept;
    template <VectorUnits U, bool Glide>
    static void pairLoop (StateVariableFilter& fa, StateVariableFilter& fb, PairLanes& v, PairResponse& r,
                          PairIo io) noexcept;
    template <bool Glide>
    static void pairSteps (Vec4 x0, Vec4 x1, PairLanes& v, PairResponse& r, const TwoSampleWeights<Vec4>& w,
                           Vec4& y0, Vec4& y1) noexcept;
    // Each form out of line, so that the dispatch to them keeps no frame of its own (with
    // one inlined there, every block paid for spilling its arguments around the call).
    __attribute__ ((noinline)) static void
    pairBlockBase (OversampledFilter& a, OversampledFilter& b, const float* inL, const float* inR,
                   const float* cutoffA, const float* qA, const float* cutoffB, const float* qB, float* outAL,
                   float* outAR, float* outBL, float* outBR, int n) noexcept;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SKORVATH_FILTER_WIDE 1
    static void pairBlockAvx2 (OversampledFilter& a, OversampledFilter& b, const float* inL, const float* inR,
                               const float* cutoffA, const float* qA, const float* cutoffB, const float* qB,
                               float* outAL, float* outAR, float* outBL, float* outBR, int n) noexcept;
    static void pairBlockAvx512 (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                 const float* inR, const float* cutoffA, const float* qA,
                                 const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                 float* outBL, float* outBR, int n) noexcept;
#endif

    Vec4 run (Vec4 x) noexcept
    {
        const Vec4 x0 = up0.process (x, halfBandCoefficient0);
        const Vec4 x1 = up1.process (x, halfBandCoefficient1);
        Vec4 first, second;
        svf.stepTwice (x0, x1, first, second);
        svf.offset = StateVariableFilter::endGlide (svf.offset);
        return 0.5f *
               (down0.process (second, halfBandCoefficient0) + down1.process (first, halfBandCoefficient1));
    }

    BaseRateAllPass up0, up1, down0, down1;
};
