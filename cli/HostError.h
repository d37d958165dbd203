#pragma once

#include <juce_core/juce_core.h>

namespace host
{

/** What stopped a command, for the user: the message and whose fault it was, which
    decides the exit status. Empty (no kind) means success. */
struct HostError
{
    enum class Kind
    {
        none,
        usage,       // the command line is wrong: an unknown name, a malformed value
        failure,     // the work could not be done: a file missing, damaged or in the way
        interrupted, // a signal stopped the work
    };

    Kind kind = Kind::none;
    juce::String message;
    /** The command whose help a usage error points to, or empty for the general help. */
    juce::String helpTopic;

    static HostError usage (const juce::String& text, const juce::String& topic = {})
    {
        return {Kind::usage, text, topic};
    }
    static HostError failure (const juce::String& text) { return {Kind::failure, text, {}}; }

    bool failed() const noexcept { return kind != Kind::none; }

    /** 0 on success, 2 for usage errors, 1 for failures (an interruption exits by its signal). */
    int getExitStatus() const noexcept
    {
        switch (kind)
        {
        case Kind::none:
            return 0;
        case Kind::usage:
            return 2;
        case Kind::failure:
        case Kind::interrupted:
            break;
        }
        return 1;
    }
};

/** A file's full path in quotes, as messages name files. */
inline juce::String quotedPath (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

} // namespace host
