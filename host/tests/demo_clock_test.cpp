/*
 * Drives the demo player by hand-moved time and checks its position, its commands and the way it
 * gives way to a real player. Each test builds its own clock, moves time forward, sends commands
 * through the same entry points as a real request, and reads the track back. The wake object shows
 * whether a command asked for a fresh poll. The demo must be switched on before its track can be
 * read, since there is none while it is off.
 */
#include "fakes/fake_media_sessions.h"
#include "now_playing/demo_clock.h"
#include "now_playing/demo_clock_command.h"
#include "now_playing/player_command.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::now_playing;
using namespace std::chrono_literals;

namespace {

// A demo clock whose monotonic time only moves when the test says so.
struct ManualDemo {
    DemoClock::TimePoint now { std::chrono::steady_clock::time_point {} + 1000s };
    // The lambda reads `now` through this object, so a ManualDemo must stay where it was built; a
    // copy would go on following the first one's time.
    DemoClock demo { [this] { return now; } };
    PollWake wake;
    fakes::FakeMediaSessions sessions;

    void advance(std::chrono::duration<double> seconds)
    {
        // The cast cuts off any part below a nanosecond, so 12.3 seconds may land just short. That
        // is why positions are compared with a small tolerance.
        now += std::chrono::duration_cast<std::chrono::nanoseconds>(seconds);
    }
    // value() throws when there is no track, so position() and playing() need the demo to be on.
    double position() { return demo.current_track().value().position; }
    bool playing() { return demo.current_track().value().playing; }
    // A null position is left out of the arguments altogether, which is how a seek without a
    // position is made.
    commands::CommandResult command(std::string action, Json position = Json())
    {
        Json arguments { { "source", "demo" }, { "action", action } };
        if (!position.is_null())
            arguments["position"] = position;
        return run_player_command(arguments, &sessions, blocking_pool_of(nullptr), demo, wake);
    }
};

// Only the playing flag varies, because it decides whether a real track replaces the demo.
NowPlayingTrack real_track(bool playing)
{
    NowPlayingTrack track;
    track.source = PlayerSource::Spotify;
    track.title = "Real";
    track.track_id = "Real\x1f\x1f";
    track.duration = 200;
    track.position = 42;
    track.playing = playing;
    return track;
}

} // namespace

TEST(DemoClock, PositionLoopsAtFiftySeconds)
{
    // 55 seconds from 0 wraps past 50 to 5. The next case computes its expected value with the
    // same fmod, since 49.9 + 0.1 in doubles need not be exactly 50.
    EXPECT_DOUBLE_EQ(demo_position(0, true, 55s), 5.0);
    EXPECT_DOUBLE_EQ(demo_position(49.9, true, 100ms), std::fmod(49.9 + 0.1, 50.0));
    EXPECT_DOUBLE_EQ(demo_position(12.3, false, 30s), 12.3);
    // Negative elapsed time counts as none, so 7 stays 7 and the position cannot run backwards.
    EXPECT_DOUBLE_EQ(demo_position(7, true, -3s), 7.0);
    EXPECT_DOUBLE_EQ(demo_position(0, true, 1ns), 1e-9);
}

TEST(DemoClock, StartsOffAndReportsTheDemoTrackOnceOn)
{
    ManualDemo m;
    EXPECT_FALSE(m.demo.is_on());
    EXPECT_FALSE(m.demo.current_track());

    m.demo.set_on(true);
    auto track = m.demo.current_track();
    ASSERT_TRUE(track);
    // Comparing the dumped text also fixes the key order and the number form, such as 50.0.
    EXPECT_EQ(to_json(*track).dump(),
        R"({"source":"demo","title":"焼きたての朝","artist":"ミルクパン楽団","album":"Cantora 示範",)"
        R"("duration":50.0,"position":0.0,"playing":true,"trackId":"demo","player":"","url":""})");

    m.advance(55s);
    EXPECT_NEAR(m.position(), 5.0, 1e-9);
}

TEST(DemoClock, PauseHoldsThePositionAndPlayResumesFromIt)
{
    ManualDemo m;
    m.demo.set_on(true);
    m.advance(12.3s);
    EXPECT_EQ(m.command("playpause"), Json(nullptr));
    EXPECT_FALSE(m.playing());
    // These 20 seconds pass while paused and are not counted: the track still reads 12.3, and one
    // second after resuming it reads 13.3.
    m.advance(20s);
    EXPECT_NEAR(m.position(), 12.3, 1e-9);
    m.command("playpause");
    EXPECT_TRUE(m.playing());
    m.advance(1s);
    EXPECT_NEAR(m.position(), 13.3, 1e-9);
}

TEST(DemoClock, SeeksAreLimitedAndNeedAFinitePosition)
{
    struct Case {
        Json position;
        double expected;
    };
    // 60 is cut to 49.9, just below the 50 second loop point, so seeking past the end does not
    // wrap to the start. -3 becomes 0.
    Case const cases[] = {
        { 60, 49.9 }, { -3, 0.0 }, { 21.5, 21.5 }, { nullptr, 8.0 }, // no position: nothing happens
    };
    for (auto const& c : cases) {
        ManualDemo m;
        m.demo.set_on(true);
        m.advance(8s);
        EXPECT_EQ(m.command("seek", c.position), Json(nullptr));
        EXPECT_NEAR(m.position(), c.expected, 1e-9) << c.position.dump();
        EXPECT_TRUE(m.playing());
    }
    ManualDemo m;
    m.demo.set_on(true);
    m.advance(8s);
    // Infinity and NaN are ignored, not limited to an end, so the position stays at the 8 seconds
    // already played.
    m.demo.seek(std::numeric_limits<double>::infinity());
    m.demo.seek(std::nan(""));
    EXPECT_NEAR(m.position(), 8.0, 1e-9);
}

TEST(DemoClock, SeekWhilePausedStaysPaused)
{
    ManualDemo m;
    m.demo.set_on(true);
    m.command("playpause");
    m.command("seek", 30);
    // If the seek had started the clock again, the position would now read 40.
    m.advance(10s);
    EXPECT_NEAR(m.position(), 30.0, 1e-9);
    EXPECT_FALSE(m.playing());
}

TEST(DemoClock, NextAndPreviousDoNothingButWake)
{
    ManualDemo m;
    m.demo.set_on(true);
    m.advance(4s);
    for (auto action : { "next", "previous" }) {
        EXPECT_EQ(m.command(action), Json(nullptr));
        EXPECT_TRUE(m.wake.take());
    }
    EXPECT_NEAR(m.position(), 4.0, 1e-9);
    EXPECT_TRUE(m.sessions.list.empty());
}

TEST(DemoClock, CommandsDoNothingWhileTheDemoIsOff)
{
    ManualDemo m;
    // A command for a demo that is off answers null, not an error, and still asks for a poll.
    EXPECT_EQ(m.command("playpause"), Json(nullptr));
    EXPECT_EQ(m.command("seek", 10), Json(nullptr));
    EXPECT_FALSE(m.demo.is_on());
    EXPECT_TRUE(m.wake.take());
}

TEST(DemoClock, DemoSetRestartsAtZeroPlayingAndWakes)
{
    ManualDemo m;
    EXPECT_EQ(run_demo_set(Json { { "on", true } }, m.demo, m.wake), Json(nullptr));
    EXPECT_TRUE(m.wake.take());
    m.advance(20s);
    m.command("playpause");
    // Switching on a demo that is already on is a restart: both the 20 second position and the
    // pause are dropped.
    EXPECT_EQ(run_demo_set(Json { { "on", true } }, m.demo, m.wake), Json(nullptr));
    EXPECT_NEAR(m.position(), 0.0, 1e-9);
    EXPECT_TRUE(m.playing());

    EXPECT_EQ(run_demo_set(Json { { "on", false } }, m.demo, m.wake), Json(nullptr));
    EXPECT_FALSE(m.demo.is_on());
    EXPECT_TRUE(m.wake.take());
}

TEST(DemoClock, DemoSetRejectsBadArgumentsWithoutChange)
{
    ManualDemo m;
    for (auto const& arguments : { Json::object(), Json { { "on", "yes" } } }) {
        auto result = run_demo_set(arguments, m.demo, m.wake);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with("invalid args `on` for command `demo_set`: ")) << result.error();
    }
    EXPECT_FALSE(m.demo.is_on());
    // A rejected request neither switches the demo on nor asks for a poll.
    EXPECT_FALSE(m.wake.take());
}

TEST(DemoClock, ReadingStepLetsAPlayingRealTrackEndTheDemo)
{
    ManualDemo m;
    m.demo.set_on(true);
    m.advance(3s);

    // A paused real track does not count as competition, so the reading is replaced by the demo
    // track at its own 3 seconds.
    auto paused = m.demo.apply_to_reading(real_track(false));
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->source, PlayerSource::Demo);
    EXPECT_NEAR(paused->position, 3.0, 1e-9);

    auto none = m.demo.apply_to_reading(std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->source, PlayerSource::Demo);

    // This call returns the real track and also switches the demo off, so the readings after it
    // follow other rules than those before.
    auto playing = m.demo.apply_to_reading(real_track(true));
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->source, PlayerSource::Spotify);
    EXPECT_FALSE(m.demo.is_on());

    // Off for good: a paused real track now stands, and nothing stays nothing.
    auto after = m.demo.apply_to_reading(real_track(false));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->source, PlayerSource::Spotify);
    EXPECT_FALSE(m.demo.apply_to_reading(std::nullopt));
}
