// The real overlay window as the X server sees it: its reset size, and under a framing window manager
// (openbox) its "all workspaces" and keep-above states and its place through hide, show and the lock,
// and overlay_status following what is really mapped.
#include "linux/driven_app.h"
#include "linux/x11_probe.h"
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

int run(std::vector<std::string> const& argv)
{
    pid_t pid = spawn_group(argv, environment_with({}));
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OverlayWindow : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<DrivenApp> app;
    pid_t openbox { -1 };

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run inside scripts/headless";
        bool with_wm = GetParam();
        if (window_manager_running() != with_wm && !with_wm)
            GTEST_SKIP() << "a window manager runs on this display";
        if (with_wm && !window_manager_running()) {
            openbox = spawn_group({ "openbox", "--sm-disable" }, environment_with({}));
            ASSERT_TRUE(wait_until(window_manager_running, std::chrono::seconds(10))) << "openbox did not start";
        }
        // Fresh local storage: an overlay position another test saved would otherwise be restored at load.
        auto started = DrivenApp::start(Profile::new_user);
        ASSERT_TRUE(started) << started.error();
        app = std::move(*started);
    }
    void TearDown() override
    {
        app.reset();
        end_group(openbox);
    }

    Json invoke(std::string const& name, Json args = Json::object())
    {
        return app->invoke("main", name, std::move(args));
    }
    bool status_visible() { return invoke("overlay_status")["ok"]["visible"] == true; }

    // The overlay once the server has it in the wanted map state.
    X11Window overlay_when(bool viewable)
    {
        std::optional<X11Window> seen;
        wait_until([&] { return (seen = find_window_by_role("overlay")) && seen->viewable == viewable; },
            std::chrono::seconds(10));
        EXPECT_TRUE(seen && seen->viewable == viewable)
            << "the overlay never became " << (viewable ? "viewable" : "unmapped");
        return seen.value_or(X11Window {});
    }
};

} // namespace

TEST_P(OverlayWindow, KeepsItsSizeStatesAndPlaceThroughHideShowAndTheLock)
{
    bool with_wm = GetParam();
    ASSERT_EQ(invoke("overlay_set_visible", Json { { "visible", true } }), Json::parse(R"({"ok":null})"));
    auto shown = overlay_when(true);
    // The overlay's document fits the window's height to its lyric box once it has laid that out.
    EXPECT_TRUE(wait_until(
        [&] {
            if (!app->in_window("overlay"))
                return false;
            auto content
                = app->script("return Math.ceil(document.querySelector('.ov-wrap').getBoundingClientRect().height);");
            auto now = find_window_by_role("overlay");
            return content.is_number() && now && now->height == content.get<int>();
        },
        std::chrono::seconds(10)))
        << "the window never took its content's height";
    shown = overlay_when(true);
    EXPECT_EQ(shown.width, 1000);
    // The overlay's document fits the height to its lyric box; never the web view's natural height.
    EXPECT_GT(shown.height, 0);
    EXPECT_LE(shown.height, 170) << "the overlay's own height, not the web view's natural one";
    EXPECT_NE(shown.x, 0);
    EXPECT_NE(shown.y, 0);
    EXPECT_TRUE(status_visible());
    auto expect_states = [&](X11Window const& window, char const* when) {
        if (!with_wm)
            return;
        EXPECT_TRUE(on_all_workspaces(window)) << when << ": desktop " << window.desktop;
        EXPECT_TRUE(has_state(window, "_NET_WM_STATE_ABOVE")) << when;
    };
    expect_states(shown, "first show");

    invoke("overlay_set_visible", Json { { "visible", false } });
    overlay_when(false);
    EXPECT_FALSE(status_visible());
    MapWatch watch;
    invoke("overlay_set_visible", Json { { "visible", true } });
    auto again = overlay_when(true);
    expect_states(again, "shown again");
    EXPECT_EQ(std::make_pair(again.x, again.y), std::make_pair(shown.x, shown.y)) << "shown again";
    // A window manager's own placement, corrected only after the map, would show it elsewhere first.
    auto top_level = again.framed ? again.parent : again.id;
    EXPECT_EQ(watch.place_at_map(top_level), watch.place_now(top_level)) << "shown again: where it first appeared";
    EXPECT_EQ(std::make_pair(again.width, again.height), std::make_pair(1000, shown.height));

    invoke("overlay_set_locked", Json { { "locked", true } });
    auto locked = overlay_when(true);
    EXPECT_EQ(std::make_pair(locked.x, locked.y), std::make_pair(shown.x, shown.y)) << "locked";
    invoke("overlay_set_locked", Json { { "locked", false } });
    // Unlocking remaps the window; it comes back where it was, with its states.
    EXPECT_TRUE(wait_until(
        [&] {
            auto now = find_window_by_role("overlay");
            return now && now->viewable && (!with_wm || has_state(*now, "_NET_WM_STATE_ABOVE"));
        },
        std::chrono::seconds(10)));
    auto unlocked = overlay_when(true);
    EXPECT_EQ(std::make_pair(unlocked.x, unlocked.y), std::make_pair(shown.x, shown.y)) << "unlocked";
    expect_states(unlocked, "unlocked");

    if (with_wm) {
        // Minimised by the window manager: really unmapped, so not visible, and showing brings it back.
        ASSERT_EQ(run({ "xdotool", "windowminimize", std::to_string(unlocked.id) }), 0);
        overlay_when(false);
        EXPECT_TRUE(wait_until([&] { return !status_visible(); }, std::chrono::seconds(5)))
            << "status follows the map state";
        invoke("overlay_set_visible", Json { { "visible", true } });
        auto restored = overlay_when(true);
        EXPECT_EQ(std::make_pair(restored.x, restored.y), std::make_pair(shown.x, shown.y)) << "restored";
        EXPECT_TRUE(status_visible());
    }
    invoke("overlay_set_visible", Json { { "visible", false } });
}

// What one window's document heard of "cantora:overlay", and the last "window://moved" it got.
constexpr char const* kRecordOverlayEvents = R"(
const done = arguments[arguments.length - 1];
window.__overlayEvents = [];
window.__lastMove = null;
Promise.all([
  window.__CANTORA_IPC__.listen('cantora:overlay', (e) => window.__overlayEvents.push(e.payload)),
  window.__CANTORA_IPC__.listen('window://moved', (e) => { window.__lastMove = e.payload; }),
]).then(() => done(true), (e) => done(String(e)));
)";

// Statuses compared by value: the driver hands objects back with their keys sorted.
nlohmann::json status_json(bool visible, bool locked)
{
    return nlohmann::json { { "visible", visible }, { "locked", locked } };
}

nlohmann::json by_value(Json const& value)
{
    return nlohmann::json::parse(value.dump());
}

TEST_P(OverlayWindow, EachRequestPublishesOnceAndTheLockNeverReportsAHide)
{
    bool with_wm = GetParam();
    for (std::string label : { "main", "overlay" }) {
        ASSERT_TRUE(app->in_window(label));
        auto recording = app->driver().execute_async(kRecordOverlayEvents);
        ASSERT_TRUE(recording && *recording == true) << (recording ? recording->dump() : recording.error());
    }
    auto heard = [&](std::string const& label) {
        (void)app->in_window(label);
        auto events = app->script("return window.__overlayEvents;");
        return by_value(events.is_array() ? events : Json::array());
    };
    // The overlay in the wanted lock state as the server has it: (un)managed, viewable, and managed again
    // with its keep-above state when unlocked under a window manager.
    auto settled_as = [&](bool locked) {
        return wait_until(
            [&] {
                auto now = find_window_by_role("overlay");
                return now && now->viewable && now->override_redirect == locked
                    && (!with_wm || locked || (now->framed && has_state(*now, "_NET_WM_STATE_ABOVE")));
            },
            std::chrono::seconds(10));
    };
    // Every event the host sent before this point has reached the overlay's document: the host handles the
    // server's events in order, and a move of the window is the last one.
    auto everything_delivered = [&] {
        auto now = find_window_by_role("overlay");
        ASSERT_TRUE(now);
        int x = now->x + 1;
        ASSERT_EQ(
            run({ "xdotool", "windowmove", std::to_string(now->id), std::to_string(x), std::to_string(now->y) }), 0);
        EXPECT_TRUE(wait_until([&] {
            (void)app->in_window("overlay");
            auto move = app->script("return window.__lastMove;");
            return move.is_object() && move.value("x", -1) == x;
        })) << "the move never reached the overlay";
    };

    invoke("overlay_set_visible", Json { { "visible", true } });
    overlay_when(true);
    invoke("overlay_set_visible", Json { { "visible", true } });
    invoke("overlay_set_locked", Json { { "locked", true } });
    ASSERT_TRUE(settled_as(true));
    invoke("overlay_set_locked", Json { { "locked", false } });
    ASSERT_TRUE(settled_as(false));
    // Two quick presses of the lock shortcut: the second comes while the first one's remap runs.
    ASSERT_EQ(run({ "xdotool", "key", "ctrl+alt+l", "key", "ctrl+alt+l" }), 0);
    EXPECT_TRUE(wait_until([&] { return heard("overlay").size() >= 6; }, std::chrono::seconds(10)))
        << heard("overlay").dump();
    ASSERT_TRUE(settled_as(false));
    everything_delivered();

    nlohmann::json const expected = nlohmann::json::array({ status_json(true, false), status_json(true, false),
        status_json(true, true), status_json(true, false), status_json(true, true), status_json(true, false) });
    EXPECT_EQ(heard("overlay"), expected);
    EXPECT_EQ(heard("main"), expected);
    EXPECT_EQ(by_value(invoke("overlay_status")["ok"]), status_json(true, false));

    invoke("overlay_set_visible", Json { { "visible", false } });
    overlay_when(false);
    EXPECT_TRUE(wait_until([&] { return heard("main").size() > expected.size(); }));
    EXPECT_EQ(heard("main").back(), status_json(false, false));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OverlayWindow, ::testing::Values(false, true),
    [](auto const& info) { return info.param ? std::string("Openbox") : std::string("NoWindowManager"); });
