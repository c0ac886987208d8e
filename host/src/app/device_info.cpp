#include "app/device_info.h"
#include "app/show_main.h"
#include <cstdlib>
#include <glib.h>
#include <unistd.h>

namespace cantora {

std::string cut_utf8(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return std::string(text);
    std::size_t cut = max_bytes;
    // Step back over continuation bytes to the start of the character that straddles the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

namespace {

bool usable(std::optional<std::string> const& name)
{
    return name && !name->empty() && g_utf8_validate(name->data(), gssize(name->size()), nullptr);
}

} // namespace

std::string device_name(std::optional<std::string> computer_name, std::optional<std::string> host_name)
{
    if (usable(computer_name))
        return cut_utf8(*computer_name, kDeviceNameMaxBytes);
    if (usable(host_name))
        return cut_utf8(*host_name, kDeviceNameMaxBytes);
    return "Cantora";
}

Json device_info_json(std::string const& name)
{
    Json out = Json::object();
    out["name"] = name;
    out["platform"] = "linux";
    return out;
}

namespace {

std::optional<std::string> environment(char const* name)
{
    if (char const* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

std::optional<std::string> host_name()
{
    char buffer[256] {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return std::nullopt;
    return std::string(buffer);
}

} // namespace

void register_host_commands(commands::CommandTable& table, HostContext& context)
{
    table.add("device_info", commands::RunsOn::MainThread, [](Json const&) -> commands::CommandResult {
        return device_info_json(device_name(environment("COMPUTERNAME"), host_name()));
    });
    table.add("main_show", commands::RunsOn::MainThread, [&context](Json const&) -> commands::CommandResult {
        if (context.windows)
            show_main_window(*context.windows);
        return nullptr;
    });
}

} // namespace cantora
