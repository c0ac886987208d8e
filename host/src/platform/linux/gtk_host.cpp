#include "platform/linux/gtk_host.h"
#include "app/application.h"
#include "app/web_process_policy.h"
#include "platform/linux/archive_installer.h"
#include "platform/linux/backends.h"
#include "platform/linux/gdk_monitors.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/glib_executor.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/gtk_web_window.h"
#include "platform/linux/posix_device_identity.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/ui_scheme.h"
#include "platform/linux/web_memory_policy.h"
#include "platform/linux/web_process_dialog.h"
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

// The windows by label, and the event delivery into them. Registry: event-loop thread; events: any thread.
class GtkWindows final : public WindowRegistry, public EventSink {
public:
    explicit GtkWindows(Executor& executor)
        : m_executor(executor)
    {
    }

    void add(std::unique_ptr<GtkWebWindow> window)
    {
        auto label = window->label();
        m_order.push_back(label);
        m_windows[label] = std::move(window);
    }
    GtkWebWindow* get(std::string const& label)
    {
        auto it = m_windows.find(label);
        return it == m_windows.end() ? nullptr : it->second.get();
    }
    WebWindow* find(std::string const& label) override { return get(label); }
    void reload_all()
    {
        for (auto const& label : m_order)
            m_windows[label]->reload();
    }

    void emit_all(std::string const& name, Json const& payload) override
    {
        m_executor.post_to_main([this, name, payload] {
            for (auto const& label : m_order)
                m_windows[label]->dispatch_event(name, payload);
        });
    }
    void emit_to(std::string const& label, std::string const& name, Json const& payload) override
    {
        m_executor.post_to_main([this, label, name, payload] {
            if (auto* window = get(label))
                window->dispatch_event(name, payload);
        });
    }

private:
    Executor& m_executor;
    std::vector<std::string> m_order;
    std::map<std::string, std::unique_ptr<GtkWebWindow>> m_windows;
};

// The Linux shell: the platform services, the GtkApplication and the shared web context around the
// Application, which holds every policy. Lives for the whole event loop on its thread.
struct Shell {
    AppConfig const& config;
    HostOptions options;
    ObjectPtr<GtkApplication> gtk_app;
    int exit_status { 0 };
    bool restart { false };

    // Media-session reads and transport calls end within their D-Bus limits; requests may take longer.
    GlibExecutor executor { 3, 6 };
    GtkWindows windows { executor };
    Backends backends = make_backends();
    GdkMonitors monitors;
    GioOpener opener;
    DesktopSchemeRegistrar schemes;
    SystemClock clock;
    PosixDeviceIdentity device;
    ArchiveInstaller installer;
    Application app;
    ObjectPtr<WebKitWebContext> web_context;
    WebProcessPolicy web_process;

    Shell(AppConfig const& c, HostOptions o)
        : config(c)
        , options(std::move(o))
        , schemes(c.identifier, c.product_name, options.executable)
        , installer(options.executable)
        , app(c, services())
    {
    }

    PlatformServices services()
    {
        PlatformServices out;
        out.events = &windows;
        out.executor = &executor;
        out.windows = &windows;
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

void allow_automation(Shell& shell, WebKitWebContext* context)
{
    webkit_web_context_set_automation_allowed(context, TRUE);
    connect_owned<void(WebKitWebContext*, WebKitAutomationSession*)>(
        context, "automation-started", [&shell](WebKitWebContext*, WebKitAutomationSession* session) {
            auto* info = webkit_application_info_new();
            webkit_application_info_set_name(info, shell.config.product_name.c_str());
            webkit_application_info_set_version(
                info, shared::version_major, shared::version_minor, shared::version_patch);
            webkit_automation_session_set_application_info(session, info);
            webkit_application_info_unref(info);
            // The driver asks for a browsing context: it gets the main window, which already exists.
            connect_owned<WebKitWebView*(WebKitAutomationSession*)>(
                session, "create-web-view", [&shell](WebKitAutomationSession*) -> WebKitWebView* {
                    auto* main = shell.windows.get("main");
                    return main ? main->web_view() : nullptr;
                });
        });
}

ObjectPtr<WebKitWebContext> make_web_context(Shell& shell)
{
    std::string data = std::string(g_get_user_data_dir()) + "/" + shell.config.identifier + "/webview";
    std::string cache = std::string(g_get_user_cache_dir()) + "/" + shell.config.identifier + "/webview";
    ObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    limit_network_process_memory();
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> memory(
        web_process_memory_settings(), webkit_memory_pressure_settings_free);
    ObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
        manager.get(), "memory-pressure-settings", memory.get(), nullptr)));
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_ui_scheme(context.get(), shell.config.csp);
    if (shell.options.automation)
        allow_automation(shell, context.get());
    return context;
}

// The windows stay as they are (the overlay keeps its visibility and lock); only the documents reload.
void on_web_process_terminated(Shell& shell)
{
    switch (shell.web_process.on_terminated(WebProcessPolicy::Clock::now())) {
    case WebProcessAction::AlreadyDone:
        return;
    case WebProcessAction::Reload:
        std::fprintf(stderr, "reloading both windows\n");
        shell.executor.post_to_main([&shell] { shell.windows.reload_all(); });
        return;
    case WebProcessAction::Ask: {
        auto* main = shell.windows.get("main");
        ask_after_repeated_web_process_end(main ? GTK_WINDOW(main->gtk_window()) : nullptr, [&shell](bool retry) {
            if (!retry) {
                if (shell.app.context().request_exit)
                    shell.app.context().request_exit(1);
                return;
            }
            shell.web_process.on_retry(WebProcessPolicy::Clock::now());
            shell.windows.reload_all();
        });
        return;
    }
    }
}

// Every window event goes to the Application's policy.
WebWindowHooks window_hooks(Shell& shell)
{
    WebWindowHooks hooks;
    hooks.on_message = [&shell](std::string const& label, std::string const& message,
                           std::function<void(std::string const&)> reply) {
        shell.app.on_message(label, message, std::move(reply));
    };
    hooks.on_close_request = [&shell](std::string const& label) { shell.app.on_close_request(label); };
    hooks.on_moved
        = [&shell](std::string const& label, PhysicalPoint position) { shell.app.on_moved(label, position); };
    hooks.on_external_link = [&shell](std::string const& url) { shell.app.on_external_link(url); };
    hooks.on_web_process_terminated = [&shell](std::string const&) { on_web_process_terminated(shell); };
    hooks.on_map_changed = [&shell](std::string const& label) { shell.app.on_map_changed(label); };
    return hooks;
}

void create_windows(Shell& shell)
{
    shell.web_context = make_web_context(shell);
    GtkWebWindow* first = nullptr;
    for (auto const& config : shell.config.windows) {
        auto window = std::make_unique<GtkWebWindow>(
            config, shell.web_context.get(), first, shell.options.automation, window_hooks(shell));
        auto* raw = window.get();
        gtk_application_add_window(shell.gtk_app.get(), GTK_WINDOW(raw->gtk_window()));
        shell.windows.add(std::move(window));
        if (!first)
            first = raw;
        raw->load(std::string(kUiOrigin) + "/" + config.url);
        if (config.visible) {
            gtk_widget_show(raw->gtk_window());
            if (config.focus)
                (void)raw->set_focus();
        }
    }
}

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
    Shell shell(config, options);
    shell.gtk_app.reset(gtk_application_new(config.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
    if (!shell.gtk_app) {
        std::fprintf(stderr, "error while building Cantora\n");
        std::abort();
    }
    connect_owned<void(GApplication*)>(shell.gtk_app.get(), "startup", [&shell](GApplication* app) {
        g_application_hold(app); // windows hide, they never close: only an exit request ends the loop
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
            if (auto started = shell.app.on_start(arguments_of(command_line), [&shell] { create_windows(shell); });
                !started) {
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
    // The tray's icon folder goes with it. The poller and the pools may still post into the loop, so
    // nothing else is torn down: the process ends here, or becomes the installed program again.
    shell.backends.tray.reset();
    std::fflush(nullptr);
    if (shell.restart) {
        // The single-instance name goes with this connection, so the new program becomes the primary instance.
        if (auto* bus = g_application_get_dbus_connection(G_APPLICATION(shell.gtk_app.get())))
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
        execv(options.executable.c_str(), argv.data());
        std::fprintf(stderr, "restart failed: %s\n", g_strerror(errno));
        std::_Exit(1);
    }
    std::_Exit(status != 0 ? status : shell.exit_status);
}

} // namespace cantora::platform::linux_backend
