/*
 * Turns wake requests from other threads into readings of a poller. The setters mark a flag in the
 * schedule under the mutex and then notify; wait_for and take ask the schedule whether a reading
 * is due and clear the flags under that same lock. A request that arrives while a reading is under
 * way therefore stays pending for the next one.
 */
#include "base/poll_wake.h"
#include <algorithm>

namespace cantora {

std::optional<WakeSchedule::Clock::time_point> WakeSchedule::due(Clock::time_point now) const
{
    if (m_requested)
        return now;
    if (!m_coalesced)
        return std::nullopt;
    if (!m_last_coalesced_reading)
        return now;
    // With the last coalesced reading at 0 ms, a change seen at 30 ms is due at 100 ms; one seen
    // at 250 ms is due at once.
    return std::max(now, *m_last_coalesced_reading + kCoalescedSpacing);
}

bool WakeSchedule::reading(Clock::time_point now)
{
    bool pending = m_requested || m_coalesced;
    // A plain request leaves this time alone, so it does not push back later coalesced changes.
    if (m_coalesced)
        m_last_coalesced_reading = now;
    m_requested = false;
    m_coalesced = false;
    return pending;
}

void PollWake::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_schedule.request();
    }
    m_requested_changed.notify_all();
}

void PollWake::request_coalesced()
{
    {
        std::lock_guard lock(m_mutex);
        m_schedule.request_coalesced();
    }
    m_requested_changed.notify_all();
}

bool PollWake::take()
{
    std::lock_guard lock(m_mutex);
    auto now = WakeSchedule::Clock::now();
    auto due = m_schedule.due(now);
    return due && *due <= now && m_schedule.reading(now);
}

bool PollWake::wait_for(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    auto const deadline = WakeSchedule::Clock::now() + limit;
    for (;;) {
        auto now = WakeSchedule::Clock::now();
        auto due = m_schedule.due(now);
        if (due && *due <= now)
            return m_schedule.reading(now);
        if (now >= deadline) {
            // Clears what is pending, since the poller reads after the limit anyway; otherwise the
            // next wait could return early for changes already read.
            m_schedule.reading(now);
            return false;
        }
        m_requested_changed.wait_until(lock, due ? std::min(*due, deadline) : deadline);
    }
}

bool PollWake::pending()
{
    std::lock_guard lock(m_mutex);
    return m_schedule.due(WakeSchedule::Clock::now()).has_value();
}

} // namespace cantora
