/*
 * Gives the documents the host's own commands: naming the computer, showing the main window and
 * quitting. The name is chosen by a pure function from two optional inputs, so the handler only
 * gathers them from the device service, or passes none when there is no service. Handlers keep a
 * reference to the context, which must outlive the table and the posted quit.
 */
#include "app/device_info.h"
#include "app/show_main.h"
#include "base/utf8.h"
#include "platform/device_identity.h"

namespace cantora {

namespace {

bool usable(std::optional<std::string> const& name)
{
    return name && !name->empty() && valid_utf8(*name);
}

} // namespace

// An unusable first name falls through to the second: an empty computer name with host name
// "studio" gives "studio". A name over 60 bytes is cut, not rejected.
std::string device_name(std::optional<std::string> computer_name, std::optional<std::string> host_name)
{
    if (usable(computer_name))
        return cut_utf8(*computer_name, kDeviceNameMaxBytes);
    if (usable(host_name))
        return cut_utf8(*host_name, kDeviceNameMaxBytes);
    return "Cantora";
}

Json device_info_json(std::string const& name, platform::PlatformFacts const& facts)
{
    Json out = Json::object();
    out["name"] = name;
    out["platform"] = facts.name;
    out["installation"] = facts.installation;
    return out;
}

void register_host_commands(commands::CommandTable& table, HostContext& context)
{
    table.add("device_info", commands::RunsOn::MainThread, [&context](Json const&) -> commands::CommandResult {
        if (!context.device)
            return device_info_json(device_name(std::nullopt, std::nullopt), context.facts);
        return device_info_json(
            device_name(context.device->computer_name(), context.device->host_name()), context.facts);
    });
    table.add("main_show", commands::RunsOn::MainThread, [&context](Json const&) -> commands::CommandResult {
        if (context.windows)
            show_main_window(*context.windows);
        return nullptr;
    });
    // The account panel's "Quit Cantora", after this command has answered.
    table.add("app_quit", commands::RunsOn::MainThread, [&context](Json const&) -> commands::CommandResult {
        if (!context.request_exit || !context.executor)
            return std::unexpected(std::string("this host cannot quit"));
        // Posted rather than called, so the handler returns and its reply goes out before the loop
        // is asked to end.
        context.executor->post_to_main([&context] { context.request_exit(0); });
        return nullptr;
    });
}

} // namespace cantora
