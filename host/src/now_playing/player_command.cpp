/*
 * Turns a JSON request into one control call on a media session or on the demo clock. Decoding
 * comes first, so malformed arguments reach neither a player nor the poll wake. A demo request
 * then goes straight to the clock; for the rest the sessions are listed afresh, one is picked and
 * the action is run on it. Both paths end by waking the poller, also when the player failed or
 * declined.
 */
#include "now_playing/player_command.h"
#include "commands/args.h"
#include "now_playing/commands.h"
#include "now_playing/reader.h"
#include <cmath>
#include <limits>

namespace cantora::now_playing {

namespace {

constexpr std::string_view kCommand = "player_command";

std::optional<PlayerAction> player_action_from(std::string_view name)
{
    if (name == "playpause")
        return PlayerAction::PlayPause;
    if (name == "next")
        return PlayerAction::Next;
    if (name == "previous")
        return PlayerAction::Previous;
    if (name == "seek")
        return PlayerAction::Seek;
    return std::nullopt;
}

std::string unknown_variant(std::string const& value, std::string_view expected)
{
    return "unknown variant `" + value + "`, expected one of " + std::string(expected);
}

// Folds two kinds of failure into one: a call that failed keeps its own message, a call that
// answered false becomes "unsupported", and only true is success.
std::expected<void, std::string> from_answer(std::expected<bool, std::string> answer)
{
    if (!answer)
        return std::unexpected(answer.error());
    if (!*answer)
        return std::unexpected(std::string("unsupported"));
    return {};
}

platform::Ticks saturating_add(platform::Ticks a, platform::Ticks b)
{
    platform::Ticks out {};
    // Addition overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<platform::Ticks>::max() : std::numeric_limits<platform::Ticks>::min();
    return out;
}

} // namespace

// Checks source, action and position in that order and reports the first that fails. A position is
// accepted with any action, and a seek without one is valid too.
std::expected<PlayerRequest, std::string> decode_player_request(Json const& args)
{
    commands::Args decoded(kCommand, args);
    auto source_name = decoded.string("source");
    if (!source_name)
        return std::unexpected(source_name.error());
    auto source = player_source_from(*source_name);
    if (!source)
        return std::unexpected(
            decoded.error("source", unknown_variant(*source_name, "`music`, `spotify`, `demo`, `other`")));

    auto action_name = decoded.string("action");
    if (!action_name)
        return std::unexpected(action_name.error());
    auto action = player_action_from(*action_name);
    if (!action)
        return std::unexpected(
            decoded.error("action", unknown_variant(*action_name, "`playpause`, `next`, `previous`, `seek`")));

    // Two layers: the outer one carries an argument error, the inner one is empty when no position
    // was given. The single dereference in the return keeps the inner one.
    auto position = decoded.optional_number("position");
    if (!position)
        return std::unexpected(position.error());
    return PlayerRequest { *source, *action, *position };
}

platform::Ticks seek_offset_ticks(std::optional<double> position)
{
    // Written as a negated comparison because NaN > 0 is false, so NaN ends up here along with
    // zero and negatives.
    if (!position || !(*position > 0))
        return 0;
    // 1.5 s becomes 15,000,000 ticks. Infinity stays infinite and is caught by the limit that
    // follows.
    double ticks = *position * 10'000'000.0;
    // 2^63 is the first double beyond the 64-bit range.
    if (ticks >= 9223372036854775808.0)
        return std::numeric_limits<platform::Ticks>::max();
    // The value now lies between 0 and 2^63. Without the checks above, converting a double outside
    // the integer's range would be undefined behaviour.
    return platform::Ticks(ticks);
}

std::expected<void, std::string> command_session(
    platform::MediaSessions& sessions, SpawnBlocking const& spawn, PlayerRequest const& request, Followed followed)
{
    auto listing = list_sessions(sessions, spawn, kReadingDeadline, followed);
    if (!listing)
        return std::unexpected(listing.error());
    // Points into `listing`, which must stay alive and unchanged until the action has run.
    SessionEntry const* target = nullptr;
    for (auto const& entry : *listing) {
        // With Followed::Supported the listing holds no Other entry, so a request for Other then
        // ends as "unsupported".
        if (entry.source != request.source)
            continue;
        if (!target)
            target = &entry;
        // For a named source the first match is final, and its status is never asked.
        if (request.source != PlayerSource::Other)
            break;
        // Several other players may be there: the one shown is the first that plays.
        if (auto status = entry.session->playback_status(); status && *status == platform::PlaybackStatus::Playing) {
            // With A paused and B playing, B replaces A; with both paused, A stays. A status that
            // cannot be read counts as not playing, and the search goes on.
            target = &entry;
            break;
        }
    }
    if (!target)
        return std::unexpected(std::string("unsupported"));

    auto& session = *target->session;
    switch (request.action) {
    case PlayerAction::PlayPause:
        return from_answer(session.toggle_play_pause());
    case PlayerAction::Next:
        return from_answer(session.skip_next());
    case PlayerAction::Previous:
        return from_answer(session.skip_previous());
    case PlayerAction::Seek: {
        auto timeline = session.timeline();
        if (!timeline)
            return std::unexpected(timeline.error());
        // The request counts from the start of the track, but the session's timeline need not
        // begin at zero. With a start of 50,000,000 ticks, a seek to 30 s goes to 350,000,000.
        auto target_ticks = saturating_add(timeline->start_time, seek_offset_ticks(request.position));
        return from_answer(session.change_playback_position(target_ticks));
    }
    }
    return std::unexpected(std::string("unsupported"));
}

void command_demo(DemoClock& demo, PlayerRequest const& request)
{
    switch (request.action) {
    case PlayerAction::PlayPause:
        demo.play_pause();
        break;
    case PlayerAction::Seek:
        demo.seek(request.position);
        break;
    case PlayerAction::Next:
    case PlayerAction::Previous:
        break;
    }
}

commands::CommandResult run_player_command(Json const& args, platform::MediaSessions* sessions,
    SpawnBlocking const& spawn, DemoClock& demo, PollWake& wake, Followed followed)
{
    auto request = decode_player_request(args);
    if (!request)
        return std::unexpected(request.error());

    // Handled before `sessions` is looked at, so the demo works without a media-session backend.
    // Next and previous report success here although they change nothing.
    if (request->source == PlayerSource::Demo) {
        command_demo(demo, *request);
        wake.request();
        return Json(nullptr);
    }

    // The outcome is kept rather than returned at once, so that a failed command still wakes the
    // poller.
    auto outcome = sessions ? command_session(*sessions, spawn, *request, followed)
                            : std::expected<void, std::string>(std::unexpected(std::string("unsupported")));
    // Only now, so the reading that follows sees what the player did.
    wake.request();
    if (!outcome)
        return std::unexpected(outcome.error());
    return Json(nullptr);
}

void register_player_command(commands::CommandTable& table, HostContext& context, DemoClock& demo)
{
    // The demo answers at once and must never queue behind a player that is slow to answer.
    auto demo_inline = [](Json const& args) {
        // Arguments that do not decode give false here; run_player_command decodes them again and
        // reports the error.
        auto request = decode_player_request(args);
        return request && request->source == PlayerSource::Demo;
    };
    table.add(
        std::string(kCommand), commands::RunsOn::Worker,
        [&context, &demo](Json const& args) {
            // Context members are read on each call, not at registration. `context` and `demo` are
            // captured by reference and must outlive the table's entry.
            return run_player_command(args, context.media_sessions, blocking_pool_of(context.executor), demo,
                context.wake, followed(context));
        },
        demo_inline);
}

} // namespace cantora::now_playing
