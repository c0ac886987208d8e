#pragma once
// The operating system's media sessions, shaped like the Windows ones: each session has an app id,
// media properties, a playback status and a timeline counted in 100 ns ticks.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cantora::platform {

using Ticks = std::int64_t; // 100-nanosecond units

enum class PlaybackStatus { Closed = 0, Opened = 1, Changing = 2, Stopped = 3, Playing = 4, Paused = 5 };

struct MediaProperties {
    std::string title;
    std::string artist;
    std::string album;
    std::string url; // the track's location (a file:// URL for local files); empty when unknown
};

struct Timeline {
    Ticks start_time { 0 };
    Ticks end_time { 0 };
    Ticks position { 0 };
    Ticks last_updated_time { 0 }; // 1601-based wall clock; 0 = never set
};

// One media session. Any thread; implementations block while they wait for the system.
class MediaSession {
public:
    virtual ~MediaSession() = default;
    virtual std::expected<std::string, std::string> source_app_user_model_id() = 0;
    virtual std::expected<MediaProperties, std::string> media_properties() = 0;
    virtual std::expected<PlaybackStatus, std::string> playback_status() = 0;
    virtual std::expected<Timeline, std::string> timeline() = 0;
    // The player's own name for people ("Rhythmbox"); empty when it gives none.
    virtual std::expected<std::string, std::string> player_name() { return std::string(); }
    // Whether the session only re-publishes another player's state (a proxy), known without asking it.
    virtual bool mirrors_another_player() const { return false; }
    // Transport calls answer whether the player accepted the request.
    virtual std::expected<bool, std::string> toggle_play_pause() = 0;
    virtual std::expected<bool, std::string> skip_next() = 0;
    virtual std::expected<bool, std::string> skip_previous() = 0;
    virtual std::expected<bool, std::string> change_playback_position(Ticks position) = 0;
};

// Walks the session list one element at a time; a failure of the walk ends the listing.
class MediaSessionCursor {
public:
    virtual ~MediaSessionCursor() = default;
    virtual std::expected<bool, std::string> has_current() = 0;
    virtual std::expected<std::shared_ptr<MediaSession>, std::string> current() = 0;
    virtual std::expected<void, std::string> move_next() = 0;
};

// What a change signal says: a session's status, track or position (a player's own action, answered at once),
// or the list of sessions (a player coming or going, which a flood of names can make cheap to send).
enum class SessionChange { Playback, SessionList };

// The session manager. Any thread.
class MediaSessions {
public:
    virtual ~MediaSessions() = default;
    // Fails when the session manager or its session list cannot be obtained.
    virtual std::expected<std::unique_ptr<MediaSessionCursor>, std::string> sessions() = 0;
    // The precise wall clock in the same 1601-based ticks as Timeline::last_updated_time.
    virtual Ticks now_ticks() = 0;
    // From now on calls `changed` (on any thread, so it must be quick and thread-safe) whenever a session
    // may have changed: status, track, a jump in position, a player coming or going. Readings stay the
    // fallback; a backend that cannot tell never calls it.
    virtual void watch_changes(std::function<void(SessionChange)> changed) { (void)changed; }
};

} // namespace cantora::platform
