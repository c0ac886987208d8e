// Started by the desktop at sign-in (--autostart) in the real app: with no tray icon to bring it back, the
// main window asks to start minimised (WM_HINTS initial state) instead of showing, and a window manager keeps
// it minimised once the document is up; the autostart commands write and remove the entry in the user's config
// folder.
#include "linux/driven_app.h"
#include "linux/x11_probe.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

std::string command_output(std::string const& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buffer {};
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

Json invoke(DrivenApp& app, std::string const& name, Json args = Json::object())
{
    auto answer = app.driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v ?? null }), (e) => done({ err: String(e) }));
)",
        Json::array({ name, std::move(args) }));
    return answer ? *answer : Json { { "err", answer.error() } };
}

} // namespace

TEST(AutostartApp, AStartAtSignInKeepsTheMainWindowMinimisedAndItsEntryFollowsTheCommands)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (scripts/headless)";
    auto started = DrivenApp::start(Profile::new_user, Launch::by_driver, "", { "--autostart" });
    ASSERT_TRUE(started) << started.error();
    auto& app = **started;
    std::optional<X11Window> main;
    ASSERT_TRUE(wait_until([&] { return (main = find_window_by_role("main")).has_value(); }));
    // No tray host runs in this session: minimised, which a window manager honours from the start hint.
    EXPECT_TRUE(wait_until([&] {
        return command_output("xprop -id " + std::to_string(main->id) + " WM_HINTS").contains("Iconic State");
    })) << command_output("xprop -id " + std::to_string(main->id) + " WM_HINTS");

    ASSERT_TRUE(app.in_window("main"));
    auto answer = [&](std::string const& name, Json args = Json::object()) {
        auto reply = invoke(app, name, std::move(args));
        EXPECT_TRUE(reply.contains("ok")) << reply.dump();
        auto ok = reply.value("ok", Json::object());
        EXPECT_EQ(ok.value("supported", false), true) << reply.dump();
        return ok.value("enabled", Json());
    };
    EXPECT_EQ(answer("autostart_status"), false);
    auto entry = app.home() + "/config/autostart/com.vocabrie.cantora.desktop";
    EXPECT_EQ(answer("autostart_set", { { "enabled", true } }), true);
    ASSERT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(command_output("grep '^Exec=' '" + entry + "'").contains("\" --autostart"));
    EXPECT_EQ(answer("autostart_set", { { "enabled", false } }), false);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(AutostartApp, WithoutATrayAStartAtSignInStaysMinimisedUnderAWindowManager)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (scripts/headless)";
    pid_t openbox = -1;
    if (!window_manager_running()) {
        openbox = spawn_group({ "openbox", "--sm-disable" }, environment_with({}));
        ASSERT_TRUE(wait_until(window_manager_running, std::chrono::seconds(10))) << "openbox did not start";
    }
    {
        auto started = DrivenApp::start(Profile::new_user, Launch::by_driver, "", { "--autostart" });
        ASSERT_TRUE(started) << started.error();
        auto& app = **started;
        std::optional<X11Window> main;
        auto minimised = [&] {
            main = find_window_by_role("main");
            return main && main->framed && !main->viewable && has_state(*main, "_NET_WM_STATE_HIDDEN");
        };
        EXPECT_TRUE(wait_until(minimised)) << "the window manager never took it as minimised";
        // Once its document is up (a new user meets the sign-in view) it is still an icon on the taskbar.
        ASSERT_TRUE(app.in_window("main"));
        ASSERT_TRUE(app.wait_for("//*[@data-testid='signin']"));
        EXPECT_TRUE(minimised()) << (main ? "viewable " + std::to_string(main->viewable) : "no main window");
    }
    end_group(openbox);
}
