/*
 * Finds a free name by counting upward, and converts dashed UUID text to 16 bytes, giving up at
 * the first wrong character.
 */
#include "content/UniqueName.h"

juce::String makeUniqueName (const juce::StringArray& existingNames, const juce::String& base)
{
    if (!existingNames.contains (base))
        return base;

    // With "Pad" and "Pad (1)" taken, this returns "Pad (2)"; the finite list ensures an end.
    for (int n = 1;; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";

        if (!existingNames.contains (candidate))
            return candidate;
    }
}

juce::Uuid removeUuidDashes (const juce::String& text)
{
    constexpr int length = 36;
    const auto isDashPosition = [] (int i) { return i == 8 || i == 13 || i == 18 || i == 23; };

    if (text.length() != length)
        return juce::Uuid::null();

    juce::uint8 bytes[16] = {};
    int digitCount = 0;

    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];

        if (isDashPosition (i))
        {
            if (c != '-')
                return juce::Uuid::null();
            continue;
        }

        const auto value = juce::CharacterFunctions::getHexDigitValue (c);
        if (value < 0)
            return juce::Uuid::null();

        // Two digits share a byte, high half first: "3f" stores 0x30, then 0x3f. The 36 characters
        // less 4 dashes fill exactly 16 bytes.
        auto& byte = bytes[digitCount / 2];
        byte = (juce::uint8) ((digitCount % 2 == 0) ? (value << 4) : (byte | value));
        ++digitCount;
    }

    return juce::Uuid (bytes);
}
