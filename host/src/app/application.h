#pragma once
// The running host: every subsystem as a member, the windows and the policy around them. A platform backend
// builds the platform services, hands them over and forwards start events here; its windows report here.
// Event-loop thread.
#include "app/deep_link.h"
#include "app/ipc_router.h"
#include "app/main_close.h"
#include "app/program_end.h"
#include "app/storage_space.h"
#include "app/web_process_policy.h"
#include "app/window_set.h"
#include "base/config.h"
#include "base/facility_table.h"
#include "base/host_context.h"
#include "commands/command_table.h"
#include "now_playing/demo_clock.h"
#include "now_playing/poller.h"
#include "overlay/overlay_control.h"
#include "platform/geometry.h"
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace cantora {

enum class PollerStart {
    Thread, // the endless poller thread, as in the product
    Manual, // tests turn it with poll_once()
};

class Application final : public platform::WebWindowEvents {
public:
    Application(AppConfig const& config, PlatformServices services, PollerStart poller = PollerStart::Thread);
    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    // A start of the program with its arguments. The first creates the windows of the window table and
    // runs the setup step, whose failure it answers; a later one hands over its deep link and brings the main
    // window forward.
    std::expected<void, std::string> on_start(std::vector<std::string> const& args);
    bool started() const { return m_started; }

    // Window policy.
    void on_message(std::string const& label, std::string_view message, ReplyFn reply) override;
    void on_close_request(std::string const& label) override;
    void on_moved(std::string const& label, platform::PhysicalPoint position) override;
    // The overlay's status follows what the server shows.
    void on_map_changed(std::string const& label) override;
    void on_external_link(std::string const& url) override;
    // The documents reload, unless their web process keeps ending: then the user chooses.
    void on_web_process_ended(std::string const& label) override;

    // One turn of the now-playing poller (read, stamp, emit, wait).
    now_playing::WaitEnd poll_once();

    AppConfig const& config() const { return m_config; }
    HostContext& context() { return m_context; }
    DeepLinkState& deep_link() { return m_deep_link; }
    now_playing::DemoClock& demo_clock() { return m_demo; }
    overlay::OverlayControl& overlay() { return m_overlay; }
    commands::CommandTable const& commands() const { return m_commands; }
    FacilityTable const& facilities() const { return m_facilities; }
    IpcRouter const& router() const { return m_router; }
    WindowSet& windows() { return m_windows; }

private:
    // Whether the windows the table shows at start come up (a normal start) or stay in the background (a
    // start at sign-in).
    enum class MainWindow { Shown, InBackground };
    void open_windows(MainWindow main);
    std::expected<void, std::string> run_setup_step();
    std::expected<void, std::string> create_tray();
    void register_lock_shortcut();
    now_playing::PollerParts poller_parts();

    AppConfig const& m_config;
    PollerStart m_poller_start;
    bool m_started { false };
    DeepLinkState m_deep_link;
    HostContext m_context;
    WindowSet m_windows;
    WebProcessPolicy m_web_process;
    now_playing::DemoClock m_demo;
    overlay::OverlayControl m_overlay;
    commands::CommandTable m_commands;
    FacilityTable m_facilities;
    IpcRouter m_router;
    // Built from the platform's exit and restart, which the context's then go through.
    ProgramEnd m_end;
    MainWindowClose m_main_close;
    StorageSpace m_storage_space;
};

} // namespace cantora
