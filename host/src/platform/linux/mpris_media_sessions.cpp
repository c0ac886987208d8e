#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/mpris_metadata.h"
#include "platform/linux/mpris_session.h"
#include <gio/gio.h>
#include <vector>

namespace cantora::platform::linux_backend {

namespace {

// The bus daemon itself answers ListNames; it never hangs like a player can.
constexpr int kListTimeoutMs = 1000;

// Walks the names one listing found. Owned by the thread that asked for the listing.
class MprisCursor final : public MediaSessionCursor {
public:
    MprisCursor(GDBusConnection* connection, std::vector<std::string> names) // adopts the reference
        : m_connection(connection)
        , m_names(std::move(names))
    {
    }
    ~MprisCursor() override { g_object_unref(m_connection); }

    std::expected<bool, std::string> has_current() override { return m_index < m_names.size(); }
    std::expected<std::shared_ptr<MediaSession>, std::string> current() override
    {
        if (m_index >= m_names.size())
            return std::unexpected(std::string("no current session"));
        return std::make_shared<MprisSession>(m_connection, m_names[m_index]);
    }
    std::expected<void, std::string> move_next() override
    {
        ++m_index;
        return {};
    }

private:
    GDBusConnection* m_connection;
    std::vector<std::string> m_names;
    std::size_t m_index { 0 };
};

std::string take_message(GError* error)
{
    std::string message = error && error->message ? error->message : "D-Bus failure";
    if (error)
        g_error_free(error);
    return message;
}

} // namespace

MprisMediaSessions::MprisMediaSessions() = default;

MprisMediaSessions::MprisMediaSessions(std::string bus_address, std::chrono::milliseconds)
    : m_bus_address(std::move(bus_address))
{
}

MprisMediaSessions::~MprisMediaSessions()
{
    if (m_connection)
        g_object_unref(m_connection);
}

std::expected<GDBusConnection*, std::string> MprisMediaSessions::connection()
{
    std::lock_guard lock(m_mutex);
    if (m_connection && g_dbus_connection_is_closed(m_connection)) {
        g_object_unref(m_connection);
        m_connection = nullptr;
    }
    if (!m_connection) {
        GError* error = nullptr;
        std::string address;
        if (m_bus_address) {
            address = *m_bus_address;
        } else {
            gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (!found)
                return std::unexpected("no session bus: " + take_message(error));
            address = found;
            g_free(found);
        }
        // A private connection: closing it never ends the process, unlike the shared one.
        m_connection = g_dbus_connection_new_for_address_sync(address.c_str(),
            GDBusConnectionFlags(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!m_connection)
            return std::unexpected("cannot connect to the session bus: " + take_message(error));
        g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    }
    return G_DBUS_CONNECTION(g_object_ref(m_connection));
}

std::expected<std::unique_ptr<MediaSessionCursor>, std::string> MprisMediaSessions::sessions()
{
    auto bus = connection();
    if (!bus)
        return std::unexpected(bus.error());
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(*bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
        kListTimeoutMs, nullptr, &error);
    if (!reply) {
        g_object_unref(*bus);
        return std::unexpected(take_message(error));
    }
    std::vector<std::string> names;
    GVariantIter* iter = nullptr;
    gchar const* name = nullptr;
    g_variant_get(reply, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &name)) {
        if (std::string_view(name).starts_with(kMprisBusPrefix))
            names.emplace_back(name);
    }
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return std::make_unique<MprisCursor>(*bus, std::move(names));
}

Ticks MprisMediaSessions::now_ticks()
{
    return wall_clock_ticks_1601();
}

} // namespace cantora::platform::linux_backend
