/*
 * Merges lists of parameter id ranges into sets, keeps one such set per content type, and copies
 * it out as the range list ParameterManager uses.
 */
#include "content/ContentType.h"

void ContentType::set (const juce::SparseSet<int>& newRanges, int newBaseId, const juce::String& version)
{
    ranges = newRanges;

    baseId = newBaseId;
    presetVersion = version;
}

ParameterManager::IdRanges ContentType::getIdRanges() const
{
    ParameterManager::IdRanges result;

    for (int i = 0; i < ranges.getNumRanges(); ++i)
        result.add (ranges.getRange (i));

    return result;
}

juce::SparseSet<int> makeIdRanges (std::initializer_list<juce::Range<int>> idRanges)
{
    juce::SparseSet<int> set;

    // Touching or overlapping ranges fuse: [0, 4) and [4, 9) become the single range [0, 9).
    for (auto range : idRanges)
        if (!range.isEmpty())
            set.addRange (range);

    return set;
}
