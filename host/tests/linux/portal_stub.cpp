/*
 * Plays the GlobalShortcuts desktop portal for tests and runs a private session bus for it to live
 * on. The stub's own thread runs a main loop in which D-Bus method calls arrive; the two it knows
 * are answered with a request handle and then a Response signal. Meanwhile the test's thread reads
 * the recorded bindings and emits key signals. A mutex guards the bindings, and an atomic carries
 * the outcome of the name request. The private bus works by redirecting DBUS_SESSION_BUS_ADDRESS,
 * so it must start before a stub and outlive it.
 */
#include "linux/portal_stub.h"
#include "linux/driven_app.h"
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cantora::portal_tests {

namespace {

// GDBus checks the arguments of incoming calls against these signatures before the handler runs,
// which is why call unpacks them unchecked. A type changed here must change in the format strings
// of call and press too.
constexpr char const* kIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";

// Builds the handle both sides can work out from the caller's bus name and its token: the leading
// colon goes and dots become underscores. Sender ":1.42" with token "t1" gives
// "/org/freedesktop/portal/desktop/request/1_42/t1".
std::string request_path(char const* sender, char const* token)
{
    std::string name = sender && sender[0] == ':' ? sender + 1 : (sender ? sender : "");
    for (auto& c : name)
        if (c == '.')
            c = '_';
    return std::string("/org/freedesktop/portal/desktop/request/") + name + "/" + token;
}

// A missing key, or one whose value is not a string, gives an empty string. The result is a copy,
// so it outlives the dictionary.
std::string lookup_string(GVariant* dict, char const* key)
{
    char const* value = nullptr;
    return g_variant_lookup(dict, key, "&s", &value) && value ? value : "";
}

} // namespace

struct PortalStub::Impl {
    // Set before the thread starts and not changed afterwards, so it is read without a lock.
    bool refuse { false };
    GMainContext* context { nullptr };
    GMainLoop* loop { nullptr };
    // Set by the stub's thread before start stops waiting, which is what lets press use it from
    // the test's thread.
    GDBusConnection* bus { nullptr };
    guint owner { 0 };
    guint object { 0 };
    // Asked holds until the bus has answered; Lost also covers having no bus at all.
    enum class Name { Asked, Owned, Lost };
    std::atomic<Name> name { Name::Asked };
    std::thread thread;
    // Guards bound, which the stub's thread fills while the test's thread copies it. Mutable so
    // that a const reader can lock it.
    mutable std::mutex mutex;
    std::vector<BoundShortcut> bound;
    unsigned sessions { 0 };

    // Sends the outcome to the caller alone, as a portal request does: 0 for success, 2 for a
    // request that ended otherwise. The floating results are consumed by the "@a{sv}" in the
    // tuple, so callers do not unref them.
    void respond(char const* sender, std::string const& path, GVariant* results)
    {
        g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(u@a{sv})", refuse ? 2u : 0u, results), nullptr);
    }

    // Runs on the stub's thread. Both known methods return the request path first and signal the
    // outcome after it, so the caller gets the handle before the Response.
    void call(char const* sender, char const* method, GVariant* parameters, GDBusMethodInvocation* invocation)
    {
        if (std::string_view(method) == "CreateSession") {
            GVariant* options = g_variant_get_child_value(parameters, 0);
            auto path = request_path(sender, lookup_string(options, "handle_token").c_str());
            auto session = request_path(sender, lookup_string(options, "session_handle_token").c_str());
            // Both words are nine characters long, and the first match is in the fixed prefix, so
            // a token cannot disturb the swap: ".../request/1_42/s1" becomes
            // ".../session/1_42/s1".
            session.replace(session.find("/request/"), 9, "/session/");
            g_variant_unref(options);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
            respond(sender, path, g_variant_builder_end(&results));
            return;
        }
        if (std::string_view(method) == "BindShortcuts") {
            char const* session = nullptr;
            GVariantIter* shortcuts = nullptr;
            char const* parent = nullptr;
            GVariant* options = nullptr;
            // The session, like the ids read below, is borrowed from parameters, while the
            // iterator and the options are owned here and released below.
            g_variant_get(parameters, "(&oa(sa{sv})&s@a{sv})", &session, &shortcuts, &parent, &options);
            char const* id = nullptr;
            GVariant* details = nullptr;
            {
                std::lock_guard lock(mutex);
                // The loop call frees details before it fetches the next entry, so the body must
                // neither unref it nor break out early. Entries are recorded even when the stub
                // refuses, as the refusal is only in the response.
                while (g_variant_iter_loop(shortcuts, "(&s@a{sv})", &id, &details))
                    bound.push_back({ session, id, lookup_string(details, "description"),
                        lookup_string(details, "preferred_trigger") });
            }
            g_variant_iter_free(shortcuts);
            auto path = request_path(sender, lookup_string(options, "handle_token").c_str());
            g_variant_unref(options);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            respond(sender, path, g_variant_builder_end(&results));
            return;
        }
        // An invocation must be answered exactly once; without this the caller would wait until
        // its call timed out.
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
};

namespace {

void on_method(GDBusConnection*, char const* sender, char const*, char const*, char const* method, GVariant* parameters,
    GDBusMethodInvocation* invocation, gpointer data)
{
    static_cast<PortalStub::Impl*>(data)->call(sender, method, parameters, invocation);
}

// The interface declares one property, version, so the name asked for is not looked at.
GVariant* on_get_property(GDBusConnection*, char const*, char const*, char const*, char const*, GError**, gpointer)
{
    return g_variant_new_uint32(1);
}

GDBusInterfaceVTable const kVtable = { on_method, on_get_property, nullptr, { nullptr } };

} // namespace

// Returns a stub only once it owns the portal's name. The object is registered before the name is
// requested, so a client that sees the name can already call it.
std::unique_ptr<PortalStub> PortalStub::start(bool refuse)
{
    auto impl = std::make_unique<Impl>();
    impl->refuse = refuse;
    impl->context = g_main_context_new();
    impl->loop = g_main_loop_new(impl->context, FALSE);
    // Stays valid when the unique_ptr moves into the stub, because the Impl itself does not move.
    Impl* raw = impl.get();
    std::atomic<bool> ready { false };
    impl->thread = std::thread([raw, &ready] {
        // GDBus delivers calls and name callbacks to the context that is the thread's default at
        // registration, so this push has to precede both registrations.
        g_main_context_push_thread_default(raw->context);
        raw->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (raw->bus) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            raw->object = g_dbus_connection_register_object(
                raw->bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &kVtable, raw, nullptr, nullptr);
            // The registration keeps its own reference to the interface description.
            g_dbus_node_info_unref(node);
            // Never queued behind another portal: a name already taken fails the start at once.
            raw->owner = g_bus_own_name_on_connection(
                raw->bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                [](GDBusConnection*, char const*, gpointer data) {
                    static_cast<Impl*>(data)->name = Impl::Name::Owned;
                },
                [](GDBusConnection*, char const*, gpointer data) { static_cast<Impl*>(data)->name = Impl::Name::Lost; },
                raw, nullptr);
        } else {
            raw->name = Impl::Name::Lost;
        }
        // The name callbacks run only inside the loop, so this says that setup is over, not that
        // the name is owned.
        ready = true;
        g_main_loop_run(raw->loop);
        // Cleanup runs on the thread that did the setup, once the loop has quit. The name is given
        // up before the object goes, so clients do not find a portal without its interface.
        if (raw->bus) {
            g_bus_unown_name(raw->owner);
            g_dbus_connection_unregister_object(raw->bus, raw->object);
            g_dbus_connection_flush_sync(raw->bus, nullptr, nullptr);
            g_object_unref(raw->bus);
        }
        g_main_context_pop_thread_default(raw->context);
    });
    // The thread writes to this function's local flag, so start may not return before the flag is
    // set.
    while (!ready)
        std::this_thread::yield();
    // The bus answers the name request within its own limits; the deadline only keeps a dead bus from hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (impl->name == Impl::Name::Asked && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // From here on the stub owns its thread: a failed start ends it as the destructor does.
    auto stub = std::unique_ptr<PortalStub>(new PortalStub(std::move(impl)));
    // Catches a lost name and a request still unanswered at the deadline alike; leaving here
    // destroys the stub, which joins its thread.
    if (stub->m_impl->name != Impl::Name::Owned)
        return nullptr;
    return stub;
}

PortalStub::PortalStub(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

PortalStub::~PortalStub()
{
    // The quit is queued on the stub's context so that it runs inside the loop. Calling
    // g_main_loop_quit directly could come before g_main_loop_run, which would then start and
    // never end.
    g_main_context_invoke(
        m_impl->context,
        +[](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_impl->loop);
    // The thread uses the loop and the context until its last line, so they are released only
    // after the join.
    m_impl->thread.join();
    g_main_loop_unref(m_impl->loop);
    g_main_context_unref(m_impl->context);
}

// Returns a snapshot, so a caller can walk it while the stub's thread goes on recording.
std::vector<BoundShortcut> PortalStub::bound() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->bound;
}

// Emits a whole key press, down and then up, on the caller's thread. The signals are broadcast, so
// a client has to tell its own by session and id.
void PortalStub::press(std::string const& id)
{
    // The session that bound `id`, else the last session (an id nobody bound, as another program's would be).
    std::string session = "/org/freedesktop/portal/desktop/session/none";
    for (auto const& b : bound())
        if (b.id == id || session.ends_with("/none"))
            session = b.session;
    for (char const* signal : { "Activated", "Deactivated" })
        g_dbus_connection_emit_signal(m_impl->bus, nullptr, "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.GlobalShortcuts", signal,
            g_variant_new("(ost@a{sv})", session.c_str(), id.c_str(), guint64(0), g_variant_new("a{sv}", nullptr)),
            nullptr);
    // Sends the queued signals out before returning, so a test may start waiting for their effect
    // at once.
    g_dbus_connection_flush_sync(m_impl->bus, nullptr, nullptr);
}

// Starts a dbus-daemon with its own configuration, reads the address it prints and points this
// process at it. Null means the bus did not come up, and the environment is then unchanged.
std::unique_ptr<PrivateSessionBus> PrivateSessionBus::start()
{
    auto folder = app_tests::make_temp_dir("cantora-bus-");
    if (!folder)
        return nullptr;
    // No <servicedir>: nothing on the machine can be started through this bus.
    std::ofstream(*folder + "/bus.conf")
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)"
        << *folder << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    // Carries the daemon's standard output, where --print-address=1 writes the address.
    int out[2];
    if (pipe(out) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string config = "--config-file=" + *folder + "/bus.conf";
    // With --nofork the spawned process is the daemon itself, so its pid is the one to signal and
    // wait for later.
    char const* argv[] = { "dbus-daemon", config.c_str(), "--nofork", "--print-address=1", nullptr };
    pid_t daemon = 0;
    int spawned = posix_spawnp(&daemon, "dbus-daemon", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a daemon that exits without printing gives end of file
    // instead of a read that never returns.
    close(out[1]);
    std::string address;
    char c;
    // Blocks until the daemon has printed its line, by which time it is listening. After a failed
    // spawn the first condition keeps the pipe from being read.
    while (spawned == 0 && read(out[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(out[0]);
    if (spawned != 0 || address.empty()) {
        // Only a daemon that was really started may be signalled and reaped; otherwise the pid is
        // not one of ours.
        if (spawned == 0) {
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
        std::filesystem::remove_all(*folder);
        return nullptr;
    }
    // The old value is copied into the object before setenv replaces it, as the pointer from
    // getenv may not survive the change.
    char const* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus(daemon, *folder, previous ? previous : ""));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return bus;
}

PrivateSessionBus::PrivateSessionBus(pid_t daemon, std::string folder, std::string previous_address)
    : m_daemon(daemon)
    , m_folder(std::move(folder))
    , m_previous_address(std::move(previous_address))
{
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The process's connection to this bus ends first: a session bus that vanishes under it would end the
    // process (exit-on-close).
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    // The wait both reaps the child and makes sure it has stopped using the folder, where its
    // socket lies, before the folder is removed.
    kill(m_daemon, SIGTERM);
    waitpid(m_daemon, nullptr, 0);
    std::filesystem::remove_all(m_folder);
    // Comes last because g_bus_get_sync above may have to connect anew, and must then still reach
    // this bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_previous_address.c_str(), 1);
}

} // namespace cantora::portal_tests
