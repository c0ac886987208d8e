/*
 * Turns media sessions into tracks in two stages. The calling thread walks the cursor and collects
 * session pointers; then one job per session asks the questions that may block, and
 * run_until_deadline returns the answers by index, so session order holds whichever player answers
 * first. Raw answers become tracks back on the caller, against one shared clock moment. Jobs hold
 * their session by shared_ptr and capture nothing by reference, because a late job keeps running
 * after the function that started it has returned. read_candidate is the exception: it asks its
 * one session directly, without a deadline.
 */
#include "now_playing/reader.h"
#include "now_playing/choose.h"
#include "now_playing/deadline_batch.h"
#include "now_playing/reader_text.h"
#include "now_playing/reader_timing.h"
#include "platform/media_text.h"
#include <algorithm>

namespace cantora::now_playing {

namespace {

using Session = std::shared_ptr<platform::MediaSession>;

// The sessions in the cursor's order, without asking any of them anything.
std::expected<std::vector<Session>, std::string> walk(platform::MediaSessions& sessions)
{
    // Only a cursor that cannot be obtained is an error; a failure or an empty session further on
    // ends the walk and keeps what was gathered.
    auto cursor = sessions.sessions();
    if (!cursor)
        return std::unexpected(cursor.error());
    std::vector<Session> out;
    for (;;) {
        auto has_current = (*cursor)->has_current();
        if (!has_current || !*has_current)
            break;
        auto session = (*cursor)->current();
        if (!session || !*session)
            break;
        out.push_back(*session);
        if (!(*cursor)->move_next())
            break;
    }
    return out;
}

std::string app_id_of(platform::MediaSession& session)
{
    auto app_id = session.source_app_user_model_id();
    // An id that cannot be read becomes empty text, which matches no supported player: such a
    // session is left out under Supported but counts as Other under All.
    return app_id ? trim_white_space(platform::cut_text(*app_id)) : std::string {};
}

std::optional<PlayerSource> source_of(platform::MediaSession& session, Followed followed)
{
    return source_for(app_id_of(session), followed);
}

std::string name_of(platform::MediaSession& session)
{
    auto name = session.player_name();
    return name ? shown_text(platform::cut_text(*name)) : std::string {};
}

// What one session answered; the moment of the report is taken later, once for the whole reading.
struct SessionAnswer {
    platform::MediaProperties properties;
    std::string player;
    platform::PlaybackStatus status { platform::PlaybackStatus::Stopped };
    platform::Timeline timeline;
};
using Answer = std::variant<SessionAnswer, NoTitle, ReadFailure>;

Answer ask(platform::MediaSession& session)
{
    auto properties = session.media_properties();
    if (!properties)
        return ReadFailure { properties.error() };
    // Tested in the same cleaned form candidate_from shows, so a title made only of blanks or
    // control characters counts as none, and the remaining questions are not asked.
    if (shown_text(platform::cut_text(properties->title)).empty())
        return NoTitle {};
    auto status = session.playback_status();
    if (!status)
        return ReadFailure { status.error() };
    auto timeline = session.timeline();
    if (!timeline)
        return ReadFailure { timeline.error() };
    // A missing name does not fail the reading, unlike the status and the timeline: name_of gives
    // empty text instead.
    return SessionAnswer { std::move(*properties), name_of(session), *status, *timeline };
}

Candidate candidate_from(Answer answer, PlayerSource source, platform::Ticks now)
{
    if (auto* failure = std::get_if<ReadFailure>(&answer))
        return std::move(*failure);
    if (std::holds_alternative<NoTitle>(answer))
        return NoTitle {};
    auto& read = std::get<SessionAnswer>(answer);
    // Every status other than Playing is reported as not playing, and its position is not
    // advanced.
    bool playing = read.status == platform::PlaybackStatus::Playing;
    auto timing = timing_from_timeline(read.timeline, playing, now);

    NowPlayingTrack track;
    track.source = source;
    track.title = shown_text(platform::cut_text(read.properties.title));
    track.artist = shown_text(platform::cut_text(read.properties.artist));
    track.album = shown_text(platform::cut_text(read.properties.album));
    // Built from the cut and cleaned texts, so a difference in trimmed blanks or dropped controls
    // does not make a new track.
    track.track_id = track_id_of(track.title, track.artist, track.album);
    track.duration = timing.duration;
    track.position = timing.position;
    track.playing = playing;
    track.player = std::move(read.player);
    track.url = std::move(read.properties.url);
    return track;
}

// Called once walk has finished, so the time spent on the cursor does not count against the
// deadline.
std::chrono::steady_clock::time_point deadline_from_now(std::chrono::milliseconds deadline)
{
    return std::chrono::steady_clock::now() + deadline;
}

} // namespace

std::optional<PlayerSource> classify_app_id(std::string_view app_id)
{
    auto lowered = ascii_lower(app_id);
    if (lowered.find("spotify") != std::string::npos)
        return PlayerSource::Spotify;
    if (lowered.find("applemusic") != std::string::npos)
        return PlayerSource::Music;
    // Must lead the id, unlike the two names above: "iTunes.exe" matches, "my.itunes" does not.
    if (lowered.starts_with("itunes"))
        return PlayerSource::Music;
    return std::nullopt;
}

std::optional<PlayerSource> source_for(std::string_view app_id, Followed followed)
{
    // Supported players keep their own source even when all are followed, so Other never stands
    // for one of them.
    if (auto source = classify_app_id(app_id))
        return source;
    if (followed == Followed::All)
        return PlayerSource::Other;
    return std::nullopt;
}

std::expected<SessionListing, std::string> list_sessions(platform::MediaSessions& sessions, SpawnBlocking const& spawn,
    std::chrono::milliseconds deadline, Followed followed)
{
    auto found = walk(sessions);
    if (!found)
        return std::unexpected(found.error());
    std::vector<std::function<std::optional<PlayerSource>()>> jobs;
    for (auto const& session : *found)
        jobs.push_back([session, followed] { return source_of(*session, followed); });
    auto sources = run_until_deadline(std::move(jobs), deadline_from_now(deadline), spawn);
    SessionListing listing;
    for (std::size_t i = 0; i < found->size(); ++i) {
        // The outer optional is empty when the job was late or threw, the inner one when the
        // player is not followed; both are left out.
        if (sources[i] && *sources[i])
            listing.push_back({ **sources[i], (*found)[i] });
    }
    return listing;
}

std::string track_id_of(std::string_view title, std::string_view artist, std::string_view album)
{
    std::string id;
    id.reserve(title.size() + artist.size() + album.size() + 2);
    // The separators keep field borders apart: title "AB" with artist "C" differs from title "A"
    // with artist "BC". shown_text drops U+001F, so texts cleaned by it cannot contain a separator
    // themselves.
    id += title;
    id += '\x1f';
    id += artist;
    id += '\x1f';
    id += album;
    return id;
}

Candidate read_candidate(SessionEntry const& entry, platform::MediaSessions& sessions)
{
    // A statement of its own, because the evaluation order of call arguments is not fixed and the
    // clock has to be read after the timeline.
    auto answer = ask(*entry.session);
    return candidate_from(std::move(answer), entry.source, sessions.now_ticks());
}

std::vector<NowPlayingTrack> read_candidates(platform::MediaSessions& sessions, SpawnBlocking const& spawn,
    std::chrono::milliseconds deadline, Followed followed)
{
    std::vector<NowPlayingTrack> tracks;
    auto found = walk(sessions);
    if (!found)
        return tracks;
    // A proxy's own track stands only when no other player shows it: with one on the bus, every other
    // player is read too, followed or not.
    bool const any_proxy
        = std::ranges::any_of(*found, [](Session const& session) { return session->mirrors_another_player(); });
    struct Read {
        std::optional<PlayerSource> source; // nothing: read only to compare with a proxy
        bool proxy { false };
        Answer answer;
    };
    // One job per session: its app id, then, for a supported player, its track.
    std::vector<std::function<std::optional<Read>()>> jobs;
    for (auto const& session : *found) {
        jobs.push_back([session, followed, any_proxy]() -> std::optional<Read> {
            auto source = source_of(*session, followed);
            bool proxy = session->mirrors_another_player();
            // A followed player is read in any case. An unfollowed one is read only when it is no
            // proxy itself and some proxy is present to compare it with.
            if (!source && (proxy || !any_proxy))
                return std::nullopt;
            return Read { source, proxy, ask(*session) };
        });
    }
    auto reads = run_until_deadline(std::move(jobs), deadline_from_now(deadline), spawn);
    // Taken once, after the batch: a session that answered at once and one that took 700 ms are
    // both timed to this same moment.
    auto now = sessions.now_ticks();
    std::vector<NowPlayingTrack> players;                          // what the players themselves show
    std::vector<std::pair<NowPlayingTrack, bool>> followed_tracks; // with whether each is a proxy's
    for (auto& read : reads) {
        if (!read || !*read)
            continue;
        auto& [source, proxy, answer] = **read;
        // Other merely fills the field for an unfollowed player, whose track goes into players for
        // comparison and is never returned.
        auto candidate = candidate_from(std::move(answer), source.value_or(PlayerSource::Other), now);
        auto* track = std::get_if<NowPlayingTrack>(&candidate);
        if (!track)
            continue;
        // Copied here before the move below empties the track.
        if (!proxy)
            players.push_back(*track);
        if (source)
            followed_tracks.emplace_back(std::move(*track), proxy);
    }
    // A second pass, because a proxy may come earlier in session order than the player it mirrors.
    // Proxies are compared with players only, so two proxies showing the same song both stay when
    // no player shows it.
    for (auto& [track, proxy] : followed_tracks) {
        if (proxy && std::ranges::any_of(players, [&](NowPlayingTrack const& p) { return mirrors(track, p); }))
            continue;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::optional<std::string> playing_elsewhere(
    platform::MediaSessions& sessions, SpawnBlocking const& spawn, std::chrono::milliseconds deadline)
{
    auto found = walk(sessions);
    if (!found)
        return std::nullopt;
    std::vector<std::function<std::optional<std::string>()>> jobs;
    for (auto const& session : *found) {
        jobs.push_back([session]() -> std::optional<std::string> {
            // A proxy shows some other player's song: that player is the one to name.
            if (session->mirrors_another_player())
                return std::nullopt;
            auto app_id = app_id_of(*session);
            // A session without a readable id is passed over, since it cannot be told apart from a
            // supported player.
            if (app_id.empty() || classify_app_id(app_id))
                return std::nullopt;
            auto status = session->playback_status();
            if (!status || *status != platform::PlaybackStatus::Playing)
                return std::nullopt;
            auto name = name_of(*session);
            return name.empty() ? shown_text(app_id) : name;
        });
    }
    // Waits for the whole batch or the deadline, then takes the first name in session order, not
    // the first to arrive.
    for (auto& answer : run_until_deadline(std::move(jobs), deadline_from_now(deadline), spawn)) {
        if (answer && *answer)
            return **answer;
    }
    return std::nullopt;
}

} // namespace cantora::now_playing
