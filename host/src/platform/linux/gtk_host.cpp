#include "platform/linux/gtk_host.h"
#include "app/deep_link.h"
#include "app/facilities.h"
#include "platform/linux/glib_executor.h"
#include "base/host_context.h"
#include "app/ipc_router.h"
#include "app/setup_step.h"
#include "app/show_main.h"
#include "app/register_commands.h"
#include "net/url_scope.h"
#include "platform/linux/backends.h"
#include "platform/linux/gdk_monitors.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_web_window.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/ui_scheme.h"
#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

// The windows by label, and the event delivery into them. Registry: event-loop thread; events: any thread.
class GtkWindows final : public WindowRegistry, public EventSink {
public:
    explicit GtkWindows(Executor& executor) : m_executor(executor) {}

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

// Everything the running host holds. Lives for the whole event loop on its thread.
struct Host {
    AppConfig const& config;
    HostOptions options;
    GtkApplication* app { nullptr };
    int exit_status { 0 };
    bool started { false };

    GlibExecutor executor { 4 };
    GtkWindows windows { executor };
    Backends backends = make_backends();
    GdkMonitors monitors;
    GioOpener opener;
    DesktopSchemeRegistrar schemes;
    SystemClock clock;
    DeepLinkState deep_link;
    HostContext context;
    commands::CommandTable commands;
    FacilityTable facilities;
    std::unique_ptr<IpcRouter> router;
    WebKitWebContext* web_context { nullptr };

    Host(AppConfig const& c, HostOptions o)
        : config(c)
        , options(std::move(o))
        , schemes(c.identifier, c.product_name, options.executable)
        , deep_link(c.deep_link_schemes)
    {
        context.config = &config;
        context.deep_link = &deep_link;
        context.events = &windows;
        context.executor = &executor;
        context.windows = &windows;
        context.monitors = &monitors;
        context.media_sessions = backends.media_sessions.get();
        context.credentials = backends.credentials.get();
        context.tray = backends.tray.get();
        context.shortcut = backends.shortcut.get();
        context.opener = &opener;
        context.schemes = &schemes;
        context.clock = &clock;
        context.request_exit = [this](int status) {
            exit_status = status;
            g_application_quit(G_APPLICATION(app));
        };
        register_facilities(facilities, context);
        commands::register_commands(commands, context);
        router = std::make_unique<IpcRouter>(config, commands, facilities, executor);
    }
};

WebKitWebContext* make_web_context(Host& host)
{
    std::string data = std::string(g_get_user_data_dir()) + "/" + host.config.identifier + "/webview";
    std::string cache = std::string(g_get_user_cache_dir()) + "/" + host.config.identifier + "/webview";
    auto* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_ui_scheme(context, host.config.csp);
    if (host.options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
            auto* host = static_cast<Host*>(data);
            auto* info = webkit_application_info_new();
            webkit_application_info_set_name(info, host->config.product_name.c_str());
            webkit_application_info_set_version(info, 0, 2, 4);
            webkit_automation_session_set_application_info(session, info);
            webkit_application_info_unref(info);
            // The driver asks for a browsing context: it gets the main window, which already exists.
            g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                auto* main = static_cast<Host*>(data)->windows.get("main");
                return main ? main->web_view() : nullptr;
            }), data);
        }), &host);
    }
    return context;
}

WebWindowHooks window_hooks(Host& host)
{
    WebWindowHooks hooks;
    hooks.on_message = [&host](std::string const& label, std::string const& message, std::function<void(std::string const&)> reply) {
        host.router->handle_message(label, message, std::move(reply));
    };
    hooks.on_close_request = [&host](std::string const& label) {
        if (label == "overlay") {
            on_overlay_close_requested(host.context);
        } else if (auto* window = host.windows.get(label)) {
            (void)window->hide();
        }
    };
    hooks.on_moved = [&host](std::string const& label, PhysicalPoint position) {
        host.windows.emit_to(label, "window://moved", Json { { "x", position.x }, { "y", position.y } });
    };
    hooks.on_external_link = [&host](std::string const& url) {
        if (net::opener_allows(host.config.opener_schemes, {}, url))
            (void)host.opener.open_url(url);
    };
    return hooks;
}

void create_windows(Host& host)
{
    host.web_context = make_web_context(host);
    GtkWebWindow* first = nullptr;
    for (auto const& config : host.config.windows) {
        auto window = std::make_unique<GtkWebWindow>(config, host.web_context, first, host.options.automation, window_hooks(host));
        auto* raw = window.get();
        gtk_application_add_window(host.app, GTK_WINDOW(raw->gtk_window()));
        host.windows.add(std::move(window));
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
    char** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    // The driver's flag is not part of what a start hands over.
    std::erase(args, std::string("--automation"));
    return args;
}

void on_startup(GApplication*, gpointer data)
{
    auto& host = *static_cast<Host*>(data);
    g_application_hold(G_APPLICATION(host.app)); // windows hide, they never close: only an exit request ends the loop
}

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data)
{
    auto& host = *static_cast<Host*>(data);
    auto args = arguments_of(command_line);
    if (!host.started) {
        host.started = true;
        host.deep_link.accept_args(args);
        create_windows(host);
        if (auto setup = run_setup_step(host.context); !setup) {
            std::fprintf(stderr, "Failed to setup app: %s\n", setup.error().c_str());
            std::abort();
        }
        return 0;
    }
    // A second start: its arguments may carry a deep link; then the main window comes forward.
    if (auto link = host.deep_link.accept_args(args))
        host.windows.emit_all("deep-link://new-url", Json::array({ *link }));
    show_main_window(host.windows);
    return 0;
}

} // namespace

int run_gtk_host(AppConfig const& config, std::vector<std::string> args, HostOptions const& options)
{
    Host host(config, options);
    host.app = gtk_application_new(config.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    if (!host.app) {
        std::fprintf(stderr, "error while building Cantora\n");
        std::abort();
    }
    g_signal_connect(host.app, "startup", G_CALLBACK(on_startup), &host);
    g_signal_connect(host.app, "command-line", G_CALLBACK(on_command_line), &host);

    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status = g_application_run(G_APPLICATION(host.app), int(args.size()), argv.data());
    // The poller and the pool may still post into the loop; the process ends here without tearing down.
    std::fflush(nullptr);
    std::_Exit(status != 0 ? status : host.exit_status);
}

} // namespace cantora::platform::linux_backend
