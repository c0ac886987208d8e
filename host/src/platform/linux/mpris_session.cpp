/*
 * Presents one MPRIS player as a media session by making blocking D-Bus calls through call(),
 * which sorts each outcome into Answered, PlayerGone or Failed. Metadata, status, timeline and
 * capability checks share one GetAll reply that player_properties() keeps for the object's
 * lifetime, so a new object is needed to see newer state. Commands check their capabilities in
 * that reply before sending anything: false means the player is gone or declines, an error that
 * something failed. m_mutex guards the kept reply, its time and the timeout mark, and is not held
 * across a D-Bus call.
 */
#include "platform/linux/mpris_session.h"
#include "platform/linux/mpris_metadata.h"
#include "platform/linux/mpris_players.h"
#include "platform/media_text.h"
#include <algorithm>
#include <ctime>
#include <gio/gio.h>

namespace cantora::platform::linux_backend {

namespace {

constexpr char const* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr char const* kRootInterface = "org.mpris.MediaPlayer2";
constexpr char const* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr char const* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// Used for calls that are not even sent because an earlier one timed out; the call that timed out
// reports GDBus's own message.
constexpr char const* kNoAnswer = "the player did not answer in time";

// Seconds from 1601-01-01 to 1970-01-01.
constexpr Ticks kUnixEpochIn1601Seconds = 11'644'473'600;

// Errors that mean nobody is there to do what was asked: the name has no owner, the bus reports no
// reply, or the object, interface or method does not exist. Commands turn these into false instead
// of an error. When our own time limit runs out GDBus gives G_IO_ERROR_TIMED_OUT, which is not
// among them and so counts as Failed.
bool player_is_gone(GError const* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

// Removes the "GDBus.Error:" prefix and error name that GDBus puts before a remote message. The
// text is edited in place; domain and code stay, and call() still needs them for its timeout
// check.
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
    // At the Unix epoch this gives 11'644'473'600 * 10'000'000 = 116'444'736'000'000'000.
    // Nanoseconds are cut, not rounded: 1'999 ns adds 19 ticks.
    return (Ticks(ts.tv_sec) + kUnixEpochIn1601Seconds) * 10'000'000 + Ticks(ts.tv_nsec / 100);
}

MprisSession::MprisSession(GDBusConnection* connection, std::string bus_name, std::shared_ptr<MprisPlayers> players)
    : m_connection(ref_object(connection))
    , m_bus_name(std::move(bus_name))
    , m_players(std::move(players))
{
}

MprisSession::~MprisSession() = default;

// True when this object saw a timeout itself, which lasts as long as the object, or while the
// memory shared between readings still marks the player. The lock is released before m_players
// takes its own, so the two mutexes are not held together.
bool MprisSession::unresponsive()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_unresponsive)
            return true;
    }
    return m_players && m_players->unresponsive(m_bus_name);
}

// Makes one blocking call of at most `timeout`. With a `reply_type`, GDBus turns a reply of
// another shape into an error, which is why callers can take children out of an Answered reply
// without checking it; with null any reply is accepted. A timeout of a read or of a command marks
// the player both here and in m_players.
MprisSession::CallResult MprisSession::call(char const* interface, char const* method, GVariant* parameters,
    char const* reply_type, std::chrono::milliseconds timeout)
{
    VariantPtr held(parameters); // sinks a floating value, so it is freed whether or not the call is made
    if (unresponsive())
        return { CallEnd::Failed, {}, kNoAnswer };
    ErrorPtr error;
    // NO_AUTO_START keeps the bus from launching a player that has quit; the call fails instead
    // and is classed as PlayerGone.
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(m_connection.get(), m_bus_name.c_str(), kObjectPath,
        interface, method, held.get(), reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, int(timeout.count()), nullptr, error.out()));
    if (reply)
        return { CallEnd::Answered, std::move(reply), {} };
    CallResult result { player_is_gone(error.get()) ? CallEnd::PlayerGone : CallEnd::Failed, {},
        message_of(error.get()) };
    if (error.matches(G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        {
            std::lock_guard lock(m_mutex);
            m_unresponsive = true;
        }
        // Remembered past this reading: a hung player must not cost every reading its time limit.
        if (m_players)
            m_players->mark_unresponsive(m_bus_name);
    }
    return result;
}

std::optional<std::string> MprisSession::root_string(char const* property)
{
    auto result
        = call(kPropertiesInterface, "Get", g_variant_new("(ss)", kRootInterface, property), "(v)", kMprisReadTimeout);
    if (result.end == CallEnd::Answered) {
        // Two layers come off here: child 0 of the (v) tuple is itself a variant, and its content
        // is the value. A value that is not a string reads as empty.
        VariantPtr value = VariantPtr::adopt(g_variant_get_child_value(result.reply.get(), 0));
        VariantPtr inner = VariantPtr::adopt(g_variant_get_variant(value.get()));
        return g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_STRING)
            ? std::string(cut_text(g_variant_get_string(inner.get(), nullptr)))
            : std::string();
    }
    if (!unresponsive())
        return std::string(); // an error answer: the player has none
    // Timed out, or skipped because of an earlier timeout: callers do not remember this result, so
    // a later reading can ask again.
    return std::nullopt;
}

// An unreadable name gives empty text, not an error. An empty answer is remembered too, so a
// player without an Identity is not asked on each reading.
std::expected<std::string, std::string> MprisSession::player_name()
{
    std::optional<std::string> identity = m_players ? m_players->identity(m_bus_name) : std::nullopt;
    if (!identity) {
        identity = root_string("Identity");
        if (identity && m_players)
            m_players->remember_identity(m_bus_name, *identity);
    }
    return identity.value_or(std::string());
}

bool MprisSession::mirrors_another_player() const
{
    return is_mpris_proxy(m_bus_name);
}

std::expected<std::string, std::string> MprisSession::source_app_user_model_id()
{
    std::optional<std::string> desktop_entry = m_players ? m_players->desktop_entry(m_bus_name) : std::nullopt;
    if (!desktop_entry) {
        desktop_entry = root_string("DesktopEntry");
        // Kept until the name changes owner; a player that did not answer is asked again later.
        if (desktop_entry && m_players)
            m_players->remember_desktop_entry(m_bus_name, *desktop_entry);
    }
    // The bus name alone still names the player when the desktop entry cannot be read.
    return mpris_app_id(m_bus_name, desktop_entry.value_or(std::string()));
}

// The lock is dropped during the call, because call() takes the same mutex and would deadlock. Two
// threads may therefore both fetch; the first to store its reply wins and both return that one. A
// failure is not stored, so the next caller tries again, though after a timeout call() refuses at
// once.
std::expected<std::shared_ptr<MprisPlayerProperties>, MprisSession::CallFailure> MprisSession::player_properties()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_properties)
            return m_properties;
    }
    // The clock is read on both sides of the call so that the position can be dated at the
    // midpoint: a call lasting from tick 1'000 to tick 5'000 is dated 3'000.
    Ticks before = wall_clock_ticks_1601();
    auto result
        = call(kPropertiesInterface, "GetAll", g_variant_new("(s)", kPlayerInterface), "(a{sv})", kMprisReadTimeout);
    Ticks after = wall_clock_ticks_1601();
    if (result.end != CallEnd::Answered)
        return std::unexpected(CallFailure { result.end, result.message });
    VariantPtr all = VariantPtr::adopt(g_variant_get_child_value(result.reply.get(), 0));
    auto properties = std::make_shared<MprisPlayerProperties>(all.get());
    if (m_players) {
        auto status = properties->status();
        // A status that cannot be read is recorded as not playing.
        m_players->saw_status(m_bus_name, status && *status == PlaybackStatus::Playing);
    }
    std::lock_guard lock(m_mutex);
    if (!m_properties) {
        m_properties = std::move(properties);
        // The player sampled its position somewhere between our request and its answer.
        m_properties_read_at = before + (after - before) / 2;
    }
    return m_properties;
}

// Reduces a failure to its message, for readings, which do not treat a player that is gone
// differently from one that failed.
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

// Asks for Position alone and bypasses the kept reply, because a relative seek needs to know where
// the player is now.
std::expected<std::int64_t, std::string> MprisSession::read_position_us()
{
    auto result = call(
        kPropertiesInterface, "Get", g_variant_new("(ss)", kPlayerInterface, "Position"), "(v)", kMprisReadTimeout);
    if (result.end != CallEnd::Answered)
        return std::unexpected(result.message);
    VariantPtr value = VariantPtr::adopt(g_variant_get_child_value(result.reply.get(), 0));
    auto us = variant_as_int64(value.get());
    if (!us)
        return std::unexpected(std::string("player position is not a number"));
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
    // Position comes with the GetAll: no second call per reading.
    if (auto position = (*properties)->position_us()) {
        // The lock is for m_properties_read_at, which player_properties() writes under it.
        // Position and time belong together: the position was true at that moment, not at the time
        // of this call.
        std::lock_guard lock(m_mutex);
        timeline.position = ticks_from_us(*position);
        timeline.last_updated_time = m_properties_read_at;
    } else {
        // Players without a readable Position still have a track worth showing; it just does not advance.
        timeline.position = 0;
        timeline.last_updated_time = 0;
    }
    return timeline;
}

// `properties` is set as soon as the fetch succeeds, even if a capability is then refused, and
// stays null when it fails. Callers use it only after a true result.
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

// True means the player answered the call, not that playback has changed; the content of the reply
// is ignored. `parameters` is consumed even when the call is skipped.
std::expected<bool, std::string> MprisSession::transport(char const* method, GVariant* parameters)
{
    auto result = call(kPlayerInterface, method, parameters, nullptr, kMprisTransportTimeout);
    if (result.end == CallEnd::PlayerGone)
        return false;
    if (result.end == CallEnd::Failed)
        return std::unexpected(result.message);
    return true;
}

std::expected<bool, std::string> MprisSession::toggle_play_pause()
{
    std::shared_ptr<MprisPlayerProperties> properties;
    auto controllable = capable(properties, { "CanControl" });
    if (!controllable || !*controllable)
        return controllable;
    auto status = properties->status();
    // PlayPause needs the capability for the direction it will take: CanPause while playing,
    // CanPlay otherwise. A status that cannot be read counts as not playing.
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
    // MPRIS counts in microseconds, ten ticks each, and a negative position becomes 0: 900'000'000
    // ticks (90 s) give 90'000'000.
    std::int64_t target_us = std::max<Ticks>(position, 0) / 10;
    // The track id lets the player ignore the request when another track has started meanwhile.
    if (metadata->track_id)
        return transport("SetPosition", g_variant_new("(ox)", metadata->track_id->c_str(), target_us));
    // Without a usable track id SetPosition would be ignored; a relative Seek gets there too.
    auto current = read_position_us();
    // Seek takes a distance, not a place: with a target of 90'000'000 and the player at 60'000'000
    // the offset is 30'000'000, and at 120'000'000 it is -30'000'000.
    std::int64_t offset = target_us;
    if (current && __builtin_sub_overflow(target_us, *current, &offset))
        offset = target_us;
    return transport("Seek", g_variant_new("(x)", offset));
}

} // namespace cantora::platform::linux_backend
