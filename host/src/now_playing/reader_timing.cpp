/*
 * Works out position and duration relative to the timeline's start, in ticks that saturate, and
 * converts to seconds at the end.
 */
#include "now_playing/reader_timing.h"
#include <algorithm>
#include <limits>

namespace cantora::now_playing {

namespace {

// Sessions hand over raw 64-bit values; wrap-around would turn a huge gap into a negative one.
platform::Ticks saturating_add(platform::Ticks a, platform::Ticks b)
{
    platform::Ticks out {};
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<platform::Ticks>::max() : std::numeric_limits<platform::Ticks>::min();
    return out;
}

platform::Ticks saturating_sub(platform::Ticks a, platform::Ticks b)
{
    platform::Ticks out {};
    // Subtraction overflows only when the signs differ, so a negative b means the result was too
    // large.
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<platform::Ticks>::max() : std::numeric_limits<platform::Ticks>::min();
    return out;
}

} // namespace

TrackTiming timing_from_timeline(platform::Timeline const& timeline, bool playing, platform::Ticks now)
{
    platform::Ticks elapsed = 0;
    // An update time later than `now` would give a negative gap; it counts as no time passed.
    if (playing && timeline.last_updated_time > 0)
        elapsed = std::max<platform::Ticks>(0, saturating_sub(now, timeline.last_updated_time));

    // At 30 s and updated 2 s ago, a playing track reads 32 s, or 31 s if that is its length.
    platform::Ticks position_ticks = saturating_add(saturating_sub(timeline.position, timeline.start_time), elapsed);
    double raw_position = double(position_ticks) / kTicksPerSecond;
    double raw_duration = double(saturating_sub(timeline.end_time, timeline.start_time)) / kTicksPerSecond;

    // std::clamp needs its upper bound not to lie below the lower one, so a zero or negative
    // length is handled apart.
    if (raw_duration > 0)
        return { std::clamp(raw_position, 0.0, raw_duration), raw_duration };
    return { std::max(raw_position, 0.0), 0.0 };
}

} // namespace cantora::now_playing
