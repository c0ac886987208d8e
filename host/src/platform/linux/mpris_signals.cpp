/*
 * Reads raw D-Bus messages on one connection and turns the signals of MPRIS players into updates
 * of MprisPlayers, each followed by a call of the change handler. watch_mpris_signals installs the
 * filter before it asks the bus for the signals, so none that the rules bring in can arrive
 * unseen. The filter holds its own shared pointer to the target, which keeps the target alive
 * until GDBus drops the filter.
 */
#include "platform/linux/mpris_signals.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/mpris_metadata.h"
#include <cstdio>
#include <gio/gio.h>
#include <string_view>

namespace cantora::platform::linux_backend {

namespace {

constexpr char const* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr char const* kBusName = "org.freedesktop.DBus";

// These are three rules, not five: neighbouring literals without a comma join into one string.
// arg0namespace matches the given name and those that continue it after a dot.
constexpr char const* kMatchRules[] = {
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "path='/org/mpris/MediaPlayer2',arg0='org.mpris.MediaPlayer2.Player'",
    "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked',path='/org/mpris/MediaPlayer2'",
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0namespace='org.mpris.MediaPlayer2'",
};

// Connection timeout for the bus daemon itself, which never hangs like a player can.
constexpr int kBusTimeoutMs = 1000;

// Header fields of a message may be null, which equals nothing here.
bool is(char const* text, std::string_view expected)
{
    return text && std::string_view(text) == expected;
}

// PlaybackStatus from a PropertiesChanged body, when it is there.
std::optional<bool> playing_in(GVariant* body)
{
    // Child 1 is the dictionary of changed values. A status that is missing or not a string gives
    // nothing, so the remembered one is left alone; "Paused" and "Stopped" both give false.
    VariantPtr changed = VariantPtr::adopt(g_variant_get_child_value(body, 1));
    VariantPtr status
        = VariantPtr::adopt(g_variant_lookup_value(changed.get(), "PlaybackStatus", G_VARIANT_TYPE_STRING));
    if (!status)
        return std::nullopt;
    return std::string_view(g_variant_get_string(status.get(), nullptr)) == "Playing";
}

// Runs on GDBus's worker thread for every incoming message; it only looks.
GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data)
{
    // A filter sees all traffic of the connection, replies and outgoing messages too, so the
    // checks below repeat what the match rules ask for. Returning the message lets GDBus handle it
    // as usual; null would drop it.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL)
        return message;
    auto& target = **static_cast<std::shared_ptr<MprisSignalTarget>*>(data);
    char const* interface = g_dbus_message_get_interface(message);
    char const* member = g_dbus_message_get_member(message);
    char const* sender = g_dbus_message_get_sender(message);
    GVariant* body = g_dbus_message_get_body(message);
    if (!body || !sender)
        return message;

    if (is(interface, kBusName) && is(member, "NameOwnerChanged") && is(sender, kBusName)) {
        if (!g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)")))
            return message;
        char const* name = nullptr;
        char const* old_owner = nullptr;
        char const* new_owner = nullptr;
        // The & forms borrow from `body`: the strings must not be freed and last only as long as
        // the message.
        g_variant_get(body, "(&s&s&s)", &name, &old_owner, &new_owner);
        if (!std::string_view(name).starts_with(kMprisBusPrefix))
            return message;
        // The memory is updated before the handler runs, so a reading it starts already finds the
        // old facts gone. new_owner is empty when the name has left the bus.
        target.players().owner_changed(name, new_owner);
        target.notify_changed(SessionChange::SessionList);
    } else if (is(interface, "org.freedesktop.DBus.Properties") && is(member, "PropertiesChanged")) {
        if (!g_variant_is_of_type(body, G_VARIANT_TYPE("(sa{sv}as)")))
            return message;
        char const* changed_interface = nullptr;
        g_variant_get_child(body, 0, "&s", &changed_interface);
        if (!is(changed_interface, kPlayerInterface))
            return message;
        // `sender` is a unique name such as :1.42, not the org.mpris one, so the player is found
        // by its remembered owner.
        target.players().heard_from(sender, playing_in(body));
        target.notify_changed(SessionChange::Playback);
    } else if (is(interface, kPlayerInterface) && is(member, "Seeked")) {
        target.players().heard_from(sender, std::nullopt);
        target.notify_changed(SessionChange::Playback);
    }
    return message;
}

} // namespace

MprisSignalTarget::MprisSignalTarget(std::shared_ptr<MprisPlayers> players)
    : m_players(std::move(players))
{
}

void MprisSignalTarget::set_changed(std::function<void(SessionChange)> changed)
{
    std::lock_guard lock(m_mutex);
    m_changed = std::move(changed);
}

// The handler runs with m_mutex held, so it must not call set_changed or notify_changed itself. In
// return, once set_changed has returned, the previous handler is no longer running.
void MprisSignalTarget::notify_changed(SessionChange change)
{
    std::lock_guard lock(m_mutex);
    if (m_changed)
        m_changed(change);
}

unsigned watch_mpris_signals(GDBusConnection* connection, std::shared_ptr<MprisSignalTarget> target)
{
    auto* held = new std::shared_ptr<MprisSignalTarget>(std::move(target));
    unsigned id = g_dbus_connection_add_filter(connection, on_message, held,
        [](gpointer data) { delete static_cast<std::shared_ptr<MprisSignalTarget>*>(data); });
    for (auto const* rule : kMatchRules) {
        ErrorPtr error;
        VariantPtr reply = VariantPtr::adopt(
            g_dbus_connection_call_sync(connection, kBusName, "/org/freedesktop/DBus", kBusName, "AddMatch",
                g_variant_new("(s)", rule), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, error.out()));
        if (!reply)
            std::fprintf(stderr, "media sessions: the bus refused a signal match (%s); readings still follow players\n",
                error.message().c_str());
    }
    return id;
}

void unwatch_mpris_signals(GDBusConnection* connection, unsigned filter_id)
{
    // An id of 0 means no filter was installed.
    if (filter_id)
        g_dbus_connection_remove_filter(connection, filter_id);
}

} // namespace cantora::platform::linux_backend
