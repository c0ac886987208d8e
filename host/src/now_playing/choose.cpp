/*
 * Makes one pass over the candidates, returning at the first titled one that plays and keeping a
 * pointer to the first titled one as fallback.
 */
#include "now_playing/choose.h"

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

} // namespace cantora::now_playing
