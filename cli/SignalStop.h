#pragma once

#include <atomic>

namespace host
{

/** How a signal (Ctrl-C, a kill, a closed terminal) stops the program: at once while it
    writes nothing, else through a flag that the writer reads between blocks, so that it
    removes what it was writing and leaves the user's files as they were. */
namespace SignalStop
{
/** Handles SIGINT, SIGTERM and SIGHUP from now on. */
void install();

/** The signal that asked the program to stop, or 0. */
const std::atomic<int>& requested();

/** While one lives, a signal only sets the flag; the program ends once it is read. */
class WritingScope
{
public:
    WritingScope();
    ~WritingScope();
    WritingScope (const WritingScope&) = delete;
    WritingScope& operator= (const WritingScope&) = delete;
};
} // namespace SignalStop

} // namespace host
