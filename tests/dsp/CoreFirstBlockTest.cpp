#include "CoreHarness.h"

#include <gtest/gtest.h>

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
} // namespace
