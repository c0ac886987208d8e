#pragma once
// The now-playing report: what one reading of the players found. Plain values, any thread.
#include "base/json.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantora::now_playing {

// Other: any further player, followed only when the person asks for it.
enum class PlayerSource { Music, Spotify, Demo, Other };

std::string_view to_string(PlayerSource source);
std::optional<PlayerSource> player_source_from(std::string_view name);
// The same two under the names the command code uses.
inline std::string_view source_name(PlayerSource source)
{
    return to_string(source);
}
inline std::optional<PlayerSource> parse_source(std::string_view name)
{
    return player_source_from(name);
}

struct NowPlayingTrack {
    PlayerSource source { PlayerSource::Spotify };
    std::string title;
    std::string artist;
    std::string album;
    double duration { 0 }; // seconds; 0 when the player reports no length
    double position { 0 }; // seconds at the moment of the reading
    bool playing { false };
    std::string track_id;
    std::string player; // the player's name for people; empty when unknown
    std::string url;    // the player's track URL; empty when unknown

    bool operator==(NowPlayingTrack const&) const = default;
};

struct NowPlayingReport {
    std::optional<NowPlayingTrack> track;
    std::vector<PlayerSource> denied;
    bool supported { true };
    // A player that is playing but not followed (only looked for while nothing is followed), by its name.
    std::optional<std::string> elsewhere;

    bool operator==(NowPlayingReport const&) const = default;
};

// title U+001F artist U+001F album: the identity of a media-session track.
std::string make_track_id(std::string_view title, std::string_view artist, std::string_view album);

// Field order is part of the wire format.
Json to_json(NowPlayingTrack const& track);
Json to_json(NowPlayingReport const& report);

} // namespace cantora::now_playing
