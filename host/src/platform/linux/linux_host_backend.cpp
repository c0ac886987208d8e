// The Linux backend behind main(): X11 through GDK, WebKit's sandbox, libcurl, then the GTK shell.
#include "platform/host_backend.h"
#include "platform/linux/gtk_host.h"
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace cantora::platform {

namespace linux_backend {

namespace {

std::string executable_path(std::vector<std::string> const& args)
{
    char buffer[4096] {};
    auto length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        return std::string(buffer, std::size_t(length));
    return args.empty() ? std::string("cantora") : args.front();
}

class LinuxHostBackend final : public HostBackend {
public:
    explicit LinuxHostBackend(HostOptions options)
        : m_options(std::move(options))
    {
    }

    bool run_on_large_stack(std::size_t stack_bytes, std::function<void()> const& job) override
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stack_bytes);
        pthread_t thread;
        auto* data = const_cast<std::function<void()>*>(&job);
        int created = pthread_create(
            &thread, &attributes,
            [](void* data) -> void* {
                (*static_cast<std::function<void()>*>(data))();
                return nullptr;
            },
            data);
        pthread_attr_destroy(&attributes);
        if (created != 0)
            return false;
        pthread_join(thread, nullptr);
        return true;
    }

    int run(AppConfig const& config, std::vector<std::string> args) override
    {
        return run_gtk_host(config, std::move(args), m_options);
    }

private:
    HostOptions m_options;
};

} // namespace

} // namespace linux_backend

std::unique_ptr<HostBackend> make_host_backend(std::vector<std::string> const& args)
{
    // Keep-above, input shapes and the global shortcut need X11 (XWayland on Wayland desktops).
    setenv("GDK_BACKEND", "x11", 1);
    // WebKit's bubblewrap sandbox cannot start for root; only then is it turned off.
    if (geteuid() == 0)
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);

    linux_backend::HostOptions options;
    options.executable = linux_backend::executable_path(args);
    for (auto const& arg : args)
        if (arg == "--automation")
            options.automation = true;
    return std::make_unique<linux_backend::LinuxHostBackend>(std::move(options));
}

} // namespace cantora::platform
