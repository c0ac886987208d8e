/*
 * Puts a media player on the session bus that plays nothing and answers from a PlayerState, with
 * quirks that bend types and leave out values. start() asks for the bus name; once connected, both
 * interfaces are registered on one object path, and only then is the name taken and "ready"
 * printed. Reads are answered by get_property, calls by method_call, which changes the state and
 * passes an Effect to publish(). Scripted changes can come in through publish() as well, so both
 * routes send the same signals. Incoming calls and property reads are also printed, for a driver
 * to follow.
 */
#include "mpris_server.h"
#include <cstdio>
#include <gio/gio.h>

namespace test_player {

namespace {

constexpr char const* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr char const* kRootInterface = "org.mpris.MediaPlayer2";
constexpr char const* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// Describes the two interfaces to GDBus for the state as it is now. The types have to match what
// get_property returns, so a quirk that changes a type needs a new registration.
std::string introspection_xml(Options const& options)
{
    // With this quirk PlaybackStatus is declared as an integer and Metadata as a string, the types
    // get_property then answers with.
    bool garbage = options.state.has(Quirk::Garbage);
    std::string xml = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
)";
    // Left out when empty: GDBus then refuses reads of it by itself, and GetAll doesn't list it.
    if (!options.desktop_entry.empty())
        xml += R"(    <property name="DesktopEntry" type="s" access="read"/>
)";
    xml += R"(    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type=")";
    xml += garbage ? "i" : "s";
    xml += R"(" access="read"/>
    <property name="LoopStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Shuffle" type="b" access="read"/>
    <property name="Metadata" type=")";
    xml += garbage ? "s" : "a{sv}";
    xml += R"(" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";
    return xml;
}

// Builds the Metadata dictionary, bent by the quirks. The result is a floating reference, which
// whoever packs or returns it takes over.
GVariant* metadata_of(PlayerState const& state)
{
    auto const& track = state.track();
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    // The id is sent as a plain string, as an object path, or not at all. If both quirks are set,
    // the string wins.
    if (state.has(Quirk::TrackIdString))
        g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_string(state.track_id().c_str()));
    else if (!state.has(Quirk::NoTrackId))
        g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(state.track_id().c_str()));
    g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(track.title.c_str()));
    // One string instead of a list: the artists "A" and "B" become "A & B".
    if (state.has(Quirk::ArtistString)) {
        std::string joined;
        for (auto const& artist : track.artists)
            joined += (joined.empty() ? "" : " & ") + artist;
        g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_string(joined.c_str()));
    } else {
        GVariantBuilder artists;
        g_variant_builder_init(&artists, G_VARIANT_TYPE_STRING_ARRAY);
        for (auto const& artist : track.artists)
            g_variant_builder_add(&artists, "s", artist.c_str());
        g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_builder_end(&artists));
    }
    g_variant_builder_add(&builder, "{sv}", "xesam:album", g_variant_new_string(track.album.c_str()));
    if (!track.url.empty())
        g_variant_builder_add(&builder, "{sv}", "xesam:url", g_variant_new_string(track.url.c_str()));
    // A length of 0 counts as unknown, and the key is left out as with the quirk.
    if (track.length_us > 0 && !state.has(Quirk::NoLength)) {
        // Same number, different D-Bus type: "t" instead of "x". A reader that accepts only signed
        // values finds no length.
        GVariant* length = state.has(Quirk::LengthUnsigned) ? g_variant_new_uint64(std::uint64_t(track.length_us))
                                                            : g_variant_new_int64(track.length_us);
        g_variant_builder_add(&builder, "{sv}", "mpris:length", length);
    }
    return g_variant_builder_end(&builder);
}

GVariant* empty_strv()
{
    // A length of 0 allows the null pointer and still gives a value of type "as", which a bare
    // null would not.
    return g_variant_new_strv(nullptr, 0);
}

// Called from the main loop and from GDBus's worker thread. Writing text and newline in one fputs
// keeps lines from the two threads apart, and the flush gets them through a pipe at once.
void say(std::string const& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

struct ServerCallbacks {
    // Answers one property with a new floating value, or returns null and sets the error.
    // emit_player_changed calls it too, with a null error pointer, which g_set_error accepts.
    static GVariant* get_property(GDBusConnection*, char const*, char const*, char const* interface,
        char const* property, GError** error, void* self_pointer)
    {
        auto& self = *static_cast<MprisServer*>(self_pointer);
        auto const& state = self.m_options.state;
        std::string_view name = property;
        if (std::string_view(interface) == kRootInterface) {
            if (name == "CanQuit")
                return g_variant_new_boolean(TRUE);
            if (name == "CanRaise" || name == "HasTrackList")
                return g_variant_new_boolean(FALSE);
            if (name == "Identity")
                return g_variant_new_string(self.m_options.identity.c_str());
            if (name == "DesktopEntry")
                return g_variant_new_string(self.m_options.desktop_entry.c_str());
            if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes")
                return empty_strv();
        } else {
            // Only two interfaces are registered, so whatever is not the root interface is the
            // player.
            bool garbage = state.has(Quirk::Garbage);
            if (name == "PlaybackStatus")
                return garbage ? g_variant_new_int32(4) : g_variant_new_string(status_name(state.status()));
            if (name == "Metadata")
                return garbage ? g_variant_new_string("garbage") : metadata_of(state);
            if (name == "LoopStatus")
                return g_variant_new_string("None");
            // The minimum and maximum rate are both 1.0, which tells clients that the speed can't
            // be changed.
            if (name == "Rate" || name == "Volume" || name == "MinimumRate" || name == "MaximumRate")
                return g_variant_new_double(1.0);
            if (name == "Shuffle")
                return g_variant_new_boolean(FALSE);
            if (name == "Position") {
                // An error and a constant 0 are different failures for a client: the first says
                // there is no position, the second looks like a track that never moves.
                if (state.has(Quirk::NoPosition)) {
                    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED, "Position is not supported");
                    return nullptr;
                }
                return g_variant_new_int64(state.has(Quirk::PositionZero) ? 0 : state.position_us());
            }
            // Drops the "Can": CanGoNext asks the state for "GoNext". CanQuit and CanRaise belong
            // to the root interface and were answered above.
            if (name.starts_with("Can"))
                return g_variant_new_boolean(state.can(std::string(name.substr(3))));
        }
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
        return nullptr;
    }

    // Prints the call, applies it to the state, replies and then announces what changed. Each path
    // replies exactly once, since the reply uses up the invocation.
    static void method_call(GDBusConnection*, char const*, char const*, char const* interface, char const* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, void* self_pointer)
    {
        auto& self = *static_cast<MprisServer*>(self_pointer);
        auto& state = self.m_options.state;
        std::string_view name = method;
        // Built and printed before anything is decided, so refused and ignored calls show up as
        // well. A seek by five seconds prints "call Seek 5000000".
        std::string line = std::string("call ") + method;
        if (name == "Seek") {
            gint64 offset = 0;
            g_variant_get(parameters, "(x)", &offset);
            line += " " + std::to_string(offset);
        } else if (name == "SetPosition") {
            char const* track_id = nullptr;
            gint64 position = 0;
            // The "&" borrows the string from the parameters instead of copying it, so there is
            // nothing to free.
            g_variant_get(parameters, "(&ox)", &track_id, &position);
            line += std::string(" ") + track_id + " " + std::to_string(position);
        }
        say(line);

        // Raise gets an empty reply and does nothing more. For Quit the reply is handed over
        // before the loop is told to stop.
        if (std::string_view(interface) == kRootInterface) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
            if (name == "Quit")
                g_main_loop_quit(self.m_loop);
            return;
        }
        // A refusal leaves the state untouched and sends no signal.
        if (!state.can("Control")) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.mpris.MediaPlayer2.TestPlayer.Refused", "This player cannot be controlled");
            return;
        }
        // Collects what the call changed. OpenUri matches no branch below, so it gets an empty
        // reply and changes nothing.
        Effect effect;
        if (name == "PlayPause") {
            state.play_pause();
            effect.status_changed = true;
        } else if (name == "Play" || name == "Pause" || name == "Stop") {
            state.set_status(name == "Play" ? Status::Playing : name == "Pause" ? Status::Paused : Status::Stopped);
            effect.status_changed = true;
        } else if (name == "Next" || name == "Previous") {
            // At the end of the list, or wherever else the state refuses to move, the call still
            // succeeds but nothing is announced.
            if (name == "Next" ? state.next() : state.previous()) {
                effect.metadata_changed = true;
                effect.capabilities_changed = true;
            }
        } else if (name == "Seek") {
            gint64 offset = 0;
            g_variant_get(parameters, "(x)", &offset);
            // Seek is relative: at 10 s, an offset of -3000000 asks for 7 s.
            state.set_position_us(state.position_us() + offset);
            effect.seeked = true;
        } else if (name == "SetPosition") {
            char const* track_id = nullptr;
            gint64 position = 0;
            g_variant_get(parameters, "(&ox)", &track_id, &position);
            // A length of 0 is unknown and sets no upper bound. With a length of 180000000, a
            // position of 200000000 is ignored: the caller still gets a normal reply, but no
            // Seeked follows.
            auto length = state.track().length_us;
            // Like real players: a stale track id or a position outside the track is ignored.
            if (track_id == state.track_id() && position >= 0 && (length == 0 || position <= length)) {
                state.set_position_us(position);
                effect.seeked = true;
            }
        }
        // Sent before the signals, so the caller sees its call succeed first and the change after.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        self.publish(effect);
    }
};

MprisServer::MprisServer(Options& options, GMainLoop* loop)
    : m_options(options)
    , m_loop(loop)
    , m_bus_name(std::string("org.mpris.MediaPlayer2.") + options.name)
{
}

MprisServer::~MprisServer()
{
    // Uses the connection, so it comes before the name is given up.
    unregister_objects();
    if (m_owner_id)
        g_bus_unown_name(m_owner_id);
}

void MprisServer::start()
{
    // Returns at once; the three callbacks come later from the main loop. The bus is acquired
    // before the name is requested, which lets the objects be in place before clients can see the
    // player.
    m_owner_id = g_bus_own_name(G_BUS_TYPE_SESSION, m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
        &MprisServer::on_bus_acquired, &MprisServer::on_name_acquired, &MprisServer::on_name_lost, this, nullptr);
}

namespace {

// Prints "read <method> <arguments>" for every property read received. GDBus runs filters on its worker
// thread, so the line comes even while the main loop hangs; tests count what a reading asked.
GDBusMessage* report_property_reads(GDBusConnection*, GDBusMessage* message, gboolean incoming, void*)
{
    // Returning the message passes it on; null would swallow it. The filter sees outgoing messages
    // too, and those are left alone.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        return message;
    char const* interface = g_dbus_message_get_interface(message);
    // D-Bus lets a method call leave out its interface, hence the null check before comparing.
    if (!interface || std::string_view(interface) != "org.freedesktop.DBus.Properties")
        return message;
    // A single read prints "read Get org.mpris.MediaPlayer2.Player Position"; GetAll has only the
    // interface as its argument.
    std::string line = std::string("read ") + g_dbus_message_get_member(message);
    if (GVariant* body = g_dbus_message_get_body(message)) {
        for (gsize i = 0; i < g_variant_n_children(body); ++i) {
            GVariant* child = g_variant_get_child_value(body, i);
            if (g_variant_is_of_type(child, G_VARIANT_TYPE_STRING))
                line += std::string(" ") + g_variant_get_string(child, nullptr);
            // g_variant_get_child_value returns a reference of its own, which has to be released
            // for each child.
            g_variant_unref(child);
        }
    }
    say(line);
    return message;
}

} // namespace

void MprisServer::on_bus_acquired(GDBusConnection* connection, char const*, void* self_pointer)
{
    auto& self = *static_cast<MprisServer*>(self_pointer);
    self.m_connection = connection;
    // Added before the objects exist, so the first read a client makes is already reported.
    g_dbus_connection_add_filter(connection, report_property_reads, nullptr, nullptr);
    self.register_objects();
}

void MprisServer::on_name_acquired(GDBusConnection*, char const* name, void*)
{
    // The objects were registered earlier, so a driver that waits for this line can use the player
    // right away.
    say(std::string("ready ") + name);
}

// Also called when the bus can't be reached at all, with a null connection. Without its name the
// player can't be found, so the program ends.
void MprisServer::on_name_lost(GDBusConnection*, char const* name, void* self_pointer)
{
    auto& self = *static_cast<MprisServer*>(self_pointer);
    std::fprintf(stderr, "cantora-test-player: cannot own %s\n", name);
    g_main_loop_quit(self.m_loop);
}

void MprisServer::register_objects()
{
    // Shared by both interfaces; the callbacks tell them apart by the interface name. There is no
    // setter because the XML declares each property read-only.
    static GDBusInterfaceVTable const vtable { &ServerCallbacks::method_call, &ServerCallbacks::get_property, nullptr,
        { nullptr } };
    GError* error = nullptr;
    // Generated anew each time, so registering again picks up a changed quirk.
    m_node = g_dbus_node_info_new_for_xml(introspection_xml(m_options).c_str(), &error);
    if (!m_node) {
        std::fprintf(stderr, "cantora-test-player: %s\n", error->message);
        g_error_free(error);
        g_main_loop_quit(m_loop);
        return;
    }
    // The indexes follow the order in the XML: the root interface first, then the player.
    m_root_id = g_dbus_connection_register_object(
        m_connection, kObjectPath, m_node->interfaces[0], &vtable, this, nullptr, nullptr);
    m_player_id = g_dbus_connection_register_object(
        m_connection, kObjectPath, m_node->interfaces[1], &vtable, this, nullptr, nullptr);
}

// Takes both interfaces off the bus and forgets them. With the ids at 0 and the node null, a
// second call does nothing, so publish() and the destructor can both use it.
void MprisServer::unregister_objects()
{
    if (!m_connection)
        return;
    if (m_root_id)
        g_dbus_connection_unregister_object(m_connection, m_root_id);
    if (m_player_id)
        g_dbus_connection_unregister_object(m_connection, m_player_id);
    m_root_id = m_player_id = 0;
    if (m_node)
        g_dbus_node_info_unref(m_node);
    m_node = nullptr;
}

// Sends PropertiesChanged with the current values of the given properties. They come from
// get_property, so the signal and a later read show the same quirks. With the Garbage quirk
// nothing is announced, and a client learns of changes only by reading.
void MprisServer::emit_player_changed(std::initializer_list<char const*> names)
{
    if (!m_connection || m_options.state.has(Quirk::Garbage))
        return;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    for (auto const* name : names) {
        GVariant* value
            = ServerCallbacks::get_property(m_connection, nullptr, kObjectPath, kPlayerInterface, name, nullptr, this);
        // A property that answered with an error is left out of the signal.
        if (value)
            g_variant_builder_add(&changed, "{sv}", name, value);
    }
    // No destination means a broadcast. The format takes over the builder, so it needs no
    // clearing, and the null for "as" is an empty list of invalidated properties.
    g_dbus_connection_emit_signal(m_connection, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
        "PropertiesChanged", g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr), nullptr);
}

void MprisServer::emit_seeked()
{
    if (!m_connection)
        return;
    // Carries the state's own position, even where a quirk makes the Position property read 0 or
    // fail.
    g_dbus_connection_emit_signal(m_connection, nullptr, kObjectPath, kPlayerInterface, "Seeked",
        g_variant_new("(x)", gint64(m_options.state.position_us())), nullptr);
}

// Turns an Effect into bus traffic, for calls from the bus and for script lines alike. Position is
// not in these lists: a jump is told by Seeked alone.
void MprisServer::publish(Effect const& effect)
{
    // Comes first, so that signals sent below already match the newly declared types.
    if (effect.types_changed) {
        unregister_objects();
        register_objects();
    }
    if (effect.status_changed)
        emit_player_changed({ "PlaybackStatus" });
    if (effect.metadata_changed)
        emit_player_changed({ "Metadata" });
    // The Effect doesn't say which capability changed, so all six are sent.
    if (effect.capabilities_changed)
        emit_player_changed({ "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl" });
    if (effect.seeked)
        emit_seeked();
}

} // namespace test_player
