#pragma once
// Follows MPRIS players by their signals: PropertiesChanged and Seeked from any player, and the bus's
// NameOwnerChanged for org.mpris.MediaPlayer2.* names. A GDBus filter sees them on GDBus's worker thread,
// updates what is remembered of the players and calls the change handler; no main loop is needed.
#include "platform/linux/mpris_players.h"
#include "platform/media_sessions.h"
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace cantora::platform::linux_backend {

// Shared by the backend and the filter. Any thread.
class MprisSignalTarget {
public:
    explicit MprisSignalTarget(std::shared_ptr<MprisPlayers> players);

    MprisPlayers& players() { return *m_players; }
    void set_changed(std::function<void(SessionChange)> changed);
    void notify_changed(SessionChange change);

private:
    std::shared_ptr<MprisPlayers> m_players;
    std::mutex m_mutex;
    std::function<void(SessionChange)> m_changed;
};

// Asks the bus for the signals and installs the filter on `connection`. Returns the filter id (0 when
// even the filter could not be installed); a match rule the bus refuses only costs its signals.
unsigned watch_mpris_signals(GDBusConnection* connection, std::shared_ptr<MprisSignalTarget> target);

// Removes the filter; the target is released once GDBus no longer runs it.
void unwatch_mpris_signals(GDBusConnection* connection, unsigned filter_id);

} // namespace cantora::platform::linux_backend
