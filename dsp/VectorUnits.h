#pragma once

/** The vector instruction sets the DSP has builds of, from the plainest up. Every build gives
    the same numbers to the bit (multiplies and adds stay separate, in the same order), so a
    faster one is used wherever the processor has it, and tests compare each with the base.
    The one exception is the resampler's AVX2 forms where the processor has FMA: they fuse
    each tap's multiply and add, and tests hold them to the accuracy of the base form.
*/
enum class VectorUnits
{
    base = 0,  // x86-64's SSE2, or no vectors of the processor's own
    avx2 = 1,  // 256-bit registers, 16 of them
    avx512 = 2 // AVX-512F and VL: 512-bit registers, 32 of them
};

/** The best of them this processor runs (worked out once). */
VectorUnits vectorUnitsOfThisProcessor() noexcept;

/** The lower of `wanted` and what this processor has: what a stage uses when a test holds
    it to `wanted` at most. */
VectorUnits vectorUnitsAtMost (VectorUnits wanted) noexcept;

/** Whether this processor has the fused multiply-add instructions (FMA3). */
bool fusedMultiplyAddOfThisProcessor() noexcept;
