#pragma once
// The Linux shell: a GtkApplication (single instance with command-line hand-over) and the shared web context
// around the Application, which it hands the Linux backends. Event-loop thread.
#include "base/config.h"
#include <string>
#include <vector>

namespace cantora::platform::linux_backend {

struct HostOptions {
    bool automation { false }; // started by WebKitWebDriver: allow automation of both views
    std::string executable;    // absolute path, for the scheme registration
};

// Runs the event loop until an exit request; answers the process exit status.
int run_gtk_host(AppConfig const& config, std::vector<std::string> args, HostOptions const& options);

} // namespace cantora::platform::linux_backend
