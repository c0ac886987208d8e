// Players other than Spotify and Apple Music on a real bus of the test's own: named while not followed,
// followed as "other" with their name and track URL when the person asks, and driven like Spotify.
#include "fakes/test_pool.h"
#include "linux/mpris_test_support.h"
#include "now_playing/demo_clock.h"
#include "now_playing/player_command.h"
#include "now_playing/reading.h"
#include "platform/linux/mpris_media_sessions.h"
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::now_playing;
using namespace cantora::linux_tests;
using cantora::fakes::program_pool;
using cantora::platform::linux_backend::MprisMediaSessions;

namespace {

struct OtherPlayersTest : ::testing::Test {
    PrivateBus bus;
    MprisMediaSessions sessions { bus.address() };
    DemoClock demo;
};

std::vector<std::string> const kRhythmbox { "--name", "rhythmbox", "--identity", "Rhythmbox", "--title", "Local Song",
    "--artist", "Band", "--status", "Playing", "--url", "file:///music/Local%20Song.mp3" };

} // namespace

TEST_F(OtherPlayersTest, AnotherPlayerIsNamedUntilFollowedThenReportedAsOther)
{
    TestPlayer rhythmbox(bus, kRhythmbox);

    auto idle = take_reading(sessions, demo, program_pool(), Followed::Supported);
    EXPECT_FALSE(idle.track);
    EXPECT_EQ(idle.elsewhere, "Rhythmbox");

    auto followed = take_reading(sessions, demo, program_pool(), Followed::All);
    ASSERT_TRUE(followed.track);
    EXPECT_EQ(followed.track->source, PlayerSource::Other);
    EXPECT_EQ(followed.track->player, "Rhythmbox");
    EXPECT_EQ(followed.track->title, "Local Song");
    EXPECT_EQ(followed.track->url, "file:///music/Local%20Song.mp3");
    EXPECT_FALSE(followed.elsewhere);
    auto json = to_json(followed);
    EXPECT_EQ(json["track"]["source"], "other");
    EXPECT_EQ(json["elsewhere"], nullptr);
}

TEST_F(OtherPlayersTest, TheChoiceRulesHoldAcrossSpotifyAndOtherPlayers)
{
    TestPlayer spotify(bus, { "--name", "spotify", "--title", "Paused Song", "--status", "Paused" });
    TestPlayer rhythmbox(bus, kRhythmbox);
    struct Case {
        Followed followed;
        char const* title;
        std::optional<std::string> elsewhere;
    };
    Case const cases[] = {
        { Followed::Supported, "Paused Song", std::nullopt }, // a track is there: no name of another player
        { Followed::All, "Local Song", std::nullopt },        // the playing one wins
    };
    for (auto const& c : cases) {
        auto report = take_reading(sessions, demo, program_pool(), c.followed);
        ASSERT_TRUE(report.track);
        EXPECT_EQ(report.track->title, c.title);
        EXPECT_EQ(report.elsewhere, c.elsewhere);
    }
    ASSERT_EQ(rhythmbox.send("pause").substr(0, 2), "ok");
    // None plays: the session order, in which the player that played last comes first.
    EXPECT_EQ(take_reading(sessions, demo, program_pool(), Followed::All).track->title, "Local Song");
}

TEST_F(OtherPlayersTest, CommandsForOtherReachThePlayerThatIsShown)
{
    TestPlayer vlc(bus, { "--name", "vlc", "--identity", "VLC", "--title", "Paused", "--status", "Paused" });
    TestPlayer rhythmbox(bus, kRhythmbox);
    PollWake wake;
    auto answer = run_player_command(Json { { "source", "other" }, { "action", "playpause" } }, &sessions,
        program_pool(), demo, wake, Followed::All);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(rhythmbox.wait_for_call("PlayPause"), "call PlayPause");
    EXPECT_TRUE(wake.take());
    // Not followed, another player is out of reach.
    auto refused = run_player_command(Json { { "source", "other" }, { "action", "playpause" } }, &sessions,
        program_pool(), demo, wake, Followed::Supported);
    EXPECT_EQ(refused.error(), "unsupported");
}

// osdlyrics's own entry and playerctld re-publish another player: with that player on the bus they are never
// the one shown, nor named as the player that plays. Each proxy here starts playing last, so it comes first.
TEST_F(OtherPlayersTest, AProxyIsNeitherChosenNorNamedWhileThePlayerItMirrorsIsThere)
{
    struct Case {
        char const* what;
        std::vector<std::string> player;
        std::vector<std::string> proxy;
        Followed followed;
        char const* shown; // the player named on the track
    };
    Case const cases[] = {
        { "osdlyrics mirroring mpv",
            { "--name", "mpv", "--identity", "mpv", "--track", "Mirrored|Band|Record|240", "--position", "30",
                "--status", "Playing" },
            { "--name", "osdlyrics", "--identity", "OSD Lyrics", "--track", "Mirrored|Band|Record|240", "--position",
                "30", "--status", "Paused" },
            Followed::All, "mpv" },
        { "playerctld mirroring Spotify",
            { "--name", "spotify", "--identity", "Spotify", "--desktop-entry", "spotify", "--track",
                "Mirrored|Band|Record|240", "--position", "30", "--status", "Playing" },
            { "--name", "playerctld", "--identity", "playerctld", "--desktop-entry", "spotify", "--track",
                "Mirrored|Band|Record|240", "--position", "30", "--status", "Paused" },
            Followed::Supported, "Spotify" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = std::make_unique<TestPlayer>(bus, c.player);
        TestPlayer proxy(bus, c.proxy);
        (void)take_reading(sessions, demo, program_pool(), c.followed);
        ASSERT_EQ(proxy.send("play").substr(0, 2), "ok");
        for (int reading = 0; reading < 3; ++reading) {
            auto report = take_reading(sessions, demo, program_pool(), c.followed);
            ASSERT_TRUE(report.track);
            EXPECT_EQ(report.track->title, "Mirrored");
            EXPECT_EQ(report.track->player, c.shown) << reading;
        }

        // Somewhere else in the song it mirrors nothing on the bus: a player of its own.
        ASSERT_EQ(proxy.send("position 120").substr(0, 2), "ok");
        auto apart = take_reading(sessions, demo, program_pool(), c.followed);
        ASSERT_TRUE(apart.track);
        EXPECT_NE(apart.track->player, c.shown);
        ASSERT_EQ(proxy.send("position 30").substr(0, 2), "ok");
        player->quit();
        player.reset();
    }
}

TEST_F(OtherPlayersTest, TheIdleScreenNamesThePlayerNeverItsProxy)
{
    TestPlayer mpv(bus,
        { "--name", "mpv", "--identity", "mpv", "--track", "Mirrored|Band|Record|240", "--position", "30", "--status",
            "Playing" });
    TestPlayer proxy(bus,
        { "--name", "osdlyrics", "--identity", "OSD Lyrics", "--track", "Mirrored|Band|Record|240", "--position", "30",
            "--status", "Paused" });
    (void)take_reading(sessions, demo, program_pool(), Followed::Supported);
    ASSERT_EQ(proxy.send("play").substr(0, 2), "ok");
    auto idle = take_reading(sessions, demo, program_pool(), Followed::Supported);
    EXPECT_FALSE(idle.track);
    EXPECT_EQ(idle.elsewhere, "mpv");

    mpv.quit();
    auto alone = take_reading(sessions, demo, program_pool(), Followed::Supported);
    EXPECT_FALSE(alone.elsewhere) << "a proxy alone is named as nobody";
}
