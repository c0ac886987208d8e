#pragma once
// session_load, session_save and session_clear: the refresh token in the system's secret store.
// The token passes through and is never logged, cached or written anywhere else. They run on the I/O
// pool: an unlock prompt may keep a call waiting.
#include "base/host_context.h"
#include "commands/command_table.h"
#include <string>

namespace cantora::session {

inline constexpr char const* credential_account = "refresh-token";

// The entry's service: the application identifier of the manifest.
std::string credential_service();

void register_commands(commands::CommandTable& table, platform::CredentialStore* store);

inline void register_commands(commands::CommandTable& table, HostContext& context)
{
    register_commands(table, context.credentials);
}

} // namespace cantora::session
