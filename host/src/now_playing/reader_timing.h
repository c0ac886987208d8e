#pragma once
// Turns a session timeline into a position and a duration in seconds at the moment of reading.
// Pure function, any thread.
#include "platform/media_sessions.h"

namespace cantora::now_playing {

inline constexpr double kTicksPerSecond = 10'000'000.0;

struct TrackTiming {
    double position { 0 }; // never negative; never above duration when duration > 0
    double duration { 0 }; // 0 when the session reports no length
};

// `now` is the precise wall clock in the timeline's 1601-based ticks. A playing session is advanced
// over the whole gap since its last update; a paused one, or one never updated, is not.
TrackTiming timing_from_timeline(platform::Timeline const& timeline, bool playing, platform::Ticks now);

} // namespace cantora::now_playing
