/*
 * Picks the track to show in one pass, returning at once on a playing one and otherwise falling
 * back to the first with a title.
 */
#include "now_playing/choose.h"
#include <cmath>

namespace cantora::now_playing {

std::optional<NowPlayingTrack> choose_track(std::vector<NowPlayingTrack> const& candidates)
{
    NowPlayingTrack const* first = nullptr;
    for (auto const& candidate : candidates) {
        if (candidate.title.empty())
            continue;
        if (candidate.playing)
            return candidate;
        if (!first)
            first = &candidate;
    }
    if (first)
        return *first;
    return std::nullopt;
}

bool mirrors(NowPlayingTrack const& proxy, NowPlayingTrack const& player)
{
    // The bound is inclusive: positions 10 and 13 match, 10 and 13.5 do not.
    return proxy.track_id == player.track_id && std::abs(proxy.position - player.position) <= kMirrorPositionTolerance;
}

} // namespace cantora::now_playing
