#include "now_playing/reader.h"
#include "now_playing/reader_text.h"
#include "now_playing/reader_timing.h"

namespace cantora::now_playing {

std::optional<PlayerSource> classify_app_id(std::string_view app_id)
{
    auto lowered = ascii_lower(app_id);
    if (lowered.find("spotify") != std::string::npos)
        return PlayerSource::Spotify;
    if (lowered.find("applemusic") != std::string::npos)
        return PlayerSource::Music;
    if (lowered.starts_with("itunes"))
        return PlayerSource::Music;
    return std::nullopt;
}

std::expected<SessionListing, std::string> list_sessions(platform::MediaSessions& sessions)
{
    auto cursor = sessions.sessions();
    if (!cursor)
        return std::unexpected(cursor.error());
    SessionListing listing;
    for (;;) {
        auto has_current = (*cursor)->has_current();
        if (!has_current || !*has_current)
            break;
        auto session = (*cursor)->current();
        if (!session || !*session)
            break;
        auto app_id = (*session)->source_app_user_model_id();
        auto source = classify_app_id(app_id ? trim_white_space(*app_id) : std::string {});
        if (source)
            listing.push_back({ *source, *session });
        if (!(*cursor)->move_next())
            break;
    }
    return listing;
}

std::string track_id_of(std::string_view title, std::string_view artist, std::string_view album)
{
    std::string id;
    id.reserve(title.size() + artist.size() + album.size() + 2);
    id += title;
    id += '\x1f';
    id += artist;
    id += '\x1f';
    id += album;
    return id;
}

Candidate read_candidate(SessionEntry const& entry, platform::MediaSessions& sessions)
{
    auto& session = *entry.session;
    auto properties = session.media_properties();
    if (!properties)
        return ReadFailure { properties.error() };
    auto title = trim_white_space(properties->title);
    if (title.empty())
        return NoTitle {};
    auto artist = trim_white_space(properties->artist);
    auto album = trim_white_space(properties->album);

    auto status = session.playback_status();
    if (!status)
        return ReadFailure { status.error() };
    bool playing = *status == platform::PlaybackStatus::Playing;

    auto timeline = session.timeline();
    if (!timeline)
        return ReadFailure { timeline.error() };
    auto timing = timing_from_timeline(*timeline, playing, sessions.now_ticks());

    NowPlayingTrack track;
    track.source = entry.source;
    track.track_id = track_id_of(title, artist, album);
    track.title = std::move(title);
    track.artist = std::move(artist);
    track.album = std::move(album);
    track.duration = timing.duration;
    track.position = timing.position;
    track.playing = playing;
    return track;
}

std::vector<NowPlayingTrack> read_candidates(platform::MediaSessions& sessions, std::chrono::milliseconds)
{
    std::vector<NowPlayingTrack> tracks;
    auto listing = list_sessions(sessions);
    if (!listing)
        return tracks;
    for (auto const& entry : *listing) {
        auto candidate = read_candidate(entry, sessions);
        if (auto* track = std::get_if<NowPlayingTrack>(&candidate))
            tracks.push_back(std::move(*track));
    }
    return tracks;
}

} // namespace cantora::now_playing
