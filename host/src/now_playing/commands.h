#pragma once
#include "base/host_context.h"
#include "commands/command_table.h"

namespace cantora::now_playing {

// `now_playing`: one reading on the worker pool.
class DemoClock;

void register_commands(commands::CommandTable& table, HostContext& context, DemoClock& demo);

} // namespace cantora::now_playing
