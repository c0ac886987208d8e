#pragma once
// What the subsystems of the host share. Owned by the Application, which lives for the whole event loop.
// Members are used from the threads their own comments name.
#include "base/json.h"
#include "base/platform_services.h"
#include "base/poll_wake.h"
#include <atomic>
#include <functional>
#include <optional>
#include <set>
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

// Looks windows up by label. Event-loop thread.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    virtual platform::WebWindow* find(std::string const& label) = 0;
};

// Whether every media player is followed or only Spotify and Apple Music; set by players_follow.
struct FollowPlayers {
    std::atomic<bool> all { false };
};

// The platform's services plus what the Application adds: the configuration, the deep-link state, the
// windows and the event delivery into them, and the poller's wake flag.
struct HostContext : PlatformServices {
    AppConfig const* config { nullptr };  // read-only, any thread
    DeepLinkState* deep_link { nullptr }; // event-loop thread
    EventSink* events { nullptr };        // any thread
    WindowRegistry* windows { nullptr };  // event-loop thread
    PollWake wake;
    FollowPlayers follow;
    // Labels of the windows their document moved (window.set_position); event-loop thread.
    std::set<std::string, std::less<>> placed_by_document;
};

} // namespace cantora
