#pragma once

// Four floats in one register (GCC/Clang vector extensions). Arithmetic is element-wise,
// so running two channels in lanes gives each channel exactly its scalar result.
typedef float Vec4 __attribute__ ((vector_size (16)));
typedef float Vec4Unaligned __attribute__ ((vector_size (16), aligned (4)));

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
