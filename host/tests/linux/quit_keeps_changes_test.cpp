// A change made just before the app ends is there at the next start, whichever way it ends: the tray's quit
// item, the account panel's quit, closing the main window where no tray shows the icon, the session's signals at
// logout, the update's restart. WebKit writes local storage a moment after a
// change, so each way is taken 100 ms after it; none of them leaves a library complaint on standard error.
// Needs a display and a session bus (scripts/headless).
#include "linux/dbusmenu_client.h"
#include "linux/driven_app.h"
#include "linux/x11_probe.h"
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

enum class Way { TrayQuit, PanelQuit, CloseWithoutTray, Terminate, Interrupt, HangUp, UpdateRestart };

std::string name_of(Way way)
{
    switch (way) {
    case Way::TrayQuit:
        return "TrayQuit";
    case Way::PanelQuit:
        return "PanelQuit";
    case Way::CloseWithoutTray:
        return "CloseWithoutTray";
    case Way::Terminate:
        return "Sigterm";
    case Way::Interrupt:
        return "Sigint";
    case Way::HangUp:
        return "Sighup";
    case Way::UpdateRestart:
        return "UpdateRestart";
    }
    return "?";
}

// The tray menu's last item ("Quit Cantora") as a StatusNotifier host finds it, ready to be clicked.
struct TrayQuitItem {
    testing_env::DbusmenuClient client { "com.vocabrie.cantora" };
    std::string menu;
    int id { -1 };

    std::expected<void, std::string> find()
    {
        if (!client.connected())
            return std::unexpected(std::string("no session bus"));
        auto found = client.find_object("com.canonical.dbusmenu");
        if (!found)
            return std::unexpected(std::string("the app exports no tray menu"));
        menu = *found;
        auto entries = client.layout(menu);
        if (entries.empty() || entries.back().type == "separator")
            return std::unexpected(std::string("the tray menu has no quit item"));
        id = entries.back().id;
        return {};
    }
    bool click() { return client.click(menu, id); }
};

// What SQLite leaves beside a local-storage database that was not closed: its log and shared index.
std::vector<std::string> left_open(std::string const& data_dir)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(data_dir, error), end; !error && it != end;
         it.increment(error)) {
        auto name = it->path().filename().string();
        if (name.contains("localstorage") && (name.ends_with("-wal") || name.ends_with("-journal")))
            found.push_back(name);
    }
    return found;
}

class QuitKeepsChanges : public ::testing::TestWithParam<Way> {
protected:
    std::unique_ptr<DrivenApp> app;

    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a display and a session bus: run inside scripts/headless";
        auto started = DrivenApp::start(Profile::new_user, Launch::by_test);
        ASSERT_TRUE(started) << started.error();
        app = std::move(*started);
    }

    Json stored(std::string const& key)
    {
        if (!app->in_window("main"))
            return nullptr;
        return app->script("return localStorage.getItem(arguments[0]);", Json::array({ key }));
    }
};

} // namespace

TEST_P(QuitKeepsChanges, AChangeJustBeforeTheEndIsThereAtTheNextStart)
{
    Way way = GetParam();
    std::string const key = "cantora.test.lastChange";
    std::string const value = name_of(way) + "-" + std::to_string(app->process());
    std::optional<TrayQuitItem> tray;
    if (way == Way::TrayQuit) {
        auto found = tray.emplace().find();
        ASSERT_TRUE(found) << found.error();
    }
    ASSERT_TRUE(app->in_window("main"));
    ASSERT_EQ(
        app->script("localStorage.setItem(arguments[0], arguments[1]); return true;", Json::array({ key, value })),
        true);
    // The user quits right after the change, before WebKit's own write would have happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    switch (way) {
    case Way::TrayQuit:
        ASSERT_TRUE(tray->click()) << "the quit item did not take the click";
        break;
    case Way::PanelQuit:
        // What the account panel's "Quit Cantora" asks of the host; the end may take the page before the script's
        // result comes back, so only the end below counts.
        (void)app->script("window.__CANTORA_IPC__.invoke('app_quit').catch(() => {}); return true;");
        break;
    case Way::CloseWithoutTray: {
        // This session has no StatusNotifier host: nothing could bring a hidden window back.
        auto main = find_window_by_role("main");
        ASSERT_TRUE(main);
        ASSERT_TRUE(request_close(*main));
        break;
    }
    case Way::Terminate:
        kill(app->process(), SIGTERM);
        break;
    case Way::Interrupt:
        kill(app->process(), SIGINT);
        break;
    case Way::HangUp:
        kill(app->process(), SIGHUP);
        break;
    case Way::UpdateRestart: {
        // The installed program replaces this one in the same process; its windows come back by themselves.
        ASSERT_TRUE(app->in_window("main"));
        ASSERT_EQ(app->script("window.__beforeRestart = true; return true;"), true);
        (void)app->invoke("main", "process.restart");
        std::string error;
        ASSERT_TRUE(wait_until([&] {
            auto attached = app->reattach();
            error = attached ? "" : attached.error();
            return attached && app->script("return window.__beforeRestart === undefined;") == true;
        })) << error;
        EXPECT_EQ(stored(key), value);
        EXPECT_FALSE(app->standard_error().contains("CRITICAL **")) << app->standard_error();
        return;
    }
    }
    auto status = app->wait_for_end();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, 0);
    // WebKit closed the database before the end, so nothing it held was left to chance.
    EXPECT_EQ(left_open(app->data_dir()), std::vector<std::string> {});
    EXPECT_FALSE(app->standard_error().contains("CRITICAL **")) << app->standard_error();

    auto again = app->start_again();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(stored(key), value);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, QuitKeepsChanges,
    ::testing::Values(Way::TrayQuit, Way::PanelQuit, Way::CloseWithoutTray, Way::Terminate, Way::Interrupt, Way::HangUp,
        Way::UpdateRestart),
    [](auto const& info) { return name_of(info.param); });
