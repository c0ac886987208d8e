#include "now_playing/commands.h"
#include "now_playing/demo_clock.h"
#include "now_playing/reading.h"

namespace cantora::now_playing {

void register_commands(commands::CommandTable& table, HostContext& context, DemoClock& demo)
{
    table.add("now_playing", commands::RunsOn::Worker, [&context, &demo](Json const&) -> commands::CommandResult {
        if (!context.media_sessions)
            return to_json(NowPlayingReport { demo.apply_to_reading(std::nullopt), {}, true });
        return to_json(take_reading(*context.media_sessions, demo, blocking_pool_of(context.executor)));
    });
}

} // namespace cantora::now_playing
