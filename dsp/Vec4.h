#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** Four floats in one register (GCC/Clang vector extensions). Arithmetic is element-wise,
    so running two channels in lanes gives each channel exactly its scalar result.
*/
typedef float Vec4 __attribute__ ((vector_size (16)));
typedef float Vec4Unaligned __attribute__ ((vector_size (16), aligned (4)));
/** Four lane masks, as comparisons of Vec4s give them: every bit set where a lane holds. */
typedef int Mask4 __attribute__ ((vector_size (16)));

inline Vec4 loadVec4 (const float* p) noexcept
{
    return *reinterpret_cast<const Vec4Unaligned*> (p);
}
inline void storeVec4 (float* p, Vec4 v) noexcept
{
    *reinterpret_cast<Vec4Unaligned*> (p) = v;
}
inline Vec4 splatVec4 (float x) noexcept
{
    return Vec4{x, x, x, x};
}

/** Whether any lane, or every lane, of a comparison's mask holds: one move of the sign
    bits, where testing the lanes one by one takes a shuffle and a move each.
*/
inline bool anyLane (Mask4 m) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_ps (_mm_castsi128_ps ((__m128i)m)) != 0;
#else
    return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}
inline bool everyLane (Mask4 m) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_ps (_mm_castsi128_ps ((__m128i)m)) == 15;
#else
    return (m[0] & m[1] & m[2] & m[3]) != 0;
#endif
}

/** x limited to 0 .. top (NaN gives 0) and truncated: a table index. Without branches,
    which a noisy signal would make a coin toss.
*/
inline int clampedIndex (float x, float top) noexcept
{
#if defined(__SSE2__)
    return _mm_cvttss_si32 (_mm_min_ss (_mm_max_ss (_mm_set_ss (x), _mm_setzero_ps()), _mm_set_ss (top)));
#else
    const float low = x > 0.0f ? x : 0.0f;
    return (int)(low < top ? low : top);
#endif
}

/** max (x, 0), NaN giving 0, without a branch. */
inline float atLeastZero (float x) noexcept
{
#if defined(__SSE2__)
    return _mm_cvtss_f32 (_mm_max_ss (_mm_set_ss (x), _mm_setzero_ps()));
#else
    return x > 0.0f ? x : 0.0f;
#endif
}

/** a <= b ? ifTrue : ifFalse and a > b ? ifTrue : ifFalse, without a branch. Every lane
    holds the values (a single-lane load would zero the others, which the compiler does
    through an integer register, on the critical path of the envelopes that use these);
    lane 0 is the result.
*/
#if defined(__SSE2__)
inline float selectByMask (__m128 mask, float ifTrue, float ifFalse) noexcept
{
    return _mm_cvtss_f32 (
        _mm_or_ps (_mm_and_ps (mask, _mm_set1_ps (ifTrue)), _mm_andnot_ps (mask, _mm_set1_ps (ifFalse))));
}
#endif

inline float selectIfNotAbove (float a, float b, float ifTrue, float ifFalse) noexcept
{
#if defined(__SSE2__)
    return selectByMask (_mm_cmple_ps (_mm_set1_ps (a), _mm_set1_ps (b)), ifTrue, ifFalse);
#else
    return a <= b ? ifTrue : ifFalse;
#endif
}

inline float selectIfAbove (float a, float b, float ifTrue, float ifFalse) noexcept
{
#if defined(__SSE2__)
    return selectByMask (_mm_cmpgt_ps (_mm_set1_ps (a), _mm_set1_ps (b)), ifTrue, ifFalse);
#else
    return a > b ? ifTrue : ifFalse;
#endif
}
