#include "commands/register_commands.h"
#include "overlay/overlay_commands.h"
#include "session/session_commands.h"

namespace cantora::commands {

void register_commands(CommandTable& table, HostContext& context)
{
    (void)table;
    (void)context;
    // One line per subsystem, for example: now_playing::register_commands(table, context);
    overlay::register_commands(table, context);
    session::register_commands(table, context);
}

} // namespace cantora::commands
