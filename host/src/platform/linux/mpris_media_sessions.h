#pragma once
// Media sessions on Linux: every bus name org.mpris.MediaPlayer2.* on the session bus is a session, the
// player that most recently started playing first, then by name. Players are followed by their signals
// (see mpris_signals.h) and read with one GetAll each. Any thread: the private bus connection is
// thread-safe, and it is opened again when the bus went away.
#include "platform/linux/glib_handles.h"
#include "platform/linux/mpris_players.h"
#include "platform/media_sessions.h"
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace cantora::platform::linux_backend {

class MprisSignalTarget;

class MprisMediaSessions final : public MediaSessions {
public:
    // The user's session bus, connected on first use.
    MprisMediaSessions();
    // A bus at the given D-Bus address (tests run a bus of their own), and how long a player that did not
    // answer is skipped.
    explicit MprisMediaSessions(
        std::string bus_address, std::chrono::milliseconds unresponsive_for = kMprisUnresponsiveFor);
    ~MprisMediaSessions() override;
    MprisMediaSessions(MprisMediaSessions const&) = delete;
    MprisMediaSessions& operator=(MprisMediaSessions const&) = delete;

    std::expected<std::unique_ptr<MediaSessionCursor>, std::string> sessions() override;
    Ticks now_ticks() override;
    void watch_changes(std::function<void(SessionChange)> changed) override;

private:
    // A new reference to an open connection (with the signal filter installed).
    std::expected<ObjectPtr<GDBusConnection>, std::string> connection();
    void drop_connection(); // m_mutex held

    std::optional<std::string> m_bus_address;
    std::shared_ptr<MprisPlayers> m_players;
    std::shared_ptr<MprisSignalTarget> m_signals;
    std::mutex m_mutex;
    ObjectPtr<GDBusConnection> m_connection;
    unsigned m_filter_id { 0 };
};

} // namespace cantora::platform::linux_backend
