/*
 * Requests pile up as a single flag under the mutex, so several made before the poller looks count
 * as one, and whichever of take or wait_for sees it first clears it.
 */
#include "base/poll_wake.h"
#include <utility>

namespace cantora {

void PollWake::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_requested_changed.notify_all();
}

bool PollWake::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_requested, false);
}

bool PollWake::wait_for(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The flag is tested before sleeping, so an earlier request returns at once; spurious wakeups
    // keep the same deadline.
    if (!m_requested_changed.wait_until(lock, deadline, [this] { return m_requested; }))
        return false;
    m_requested = false;
    return true;
}

bool PollWake::pending()
{
    std::lock_guard lock(m_mutex);
    return m_requested;
}

} // namespace cantora
