/*
 * Lists the media players on the session bus as sessions, over one private connection that also
 * carries a signal filter. A listing takes a reference to the connection under the mutex, opening
 * it if needed, then asks the bus for its names outside the lock. It brings the shared player
 * table in line with those names and hands them, ordered, to a cursor. The cursors, their sessions
 * and the signal target share that table, so it can outlive this object.
 */
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/mpris_metadata.h"
#include "platform/linux/mpris_players.h"
#include "platform/linux/mpris_session.h"
#include "platform/linux/mpris_signals.h"
#include <gio/gio.h>
#include <vector>

namespace cantora::platform::linux_backend {

namespace {

// The bus daemon itself answers ListNames and GetNameOwner; it never hangs like a player can.
constexpr int kBusTimeoutMs = 1000;

// Walks the names one listing found. Owned by the thread that asked for the listing.
class MprisCursor final : public MediaSessionCursor {
public:
    // The names are a snapshot: a player that comes or goes later does not change the walk. The
    // cursor's own reference keeps the connection object alive when the owner drops its one.
    MprisCursor(
        ObjectPtr<GDBusConnection> connection, std::shared_ptr<MprisPlayers> players, std::vector<std::string> names)
        : m_connection(std::move(connection))
        , m_players(std::move(players))
        , m_names(std::move(names))
    {
    }

    std::expected<bool, std::string> has_current() override { return m_index < m_names.size(); }
    std::expected<std::shared_ptr<MediaSession>, std::string> current() override
    {
        if (m_index >= m_names.size())
            return std::unexpected(std::string("no current session"));
        return std::make_shared<MprisSession>(m_connection.get(), m_names[m_index], m_players);
    }
    std::expected<void, std::string> move_next() override
    {
        // Moving past the end is no error here: with two names the index may reach 2 or more,
        // where has_current() is false and current() fails.
        ++m_index;
        return {};
    }

private:
    ObjectPtr<GDBusConnection> m_connection;
    std::shared_ptr<MprisPlayers> m_players;
    std::vector<std::string> m_names;
    std::size_t m_index { 0 };
};

std::string message_or(ErrorPtr const& error, char const* fallback)
{
    auto message = error.message();
    return message.empty() ? fallback : message;
}

VariantPtr call_bus(
    GDBusConnection* bus, char const* method, GVariant* parameters, char const* reply_type, ErrorPtr& error)
{
    // A reply of another type than `reply_type` comes back as null with the error set, so callers
    // unpack a reply without checking its type.
    return VariantPtr::adopt(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
        nullptr, error.out()));
}

// Owners of names first seen: afterwards NameOwnerChanged keeps them.
void learn_owners(GDBusConnection* bus, MprisPlayers& players, std::vector<std::string> const& names)
{
    for (auto const& name : players.without_owner(names)) {
        ErrorPtr error;
        auto reply = call_bus(bus, "GetNameOwner", g_variant_new("(s)", name.c_str()), "(s)", error);
        // A player may leave the bus between ListNames and this call; its name is passed over and
        // the remaining ones are still asked.
        if (!reply)
            continue;
        char const* owner = nullptr;
        g_variant_get(reply.get(), "(&s)", &owner);
        // `owner` points into `reply`, so it is handed on while the reply is still held.
        players.learned_owner(name, owner);
    }
}

} // namespace

MprisMediaSessions::MprisMediaSessions()
    : m_players(std::make_shared<MprisPlayers>())
    , m_signals(std::make_shared<MprisSignalTarget>(m_players))
{
}

MprisMediaSessions::MprisMediaSessions(std::string bus_address, std::chrono::milliseconds unresponsive_for)
    : m_bus_address(std::move(bus_address))
    , m_players(std::make_shared<MprisPlayers>(unresponsive_for))
    , m_signals(std::make_shared<MprisSignalTarget>(m_players))
{
}

MprisMediaSessions::~MprisMediaSessions()
{
    std::lock_guard lock(m_mutex);
    // The target is shared and may outlive this object, so the callback is taken away first,
    // before the filter is removed.
    m_signals->set_changed({});
    drop_connection();
}

void MprisMediaSessions::drop_connection()
{
    if (!m_connection)
        return;
    // The filter id belongs to this connection, so the filter is removed before the reference is
    // given up.
    unwatch_mpris_signals(m_connection.get(), m_filter_id);
    m_filter_id = 0;
    m_connection.reset();
}

std::expected<ObjectPtr<GDBusConnection>, std::string> MprisMediaSessions::connection()
{
    std::lock_guard lock(m_mutex);
    // A closed connection cannot be opened again, so it is dropped here and replaced below within
    // the same call.
    if (m_connection && g_dbus_connection_is_closed(m_connection.get()))
        drop_connection();
    if (!m_connection) {
        ErrorPtr error;
        std::string address;
        if (m_bus_address) {
            address = *m_bus_address;
        } else {
            OwnedString found(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
            if (!found)
                return std::unexpected("no session bus: " + message_or(error, "D-Bus failure"));
            address = found.str();
        }
        // A private connection: closing it never ends the process, unlike the shared one.
        ObjectPtr<GDBusConnection> opened(g_dbus_connection_new_for_address_sync(address.c_str(),
            GDBusConnectionFlags(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, error.out()));
        // m_connection is still null at this point, so the next call starts again from the
        // address.
        if (!opened)
            return std::unexpected("cannot connect to the session bus: " + message_or(error, "D-Bus failure"));
        g_dbus_connection_set_exit_on_close(opened.get(), FALSE);
        // Owners and marks were of the old connection's bus.
        m_players->clear();
        // The filter goes in after the table is cleared; the other way round, the clearing could
        // wipe out what a first signal had just recorded.
        m_filter_id = watch_mpris_signals(opened.get(), m_signals);
        m_connection = std::move(opened);
    }
    // The caller gets its own reference because it works without the mutex, while another thread
    // may drop the member.
    return ref_object(m_connection.get());
}

std::expected<std::unique_ptr<MediaSessionCursor>, std::string> MprisMediaSessions::sessions()
{
    auto bus = connection();
    if (!bus)
        return std::unexpected(bus.error());
    ErrorPtr error;
    auto reply = call_bus(bus->get(), "ListNames", nullptr, "(as)", error);
    if (!reply)
        return std::unexpected(message_or(error, "D-Bus failure"));
    std::vector<std::string> names;
    VariantIterPtr iter;
    {
        GVariantIter* raw = nullptr;
        g_variant_get(reply.get(), "(as)", &raw);
        iter.reset(raw);
    }
    gchar const* name = nullptr;
    while (g_variant_iter_next(iter.get(), "&s", &name)) {
        if (std::string_view(name).starts_with(kMprisBusPrefix))
            names.emplace_back(name);
    }
    // Names that left are removed before owners are asked for, so the table follows this listing
    // and the bus is asked just about names without an owner.
    m_players->keep_only(names);
    learn_owners(bus->get(), *m_players, names);
    return std::make_unique<MprisCursor>(std::move(*bus), m_players, m_players->ordered(std::move(names)));
}

Ticks MprisMediaSessions::now_ticks()
{
    return wall_clock_ticks_1601();
}

void MprisMediaSessions::watch_changes(std::function<void(SessionChange)> changed)
{
    // The callback is set before connecting, so a signal that arrives right after the filter is
    // installed already finds it.
    m_signals->set_changed(std::move(changed));
    // Connecting installs the signal filter; a bus that is not there yet is tried again by the next listing.
    (void)connection();
}

} // namespace cantora::platform::linux_backend
