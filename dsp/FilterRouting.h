#pragma once

#include "dsp/CoreBuffers.h"
#include "dsp/CoreGlides.h"
#include "dsp/StateVariableFilter.h"

#include <array>
#include <vector>

/** Where each of the core's three filters sits and what it is: its type (0 off, else a
    StateVariableFilter::Mode) and its place before (Pre), after (Post) or beside (Side)
    the shaper, which the signal routing chooses.
*/
struct FilterLayout
{
    static constexpr int numFilters = 3;
    static constexpr int numRoutings = 9;

    enum Place
    {
        Pre = 0,
        Post = 1,
        Side = 2
    };

    std::array<int, numFilters> type{};
    std::array<int, numFilters> place{Post, Post, Post};

    /** The places of a routing (0 "All PRE" .. 8 "2-SIDE / 1-POST"); others change nothing. */
    void setRouting (int routing) noexcept;
    bool anyAt (int filterPlace) const noexcept
    {
        bool any = false;
        for (int f = 0; f < numFilters; ++f)
            any |= place[(size_t)f] == filterPlace;
        return any;
    }
};

/** The core's three filters in the places the routing gives them. Before the shaper and
    beside it they take the dynamics' output, after it the shaper's; each place sums its
    filters' outputs times their volumes, in the filters' order, and a filter switched off
    adds its input instead. Where no filter sits before or after the shaper the signal passes
    straight on.

    A member of the core: constructed and prepared with it, run on the audio thread. Only
    allocate() allocates.
*/
class FilterRouting
{
public:
    static constexpr int numFilters = FilterLayout::numFilters;

    explicit FilterRouting (const SampleRateContext& context);

    void allocate (int length);
    /** New rate: every filter's rate constants and states. */
    void prepare();

    /** The filters before and beside the shaper over a stereo chunk, from the dynamics'
        output in the shaper buffers: from firstActive on, the sum before the shaper times the
        preamp goes back into the shaper buffers and the one beside it into the side lines at
        p0 on; before it, where nothing sounds yet, both are zero.
    */
    void runBeforeAndBeside (const FilterLayout& layout, const CoreGlides& glides, CoreBuffers& buffers,
                             int firstActive, int n, int p0) noexcept;

    /** One mono sample of the dynamics' output through the filters before and beside the
        shaper, with the smoothers' current values: the sum before it (pre) and beside it.
    */
    void processMonoBeforeAndBeside (const FilterLayout& layout, const CoreGlides& glides, float x,
                                     bool anyPre, float& pre, float& beside) noexcept
    {
        pre = anyPre ? 0.0f : x;
        beside = 0.0f;
        for (int f = 0; f < numFilters; ++f)
        {
            if (layout.place[(size_t)f] == FilterLayout::Post)
                continue;
            float y = x;
            if (layout.type[(size_t)f] != 0)
                y = filters[f].processMono (y, glides.smootherB.current[(size_t)f],
                                            glides.smootherC.current[(size_t)f]);
            const float volume = glides.smootherA.current[(size_t)f];
            if (layout.place[(size_t)f] == FilterLayout::Pre)
                pre += y * volume;
            else
                beside += y * volume;
        }
    }

    /** The filters after the shaper over its output in the shaper buffers (the left alone
        unless stereo), only over the samples the detector lets through.
    */
    void runAfter (const FilterLayout& layout, const CoreGlides& glides, const CoreBuffers& buffers,
                   bool stereo, bool allActive, int n) noexcept;

    /** The sum of the filters after the shaper for one channel's chunk, from runAfter's
        outputs: the wet path's part after the shaper.
    */
    const float* sumAfter (const FilterLayout& layout, const CoreGlides& glides, const CoreBuffers& buffers,
                           int channel, int n) noexcept;

    /** Each filter whose state went non-finite starts again from rest; between blocks. */
    void recoverIfNonFinite() noexcept
    {
        // One test of all the filters' states, every block; each filter's own only when it fails.
        Vec4 sum{};
        for (const auto& f : filters)
            sum += f.stateSum();
        if (!OversampledFilter::anyNonFinite (sum))
            return;
        for (auto& f : filters)
            f.recoverIfNonFinite();
    }
    /** Every filter at rest. */
    void clearStates() noexcept
    {
        for (auto& f : filters)
            f.clearStates();
    }

    OversampledFilter filters[numFilters];

private:
    // The running filters (indices) over count samples from start of the per-sample arrays.
    void runFilterBlocks (const CoreGlides& glides, const int* running, int numRunning, const float* inL,
                          const float* inR, int start, int count) noexcept;

    std::vector<float> outputs[2 * numFilters]; // per filter, left and right
    std::vector<float> silence;                 // the right input of the mono path's filters
    std::vector<float> besideSum, afterSums[2];
};
