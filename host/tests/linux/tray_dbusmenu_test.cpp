// The tray menu as a StatusNotifier host sees it: read over com.canonical.dbusmenu from a second
// bus connection, clicked with com.canonical.dbusmenu.Event.
#include "commands/command_table.h"
#include "fakes/overlay_fakes.h"
#include "linux/dbusmenu_client.h"
#include "linux/overlay_gtk_env.h"
#include "overlay/overlay_commands.h"
#include "overlay/tray_menu.h"
#include "platform/linux/appindicator_tray.h"
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>

using namespace cantora;
using testing_env::DbusmenuClient;
using testing_env::MenuEntry;
using testing_env::spin_until;

namespace {

// Runs the real tray and overlay control against a fake host and looks at the result from the
// other side of the bus. A click travels from client over D-Bus to the tray, then to control, and
// ends in host or in the two recorders, shown and exits. The new state comes back as a changed
// menu, which the tests read again through client.
struct TrayDbusmenuTest : ::testing::Test {
    fakes::OverlayHost host;
    // Built from host.context, so host has to be declared before it.
    overlay::OverlayControl control { host.context };
    platform::linux_backend::AppIndicatorTray tray;
    commands::CommandTable table;
    std::optional<DbusmenuClient> client;
    std::string menu_path;
    int shown { 0 };
    std::vector<int> exits;

    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the tests can rely on client
        // and menu_path being set.
        if (!testing_env::gtk_ready() || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs an X display and a session bus (scripts/headless)";
        // Set before the tray is set up and the commands are registered.
        host.context.tray = &tray;
        // The callbacks only record: a counter for showing the window and a list of exit statuses.
        // The test process itself keeps running.
        ASSERT_TRUE(overlay::setup_tray(control, &tray,
            { .show_main_window = [this] { ++shown; }, .exit = [this](int status) { exits.push_back(status); } }));
        overlay::register_commands(table, control, host.context.windows, nullptr);

        // GLib hands out one shared session connection per process, so its unique name tells the
        // client which peer to question. The name belongs to the connection and is therefore
        // passed on before the unref.
        GDBusConnection* own = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        client.emplace(g_dbus_connection_get_unique_name(own));
        g_object_unref(own);
        ASSERT_TRUE(client->connected());
        std::optional<std::string> found;
        // The export needs the main loop to run, so keep looking until the object appears. The
        // condition also stores the path it found.
        ASSERT_TRUE(spin_until([&] { return (found = client->find_object("com.canonical.dbusmenu")).has_value(); }))
            << "menu never exported";
        menu_path = *found;
    }

    // Every call reads the layout over the bus again, so an earlier result does not follow later
    // changes.
    std::vector<MenuEntry> entries() { return client->layout(menu_path); }
    // An index past the end gives an empty entry, so a poll that meets a shorter menu simply tries
    // again.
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

// Position matters as much as text here, because the other tests pick entries by index: 0 shows
// the window, 2 is the overlay, 3 the lock and 5 quits.
TEST_F(TrayDbusmenuTest, StartupMenuIsExportedInOrderWithTheShortcutInTheLockItem)
{
    auto menu = entries();
    // Has to stop the test on a mismatch, since the loop below indexes expected by the menu's
    // size.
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
    // Nothing has been clicked yet, so the overlay is hidden and unlocked and both marks start
    // unchecked.
    EXPECT_EQ(menu[2].toggle_state, 0);
    EXPECT_EQ(menu[3].toggle_state, 0);
}

// The item names its icon by folder and file name, so the test builds the path from those two
// properties and compares the file with the embedded picture byte for byte.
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
    // Built with explicit lengths, because PNG data contains zero bytes that would end a C string
    // early.
    EXPECT_EQ(std::string(contents, length), std::string(reinterpret_cast<char const*>(icon.data()), icon.size()));
    g_free(contents);
}

// Each step waits twice: first for the effect on the host, then for the mark in the exported menu,
// which is updated separately and may arrive later.
TEST_F(TrayDbusmenuTest, ClickingItemsOverDbusPerformsTheActionsAndMarksFollowTheHost)
{
    auto menu = entries();
    ASSERT_EQ(menu.size(), 6u);
    // The ids are read once and used for all later clicks, so they have to stay valid while the
    // marks change.
    int const overlay_id = menu[2].id, lock_id = menu[3].id;

    ASSERT_TRUE(client->click(menu_path, overlay_id));
    ASSERT_TRUE(spin_until([&] { return host.overlay.visible; }));
    EXPECT_TRUE(mark_becomes(2, 1));

    ASSERT_TRUE(client->click(menu_path, lock_id));
    ASSERT_TRUE(spin_until([&] { return control.locked(); }));
    // A locked overlay lets the mouse through; unlocking below has to undo that.
    EXPECT_TRUE(host.overlay.ignores_cursor);
    EXPECT_TRUE(mark_becomes(3, 1));

    ASSERT_TRUE(client->click(menu_path, lock_id));
    ASSERT_TRUE(spin_until([&] { return !control.locked(); }));
    EXPECT_FALSE(host.overlay.ignores_cursor);
    EXPECT_TRUE(mark_becomes(3, 0));

    // The window was hidden behind the host's back: the click shows it again and the mark ends checked.
    host.overlay.visible = false;
    // The mark was last seen checked although the window is now hidden. Toggling by the mark would
    // hide it again, so the click has to go by the window's real state.
    ASSERT_TRUE(client->click(menu_path, overlay_id));
    ASSERT_TRUE(spin_until([&] { return host.overlay.visible; }));
    EXPECT_TRUE(mark_becomes(2, 1));

    ASSERT_TRUE(client->click(menu_path, overlay_id));
    ASSERT_TRUE(spin_until([&] { return !host.overlay.visible; }));
    EXPECT_TRUE(mark_becomes(2, 0));
    // One event for each of the five clicks so far: show, lock, unlock, show again and hide.
    EXPECT_EQ(host.events.events.size(), 5u);

    ASSERT_TRUE(client->click(menu_path, menu[0].id));
    ASSERT_TRUE(spin_until([&] { return shown == 1; }));
    ASSERT_TRUE(client->click(menu_path, menu[5].id));
    ASSERT_TRUE(spin_until([&] { return exits.size() == 1; }));
    // Quitting from the menu counts as a normal end, hence status 0.
    EXPECT_EQ(exits[0], 0);
}

TEST_F(TrayDbusmenuTest, SetLabelsRelabelsTheExportedMenu)
{
    // The labels probe the transport: an underscore, an ampersand, something that looks like
    // markup, and a text of 2000 characters.
    Json labels = { { "show", "Show Main Window" }, { "overlay", "Desktop_Lyrics & <b>" },
        { "lock", "Lock Desktop Lyrics" }, { "quit", std::string(2000, 'q') } };
    ASSERT_TRUE(table.find("tray_set_labels")->handler({ { "labels", labels } }));
    // Once the first label has changed, the others are read from one fresh layout.
    ASSERT_TRUE(spin_until([&] { return entry(0).label == "Show Main Window"; }));
    auto menu = entries();
    // The caller sends only the words; the shortcut is appended, here in plain brackets where the
    // startup label has full-width ones.
    EXPECT_EQ(menu[3].label, "Lock Desktop Lyrics (Ctrl+Alt+L)");
    // The long label has to arrive uncut.
    EXPECT_EQ(menu[5].label, std::string(2000, 'q'));
    // dbusmenu reads "_" as an access-key mark, so a literal underscore travels doubled and hosts show one.
    EXPECT_EQ(menu[2].label, "Desktop__Lyrics & <b>");
}
