#include "cli/NearestName.h"

#include <vector>

namespace
{
juce::String simplified (const juce::String& name)
{
    return name.toLowerCase().removeCharacters (" -_");
}

// Edits (insertions, deletions, replacements, swaps of neighbours) from a to b.
int editDistance (const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    std::vector<std::vector<int>> d ((size_t)n + 1, std::vector<int> ((size_t)m + 1, 0));
    for (int i = 0; i <= n; ++i)
        d[(size_t)i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][(size_t)j] = j;

    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
        {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            auto& cell = d[(size_t)i][(size_t)j];
            cell = juce::jmin (d[(size_t)i - 1][(size_t)j] + 1, d[(size_t)i][(size_t)j - 1] + 1,
                               d[(size_t)i - 1][(size_t)j - 1] + cost);
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                cell = juce::jmin (cell, d[(size_t)i - 2][(size_t)j - 2] + 1);
        }

    return d[(size_t)n][(size_t)m];
}
} // namespace

juce::String findNearestName (const juce::String& given, const juce::StringArray& names)
{
    const auto wanted = simplified (given);
    if (wanted.isEmpty())
        return {};

    juce::String best;
    int bestDistance = std::numeric_limits<int>::max();

    for (const auto& name : names)
    {
        const auto candidate = simplified (name);
        // A name the user typed the start of counts as one edit away.
        const int distance =
            candidate.startsWith (wanted) && wanted.length() >= 3 ? 1 : editDistance (wanted, candidate);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = name;
        }
    }

    // Close enough to be a slip, not a different word: about one edit in three letters.
    const int allowed = juce::jmax (1, juce::jmin (3, wanted.length() / 3));
    return bestDistance <= allowed ? best : juce::String();
}
