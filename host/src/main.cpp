// Cantora's entry point: the configuration is built on a thread with an 8 MiB stack, then the Linux host
// runs the event loop until an exit request.
#include "base/config.h"
#include "platform/linux/gtk_host.h"
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct ConfigJob {
    std::expected<cantora::AppConfig, std::string> result { std::unexpected(std::string("not built")) };
};

void* build_config(void* data)
{
    static_cast<ConfigJob*>(data)->result = cantora::build_compiled_app_config();
    return nullptr;
}

std::string executable_path(char const* argv0)
{
    char buffer[4096] {};
    auto length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string(argv0 ? argv0 : "cantora");
}

} // namespace

int main(int argc, char** argv)
{
    // Keep-above, input shapes and the global shortcut need X11 (XWayland on Wayland desktops).
    setenv("GDK_BACKEND", "x11", 1);
    // WebKit's bubblewrap sandbox cannot start for root; only then is it turned off.
    if (geteuid() == 0)
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::vector<std::string> args(argv, argv + argc);
    cantora::platform::linux_backend::HostOptions options;
    options.executable = executable_path(argc > 0 ? argv[0] : nullptr);
    for (auto const& arg : args)
        if (arg == "--automation")
            options.automation = true;

    ConfigJob job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, build_config, &job) != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    if (!job.result) {
        std::fprintf(
            stderr, "the generated application context failed during its creation: %s\n", job.result.error().c_str());
        return 101;
    }
    return cantora::platform::linux_backend::run_gtk_host(*job.result, std::move(args), options);
}
