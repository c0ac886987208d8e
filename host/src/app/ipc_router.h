#pragma once
// The host end of __CANTORA_IPC__.invoke: decodes {"name", "args"}, checks dotted facilities against the
// calling window's permission set, runs commands inline, on a pool or on their own threads, and answers
// {"ok": value} or {"err": "text"}. Event-loop thread.
#include "base/config.h"
#include "base/facility_table.h"
#include "base/host_context.h"
#include "commands/command_table.h"
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cantora {

inline constexpr std::size_t kMaxIpcMessageBytes = 64 * 1024 * 1024;

// Called exactly once per message, on the event-loop thread, with the reply text.
using ReplyFn = std::function<void(std::string const& reply_json)>;

std::string ok_reply(Json const& value);
std::string err_reply(std::string const& text);

class IpcRouter {
public:
    IpcRouter(AppConfig const& config, commands::CommandTable const& commands, FacilityTable const& facilities,
        Executor& executor);

    void handle_message(std::string const& label, std::string_view message, ReplyFn reply) const;

private:
    void run_command(std::string const& name, Json args, ReplyFn reply) const;
    void run_async(commands::Command const& command, Json args, ReplyFn reply) const;
    commands::Answer answer_on_main(ReplyFn reply) const;
    void run_facility(std::string const& label, std::string const& name, Json args, ReplyFn reply) const;

    AppConfig const& m_config;
    commands::CommandTable const& m_commands;
    FacilityTable const& m_facilities;
    Executor& m_executor;
};

} // namespace cantora
