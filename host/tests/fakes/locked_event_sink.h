/*
 * Collects emitted events in order under a mutex, so that code on several threads can emit while a
 * test looks on. Both emit calls go through one recording function, and readers get a snapshot.
 */
#pragma once
#include "base/host_context.h"
#include <mutex>
#include <vector>

namespace cantora::fakes {

struct SentEvent {
    std::string target; // "*" for every window
    std::string name;
    Json payload;
};

// Records emitted events. Any thread.
class LockedEventSink final : public EventSink {
public:
    void emit_all(std::string const& name, Json const& payload) override { record({ "*", name, payload }); }
    void emit_to(std::string const& label, std::string const& name, Json const& payload) override
    {
        record({ label, name, payload });
    }

    // Returns a copy made under the lock, so the caller can go through it while other threads keep
    // emitting.
    std::vector<SentEvent> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void record(SentEvent event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::mutex m_mutex;
    std::vector<SentEvent> m_events;
};

} // namespace cantora::fakes
