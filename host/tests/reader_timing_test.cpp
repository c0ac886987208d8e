/*
 * Checks how a player's timeline, given in ticks, becomes a position and a duration in seconds.
 * The position is measured from StartTime, moved on by the time since the last update while
 * playing, and kept between zero and the duration when there is one. The current time is passed
 * in, so results don't depend on the real clock.
 */
#include "now_playing/reader_timing.h"
#include <gtest/gtest.h>
#include <limits>

using namespace cantora::now_playing;
using cantora::platform::Ticks;
using cantora::platform::Timeline;

namespace {

constexpr Ticks kSecond = 10'000'000;
constexpr Ticks kNow = 133'000'000'000'000'000; // some moment in 2022, 1601-based

Ticks seconds(double value)
{
    return Ticks(value * double(kSecond));
}

} // namespace

TEST(ReaderTiming, PositionsFollowTheTimelineRules)
{
    struct Case {
        char const* name;
        Timeline timeline;
        bool playing;
        double position;
        double duration;
    };
    // Timeline fields are start, end, position and last update. At 190 s and updated 30 s ago, the
    // sum of 220 is cut to 200. With start and end both at 5 s there is no upper bound, so 400 + 1
    // - 5 = 396. A last update of 0 means never: taken as a time, it would push every position to
    // the end.
    Case const cases[] = {
        { "paused: no extrapolation whatever LastUpdatedTime says",
            { 0, seconds(200), seconds(10), kNow - seconds(30) }, false, 10.0, 200.0 },
        { "playing, never updated: no extrapolation", { 0, seconds(200), seconds(10), 0 }, true, 10.0, 200.0 },
        { "playing, updated 3.2 s ago at 10 s", { 0, seconds(200), seconds(10), kNow - seconds(3.2) }, true, 13.2,
            200.0 },
        { "playing, updated 30 s ago at 190 s: clamped to the end",
            { 0, seconds(200), seconds(190), kNow - seconds(30) }, true, 200.0, 200.0 },
        { "playing, updated in the future: no negative elapsed time",
            { 0, seconds(200), seconds(10), kNow + seconds(5) }, true, 10.0, 200.0 },
        { "EndTime equal to StartTime: no duration, no upper clamp",
            { seconds(5), seconds(5), seconds(400), kNow - seconds(1) }, true, 396.0, 0.0 },
        { "EndTime equal to StartTime and position before it: 0", { seconds(5), seconds(5), seconds(1), 0 }, false, 0.0,
            0.0 },
        { "position before StartTime: 0", { seconds(20), seconds(220), seconds(15), 0 }, false, 0.0, 200.0 },
        { "StartTime is subtracted", { seconds(20), seconds(220), seconds(50), 0 }, false, 30.0, 200.0 },
        { "EndTime before StartTime: no duration", { seconds(20), seconds(10), seconds(30), 0 }, false, 10.0, 0.0 },
    };
    for (auto const& c : cases) {
        auto timing = timing_from_timeline(c.timeline, c.playing, kNow);
        EXPECT_NEAR(timing.position, c.position, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(timing.duration, c.duration) << c.name;
    }
}

TEST(ReaderTiming, ExtremeTickValuesNeitherWrapNorGoNegative)
{
    constexpr Ticks kMax = std::numeric_limits<Ticks>::max();
    constexpr Ticks kMin = std::numeric_limits<Ticks>::min();
    // End minus start is 2^64 - 1 here, too large for the signed type, and adding elapsed time to
    // the position would overflow as well. Only the bounds are checked, not an exact value.
    auto huge = timing_from_timeline({ kMin, kMax, kMax, 1 }, true, kMax);
    EXPECT_GE(huge.position, 0.0);
    EXPECT_LE(huge.position, huge.duration);
    // The reverse case: position minus start is far below the smallest tick value and must come
    // out as 0, not wrap to a positive number.
    auto reversed = timing_from_timeline({ kMax, kMin, kMin, 0 }, false, kNow);
    EXPECT_EQ(reversed.position, 0.0);
    EXPECT_EQ(reversed.duration, 0.0);
}
