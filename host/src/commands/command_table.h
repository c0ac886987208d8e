#pragma once
// Host commands: name -> handler(JSON args) -> JSON value or error text.
// Built on the event-loop thread before the loop starts; read-only (any thread) afterwards.
#include "base/json.h"
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cantora::commands {

using CommandResult = std::expected<Json, std::string>;
using Handler = std::function<CommandResult(Json const& args)>;
// For a worker command: whether these arguments need no blocking work, so it answers at once.
using RunsInline = std::function<bool(Json const& args)>;

// Delivers a command's answer exactly once, from any thread.
using Answer = std::function<void(CommandResult)>;
// A command that runs its work where it chooses: called on the event-loop thread, it answers through `answer`.
using AsyncHandler = std::function<void(Json const& args, Answer answer)>;

// Worker: the media-session pool. IoWorker: the pool for calls that may wait on a server or a person.
// OwnThreads: the command's own threads (an AsyncHandler).
enum class RunsOn { MainThread, Worker, IoWorker, OwnThreads };

struct Command {
    RunsOn runs_on { RunsOn::MainThread };
    Handler handler;
    RunsInline runs_inline;
    AsyncHandler async; // for OwnThreads
};

class CommandTable {
public:
    void add(std::string name, RunsOn runs_on, Handler handler, RunsInline runs_inline = {});
    void add_async(std::string name, AsyncHandler handler);
    Command const* find(std::string_view name) const;
    std::vector<std::string> names() const; // sorted

private:
    std::map<std::string, Command, std::less<>> m_commands;
};

} // namespace cantora::commands
