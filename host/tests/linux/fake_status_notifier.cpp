/*
 * Plays the tray watcher on a session bus from a worker thread. The constructor starts serve()
 * there and blocks on a promise until the bus has granted or refused the name. The thread runs one
 * GLib loop twice: first until that answer comes, then, if the name was granted, to serve calls
 * until the destructor quits it and joins the thread.
 */
#include "linux/fake_status_notifier.h"
#include "linux/overlay_gtk_env.h"
#include <gio/gio.h>
#include <string_view>

namespace cantora::testing_env {

namespace {

constexpr char const* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Each method call gets an empty reply and its argument is dropped, so a registered item never
// appears in the item list, which falls through to the empty array below.
GDBusInterfaceVTable const kVtable = {
    [](GDBusConnection*, char const*, char const*, char const*, char const*, GVariant*,
        GDBusMethodInvocation* invocation, gpointer) { g_dbus_method_invocation_return_value(invocation, nullptr); },
    [](GDBusConnection*, char const*, char const*, char const*, char const* property, GError**, gpointer) -> GVariant* {
        if (std::string_view(property) == "IsStatusNotifierHostRegistered")
            return g_variant_new_boolean(TRUE);
        if (std::string_view(property) == "ProtocolVersion")
            return g_variant_new_int32(0);
        return g_variant_new_strv(nullptr, 0);
    },
    nullptr,
    {},
};

struct NameWait {
    GMainLoop* loop;
    bool owned { false };
    bool answered { false };
};

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
{
    std::promise<bool> ready;
    auto owned = ready.get_future();
    m_thread = std::thread([this, ready = std::move(ready)]() mutable { serve(std::move(ready)); });
    m_owned = owned.get();
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    if (m_loop)
        g_main_loop_quit(m_loop);
    if (m_thread.joinable())
        m_thread.join();
}

void FakeStatusNotifierWatcher::serve(std::promise<bool> ready)
{
    GMainContext* context = g_main_context_new();
    // GDBus delivers callbacks to the context that is thread-default at registration, so this push
    // must precede registering the object and owning the name.
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = new_session_connection();
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    guint object = connection ? g_dbus_connection_register_object(
                       connection, "/StatusNotifierWatcher", info->interfaces[0], &kVtable, nullptr, nullptr, nullptr)
                              : 0;
    NameWait wait { loop };
    guint name = 0;
    // The object is exported before the name is requested, so a client that sees the name appear
    // finds the object already answering. Without an object no name is requested, and the
    // constructor gets false.
    if (object != 0) {
        name = g_bus_own_name_on_connection(
            connection, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
            +[](GDBusConnection*, char const*, gpointer data) {
                auto* wait = static_cast<NameWait*>(data);
                wait->owned = wait->answered = true;
                g_main_loop_quit(wait->loop);
            },
            +[](GDBusConnection*, char const*, gpointer data) {
                auto* wait = static_cast<NameWait*>(data);
                wait->answered = true;
                g_main_loop_quit(wait->loop);
            },
            &wait, nullptr);
        g_main_loop_run(loop);
    }
    // Set before the promise is fulfilled, so the constructor's thread sees it once get() returns.
    // When the name was refused it stays null: serve() goes straight to its cleanup and the
    // destructor only joins.
    m_loop = wait.owned ? loop : nullptr;
    ready.set_value(wait.owned);
    if (wait.owned)
        g_main_loop_run(loop);
    if (name != 0)
        g_bus_unown_name(name);
    if (object != 0)
        g_dbus_connection_unregister_object(connection, object);
    if (connection) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    g_dbus_node_info_unref(info);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

} // namespace cantora::testing_env
