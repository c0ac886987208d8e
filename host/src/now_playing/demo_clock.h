#pragma once
// The host's demo song: a 50-second looping track driven by a monotonic clock, reported through the
// normal readings so both windows see the same demo.
#include "now_playing/report.h"
#include "shared_facts.h"
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace cantora::now_playing {

inline constexpr double kDemoDuration = shared::demo_song::duration_seconds;
inline constexpr double kDemoSeekLimit
    = shared::demo_song::seek_limit_seconds; // seeks stay just short of the loop point

// The demo track's metadata at the given position.
NowPlayingTrack demo_track(double position, bool playing);

// (base + elapsed) modulo the demo length while playing; base while paused. Negative elapsed counts as 0.
double demo_position(double base, bool playing, std::chrono::nanoseconds elapsed);

// Any thread: every member takes m_mutex, so the poller, now_playing, demo_set and player_command
// may use it at once.
class DemoClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    explicit DemoClock(Now now = &std::chrono::steady_clock::now);

    // On restarts the demo at 0, playing; off ends it.
    void set_on(bool on);
    bool is_on() const;

    // Both do nothing while the demo is off.
    void play_pause();
    void seek(std::optional<double> position); // ignored when absent or not finite

    // The demo track now, or nothing while the demo is off.
    std::optional<NowPlayingTrack> current_track() const;

    // The demo step of a reading, given the real track chosen from the candidates: a playing real
    // track ends the demo and stands; otherwise an active demo replaces the choice.
    std::optional<NowPlayingTrack> apply_to_reading(std::optional<NowPlayingTrack> chosen);

private:
    double position_locked(TimePoint now) const;

    Now m_now;
    mutable std::mutex m_mutex;
    std::optional<TimePoint> m_anchor; // present exactly while the demo is on
    double m_base { 0 };
    bool m_playing { false };
};

} // namespace cantora::now_playing
