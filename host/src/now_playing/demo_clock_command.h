#pragma once
// `demo_set`(on): switches the host's demo song on (from 0, playing) or off, then wakes the poller.
#include "base/host_context.h"
#include "commands/command_table.h"
#include "now_playing/demo_clock.h"

namespace cantora::now_playing {

commands::CommandResult run_demo_set(Json const& args, DemoClock& demo, PollWake& wake);

void register_demo_set(commands::CommandTable& table, HostContext& context, DemoClock& demo);

} // namespace cantora::now_playing
