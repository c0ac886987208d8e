// The real poller loop over the MPRIS backend: what the documents would receive as "now-playing".
#include "fakes/locked_event_sink.h"
#include "fakes/test_pool.h"
#include "linux/mpris_test_support.h"
#include "now_playing/demo_clock_command.h"
#include "now_playing/player_command.h"
#include "now_playing/poller.h"
#include "now_playing/reading.h"
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/system_clock.h"
#include <algorithm>
#include <atomic>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;
using namespace cantora::now_playing;
using namespace cantora::linux_tests;
using cantora::fakes::program_pool;

namespace {

// Drives the poller loop on a thread of its own: each pass takes a reading from the players on a
// private bus and leaves its report in the event sink. The tests stay on the test thread, where
// they start players, send commands or switch the demo on, then search the sink by index for the
// report that shows the effect. Both threads share the sessions, the demo clock, the wake flag and
// the sink, so the poller must be joined before these members are destroyed. Taking count() before
// or after an action decides which reports can count as its result.
class PollerOverMpris : public ::testing::Test {
protected:
    // Declared before the sessions, which need its address to be built; members are destroyed in
    // reverse order, so the bus also outlives them.
    PrivateBus bus;
    platform::linux_backend::MprisMediaSessions sessions { bus.address() };
    platform::linux_backend::SystemClock clock;
    fakes::LockedEventSink events;
    PollWake wake;
    DemoClock demo_clock;
    std::atomic<bool> stop { false };
    std::thread poller;

    void SetUp() override
    {
        PollerParts parts { [this] { return take_reading(sessions, demo_clock, program_pool()); }, &clock, &wake,
            &events };
        // The parts are copied into the thread because the local ends with SetUp; the pointers
        // inside still refer to the fixture's members.
        poller = std::thread([this, parts] {
            while (!stop.load())
                poll_once(parts);
        });
    }

    void TearDown() override
    {
        // The flag is set before the wake, so a poller roused from its wait finds it on the next
        // loop check. In the other order it could use up the wake and begin another wait.
        stop.store(true);
        wake.request();
        poller.join();
    }

    // Index of the first "now-playing" report at or after `from` whose track passes `probe`. The guard
    // only ends a broken test; it is not a speed limit.
    template <typename Probe> std::size_t wait_for(std::size_t from, Probe probe)
    {
        // 6000 turns of 5 ms give at least 30 s. Each turn scans again from the same index, so a
        // probe may see one report many times and should have no side effects.
        for (int turn = 0; turn < 6000; ++turn) {
            auto sent = events.events();
            for (std::size_t i = from; i < sent.size(); ++i) {
                EXPECT_EQ(sent[i].target, "*");
                EXPECT_EQ(sent[i].name, "now-playing");
                if (probe(sent[i].payload.at("report").at("track")))
                    return i;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // GoogleTest turns the exception into a failure of this test, and TearDown still runs to
        // join the poller.
        throw std::runtime_error("no such now-playing report");
    }

    std::size_t count() { return events.events().size(); }
    Json payload(std::size_t index) { return events.events().at(index).payload; }
};

bool titled(Json const& track, char const* title)
{
    // The track is null when nothing is shown, and at() on null throws, so the type is tested
    // first.
    return track.is_object() && track.at("title") == title;
}

} // namespace

TEST_F(PollerOverMpris, ReportsTheTestPlayersTrackAndFollowsPlayPause)
{
    TestPlayer player(bus,
        { "--name", "spotify", "--track", "Poller Song|Band|Record|240", "--position", "20", "--status", "Playing" });
    auto first = wait_for(0, [](Json const& t) { return titled(t, "Poller Song"); });
    auto report = payload(first);
    EXPECT_GT(report.at("at").get<double>(), 1.6e12);
    EXPECT_EQ(report.at("report").at("denied"), Json::array());
    EXPECT_EQ(report.at("report").at("supported"), true);
    auto track = report.at("report").at("track");
    EXPECT_EQ(track.at("source"), "spotify");
    EXPECT_EQ(track.at("artist"), "Band");
    EXPECT_EQ(track.at("album"), "Record");
    EXPECT_EQ(track.at("duration"), 240.0);
    EXPECT_EQ(track.at("playing"), true);
    // The literal is split because a hex escape takes every hex digit after it: joined, the B and
    // a of "Band" would become part of the escape.
    EXPECT_EQ(track.at("trackId"),
        "Poller Song\x1f"
        "Band\x1f"
        "Record");
    double position = track.at("position").get<double>();
    EXPECT_GE(position, 20.0);

    // Starts past the first report, so the later position must come from a new reading.
    wait_for(first + 1, [&](Json const& t) { return titled(t, "Poller Song") && t.at("position") > position; });

    auto answer = run_player_command(
        Json { { "source", "spotify" }, { "action", "playpause" } }, &sessions, program_pool(), demo_clock, wake);
    EXPECT_EQ(answer, Json(nullptr));
    auto answered_at = count();
    // A reading already under way may still show the old state; the one the wake flag starts shows the new.
    auto paused
        = wait_for(answered_at, [](Json const& t) { return titled(t, "Poller Song") && t.at("playing") == false; });
    // If 7 reports existed after the answer, index 7 may be the old reading and index 8 must
    // already show the pause.
    EXPECT_LE(paused, answered_at + 1);
}

TEST_F(PollerOverMpris, DemoRunsUntilARealPlayerPlays)
{
    auto before = count();
    EXPECT_EQ(run_demo_set(Json { { "on", true } }, demo_clock, wake), Json(nullptr));
    auto demo = wait_for(before, [](Json const& t) { return t.is_object() && t.at("source") == "demo"; });
    EXPECT_LE(demo, before + 1);
    auto track = payload(demo).at("report").at("track");
    EXPECT_EQ(track.at("trackId"), "demo");
    EXPECT_EQ(track.at("playing"), true);
    EXPECT_LT(track.at("position").get<double>(), 50.0);

    // A paused real player does not end the demo.
    TestPlayer player(bus, { "--name", "spotify", "--title", "Real", "--status", "Paused" });
    wake.request();
    auto seen = count();
    // The report at `seen` may come from a reading begun before the player appeared. Readings run
    // one after another, so the next one surely began afterwards.
    wait_for(seen + 1, [](Json const& t) { return t.is_object() && t.at("source") == "demo"; });
    EXPECT_TRUE(demo_clock.is_on());

    EXPECT_EQ(player.send("play"), "ok play");
    wake.request();
    // Searching from `seen` is enough: while the player is paused the demo is shown, so the first
    // report titled "Real" is the switch itself.
    auto real = wait_for(seen, [](Json const& t) { return titled(t, "Real"); });
    EXPECT_FALSE(demo_clock.is_on());

    EXPECT_EQ(player.send("pause"), "ok pause");
    wake.request();
    auto paused = wait_for(real, [](Json const& t) { return titled(t, "Real") && t.at("playing") == false; });
    // Checks the whole stretch, so a demo that came back briefly between play and pause would fail
    // too.
    for (auto i = real; i <= paused; ++i)
        EXPECT_NE(payload(i).at("report").at("track").at("source"), "demo");
}

TEST_F(PollerOverMpris, NothingPlayingReportsNoTrack)
{
    auto index = wait_for(0, [](Json const& t) { return t.is_null(); });
    // Comparing the dumped text also fixes the set of keys and their order.
    EXPECT_EQ(payload(index).at("report").dump(), R"({"track":null,"denied":[],"supported":true,"elsewhere":null})");
}

// 200 names appearing and vanishing each second (what a crowd of short-lived players sends): the real player is
// read a few times a spacing, not once per change, and its own pause is still reported.
TEST_F(PollerOverMpris, AFloodOfPlayersComingAndGoingIsReadAboutTenTimesASecond)
{
    // Player changes wake the poller here without a request from the test, which is the path the
    // flood puts under load.
    sessions.watch_changes([this](platform::SessionChange change) { wake_for(wake, change); });
    TestPlayer player(bus, { "--name", "spotify", "--title", "Real One", "--length", "300", "--status", "Playing" });
    wait_for(0, [](Json const& t) { return titled(t, "Real One"); });

    GError* error = nullptr;
    GDBusConnection* crowd = g_dbus_connection_new_for_address_sync(bus.address().c_str(),
        GDBusConnectionFlags(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_TRUE(crowd) << (error ? error->message : "");
    // The call consumes the floating parameters. A failed call is ignored, as only the ownership
    // changes matter.
    auto bus_call = [crowd](char const* method, GVariant* parameters) {
        GVariant* reply = g_dbus_connection_call_sync(crowd, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
        if (reply)
            g_variant_unref(reply);
    };
    std::atomic<bool> flooding { true };
    std::thread flood([&] {
        for (int i = 0; flooding.load(); ++i) {
            // Fifty names are used in turn; each turn gains and drops one, so 200 turns a second
            // make about 400 changes.
            auto name = "org.mpris.MediaPlayer2.crowd" + std::to_string(i % 50);
            bus_call("RequestName", g_variant_new("(su)", name.c_str(), 0u));
            bus_call("ReleaseName", g_variant_new("(s)", name.c_str()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the flood is under way
    (void)player.take_reads();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto reads = player.take_reads();
    auto from = count();
    ASSERT_TRUE(player.send("pause").starts_with("ok"));
    // The flood is still running here, so the pause has to get through it.
    wait_for(from, [](Json const& t) { return titled(t, "Real One") && t.at("playing") == false; });
    flooding.store(false);
    // The thread uses the connection until it is joined, so the reference is released only
    // afterwards.
    flood.join();
    g_object_unref(crowd);

    auto player_reads = std::ranges::count(reads, std::string("read GetAll org.mpris.MediaPlayer2.Player"));
    // One reading a 100 ms spacing plus the timed ones: about 22 in 2 s (one per change was about 800).
    EXPECT_LE(player_reads, 30);
    // The lower bound keeps a poller that stopped reading from passing.
    EXPECT_GE(player_reads, 2);
}
