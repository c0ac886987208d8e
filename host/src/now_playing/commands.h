#pragma once
#include "base/host_context.h"
#include "commands/command_table.h"

namespace cantora::now_playing {

// `now_playing`: one reading on the worker pool.
void register_commands(commands::CommandTable& table, HostContext& context);

} // namespace cantora::now_playing
