#pragma once
// The now-playing poller: a reading, a "now-playing" event to every window, a wait of 1 s while music
// plays and 2 s otherwise, cut short by the poll wake flag. Runs on its own detached thread.
#include "base/host_context.h"
#include "now_playing/report.h"
#include "platform/clock.h"
#include <chrono>
#include <expected>
#include <functional>
#include <string>

namespace cantora::now_playing {

inline constexpr std::chrono::milliseconds kPollSleep { 50 };

// Payload of the "now-playing" event: {report, at} with `at` in wall-clock milliseconds.
Json now_playing_payload(NowPlayingReport const& report, double at_unix_ms);

// 1000 ms when the report has a playing track, 2000 ms otherwise.
std::chrono::milliseconds poll_limit(NowPlayingReport const& report);

enum class WaitEnd { LimitReached, Woken };

// A sequence of 50 ms sleeps up to `limit`; before each sleep the wake flag is taken and ends the wait.
WaitEnd wait_for_next_reading(platform::Clock& clock, PollWake& wake, std::chrono::milliseconds limit);

struct PollerParts {
    std::function<NowPlayingReport()> read;
    platform::Clock* clock { nullptr };
    PollWake* wake { nullptr };
    EventSink* events { nullptr };
};

// One turn of the loop: read, stamp, emit, wait. Poller thread.
WaitEnd poll_once(PollerParts const& parts);

// Starts the endless loop on a detached thread; fails only when the thread cannot be created.
std::expected<void, std::string> start_poller(PollerParts parts);

} // namespace cantora::now_playing
