// The real executable driven through WebKitWebDriver: both windows, the IPC, events, permissions,
// screenshots and the hand-over of a second start. Needs a display and a session bus
// (host/tests/run-linux-tests.sh provides both).
#include "linux/driven_app.h"
#include "platform/linux/web_rendering_policy.h"
#include "shared_facts.h"
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

// One app for the whole suite, with this session's own folders and keyring: these tests are about the
// windows and the IPC, not about who is signed in.
class RealWindows : public ::testing::Test {
protected:
    // One app serves the tests of this suite in turn, so what a test leaves behind (window.__seen
    // in a page, the window the driver last switched to, the overlay's visibility) is still there
    // for the next one. Tests that show the overlay or move a window put it back at their end for
    // this reason.
    static inline std::unique_ptr<DrivenApp> s_app;
    // A failed start is only recorded here; the assertion in SetUp then prints it as the reason
    // for each test that could not run.
    static inline std::string s_setup_error;

    static void SetUpTestSuite()
    {
        // Leaves s_app null without an error text. SetUp makes the same check first and skips, so
        // the null pointer is not reported as a failed start.
        if (!std::getenv("DISPLAY"))
            return;
        auto app = DrivenApp::start(Profile::session_user);
        if (!app) {
            s_setup_error = app.error();
            return;
        }
        s_app = std::move(*app);
    }

    // Ends the app when the suite is done instead of leaving it to static destruction at process
    // exit. It does nothing when no app was started.
    static void TearDownTestSuite() { s_app.reset(); }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run host/tests/run-linux-tests.sh";
        ASSERT_TRUE(s_app) << s_setup_error;
    }

    // Valid only once SetUp has found s_app set. Scripts run in the window chosen last, so tests
    // that use the driver directly call in_window first.
    static cantora::testing::WebDriverClient& driver() { return s_app->driver(); }

    // A failed switch marks the test as failed but returns from this helper only; the caller
    // carries on with its next statement.
    void in_window(std::string const& label)
    {
        auto switched = s_app->in_window(label);
        ASSERT_TRUE(switched) << switched.error();
    }

    // The answer is an object holding either "ok" with the result or "err" with a message, so a
    // refused command is an ordinary value to compare and not a failure of the call.
    Json invoke(std::string const& label, std::string const& name, Json args = Json::object())
    {
        return s_app->invoke(label, name, std::move(args));
    }

    // Installs a listener that keeps every payload of `event` in window.__seen[event].
    void record_event(std::string const& label, std::string const& event)
    {
        in_window(label);
        // WebDriver passes its completion callback as the last script argument. It is called only
        // after listen() has resolved, so the listener is in place when this helper returns and an
        // event sent afterwards is caught. A rejection comes back as text, which is not `true` and
        // fails the assertion. Recording the same event twice in one page keeps the old payloads
        // but adds a second listener, so each later event would be stored twice.
        auto answer = driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__seen = window.__seen || {};
window.__seen[arguments[0]] = window.__seen[arguments[0]] || [];
window.__CANTORA_IPC__.listen(arguments[0], (e) => window.__seen[e.event].push(e.payload)).then(() => done(true), (e) => done(String(e)));
)",
            Json::array({ event }));
        ASSERT_TRUE(answer && *answer == true) << (answer ? answer->dump() : answer.error());
    }

    // Leaves the driver in window `label`. The list is empty when nothing was recorded and also
    // when the script could not run, which lets a wait_until poll simply try again.
    Json seen(std::string const& label, std::string const& event)
    {
        in_window(label);
        auto answer
            = driver().execute("return (window.__seen && window.__seen[arguments[0]]) || [];", Json::array({ event }));
        return answer ? *answer : Json::array();
    }
};

TEST_F(RealWindows, BothWindowsCarryTheirLabelAndRole)
{
    in_window("main");
    EXPECT_EQ(*driver().execute("return location.search;"), "");
    EXPECT_EQ(*driver().execute("return [__CANTORA_IPC__.label, __CANTORA_IPC__.runtime];"),
        Json::array({ "main", "cantora-webkit" }));
    in_window("overlay");
    EXPECT_EQ(*driver().execute("return location.search;"), "?overlay=1");
    EXPECT_EQ(*driver().execute("return [__CANTORA_IPC__.label, __CANTORA_IPC__.runtime];"),
        Json::array({ "overlay", "cantora-webkit" }));
    // Browsers expose crypto.subtle in secure contexts only, so the page's origin has to count as
    // one. This is asked in the overlay, the window selected last.
    EXPECT_EQ(*driver().execute("return window.isSecureContext && !!crypto.subtle;"), true);
}

TEST_F(RealWindows, SoftwareGlRunsTheWebProcessOnFewThreads)
{
    // Xvfb has no GPU. A count the user set is kept; otherwise the host chose its own.
    char const* user = std::getenv("LP_NUM_THREADS");
    // With LP_NUM_THREADS=3 in the test's environment the expected entry is "LP_NUM_THREADS=3";
    // with the variable unset it ends in the host's own constant.
    std::string expected = std::string("LP_NUM_THREADS=") + (user ? user : platform::linux_backend::kSoftwareGlThreads);
    auto processes = s_app->web_processes();
    ASSERT_FALSE(processes.empty()) << "no web process found";
    for (pid_t pid : processes) {
        // The kernel shows the environment a process was started with, as entries separated by NUL
        // bytes, hence the binary read split at '\0'. Whole entries are compared, so a count of 2
        // would not match 20. An unreadable file gives no entries and fails the check.
        std::ifstream environ_file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        std::vector<std::string> entries;
        for (std::string entry; std::getline(environ_file, entry, '\0');)
            entries.push_back(entry);
        EXPECT_NE(std::find(entries.begin(), entries.end(), expected), entries.end()) << "web process " << pid;
    }
}

TEST_F(RealWindows, CommandsAnswerThroughTheRealIpc)
{
    auto report = invoke("main", "now_playing");
    ASSERT_TRUE(report.contains("ok")) << report.dump();
    EXPECT_EQ(report["ok"]["denied"], Json::array());
    EXPECT_EQ(report["ok"]["supported"], true);

    auto device = invoke("main", "device_info");
    ASSERT_TRUE(device.contains("ok")) << device.dump();
    EXPECT_EQ(device["ok"]["platform"], "linux");
    EXPECT_FALSE(device["ok"]["name"].get<std::string>().empty());

    EXPECT_EQ(invoke("overlay", "no_such_command"), Json({ { "err", "command no_such_command not found" } }));
    // A string stands where the command refuses one. Only the start of the message, naming the
    // argument and the command, is compared; the rest is free to differ.
    auto mistyped = invoke("main", "demo_set", Json { { "on", "yes" } });
    EXPECT_TRUE(mistyped["err"].get<std::string>().starts_with("invalid args `on` for command `demo_set`"))
        << mistyped.dump();
    EXPECT_EQ(invoke("overlay", "app.version"), Json({ { "ok", shared::version } }));
}

TEST_F(RealWindows, HttpAndPermissionsRefuseWhatIsOutsideTheirScope)
{
    // The main window may be refused by address: the message repeats the method and the URL, and
    // is compared whole.
    auto outside = invoke("main", "http.fetch",
        Json { { "rid", 1 }, { "method", "GET" }, { "url", "https://example.com/" }, { "headers", Json::array() } });
    EXPECT_EQ(outside, Json({ { "err", "url not allowed on the configured scope: GET https://example.com/" } }));

    auto overlay_fetch = invoke(
        "overlay", "http.fetch", Json { { "rid", 1 }, { "method", "GET" }, { "url", "http://127.0.0.1:8787/" } });
    EXPECT_TRUE(overlay_fetch["err"].get<std::string>().contains("not allowed")) << overlay_fetch.dump();
    auto overlay_opener = invoke("overlay", "opener.open_url", Json { { "url", "https://vocabrie.com" } });
    EXPECT_TRUE(overlay_opener["err"].get<std::string>().contains("not allowed")) << overlay_opener.dump();
    auto file_url = invoke("main", "opener.open_url", Json { { "url", "file:///etc/passwd" } });
    EXPECT_TRUE(file_url["err"].get<std::string>().contains("not allowed")) << file_url.dump();
}

TEST_F(RealWindows, MalformedMessagesAreRefusedWithoutHarm)
{
    in_window("main");
    // Posts straight to the WebKit message handler, so the host receives the text exactly as
    // written here. Each rejection is turned into an { err } object; otherwise the first one would
    // reject Promise.all and hide the other answers. The answers keep the order of the posts.
    auto answer = driver().execute_async(R"(
const done = arguments[arguments.length - 1];
const post = (m) => window.webkit.messageHandlers.cantora.postMessage(m).then((r) => JSON.parse(r), (e) => ({ err: String(e) }));
Promise.all([post('not json'), post('{"name":"x.y","args":7}'), post(JSON.stringify({ name: 'device_info', args: { big: 'x'.repeat(1 << 20) } }))]).then(done);
)");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE((*answer)[0]["err"].get<std::string>().starts_with("invalid IPC message"));
    EXPECT_TRUE((*answer)[1]["err"].get<std::string>().starts_with("invalid args"));
    // The third message is well formed but carries an extra argument of 1 << 20 = 1,048,576
    // characters. It is answered normally, although it was posted after the two bad ones.
    EXPECT_EQ((*answer)[2]["ok"]["platform"], "linux");
}

TEST_F(RealWindows, NowPlayingEventsReachBothWindows)
{
    record_event("main", "now-playing");
    record_event("overlay", "now-playing");
    // The test triggers nothing itself; it waits for the host to send the event. Each poll
    // switches the driver between the windows, asking the overlay only once the main window has a
    // payload.
    EXPECT_TRUE(
        wait_until([&] { return !seen("main", "now-playing").empty() && !seen("overlay", "now-playing").empty(); }));
    auto payload = seen("overlay", "now-playing")[0];
    EXPECT_TRUE(payload["report"].contains("track")) << payload.dump();
    EXPECT_TRUE(payload["at"].is_number());
}

TEST_F(RealWindows, WindowEventsAreRoutedToTheirTargetOnly)
{
    // Both windows listen, so an empty list in the main window means the event was not routed
    // there, not that nobody was recording.
    record_event("main", "cantora:probe");
    record_event("overlay", "cantora:probe");
    in_window("main");
    auto sent = driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.emit('cantora:probe', { from: 'main' }, 'overlay').then(() => done(true), (e) => done(String(e)));
)");
    ASSERT_TRUE(sent && *sent == true);
    EXPECT_TRUE(wait_until([&] { return !seen("overlay", "cantora:probe").empty(); }));
    EXPECT_EQ(seen("overlay", "cantora:probe")[0], Json({ { "from", "main" } }));
    // Read after the overlay has its copy, when the event is known to have been delivered.
    // Straight after the emit, an empty list would prove little.
    EXPECT_TRUE(seen("main", "cantora:probe").empty());
}

TEST_F(RealWindows, ScreenshotsOfBothWindows)
{
    invoke("main", "overlay_set_visible", Json { { "visible", true } });
    for (std::string label : { "main", "overlay" }) {
        in_window(label);
        // A window just shown is drawn with its next frame: until then its picture is empty.
        auto png = driver().screenshot_png();
        // The result of the wait is not checked: when it runs out, the assertions below tell a
        // driver error from a picture that stayed too small.
        wait_until(
            [&] {
                png = driver().screenshot_png();
                return png && png->size() > 1000u;
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(png) << png.error();
        ASSERT_GT(png->size(), 1000u);
        // A PNG file starts with one non-text byte followed by the letters "PNG", hence the offset
        // of 1.
        EXPECT_EQ(png->substr(1, 3), "PNG");
        std::ofstream(artifacts_dir() + "/" + label + ".png", std::ios::binary) << *png;
    }
    invoke("main", "overlay_set_visible", Json { { "visible", false } });
}

TEST_F(RealWindows, SecondStartHandsItsDeepLinkOverAndExits)
{
    record_event("main", "deep-link://new-url");
    struct Case {
        std::vector<std::string> args;
        bool delivered;
    };
    // The order matters. The plain web address and the pair of links come first and must leave no
    // trace; the single link comes last. Once its event arrives, the earlier starts have already
    // ended, so an exact match on one payload also shows that they delivered nothing.
    std::vector<Case> cases = {
        { { "https://vocabrie.com" }, false },
        { { "cantora://auth/apple?ticket=y", "cantora://auth/apple?ticket=z" }, false },
        { { "cantora://auth/apple?ticket=x" }, true },
    };
    for (auto const& c : cases) {
        std::vector<std::string> argv = { CANTORA_EXECUTABLE };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        pid_t second = spawn_group(argv, environment_with({}));
        ASSERT_GT(second, 0);
        int status = -1;
        // With WNOHANG, waitpid returns 0 while the child still runs, so the wait keeps its time
        // limit instead of blocking. The call that returns the pid also reaps the child and fills
        // `status`.
        ASSERT_TRUE(wait_until([&] { return waitpid(second, &status, WNOHANG) == second; }))
            << "the second start did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(wait_until([&] { return !seen("main", "deep-link://new-url").empty(); }));
    // Each payload is itself a list of links, so one event with one link reads as a list within a
    // list.
    EXPECT_EQ(seen("main", "deep-link://new-url"), Json::parse(R"([["cantora://auth/apple?ticket=x"]])"));
    EXPECT_EQ(invoke("main", "deep_link.get_current"), Json::parse(R"({"ok":["cantora://auth/apple?ticket=x"]})"));
}

} // namespace

namespace {

TEST_F(RealWindows, MovingTheOverlayReportsItsNewPhysicalPosition)
{
    invoke("main", "overlay_set_visible", Json { { "visible", true } });
    record_event("overlay", "window://moved");
    auto moved = invoke("overlay", "window.set_position", Json { { "x", 120 }, { "y", 80 }, { "unit", "physical" } });
    EXPECT_EQ(moved, Json({ { "ok", nullptr } }));
    // Only the latest report is compared, so positions reported on the way to 120, 80 do no harm.
    EXPECT_TRUE(wait_until([&] {
        auto events = seen("overlay", "window://moved");
        return !events.empty() && events.back() == Json({ { "x", 120 }, { "y", 80 } });
    })) << seen("overlay", "window://moved").dump();
    EXPECT_EQ(invoke("overlay", "window.outer_position"), Json({ { "ok", { { "x", 120 }, { "y", 80 } } } }));
    auto size = invoke("overlay", "window.inner_size");
    EXPECT_GT(size["ok"]["width"].get<int>(), 0) << size.dump();
    invoke("main", "overlay_set_visible", Json { { "visible", false } });
}

} // namespace

namespace {

// Blocks until xdotool has ended, so pointer steps happen in the order written. The text goes
// through a shell, and 0 means the tool ran and succeeded.
int xdotool(std::string const& args)
{
    return std::system(("xdotool " + args).c_str());
}

// A move the host is asked for after a quick click has ended would follow the pointer until the next
// click; one asked for while the button is down follows it until the release.
TEST_F(RealWindows, TheWindowMovesOnlyWhileTheButtonIsDown)
{
    auto const start = invoke("main", "window.outer_position")["ok"];
    ASSERT_TRUE(start.is_object()) << start.dump();
    // A point inside the window near its top edge: a window at 100, 50 gives 340, 74.
    int const x = start["x"].get<int>() + 240, y = start["y"].get<int>() + 24;
    ASSERT_EQ(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);

    // The command answers ok with no button down as well, so its reply does not tell whether a
    // move began; only the window's position does.
    EXPECT_EQ(invoke("main", "window.start_dragging"), Json({ { "ok", nullptr } }));
    ASSERT_EQ(xdotool("mousemove_relative -- 90 60"), 0);
    ASSERT_EQ(xdotool("mousemove_relative -- 30 20"), 0);
    // An inverted wait: when the window rightly stays put, this takes the full two seconds.
    EXPECT_FALSE(
        wait_until([&] { return invoke("main", "window.outer_position")["ok"] != start; }, std::chrono::seconds(2)))
        << "the window followed the pointer with no button down";
    if (invoke("main", "window.outer_position")["ok"] != start)
        xdotool("click 1"); // let go of a glued window before the next test

    // The two moves above left the pointer 120 right and 80 below the starting point, so it goes
    // back there before the button is pressed.
    ASSERT_EQ(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1"), 0);
    EXPECT_EQ(invoke("main", "window.start_dragging"), Json({ { "ok", nullptr } }));
    for (int step = 0; step < 4; ++step)
        ASSERT_EQ(xdotool("mousemove_relative -- 20 10"), 0);
    EXPECT_TRUE(
        wait_until([&] { return invoke("main", "window.outer_position")["ok"] != start; }, std::chrono::seconds(5)))
        << "the window did not follow a held button";
    // The button is released before the window is put back; while held, the window could still
    // follow the pointer.
    ASSERT_EQ(xdotool("mouseup 1"), 0);
    invoke("main", "window.set_position", Json { { "x", start["x"] }, { "y", start["y"] }, { "unit", "physical" } });
}

} // namespace

namespace {

// WebKit ends a driver's session when a controlled view's web process dies, and a driver that started
// the app ends the app with it; so this test starts the app itself and attaches a driver again after.
TEST(RealWindowsRecovery, BothWindowsComeBackWhenTheWebProcessDies)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display: run host/tests/run-linux-tests.sh";
    // GoogleTest finishes one suite, including its teardown, before it begins another, so the app
    // shared by RealWindows is not running beside this one.
    auto started = DrivenApp::start(Profile::session_user, Launch::by_test);
    ASSERT_TRUE(started) << started.error();
    auto& app = **started;
    auto invoke = [&](std::string const& label, std::string const& name, Json args = Json::object()) {
        return app.invoke(label, name, std::move(args));
    };
    // Visible and locked are set through the host now, so that the end of the test can tell
    // whether they outlived the page.
    invoke("main", "overlay_set_visible", Json { { "visible", true } });
    invoke("main", "overlay_set_locked", Json { { "locked", true } });
    auto before = app.web_processes();
    // With an empty list the loop below would kill nothing, and the test would pass without a
    // recovery having taken place.
    ASSERT_FALSE(before.empty()) << "no web process found";
    for (pid_t pid : before)
        kill(pid, SIGKILL);

    std::string attach_error;
    // Attaching can fail while the app is still recovering, so it is retried; the last error is
    // kept for the failure message.
    ASSERT_TRUE(wait_until([&] {
        auto attached = app.reattach();
        attach_error = attached ? "" : attached.error();
        return attached.has_value();
    })) << attach_error;
    // The IPC object is injected afresh and answers in both windows.
    for (std::string label : { "main", "overlay" }) {
        Json last;
        // The command is sent afresh in each round, since a page still loading may not answer. The
        // assignment inside the comparison keeps the last reply for the message.
        EXPECT_TRUE(wait_until([&] {
            return (last = invoke(label, "app.version")) == Json({ { "ok", shared::version } }); // config/manifest.json
        })) << label
            << " did not come back: " << last.dump();
    }
    auto after = app.web_processes();
    EXPECT_FALSE(after.empty());
    // No old process id may appear again: this shows that the answers above came from replacements
    // and not from a process that survived.
    for (pid_t pid : after)
        EXPECT_TRUE(std::find(before.begin(), before.end(), pid) == before.end()) << "a new process";
    // The overlay kept what the host holds for it.
    auto status = invoke("main", "overlay_status");
    EXPECT_EQ(status["ok"]["visible"], true) << status.dump();
    EXPECT_EQ(status["ok"]["locked"], true) << status.dump();
}

} // namespace
