#include "commands/register_commands.h"

namespace cantora::commands {

void register_commands(CommandTable& table, HostContext& context)
{
    (void)table;
    (void)context;
    // One line per subsystem, for example: now_playing::register_commands(table, context);
}

} // namespace cantora::commands
