/*
 * A small state machine takes the bytes: a lead byte sets how many continuation bytes must follow
 * and the range of the first. This state outlasts each append call, so a character may span two.
 * The free functions run a fresh validator over one whole buffer.
 */
#include "content/Utf8Text.h"

bool Utf8Validator::append (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes && valid; ++i)
    {
        const auto b = bytes[i];

        if (remaining > 0)
        {
            // Only the first continuation byte has a narrower range: it rules out overlong
            // forms, surrogates and code points above U+10FFFF.
            if (b < low || b > high)
            {
                valid = false;
                break;
            }

            // After E0 A0, for example, the last byte may again be anything from 80 to BF.
            low = 0x80;
            high = 0xbf;
            --remaining;
        }
        else if (b >= 0x80)
        {
            auto expect = [this] (int count, juce::uint8 lowest, juce::uint8 highest)
            {
                remaining = count;
                low = lowest;
                high = highest;
            };

            // C0, C1, F5 and up, and a continuation byte without a lead match no branch and fail.
            if (b >= 0xc2 && b <= 0xdf)
                expect (1, 0x80, 0xbf);
            else if (b == 0xe0)
                expect (2, 0xa0, 0xbf);
            else if (b == 0xed)
                expect (2, 0x80, 0x9f);
            else if (b >= 0xe1 && b <= 0xef)
                expect (2, 0x80, 0xbf);
            else if (b == 0xf0)
                expect (3, 0x90, 0xbf);
            else if (b >= 0xf1 && b <= 0xf3)
                expect (3, 0x80, 0xbf);
            else if (b == 0xf4)
                expect (3, 0x80, 0x8f);
            else
            {
                valid = false;
                break;
            }
        }

        // Counts bytes, not characters: E2 82 41 fails at 41 with 2 accepted, inside a character.
        ++accepted;
    }

    return valid;
}

bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    Utf8Validator validator;
    return validator.append (data, numBytes) && validator.isComplete();
}

std::optional<juce::String> stringFromUtf8 (const void* data, size_t numBytes)
{
    if (numBytes == 0)
        return juce::String();

    // A zero byte is valid UTF-8 but would end the string early; the size limit keeps the cast to
    // int exact.
    if (!isValidUtf8 (data, numBytes) || std::memchr (data, 0, numBytes) != nullptr ||
        numBytes > (size_t)std::numeric_limits<int>::max())
        return std::nullopt;

    return juce::String::fromUTF8 (static_cast<const char*> (data), (int)numBytes);
}
