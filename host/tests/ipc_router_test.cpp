/*
 * Sends JSON messages through an IpcRouter and checks the replies together with what the fake
 * windows, events and openers recorded. The fixture wires one HostContext to the fakes, and its
 * `call` builds a new router for each message, drains the executor and hands back the single
 * reply. State that lasts from one message to the next therefore lives in the fixture, not in a
 * router. Two tests keep a router of their own and drain by hand, to see at which moment an answer
 * arrives. The opener tests must put their fake into the context before they call.
 */
#include "app/facilities.h"
#include "app/ipc_router.h"
#include "base/config.h"
#include "commands/args.h"
#include "fakes/app_fakes.h"
#include "fakes/locked_event_sink.h"
#include "fakes/queue_executor.h"
#include "fakes/recording_window.h"
#include "shared_facts.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace cantora;

namespace {

// A router over a small command table and the compiled manifest, answering into `replies`.
struct RouterFixture : ::testing::Test {
    // The context holds pointers to the executor, events, windows and config, so these stay
    // declared ahead of it and are destroyed after it. Each test gets a new fixture, so no
    // recording carries over.
    fakes::QueueExecutor executor;
    fakes::LockedEventSink events;
    fakes::RecordingWindows windows;
    commands::CommandTable table;
    FacilityTable facilities;
    AppConfig config = *build_compiled_app_config();
    HostContext context;
    // Holds the replies to the latest `call` only, which clears it before sending.
    std::vector<Json> replies;
    // Goes up only once the arguments have decoded, so a rejected message must leave it unchanged.
    int set_locked_runs = 0;

    RouterFixture()
    {
        context.config = &config;
        context.events = &events;
        context.executor = &executor;
        context.windows = &windows;
        windows.add("main");
        windows.add("overlay");
        table.add(
            "overlay_set_locked", commands::RunsOn::MainThread, [this](Json const& json) -> commands::CommandResult {
                commands::Args args("overlay_set_locked", json);
                auto locked = args.boolean("locked");
                // A missing or non-boolean value leaves here, before the counter moves; the router
                // turns the error into the `err` reply.
                if (!locked)
                    return std::unexpected(locked.error());
                ++set_locked_runs;
                // A null result is still a success: the caller sees `{"ok":null}`.
                return nullptr;
            });
        table.add("slow_answer", commands::RunsOn::Worker, [](Json const&) -> commands::CommandResult { return 42; });
        // Registration happens once, yet tests later change `context.opener` and
        // `context.facts.name` and expect the next call to follow. The facilities therefore have
        // to read the context when called, not keep a copy of its values from here.
        register_facilities(facilities, context);
    }

    // Sends one message as the window `label` and returns its reply. The table and facilities are
    // shared by the routers built here, so a command added by a test is found on the next call.
    Json call(std::string const& label, std::string_view message)
    {
        IpcRouter router(config, table, facilities, executor);
        replies.clear();
        router.handle_message(
            label, message, [this](std::string const& text) { replies.push_back(Json::parse(text)); });
        executor.drain();
        // A missing or a second reply is recorded as a failure without stopping, because a
        // function that returns a value cannot use ASSERT. With no reply the caller gets a null
        // Json.
        EXPECT_EQ(replies.size(), 1u) << message;
        return replies.empty() ? Json() : replies.front();
    }
};

// The first two cases have an args object and fail on the key `locked`, which the error names. The
// last two pass an array and a string, so the error can name only the command.
TEST_F(RouterFixture, DecodingRejectsBeforeTheBodyRuns)
{
    struct Case {
        std::string message;
        std::string error_start;
    };
    std::vector<Case> cases = {
        { R"({"name":"overlay_set_locked","args":{"locked":"yes"}})",
            "invalid args `locked` for command `overlay_set_locked`: invalid type: string \"yes\", expected a "
            "boolean" },
        { R"({"name":"overlay_set_locked","args":{}})",
            "invalid args `locked` for command `overlay_set_locked`: command overlay_set_locked missing required key "
            "locked" },
        { R"({"name":"overlay_set_locked","args":[true]})", "invalid args for command `overlay_set_locked`" },
        { R"({"name":"overlay_set_locked","args":"locked"})", "invalid args for command `overlay_set_locked`" },
    };
    for (auto const& c : cases) {
        auto reply = call("main", c.message);
        ASSERT_TRUE(reply.contains("err")) << c.message;
        EXPECT_TRUE(reply["err"].get<std::string>().starts_with(c.error_start)) << reply.dump();
    }
    // One check after the loop covers all four cases, since the counter is never reset between
    // calls.
    EXPECT_EQ(set_locked_runs, 0);
}

TEST_F(RouterFixture, ExtraKeysAreIgnoredAndTheAnswerIsWrappedInOk)
{
    auto reply = call("main", R"({"name":"overlay_set_locked","args":{"locked":true,"extra":1}})");
    EXPECT_EQ(reply, Json::parse(R"({"ok":null})"));
    EXPECT_EQ(set_locked_runs, 1);
}

TEST_F(RouterFixture, UnknownCommandIsRejectedWithoutTouchingState)
{
    auto reply = call("main", R"({"name":"no_such_command","args":{}})");
    EXPECT_EQ(reply["err"], "command no_such_command not found");
    EXPECT_EQ(set_locked_runs, 0);
    EXPECT_TRUE(events.events().empty());
}

// Covers text that is not JSON, JSON that is not an object, a name that is absent, a number or
// empty, and an empty message. All must share one prefix, which sets them apart from a well-formed
// message with an unknown command.
TEST_F(RouterFixture, MalformedMessagesAreRefused)
{
    for (std::string message : { "not json", "[1,2]", R"({"args":{}})", R"({"name":7})", R"({"name":""})", "" }) {
        auto reply = call("main", message);
        ASSERT_TRUE(reply.contains("err")) << message;
        EXPECT_TRUE(reply["err"].get<std::string>().starts_with("invalid IPC message")) << reply.dump();
    }
}

TEST_F(RouterFixture, DeeplyNestedArgumentsAreRefused)
{
    for (std::size_t depth : { 5000, 400'000 }) {
        // Brackets are balanced, 5000 opening and 5000 closing in the first round, so the message
        // is valid JSON and depth is the only ground for refusal. The text is joined by hand to
        // avoid building such a deep Json value here.
        std::string nested = std::string(depth, '[') + std::string(depth, ']');
        auto reply = call("main", R"({"name":"event.emit","args":{"event":"x","payload":)" + nested + "}}");
        EXPECT_EQ(reply["err"], "invalid IPC message: nested deeper than 128 levels") << depth;
        EXPECT_TRUE(events.events().empty());
    }
}

// Follows one worker command step by step: handling the message only queues a job, running the job
// only produces the answer, and draining the executor delivers it.
TEST_F(RouterFixture, WorkerCommandsAnswerThroughTheEventLoop)
{
    IpcRouter router(config, table, facilities, executor);
    std::vector<std::string> texts;
    router.handle_message("main", R"({"name":"slow_answer"})", [&](std::string const& text) { texts.push_back(text); });
    EXPECT_TRUE(texts.empty());
    ASSERT_EQ(executor.worker_jobs.size(), 1u);
    // Plays the part of the worker thread. The job is removed afterwards so that the drain below
    // has only the answer left to deliver.
    executor.worker_jobs.front()();
    executor.worker_jobs.pop_front();
    EXPECT_TRUE(texts.empty()) << "the answer waits for the event loop";
    executor.drain();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], R"({"ok":42})");
}

TEST_F(RouterFixture, CommandsOnTheirOwnThreadsAnswerLaterThroughTheEventLoop)
{
    commands::Answer kept;
    // Added before the router handles anything. The handler either throws before giving its answer
    // or keeps the Answer for later, which are the two paths checked below.
    table.add_async("own_threads", [&](Json const& args, commands::Answer answer) {
        if (args.contains("fail"))
            throw std::runtime_error("refused at once");
        kept = std::move(answer);
    });
    IpcRouter router(config, table, facilities, executor);
    std::vector<std::string> texts;
    router.handle_message("main", R"({"name":"own_threads"})", [&](std::string const& text) { texts.push_back(text); });
    executor.drain();
    EXPECT_TRUE(texts.empty());
    ASSERT_TRUE(kept);
    // Joining at once means the answer has certainly been given before the next check, so an empty
    // `texts` shows that it is waiting in the executor and not that the thread is late.
    std::thread([&] { kept(Json(7)); }).join();
    EXPECT_TRUE(texts.empty()) << "the answer waits for the event loop";
    executor.drain();
    EXPECT_EQ(texts, std::vector<std::string> { R"({"ok":7})" });
    // An exception thrown by the handler itself becomes an `err` reply carrying its text, so the
    // caller is not left without an answer.
    EXPECT_EQ(
        call("main", R"({"name":"own_threads","args":{"fail":true}})"), Json::parse(R"({"err":"refused at once"})"));
}

TEST_F(RouterFixture, DottedFacilitiesFollowTheWindowsPermissionSet)
{
    // The arguments are complete, so the permission set is what stops the call, and the error
    // names both facility and window.
    auto refused = call("overlay",
        R"({"name":"http.fetch","args":{"rid":1,"method":"GET","url":"http://127.0.0.1:8787/x","headers":[]}})");
    EXPECT_TRUE(refused["err"].get<std::string>().starts_with("http.fetch not allowed on window `overlay`"))
        << refused.dump();
    auto opener = call("overlay", R"({"name":"opener.open_url","args":{"url":"https://example.com"}})");
    EXPECT_TRUE(opener["err"].get<std::string>().contains("not allowed")) << opener.dump();
    // Even the main window lacks this one: a facility that exists still needs a grant.
    auto never_granted = call("main", R"({"name":"window.set_ignore_cursor_events","args":{"ignore":true}})");
    EXPECT_TRUE(never_granted["err"].get<std::string>().contains("not allowed")) << never_granted.dump();
    // The same overlay window may ask for the version, so the refusals above belong to the
    // facility and not to the window as a whole.
    EXPECT_EQ(call("overlay", R"({"name":"app.version"})"), Json({ { "ok", shared::version } }));
}

// The messages name no window; the router's `label` decides which one is moved, so `main` must
// record nothing.
TEST_F(RouterFixture, WindowFacilitiesActOnTheCallingWindow)
{
    EXPECT_EQ(call("overlay", R"({"name":"window.outer_position"})"), Json::parse(R"({"ok":{"x":10,"y":20}})"));
    // Physical pixels are converted before they reach the window: 200,100 arrives as 100,50, a
    // scale of 2. The size below has no unit and arrives unchanged as 900x120.
    call("overlay", R"({"name":"window.set_position","args":{"x":200,"y":100,"unit":"physical"}})");
    call("overlay", R"({"name":"window.set_size","args":{"width":900,"height":120}})");
    EXPECT_EQ(
        windows.windows["overlay"]->calls, (std::vector<std::string> { "set_position 100,50", "set_size 900x120" }));
    EXPECT_TRUE(windows.windows["main"]->calls.empty());
}

TEST_F(RouterFixture, EventsAreRoutedToTheirTarget)
{
    EXPECT_EQ(call("main",
                  R"({"name":"event.emit_to","args":{"target":"overlay","event":"cantora:lines","payload":{"n":1}}})"),
        Json::parse(R"({"ok":null})"));
    // Without a target the event is recorded with target `*`, unlike the `emit_to` above, which
    // keeps its window label.
    call("overlay", R"({"name":"event.emit","args":{"event":"cantora:hello","payload":null}})");
    auto emitted = events.events();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].target, "overlay");
    EXPECT_EQ(emitted[0].name, "cantora:lines");
    EXPECT_EQ(emitted[0].payload, Json::parse(R"({"n":1})"));
    EXPECT_EQ(emitted[1].target, "*");
    auto bad = call("main", R"({"name":"event.emit","args":{"event":"bad name\"); alert(1"}})");
    EXPECT_TRUE(bad.contains("err"));
}

// Both windows listen to the same event, and each call has its own router, so the ids must come
// from something that outlives a router.
TEST_F(RouterFixture, ListenHandsOutDistinctIds)
{
    auto a = call("main", R"({"name":"event.listen","args":{"event":"now-playing"}})");
    auto b = call("overlay", R"({"name":"event.listen","args":{"event":"now-playing"}})");
    ASSERT_TRUE(a["ok"].is_number());
    EXPECT_NE(a["ok"], b["ok"]);
}

TEST_F(RouterFixture, OpenerAllowsOnlyItsSchemesAndThePlatformsOwnLinks)
{
    struct FakeOpener final : platform::Opener {
        std::vector<std::string> opened;
        std::expected<void, std::string> open_url(std::string const& url) override
        {
            opened.push_back(url);
            return {};
        }
        std::expected<void, std::string> reveal_item(std::string const&) override { return {}; }
    } opener;
    // Points at a local object, so no call may follow once this test body ends.
    context.opener = &opener;
    std::string const settings_link = "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
    struct Case {
        std::string platform;
        std::string url;
        bool opens;
    };
    // The settings link opens only when the platform is `macos`, and only in full: the bare pane
    // without its query, a path appended to it, or another target under the same scheme is
    // refused.
    std::vector<Case> const cases = {
        { "linux", "https://vocabrie.com", true },
        { "linux", "mailto:a@b.c", true },
        { "linux", settings_link, false },
        { "linux", "x-apple.systempreferences:../../../../bin/sh", false },
        { "macos", settings_link, true },
        { "macos", "x-apple.systempreferences:../../../../bin/sh", false },
        { "macos", settings_link + "/../../../../bin/sh", false },
        { "macos", "x-apple.systempreferences:com.apple.preference.security", false },
    };
    for (auto const& c : cases) {
        context.facts.name = c.platform;
        auto answer = call("main", Json({ { "name", "opener.open_url" }, { "args", { { "url", c.url } } } }).dump());
        EXPECT_EQ(answer.contains("ok"), c.opens) << c.platform << " " << c.url;
    }
    // The second list covers other schemes, a plain path, and allowed schemes followed by control
    // characters: newline, carriage return, tab, 0x7f and U+0085, which is the two bytes c2 85 in
    // UTF-8.
    context.facts.name = "linux";
    for (std::string url : { "/etc/passwd", "file:///etc/passwd", "javascript:alert(1)", "cantora://auth/apple",
             "https://vocabrie.com/\n--new-window", "https://vocabrie.com/\r\nX: y", "mailto:a@b.c\t",
             "https://vocabrie.com/\x7f", "https://vocabrie.com/\xc2\x85" })
        EXPECT_TRUE(call("main", Json({ { "name", "opener.open_url" }, { "args", { { "url", url } } } }).dump())
                        .contains("err"))
            << url;
    // Compares everything opened in both loops, so a refused link that still reached the opener
    // would show up here. The three entries are the `true` rows in order.
    EXPECT_EQ(opener.opened, (std::vector<std::string> { "https://vocabrie.com", "mailto:a@b.c", settings_link }));
}

// A folder of its own under the system's temporary folder.
std::string fresh_folder()
{
    std::random_device random;
    for (;;) {
        auto folder = std::filesystem::temp_directory_path() / ("cantora-reveal-" + std::to_string(random()));
        // Returns false when the folder already exists, so a name in use leads to another random
        // number and the folder returned is always newly made.
        if (std::filesystem::create_directory(folder))
            return folder.string();
    }
}

TEST_F(RouterFixture, RevealItemTakesOnlyAbsolutePathsOfExistingItems)
{
    fakes::FakeOpener opener;
    context.opener = &opener;
    std::string folder = fresh_folder();
    std::string song = folder + "/song.lrc";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first call looks for it.
    std::ofstream(song) << "[00:01.00]a\n";
    auto reveal = [this](Json path) {
        return call("main", Json({ { "name", "opener.reveal_item" }, { "args", { { "path", path } } } }).dump());
    };
    // Paths are normalised before use. `..` at the root stays at the root, so `/../../tmp/a` means
    // `/tmp/a`, and a trailing slash is dropped. `../` in front of an absolute path makes it
    // relative, hence refused. `path` is a Json so that the number 42 can be sent too.
    struct Case {
        Json path;
        char const* revealed; // nullptr: refused
    } const cases[] = {
        { song, song.c_str() },
        { folder + "/./x/../song.lrc", song.c_str() },
        { folder + "/", folder.c_str() },
        { "/../../" + song.substr(1), song.c_str() },
        { folder + "/missing.lrc", nullptr },
        { "/../../etc/no-such-file", nullptr },
        { "Music/song.lrc", nullptr },
        { "../" + song, nullptr },
        { "", nullptr },
        { 42, nullptr },
    };
    for (auto const& c : cases) {
        // Cleared for each case, so a refused path must leave the list empty even after an
        // accepted one.
        opener.revealed.clear();
        auto answer = reveal(c.path);
        if (c.revealed) {
            EXPECT_EQ(answer, Json::parse(R"({"ok":null})")) << c.path;
            EXPECT_EQ(opener.revealed, std::vector<std::string> { c.revealed }) << c.path;
        } else {
            EXPECT_TRUE(answer.contains("err")) << c.path;
            EXPECT_TRUE(opener.revealed.empty()) << c.path;
        }
    }
    EXPECT_TRUE(call("overlay", R"({"name":"opener.reveal_item","args":{"path":"/tmp"}})").contains("err"));
    std::filesystem::remove_all(folder);
}

// An id that was never handed out gets the updater's own error, which shows that the facility is
// registered; an absent one would be reported as a command not found.
TEST_F(RouterFixture, UpdaterFacilitiesAnswerInsteadOfBeingAbsent)
{
    auto answer = call("main", R"({"name":"updater.download_and_install","args":{"rid":7}})");
    ASSERT_TRUE(answer.contains("err"));
    EXPECT_EQ(answer["err"], "no pending update with this id");
    EXPECT_TRUE(call("overlay", R"({"name":"process.restart","args":{}})").contains("err"));
}

} // namespace
