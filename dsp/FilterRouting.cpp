/*
 * Splits three filters among places before, beside and after a shaper, and mixes their outputs by
 * volume. The first pass filters the shaper's input buffer, then overwrites it with the preamped
 * sum for the shaper and sends the side sum to the delay lines. Once the shaper has run, runAfter
 * filters its output and sumAfter adds up one channel at a time. The passes share the outputs
 * buffers, but a filter has one place in a layout, so a single pass writes its pair. Glide arrays
 * and the preamp run must be filled for the block beforehand.
 */
#include "dsp/FilterRouting.h"

#include "dsp/Vec4.h"

namespace
{
// Routing table: places of filters 1, 2, 3.
constexpr int routingPlaces[FilterLayout::numRoutings][FilterLayout::numFilters] = {
    {FilterLayout::Pre, FilterLayout::Pre, FilterLayout::Pre},    // All PRE
    {FilterLayout::Pre, FilterLayout::Pre, FilterLayout::Post},   // 2-PRE / 1-POST
    {FilterLayout::Pre, FilterLayout::Post, FilterLayout::Post},  // 1-PRE / 2-POST
    {FilterLayout::Post, FilterLayout::Post, FilterLayout::Post}, // All POST
    {FilterLayout::Side, FilterLayout::Pre, FilterLayout::Pre},   // 1-SIDE / 2-PRE
    {FilterLayout::Side, FilterLayout::Post, FilterLayout::Post}, // 1-SIDE / 2-POST
    {FilterLayout::Side, FilterLayout::Pre, FilterLayout::Post},  // SIDE / PRE / POST
    {FilterLayout::Side, FilterLayout::Pre, FilterLayout::Side},  // 2-SIDE / 1-PRE
    {FilterLayout::Side, FilterLayout::Side, FilterLayout::Post}, // 2-SIDE / 1-POST
};
} // namespace

// A number outside the table leaves the places as they were. Routing 6, for example, puts filter 1
// beside the shaper, filter 2 before it and filter 3 after it.
void FilterLayout::setRouting (int routing) noexcept
{
    if (routing >= 0 && routing < numRoutings)
        for (int f = 0; f < numFilters; ++f)
            place[(size_t)f] = routingPlaces[routing][f];
}

FilterRouting::FilterRouting (const SampleRateContext& context)
    : filters{OversampledFilter (context), OversampledFilter (context), OversampledFilter (context)}
{
}

// The processing loops don't check their length against these buffers, so a block may hold at most
// this many samples.
void FilterRouting::allocate (int length)
{
    for (auto& o : outputs)
        o.assign ((size_t)length, 0.0f);
    // Stays zero from here on: runAfter reads it as the right input when the signal is mono.
    silence.assign ((size_t)length, 0.0f);
    besideSum.assign ((size_t)length, 0.0f);
    for (auto& s : afterSums)
        s.assign ((size_t)length, 0.0f);
}

void FilterRouting::prepare()
{
    for (auto& f : filters)
        f.prepare();
}

void FilterRouting::runBeforeAndBeside (const FilterLayout& layout, const CoreGlides& glides,
                                        CoreBuffers& buffers, int firstActive, int n, int p0) noexcept
{
    // Within the first pass the signal detector only switches on, so from firstActive on
    // every sample is processed and before it none is.
    const MirroredLine<4>::View lines = buffers.delayLines.view();
    float* shaped[2] = {buffers.shaperBuffer[0].data(), buffers.shaperBuffer[1].data()};
    int write = p0;
    // Silence still has to be written to the shaper's input and both side lines, so that old
    // samples don't remain there and the write position keeps in step with the block. The loop
    // leaves write at the place of sample firstActive.
    for (int i = 0; i < firstActive; ++i)
    {
        shaped[0][i] = shaped[1][i] = 0.0f;
        lines.write (CoreBuffers::sideLeft, write, 0.0f);
        lines.write (CoreBuffers::sideRight, write, 0.0f);
        write = lines.next (write);
    }
    const int count = n - firstActive;
    if (count <= 0)
        return;

    // The filters before and beside the shaper all take the dynamics' output.
    int running[numFilters];
    int numRunning = 0;
    bool anyPre = false;
    for (int f = 0; f < numFilters; ++f)
    {
        if (layout.place[(size_t)f] == FilterLayout::Post)
            continue;
        // Counted before the type is looked at, because a filter that is switched off still passes
        // its input, times its volume, into the sum.
        anyPre |= layout.place[(size_t)f] == FilterLayout::Pre;
        if (layout.type[(size_t)f] != 0)
            running[numRunning++] = f;
    }
    // Both channels must be filtered before the sums below, which overwrite the shaper buffers
    // these filters read.
    runFilterBlocks (glides, running, numRunning, shaped[0], shaped[1], firstActive, count);

    // The sums, per channel over the block: each filter's output (or its input, while it is
    // off) times its volume, added in the filters' order, into the sum before the shaper or
    // the one beside it; the first goes on through the preamp, the second into the side line.
    const int start = write;
    float* side = besideSum.data();
    for (int c = 0; c < 2; ++c)
    {
        const float* filtered[numFilters];
        const float* volumes[numFilters];
        bool beforeShaper[numFilters];
        int numSums = 0;
        for (int f = 0; f < numFilters; ++f)
        {
            if (layout.place[(size_t)f] == FilterLayout::Post)
                continue;
            // Null marks a filter that is off; the loops below then take the unfiltered input in
            // its stead.
            filtered[numSums] = layout.type[(size_t)f] != 0 ? outputs[2 * f + c].data() : nullptr;
            volumes[numSums] = glides.array (CoreGlides::volume1 + f);
            beforeShaper[numSums++] = layout.place[(size_t)f] == FilterLayout::Pre;
        }
        float* x = shaped[c];
        const float* preamp = glides.preampPerSample.data();
        int i = firstActive;
        // Groups of four, then the rest singly: with firstActive 3 and n 13, the groups start at 3
        // and 7, and samples 11 and 12 are left for the second loop.
        for (; i + 4 <= n; i += 4)
        {
            const Vec4 in = loadVec4 (x + i);
            // With no filter placed before the shaper, its input goes on unfiltered rather than as
            // silence. In routing 5 the shaper gets in times preamp, while filter 1 goes to the
            // side sum alone.
            Vec4 pre = anyPre ? Vec4{} : in, beside{};
            for (int k = 0; k < numSums; ++k)
            {
                const Vec4 y = filtered[k] != nullptr ? loadVec4 (filtered[k] + i) : in;
                const Vec4 scaled = y * loadVec4 (volumes[k] + i);
                if (beforeShaper[k])
                    pre += scaled;
                else
                    beside += scaled;
            }
            storeVec4 (side + i, beside);
            // Written in place, which works because this group's input was loaded first. The
            // preamp gain is applied here and not to the side sum.
            storeVec4 (x + i, pre * loadVec4 (preamp + i));
        }
        for (; i < n; ++i)
        {
            const float in = x[i];
            float pre = anyPre ? 0.0f : in, beside = 0.0f;
            for (int k = 0; k < numSums; ++k)
            {
                const float scaled = (filtered[k] != nullptr ? filtered[k][i] : in) * volumes[k][i];
                if (beforeShaper[k])
                    pre += scaled;
                else
                    beside += scaled;
            }
            side[i] = beside;
            x[i] = pre * preamp[i];
        }
        // Both channels start from the same saved position. besideSum serves them in turn, so it
        // has to reach the line before the next channel overwrites it.
        lines.writeRun (c == 0 ? CoreBuffers::sideLeft : CoreBuffers::sideRight, start, side + firstActive,
                        count);
    }
}

void FilterRouting::runAfter (const FilterLayout& layout, const CoreGlides& glides,
                              const CoreBuffers& buffers, bool stereo, bool allActive, int n) noexcept
{
    // The filters after the shaper all take its output. Only the samples the detector lets
    // through are filtered.
    const float* inL = buffers.shaperBuffer[0].data();
    // The filters process in stereo either way, so in mono the right outputs are computed from
    // silence.
    const float* inR = stereo ? buffers.shaperBuffer[1].data() : silence.data();
    int running[numFilters];
    int numRunning = 0;
    for (int f = 0; f < numFilters; ++f)
        if (layout.place[(size_t)f] == FilterLayout::Post && layout.type[(size_t)f] != 0)
            running[numRunning++] = f;

    if (allActive)
    {
        runFilterBlocks (glides, running, numRunning, inL, inR, 0, n);
        return;
    }
    // With gaps in the block the filters go sample by sample. At a skipped sample the filter is
    // not called, so its state stands still, and outputs keeps what was there before.
    const unsigned char* active = buffers.activeSamples.data();
    for (int r = 0; r < numRunning; ++r)
    {
        const int f = running[r];
        const float* cutoff = glides.array (CoreGlides::cutoff1 + f);
        const float* q = glides.array (CoreGlides::q1 + f);
        for (int i = 0; i < n; ++i)
        {
            if (active[i] == 0)
                continue;
            float yL = inL[i], yR = inR[i];
            filters[f].processStereo (yL, yR, cutoff[i], q[i]);
            outputs[2 * f][(size_t)i] = yL;
            outputs[2 * f + 1][(size_t)i] = yR;
        }
    }
}

// Takes filter numbers from running and reads and writes at start onward in the block's buffers.
// Three running filters make one pair and one single; with none, nothing is done.
void FilterRouting::runFilterBlocks (const CoreGlides& glides, const int* running, int numRunning,
                                     const float* inL, const float* inR, int start, int count) noexcept
{
    // Filters that take the same input are independent: two at a time share a register.
    const auto cutoffs = [&] (int f) { return glides.array (CoreGlides::cutoff1 + f) + start; };
    const auto qs = [&] (int f) { return glides.array (CoreGlides::q1 + f) + start; };
    // Two buffers per filter, left then right: filter index 2's right channel is outputs[5].
    const auto out = [&] (int f, int c) { return outputs[2 * f + c].data() + start; };
    inL += start;
    inR += start;
    int r = 0;
    for (; r + 1 < numRunning; r += 2)
    {
        const int a = running[r], b = running[r + 1];
        OversampledFilter::processPairBlock (filters[a], filters[b], inL, inR, cutoffs (a), qs (a),
                                             cutoffs (b), qs (b), out (a, 0), out (a, 1), out (b, 0),
                                             out (b, 1), count);
    }
    if (r < numRunning)
    {
        const int f = running[r];
        OversampledFilter::processBlock (filters[f], inL, inR, cutoffs (f), qs (f), out (f, 0), out (f, 1),
                                         count);
    }
}

// Needs runAfter to have run for the same block, since it reads the outputs left there. The
// returned buffer belongs to this object and is overwritten by the next call for the same channel.
// With no filter after the shaper the sum is all zeros.
const float* FilterRouting::sumAfter (const FilterLayout& layout, const CoreGlides& glides,
                                      const CoreBuffers& buffers, int channel, int n) noexcept
{
    // The sum starts at zero and takes the filters in order.
    const float* x = buffers.shaperBuffer[(size_t)channel].data();
    float* sum = afterSums[channel].data();
    const float* filtered[numFilters];
    const float* volumes[numFilters];
    int count = 0;
    for (int f = 0; f < numFilters; ++f)
    {
        if (layout.place[(size_t)f] != FilterLayout::Post)
            continue;
        // A filter that is off contributes the shaper's output itself. The sum goes to a separate
        // buffer, so x stays intact for the others.
        filtered[count] = layout.type[(size_t)f] != 0 ? outputs[2 * f + channel].data() : x;
        volumes[count++] = glides.array (CoreGlides::volume1 + f);
    }
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Vec4 total{};
        for (int k = 0; k < count; ++k)
            total += loadVec4 (filtered[k] + i) * loadVec4 (volumes[k] + i);
        storeVec4 (sum + i, total);
    }
    // The last n modulo 4 samples, added in the same filter order: for n = 10, samples 8 and 9.
    for (; i < n; ++i)
    {
        float total = 0.0f;
        for (int k = 0; k < count; ++k)
            total += filtered[k][i] * volumes[k][i];
        sum[i] = total;
    }
    return sum;
}
