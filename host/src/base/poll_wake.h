#pragma once
// The poll wake flag: set by demo_set, by every completed player_command and by the players' own change
// signals; the poller sleeps on it between readings, so a request wakes it at once. Any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace cantora {

class PollWake {
public:
    void request();
    // Takes a pending request: true when there was one.
    bool take();
    // Waits up to `limit` for a request and takes it: true when one came, false at the limit.
    bool wait_for(std::chrono::milliseconds limit);
    // Whether a request is pending, without taking it.
    bool pending();

private:
    std::mutex m_mutex;
    std::condition_variable m_requested_changed;
    bool m_requested { false };
};

} // namespace cantora
