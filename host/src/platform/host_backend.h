#pragma once
// The platform backend as the entry point sees it. Each backend defines make_host_backend(), and the
// build compiles exactly one backend (CMake's CANTORA_PLATFORM). Main thread.
#include "base/config.h"
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cantora::platform {

class HostBackend {
public:
    virtual ~HostBackend() = default;
    // Runs `job` to its end on a new thread with `stack_bytes` of stack; false when no such thread starts.
    virtual bool run_on_large_stack(std::size_t stack_bytes, std::function<void()> const& job) = 0;
    // Runs the event loop until an exit request; answers the process exit status (or never returns when
    // the program replaces itself with an installed update).
    virtual int run(AppConfig const& config, std::vector<std::string> args) = 0;
};

// A run of the program as one of its own helpers (the song-tag reading mode) when the command line asks for
// one: runs it and answers its exit status. Nothing for an ordinary start. Called first, before anything else.
std::optional<int> run_helper_mode(std::vector<std::string> const& args);

// Prepares the process for the backend (before any other thread exists) and reads its own flags from
// the command line.
std::unique_ptr<HostBackend> make_host_backend(std::vector<std::string> const& args);

} // namespace cantora::platform
