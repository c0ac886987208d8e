/*
 * Checks a player command from its JSON arguments to the call on a media session. Arguments are
 * decoded first, then the sessions are listed, the first one of the wanted source is acted on, and
 * the poller is woken. Bad arguments stop before any session is touched or the poller is woken,
 * but later failures still wake it. Success is a JSON null and failure is a text.
 */
#include "fakes/fake_media_sessions.h"
#include "fakes/test_pool.h"
#include "now_playing/player_command.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace cantora;
using namespace cantora::now_playing;
using namespace cantora::fakes;

namespace {

constexpr platform::Ticks kMaxTicks = std::numeric_limits<platform::Ticks>::max();

Json args(std::string source, std::string action)
{
    return Json { { "source", source }, { "action", action } };
}

// Gives each test its own sessions, pool, clock and wake, so a wake left pending or a recorded
// call can't leak into another case.
struct Fixture {
    FakeMediaSessions sessions;
    TestPool pool;
    DemoClock demo;
    PollWake wake;

    commands::CommandResult run(Json const& arguments)
    {
        return run_player_command(arguments, &sessions, pool.spawn(), demo, wake);
    }
};

} // namespace

TEST(PlayerCommand, SeekOffsetsInTicks)
{
    struct Case {
        std::optional<double> position;
        platform::Ticks ticks;
    };
    // Ticks are 100 ns, so 1.5 s is 15,000,000, and a fraction of a tick is dropped. Missing,
    // negative and NaN offsets become 0. Values too large for the type stop at its maximum,
    // because converting such a double to an integer is undefined; 1e11 s is 1e18 ticks and still
    // fits.
    Case const cases[] = {
        { std::nullopt, 0 }, { -5.0, 0 }, { 0.0, 0 }, { 1.5, 15'000'000 }, { 12.34567891234, 123'456'789 },
        { 1e30, kMaxTicks }, { std::numeric_limits<double>::infinity(), kMaxTicks }, { std::nan(""), 0 },
        { 1e11, 1'000'000'000'000'000'000 }, { 922337203685.4775, kMaxTicks }, // rounds to 2^63 ticks
    };
    for (auto const& c : cases)
        EXPECT_EQ(seek_offset_ticks(c.position), c.ticks) << (c.position ? *c.position : -1.0);
}

TEST(PlayerCommand, DecodesArgumentsStrictly)
{
    auto ok = decode_player_request(Json { { "source", "music" }, { "action", "seek" }, { "position", 12.5 } });
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->source, PlayerSource::Music);
    EXPECT_EQ(ok->action, PlayerAction::Seek);
    EXPECT_EQ(ok->position, 12.5);

    // An explicit null position counts as no position, not as a type error.
    auto null_position
        = decode_player_request(Json { { "source", "demo" }, { "action", "seek" }, { "position", nullptr } });
    ASSERT_TRUE(null_position);
    EXPECT_FALSE(null_position->position);

    struct Case {
        Json arguments;
        std::string error;
    };
    // Names are matched with their case, so `Spotify` is unknown. A map is refused even when its
    // key is a valid variant, and the string "12" is not converted to a number.
    Case const cases[] = {
        { Json { { "action", "next" } }, "invalid args `source` for command `player_command`: " },
        { args("Spotify", "next"),
            "invalid args `source` for command `player_command`: unknown variant `Spotify`, expected one of "
            "`music`, `spotify`, `demo`, `other`" },
        { Json { { "source", Json { { "spotify", nullptr } } }, { "action", "next" } },
            "invalid args `source` for command `player_command`: invalid type: map" },
        { args("spotify", "stop"),
            "invalid args `action` for command `player_command`: unknown variant `stop`, expected one of "
            "`playpause`, `next`, `previous`, `seek`" },
        { Json { { "source", "spotify" }, { "action", "seek" }, { "position", "12" } },
            "invalid args `position` for command `player_command`: invalid type: string" },
    };
    for (auto const& c : cases) {
        auto decoded = decode_player_request(c.arguments);
        ASSERT_FALSE(decoded) << c.arguments.dump();
        // Only the start is compared, so the wording after the prefix is free to differ where a
        // case leaves it out.
        EXPECT_TRUE(decoded.error().starts_with(c.error)) << decoded.error();
    }
}

TEST(PlayerCommand, ActsOnTheFirstSessionOfTheSourceInListingOrder)
{
    Fixture f;
    auto music = f.sessions.add("iTunes", "Music", PlaybackStatus::Playing);
    // The paused session is listed before the playing one, which shows that listing order decides
    // and playback status does not.
    auto first = f.sessions.add("spotify", "First", PlaybackStatus::Paused);
    auto second = f.sessions.add("spotify", "Second", PlaybackStatus::Playing);

    EXPECT_EQ(f.run(args("spotify", "playpause")), Json(nullptr));
    EXPECT_EQ(f.run(args("spotify", "next")), Json(nullptr));
    EXPECT_EQ(f.run(args("spotify", "previous")), Json(nullptr));
    EXPECT_EQ(first->calls, (std::vector<std::string> { "playpause", "next", "previous" }));
    EXPECT_TRUE(second->calls.empty());
    EXPECT_TRUE(music->calls.empty());
}

TEST(PlayerCommand, SeekAddsTheOffsetToStartTime)
{
    struct Case {
        Json position;
        platform::Ticks expected;
    };
    constexpr platform::Ticks kStart = 30'000'000;
    // The offset counts from StartTime: 12.5 s is 125,000,000 ticks on top of 30,000,000. A
    // negative offset lands on the start itself. For 1e30 the offset is already the maximum, so
    // the sum has to saturate where plain addition would overflow; the result is also not held
    // back to EndTime.
    Case const cases[] = {
        { 12.5, kStart + 125'000'000 },
        { -5, kStart },
        { nullptr, kStart },
        { 1e30, kMaxTicks },
    };
    for (auto const& c : cases) {
        Fixture f;
        auto session = f.sessions.add("spotify");
        session->timeline_value = Timeline { kStart, kStart + 2'000'000'000, 0, 0 };
        Json arguments = args("spotify", "seek");
        // For the null case the key is left out altogether, so this row covers a seek without a
        // position.
        if (!c.position.is_null())
            arguments["position"] = c.position;
        EXPECT_EQ(f.run(arguments), Json(nullptr));
        EXPECT_EQ(session->requested_position, c.expected) << c.position.dump();
    }
}

TEST(PlayerCommand, FailuresAreTextsAndStillWakeThePoller)
{
    struct Case {
        char const* name;
        std::function<void(FakeMediaSessions&)> setup;
        std::string error;
    };
    // A player that answers false gives the same text as a missing session. Errors from the call
    // or from the listing are passed on word for word.
    Case const cases[] = {
        { "no session of the source", [](FakeMediaSessions& s) { s.add("iTunes"); }, "unsupported" },
        { "player declines", [](FakeMediaSessions& s) { s.add("spotify")->transport_answer = false; }, "unsupported" },
        { "call fails",
            [](FakeMediaSessions& s) {
                s.add("spotify")->transport_answer = std::unexpected(std::string("The player went away"));
            },
            "The player went away" },
        { "listing fails", [](FakeMediaSessions& s) { s.list_error = "No session manager"; }, "No session manager" },
    };
    for (auto const& c : cases) {
        Fixture f;
        c.setup(f.sessions);
        auto result = f.run(args("spotify", "playpause"));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        // The wake is taken even after a failure, so the poller reads again whatever the outcome
        // was.
        EXPECT_TRUE(f.wake.take()) << c.name;
    }
}

TEST(PlayerCommand, WakesThePollerOnlyAfterThePlayerAnswered)
{
    Fixture f;
    auto session = f.sessions.add("spotify");
    // Starts as true so that the test also fails if the hook never runs.
    bool woken_during_call = true;
    // Runs while the player is handling the call. A wake already pending here could let the poller
    // read the state from before the command.
    session->on_transport = [&] { woken_during_call = f.wake.pending(); };
    EXPECT_EQ(f.run(args("spotify", "playpause")), Json(nullptr));
    EXPECT_FALSE(woken_during_call);
    EXPECT_TRUE(f.wake.take());
}

TEST(PlayerCommand, ArgumentErrorsTouchNothing)
{
    Fixture f;
    auto session = f.sessions.add("spotify");
    // `pause` is not one of the accepted actions; only `playpause` is.
    EXPECT_FALSE(f.run(args("spotify", "pause")));
    EXPECT_TRUE(session->calls.empty());
    EXPECT_FALSE(f.wake.take());
}

TEST(PlayerCommand, WithoutABackendEveryRealSourceIsUnsupported)
{
    DemoClock demo;
    PollWake wake;
    // A null backend is answered with an error and not dereferenced, and the pool is built from
    // null as well.
    auto result = run_player_command(args("music", "next"), nullptr, blocking_pool_of(nullptr), demo, wake);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "unsupported");
}
