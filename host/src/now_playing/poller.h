#pragma once
// The now-playing poller: a reading, a "now-playing" event to every window, a wait of 1 s while music
// plays and 2 s otherwise, cut short by the poll wake flag. Runs on its own detached thread.
#include "base/host_context.h"
#include "now_playing/report.h"
#include "platform/clock.h"
#include "platform/media_sessions.h"
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace cantora::now_playing {

// How long the poller waits after a turn that failed before it tries again (a wake still cuts it short).
inline constexpr std::chrono::milliseconds kRetryAfterFailure { 1000 };

// An unchanged report is sent again after this long, so a window that missed the last one (its first
// now_playing request failed) still catches up.
inline constexpr std::chrono::seconds kUnchangedReportRepeat { 10 };

// Payload of the "now-playing" event: {report, at} with `at` in wall-clock milliseconds.
Json now_playing_payload(NowPlayingReport const& report, double at_unix_ms);

// 1000 ms when the report has a playing track, 2000 ms otherwise.
std::chrono::milliseconds poll_limit(NowPlayingReport const& report);

enum class WaitEnd { LimitReached, Woken };

// A player's own change wakes the poller at once; players coming and going are coalesced. Any thread.
void wake_for(PollWake& wake, platform::SessionChange change);

// Sleeps on the wake flag up to `limit`; a request (pending or arriving) ends the wait and is taken.
WaitEnd wait_for_next_reading(PollWake& wake, std::chrono::milliseconds limit);

// A playing track's position read within this much of where the clock puts it agrees with the clock.
inline constexpr double kClockAgreementSeconds = 0.020;

// Which reports are news. The documents apply a report equal to the last one as a no-op (a paused
// track's clock stands still, no track keeps no clock) and run a playing track's clock themselves from
// the last report, and each window asks with now_playing when it starts following, so a report that is
// unchanged, or changed only by the playing position the clock predicts, is left out until
// kUnchangedReportRepeat has passed: nothing wakes the documents while a song simply plays on.
// Poller thread.
class ReportFilter {
public:
    bool worth_sending(NowPlayingReport const& report, std::chrono::steady_clock::time_point now) const;
    void sent(NowPlayingReport const& report, std::chrono::steady_clock::time_point now);

private:
    std::optional<NowPlayingReport> m_last;
    std::chrono::steady_clock::time_point m_last_sent_at;
};

struct PollerParts {
    std::function<NowPlayingReport()> read;
    platform::Clock* clock { nullptr };
    PollWake* wake { nullptr };
    EventSink* events { nullptr };
};

// One turn of the loop: read, stamp, emit (unless `filter` finds nothing new), wait. Poller thread.
WaitEnd poll_once(PollerParts const& parts, ReportFilter* filter = nullptr);

// Starts the endless loop on a detached thread; fails only when the thread cannot be created.
std::expected<void, std::string> start_poller(PollerParts parts);

} // namespace cantora::now_playing
