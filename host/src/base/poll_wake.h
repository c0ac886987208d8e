#pragma once
// The poll wake flag: set by demo_set, by every completed player_command and by the players' own change
// signals; the poller sleeps on it between readings, so a request wakes it at once. Changes of the session
// list (players coming and going) are coalesced instead: a flood of them costs a reading every
// kCoalescedSpacing, the last one reading the newest state, while a request still wakes the poller at once.
// Any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace cantora {

inline constexpr std::chrono::milliseconds kCoalescedSpacing { 100 };

// When the poller is due to read for what was asked. Pure: the caller gives the time and holds the lock.
class WakeSchedule {
public:
    using Clock = std::chrono::steady_clock;

    void request() { m_requested = true; }
    void request_coalesced() { m_coalesced = true; }
    // When a reading is due for what is pending: `now` for a request, for coalesced changes kCoalescedSpacing
    // after the last reading they caused; nothing when nothing is pending.
    std::optional<Clock::time_point> due(Clock::time_point now) const;
    // A reading starts at `now`: takes what it answers. True when something was pending.
    bool reading(Clock::time_point now);

private:
    bool m_requested { false };
    bool m_coalesced { false };
    std::optional<Clock::time_point> m_last_coalesced_reading;
};

class PollWake {
public:
    void request();
    // A change that may wait for the coalesced spacing.
    void request_coalesced();
    // Takes a pending request: true when there was one.
    bool take();
    // Waits up to `limit` until a reading is due and takes what it answers: true when one came due, false at
    // the limit (the poller then reads anyway, which answers what was pending too).
    bool wait_for(std::chrono::milliseconds limit);
    // Whether a request is pending, without taking it.
    bool pending();

private:
    std::mutex m_mutex;
    std::condition_variable m_requested_changed;
    WakeSchedule m_schedule;
};

} // namespace cantora
