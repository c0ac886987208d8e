#pragma once
// Media sessions on Linux: every bus name org.mpris.MediaPlayer2.* on the session bus is a session, in
// the order the bus lists them. Any thread: the private bus connection is thread-safe, and it is
// opened again when the bus went away.
#include "platform/media_sessions.h"
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace cantora::platform::linux_backend {

class MprisMediaSessions final : public MediaSessions {
public:
    // The user's session bus, connected on first use.
    MprisMediaSessions();
    // A bus at the given D-Bus address (tests run a bus of their own).
    explicit MprisMediaSessions(std::string bus_address, std::chrono::milliseconds unresponsive_for = std::chrono::milliseconds(30'000));
    ~MprisMediaSessions() override;
    MprisMediaSessions(MprisMediaSessions const&) = delete;
    MprisMediaSessions& operator=(MprisMediaSessions const&) = delete;

    std::expected<std::unique_ptr<MediaSessionCursor>, std::string> sessions() override;
    Ticks now_ticks() override;

private:
    // A new reference to an open connection.
    std::expected<GDBusConnection*, std::string> connection();

    std::optional<std::string> m_bus_address;
    std::mutex m_mutex;
    GDBusConnection* m_connection { nullptr };
};

} // namespace cantora::platform::linux_backend
