#pragma once
// The choice rule of a reading. Pure, any thread.
#include "now_playing/report.h"
#include <optional>
#include <vector>

namespace cantora::now_playing {

// The first candidate that plays, else the first candidate; candidates without a title never count.
std::optional<NowPlayingTrack> choose_track(std::vector<NowPlayingTrack> const& candidates);

// How far apart, in seconds, a proxy's position may lie from its player's (it follows it by polling).
inline constexpr double kMirrorPositionTolerance = 3.0;

// Whether `proxy` shows `player`'s state: the same track at about the same position.
bool mirrors(NowPlayingTrack const& proxy, NowPlayingTrack const& player);

} // namespace cantora::now_playing
