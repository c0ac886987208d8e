#include "now_playing/poller.h"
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

WaitEnd wait_for_next_reading(platform::Clock& clock, PollWake& wake, std::chrono::milliseconds limit)
{
    for (auto waited = std::chrono::milliseconds { 0 }; waited < limit; waited += kPollSleep) {
        if (wake.take())
            return WaitEnd::Woken;
        clock.sleep_for(kPollSleep);
    }
    return WaitEnd::LimitReached;
}

WaitEnd poll_once(PollerParts const& parts)
{
    NowPlayingReport report = parts.read();
    double at = parts.clock->now_unix_ms();
    try {
        parts.events->emit_all("now-playing", now_playing_payload(report, at));
    } catch (...) {
        // A payload that cannot be built is skipped; the loop goes on.
    }
    return wait_for_next_reading(*parts.clock, *parts.wake, poll_limit(report));
}

std::expected<void, std::string> start_poller(PollerParts parts)
{
    try {
        std::thread([parts = std::move(parts)] {
            for (;;) {
                try {
                    poll_once(parts);
                } catch (...) {
                    parts.clock->sleep_for(kPollSleep);
                }
            }
        }).detach();
        return {};
    } catch (std::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

} // namespace cantora::now_playing
