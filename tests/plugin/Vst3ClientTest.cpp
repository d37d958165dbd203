// JUCE's changed-flags as this build mends them (the hosting and both plug-in clients) pass
// over the words with no flag set: every flag set is still reported once, wherever it sits
// in its word, with the bits that were set, and taken.

#if defined(SKORVATH_MENDED_FLAG_CACHE)

#include <juce_audio_processors/juce_audio_processors.h>

#include SKORVATH_MENDED_FLAG_CACHE

#include <gtest/gtest.h>

#include <utility>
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

// The LV2 client keeps three bits an item (value, gesture begun, gesture ended), eight items
// to a word: bits set apart on one item come out together, other items' stay their own.
TEST (Vst3ClientFlags, ItemsOfSeveralBitsKeepTheirBits)
{
    juce::FlagCache<3> flags (20);
    flags.set (7, 1);
    flags.set (7, 4);
    flags.set (8, 2);
    flags.set (19, 7);

    std::vector<std::pair<size_t, uint32_t>> seen;
    flags.ifSet ([&] (size_t index, uint32_t bits) { seen.emplace_back (index, bits); });
    const std::vector<std::pair<size_t, uint32_t>> expected{{7, 5u}, {8, 2u}, {19, 7u}};
    EXPECT_EQ (seen, expected);
}

#endif
