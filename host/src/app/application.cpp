#include "app/application.h"
#include "app/facilities.h"
#include "app/register_commands.h"
#include "app/show_main.h"
#include "net/url_scope.h"
#include "now_playing/reading.h"
#include "overlay/lock_shortcut.h"
#include "overlay/tray_menu.h"
#include "shared_facts.h"
#include <cstdio>
#include <iostream>

namespace cantora {

namespace {

void fill_context(
    HostContext& context, AppConfig const& config, DeepLinkState& deep_link, PlatformServices const& services)
{
    context.config = &config;
    context.deep_link = &deep_link;
    context.events = services.events;
    context.executor = services.executor;
    context.windows = services.windows;
    context.monitors = services.monitors;
    context.media_sessions = services.media_sessions;
    context.credentials = services.credentials;
    context.tray = services.tray;
    context.shortcut = services.shortcut;
    context.opener = services.opener;
    context.schemes = services.schemes;
    context.clock = services.clock;
    context.device = services.device;
    context.installer = services.installer;
    context.request_exit = services.request_exit;
    context.request_restart = services.request_restart;
}

} // namespace

Application::Application(AppConfig const& config, PlatformServices services, PollerStart poller)
    : m_config(config)
    , m_services(std::move(services))
    , m_poller_start(poller)
    , m_deep_link(config.deep_link_schemes)
    , m_overlay(m_context)
    , m_router(config, m_commands, m_facilities, *m_services.executor)
    , m_main_close(std::cerr)
{
    fill_context(m_context, m_config, m_deep_link, m_services);
    register_facilities(m_facilities, m_context);
    commands::register_commands(m_commands, m_context, m_demo, m_overlay);
}

std::expected<void, std::string> Application::on_start(
    std::vector<std::string> const& args, std::function<void()> const& open_windows)
{
    if (!m_started) {
        m_started = true;
        m_deep_link.accept_args(args);
        if (open_windows)
            open_windows();
        return run_setup_step();
    }
    // A second start: its arguments may carry a deep link; then the main window comes forward.
    if (auto link = m_deep_link.accept_args(args); link && m_context.events)
        m_context.events->emit_all(std::string(shared::ipc::deep_link_event), Json::array({ *link }));
    if (m_context.windows)
        show_main_window(*m_context.windows);
    return {};
}

void Application::on_message(std::string const& label, std::string_view message, ReplyFn reply) const
{
    m_router.handle_message(label, message, std::move(reply));
}

void Application::on_close_request(std::string const& label)
{
    // The overlay's close hides it through the overlay control, which publishes the new status; the other
    // windows hide (the main window is minimised where no tray icon could bring it back): only an exit
    // request ends the program.
    if (label == overlay::overlay_label) {
        m_overlay.set_visible(false);
        return;
    }
    if (auto* window = m_context.windows ? m_context.windows->find(label) : nullptr)
        m_main_close.request(*window, m_services.tray);
}

void Application::on_map_changed(std::string const& label)
{
    if (label == overlay::overlay_label)
        m_overlay.publish();
}

void Application::on_moved(std::string const& label, platform::PhysicalPoint position)
{
    if (m_context.events)
        m_context.events->emit_to(
            label, std::string(shared::ipc::moved_event), Json { { "x", position.x }, { "y", position.y } });
}

void Application::on_external_link(std::string const& url)
{
    // Links clicked inside a document leave only for the opener's schemes, never for its extra patterns.
    if (m_context.opener && net::opener_allows(m_config.opener_schemes, {}, url))
        (void)m_context.opener->open_url(url);
}

now_playing::PollerParts Application::poller_parts()
{
    now_playing::PollerParts parts;
    parts.read = [this] {
        if (!m_context.media_sessions)
            return now_playing::NowPlayingReport { m_demo.apply_to_reading(std::nullopt), {}, true };
        return now_playing::take_reading(*m_context.media_sessions, m_demo);
    };
    parts.clock = m_context.clock;
    parts.wake = &m_context.wake;
    parts.events = m_context.events;
    return parts;
}

now_playing::WaitEnd Application::poll_once()
{
    return now_playing::poll_once(poller_parts());
}

std::expected<void, std::string> Application::create_tray()
{
    overlay::TrayActions actions;
    actions.show_main_window = [this] {
        if (m_context.windows)
            show_main_window(*m_context.windows);
    };
    actions.exit = [this](int status) {
        if (m_context.request_exit)
            m_context.request_exit(status);
    };
    return overlay::setup_tray(m_overlay, m_context.tray, std::move(actions));
}

void Application::register_lock_shortcut()
{
    // Writes its own "lock shortcut unavailable: " line on failure.
    overlay::register_lock_shortcut(m_overlay, m_context.shortcut, std::cerr);
}

// Registers the deep-link schemes, builds the tray, resets the overlay placement, starts the poller and
// registers the lock shortcut. A tray or poller failure fails the step.
std::expected<void, std::string> Application::run_setup_step()
{
    if (m_context.schemes) {
        if (auto registered = m_context.schemes->register_schemes(m_config.deep_link_schemes); !registered)
            std::fprintf(stderr, "deep links unavailable: %s\n", registered.error().c_str());
    }

    if (auto tray = create_tray(); !tray)
        return std::unexpected(tray.error());

    m_overlay.reset_placement();

    if (m_poller_start == PollerStart::Thread) {
        // Players' own signals cut the wait short; the timed readings stay the fallback.
        if (m_context.media_sessions)
            m_context.media_sessions->watch_changes([this] { m_context.wake.request(); });
        if (auto poller = now_playing::start_poller(poller_parts()); !poller)
            return std::unexpected("failed to spawn thread: " + poller.error());
    }

    register_lock_shortcut();
    return {};
}

} // namespace cantora
