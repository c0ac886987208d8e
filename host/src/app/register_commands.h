#pragma once
#include "base/host_context.h"
#include "commands/command_table.h"

namespace cantora::commands {

// Fills the command table; each subsystem adds its commands with one line here.
void register_commands(CommandTable& table, HostContext& context);

} // namespace cantora::commands
