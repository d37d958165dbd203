/*
 * Checks that a name already in a list gets the lowest free number in brackets, while a free name
 * stays as it is.
 */
#include "content/UniqueName.h"

#include <gtest/gtest.h>

TEST (MakeUniqueName, Table)
{
    struct Case
    {
        juce::StringArray existing;
        const char* base;
        const char* expected;
    };

    // Numbering fills gaps: with Preset and Preset (2) taken, the result is Preset (1).
    const std::vector<Case> cases{
        {{}, "Preset", "Preset"},
        {{"Preset", "Preset (1)"}, "Preset", "Preset (2)"},
        {{"Preset", "Preset (1)"}, "preset", "preset"},
        {{"Preset", "Preset (2)"}, "Preset", "Preset (1)"},
        {{"PRESET"}, "Preset", "Preset"},
        {{""}, "", " (1)"},
        {{"A (1)"}, "A (1)", "A (1) (1)"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (makeUniqueName (c.existing, c.base), c.expected) << c.base;
}
