#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program when what it guards has not finished within the limit, so that a
// hang is a failure rather than a stuck run. It measures no speed: the limit is far above
// any normal duration, also under the sanitizers.
class ScopedTimeLimit
{
public:
    explicit ScopedTimeLimit (std::string whatToGuard, int seconds = 60)
        : what (std::move (whatToGuard))
        , limit (seconds)
        , watcher ([this] { watch(); })
    {
    }

    ~ScopedTimeLimit()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        condition.notify_all();
        watcher.join();
    }

    ScopedTimeLimit (const ScopedTimeLimit&) = delete;
    ScopedTimeLimit& operator= (const ScopedTimeLimit&) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (!condition.wait_for (lock, std::chrono::seconds (limit), [this] { return finished; }))
        {
            std::fprintf (stderr, "\n%s did not finish within %d seconds: it hangs\n", what.c_str(), limit);
            std::fflush (stderr);
            std::abort();
        }
    }

    const std::string what;
    const int limit;
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    std::thread watcher;
};
