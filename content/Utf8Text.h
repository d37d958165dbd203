#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Checks bytes for UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing
    above U+10FFFF. The bytes may come in pieces, split anywhere, even inside a character.
    Bytes from outside are checked before any juce::String is made of them: JUCE's own
    conversion trusts its input and reads past the end of a broken sequence. */
class Utf8Validator
{
public:
    /** False once any byte so far broke the form; it stays false. */
    bool append (const void* data, size_t numBytes) noexcept;

    /** True when everything appended is valid and no character is left unfinished. */
    bool isComplete() const noexcept { return valid && remaining == 0; }

    /** How many bytes were accepted before the first fault (all of them when none). */
    size_t getValidLength() const noexcept { return accepted; }

private:
    bool valid = true;
    int remaining = 0;
    juce::uint8 low = 0x80, high = 0xbf;
    size_t accepted = 0;
};

/** True when the bytes are complete UTF-8 text. */
bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

/** The bytes as a string when they are complete UTF-8 text without a zero byte; nothing
    otherwise. */
std::optional<juce::String> stringFromUtf8 (const void* data, size_t numBytes);
