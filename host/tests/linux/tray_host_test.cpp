// Whether anything shows the tray icon: no host in a bare headless session, then an XEmbed tray (the
// system-tray selection owned by a window) and a StatusNotifier watcher with a host, each appearing after
// the icon was made and going away again.
#include "linux/fake_status_notifier.h"
#include "linux/overlay_gtk_env.h"
#include "overlay/tray_menu.h"
#include "platform/linux/appindicator_tray.h"
#include <gio/gio.h>
#include <gtest/gtest.h>

using namespace cantora;
using testing_env::spin_until;

namespace {

// An XEmbed notification area: a window owning the screen's system-tray selection.
class FakeXembedTray {
public:
    // The widget is realized first because only one with a window behind it can own a selection.
    // The trailing 0 in the selection's name is the screen number.
    FakeXembedTray()
    {
        m_window = gtk_invisible_new();
        gtk_widget_realize(m_window);
        gtk_selection_owner_set(m_window, gdk_atom_intern("_NET_SYSTEM_TRAY_S0", FALSE), GDK_CURRENT_TIME);
    }
    // Destroying the widget removes its window, and the selection is left without an owner. The
    // test uses this to make the tray vanish.
    ~FakeXembedTray() { gtk_widget_destroy(m_window); }

private:
    GtkWidget* m_window { nullptr };
};

// Asks the bus daemon whether anyone owns the watcher's name, without starting one. An error or no
// answer within 2000 ms leaves owned at FALSE and counts as no watcher.
bool watcher_running()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned;
}

// Creates the icon before any test adds a host, so a host found later must have been noticed after
// the fact.
struct TrayHostTest : ::testing::Test {
    platform::linux_backend::AppIndicatorTray tray;

    void SetUp() override
    {
        if (!testing_env::gtk_ready() || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs an X display and a session bus (scripts/headless)";
        // With a foreign watcher around, has_host could be true from the start and the checks for
        // false would mean nothing.
        if (watcher_running())
            GTEST_SKIP() << "this session has a StatusNotifier watcher of its own";
        auto icon = overlay::tray_icon_png();
        std::vector<unsigned char> png(icon.begin(), icon.end());
        ASSERT_TRUE(tray.create(
            "cantora-test", "Cantora", png, { { .id = "quit", .label = "Quit" } }, [](std::string const&) {}));
    }
};

} // namespace

TEST_F(TrayHostTest, NoHostInABareSession)
{
    // A state that should not change gives no condition to wait for, so the loop runs for a fixed
    // time in which a wrong report could show up.
    testing_env::spin_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(tray.has_host());
}

TEST_F(TrayHostTest, AnXembedTrayThatAppearsLaterCounts)
{
    {
        FakeXembedTray xembed;
        // The inner block limits the tray's life: it exists for this check and is destroyed before
        // the next one.
        EXPECT_TRUE(spin_until([&] { return tray.has_host(); })) << "the system-tray selection has an owner";
    }
    EXPECT_TRUE(spin_until([&] { return !tray.has_host(); })) << "and it went away again";
}

TEST_F(TrayHostTest, AStatusNotifierWatcherWithAHostThatAppearsLaterCounts)
{
    testing_env::spin_for(std::chrono::milliseconds(200));
    // Confirms the starting point, so that a true result below can be put down to the watcher.
    ASSERT_FALSE(tray.has_host());
    {
        testing_env::FakeStatusNotifierWatcher watcher;
        // If the fake did not get the bus name, the wait below would fail for a reason unrelated
        // to the tray.
        ASSERT_TRUE(watcher.owned());
        EXPECT_TRUE(spin_until([&] { return tray.has_host(); })) << "the watcher reports a registered host";
    }
    // The watcher has left its scope, so the tray has to notice the loss as well as the arrival.
    EXPECT_TRUE(spin_until([&] { return !tray.has_host(); })) << "and it went away again";
}
