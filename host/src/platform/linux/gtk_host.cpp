#include "platform/linux/gtk_host.h"
#include "app/application.h"
#include "platform/linux/archive_installer.h"
#include "platform/linux/backends.h"
#include "platform/linux/child_tag_reader.h"
#include "platform/linux/gdk_monitors.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/glib_executor.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/gtk_web_engine.h"
#include "platform/linux/installation_kind.h"
#include "platform/linux/posix_device_identity.h"
#include "platform/linux/posix_local_files.h"
#include "platform/linux/statvfs_disk_space.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/uchardet_charsets.h"
#include "platform/linux/web_memory_policy.h"
#include "platform/linux/web_rendering_policy.h"
#include "platform/linux/xdg_autostart.h"
#include "shared_facts.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

// The Linux shell: the platform services, the GtkApplication and the shared web context around the
// Application, which holds every policy. Lives for the whole event loop on its thread.
struct Shell {
    AppConfig const& config;
    HostOptions options;
    ObjectPtr<GtkApplication> gtk_app;
    int exit_status { 0 };
    bool restart { false };
    ObjectPtr<GDBusConnection> bus; // the session bus connection holding the single-instance name

    // Media-session reads and transport calls end within their D-Bus limits; requests may take longer.
    GlibExecutor executor { 3, 6 };
    GtkWebEngine engine;
    Backends backends = make_backends();
    GdkMonitors monitors;
    GioOpener opener;
    DesktopSchemeRegistrar schemes;
    SystemClock clock;
    PosixDeviceIdentity device;
    ArchiveInstaller installer;
    PosixLocalFiles local_files;
    StatvfsDiskSpace disk_space;
    ChildTagReader song_tags { "/proc/self/exe" };
    UchardetCharsets charsets;
    std::string installation;
    XdgAutostart autostart;
    Application app;

    Shell(AppConfig const& c, HostOptions o)
        : config(c)
        , options(std::move(o))
        , gtk_app(gtk_application_new(c.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE))
        , engine(c, gtk_app.get(), options.automation)
        , schemes(c.identifier, c.product_name, options.executable, installation_kind(options.executable))
        , installer(options.executable)
        , disk_space(web_data_folder(c))
        , installation(installation_kind(options.executable))
        , autostart(c.identifier, c.product_name, options.executable)
        , app(c, services())
    {
    }

    PlatformServices services()
    {
        PlatformServices out;
        out.facts = { "linux", "linux-x86_64", installation };
        out.executor = &executor;
        out.web_engine = &engine;
        out.monitors = &monitors;
        out.media_sessions = backends.media_sessions.get();
        out.credentials = backends.credentials.get();
        out.tray = backends.tray.get();
        out.shortcut = backends.shortcut.get();
        out.opener = &opener;
        out.schemes = &schemes;
        out.clock = &clock;
        out.device = &device;
        out.installer = &installer;
        out.local_files = &local_files;
        out.disk_space = &disk_space;
        out.song_tags = &song_tags;
        out.charsets = &charsets;
        out.autostart = &autostart;
        out.request_exit = [this](int status) {
            exit_status = status;
            g_application_quit(G_APPLICATION(gtk_app.get()));
        };
        out.request_restart = [this] {
            restart = true;
            g_application_quit(G_APPLICATION(gtk_app.get()));
        };
        return out;
    }
};

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line)
{
    int argc = 0;
    StrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
    std::vector<std::string> args(argv.get(), argv.get() + argc);
    // The driver's flag is not part of what a start hands over.
    std::erase(args, std::string("--automation"));
    return args;
}

} // namespace

int run_gtk_host(AppConfig const& config, std::vector<std::string> args, HostOptions const& options)
{
    prepare_web_environment();
    limit_software_gl_threads();
    Shell shell(config, options);
    if (!shell.gtk_app) {
        std::fprintf(stderr, "error while building Cantora\n");
        std::abort();
    }
    connect_owned<void(GApplication*)>(shell.gtk_app.get(), "startup", [&shell](GApplication* app) {
        g_application_hold(app); // windows hide, they never close: only an exit request ends the loop
        // Kept now: once the loop has ended the application is no longer registered and has no connection to give.
        shell.bus = ref_object(g_application_get_dbus_connection(app));
        // A session that ends sends SIGTERM: quit as the tray's quit item does, so the tray cleans up after itself.
        for (int signal : { SIGTERM, SIGINT, SIGHUP })
            g_unix_signal_add(
                signal,
                +[](gpointer data) -> gboolean {
                    auto* shell = static_cast<Shell*>(data);
                    if (shell->app.context().request_exit)
                        shell->app.context().request_exit(0);
                    return G_SOURCE_CONTINUE;
                },
                &shell);
    });
    connect_owned<int(GApplication*, GApplicationCommandLine*)>(
        shell.gtk_app.get(), "command-line", [&shell](GApplication*, GApplicationCommandLine* command_line) {
            if (auto started = shell.app.on_start(arguments_of(command_line)); !started) {
                std::fprintf(stderr, "Failed to setup app: %s\n", started.error().c_str());
                std::abort();
            }
            return 0;
        });

    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status = g_application_run(G_APPLICATION(shell.gtk_app.get()), int(args.size()), argv.data());
    // Every way out saved the documents' local storage before it ended the loop. The tray's icon folder goes with it.
    // The poller and the pools may still post into the loop, so nothing else is torn down: the process ends here, or
    // becomes the installed program again.
    shell.backends.tray.reset();
    std::fflush(nullptr);
    if (shell.restart) {
        // The single-instance name goes with this connection, so the new program becomes the primary instance.
        if (shell.bus)
            g_dbus_connection_close_sync(shell.bus.get(), nullptr, nullptr);
        execv(options.executable.c_str(), argv.data());
        std::fprintf(stderr, "restart failed: %s\n", g_strerror(errno));
        std::_Exit(1);
    }
    std::_Exit(status != 0 ? status : shell.exit_status);
}

} // namespace cantora::platform::linux_backend
