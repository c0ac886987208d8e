#pragma once
// autostart_status and autostart_set: whether the desktop starts Cantora at sign-in. Event-loop thread.
#include "base/host_context.h"
#include "commands/command_table.h"

namespace cantora {

void register_autostart_commands(commands::CommandTable& table, HostContext& context);

} // namespace cantora
