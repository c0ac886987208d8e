#pragma once
// What the subsystems of the host share. Owned by the Application, which lives for the whole event loop.
// Members are used from the threads their own comments name.
#include "base/json.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/device_identity.h"
#include "platform/global_shortcut.h"
#include "platform/installer.h"
#include "platform/media_sessions.h"
#include "platform/opener.h"
#include "platform/tray.h"
#include "platform/web_window.h"
#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace cantora {

struct AppConfig;
class DeepLinkState;

// Sends host events to the documents. Any thread: implementations hop to the event-loop thread.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit_all(std::string const& name, Json const& payload) = 0;
    virtual void emit_to(std::string const& label, std::string const& name, Json const& payload) = 0;
};

// Runs work on the event-loop thread (post) or on a pool for blocking jobs. Media-session work
// (spawn_blocking) has a pool of its own; network and keyring calls (spawn_io), which may wait on a
// server or on the person at an unlock prompt, have another, so they never take the transport's
// threads. Any thread.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void post_to_main(std::function<void()> job) = 0;
    virtual void spawn_blocking(std::function<void()> job) = 0;
    virtual void spawn_io(std::function<void()> job) = 0;
};

// Looks windows up by label. Event-loop thread.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    virtual platform::WebWindow* find(std::string const& label) = 0;
};

// Set by demo_set and every completed player_command; the poller takes it with exchange.
struct PollWake {
    std::atomic<bool> flag { false };
    void request() { flag.store(true, std::memory_order_release); }
    bool take() { return flag.exchange(false, std::memory_order_acq_rel); }
};

struct HostContext {
    AppConfig const* config { nullptr };  // read-only, any thread
    DeepLinkState* deep_link { nullptr }; // event-loop thread
    EventSink* events { nullptr };
    Executor* executor { nullptr };
    WindowRegistry* windows { nullptr };
    platform::Monitors* monitors { nullptr };
    platform::MediaSessions* media_sessions { nullptr };
    platform::CredentialStore* credentials { nullptr };
    platform::Tray* tray { nullptr };
    platform::GlobalShortcut* shortcut { nullptr };
    platform::Opener* opener { nullptr };
    platform::SchemeRegistrar* schemes { nullptr };
    platform::Clock* clock { nullptr };
    platform::DeviceIdentity* device { nullptr };
    platform::Installer* installer { nullptr }; // worker threads
    PollWake wake;
    // Ends the event loop with this exit status (the tray's quit item). Event-loop thread.
    std::function<void(int status)> request_exit;
    // Ends the event loop and starts the installed program again. Event-loop thread.
    std::function<void()> request_restart;
};

} // namespace cantora
