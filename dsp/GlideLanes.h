#pragma once

#include "dsp/Vec4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** Up to four one-pole glides of one coefficient in the lanes of a register, stepped one
    sample at a time into their per-sample arrays. Each step waits on the last, so a loop
    with a chain of its own (the dynamics' envelope) can take the steps beside it, where
    they cost little; whoever hands them out finishes what is left. Plain data, on the
    audio thread.
*/
struct GlideLanes
{
    Vec4 current{}, target{};
    float coefficient = 0;
    float* out[4] = {};
    // The steps stored so far, and how many the chunk needs at most.
    int next = 0, end = 0;
    // Until a step leaves every value where it was: with the targets held, none would
    // ever move again.
    bool moving = false;

    /** The next step where the glides still move; nothing where they do not. */
    __attribute__ ((always_inline)) void step() noexcept
    {
        if (!moving)
            return;
        // OnePoleSmoother::next in each lane.
        const Vec4 v = current - (current - target) * coefficient;
        const Mask4 moved = v != current;
        current = v;
        out[0][next] = v[0];
        out[1][next] = v[1];
        out[2][next] = v[2];
        out[3][next] = v[3];
        ++next;
#if defined(__SSE2__)
        const bool any = _mm_movemask_ps (_mm_castsi128_ps ((__m128i)moved)) != 0;
#else
        const bool any = (moved[0] | moved[1] | moved[2] | moved[3]) != 0;
#endif
        moving = any && next < end;
    }
};
