/*
 * Plays the host side of a tray menu over D-Bus for the tests. Each request goes through call(),
 * which starts an asynchronous call and turns the main loop until the answer arrives, so callers
 * can read it as a plain function. A path from find_object() can be given to layout(), and the id
 * of an entry found there goes back to the peer through click(). A failed request throws nothing
 * and shows up as an empty result, a placeholder text or false.
 */
#pragma once
// A StatusNotifier host's view of a tray menu: com.canonical.dbusmenu read with GetLayout and clicked with
// Event, from a bus connection of its own so calls never loop back into the peer's connection. Test thread;
// waits turn the default main context.
#include "linux/overlay_gtk_env.h"
#include <gio/gio.h>
#include <optional>
#include <string>
#include <vector>

namespace cantora::testing_env {

struct MenuEntry {
    // Chosen by the peer; click() sends it back to name the entry.
    int id { 0 };
    std::string type; // "standard" or "separator"
    std::string label;
    std::string toggle_type; // "checkmark" or ""
    // Stays -1 unless the peer sends a state; dbusmenu uses 0 for off and 1 for on.
    int toggle_state { -1 };
    bool enabled { true };
    bool visible { true };
};

// A separate connection plays the StatusNotifier host, so calls do not loop back into our own connection.
class DbusmenuClient {
public:
    explicit DbusmenuClient(std::string peer)
        : m_peer(std::move(peer))
        , m_connection(new_session_connection())
    {
    }
    ~DbusmenuClient()
    {
        if (m_connection)
            g_object_unref(m_connection);
    }
    bool connected() const { return m_connection; }

    // Returns a reply the caller must unref, or null when the call failed, with the error's
    // details dropped. A floating `args` is consumed. A null `reply_type` accepts a reply of any
    // shape; otherwise a mismatch counts as a failure.
    GVariant* call(
        std::string const& path, char const* interface, char const* method, GVariant* args, char const* reply_type)
    {
        struct Pending {
            GVariant* reply { nullptr };
            bool done { false };
        } pending;
        g_dbus_connection_call(
            m_connection, m_peer.c_str(), path.c_str(), interface, method, args,
            reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* p = static_cast<Pending*>(data);
                p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                p->done = true;
            },
            &pending);
        // Turning the loop, rather than blocking, lets the callback above run, and lets a peer
        // served by the same main context answer.
        spin_until([&] { return pending.done; });
        return pending.reply;
    }

    // Walks the peer's object tree for the node that implements `interface`.
    std::optional<std::string> find_object(char const* interface, std::string const& path = "/")
    {
        GVariant* reply = call(path, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr, "(s)");
        if (!reply)
            return std::nullopt;
        gchar const* xml = nullptr;
        // The text is borrowed from the reply, so it is parsed before the reply is released.
        g_variant_get(reply, "(&s)", &xml);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        g_variant_unref(reply);
        if (!node)
            return std::nullopt;
        std::optional<std::string> found;
        if (g_dbus_node_info_lookup_interface(node, interface))
            found = path;
        // Depth first, stopping at the first match. Each child is introspected by its own call,
        // and the root adds no second slash: "/" with "org" gives "/org", then "/org/menu".
        for (int i = 0; !found && node->nodes && node->nodes[i]; ++i) {
            std::string child = (path == "/" ? "" : path) + "/" + node->nodes[i]->path;
            found = find_object(interface, child);
        }
        g_dbus_node_info_unref(node);
        return found;
    }

    // Asks for everything below the root (parent 0, depth -1, no property filter) but lists only
    // the root's direct children. A failed call and an empty menu both give an empty list.
    std::vector<MenuEntry> layout(std::string const& menu_path)
    {
        std::vector<MenuEntry> entries;
        GVariant* reply = call(menu_path, "com.canonical.dbusmenu", "GetLayout",
            g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
        if (!reply)
            return entries;
        GVariant* root = g_variant_get_child_value(reply, 1);
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            // Children arrive as an array of variants, so each one is unboxed before its fields
            // can be read.
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            MenuEntry entry;
            GVariant* props = nullptr;
            g_variant_get(child, "(i@a{sv}av)", &entry.id, &props, nullptr);
            entry.type = "standard";
            char const* text = nullptr;
            if (g_variant_lookup(props, "type", "&s", &text))
                entry.type = text;
            if (g_variant_lookup(props, "label", "&s", &text))
                entry.label = text;
            if (g_variant_lookup(props, "toggle-type", "&s", &text))
                entry.toggle_type = text;
            // A lookup that finds nothing leaves its target alone, so properties the peer omits
            // keep the defaults of MenuEntry.
            g_variant_lookup(props, "toggle-state", "i", &entry.toggle_state);
            // A "b" lookup writes a gboolean, which is an int, so it cannot write straight into a
            // bool field.
            gboolean flag = TRUE;
            if (g_variant_lookup(props, "enabled", "b", &flag))
                entry.enabled = flag;
            if (g_variant_lookup(props, "visible", "b", &flag))
                entry.visible = flag;
            entries.push_back(entry);
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(reply);
        return entries;
    }

    // Failures come back as readable text, so a comparison in a test prints what went wrong. Only
    // type "s" counts as a string: an object path gives "<not a string>".
    std::string string_property(std::string const& path, char const* interface, char const* name)
    {
        GVariant* reply
            = call(path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)");
        if (!reply)
            return "<none>";
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        std::string out = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr)
                                                                             : "<not a string>";
        g_variant_unref(value);
        g_variant_unref(reply);
        return out;
    }

    // True means that the peer answered the event, not that the entry's action has finished.
    bool click(std::string const& menu_path, int id)
    {
        GVariant* reply = call(menu_path, "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
        if (reply)
            g_variant_unref(reply);
        // Only compares the pointer with null; the reply itself has been released above.
        return reply;
    }

private:
    std::string m_peer;
    GDBusConnection* m_connection { nullptr };
};

} // namespace cantora::testing_env
