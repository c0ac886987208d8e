// The desktop lyrics' fill as the host plays it: the edge's keyframes evaluated as the painter draws them, the
// document's schedule read with every bound checked, the document's clock moved onto the host's, and the
// window.play_fill facility handing each schedule to the calling window's painter.
#include "app/facilities.h"
#include "base/host_context.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_fill_painter.h"
#include "fakes/recording_window.h"
#include "overlay/fill_clock.h"
#include "overlay/fill_schedule.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace cantora;
using platform::EdgeKey;

namespace {

// A row held at 10 until 1 s, moving to 110 by 2 s, stepping to 200 at 3 s.
std::vector<EdgeKey> const kKeys { { 1, 10 }, { 2, 110 }, { 3, 110 }, { 3, 200 } };

// A valid schedule, parsed afresh on each call so that tests can change their copy freely. The
// first row has two keyframes at 12 s, which makes its edge jump from 6 to 40, and the second row
// starts at 13.5 s, when the first one ends.
Json schedule_json()
{
    return Json::parse(R"({"schedule": {
        "layout": 3,
        "clock": {"origin": 1700000000123.5, "now": 2500, "time": 12.25, "running": true},
        "shift": {"sung": 240, "unsung": 380},
        "rate": 30,
        "rows": [
            {"x": 6, "y": 0, "width": 988, "height": 94, "edge": [[12, 6], [12, 40], [13.5, 300]]},
            {"x": 6, "y": 94, "width": 988, "height": 60, "edge": [[13.5, 6]]}
        ]}})");
}

} // namespace

// Halfway between the keys at 1 s and 2 s the edge is halfway from 10 to 110, so 60. Two keys
// share 3 s: just before it the edge is still 110, and at 3 s exactly the later key wins with 200.
// Before the first key and after the last one the edge holds their values.
TEST(OverlayFillEdge, FollowsItsKeyframesLinearlyAndHoldsOutsideThem)
{
    struct Case {
        double t;
        double edge;
    };
    for (auto c :
        std::vector<Case> { { 0, 10 }, { 1, 10 }, { 1.5, 60 }, { 2, 110 }, { 2.9, 110 }, { 3, 200 }, { 9, 200 } })
        EXPECT_DOUBLE_EQ(platform::edge_at(kKeys, c.t), c.edge) << "at " << c.t;
}

TEST(OverlayFillEdge, IsDrawnOnWholePixelsInsideItsRow)
{
    // The band runs from 20 to 170, narrower than the keyframes, whose values go from 10 to 200.
    // Both ends therefore have to be clamped.
    platform::FillRow row { 20, 0, 150, 40, kKeys };
    EXPECT_EQ(platform::edge_pixel(row, 0), 20) << "left of the band: held at its left";
    // The edge is rounded to the nearest pixel: 10 + 0.503 * 100 = 60.3 gives 60, and 60.7 on the
    // next line gives 61.
    EXPECT_EQ(platform::edge_pixel(row, 1.503), 60);
    EXPECT_EQ(platform::edge_pixel(row, 1.507), 61);
    EXPECT_EQ(platform::edge_pixel(row, 5), 170) << "past the band: held at its right";
}

// While the edge is moving the answer is the time asked about, as at 1.5. During a hold it is the
// start of the next change: from 2 s the edge stays at 110, so the answer is the jump at 3 s. At 3
// s the jump has already happened and nothing follows, which is infinity.
TEST(OverlayFillEdge, SaysWhenItMovesNextSoHoldsNeedNoFrames)
{
    struct Case {
        double t;
        double next;
    };
    for (auto c :
        std::vector<Case> { { 0, 1 }, { 1, 1 }, { 1.5, 1.5 }, { 2, 3 }, { 2.5, 3 }, { 3, INFINITY }, { 7, INFINITY } })
        EXPECT_EQ(platform::next_edge_motion(kKeys, c.t), c.next) << "at " << c.t;
    // A row without keyframes never moves, so it gets the same answer as one that has finished.
    EXPECT_EQ(platform::next_edge_motion({}, 1), INFINITY);
}

TEST(OverlayFillClock, RunsOneSecondASecondOrStandsStill)
{
    // The clock reads 12 s at host time 1000 ms. At 1500 ms that is 12 + 0.5, and times before the
    // reading count backwards, so 900 ms gives 11.9.
    platform::DisplayClock running { 1000, 12, true };
    EXPECT_DOUBLE_EQ(running.time_at(1500), 12.5);
    EXPECT_DOUBLE_EQ(running.time_at(900), 11.9);
    platform::DisplayClock paused { 1000, 12, false };
    EXPECT_DOUBLE_EQ(paused.time_at(9000), 12);
}

TEST(OverlayFillClock, TakesTheQuickestDeliveryOfTheLastFewAsTheOffset)
{
    // Arguments are the document's origin, its own time and the host's time on arrival, both in
    // ms. Arrival minus document time is the clock offset plus the delivery delay, so the smallest
    // recent difference is the closest to the true offset.
    overlay::DocumentClockOffset offset;
    // The document's clock stands 10,000 ms behind the host's; deliveries take 3, 1, 40 ms.
    EXPECT_DOUBLE_EQ(offset.host_time_of(7, 100, 10'103), 10'103);
    EXPECT_DOUBLE_EQ(offset.host_time_of(7, 200, 10'201), 10'201);
    // The differences so far are 10,003, 10,001 and 10,040. The smallest is used: 300 + 10,001 =
    // 10,301, not the arrival time.
    EXPECT_DOUBLE_EQ(offset.host_time_of(7, 300, 10'340), 10'301) << "a late delivery keeps the better bound";
    // Eight slow deliveries later the old quick one has aged out.
    for (int i = 0; i < 8; ++i)
        offset.host_time_of(7, 400 + i, 10'405 + i);
    // The last eight calls all differ by 10,005, so the result is 500 + 10,005. If 10,001 were
    // still remembered it would be 10,501.
    EXPECT_DOUBLE_EQ(offset.host_time_of(7, 500, 10'505), 10'505);
}

TEST(OverlayFillClock, StartsOverForAnotherDocument)
{
    // Offsets belong to one origin. Carrying the 10,001 of document 7 over to document 8 would
    // give 10,051 instead of 20,052.
    overlay::DocumentClockOffset offset;
    offset.host_time_of(7, 100, 10'101);
    // The reloaded document counts from its own later start.
    EXPECT_DOUBLE_EQ(offset.host_time_of(8, 50, 20'052), 20'052);
}

// The result has two layers: the outer one holds an error if the schedule is malformed, the inner
// one is empty if there is nothing to draw. The origin is kept beside play, not in it, as it
// identifies the document's clock and is no part of the drawing.
TEST(OverlayFillSchedule, ReadsRowsClockAndPictures)
{
    auto fill = overlay::parse_fill_schedule(schedule_json());
    ASSERT_TRUE(fill) << fill.error();
    ASSERT_TRUE(fill->has_value());
    auto const& play = (*fill)->play;
    EXPECT_DOUBLE_EQ((*fill)->origin, 1700000000123.5);
    EXPECT_EQ(play.layout, 3);
    EXPECT_EQ(play.clock, (platform::DisplayClock { 2500, 12.25, true }));
    EXPECT_EQ(play.sung_shift, 240);
    EXPECT_EQ(play.unsung_shift, 380);
    EXPECT_EQ(play.rate, 30);
    ASSERT_EQ(play.rows.size(), 2u);
    EXPECT_EQ(play.rows[0], (platform::FillRow { 6, 0, 988, 94, { { 12, 6 }, { 12, 40 }, { 13.5, 300 } } }));
    EXPECT_EQ(play.rows[1].edge, (std::vector<EdgeKey> { { 13.5, 6 } }));
}

// A null schedule is a valid request to stop, so it must not be reported as an error.
TEST(OverlayFillSchedule, NullIsNothingToDraw)
{
    auto fill = overlay::parse_fill_schedule(Json::parse(R"({"schedule": null})"));
    ASSERT_TRUE(fill) << fill.error();
    EXPECT_FALSE(fill->has_value());
}

TEST(OverlayFillSchedule, RefusesWhatIsOutOfShapeOrOutOfBounds)
{
    struct Case {
        char const* pointer;
        Json value;
        char const* says;
    };
    // Each case replaces one value, and the error must name the path of that value, with the row
    // index where there is one. A null in the last column means the value is accepted, as for an
    // empty list of rows. Keyframe times may not go backwards, though equal times are allowed, as
    // the valid schedule's own jump at 12 s shows.
    std::vector<Case> cases {
        { "/schedule", 5, "schedule" },
        { "/schedule/layout", -1, "schedule.layout" },
        { "/schedule/layout", 1.5, "schedule.layout" },
        { "/schedule/clock/now", "soon", "schedule.clock.now" },
        { "/schedule/clock/running", 1, "schedule.clock.running" },
        { "/schedule/shift/sung", 2.5, "schedule.shift.sung" },
        { "/schedule/shift/unsung", -3, "schedule.shift.unsung" },
        { "/schedule/rate", 0, "schedule.rate" },
        { "/schedule/rate", 1000, "schedule.rate" },
        { "/schedule/rows/0/width", -1, "schedule.rows[0].width" },
        { "/schedule/rows/0/x", 1e9, "schedule.rows[0].x" },
        { "/schedule/rows/1/edge", Json::parse("[[1]]"), "schedule.rows[1].edge" },
        { "/schedule/rows/1/edge", Json::parse("[[2, 1], [1, 5]]"), "schedule.rows[1].edge" },
        { "/schedule/rows/1/edge", Json::parse("[[2, 1e12]]"), "schedule.rows[1].edge" },
        { "/schedule/rows/1", "row", "schedule.rows[1]" },
        { "/schedule/rows", Json::array(), nullptr },
    };
    for (auto const& c : cases) {
        // A fresh copy per case, so no earlier replacement is left in it.
        auto args = schedule_json();
        args[Json::json_pointer(c.pointer)] = c.value;
        auto fill = overlay::parse_fill_schedule(args);
        if (!c.says) {
            EXPECT_TRUE(fill) << c.pointer << ": " << fill.error();
            continue;
        }
        ASSERT_FALSE(fill) << c.pointer << " = " << c.value.dump();
        EXPECT_NE(fill.error().find(c.says), std::string::npos) << fill.error();
    }
    auto rows = schedule_json();
    rows["schedule"]["rows"] = Json::array();
    // Counting up to and including the limit gives one row too many. Each is a copy of a valid
    // row, so only their number can be refused.
    for (std::size_t i = 0; i <= overlay::kMaxFillRows; ++i)
        rows["schedule"]["rows"].push_back(schedule_json()["schedule"]["rows"][0]);
    EXPECT_FALSE(overlay::parse_fill_schedule(rows)) << "too many rows";
    auto keys = schedule_json();
    keys["schedule"]["rows"][0]["edge"] = Json::array();
    // Times rise with i, so the order of the keyframes is valid and only their number breaks a
    // rule.
    for (std::size_t i = 0; i <= overlay::kMaxEdgeKeys; ++i)
        keys["schedule"]["rows"][0]["edge"].push_back(Json::array({ double(i), 6 }));
    EXPECT_FALSE(overlay::parse_fill_schedule(keys)) << "too many keyframes";
}

namespace {

// The overlay window has a painter and the main window has none. The context only points at the
// fakes, so they are declared first and outlive it.
struct PlayFillFixture : ::testing::Test {
    fakes::RecordingWindows windows;
    fakes::FakeFillPainter painter;
    fakes::FakeClock clock;
    HostContext context;
    FacilityTable facilities;

    PlayFillFixture()
    {
        windows.add("overlay").painter = &painter;
        windows.add("main");
        context.windows = &windows;
        context.clock = &clock;
        register_fill_facility(facilities, context);
    }

    // The facility answers through a callback. The answer is read as soon as the call returns, so
    // a facility that did not answer by then shows up as the error "no answer".
    commands::CommandResult call(Json const& args, std::string const& label = "overlay")
    {
        std::optional<commands::CommandResult> answer;
        (*facilities.find("window.play_fill"))(
            CallOrigin { label }, args, [&](commands::CommandResult result) { answer = std::move(result); });
        return answer.value_or(std::unexpected(std::string("no answer")));
    }
};

} // namespace

TEST_F(PlayFillFixture, HandsTheScheduleToThePainterOnTheHostsClock)
{
    clock.monotonic_ms = 90'002.5; // read at the document's 2,500 ms, arrived 2 ms later on the host
    auto answer = call(schedule_json());
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(painter.drawing);
    // The document's 2,500 ms is placed at its arrival time, as with a single delivery there is no
    // better offset to use.
    EXPECT_DOUBLE_EQ(painter.drawing->clock.at_ms, 90'002.5);
    // One second of host time after the reading: 12.25 + 1 = 13.25.
    EXPECT_DOUBLE_EQ(painter.drawing->clock.time_at(91'002.5), 13.25);
}

// The three deliveries differ from the document's clock by 87,510, 87,501 and 87,530 ms. The
// second improves the offset and is placed at its own arrival. The third arrives late, so it is
// placed with the second's offset: 4,000 + 87,501 = 91,501.
TEST_F(PlayFillFixture, ResendsKeepTheBestClockAndNullStops)
{
    clock.monotonic_ms = 90'010; // a slow first delivery (10 ms)
    ASSERT_TRUE(call(schedule_json()));
    // A seek: the document reads 20 s at its 3,000 ms; this delivery took 1 ms.
    auto seek = schedule_json();
    seek["schedule"]["clock"]["now"] = 3000;
    seek["schedule"]["clock"]["time"] = 20;
    clock.monotonic_ms = 90'501;
    ASSERT_TRUE(call(seek));
    ASSERT_EQ(painter.played.size(), 2u);
    EXPECT_DOUBLE_EQ(painter.played[1].clock.at_ms, 90'501);
    // A pause read later, delivered slowly: placed by the better offset, standing still.
    auto pause = schedule_json();
    // Replaces the whole clock but repeats the same origin; another one would count as a new
    // document and drop the offsets learned so far.
    pause["schedule"]["clock"]
        = { { "origin", 1700000000123.5 }, { "now", 4000 }, { "time", 21 }, { "running", false } };
    clock.monotonic_ms = 91'530;
    ASSERT_TRUE(call(pause));
    EXPECT_DOUBLE_EQ(painter.played[2].clock.at_ms, 91'501);
    // A paused clock reads 21 at any host time.
    EXPECT_DOUBLE_EQ(painter.played[2].clock.time_at(99'000), 21);

    ASSERT_TRUE(call(Json::parse(R"({"schedule": null})")));
    // Null reaches the painter as a stop, not as an empty schedule to play.
    EXPECT_EQ(painter.stops, 1);
    EXPECT_FALSE(painter.drawing);
}

TEST_F(PlayFillFixture, AWindowWithoutAPainterOrABadScheduleIsRefused)
{
    auto main = call(schedule_json(), "main");
    ASSERT_FALSE(main);
    EXPECT_EQ(main.error(), "this window does not draw fills");
    auto bad = schedule_json();
    // The rest of the schedule is valid, so a painter called before the checks had finished would
    // have recorded it.
    bad["schedule"]["rate"] = -1;
    EXPECT_FALSE(call(bad));
    EXPECT_TRUE(painter.played.empty()) << "nothing of a refused schedule is drawn";
}
