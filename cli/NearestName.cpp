#include "cli/NearestName.h"

#include <limits>
#include <optional>
#include <vector>

namespace host
{

namespace
{
// The name's characters as compared: lower case, without spaces, dashes and underscores,
// each read once (a juce::String finds its n-th character from the start). Nothing once
// there are more than limit of them.
std::optional<std::u32string> simplified (const juce::String& name,
                                          size_t limit = std::numeric_limits<size_t>::max())
{
    std::u32string chars;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
        if (c == ' ' || c == '-' || c == '_')
            continue;
        if (chars.size() == limit)
            return std::nullopt;
        chars.push_back ((char32_t)c);
    }
    return chars;
}

// Edits (insertions, deletions, replacements, swaps of neighbours) from a to b, or more
// than limit once every way on has more.
int editDistance (const std::u32string& a, const std::u32string& b, int limit)
{
    const int n = (int)a.size(), m = (int)b.size();
    std::vector<int> before2 ((size_t)m + 1), before ((size_t)m + 1), row ((size_t)m + 1);
    for (int j = 0; j <= m; ++j)
        before[(size_t)j] = j;

    for (int i = 1; i <= n; ++i)
    {
        row[0] = i;
        int rowBest = i;
        for (int j = 1; j <= m; ++j)
        {
            const int cost = a[(size_t)i - 1] == b[(size_t)j - 1] ? 0 : 1;
            int cell =
                juce::jmin (before[(size_t)j] + 1, row[(size_t)j - 1] + 1, before[(size_t)j - 1] + cost);
            if (i > 1 && j > 1 && a[(size_t)i - 1] == b[(size_t)j - 2] &&
                a[(size_t)i - 2] == b[(size_t)j - 1])
                cell = juce::jmin (cell, before2[(size_t)j - 2] + 1);
            row[(size_t)j] = cell;
            rowBest = juce::jmin (rowBest, cell);
        }
        if (rowBest > limit)
            return limit + 1;
        std::swap (before2, before);
        std::swap (before, row);
    }

    return before[(size_t)m];
}

bool startsWith (const std::u32string& text, const std::u32string& start)
{
    return text.size() >= start.size() && text.compare (0, start.size(), start) == 0;
}
} // namespace

juce::String findNearestName (const juce::String& given, const juce::StringArray& names)
{
    // Close enough to be a slip, not a different word: about one edit in three letters.
    const auto allowedFor = [] (size_t length) { return juce::jmax (1, juce::jmin (3, (int)length / 3)); };

    std::vector<std::u32string> known;
    size_t longest = 0;
    for (const auto& name : names)
    {
        known.push_back (*simplified (name));
        longest = juce::jmax (longest, known.back().size());
    }

    // A name longer than every known one by more than the edits allowed is none of them:
    // said without reading it further.
    const auto given32 = simplified (given, longest + 3);
    if (!given32 || given32->empty())
        return {};
    const auto& wanted = *given32;

    const int allowed = allowedFor (wanted.size());
    juce::String best;
    int bestDistance = std::numeric_limits<int>::max();

    for (int k = 0; k < names.size(); ++k)
    {
        const auto& candidate = known[(size_t)k];
        // A name the user typed the start of counts as one edit away.
        int distance = 0;
        if (startsWith (candidate, wanted) && wanted.size() >= 3)
            distance = 1;
        else if (std::abs ((int)candidate.size() - (int)wanted.size()) > allowed)
            continue; // more edits apart than their lengths allow
        else
            distance = editDistance (wanted, candidate, allowed);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = names[k];
        }
    }

    return bestDistance <= allowed ? best : juce::String();
}

} // namespace host
