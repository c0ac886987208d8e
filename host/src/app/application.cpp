#include "app/application.h"
#include "app/facilities.h"
#include "app/register_commands.h"
#include "app/show_main.h"
#include "net/update_owner.h"
#include "net/url_scope.h"
#include "now_playing/commands.h"
#include "now_playing/reading.h"
#include "overlay/lock_shortcut.h"
#include "overlay/tray_menu.h"
#include "platform/autostart.h"
#include "platform/opener.h"
#include "shared_facts.h"
#include <algorithm>
#include <cstdio>
#include <iostream>

namespace cantora {

Application::Application(AppConfig const& config, PlatformServices services, PollerStart poller)
    : m_config(config)
    , m_poller_start(poller)
    , m_deep_link(config.deep_link_schemes)
    , m_windows(*services.executor)
    , m_overlay(m_context)
    , m_router(config, m_commands, m_facilities, *services.executor)
    , m_end(services.web_engine, m_windows, std::move(services.request_exit), std::move(services.request_restart))
    , m_main_close(std::cerr, [this] { m_end.exit(0); })
    , m_storage_space(services.disk_space, std::cerr)
{
    static_cast<PlatformServices&>(m_context) = std::move(services);
    // Every exit request saves the documents' local storage before the loop ends.
    m_context.request_exit = nullptr;
    m_context.request_restart = nullptr;
    if (m_end.can_exit())
        m_context.request_exit = [this](int status) { m_end.exit(status); };
    if (m_end.can_restart())
        m_context.request_restart = [this] { m_end.restart(); };
    m_context.config = &m_config;
    m_context.deep_link = &m_deep_link;
    m_context.events = &m_windows;
    m_context.windows = &m_windows;
    register_facilities(m_facilities, m_context);
    commands::register_commands(m_commands, m_context, m_demo, m_overlay);
    register_storage_check(m_commands, m_storage_space);
}

std::expected<void, std::string> Application::on_start(std::vector<std::string> const& args)
{
    // Started by the desktop at sign-in: straight to the tray, following the player from there.
    bool at_sign_in = std::ranges::find(args, std::string(platform::kAutostartArgument)) != args.end();
    if (!m_started) {
        m_started = true;
        m_deep_link.accept_args(args);
        open_windows(at_sign_in ? MainWindow::InBackground : MainWindow::Shown);
        return run_setup_step();
    }
    // A second start: its arguments may carry a deep link; then the main window comes forward.
    if (auto link = m_deep_link.accept_args(args); link && m_context.events)
        m_context.events->emit_all(std::string(shared::ipc::deep_link_event), Json::array({ *link }));
    if (!at_sign_in)
        show_main_window(m_windows);
    return {};
}

// Every window of the table, in its order; each starts loading its document at once. A window the engine
// cannot build is left out (the rest still work), with one line on standard error.
void Application::open_windows(MainWindow main)
{
    if (!m_context.web_engine)
        return;
    for (auto const& config : m_config.windows) {
        auto window = m_context.web_engine->create_window(config, *this);
        if (!window) {
            std::fprintf(stderr, "window `%s` unavailable: %s\n", config.label.c_str(), window.error().c_str());
            continue;
        }
        auto& added = m_windows.add(std::move(*window));
        if (config.visible && main == MainWindow::InBackground) {
            // Without a tray icon to bring it back, a hidden window would be out of reach: minimised instead.
            if (!m_context.tray || !m_context.tray->has_host())
                (void)added.show_minimized();
        } else if (config.visible) {
            (void)added.show();
            if (config.focus)
                (void)added.set_focus();
        }
    }
}

void Application::on_message(std::string const& label, std::string_view message, ReplyFn reply)
{
    m_router.handle_message(label, message, std::move(reply));
}

void Application::on_close_request(std::string const& label)
{
    // The overlay's close hides it through the overlay control, which publishes the new status; the main
    // window hides, or quits the program where no tray icon could bring it back.
    if (label == overlay::overlay_label) {
        m_overlay.set_visible(false);
        return;
    }
    if (auto* window = m_windows.find(label))
        m_main_close.request(*window, m_context.tray);
}

void Application::on_map_changed(std::string const& label)
{
    if (label == overlay::overlay_label)
        m_overlay.window_changed();
}

void Application::on_moved(std::string const& label, platform::PhysicalPoint position)
{
    if (m_context.events)
        m_context.events->emit_to(
            label, std::string(shared::ipc::moved_event), Json { { "x", position.x }, { "y", position.y } });
}

// The windows stay as they are (the overlay keeps its visibility and lock); only the documents reload.
void Application::on_web_process_ended(std::string const&)
{
    switch (m_web_process.on_terminated(WebProcessPolicy::Clock::now())) {
    case WebProcessAction::AlreadyDone:
        return;
    case WebProcessAction::Reload:
        std::fprintf(stderr, "reloading both windows\n");
        m_context.executor->post_to_main([this] { m_windows.reload_all(); });
        return;
    case WebProcessAction::Ask:
        if (!m_context.web_engine)
            return;
        m_context.web_engine->ask_after_repeated_web_process_end(m_windows.find("main"), [this](bool retry) {
            if (!retry) {
                if (m_context.request_exit)
                    m_context.request_exit(1);
                return;
            }
            m_web_process.on_retry(WebProcessPolicy::Clock::now());
            m_windows.reload_all();
        });
        return;
    }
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
        return now_playing::take_reading(*m_context.media_sessions, m_demo,
            now_playing::blocking_pool_of(m_context.executor), now_playing::followed(m_context));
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
    actions.show_main_window = [this] { show_main_window(m_windows); };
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
    // A disk already full at start is told on standard error; the document asks for itself.
    m_storage_space.check();

    if (m_poller_start == PollerStart::Thread) {
        // Players' own signals cut the wait short; the timed readings stay the fallback.
        if (m_context.media_sessions)
            m_context.media_sessions->watch_changes(
                [this](platform::SessionChange change) { now_playing::wake_for(m_context.wake, change); });
        if (auto poller = now_playing::start_poller(poller_parts()); !poller)
            return std::unexpected("failed to spawn thread: " + poller.error());
    }

    register_lock_shortcut();

    // An install the host did not live to finish left scratch folders beside the installation.
    if (net::update_owner(m_context.facts.installation, m_context.installer) == net::UpdateOwner::Itself)
        m_context.executor->spawn_io([installer = m_context.installer] { installer->remove_leftovers(); });
    return {};
}

} // namespace cantora
