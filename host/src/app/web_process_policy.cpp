/*
 * Decides what follows the end of a web process, from the time since the last end and the last
 * reload.
 */
#include "app/web_process_policy.h"

namespace cantora {

WebProcessAction WebProcessPolicy::on_terminated(Clock::time_point now)
{
    // Each end moves m_last_end, even an ignored one, so a run of closely spaced ends counts as
    // one.
    bool same_end = m_last_end && now - *m_last_end < kSameEnd;
    m_last_end = now;
    if (same_end || m_asking)
        return WebProcessAction::AlreadyDone;
    if (m_last_reload && now - *m_last_reload < kRepeatWindow) {
        m_asking = true;
        return WebProcessAction::Ask;
    }
    m_last_reload = now;
    return WebProcessAction::Reload;
}

} // namespace cantora
