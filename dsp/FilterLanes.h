#pragma once

// The lanes the filters' designs and loops work in: vector types of each width, two
// registers side by side, and the design's steps written once over them (the filters' own
// files only).

#include "dsp/StateVariableFilter.h"

#include <cmath>
#include <type_traits>

namespace filterlanes
{
typedef double Doubles8 __attribute__ ((vector_size (64)));
typedef float Floats8 __attribute__ ((vector_size (32)));
typedef float Floats8Unaligned __attribute__ ((vector_size (32), aligned (4)));
typedef float Floats16 __attribute__ ((vector_size (64)));
typedef float Floats16Unaligned __attribute__ ((vector_size (64), aligned (4)));
typedef int Ints8 __attribute__ ((vector_size (32)));
typedef int Ints16 __attribute__ ((vector_size (64)));
typedef float Floats2 __attribute__ ((vector_size (8)));
typedef int Ints2 __attribute__ ((vector_size (8)));
typedef double Doubles2 __attribute__ ((vector_size (16)));
typedef double Doubles4 __attribute__ ((vector_size (32)));

// The glide designs' registers for Lanes samples: floats, their masks, and the doubles of
// half of them (the same width), whose floats and masks are F's and I's halves. Each build
// designs in registers of its own width: the compiler splits vectors wider than those
// through general registers and memory, which costs more than the arithmetic.
template <int Lanes> struct DesignLanes;
template <> struct DesignLanes<16>
{
    using F = Floats16;
    using I = Ints16;
    using D = Doubles8;
    using HalfF = Floats8;
    using HalfI = Ints8;
};
template <> struct DesignLanes<8>
{
    using F = Floats8;
    using I = Ints8;
    using D = Doubles4;
    using HalfF = Vec4;
    using HalfI = Mask4;
};
template <> struct DesignLanes<4>
{
    using F = Vec4;
    using I = Mask4;
    using D = Doubles2;
    using HalfF = Floats2;
    using HalfI = Ints2;
};

// Two registers of lanes as one value, each operation done on both in turn. A register's
// design is one long chain of dependent steps (three divisions on it), and the processor
// does not get far enough ahead to start on the next register's chain before the last one
// ends; two chains side by side keep it busy. Always inlined, so a twin returned by value
// never passes between code built for different instruction sets.
template <typename V> struct Twin
{
    V lo, hi;
};
#define SKORVATH_TWIN_OPERATOR(op)                                                                           \
    template <typename V>                                                                                    \
    __attribute__ ((always_inline)) inline Twin<V> operator op (const Twin<V>& a, const Twin<V>& b) noexcept \
    {                                                                                                        \
        return {a.lo op b.lo, a.hi op b.hi};                                                                 \
    }                                                                                                        \
    template <typename V>                                                                                    \
    __attribute__ ((always_inline)) inline Twin<V> operator op (float a, const Twin<V>& b) noexcept          \
    {                                                                                                        \
        return {a op b.lo, a op b.hi};                                                                       \
    }                                                                                                        \
    template <typename V>                                                                                    \
    __attribute__ ((always_inline)) inline Twin<V> operator op (const Twin<V>& a, float b) noexcept          \
    {                                                                                                        \
        return {a.lo op b, a.hi op b};                                                                       \
    }
SKORVATH_TWIN_OPERATOR (+)
SKORVATH_TWIN_OPERATOR (-)
SKORVATH_TWIN_OPERATOR (*)
SKORVATH_TWIN_OPERATOR (/)
#undef SKORVATH_TWIN_OPERATOR
template <typename V> __attribute__ ((always_inline)) inline Twin<V> operator- (const Twin<V>& a) noexcept
{
    return {-a.lo, -a.hi};
}

// a where m holds, else b, lane by lane, into out.
template <typename M, typename V>
__attribute__ ((always_inline)) inline void chooseLanes (const M& m, const V& a, const V& b, V& out) noexcept
{
    out = m ? a : b;
}
template <typename M, typename V>
__attribute__ ((always_inline)) inline void chooseLanes (const Twin<M>& m, const Twin<V>& a, const Twin<V>& b,
                                                         Twin<V>& out) noexcept
{
    out = {m.lo ? a.lo : b.lo, m.hi ? a.hi : b.hi};
}

// Two halves into one register, a in the low half. Not every width is used by every build
// (without the wide forms only the narrowest is).
[[maybe_unused]] __attribute__ ((always_inline)) inline void joined (const Floats8& a, const Floats8& b,
                                                                     Floats16& out) noexcept
{
    out = __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[maybe_unused]] __attribute__ ((always_inline)) inline void joined (const Ints8& a, const Ints8& b,
                                                                     Ints16& out) noexcept
{
    out = __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[maybe_unused]] __attribute__ ((always_inline)) inline void joined (const Vec4& a, const Vec4& b,
                                                                     Floats8& out) noexcept
{
    out = __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[maybe_unused]] __attribute__ ((always_inline)) inline void joined (const Mask4& a, const Mask4& b,
                                                                     Ints8& out) noexcept
{
    out = __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[maybe_unused]] __attribute__ ((always_inline)) inline void joined (const Floats2& a, const Floats2& b,
                                                                     Vec4& out) noexcept
{
    out = __builtin_shufflevector (a, b, 0, 1, 2, 3);
}
[[maybe_unused]] __attribute__ ((always_inline)) inline void joined (const Ints2& a, const Ints2& b,
                                                                     Mask4& out) noexcept
{
    out = __builtin_shufflevector (a, b, 0, 1, 2, 3);
}

// Whether every lane of a mask holds, halving the register at each step.
[[maybe_unused]] __attribute__ ((always_inline)) inline bool allLanes (const Mask4& m) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_ps (_mm_castsi128_ps ((__m128i)m)) == 15;
#else
    return (m[0] & m[1] & m[2] & m[3]) != 0;
#endif
}
[[maybe_unused]] __attribute__ ((always_inline)) inline bool allLanes (const Ints8& m) noexcept
{
    return allLanes (
        Mask4 (__builtin_shufflevector (m, m, 0, 1, 2, 3) & __builtin_shufflevector (m, m, 4, 5, 6, 7)));
}
[[maybe_unused]] __attribute__ ((always_inline)) inline bool allLanes (const Ints16& m) noexcept
{
    const Ints8 m8 = __builtin_shufflevector (m, m, 0, 1, 2, 3, 4, 5, 6, 7) &
                     __builtin_shufflevector (m, m, 8, 9, 10, 11, 12, 13, 14, 15);
    const Mask4 m4 =
        __builtin_shufflevector (m8, m8, 0, 1, 2, 3) & __builtin_shufflevector (m8, m8, 4, 5, 6, 7);
    return (m4[0] & m4[1] & m4[2] & m4[3]) != 0;
}

template <typename V> __attribute__ ((always_inline)) inline void loadLanes (const float* p, V& v) noexcept
{
    __builtin_memcpy (&v, p, sizeof v);
}
constexpr double quarterPi = 0.78539816339744830962, halfPiHigh = 1.5707963267948966,
                 halfPiLow = 6.123233995736766e-17;

// tan of a reduced argument in float: u is x itself where above is false, else the complement
// pi / 2 - x (worked out in double, where it is exact), whose tangent's inverse is tan x. The
// quotient of the continued fraction cut after the term in 9, whose error (about 1e-8 at
// pi / 4) is below float rounding.
template <typename F, typename M>
__attribute__ ((always_inline)) inline void reducedTangent (const F& u, const M& above, F& result) noexcept
{
    const F z = u * u;
    const F p = u * ((z - 105.0f) * z + 945.0f);
    const F q = (15.0f * z - 420.0f) * z + 945.0f;
    F numerator, denominator;
    chooseLanes (above, q, p, numerator);
    chooseLanes (above, p, q, denominator);
    result = numerator / denominator;
}

// The output as weights of the input and the states: hp = n (x - (kd + g) s1 - s2),
// bp = s1 + g hp, lp = s2 + g bp, band-reject x - kd bp.
template <typename S, typename D>
__attribute__ ((always_inline)) inline void outputWeights (int mode, const D& gd, const D& kdd, const D& nd,
                                                           D& o0, D& o1, D& o2) noexcept
{
    switch (mode)
    {
    case StateVariableFilter::bandPass:
        o0 = gd * nd, o1 = nd, o2 = -gd * nd;
        break;
    case StateVariableFilter::highPass:
        o0 = nd, o1 = -nd * (kdd + gd), o2 = -nd;
        break;
    case StateVariableFilter::bandReject:
        o0 = S (1.0) - kdd * gd * nd, o1 = -kdd * nd, o2 = kdd * gd * nd;
        break;
    default:
        o0 = gd * gd * nd, o1 = gd * nd, o2 = S (1.0) - gd * gd * nd;
        break;
    }
}

// The modes of the lanes of a pair design: a's in the even lanes, b's in the odd ones.
template <typename I> struct PairModes
{
    int a, b;
    I isA;
};

// The design from the pre-warped cutoff on, in the precision S: one filter's values (D = S)
// or those of several samples in the lanes of a vector, with the same operations in the same
// order, so that each lane comes out as the one-value form does. The twenty values land in
// v in the order of StateVariableFilter::Design. The mode is one (an int) or PairModes.
// Vectors stay in arrays, never passed by value: a call that is not inlined between code
// built for different instruction sets would pass them differently on each side.
template <typename S, typename D, typename Out, typename Modes>
__attribute__ ((always_inline)) inline void designFromWarped (const D& omegaA, const D& q, S T,
                                                              const Modes& modes, Out& v) noexcept
{
    const D gd = T * omegaA * S (0.5);
    const D kdd = S (1.0) / (q + S (0.1));
    const D nd = S (1.0) / (S (1.0) + kdd * gd + gd * gd);
    const D c1 = S (2.0) * gd * nd, c2 = S (2.0) * gd * (kdd + gd) * nd, c3 = S (2.0) * gd * gd * nd;

    D o0, o1, o2;
    if constexpr (std::is_same_v<Modes, int>)
        outputWeights<S> (modes, gd, kdd, nd, o0, o1, o2);
    else
    {
        outputWeights<S> (modes.a, gd, kdd, nd, o0, o1, o2);
        if (modes.b != modes.a)
        {
            D b0, b1, b2;
            outputWeights<S> (modes.b, gd, kdd, nd, b0, b1, b2);
            chooseLanes (modes.isA, o0, b0, o0);
            chooseLanes (modes.isA, o1, b1, o1);
            chooseLanes (modes.isA, o2, b2, o2);
        }
    }
    // One 2x step is S' = A S + B x with A = [1 - c2, -c1; c1, 1 - c3] and B = (c1, c3); two
    // are A^2 S + A B x0 + B x1, the second output o . (A S + B x0) + o0 x1.
    const D a11 = S (1.0) - c2, a12 = -c1, a21 = c1, a22 = S (1.0) - c3;
    v[0] = gd, v[1] = kdd, v[2] = nd, v[3] = c1, v[4] = c2, v[5] = c3;
    v[6] = o0, v[7] = o1, v[8] = o2;
    v[9] = o1 * c1 + o2 * c3, v[10] = o1 * a11 + o2 * a21, v[11] = o1 * a12 + o2 * a22;
    v[12] = a11 * c1 + a12 * c3, v[13] = a21 * c1 + a22 * c3, v[14] = c1, v[15] = c3;
    // A^2 - I written so that small coefficients keep their digits.
    v[16] = c2 * c2 - S (2.0) * c2 - c1 * c1, v[17] = a12 * (a11 + a22), v[18] = a21 * (a11 + a22);
    v[19] = c3 * c3 - S (2.0) * c3 - c1 * c1;
}

// Value k of Lanes samples in a register's width of row k of Row values.
template <typename F, int Row> struct Rows
{
    float* first;
    __attribute__ ((always_inline)) F& operator[] (int k) const noexcept
    {
        return *reinterpret_cast<F*> (first + Row * k);
    }
};
// The same for twins, each half in its place in the row.
template <typename F, int Row> struct TwinRows
{
    float* first;
    struct Value
    {
        float* at;
        __attribute__ ((always_inline)) void operator= (const Twin<F>& t) const noexcept
        {
            *reinterpret_cast<F*> (at) = t.lo;
            *reinterpret_cast<F*> (at + sizeof (F) / sizeof (float)) = t.hi;
        }
    };
    __attribute__ ((always_inline)) Value operator[] (int k) const noexcept { return {first + Row * k}; }
};

// The twenty values, each rounded to float, into a design: value k at v[k * stride].
__attribute__ ((always_inline)) inline void storeDesign (StateVariableFilter::Design& o, const float* v,
                                                         int stride) noexcept
{
    o.g = v[0 * stride];
    o.kd = v[1 * stride];
    o.n = v[2 * stride];
    o.twoGN = v[3 * stride];
    o.twoGDampN = v[4 * stride];
    o.twoGGN = v[5 * stride];
    auto& w = o.weights;
    w.o0 = v[6 * stride];
    w.o1 = v[7 * stride];
    w.o2 = v[8 * stride];
    w.r0 = v[9 * stride];
    w.r1 = v[10 * stride];
    w.r2 = v[11 * stride];
    w.p1 = v[12 * stride];
    w.p2 = v[13 * stride];
    w.b1 = v[14 * stride];
    w.b2 = v[15 * stride];
    w.e11 = v[16 * stride];
    w.e12 = v[17 * stride];
    w.e21 = v[18 * stride];
    w.e22 = v[19 * stride];
}
} // namespace filterlanes
