#pragma once

#include <csignal>

#include <sys/resource.h>

// Limits the size of the files this process writes, for its lifetime: a write past the
// limit stops part-way, as on a full disk. Root is bound by it as well, unlike by file
// permissions. The signal such a write raises is ignored meanwhile, so the write fails
// instead of ending the process.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    rlimit previous{};
    bool active = false;
    void (*previousHandler) (int) = nullptr;
};
