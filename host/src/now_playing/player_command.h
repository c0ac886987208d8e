#pragma once
// `player_command`: play/pause, next, previous and seek on the first session of a source, or on the
// demo clock. Decoding and tick arithmetic are pure; running a request blocks on the player.
#include "base/host_context.h"
#include "commands/command_table.h"
#include "now_playing/deadline_batch.h"
#include "now_playing/demo_clock.h"
#include "now_playing/reader.h"
#include "now_playing/report.h"
#include "platform/media_sessions.h"
#include <expected>
#include <optional>
#include <string>

namespace cantora::now_playing {

enum class PlayerAction { PlayPause, Next, Previous, Seek };

struct PlayerRequest {
    PlayerSource source { PlayerSource::Spotify };
    PlayerAction action { PlayerAction::PlayPause };
    std::optional<double> position; // seconds, only when given and not null
};

// Argument errors use the command table's "invalid args" wording.
std::expected<PlayerRequest, std::string> decode_player_request(Json const& args);

// Seconds to 100 ns ticks: negative (or NaN) -> 0, cut toward zero, limited to the largest 64-bit value;
// no position means the start of the track.
platform::Ticks seek_offset_ticks(std::optional<double> position);

// Drives the first session of request.source in listing order. "unsupported" when there is none or the
// player declined; otherwise the session's own message on failure. Blocks until the player answers.
// For Other, the session a reading would show: the first that plays, else the first.
std::expected<void, std::string> command_session(platform::MediaSessions& sessions, SpawnBlocking const& spawn,
    PlayerRequest const& request, Followed followed = Followed::Supported);

// Play/pause and seek act on the demo; next and previous do nothing.
void command_demo(DemoClock& demo, PlayerRequest const& request);

// The whole command: decode, run, then wake the poller once the player (or the demo) has answered.
// `sessions` may be null when the host has no media-session backend; `spawn` runs the listing's reads.
// Blocks; runs on a worker.
commands::CommandResult run_player_command(Json const& args, platform::MediaSessions* sessions,
    SpawnBlocking const& spawn, DemoClock& demo, PollWake& wake, Followed followed = Followed::Supported);

void register_player_command(commands::CommandTable& table, HostContext& context, DemoClock& demo);

} // namespace cantora::now_playing
