// Hung HTTP requests must not hold up the transport or the now-playing reading: the real router, the
// real executor and its pools, and a real server on 127.0.0.1 that takes connections and never answers.
#include "app/facilities.h"
#include "app/ipc_router.h"
#include "base/config.h"
#include "fakes/fake_media_sessions.h"
#include "fakes/locked_event_sink.h"
#include "linux/loop_until.h"
#include "now_playing/commands.h"
#include "now_playing/demo_clock.h"
#include "now_playing/player_command.h"
#include "platform/linux/glib_executor.h"
#include "silent_server.h"
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;
using cantora::platform::linux_backend::GlibExecutor;
using cantora::testing::SilentServer;

namespace {

// Joins a real executor and command tables to fake media sessions and the silent server. The
// context holds pointers to the fixture's own members, so these have to stay alive while commands
// can still run.
struct StarvationFixture : ::testing::Test {
    GMainContext* loop = g_main_context_new();
    SilentServer server;
    AppConfig config = *build_compiled_app_config();
    fakes::FakeMediaSessions sessions;
    fakes::LockedEventSink events;
    now_playing::DemoClock demo;
    commands::CommandTable table;
    FacilityTable facilities;
    HostContext context;
    std::unique_ptr<GlibExecutor> executor;

    StarvationFixture()
    {
        // The server's port is known only at run time, so its address is added to the allowed list
        // here, before a test builds its router from this config.
        config.http_allow.push_back("http://127.0.0.1:" + std::to_string(server.port()) + "/*");
        sessions.add("spotify", "Song", platform::PlaybackStatus::Playing);
        executor = std::make_unique<GlibExecutor>(3, 6, loop);
        // Fill in the context before registering: the commands and facilities below are set up
        // from it.
        context.config = &config;
        context.events = &events;
        context.executor = executor.get();
        context.media_sessions = &sessions;
        now_playing::register_commands(table, context, demo);
        now_playing::register_player_command(table, context, demo);
        register_facilities(facilities, context);
    }
    ~StarvationFixture() override
    {
        // Dropping the connections ends the hung requests, so the pools can stop.
        server.close_all();
        // Comes after the connections are dropped and before the loop goes, since the executor was
        // given that loop.
        executor.reset();
        // Runs what is still queued on the loop, without blocking when nothing is ready, before
        // the last reference is released.
        while (g_main_context_iteration(loop, FALSE)) { }
        g_main_context_unref(loop);
    }

    // Runs the loop until `done` holds or `limit` passes.
    bool run_until(std::function<bool()> const& done, std::chrono::seconds limit)
    {
        return linux_tests::run_loop_until(loop, done, limit);
    }
};

} // namespace

// Fills the executor with requests that get no answer, then sends three ordinary commands through
// the same router and expects their replies while the requests still hang.
TEST_F(StarvationFixture, TransportAndNowPlayingAnswerWhileRequestsHang)
{
    IpcRouter router(config, table, facilities, *executor);
    // Atomic, so the count holds whichever thread delivers a reply.
    std::atomic<int> http_answers = 0;
    constexpr int hung = 8;
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/never";
    for (int rid = 1; rid <= hung; ++rid) {
        Json message
            = { { "name", "http.fetch" }, { "args", { { "rid", rid }, { "method", "GET" }, { "url", url } } } };
        // The callback only counts. Any reply, even an error, would show that a request had ended
        // and no longer hangs.
        router.handle_message("main", message.dump(), [&](std::string const&) { ++http_answers; });
    }
    // Go on only once requests are really in progress, or the commands below could be answered
    // before anything was blocked. Four open connections out of the eight requests are enough for
    // that.
    ASSERT_TRUE(run_until([&] { return server.connections() >= 4; }, std::chrono::seconds(10)))
        << "the requests reach the silent server";

    // Empty means no reply yet, which is what the wait below tests. The replies may come in any
    // order.
    std::optional<Json> demo_reply, spotify_reply, reading;
    router.handle_message("main", R"({"name":"player_command","args":{"source":"demo","action":"playpause"}})",
        [&](std::string const& text) { demo_reply = Json::parse(text); });
    router.handle_message("main", R"({"name":"player_command","args":{"source":"spotify","action":"next"}})",
        [&](std::string const& text) { spotify_reply = Json::parse(text); });
    router.handle_message(
        "main", R"({"name":"now_playing"})", [&](std::string const& text) { reading = Json::parse(text); });

    // Far below any time a hung request could end in; the silent server never ends them by itself.
    EXPECT_TRUE(run_until([&] { return demo_reply && spotify_reply && reading; }, std::chrono::seconds(10)));
    // Checked after the three replies are in: a zero here shows they did not arrive merely because
    // the requests had finished.
    EXPECT_EQ(http_answers.load(), 0) << "the requests were still hanging";
    // A missing reply turns into JSON null and fails the comparison, instead of reading an empty
    // optional.
    EXPECT_EQ(demo_reply.value_or(Json()), Json::parse(R"({"ok":null})"));
    EXPECT_EQ(spotify_reply.value_or(Json()), Json::parse(R"({"ok":null})"));
    // Stops the test here if there is no usable reading, because the next check reaches into it.
    ASSERT_TRUE(reading && reading->contains("ok")) << (reading ? reading->dump() : "no reading");
    EXPECT_EQ((*reading)["ok"]["track"]["title"], "Song");
    // The session saw "next" and nothing else, so the demo's playpause did not leak into the
    // player.
    EXPECT_EQ(sessions.list[0]->calls, std::vector<std::string>({ "next" }));
}
