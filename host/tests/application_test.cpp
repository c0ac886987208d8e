// The Application built against fakes: start-up, window policy, and the subsystems it owns (the overlay
// control and the demo clock are its members, one per Application). Test thread.
#include "app/application.h"
#include "fakes/app_fakes.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_media_sessions.h"
#include "fakes/overlay_fakes.h"
#include "fakes/queue_executor.h"
#include "overlay/tray_items.h"
#include "platform/credential_store.h"
#include "platform/global_shortcut.h"
#include "shared_facts.h"
#include <gtest/gtest.h>
#include <set>

using namespace cantora;

namespace {

// A sorted set, so a payload compares with a shared field list whatever the order of its keys, and
// a missing key fails the comparison just as an extra one does.
std::set<std::string> keys_of(Json const& object)
{
    std::set<std::string> out;
    for (auto const& [key, value] : object.items())
        out.insert(key);
    return out;
}

// Gives a shared name list the same type as keys_of returns. A name listed twice would collapse
// into one.
template <std::size_t N> std::set<std::string> names(std::array<std::string_view, N> const& list)
{
    return { list.begin(), list.end() };
}

// One Application over its own set of fakes.
struct Rig {
    // The config is held by reference, so it has to outlive the Rig. The fakes stand before app
    // for the same reason: members are destroyed in reverse order, and the Application has
    // pointers to them.
    AppConfig const& config;
    fakes::FakeWebEngine engine;
    // The reference stays good when create_window hands the window over, because only the
    // unique_ptr moves and not the window. It is valid for as long as the new owner keeps the
    // window.
    fakes::FakeWindow& main = engine.prepare<fakes::FakeWindow>("main");
    fakes::FakeWindow& overlay = engine.prepare<fakes::FakeWindow>("overlay");
    fakes::FakeMonitors monitors;
    fakes::FakeTray tray;
    fakes::FakeShortcuts shortcut;
    fakes::FakeCredentialStore credentials;
    fakes::FakeMediaSessions sessions;
    fakes::FakeOpener opener;
    fakes::FakeSchemeRegistrar schemes;
    fakes::FakeClock clock;
    fakes::FakeDeviceIdentity device;
    fakes::QueueExecutor executor;
    fakes::FakeInstaller installer;
    // Has to be set before app is built, since services() copies it into the platform facts.
    std::string installation { "build" };
    std::vector<int> exits;
    int restarts { 0 };
    // The saves of local storage the engine had made at each exit or restart.
    std::vector<std::size_t> saves_at_end;
    // Must stay the last member: its initialiser calls services(), which takes the address of the
    // fakes above and reads installation.
    Application app;

    // With a manual poller start no reading comes on its own, so a test drives each one through
    // poll_once.
    explicit Rig(AppConfig const& c, std::string kind = "build")
        : config(c)
        , installation(std::move(kind))
        , app(c, services(), PollerStart::Manual)
    {
    }

    // Each call adds a monitor to the fake, so the constructor's single call leaves exactly one
    // and a further call would leave a duplicate.
    PlatformServices services()
    {
        monitors.monitors.push_back({ "primary", { 0, 0 }, { 1920, 1080 }, 1.0 });
        PlatformServices out;
        out.facts = { "linux", "linux-x86_64", installation };
        out.installer = &installer;
        out.executor = &executor;
        out.web_engine = &engine;
        out.monitors = &monitors;
        out.media_sessions = &sessions;
        out.credentials = &credentials;
        out.tray = &tray;
        out.shortcut = &shortcut;
        out.opener = &opener;
        out.schemes = &schemes;
        out.clock = &clock;
        out.device = &device;
        // Ends nothing: it notes the status and how many saves had been made by then, which lets a
        // test tell a save before the exit from one after it. The callback captures this, so a Rig
        // must stay where it was built.
        out.request_exit = [this](int status) {
            exits.push_back(status);
            saves_at_end.push_back(engine.saves.size());
        };
        out.request_restart = [this] {
            ++restarts;
            saves_at_end.push_back(engine.saves.size());
        };
        return out;
    }

    // Calling it again on the same Rig plays a later launch of the program while the first is
    // still running.
    std::expected<void, std::string> start(std::vector<std::string> args = { "cantora" }) { return app.on_start(args); }

    // An invoke through the IPC router, answered after the executor ran what it queued.
    Json invoke(std::string const& label, Json const& message)
    {
        // The answer may come during on_message or from a task it queued, and the drain covers
        // both. The callback writes to replies by reference, so the answer has to come before this
        // function returns.
        std::vector<Json> replies;
        app.on_message(label, message.dump(), [&](std::string const& text) { replies.push_back(Json::parse(text)); });
        executor.drain();
        // Exactly one reply is expected; none or two fail the test here. With none, a null Json is
        // returned so that front() is not called on an empty vector.
        EXPECT_EQ(replies.size(), 1u) << message.dump();
        return replies.empty() ? Json() : replies.front();
    }

    // The events of this name each window's document received, after the executor ran what it queued.
    std::vector<fakes::EmittedEvent> emitted(std::string_view name)
    {
        // Results are grouped by window, main first, and not by the time they were sent. They pile
        // up over a test until forget_events clears them.
        executor.drain();
        std::vector<fakes::EmittedEvent> out;
        for (auto* window : { &main, &overlay })
            for (auto const& [event, payload] : window->dispatched)
                if (event == name)
                    out.push_back({ window->label(), event, payload });
        return out;
    }
    void forget_events()
    {
        // Drained before clearing, so that events still queued by earlier steps are dropped too
        // and do not turn up in the next call of emitted.
        executor.drain();
        main.dispatched.clear();
        overlay.dispatched.clear();
    }
};

// Each test builds its own config. As a fixture member it outlives the Rigs in the test body,
// which refer to it.
struct ApplicationTest : ::testing::Test {
    AppConfig config = *build_compiled_app_config();
};

TEST_F(ApplicationTest, FirstStartOpensWindowsAndRunsSetupOnce)
{
    Rig rig(config);
    EXPECT_FALSE(rig.app.started());
    ASSERT_TRUE(rig.start({ "cantora", "cantora://signin?code=1" }));
    EXPECT_TRUE(rig.app.started());
    std::vector<std::string> table;
    for (auto const& window : config.windows)
        table.push_back(window.label);
    EXPECT_EQ(rig.engine.created, table) << "every window of the table, in its order";
    EXPECT_TRUE(rig.main.visible) << "the main window shows at start";
    EXPECT_FALSE(rig.overlay.visible) << "the overlay starts hidden";
    // One registration call that carries the whole list of schemes, not one call for each scheme.
    EXPECT_EQ(rig.schemes.registered, std::vector<std::vector<std::string>> { config.deep_link_schemes });
    EXPECT_FALSE(rig.tray.items.empty());
    EXPECT_EQ(rig.shortcut.registered.size(), 1u);
    EXPECT_TRUE(rig.overlay.logical_position.has_value()) << "the overlay placement is reset at setup";
    EXPECT_EQ(rig.app.deep_link().current(), std::optional<std::string>("cantora://signin?code=1"));
    EXPECT_EQ(rig.invoke("main", { { "name", "deep_link.get_current" } }),
        Json({ { "ok", Json::array({ "cantora://signin?code=1" }) } }));
    // A link given at the first start is kept for deep_link.get_current to fetch, and no event
    // goes out for it.
    EXPECT_TRUE(rig.emitted(shared::ipc::deep_link_event).empty());
}

TEST_F(ApplicationTest, SecondStartHandsOverItsDeepLinkAndBringsMainForward)
{
    struct Case {
        std::vector<std::string> args;
        bool carries_link;
    };
    // Only an argument with a configured scheme counts as a link. The web address in the third
    // case is treated like a start without arguments.
    Case const cases[] = {
        { { "cantora", "cantora://callback?x=2" }, true },
        { { "cantora" }, false },
        { { "cantora", "https://example.com" }, false },
    };
    for (auto const& c : cases) {
        // A new Rig for each case, because the one-time setup happens on its first start and the
        // second start is the one under test.
        Rig rig(config);
        ASSERT_TRUE(rig.start());
        // Drops what the first start caused, so the events and the window log read below belong to
        // the second start alone.
        rig.forget_events();
        rig.main.log.clear();
        ASSERT_TRUE(rig.start(c.args));
        EXPECT_EQ(rig.engine.created.size(), config.windows.size()) << "windows open only on the first start";
        EXPECT_EQ(rig.schemes.registered.size(), 1u);
        auto links = rig.emitted(shared::ipc::deep_link_event);
        if (c.carries_link) {
            ASSERT_EQ(links.size(), 2u) << "every window hears the link";
            for (auto const& link : links)
                EXPECT_EQ(link.payload, Json::array({ c.args[1] }));
        } else {
            EXPECT_TRUE(links.empty());
        }
        // Main comes forward with or without a link, and the comparison fixes the order of the
        // three calls as well.
        EXPECT_EQ(rig.main.log, (std::vector<std::string> { "unminimize", "show", "focus" }));
    }
}

TEST_F(ApplicationTest, AFailingTrayFailsTheFirstStart)
{
    Rig rig(config);
    // The tray fake refuses to be created, and its own text has to come out of on_start as the
    // error.
    rig.tray.fail_create = true;
    auto started = rig.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "no notification area");
}

TEST_F(ApplicationTest, ClosingTheOverlayHidesItThroughTheOverlayControl)
{
    Rig rig(config);
    ASSERT_TRUE(rig.start());
    // Shown through the command first, so that the close has a visible window and a ticked tray
    // item to undo.
    ASSERT_EQ(rig.invoke("main", { { "name", "overlay_set_visible" }, { "args", { { "visible", true } } } }),
        Json({ { "ok", nullptr } }));
    ASSERT_TRUE(rig.overlay.visible);
    EXPECT_TRUE(rig.tray.find(std::string(overlay::item_overlay))->checked);
    rig.forget_events();

    // The close goes through the same control as the command, so the window, the tray's tick and
    // the status sent to the documents have to change together.
    rig.app.on_close_request("overlay");
    EXPECT_FALSE(rig.overlay.visible);
    EXPECT_FALSE(rig.tray.find(std::string(overlay::item_overlay))->checked);
    auto published = rig.emitted(shared::ipc::overlay_event);
    ASSERT_EQ(published.size(), 2u) << "both windows hear the new status";
    for (auto const& status : published) {
        EXPECT_EQ(keys_of(status.payload), names(shared::ipc::overlay_fields));
        EXPECT_EQ(status.payload.at("visible"), false);
    }

    // The main window hides while a tray icon can bring it back: closing it then ends nothing.
    rig.tray.host = true;
    // Set by hand so that the check after the close can pass only if the close itself hid the
    // window.
    rig.main.visible = true;
    rig.app.on_close_request("main");
    EXPECT_FALSE(rig.main.visible);
    EXPECT_TRUE(rig.exits.empty());
    rig.app.on_close_request("nowhere"); // unknown labels change nothing
    EXPECT_TRUE(rig.exits.empty());
}

TEST_F(ApplicationTest, EveryApplicationHasItsOwnOverlayControl)
{
    Rig first(config);
    Rig second(config);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    EXPECT_NE(&first.app.overlay(), &second.app.overlay());

    // If the two Applications shared a control, locking the first would show in the second's flag,
    // in its status or in an event to its windows. The checks below look at all three.
    EXPECT_EQ(first.invoke("main", { { "name", "overlay_set_locked" }, { "args", { { "locked", true } } } }),
        Json({ { "ok", nullptr } }));
    EXPECT_TRUE(first.app.overlay().locked());
    EXPECT_TRUE(first.overlay.ignores_cursor);
    EXPECT_FALSE(second.app.overlay().locked());
    EXPECT_EQ(second.invoke("main", { { "name", "overlay_status" } }),
        Json({ { "ok", { { "visible", false }, { "locked", false } } } }));
    EXPECT_TRUE(second.emitted(shared::ipc::overlay_event).empty());
}

TEST_F(ApplicationTest, EveryApplicationHasItsOwnDemoClock)
{
    Rig first(config);
    Rig second(config);
    // Neither Rig is started: the commands used here answer without on_start.
    EXPECT_NE(&first.app.demo_clock(), &second.app.demo_clock());
    EXPECT_EQ(
        first.invoke("main", { { "name", "demo_set" }, { "args", { { "on", true } } } }), Json({ { "ok", nullptr } }));
    EXPECT_TRUE(first.app.demo_clock().is_on());
    EXPECT_FALSE(second.app.demo_clock().is_on());

    // The reading of the one with the demo on shows the shared demo song; the other's shows nothing.
    auto first_report = first.invoke("main", { { "name", "now_playing" } }).at("ok");
    auto second_report = second.invoke("main", { { "name", "now_playing" } }).at("ok");
    // Checked against null and not for absence: the track key is there even when nothing plays.
    EXPECT_EQ(second_report.at("track"), Json(nullptr));
    auto track = first_report.at("track");
    EXPECT_EQ(keys_of(track), names(shared::ipc::track_fields));
    EXPECT_EQ(track.at("source"), shared::demo_song::source);
    EXPECT_EQ(track.at("trackId"), shared::demo_song::track_id);
    EXPECT_EQ(track.at("title"), shared::demo_song::title);
    EXPECT_EQ(track.at("artist"), shared::demo_song::artist);
    EXPECT_EQ(track.at("album"), shared::demo_song::album);
    EXPECT_EQ(track.at("duration"), shared::demo_song::duration_seconds);

    // Paused, a seek past the end stops at the shared limit.
    auto command = [&](Json args) {
        return first.invoke("main", { { "name", "player_command" }, { "args", std::move(args) } });
    };
    EXPECT_EQ(command({ { "source", "demo" }, { "action", "playpause" } }), Json({ { "ok", nullptr } }));
    // The position 1000 lies past the limit, so the reading gives seek_limit_seconds itself.
    // Pausing first keeps a running song from adding to the position before it is read.
    EXPECT_EQ(
        command({ { "source", "demo" }, { "action", "seek" }, { "position", 1000 } }), Json({ { "ok", nullptr } }));
    EXPECT_EQ(first.invoke("main", { { "name", "now_playing" } }).at("ok").at("track").at("position"),
        shared::demo_song::seek_limit_seconds);
}

TEST_F(ApplicationTest, ThePollerReadsThroughTheApplicationsDemoClock)
{
    Rig rig(config);
    ASSERT_TRUE(rig.start());
    rig.forget_events();
    rig.app.demo_clock().set_on(true);
    // The wake is requested before the poll, so the wait inside poll_once ends because of it and
    // the result is Woken.
    rig.app.context().wake.request();
    EXPECT_EQ(rig.app.poll_once(), now_playing::WaitEnd::Woken);
    auto readings = rig.emitted(shared::ipc::now_playing_event);
    // One poll, two events: each of the two windows receives the same reading.
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(keys_of(readings[0].payload), names(shared::ipc::now_playing_fields));
    EXPECT_EQ(keys_of(readings[0].payload.at("report")), names(shared::ipc::report_fields));
    EXPECT_EQ(readings[0].payload.at("report").at("track").at("trackId"), shared::demo_song::track_id);
}

TEST_F(ApplicationTest, MovedWindowsHearTheirPosition)
{
    Rig rig(config);
    ASSERT_TRUE(rig.start());
    rig.forget_events();
    rig.app.on_moved("overlay", { 120, -4 });
    auto moved = rig.emitted(shared::ipc::moved_event);
    // Only the window that moved is told, unlike the status events, which go to both. The negative
    // y passes through unchanged, as a position may lie above the origin.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].target, "overlay");
    EXPECT_EQ(keys_of(moved[0].payload), names(shared::ipc::moved_fields));
    EXPECT_EQ(moved[0].payload, Json({ { "x", 120 }, { "y", -4 } }));
}

TEST_F(ApplicationTest, AnEndedWebProcessReloadsBothDocumentsOnce)
{
    Rig rig(config);
    ASSERT_TRUE(rig.start());
    // Both views share the process: their two reports of one end bring each document back once.
    rig.engine.listener->on_web_process_ended("main");
    rig.engine.listener->on_web_process_ended("overlay");
    rig.executor.drain();
    EXPECT_EQ(rig.main.reloads, 1);
    EXPECT_EQ(rig.overlay.reloads, 1);
    // No answer is waiting, so the user was not asked whether to retry. That question is for
    // repeated ends, and two reports of a single end must not count as a repeat.
    EXPECT_TRUE(rig.engine.answers.empty());
    EXPECT_TRUE(rig.exits.empty());
}

TEST_F(ApplicationTest, OnlyTheOpenersSchemesLeaveForTheSystem)
{
    Rig rig(config);
    // The https and mailto links go out in the order given. The script, file, cantora-app and
    // empty ones are dropped without an error or an exit.
    std::vector<std::string> const links = {
        "https://lrclib.net/",
        "mailto:hello@example.com",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "cantora-app://localhost/index.html",
        "",
    };
    for (auto const& link : links)
        rig.app.on_external_link(link);
    EXPECT_EQ(rig.opener.opened, (std::vector<std::string> { "https://lrclib.net/", "mailto:hello@example.com" }));
}

TEST_F(ApplicationTest, TheTraysQuitEndsTheLoopWithItsStatus)
{
    Rig rig(config);
    ASSERT_TRUE(rig.start());
    // The handler is expected to be in place once start has returned; the assertion stops the test
    // before a missing one is called.
    ASSERT_TRUE(rig.tray.on_item);
    rig.tray.on_item(std::string(overlay::item_quit));
    EXPECT_EQ(rig.exits, std::vector<int> { 0 });
}

TEST_F(ApplicationTest, EveryWayOutSavesLocalStorageBeforeTheLoopEnds)
{
    // The leave function takes one way out on a started Rig. The expected exits are the statuses
    // passed to request_exit; a restart is counted separately and leaves that list empty.
    struct Case {
        std::string name;
        std::function<void(Rig&)> leave;
        std::vector<int> exits;
        int restarts;
    };
    std::vector<Case> const cases = {
        { "the tray's quit item", [](Rig& rig) { rig.tray.on_item(std::string(overlay::item_quit)); }, { 0 }, 0 },
        { "a signal from the session", [](Rig& rig) { rig.app.context().request_exit(0); }, { 0 }, 0 },
        { "the account panel's quit",
            [](Rig& rig) {
                EXPECT_EQ(rig.invoke("main", { { "name", "app_quit" } }), Json({ { "ok", nullptr } }));
            },
            { 0 }, 0 },
        { "closing the main window where no tray icon shows",
            [](Rig& rig) {
                // With no tray icon a hidden main window could not be brought back, so closing it
                // ends the program instead of hiding it.
                rig.tray.host = false;
                rig.app.on_close_request("main");
            },
            { 0 }, 0 },
        { "the restart after an update",
            [](Rig& rig) {
                EXPECT_EQ(rig.invoke("main", { { "name", "process.restart" } }), Json({ { "ok", nullptr } }));
            },
            {}, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(config);
        ASSERT_TRUE(rig.start());
        c.leave(rig);
        EXPECT_EQ(rig.exits, c.exits);
        EXPECT_EQ(rig.restarts, c.restarts);
        // Comparing the whole vector checks two things: that there was a single save, and that it
        // was given the shared time limit.
        EXPECT_EQ(rig.engine.saves, std::vector<std::chrono::milliseconds> { kLocalStorageSaveLimit });
        // The list has one entry because the program ended once, and the entry is 1 because the
        // save was already recorded then. A save made after the exit request would leave 0 here.
        EXPECT_EQ(rig.saves_at_end, std::vector<std::size_t> { 1 }) << "saved before the loop ends";
        EXPECT_EQ(rig.engine.saved_windows, (std::vector<std::string> { "main", "overlay" }));
    }
}

TEST_F(ApplicationTest, ASecondExitRequestWhileSavingEndsNothingTwice)
{
    Rig rig(config);
    ASSERT_TRUE(rig.start());
    // A second signal arrives while the engine turns the loop to save.
    rig.engine.on_save = [&rig] { rig.app.context().request_exit(0); };
    // This request starts the save, the engine calls on_save from inside it, and the nested
    // request arrives while the first is unfinished. It must not start a save of its own, which
    // would run on_save again, nor add a second exit status.
    rig.app.context().request_exit(0);
    EXPECT_EQ(rig.engine.saves.size(), 1u);
    EXPECT_EQ(rig.exits, std::vector<int> { 0 });
}

TEST_F(ApplicationTest, OnlyAnArchivesCopyUsesTheInstallerAndAPackagedCopyChecksForNoUpdate)
{
    struct Case {
        std::string installation;
        int leftover_removals;
        bool checks;
    };
    // An archive copy clears leftovers once and may check for updates, a build checks but leaves
    // the installer alone, and a package does neither.
    Case const cases[] = {
        { "archive", 1, true },
        { "build", 0, true },
        { "package", 0, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.installation);
        Rig rig(config, c.installation);
        ASSERT_TRUE(rig.start());
        // Drained before the count is read, so that a removal queued during start is included.
        rig.executor.drain();
        EXPECT_EQ(rig.installer.leftover_removals, c.leftover_removals);
        // Only the refusal is tested. For the other two kinds no update check is made here.
        if (!c.checks) {
            EXPECT_EQ(rig.invoke("main", { { "name", "updater.check" } }),
                Json({ { "err", "this copy of Cantora is updated by the system's package manager" } }));
        }
    }
}

TEST_F(ApplicationTest, DeviceInfoAsksThePlatformForTheComputersNames)
{
    Rig rig(config);
    rig.device.host = "studio-pc";
    EXPECT_EQ(rig.invoke("main", { { "name", "device_info" } }),
        Json({ { "ok", { { "name", "studio-pc" }, { "platform", "linux" }, { "installation", "build" } } } }));
    // Both names are set now and the computer name wins. Before this line only the host name was
    // there, so it was used.
    rig.device.computer = "DESKTOP-1";
    EXPECT_EQ(rig.invoke("main", { { "name", "device_info" } }).at("ok").at("name"), "DESKTOP-1");
}

TEST_F(ApplicationTest, TheCommandAndFacilityTablesHoldExactlyTheSharedNames)
{
    Rig rig(config);
    auto commands = rig.app.commands().names();
    // Equality of sets works both ways: a command missing from the table fails, and so does one
    // the shared list does not know.
    EXPECT_EQ(std::set<std::string>(commands.begin(), commands.end()), names(shared::ipc::commands));
    auto facilities = rig.app.facilities().names();
    EXPECT_EQ(std::set<std::string>(facilities.begin(), facilities.end()), names(shared::ipc::facilities));
}

} // namespace

TEST_F(ApplicationTest, AStartAtSignInGoesToTheTrayOrMinimisedWithoutOne)
{
    struct Case {
        char const* what;
        bool tray_host;
        std::vector<std::string> main_log;
        bool main_visible;
    };
    // The log is the exact list of calls expected on the main window, so an empty one means it was
    // never touched. A minimised window still counts as visible in the fake.
    Case const cases[] = {
        { "with a tray icon: the main window stays hidden", true, {}, false },
        { "without one: the main window starts minimised", false, { "show_minimized" }, true },
    };
    for (auto const& c : cases) {
        Rig rig(config);
        // Set before the start, because the first start chooses between staying hidden and
        // minimising by it.
        rig.tray.host = c.tray_host;
        ASSERT_TRUE(rig.start({ "cantora", "--autostart" })) << c.what;
        EXPECT_EQ(rig.main.log, c.main_log) << c.what;
        EXPECT_EQ(rig.main.visible, c.main_visible) << c.what;
        EXPECT_FALSE(rig.overlay.visible) << c.what;
        EXPECT_EQ(rig.app.deep_link().current(), std::nullopt) << c.what;

        // The desktop starting it again at the next sign-in leaves the windows alone; the user's own start shows main.
        rig.main.log.clear();
        ASSERT_TRUE(rig.start({ "cantora", "--autostart" }));
        EXPECT_TRUE(rig.main.log.empty()) << c.what;
        ASSERT_TRUE(rig.start({ "cantora" }));
        EXPECT_EQ(rig.main.log, (std::vector<std::string> { "unminimize", "show", "focus" })) << c.what;
    }
}
