/*
 * Answers whether the program starts at sign-in and changes it, through the platform's autostart
 * service. Both commands end in the same status object, so a caller reads one shape. The handlers
 * hold the context by reference and read its autostart pointer at each call, so the context must
 * outlive the table.
 */
#include "app/autostart_commands.h"
#include "commands/args.h"
#include "platform/autostart.h"

namespace cantora {

namespace {

commands::CommandResult status(platform::Autostart* autostart)
{
    // A null service is a normal answer here, while autostart_set turns it into an error.
    if (!autostart)
        return Json { { "supported", false }, { "enabled", false } };
    auto enabled = autostart->enabled();
    if (!enabled)
        return std::unexpected(enabled.error());
    return Json { { "supported", true }, { "enabled", *enabled } };
}

} // namespace

void register_autostart_commands(commands::CommandTable& table, HostContext& context)
{
    table.add("autostart_status", commands::RunsOn::MainThread,
        [&context](Json const&) -> commands::CommandResult { return status(context.autostart); });
    table.add("autostart_set", commands::RunsOn::MainThread, [&context](Json const& args) -> commands::CommandResult {
        auto enabled = commands::Args("autostart_set", args).boolean("enabled");
        if (!enabled)
            return std::unexpected(enabled.error());
        if (!context.autostart)
            return std::unexpected(std::string("starting at sign-in is not available on this system"));
        if (auto set = context.autostart->set_enabled(*enabled); !set)
            return std::unexpected(set.error());
        // Asks the platform again instead of echoing the argument, so the reply shows the state
        // the platform now reports.
        return status(context.autostart);
    });
}

} // namespace cantora
