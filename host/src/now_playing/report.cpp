/*
 * Turns player sources and reports into the names and JSON sent to the documents. The report's
 * JSON is built from the track's JSON and the source names, and parsing a name goes back through
 * the same name table.
 */
#include "now_playing/report.h"

namespace cantora::now_playing {

std::string_view to_string(PlayerSource source)
{
    switch (source) {
    case PlayerSource::Music:
        return "music";
    case PlayerSource::Spotify:
        return "spotify";
    case PlayerSource::Demo:
        return "demo";
    case PlayerSource::Other:
        return "other";
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return "demo";
}

// Compares against to_string, so both directions stay in step; matching is exact, and a new
// enumerator must join this list to be parsed.
std::optional<PlayerSource> player_source_from(std::string_view name)
{
    for (auto source : { PlayerSource::Music, PlayerSource::Spotify, PlayerSource::Demo, PlayerSource::Other }) {
        if (to_string(source) == name)
            return source;
    }
    return std::nullopt;
}

std::string make_track_id(std::string_view title, std::string_view artist, std::string_view album)
{
    std::string id;
    // The extra 2 counts the separators, which are written even around empty fields.
    id.reserve(title.size() + artist.size() + album.size() + 2);
    id.append(title).append(1, '\x1f').append(artist).append(1, '\x1f').append(album);
    return id;
}

Json to_json(NowPlayingTrack const& track)
{
    Json out = Json::object();
    out["source"] = to_string(track.source);
    out["title"] = track.title;
    out["artist"] = track.artist;
    out["album"] = track.album;
    out["duration"] = track.duration;
    out["position"] = track.position;
    out["playing"] = track.playing;
    out["trackId"] = track.track_id;
    out["player"] = track.player;
    out["url"] = track.url;
    return out;
}

Json to_json(NowPlayingReport const& report)
{
    Json out = Json::object();
    // A missing track stays in the object as null, so the key is present either way.
    out["track"] = report.track ? to_json(*report.track) : Json(nullptr);
    Json denied = Json::array();
    for (auto source : report.denied)
        denied.push_back(to_string(source));
    out["denied"] = std::move(denied);
    out["supported"] = report.supported;
    out["elsewhere"] = report.elsewhere ? Json(*report.elsewhere) : Json(nullptr);
    return out;
}

} // namespace cantora::now_playing
