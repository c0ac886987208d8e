#pragma once
// The choice rule of a reading. Pure, any thread.
#include "now_playing/report.h"
#include <optional>
#include <vector>

namespace cantora::now_playing {

// The first candidate that plays, else the first candidate; candidates without a title never count.
std::optional<NowPlayingTrack> choose_track(std::vector<NowPlayingTrack> const& candidates);

} // namespace cantora::now_playing
