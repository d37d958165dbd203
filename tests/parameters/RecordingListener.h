/*
 * Collects parameter callbacks so that tests can check who was called, in what order and on which
 * thread. A listener adds an entry under its own name, and events() joins name and event into
 * strings such as "A:value". The log must outlive its listeners, which hold a reference to it.
 */
#pragma once

#include "parameters/Parameter.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Records every call it gets, with the name it was given and the calling thread, into a
// log that several listeners can share (so the order across listeners shows).
struct CallLog
{
    struct Entry
    {
        std::string listener;
        std::string event;
        Parameter* parameter;
        std::thread::id thread;
    };

    void add (Entry entry)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        entries.push_back (std::move (entry));
    }

    // Returns a copy made under the lock, so a comparison is not disturbed by later calls.
    std::vector<std::string> events() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::vector<std::string> result;
        for (auto& e : entries)
            result.push_back (e.listener + ":" + e.event);
        return result;
    }

    size_t size() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return entries.size();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        entries.clear();
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    // Tests also read this directly, without the lock, which requires that no other thread can
    // still be adding entries.
    std::vector<Entry> entries;
};

class RecordingListener : public Parameter::Listener
{
public:
    RecordingListener (CallLog& logToUse, std::string nameToUse)
        : log (logToUse)
        , name (std::move (nameToUse))
    {
    }

    void parameterValueChanged (Parameter* p) override
    {
        log.add ({name, "value", p, std::this_thread::get_id()});
    }
    void parameterGestureBegan (Parameter* p) override
    {
        log.add ({name, "began", p, std::this_thread::get_id()});
    }
    void parameterGestureEnded (Parameter* p) override
    {
        log.add ({name, "ended", p, std::this_thread::get_id()});
    }

private:
    CallLog& log;
    std::string name;
};
