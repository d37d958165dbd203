#include "content/UniqueName.h"

juce::String makeUniqueName (const juce::StringArray& existingNames, const juce::String& base)
{
    if (!existingNames.contains (base))
        return base;

    for (int n = 1;; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";

        if (!existingNames.contains (candidate))
            return candidate;
    }
}
