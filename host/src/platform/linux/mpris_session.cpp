#include "platform/linux/mpris_session.h"
#include "platform/linux/mpris_metadata.h"
#include <gio/gio.h>
#include <algorithm>
#include <ctime>

namespace cantora::platform::linux_backend {

namespace {

constexpr char const* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr char const* kRootInterface = "org.mpris.MediaPlayer2";
constexpr char const* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr char const* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// Seconds from 1601-01-01 to 1970-01-01.
constexpr Ticks kUnixEpochIn1601Seconds = 11'644'473'600;

bool player_is_gone(GError const* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

std::string message_of(GError* error)
{
    if (g_dbus_error_is_remote_error(error))
        g_dbus_error_strip_remote_error(error);
    return error->message ? error->message : "D-Bus call failed";
}

} // namespace

Ticks wall_clock_ticks_1601()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (Ticks(ts.tv_sec) + kUnixEpochIn1601Seconds) * 10'000'000 + Ticks(ts.tv_nsec / 100);
}

MprisSession::MprisSession(GDBusConnection* connection, std::string bus_name)
    : m_connection(G_DBUS_CONNECTION(g_object_ref(connection)))
    , m_bus_name(std::move(bus_name))
{
}

MprisSession::~MprisSession()
{
    g_object_unref(m_connection);
}

MprisSession::CallResult MprisSession::call(char const* interface, char const* method, GVariant* parameters,
    char const* reply_type, std::chrono::milliseconds timeout)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_unresponsive) {
            if (parameters)
                g_variant_unref(g_variant_ref_sink(parameters));
            return { CallEnd::Failed, nullptr, "the player did not answer in time" };
        }
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_connection, m_bus_name.c_str(), kObjectPath, interface, method,
        parameters, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        int(timeout.count()), nullptr, &error);
    if (reply)
        return { CallEnd::Answered, reply, {} };
    CallResult result { player_is_gone(error) ? CallEnd::PlayerGone : CallEnd::Failed, nullptr, message_of(error) };
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        std::lock_guard lock(m_mutex);
        m_unresponsive = true;
    }
    g_error_free(error);
    return result;
}

std::expected<std::string, std::string> MprisSession::source_app_user_model_id()
{
    std::string desktop_entry;
    auto result = call(kPropertiesInterface, "Get", g_variant_new("(ss)", kRootInterface, "DesktopEntry"), "(v)",
        kMprisReadTimeout);
    if (result.end == CallEnd::Answered) {
        GVariant* value = nullptr;
        g_variant_get(result.reply, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            desktop_entry = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        g_variant_unref(result.reply);
    }
    // The bus name alone still names the player when the desktop entry cannot be read.
    return mpris_app_id(m_bus_name, desktop_entry);
}

std::expected<std::shared_ptr<MprisPlayerProperties>, MprisSession::CallFailure> MprisSession::player_properties()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_properties)
            return m_properties;
    }
    auto result = call(kPropertiesInterface, "GetAll", g_variant_new("(s)", kPlayerInterface), "(a{sv})",
        kMprisReadTimeout);
    if (result.end != CallEnd::Answered)
        return std::unexpected(CallFailure { result.end, result.message });
    GVariant* all = g_variant_get_child_value(result.reply, 0);
    auto properties = std::make_shared<MprisPlayerProperties>(all);
    g_variant_unref(all);
    g_variant_unref(result.reply);
    std::lock_guard lock(m_mutex);
    if (!m_properties)
        m_properties = std::move(properties);
    return m_properties;
}

std::expected<std::shared_ptr<MprisPlayerProperties>, std::string> MprisSession::readable_properties()
{
    auto properties = player_properties();
    if (!properties)
        return std::unexpected(properties.error().message);
    return *properties;
}

std::expected<MediaProperties, std::string> MprisSession::media_properties()
{
    auto properties = readable_properties();
    if (!properties)
        return std::unexpected(properties.error());
    auto metadata = (*properties)->metadata();
    if (!metadata)
        return std::unexpected(metadata.error());
    return metadata->properties;
}

std::expected<PlaybackStatus, std::string> MprisSession::playback_status()
{
    auto properties = readable_properties();
    if (!properties)
        return std::unexpected(properties.error());
    return (*properties)->status();
}

std::expected<std::int64_t, std::string> MprisSession::read_position_us(Ticks& read_at)
{
    Ticks before = wall_clock_ticks_1601();
    auto result = call(kPropertiesInterface, "Get", g_variant_new("(ss)", kPlayerInterface, "Position"), "(v)",
        kMprisReadTimeout);
    Ticks after = wall_clock_ticks_1601();
    if (result.end != CallEnd::Answered)
        return std::unexpected(result.message);
    GVariant* value = nullptr;
    g_variant_get(result.reply, "(v)", &value);
    auto us = variant_as_int64(value);
    g_variant_unref(value);
    g_variant_unref(result.reply);
    if (!us)
        return std::unexpected(std::string("player position is not a number"));
    // The player sampled its position somewhere between our request and its answer.
    read_at = before + (after - before) / 2;
    return *us;
}

std::expected<Timeline, std::string> MprisSession::timeline()
{
    auto properties = readable_properties();
    if (!properties)
        return std::unexpected(properties.error());
    auto metadata = (*properties)->metadata();
    if (!metadata)
        return std::unexpected(metadata.error());

    Timeline timeline;
    timeline.start_time = 0;
    timeline.end_time = metadata->length;
    Ticks read_at = 0;
    auto position = read_position_us(read_at);
    if (position) {
        timeline.position = ticks_from_us(*position);
        timeline.last_updated_time = read_at;
    } else {
        bool unresponsive = false;
        {
            std::lock_guard lock(m_mutex);
            unresponsive = m_unresponsive;
        }
        if (unresponsive)
            return std::unexpected(position.error());
        // Players without a readable Position still have a track worth showing; it just does not advance.
        timeline.position = ticks_from_us((*properties)->position_us().value_or(0));
        timeline.last_updated_time = 0;
    }
    return timeline;
}

std::expected<bool, std::string> MprisSession::capable(
    std::shared_ptr<MprisPlayerProperties>& properties, std::initializer_list<char const*> capabilities)
{
    auto fetched = player_properties();
    if (!fetched) {
        if (fetched.error().end == CallEnd::PlayerGone)
            return false;
        return std::unexpected(fetched.error().message);
    }
    properties = *fetched;
    for (auto const* capability : capabilities) {
        if (!properties->can(capability))
            return false;
    }
    return true;
}

std::expected<bool, std::string> MprisSession::transport(char const* method, GVariant* parameters)
{
    auto result = call(kPlayerInterface, method, parameters, nullptr, kMprisTransportTimeout);
    if (result.end == CallEnd::PlayerGone)
        return false;
    if (result.end == CallEnd::Failed)
        return std::unexpected(result.message);
    g_variant_unref(result.reply);
    return true;
}

std::expected<bool, std::string> MprisSession::toggle_play_pause()
{
    std::shared_ptr<MprisPlayerProperties> properties;
    auto controllable = capable(properties, { "CanControl" });
    if (!controllable || !*controllable)
        return controllable;
    auto status = properties->status();
    bool playing = status && *status == PlaybackStatus::Playing;
    if (!properties->can(playing ? "CanPause" : "CanPlay"))
        return false;
    return transport("PlayPause", nullptr);
}

std::expected<bool, std::string> MprisSession::skip(char const* capability, char const* method)
{
    std::shared_ptr<MprisPlayerProperties> properties;
    auto controllable = capable(properties, { "CanControl", capability });
    if (!controllable || !*controllable)
        return controllable;
    return transport(method, nullptr);
}

std::expected<bool, std::string> MprisSession::skip_next()
{
    return skip("CanGoNext", "Next");
}

std::expected<bool, std::string> MprisSession::skip_previous()
{
    return skip("CanGoPrevious", "Previous");
}

std::expected<bool, std::string> MprisSession::change_playback_position(Ticks position)
{
    std::shared_ptr<MprisPlayerProperties> properties;
    auto controllable = capable(properties, { "CanControl", "CanSeek" });
    if (!controllable || !*controllable)
        return controllable;
    auto metadata = properties->metadata();
    if (!metadata)
        return std::unexpected(metadata.error());
    std::int64_t target_us = std::max<Ticks>(position, 0) / 10;
    if (metadata->track_id)
        return transport("SetPosition", g_variant_new("(ox)", metadata->track_id->c_str(), target_us));
    // Without a usable track id SetPosition would be ignored; a relative Seek gets there too.
    Ticks read_at = 0;
    auto current = read_position_us(read_at);
    std::int64_t offset = target_us;
    if (current && __builtin_sub_overflow(target_us, *current, &offset))
        offset = target_us;
    return transport("Seek", g_variant_new("(x)", offset));
}

} // namespace cantora::platform::linux_backend
