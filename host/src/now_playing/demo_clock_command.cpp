#include "now_playing/demo_clock_command.h"
#include "commands/args.h"

namespace cantora::now_playing {

commands::CommandResult run_demo_set(Json const& args, DemoClock& demo, PollWake& wake)
{
    auto on = commands::Args("demo_set", args).boolean("on");
    if (!on)
        return std::unexpected(on.error());
    demo.set_on(*on);
    // After the demo mutex is released, so the reading that follows sees the new state.
    wake.request();
    return Json(nullptr);
}

void register_demo_set(commands::CommandTable& table, HostContext& context, DemoClock& demo)
{
    table.add("demo_set", commands::RunsOn::MainThread,
        [&context, &demo](Json const& args) { return run_demo_set(args, demo, context.wake); });
}

} // namespace cantora::now_playing
