// The MPRIS backend against the scriptable test player on a real bus of the test's own.
#include "fakes/test_pool.h"
#include "linux/mpris_test_support.h"
#include "now_playing/player_command.h"
#include "now_playing/reader.h"
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/mpris_metadata.h"
#include "platform/linux/mpris_session.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace cantora;
using namespace cantora::now_playing;
using namespace cantora::linux_tests;
using cantora::fakes::program_pool;
using cantora::platform::linux_backend::MprisMediaSessions;
using cantora::platform::linux_backend::MprisSession;

namespace {

// Checks the backend from both ends: a `TestPlayer` offers a track or takes a command, and the
// tests compare what `read_candidates` or `run_player_command` answers with what the player
// logged. The fixture's helpers take a fresh reading or listing at each call, so a check right
// after a command sees the player's new state. Waiting for a call takes it out of the player's
// log, and what `calls_so_far` still finds is a call nobody expected. Two tests check the naming
// rules without a bus, another compares with playerctl, and the last ones cover a bus that is
// absent, found through the environment, or lost.
constexpr char const* kTrack = "焼きたての朝|Artist One;Artist Two|Album|180.5";
// Object path of the player's first track, as it must appear in a SetPosition call.
constexpr char const* kFirstTrackId = "/org/cantora/TestPlayer/Track/0";

// `sessions` takes its address from `bus`, so `bus` must be declared first. `demo` and `wake` are
// there for `run_player_command`, which needs both.
struct MprisTest : ::testing::Test {
    PrivateBus bus;
    MprisMediaSessions sessions { bus.address() };
    DemoClock demo;
    PollWake wake;

    // Takes one new reading and answers the first match, or nothing when no track has the title,
    // which includes an empty reading.
    std::optional<NowPlayingTrack> track_titled(std::string const& title)
    {
        for (auto& track : read_candidates(sessions, program_pool())) {
            if (track.title == title)
                return track;
        }
        return std::nullopt;
    }

    // Throws because an ASSERT cannot be used in a function that returns a value; GoogleTest turns
    // the exception into a failure of the running test.
    NowPlayingTrack only_track()
    {
        auto tracks = read_candidates(sessions, program_pool());
        if (tracks.size() != 1)
            throw std::runtime_error("expected one track, got " + std::to_string(tracks.size()));
        return tracks.front();
    }

    commands::CommandResult command(std::string source, std::string action, Json position = Json())
    {
        Json arguments { { "source", source }, { "action", action } };
        // A null position is left out of the arguments, so a seek without one can be tested too.
        if (!position.is_null())
            arguments["position"] = position;
        return run_player_command(arguments, &sessions, program_pool(), demo, wake);
    }
};

// Repeats `probe` until it holds; the guard only ends a broken test, it is not a speed limit.
template <typename Probe> bool eventually(Probe probe)
{
    // At least 15 s of sleep (3000 times 5 ms) before giving up. An exception from the probe, as
    // `only_track` may throw, is not caught here and ends the wait at once.
    for (int i = 0; i < 3000; ++i) {
        if (probe())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

TEST(MprisAppId, NamesAndDesktopEntriesMapToTheReadersWords)
{
    using cantora::platform::linux_backend::mpris_app_id;
    struct Case {
        char const* bus_name;
        char const* desktop_entry;
        char const* app_id;
        std::optional<PlayerSource> source;
    };
    // The id is the bus name without "org.mpris.MediaPlayer2.", then "|" and the desktop entry
    // when that differs: "spotify" with entry "spotify" stays "spotify", while
    // "chromium.instance42" gains "|com.spotify.Client". Cider and apple_music get "applemusic|"
    // in front, which is what makes them Music; "AppleMusic" and "itunesque" are Music without it.
    Case const cases[] = {
        { "org.mpris.MediaPlayer2.spotify", "spotify", "spotify", PlayerSource::Spotify },
        { "org.mpris.MediaPlayer2.spotify", "", "spotify", PlayerSource::Spotify },
        { "org.mpris.MediaPlayer2.chromium.instance42", "com.spotify.Client", "chromium.instance42|com.spotify.Client",
            PlayerSource::Spotify },
        { "org.mpris.MediaPlayer2.cider", "cider", "applemusic|cider", PlayerSource::Music },
        { "org.mpris.MediaPlayer2.electron", "sh.cider.Cider", "applemusic|electron|sh.cider.Cider",
            PlayerSource::Music },
        { "org.mpris.MediaPlayer2.apple_music", "", "applemusic|apple_music", PlayerSource::Music },
        { "org.mpris.MediaPlayer2.AppleMusic", "", "AppleMusic", PlayerSource::Music },
        { "org.mpris.MediaPlayer2.vlc", "vlc", "vlc", std::nullopt },
        { "org.mpris.MediaPlayer2.itunesque", "", "itunesque", PlayerSource::Music },
    };
    for (auto const& c : cases) {
        auto id = mpris_app_id(c.bus_name, c.desktop_entry);
        EXPECT_EQ(id, c.app_id) << c.bus_name;
        // Classifies the id just built, so a change in either the id or the reader's words shows
        // up here. An empty source means the app is not one the reader follows.
        EXPECT_EQ(classify_app_id(id), c.source) << c.bus_name;
    }
}

TEST(MprisProxies, OsdlyricsAndPlayerctldAreKnownByTheirNames)
{
    using cantora::platform::linux_backend::is_mpris_proxy;
    for (auto name : { "org.mpris.MediaPlayer2.osdlyrics", "org.mpris.MediaPlayer2.playerctld",
             "org.mpris.MediaPlayer2.playerctld.instance7" })
        EXPECT_TRUE(is_mpris_proxy(name)) << name;
    // Near misses: a longer name, a shorter one and the bare prefix. A match on the beginning of
    // the name alone would wrongly take "osdlyricsx" for a proxy.
    for (auto name : { "org.mpris.MediaPlayer2.spotify", "org.mpris.MediaPlayer2.osdlyricsx",
             "org.mpris.MediaPlayer2.playerctl", "org.mpris.MediaPlayer2" })
        EXPECT_FALSE(is_mpris_proxy(name)) << name;
}

TEST_F(MprisTest, ReadsTheTestPlayersTrackWithARunningPosition)
{
    // The track text is split at "|" into title, artists, album and length in seconds, and the
    // artists at ";".
    TestPlayer player(bus, { "--name", "spotify", "--track", kTrack, "--position", "12", "--status", "Playing" });
    auto first = only_track();
    EXPECT_EQ(first.source, PlayerSource::Spotify);
    EXPECT_EQ(first.title, "焼きたての朝");
    EXPECT_EQ(first.artist, "Artist One, Artist Two");
    EXPECT_EQ(first.album, "Album");
    // The literal is broken after `\x1f` because a hex escape takes as many hex digits as follow,
    // and the "A" of "Artist" and "Album" is one.
    EXPECT_EQ(first.track_id,
        "焼きたての朝\x1f"
        "Artist One, Artist Two\x1f"
        "Album");
    EXPECT_DOUBLE_EQ(first.duration, 180.5);
    EXPECT_TRUE(first.playing);
    // The player is running while it is read, so the position has a range and not an exact value.
    EXPECT_GE(first.position, 12.0);
    EXPECT_LT(first.position, 180.5);
    EXPECT_TRUE(eventually([&] { return only_track().position > first.position; }));
}

TEST_F(MprisTest, CopesWithRealPlayersQuirks)
{
    struct Case {
        char const* quirk;
        double duration;
        std::string artist;
        bool position_is_zero;
    };
    // Missing values become zero and do not cost the player its track: no length gives a duration
    // of 0, no position gives 0. A length of another integer type still reads as 180.5, and an
    // artist sent as one string is taken as it stands, without ", " being put in.
    Case const cases[] = {
        { "no-length", 0.0, "Artist One, Artist Two", false },
        { "length-unsigned", 180.5, "Artist One, Artist Two", false },
        { "position-zero", 180.5, "Artist One, Artist Two", true },
        { "no-position", 180.5, "Artist One, Artist Two", true },
        { "trackid-string", 180.5, "Artist One, Artist Two", false },
        { "no-trackid", 180.5, "Artist One, Artist Two", false },
        { "artist-string", 180.5, "Artist One & Artist Two", false },
    };
    for (auto const& c : cases) {
        // Lives for one round, so the next player can take the same bus name and `only_track`
        // finds just one.
        TestPlayer player(bus,
            { "--name", "spotify", "--track", kTrack, "--position", "30", "--status", "Paused", "--quirk", c.quirk });
        auto track = only_track();
        EXPECT_EQ(track.title, "焼きたての朝") << c.quirk;
        EXPECT_EQ(track.artist, c.artist) << c.quirk;
        EXPECT_DOUBLE_EQ(track.duration, c.duration) << c.quirk;
        // Exact comparison works because the player is paused and its position stands still.
        EXPECT_DOUBLE_EQ(track.position, c.position_is_zero ? 0.0 : 30.0) << c.quirk;
    }
}

TEST_F(MprisTest, PlayersOfOtherAppsAreIgnoredAndAppleMusicClientsAreMusic)
{
    TestPlayer spotify(bus, { "--name", "spotify", "--title", "From Spotify" });
    TestPlayer cider(bus, { "--name", "cider", "--title", "From Cider" });
    TestPlayer entry(bus, { "--name", "electron", "--desktop-entry", "AppleMusic-Desktop", "--title", "From Entry" });
    TestPlayer vlc(bus, { "--name", "vlc", "--title", "From VLC" });
    // Keyed by title, since the order of the candidates does not matter here. Comparing the whole
    // map also proves that VLC is absent.
    std::map<std::string, PlayerSource> seen;
    for (auto const& track : read_candidates(sessions, program_pool()))
        seen[track.title] = track.source;
    EXPECT_EQ(seen,
        (std::map<std::string, PlayerSource> { { "From Spotify", PlayerSource::Spotify },
            { "From Cider", PlayerSource::Music }, { "From Entry", PlayerSource::Music } }));
}

TEST_F(MprisTest, GarbageAnswersLeaveOnlyThatPlayerOut)
{
    TestPlayer garbage(bus, { "--name", "spotify", "--title", "Garbage", "--quirk", "garbage" });
    TestPlayer fine(bus, { "--name", "cider", "--title", "Fine" });
    auto tracks = read_candidates(sessions, program_pool());
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "Fine");

    EXPECT_EQ(garbage.send("quirk garbage off"), "ok quirk garbage off");
    // Read at once, without waiting: bad answers, unlike a hang, leave nothing behind that must
    // wear off.
    EXPECT_TRUE(track_titled("Garbage"));
}

TEST_F(MprisTest, MatchesWhatPlayerctlReads)
{
    // `--track` must stay the first option: once the name is put in front, its text is `setup[3]`,
    // which labels the failures below.
    std::vector<std::vector<std::string>> setups = {
        { "--track", kTrack, "--position", "42.25", "--status", "Paused" },
        { "--track", kTrack, "--status", "Playing", "--quirk", "length-unsigned" },
        { "--track", "Solo|Somebody|Some Album|61", "--status", "Stopped", "--quirk", "artist-string" },
        { "--track", "No Length|Band|", "--status", "Paused", "--quirk", "no-length" },
    };
    // A copy, because the player's name is inserted into it.
    for (auto setup : setups) {
        setup.insert(setup.begin(), { "--name", "spotify" });
        TestPlayer player(bus, setup);
        auto theirs = run_playerctl(bus,
            { "-p", "spotify", "metadata", "--format",
                "{{xesam:title}}\n{{artist}}\n{{xesam:album}}\n{{mpris:length}}\n{{status}}" });
        auto ours = only_track();
        // playerctl prints the length in microseconds, so 180.5 s becomes "180500000". A duration
        // of 0 stands for no length, for which it prints nothing.
        std::string length = ours.duration > 0 ? std::to_string(std::int64_t(ours.duration * 1e6)) : "";
        // Takes the word after `--status`, so a new setup must carry that option.
        std::string status = *(std::find(setup.begin(), setup.end(), "--status") + 1);
        EXPECT_EQ(ours.playing, status == "Playing") << setup[3];
        EXPECT_EQ(theirs, ours.title + "\n" + ours.artist + "\n" + ours.album + "\n" + length + "\n" + status)
            << setup[3];
        // A running position would move between the two readings, so it is compared only while the
        // player stands still.
        if (!ours.playing) {
            auto position = run_playerctl(bus, { "-p", "spotify", "position" });
            // The tolerance is one microsecond, the unit MPRIS counts positions in.
            EXPECT_NEAR(std::stod(position), ours.position, 1e-6) << setup[3];
        }
    }
}

TEST_F(MprisTest, PlayerCommandsReachThePlayer)
{
    TestPlayer player(bus,
        { "--name", "spotify", "--track", kTrack, "--track", "Second|B|C|100", "--position", "12", "--status",
            "Playing" });

    EXPECT_EQ(command("spotify", "playpause"), Json(nullptr));
    player.wait_for_call("PlayPause");
    // A command that went through raises the wake flag, so the poller can look again soon.
    EXPECT_TRUE(wake.take());
    // From here on the player is paused, which lets the seeks below compare positions exactly.
    EXPECT_FALSE(only_track().playing);

    struct Seek {
        Json position;
        std::string call;
        double reads;
    };
    // Seconds become whole microseconds: 7.25 is sent as 7250000. A seek without a position and
    // one to -5 both go to 0.
    Seek const seeks[] = {
        { 42, std::string("SetPosition ") + kFirstTrackId + " 42000000", 42.0 },
        { 7.25, std::string("SetPosition ") + kFirstTrackId + " 7250000", 7.25 },
        { nullptr, std::string("SetPosition ") + kFirstTrackId + " 0", 0.0 },
        { -5, std::string("SetPosition ") + kFirstTrackId + " 0", 0.0 },
    };
    for (auto const& seek : seeks) {
        EXPECT_EQ(command("spotify", "seek", seek.position), Json(nullptr));
        EXPECT_EQ(player.wait_for_call("SetPosition"), "call " + seek.call);
        EXPECT_DOUBLE_EQ(only_track().position, seek.reads);
    }

    EXPECT_EQ(command("spotify", "next"), Json(nullptr));
    player.wait_for_call("Next");
    // Starting from the first of two tracks, this leaves the player on the last one, as the
    // refusal below needs.
    EXPECT_EQ(only_track().title, "Second");

    // The last track has no next one: the player says so through CanGoNext, and nothing is called.
    auto refused = command("spotify", "next");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "unsupported");

    EXPECT_EQ(command("spotify", "previous"), Json(nullptr));
    player.wait_for_call("Previous");
    EXPECT_EQ(only_track().title, "焼きたての朝");
    // The expected calls were taken out by the waits above, so a leftover would be a call sent
    // twice or one sent despite the refusal.
    auto calls = player.calls_so_far();
    EXPECT_TRUE(calls.empty()) << calls.front();
}

TEST_F(MprisTest, SeekUsesAStringTrackIdAndSeeksRelativelyWithoutOne)
{
    struct Case {
        char const* quirk;
        std::string call;
    };
    // A track id of the wrong type still serves for SetPosition. With none, the seek is relative:
    // from 10 s to 42 s is 32 s forward, sent as 32000000.
    Case const cases[] = {
        { "trackid-string", std::string("call SetPosition ") + kFirstTrackId + " 42000000" },
        { "no-trackid", "call Seek 32000000" },
    };
    for (auto const& c : cases) {
        TestPlayer player(bus,
            { "--name", "spotify", "--track", kTrack, "--position", "10", "--status", "Paused", "--quirk", c.quirk });
        EXPECT_EQ(command("spotify", "seek", 42), Json(nullptr));
        auto calls = player.calls_so_far();
        // Exactly one call: the relative seek must not follow a SetPosition that already went out.
        ASSERT_EQ(calls.size(), 1u) << c.quirk;
        EXPECT_EQ(calls[0], c.call) << c.quirk;
        EXPECT_DOUBLE_EQ(only_track().position, 42.0) << c.quirk;
    }
}

TEST_F(MprisTest, CapabilitiesThePlayerDeniesAnswerUnsupported)
{
    struct Case {
        char const* refuse;
        char const* action;
    };
    // Refusing "Control" blocks both actions tried with it, while the other refusals block the one
    // action they concern.
    Case const cases[] = {
        { "Control", "playpause" },
        { "Control", "seek" },
        { "Pause", "playpause" }, // playing, so play/pause would pause
        { "Seek", "seek" },
        { "GoPrevious", "previous" },
    };
    for (auto const& c : cases) {
        TestPlayer player(bus,
            { "--name", "spotify", "--track", kTrack, "--track", "Second|B|C|100", "--status", "Playing", "--refuse",
                c.refuse });
        auto result = command("spotify", c.action, 20);
        ASSERT_FALSE(result) << c.refuse;
        EXPECT_EQ(result.error(), "unsupported") << c.refuse;
        // An empty log shows that the refusal was read beforehand, not learned from a call that
        // failed.
        EXPECT_TRUE(player.calls_so_far().empty()) << c.refuse;
    }
}

TEST_F(MprisTest, TheFirstSessionInListingOrderGetsTheCommand)
{
    TestPlayer one(bus, { "--name", "spotify", "--title", "One", "--status", "Paused" });
    TestPlayer two(bus, { "--name", "spotify.instance2", "--title", "Two", "--status", "Playing" });
    auto listing = list_sessions(sessions, program_pool());
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 2u);
    auto first_name = dynamic_cast<MprisSession&>(*listing->front().session).bus_name();
    // Asks the listing which player comes first and does not assume an order; the command must
    // then pick the same one.
    auto& first = first_name == one.bus_name() ? one : two;
    auto& other = first_name == one.bus_name() ? two : one;

    EXPECT_EQ(command("spotify", "playpause"), Json(nullptr));
    first.wait_for_call("PlayPause");
    // Both are Spotify sessions, yet one command must not toggle two players.
    EXPECT_TRUE(other.calls_so_far().empty());
}

TEST_F(MprisTest, APlayerThatQuitsAfterTheListingIsUnsupported)
{
    TestPlayer player(bus, { "--name", "spotify", "--status", "Playing" });
    auto listing = list_sessions(sessions, program_pool());
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 1u);
    // Leaves after the listing, so the session held in `listing` now stands for a player that is
    // gone.
    player.quit();

    struct Call {
        char const* name;
        // The answer has three outcomes: true, false when the player did not take the command, and
        // an error. A player that has quit must give false, not an error.
        std::function<std::expected<bool, std::string>(platform::MediaSession&)> run;
    };
    Call const calls[] = {
        { "playpause", [](auto& s) { return s.toggle_play_pause(); } },
        { "next", [](auto& s) { return s.skip_next(); } },
        { "seek", [](auto& s) { return s.change_playback_position(10'000'000); } },
    };
    for (auto const& call : calls) {
        auto answer = call.run(*listing->front().session);
        ASSERT_TRUE(answer) << call.name << ": " << answer.error();
        EXPECT_FALSE(*answer) << call.name;
    }
    // The same holds for the whole command path, which reports it as "unsupported".
    auto result = command("spotify", "playpause");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "unsupported");
    EXPECT_TRUE(read_candidates(sessions, program_pool()).empty());
}

TEST_F(MprisTest, AHungPlayerIsSkippedAndTheOthersAreStillRead)
{
    TestPlayer hung(bus, { "--name", "spotify", "--title", "Hung", "--status", "Playing" });
    TestPlayer fine(bus, { "--name", "cider", "--title", "Fine" });
    EXPECT_EQ(hung.send("hang 3"), "ok hang 3");

    auto tracks = read_candidates(sessions, program_pool());
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "Fine");

    // Being left out of readings does not hide the player from commands: this one is still tried
    // and fails with an error, which must stay distinct from "unsupported".
    auto result = command("spotify", "playpause");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error(), "unsupported"); // the bus's own words for the time-out

    // Skipped until it speaks again: its pause after the hang is a signal.
    EXPECT_EQ(hung.send("pause"), "ok pause");
    EXPECT_TRUE(eventually([&] { return track_titled("Hung").has_value(); }));
}

TEST(MprisNoBus, AnUnreachableBusGivesNoCandidates)
{
    // Constructing with a dead address does not fail; the failure shows when sessions are asked
    // for.
    MprisMediaSessions sessions("unix:path=/nonexistent/cantora-test-bus");
    EXPECT_FALSE(sessions.sessions());
    // The reader turns a failed listing into an empty result, while a command passes the failure
    // on as an error.
    EXPECT_TRUE(read_candidates(sessions, program_pool()).empty());
    DemoClock demo;
    PollWake wake;
    auto result = run_player_command(
        Json { { "source", "spotify" }, { "action", "next" } }, &sessions, program_pool(), demo, wake);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error(), "unsupported");
    // The wake flag is raised even though the command failed.
    EXPECT_TRUE(wake.take());
}

TEST(MprisSessionBus, TheDefaultBackendFindsPlayersOnTheSessionBus)
{
    PrivateBus bus;
    TestPlayer player(bus, { "--name", "spotify", "--title", "On The Session Bus" });
    char const* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied at once, because `setenv` may invalidate the text `getenv` points to. Afterwards
    // `saved` serves only to tell whether the variable was set.
    std::string previous = saved ? saved : "";
    // Must come before the backend is built, since that gets no address and has to find the bus
    // through this variable.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    MprisMediaSessions sessions;
    auto tracks = read_candidates(sessions, program_pool());
    // Restored before the assertions: a failing ASSERT leaves the function, and later tests would
    // inherit the address of a bus that is gone.
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "On The Session Bus");
}

TEST(MprisSessionBus, ALostBusFailsListingsInsteadOfEndingTheProcess)
{
    auto bus = std::make_unique<PrivateBus>();
    // Kept as a copy of its own, apart from the bus object that is destroyed below.
    auto address = bus->address();
    MprisMediaSessions sessions(address);
    // A listing must succeed first, so that there is a working connection to lose.
    EXPECT_TRUE(sessions.sessions());
    bus.reset();
    // Listings reconnect and fail while there is no bus; the process lives on.
    EXPECT_TRUE(eventually([&] { return !sessions.sessions(); }));
    EXPECT_TRUE(read_candidates(sessions, program_pool()).empty());
}
