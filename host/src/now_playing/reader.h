#pragma once
// The media-session reader: lists the sessions of the supported players and turns each into a
// candidate track, in the system's session order. Written against platform::MediaSessions only.
// Any thread; it blocks while the sessions answer (all of them side by side on the pool for blocking
// work, under one deadline), so callers run it on the poller thread or a worker meant for blocking work.
#include "now_playing/deadline_batch.h"
#include "now_playing/report.h"
#include "platform/media_sessions.h"
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cantora::now_playing {

struct SessionEntry {
    PlayerSource source { PlayerSource::Spotify }; // never Demo
    std::shared_ptr<platform::MediaSession> session;
};

using SessionListing = std::vector<SessionEntry>;

// How long one reading (or one listing) waits for all its sessions together; a session that has not
// answered by then is left out of that reading.
inline constexpr std::chrono::milliseconds kReadingDeadline { 750 };

// Which players a reading follows: Spotify and Apple Music, or every player (the others as Other).
enum class Followed { Supported, All };

// "spotify" anywhere wins, then "applemusic" anywhere, then a leading "itunes"; ASCII case is ignored.
std::optional<PlayerSource> classify_app_id(std::string_view app_id);
// classify_app_id, and Other for every further player when all are followed.
std::optional<PlayerSource> source_for(std::string_view app_id, Followed followed);

// The supported sessions in the system's order. Fails only when the session list cannot be obtained;
// a failure while walking it ends the listing with what it has.
std::expected<SessionListing, std::string> list_sessions(platform::MediaSessions& sessions, SpawnBlocking const& spawn,
    std::chrono::milliseconds deadline = kReadingDeadline, Followed followed = Followed::Supported);

struct NoTitle { };
struct ReadFailure {
    std::string message;
};
using Candidate = std::variant<NowPlayingTrack, NoTitle, ReadFailure>;

// Reads one session; the moment of reading is sessions.now_ticks(), taken after the timeline.
Candidate read_candidate(SessionEntry const& entry, platform::MediaSessions& sessions);

// title U+001F artist U+001F album: the identity of a media-session track.
std::string track_id_of(std::string_view title, std::string_view artist, std::string_view album);

// Lists and reads every supported session; only the tracks remain, in session order, without a proxy's
// track that another player on the bus shows (then that player is read too, even unfollowed). An unreachable
// session manager yields an empty list, never an error; a session that fails to read or misses the
// deadline is left out. Texts are cut to platform::kMediaTextLimit code points.
std::vector<NowPlayingTrack> read_candidates(platform::MediaSessions& sessions, SpawnBlocking const& spawn,
    std::chrono::milliseconds deadline = kReadingDeadline, Followed followed = Followed::Supported);

// The name of the first player, in session order, that plays but is not followed (its app id when it
// gives no name), never a proxy's; nothing when there is none.
std::optional<std::string> playing_elsewhere(platform::MediaSessions& sessions, SpawnBlocking const& spawn,
    std::chrono::milliseconds deadline = kReadingDeadline);

} // namespace cantora::now_playing
