// The tray menu as a StatusNotifier host sees it: read over com.canonical.dbusmenu from a second
// bus connection, clicked with com.canonical.dbusmenu.Event.
#include "commands/command_table.h"
#include "fakes/overlay_fakes.h"
#include "linux/overlay_gtk_env.h"
#include "overlay/overlay_commands.h"
#include "overlay/tray_menu.h"
#include "platform/linux/appindicator_tray.h"
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>

using namespace cantora;
using testing_env::spin_until;

namespace {

struct MenuEntry {
    int id { 0 };
    std::string type; // "standard" or "separator"
    std::string label;
    std::string toggle_type; // "checkmark" or ""
    int toggle_state { -1 };
    bool enabled { true };
    bool visible { true };
};

// A separate connection plays the StatusNotifier host, so calls do not loop back into our own connection.
class DbusmenuClient {
public:
    explicit DbusmenuClient(std::string peer)
        : m_peer(std::move(peer))
    {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address)
            m_connection = g_dbus_connection_new_for_address_sync(address,
                GDBusConnectionFlags(
                    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        g_free(address);
        g_clear_error(&error);
    }
    ~DbusmenuClient()
    {
        if (m_connection)
            g_object_unref(m_connection);
    }
    bool connected() const { return m_connection; }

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
        g_variant_get(reply, "(&s)", &xml);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        g_variant_unref(reply);
        if (!node)
            return std::nullopt;
        std::optional<std::string> found;
        if (g_dbus_node_info_lookup_interface(node, interface))
            found = path;
        for (int i = 0; !found && node->nodes && node->nodes[i]; ++i) {
            std::string child = (path == "/" ? "" : path) + "/" + node->nodes[i]->path;
            found = find_object(interface, child);
        }
        g_dbus_node_info_unref(node);
        return found;
    }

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
            g_variant_lookup(props, "toggle-state", "i", &entry.toggle_state);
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

    bool click(std::string const& menu_path, int id)
    {
        GVariant* reply = call(menu_path, "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
        if (reply)
            g_variant_unref(reply);
        return reply;
    }

private:
    std::string m_peer;
    GDBusConnection* m_connection { nullptr };
};

struct TrayDbusmenuTest : ::testing::Test {
    fakes::OverlayHost host;
    overlay::OverlayControl control { host.context };
    platform::linux_backend::AppIndicatorTray tray;
    commands::CommandTable table;
    std::optional<DbusmenuClient> client;
    std::string menu_path;
    int shown { 0 };
    std::vector<int> exits;

    void SetUp() override
    {
        if (!testing_env::gtk_ready() || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs an X display and a session bus (scripts/headless)";
        host.context.tray = &tray;
        ASSERT_TRUE(overlay::setup_tray(control, &tray,
            { .show_main_window = [this] { ++shown; }, .exit = [this](int status) { exits.push_back(status); } }));
        overlay::register_commands(table, control, host.context.windows);

        GDBusConnection* own = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        client.emplace(g_dbus_connection_get_unique_name(own));
        g_object_unref(own);
        ASSERT_TRUE(client->connected());
        std::optional<std::string> found;
        ASSERT_TRUE(spin_until([&] { return (found = client->find_object("com.canonical.dbusmenu")).has_value(); }))
            << "menu never exported";
        menu_path = *found;
    }

    std::vector<MenuEntry> entries() { return client->layout(menu_path); }
    MenuEntry entry(std::size_t index)
    {
        auto all = entries();
        return index < all.size() ? all[index] : MenuEntry {};
    }
    // Waits until the exported menu shows `state` on the entry at `index`.
    bool mark_becomes(std::size_t index, int state)
    {
        return spin_until([&] { return entry(index).toggle_state == state; });
    }
};

} // namespace

TEST_F(TrayDbusmenuTest, StartupMenuIsExportedInOrderWithTheShortcutInTheLockItem)
{
    auto menu = entries();
    ASSERT_EQ(menu.size(), 6u);
    struct Expected {
        char const* type;
        char const* label;
        char const* toggle_type;
    };
    Expected const expected[] = {
        { "standard", "顯示主視窗", "" },
        { "separator", "", "" },
        { "standard", "桌面歌詞", "checkmark" },
        { "standard", "鎖定桌面歌詞（Ctrl+Alt+L）", "checkmark" },
        { "separator", "", "" },
        { "standard", "結束 Cantora", "" },
    };
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].type, expected[i].type) << i;
        EXPECT_EQ(menu[i].label, expected[i].label) << i;
        EXPECT_EQ(menu[i].toggle_type, expected[i].toggle_type) << i;
        EXPECT_TRUE(menu[i].enabled && menu[i].visible) << i;
    }
    EXPECT_EQ(menu[2].toggle_state, 0);
    EXPECT_EQ(menu[3].toggle_state, 0);
}

TEST_F(TrayDbusmenuTest, StatusNotifierItemCarriesTheIdTitleAndEmbeddedIcon)
{
    std::optional<std::string> item;
    ASSERT_TRUE(spin_until([&] { return (item = client->find_object("org.kde.StatusNotifierItem")).has_value(); }));
    auto property
        = [&](char const* name) { return client->string_property(*item, "org.kde.StatusNotifierItem", name); };
    EXPECT_EQ(property("Id"), "cantora");
    EXPECT_EQ(property("Title"), "Cantora");
    EXPECT_EQ(property("Status"), "Active");
    gchar* contents = nullptr;
    gsize length = 0;
    auto file = property("IconThemePath") + "/" + property("IconName") + ".png";
    ASSERT_TRUE(g_file_get_contents(file.c_str(), &contents, &length, nullptr)) << file;
    auto icon = overlay::tray_icon_png();
    EXPECT_EQ(std::string(contents, length), std::string(reinterpret_cast<char const*>(icon.data()), icon.size()));
    g_free(contents);
}

TEST_F(TrayDbusmenuTest, ClickingItemsOverDbusPerformsTheActionsAndMarksFollowTheHost)
{
    auto menu = entries();
    ASSERT_EQ(menu.size(), 6u);
    int const overlay_id = menu[2].id, lock_id = menu[3].id;

    ASSERT_TRUE(client->click(menu_path, overlay_id));
    ASSERT_TRUE(spin_until([&] { return host.overlay.visible; }));
    EXPECT_TRUE(mark_becomes(2, 1));

    ASSERT_TRUE(client->click(menu_path, lock_id));
    ASSERT_TRUE(spin_until([&] { return control.locked(); }));
    EXPECT_TRUE(host.overlay.ignores_cursor);
    EXPECT_TRUE(mark_becomes(3, 1));

    ASSERT_TRUE(client->click(menu_path, lock_id));
    ASSERT_TRUE(spin_until([&] { return !control.locked(); }));
    EXPECT_FALSE(host.overlay.ignores_cursor);
    EXPECT_TRUE(mark_becomes(3, 0));

    // The window was hidden behind the host's back: the click shows it again and the mark ends checked.
    host.overlay.visible = false;
    ASSERT_TRUE(client->click(menu_path, overlay_id));
    ASSERT_TRUE(spin_until([&] { return host.overlay.visible; }));
    EXPECT_TRUE(mark_becomes(2, 1));

    ASSERT_TRUE(client->click(menu_path, overlay_id));
    ASSERT_TRUE(spin_until([&] { return !host.overlay.visible; }));
    EXPECT_TRUE(mark_becomes(2, 0));
    EXPECT_EQ(host.events.events.size(), 5u);

    ASSERT_TRUE(client->click(menu_path, menu[0].id));
    ASSERT_TRUE(spin_until([&] { return shown == 1; }));
    ASSERT_TRUE(client->click(menu_path, menu[5].id));
    ASSERT_TRUE(spin_until([&] { return exits.size() == 1; }));
    EXPECT_EQ(exits[0], 0);
}

TEST_F(TrayDbusmenuTest, SetLabelsRelabelsTheExportedMenu)
{
    Json labels = { { "show", "Show Main Window" }, { "overlay", "Desktop_Lyrics & <b>" },
        { "lock", "Lock Desktop Lyrics" }, { "quit", std::string(2000, 'q') } };
    ASSERT_TRUE(table.find("tray_set_labels")->handler({ { "labels", labels } }));
    ASSERT_TRUE(spin_until([&] { return entry(0).label == "Show Main Window"; }));
    auto menu = entries();
    EXPECT_EQ(menu[3].label, "Lock Desktop Lyrics (Ctrl+Alt+L)");
    EXPECT_EQ(menu[5].label, std::string(2000, 'q'));
    // dbusmenu reads "_" as an access-key mark, so a literal underscore travels doubled and hosts show one.
    EXPECT_EQ(menu[2].label, "Desktop__Lyrics & <b>");
}
