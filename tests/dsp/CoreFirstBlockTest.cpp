#include "CoreHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A wet path far from the dry one, the way a song would leave it.
struct WetCore : CoreHarness
{
    WetCore()
    {
        setChoice (Id::filter1Type, 1, 5);
        setFloat (Id::preamp, 0.8f);
        setFloat (Id::fx, 1.0f);
        setFloat (Id::outputVolume, 0.3f);
    }
};

// Some hosts prepare the plug-in before they restore a song (LV2 makes and prepares it in
// one step): what arrives before the first block is where the audio starts, without a glide.
TEST (CoreFirstBlock, ValuesSetBetweenPrepareAndTheFirstBlockTakeEffectAtOnce)
{
    for (const bool limiter : {false, true})
    {
        SCOPED_TRACE (limiter ? "limiter on" : "limiter off");
        WetCore h;
        h.setBool (Id::limiter, limiter);
        h.prepare (44100.0, 256);
        h.setBool (Id::limiter, false);
        h.setFloat (Id::fx, 0.0f);
        h.setFloat (Id::outputVolume, 0.5f);

        const auto inL = noise (3000, 0.7f, 31), inR = noise (3000, 0.7f, 32);
        auto l = inL, r = inR;
        h.run (l, r, 256);

        const size_t latency = (size_t)h.core.getLatencySamples();
        for (size_t s = 0; s < l.size(); ++s)
        {
            ASSERT_TRUE (sameBits (l[s], s >= latency ? inL[s - latency] : 0.0f)) << s;
            ASSERT_TRUE (sameBits (r[s], s >= latency ? inR[s - latency] : 0.0f)) << s;
        }
    }
}

// Once audio runs, a change still glides, so moving a control never clicks.
TEST (CoreFirstBlock, ChangesAfterTheFirstBlockStillGlide)
{
    WetCore h;
    h.setFloat (Id::fx, 0.0f);
    h.setFloat (Id::outputVolume, 0.5f);
    h.prepare (44100.0, 256);
    const auto in = noise (4096, 0.7f, 33);
    auto l = in, r = in;
    h.core.processStereo (l.data(), r.data(), l.data(), r.data(), 2048, false);

    h.setFloat (Id::fx, 1.0f); // all wet
    h.core.processStereo (l.data() + 2048, r.data() + 2048, l.data() + 2048, r.data() + 2048, 2048, false);

    const size_t latency = (size_t)h.core.getLatencySamples();
    // The first samples after the change are still almost the dry signal ...
    for (size_t s = 2048; s < 2050; ++s)
        EXPECT_NEAR (l[s], in[s - latency], 0.02f) << s;
    // ... and the end of the block is not.
    size_t far = 0;
    for (size_t s = 3500; s < 4096; ++s)
        far += std::fabs (l[s] - in[s - latency]) > 0.05f ? 1 : 0;
    EXPECT_GT (far, 300u);
}

// The filters' volumes, cutoffs and Qs and the shaper's threshold glide too, in stereo as
// well, after standing still for a whole block: the output starts beside the old value's
// and ends beside the new one's.
TEST (CoreFirstBlock, FilterAndShaperGlidesStartFromRest)
{
    struct Case
    {
        const char* name;
        int id;
        float from, to;
    };
    const Case cases[] = {
        {"filter 1 volume", Id::filter1Volume, 1.0f, 0.3f},
        {"filter 1 cutoff", Id::filter1Cutoff, 0.4f, 0.9f},
        {"filter 1 resonance", Id::filter1Resonance, 0.0f, 0.9f},
        {"threshold", Id::threshold, 0.3f, 0.9f},
    };
    const int half = 2048;
    const auto in = noise (2 * half, 0.7f, 34);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Changed after the first block; the old value throughout; the new one throughout.
        const auto render = [&] (float first, float second)
        {
            WetCore h;
            h.setFloat (c.id, first);
            h.prepare (44100.0, half);
            auto l = in, r = in;
            h.core.processStereo (l.data(), r.data(), l.data(), r.data(), half, false);
            h.setFloat (c.id, second);
            h.core.processStereo (l.data() + half, r.data() + half, l.data() + half, r.data() + half, half,
                                  false);
            return l;
        };
        const auto changed = render (c.from, c.to), before = render (c.from, c.from),
                   after = render (c.to, c.to);
        const auto distance =
            [] (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
        {
            double sum = 0.0;
            for (size_t s = from; s < to; ++s)
                sum += std::fabs (a[s] - b[s]);
            return sum;
        };
        const size_t start = (size_t)half, end = 2 * (size_t)half;
        ASSERT_GT (distance (before, after, start, end), 1.0) << "the change must be audible";
        EXPECT_LT (distance (changed, before, start, start + 8),
                   0.25 * distance (after, before, start, start + 8))
            << "no jump at the change";
        EXPECT_LT (distance (changed, after, end - 400, end),
                   0.25 * distance (changed, before, end - 400, end))
            << "the glide reaches the new value";
    }
}
} // namespace

namespace
{
// A song's values, far from the defaults, as a host restores them.
struct SongValues
{
    const char* name;
    std::function<void (CoreHarness&)> set;
};

const SongValues songs[] = {
    {"a dry mix, louder",
     [] (CoreHarness& h)
     {
         h.setFloat (Id::fx, 0.0f);
         h.setFloat (Id::outputVolume, 0.6f);
     }},
    {"compressed and driven",
     [] (CoreHarness& h)
     {
         h.setFloat (Id::dynamics, 0.2f);
         h.setFloat (Id::preamp, 0.6f);
         h.setFloat (Id::threshold, 0.5f);
         h.setFloat (Id::shape, 0.7f);
         h.setChoice (Id::distortionFunction, 5, 6);
     }},
    {"filters moved, another routing",
     [] (CoreHarness& h)
     {
         h.setChoice (Id::filter2Type, 2, 5);
         h.setFloat (Id::filter1Cutoff, 0.3f);
         h.setFloat (Id::filter1Resonance, 0.7f);
         h.setFloat (Id::filter2Cutoff, 0.6f);
         h.setFloat (Id::filter3Volume, 0.3f);
         h.setChoice (Id::signalRouting, 6, 9);
         h.setFloat (Id::fx, 0.5f);
     }},
    {"limiter on, another quality",
     [] (CoreHarness& h)
     {
         h.setBool (Id::limiter, true);
         h.setChoice (Id::processingQuality, 3, 4);
         h.setFloat (Id::outputVolume, 0.9f);
         h.setFloat (Id::preamp, 0.8f);
     }},
};

// A host plays silence for a while, restores the song and then the first note comes: the
// note must sound as it does in an instance that had the song's values from the start.
TEST (CoreFirstBlock, ValuesSetDuringSilenceAreInPlaceWhenSoundStarts)
{
    for (const int blockSize : {128, 512, 37})
        for (const auto& song : songs)
        {
            SCOPED_TRACE (testing::Message() << song.name << ", blocks of " << blockSize);
            const auto render = [&] (bool songFirst)
            {
                WetCore h;
                if (songFirst)
                    song.set (h);
                h.prepare (44100.0, blockSize);
                std::vector<float> l (8192, 0.0f), r (8192, 0.0f);
                h.run (l, r, blockSize);
                if (!songFirst)
                    song.set (h);
                l = sine (8192, 440.0, 44100.0, 0.6f);
                r = noise (8192, 0.3f, 34);
                h.run (l, r, blockSize);
                l.insert (l.end(), r.begin(), r.end());
                return l;
            };
            const auto fromTheStart = render (true), restored = render (false);
            size_t differences = 0;
            for (size_t i = 0; i < fromTheStart.size(); ++i)
                differences += sameBits (fromTheStart[i], restored[i]) ? 0 : 1;
            EXPECT_EQ (differences, 0u);
        }
}
} // namespace
