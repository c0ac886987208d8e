#pragma once
#include "base/host_context.h"
#include "commands/command_table.h"

namespace cantora::now_playing {
class DemoClock;
}
namespace cantora::overlay {
class OverlayControl;
}

namespace cantora::commands {

// Fills the command table; each subsystem adds its commands with one line here. Event-loop thread.
void register_commands(
    CommandTable& table, HostContext& context, now_playing::DemoClock& demo, overlay::OverlayControl& overlay);

} // namespace cantora::commands
