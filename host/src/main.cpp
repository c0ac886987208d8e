// Cantora's entry point: the platform backend prepares the process, the configuration is built on a
// thread with an 8 MiB stack, then the backend runs the event loop until an exit request.
#include "base/config.h"
#include "platform/host_backend.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    if (auto status = cantora::platform::run_helper_mode(args))
        return *status;
    auto backend = cantora::platform::make_host_backend(args);

    std::expected<cantora::AppConfig, std::string> config = std::unexpected(std::string("not built"));
    if (!backend->run_on_large_stack(8 * 1024 * 1024, [&config] { config = cantora::build_compiled_app_config(); })) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    if (!config) {
        std::fprintf(
            stderr, "the generated application context failed during its creation: %s\n", config.error().c_str());
        return 101;
    }
    return backend->run(*config, std::move(args));
}
