/*
 * Computes the demo's position on demand from a base position and an anchor time, so no timer
 * runs. Pausing, resuming and seeking fold the current position into the base and move the anchor.
 */
#include "now_playing/demo_clock.h"
#include "shared_facts.h"
#include <algorithm>
#include <cmath>

namespace cantora::now_playing {

NowPlayingTrack demo_track(double position, bool playing)
{
    NowPlayingTrack track;
    track.source = PlayerSource::Demo;
    track.title = shared::demo_song::title;
    track.artist = shared::demo_song::artist;
    track.album = shared::demo_song::album;
    track.duration = kDemoDuration;
    track.position = position;
    track.playing = playing;
    track.track_id = shared::demo_song::track_id;
    return track;
}

// With the 50-second length, base 45 and 10 seconds elapsed give 5.
double demo_position(double base, bool playing, std::chrono::nanoseconds elapsed)
{
    if (!playing)
        return base;
    auto seconds = std::chrono::duration<double>(std::max(elapsed, std::chrono::nanoseconds::zero())).count();
    return std::fmod(base + seconds, kDemoDuration);
}

DemoClock::DemoClock(Now now)
    : m_now(std::move(now))
{
}

// The caller must hold m_mutex; locking it again here would be undefined.
double DemoClock::position_locked(TimePoint now) const
{
    if (!m_anchor)
        return m_base;
    return demo_position(m_base, m_playing, now - *m_anchor);
}

void DemoClock::set_on(bool on)
{
    std::lock_guard lock(m_mutex);
    m_anchor = on ? std::optional(m_now()) : std::nullopt;
    m_base = 0;
    m_playing = true;
}

bool DemoClock::is_on() const
{
    std::lock_guard lock(m_mutex);
    return m_anchor.has_value();
}

void DemoClock::play_pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_anchor)
        return;
    auto now = m_now();
    // Taken before the flag flips, while the old state still applies: 5 seconds played from base
    // 10 give 15, which a pause then holds however long it lasts.
    m_base = position_locked(now);
    m_anchor = now;
    m_playing = !m_playing;
}

void DemoClock::seek(std::optional<double> position)
{
    std::lock_guard lock(m_mutex);
    // NaN has to be turned away here, since clamp would let it through.
    if (!m_anchor || !position || !std::isfinite(*position))
        return;
    m_base = std::clamp(*position, 0.0, kDemoSeekLimit);
    m_anchor = m_now();
}

std::optional<NowPlayingTrack> DemoClock::current_track() const
{
    std::lock_guard lock(m_mutex);
    if (!m_anchor)
        return std::nullopt;
    return demo_track(position_locked(m_now()), m_playing);
}

// Deciding and ending the demo happen under one lock, so no other call can restart it in between.
std::optional<NowPlayingTrack> DemoClock::apply_to_reading(std::optional<NowPlayingTrack> chosen)
{
    std::lock_guard lock(m_mutex);
    if (chosen && chosen->playing) {
        m_anchor.reset();
        return chosen;
    }
    if (m_anchor)
        return demo_track(position_locked(m_now()), m_playing);
    return chosen;
}

} // namespace cantora::now_playing
