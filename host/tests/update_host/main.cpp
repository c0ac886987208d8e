// The program of the real-window update test: cantora with its version compiled in by the build
// (CANTORA_TEST_HOST_VERSION), and the update address, signing key and trusted certificate read from the
// environment, so the test points it at its own release server and key. Built for the tests only, never shipped.
#include "base/config.h"
#include "build_settings.h"
#include "platform/host_backend.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string test_setting(std::string_view key)
{
    for (auto [name, variable] :
        { std::pair { "updateUrl", "CANTORA_UPDATE_URL" }, std::pair { "updatePubkey", "CANTORA_UPDATE_PUBKEY" },
            std::pair { "updateTestCertificate", "CANTORA_UPDATE_TEST_CERTIFICATE" } })
        if (key == name)
            if (char const* value = std::getenv(variable); value && *value)
                return value;
    return std::string(cantora::build::setting(key));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    if (auto status = cantora::platform::run_helper_mode(args))
        return *status;
    auto backend = cantora::platform::make_host_backend(args);

    std::expected<cantora::AppConfig, std::string> config = std::unexpected(std::string("not built"));
    if (!backend->run_on_large_stack(8 * 1024 * 1024, [&config] {
            config = cantora::build_app_config(cantora::build::manifest_json, test_setting);
            if (config)
                config->version = CANTORA_TEST_HOST_VERSION;
        })) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    if (!config) {
        std::fprintf(stderr, "the test configuration failed: %s\n", config.error().c_str());
        return 101;
    }
    return backend->run(*config, std::move(args));
}
