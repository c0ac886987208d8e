/*
 * Connects the document's commands to the reading code. The follow setting is an atomic flag,
 * written on the main thread and read by each reading on a worker.
 */
#include "now_playing/commands.h"
#include "commands/args.h"
#include "now_playing/demo_clock.h"
#include "now_playing/reading.h"

namespace cantora::now_playing {

void register_commands(commands::CommandTable& table, HostContext& context, DemoClock& demo)
{
    table.add("now_playing", commands::RunsOn::Worker, [&context, &demo](Json const&) -> commands::CommandResult {
        // Without media sessions the demo is the only possible source; passing no real track means
        // it cannot be ended here.
        if (!context.media_sessions)
            return to_json(NowPlayingReport { demo.apply_to_reading(std::nullopt), {}, true });
        return to_json(
            take_reading(*context.media_sessions, demo, blocking_pool_of(context.executor), followed(context)));
    });
}

Followed followed(HostContext const& context)
{
    return context.follow.all.load(std::memory_order_acquire) ? Followed::All : Followed::Supported;
}

void register_players_follow(commands::CommandTable& table, HostContext& context)
{
    table.add("players_follow", commands::RunsOn::MainThread, [&context](Json const& json) -> commands::CommandResult {
        commands::Args args("players_follow", json);
        auto all = args.boolean("all");
        if (!all)
            return std::unexpected(all.error());
        // Stored before the wake, so a reading it triggers sees the new value. A missing or
        // invalid flag changes nothing.
        context.follow.all.store(*all, std::memory_order_release);
        context.wake.request();
        return Json(nullptr);
    });
}

} // namespace cantora::now_playing
