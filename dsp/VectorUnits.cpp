/*
 * Asks the processor which vector instruction sets it runs and keeps each answer in a
 * function-local static, so that later calls only read it. A caller's limit can lower the answer
 * but never raise it.
 */
#include "VectorUnits.h"

namespace
{
VectorUnits detect() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl"))
        return VectorUnits::avx512;
    if (__builtin_cpu_supports ("avx2"))
        return VectorUnits::avx2;
#endif
    return VectorUnits::base;
}
} // namespace

VectorUnits vectorUnitsOfThisProcessor() noexcept
{
    static const VectorUnits units = detect();
    return units;
}

VectorUnits vectorUnitsAtMost (VectorUnits wanted) noexcept
{
    const VectorUnits has = vectorUnitsOfThisProcessor();
    // The enumerators rise with capability: wanting avx512 on a processor with avx2 gives avx2.
    return (int)wanted < (int)has ? wanted : has;
}

bool fusedMultiplyAddOfThisProcessor() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("fma") != 0;
    }();
    return available;
#else
    return false;
#endif
}
