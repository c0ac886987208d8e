// Song files that keep their reader busy must not hold up the network: the real router, the real executor and
// its pools, the program's reader in child processes, and a real server on 127.0.0.1 for a lyrics fetch.
#include "app/facilities.h"
#include "app/ipc_router.h"
#include "base/config.h"
#include "fakes/locked_event_sink.h"
#include "linux/loop_until.h"
#include "linux/song_files.h"
#include "lyrics/local_lyrics_command.h"
#include "platform/linux/child_tag_reader.h"
#include "platform/linux/glib_executor.h"
#include "platform/linux/posix_local_files.h"
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace cantora;

namespace {

struct FileReadingFixture : ::testing::Test {
    GMainContext* loop = g_main_context_new();
    httplib::Server server;
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving { [this] { server.listen_after_bind(); } };
    AppConfig config = *build_compiled_app_config();
    fakes::LockedEventSink events;
    platform::linux_backend::PosixLocalFiles files;
    platform::linux_backend::ChildTagReader reader { CANTORA_EXECUTABLE };
    commands::CommandTable table;
    FacilityTable facilities;
    HostContext context;
    std::unique_ptr<platform::linux_backend::GlibExecutor> executor;

    FileReadingFixture()
    {
        server.Get("/api/get", [](httplib::Request const&, httplib::Response& res) {
            res.set_content(R"({"syncedLyrics":"[00:01.00]Answered"})", "application/json");
        });
        config.http_allow.push_back("http://127.0.0.1:" + std::to_string(port) + "/*");
        executor = std::make_unique<platform::linux_backend::GlibExecutor>(3, 6, loop);
        context.config = &config;
        context.events = &events;
        context.executor = executor.get();
        context.local_files = &files;
        context.song_tags = &reader;
        lyrics::register_local_lyrics(table, context);
        register_facilities(facilities, context);
    }
    ~FileReadingFixture() override
    {
        table = {};
        executor.reset();
        while (g_main_context_iteration(loop, FALSE)) { }
        g_main_context_unref(loop);
        server.stop();
        serving.join();
    }

    bool run_until(std::function<bool()> const& done, std::chrono::seconds limit)
    {
        return linux_tests::run_loop_until(loop, done, limit);
    }
};

} // namespace

// Eight songs of 2 GiB of zeros (TagLib walks such a file for minutes; each reading ends at its time limit) asked
// for one after another, as a user skipping through them would: the lyrics fetch made meanwhile is answered before
// any of those readings ends, the readings still waiting when a newer song came are dropped, and the newest one
// ends as an unreadable file.
TEST_F(FileReadingFixture, ALyricsFetchIsAnsweredWhileSongFilesKeepTheirReadersBusy)
{
    linux_tests::ScratchFolder music;
    IpcRouter router(config, table, facilities, *executor);
    constexpr int songs = 8;
    std::vector<std::optional<Json>> readings(songs);
    int readings_done_before_fetch = -1;
    for (int i = 0; i < songs; ++i) {
        auto song = music / ("zeros-" + std::to_string(i) + ".mp3");
        linux_tests::write_file(song, "");
        std::filesystem::resize_file(song, std::uintmax_t(2) << 30); // sparse
        Json message = { { "name", "local_lyrics" },
            { "args", { { "url", linux_tests::file_url(song) }, { "artist", "Band" }, { "title", "Zeros" } } } };
        router.handle_message(
            "main", message.dump(), [&readings, i](std::string const& text) { readings[i] = Json::parse(text); });
    }
    auto finished = [&] {
        return int(
            std::count_if(readings.begin(), readings.end(), [](auto const& r) { return r && r->contains("ok"); }));
    };

    std::optional<Json> fetched;
    Json fetch = {
        { "name", "http.fetch" },
        { "args",
            { { "rid", 1 }, { "method", "GET" }, { "url", "http://127.0.0.1:" + std::to_string(port) + "/api/get" } } }
    };
    router.handle_message("main", fetch.dump(), [&](std::string const& text) {
        fetched = Json::parse(text);
        readings_done_before_fetch = finished();
    });

    ASSERT_TRUE(run_until([&] { return fetched.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(fetched->contains("ok")) << fetched->dump();
    EXPECT_EQ(readings_done_before_fetch, 0) << "the fetch waited behind the song files";

    ASSERT_TRUE(run_until(
        [&] { return std::all_of(readings.begin(), readings.end(), [](auto const& r) { return r.has_value(); }); },
        std::chrono::seconds(60)));
    // The newest song is read; older ones were read only while a thread was free for them.
    auto const& newest = *readings.back();
    ASSERT_TRUE(newest.contains("ok")) << newest.dump();
    ASSERT_EQ(newest["ok"]["problems"].size(), 1u) << newest.dump();
    EXPECT_EQ(newest["ok"]["problems"][0]["reason"], "unreadable");
    EXPECT_EQ(newest["ok"]["problems"][0]["name"], "zeros-7.mp3");
    EXPECT_LE(finished(), 3) << "two threads, and the newest request";
}
