// The VST3 bundle's copy of JUCE's changed-flags passes over the words with no flag set:
// every flag set is still reported once, wherever it sits in its word, and taken.

#if defined(SKORVATH_MENDED_FLAG_CACHE)

#include <juce_audio_processors/juce_audio_processors.h>

#include SKORVATH_MENDED_FLAG_CACHE

#include <gtest/gtest.h>

#include <vector>

TEST (Vst3ClientFlags, EverySetFlagIsReportedOnceWhereverItSits)
{
    struct Case
    {
        const char* name;
        std::vector<size_t> set;
    };
    const Case cases[] = {
        {"none", {}},
        {"the first of the first word", {0}},
        {"the last of a word", {31}},
        {"the first of a later word, the words before it empty", {64}},
        {"the last of the last word, which is partly used", {99}},
        {"several, across words", {3, 31, 32, 70, 99}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::FlagCache<1> flags (100);
        for (const auto index : c.set)
            flags.set (index, 1);

        std::vector<size_t> seen;
        flags.ifSet (
            [&] (size_t index, uint32_t bits)
            {
                EXPECT_EQ (bits, 1u);
                seen.push_back (index);
            });
        EXPECT_EQ (seen, c.set);

        seen.clear();
        flags.ifSet ([&] (size_t index, uint32_t) { seen.push_back (index); });
        EXPECT_TRUE (seen.empty()) << "the first pass took them";
    }
}

#endif
