#pragma once
// `device_info`: how this computer names itself for device sign-in.
#include "base/host_context.h"
#include "base/json.h"
#include "base/utf8.h"
#include "commands/command_table.h"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cantora {

inline constexpr std::size_t kDeviceNameMaxBytes = 60;

// COMPUTERNAME when set, valid UTF-8 and not empty; else the host name under the same rule; else "Cantora".
std::string device_name(std::optional<std::string> computer_name, std::optional<std::string> host_name);
// {name, platform, installation}: `platform` is the backend's name for the system ("linux"), `installation`
// how this copy was installed ("package", "archive" or "build").
Json device_info_json(std::string const& name, platform::PlatformFacts const& facts);

// Registers `device_info`, `main_show` and `app_quit`. Event-loop thread.
void register_host_commands(commands::CommandTable& table, HostContext& context);

} // namespace cantora
