/*
 * Runs an endless loop on a detached thread: poll_once takes a reading, lets ReportFilter decide
 * whether it is news, emits it, then sleeps for a limit chosen from that same report. The filter
 * lives on the loop's own stack and so needs no lock. Nothing joins the thread, so the objects
 * PollerParts points to must stay alive as long as it runs.
 */
#include "now_playing/poller.h"
#include <cmath>
#include <thread>

namespace cantora::now_playing {

Json now_playing_payload(NowPlayingReport const& report, double at_unix_ms)
{
    Json out = Json::object();
    out["report"] = to_json(report);
    out["at"] = at_unix_ms;
    return out;
}

std::chrono::milliseconds poll_limit(NowPlayingReport const& report)
{
    bool playing = report.track && report.track->playing;
    return std::chrono::milliseconds { playing ? 1000 : 2000 };
}

void wake_for(PollWake& wake, platform::SessionChange change)
{
    if (change == platform::SessionChange::SessionList)
        wake.request_coalesced();
    else
        wake.request();
}

WaitEnd wait_for_next_reading(PollWake& wake, std::chrono::milliseconds limit)
{
    return wake.wait_for(limit) ? WaitEnd::Woken : WaitEnd::LimitReached;
}

bool ReportFilter::worth_sending(NowPlayingReport const& report, std::chrono::steady_clock::time_point now) const
{
    if (!m_last || now - m_last_sent_at >= kUnchangedReportRepeat)
        return true;
    NowPlayingReport predicted = *m_last;
    bool both_playing = predicted.track && predicted.track->playing && report.track && report.track->playing;
    if (!both_playing)
        return predicted != report;
    // With position 10.0 sent 3 s ago, 13.0 is expected: a reading of 13.01 agrees with the clock,
    // one of 13.05 is sent.
    predicted.track->position += std::chrono::duration<double>(now - m_last_sent_at).count();
    if (std::abs(report.track->position - predicted.track->position) > kClockAgreementSeconds)
        return true;
    // The position is settled, so it is levelled out and the comparison below judges only the
    // other fields.
    predicted.track->position = report.track->position;
    return predicted != report;
}

void ReportFilter::sent(NowPlayingReport const& report, std::chrono::steady_clock::time_point now)
{
    // Readings held back never reach this, so small drifts add up against what was last sent
    // instead of being forgiven turn by turn.
    m_last = report;
    m_last_sent_at = now;
}

WaitEnd poll_once(PollerParts const& parts, ReportFilter* filter)
{
    NowPlayingReport report = parts.read();
    double at = parts.clock->now_unix_ms();
    auto now = std::chrono::steady_clock::now();
    if (!filter || filter->worth_sending(report, now)) {
        try {
            parts.events->emit_all("now-playing", now_playing_payload(report, at));
            // Recorded only after the emit returned; if it throws, the old baseline stays and the
            // next turn can try again.
            if (filter)
                filter->sent(report, now);
        } catch (...) {
            // A payload that cannot be built is skipped; the loop goes on.
        }
    }
    return wait_for_next_reading(*parts.wake, poll_limit(report));
}

std::expected<void, std::string> start_poller(PollerParts parts)
{
    try {
        std::thread([parts = std::move(parts)] {
            ReportFilter filter;
            for (;;) {
                try {
                    poll_once(parts, &filter);
                } catch (...) {
                    // A throwing read skips the wait at the end of poll_once; without this one,
                    // repeated failures would spin the thread.
                    parts.wake->wait_for(kRetryAfterFailure);
                }
            }
        }).detach();
        return {};
    } catch (std::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

} // namespace cantora::now_playing
