// Closing the real main window where a StatusNotifier host shows the tray icon: the window hides and the app
// keeps running, and the tray brings it back (without a host closing quits: quit_keeps_changes_test). Needs a
// display and a session bus (scripts/headless).
#include "linux/driven_app.h"
#include "linux/fake_status_notifier.h"
#include "linux/x11_probe.h"
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::app_tests;

TEST(MainClose, WithATrayHostClosingTheMainWindowHidesItAndTheAppKeepsRunning)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a display and a session bus: run inside scripts/headless";
    testing_env::FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.owned()) << "this session has a StatusNotifier watcher of its own";
    auto started = DrivenApp::start(Profile::new_user, Launch::by_test);
    ASSERT_TRUE(started) << started.error();
    auto& app = **started;
    std::optional<X11Window> main;
    ASSERT_TRUE(wait_until([&] { return (main = find_window_by_role("main")) && main->viewable; }));

    ASSERT_TRUE(request_close(*main));
    EXPECT_TRUE(wait_until([&] {
        auto now = find_window_by_role("main");
        return !now || !now->viewable;
    })) << "the main window did not hide";
    // Still running: its documents answer, and the tray's way back shows the window again.
    EXPECT_EQ(app.invoke("main", "main_show"), Json({ { "ok", nullptr } }));
    EXPECT_TRUE(wait_until([&] {
        auto now = find_window_by_role("main");
        return now && now->viewable;
    })) << "the main window did not come back";
    EXPECT_EQ(kill(app.process(), 0), 0);
    EXPECT_FALSE(app.standard_error().contains("closing the main window quits")) << app.standard_error();
}
