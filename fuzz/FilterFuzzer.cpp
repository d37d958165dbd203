// A filter file of the browser. What reads keeps the rules of a design (group names unique
// ignoring case, no tag in two groups, the one unnamed group last) and reads back the same.

#include "content/FilterDesign.h"
#include "fuzz/FuzzSupport.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto design = FilterDesign::fromStream (stream);

    std::set<juce::String> names, tags;

    for (int i = 0; i < design.groups.size(); ++i)
    {
        const auto& group = design.groups.getReference (i);
        FUZZ_CHECK (names.insert (group.name.toUpperCase()).second);
        FUZZ_CHECK (group.name.isNotEmpty() || i == design.groups.size() - 1);

        std::set<juce::String> own (group.tags.begin(), group.tags.end());

        for (const auto& tag : own)
            FUZZ_CHECK (tags.insert (tag).second);
    }

    const auto again = FilterDesign::fromXmlText (design.toXmlText());
    FUZZ_CHECK (again == design && again.name == design.name &&
                again.getGroupNames() == design.getGroupNames());
    return 0;
}
