#include "fakes/fake_clock.h"
#include "fakes/locked_event_sink.h"
#include "now_playing/poller.h"
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;
using namespace cantora::now_playing;
using namespace std::chrono_literals;

namespace {

NowPlayingReport report_with(bool playing)
{
    NowPlayingTrack t;
    t.title = "Song";
    t.playing = playing;
    t.track_id = "Song\x1f\x1f";
    return NowPlayingReport { t, {}, true };
}

struct PollerFixture : ::testing::Test {
    fakes::FakeClock clock;
    fakes::LockedEventSink events;
    PollWake wake;
    NowPlayingReport next;

    PollerParts parts()
    {
        return PollerParts { [this] { return next; }, &clock, &wake, &events };
    }
};

} // namespace

TEST_F(PollerFixture, WaitsOneSecondWhilePlayingAndTwoOtherwise)
{
    struct Case {
        NowPlayingReport report;
        std::size_t sleeps;
    };
    for (auto const& c :
        { Case { report_with(true), 20 }, Case { report_with(false), 40 }, Case { NowPlayingReport {}, 40 } }) {
        clock.sleeps.clear();
        next = c.report;
        EXPECT_EQ(poll_once(parts()), WaitEnd::LimitReached);
        EXPECT_EQ(clock.sleeps.size(), c.sleeps);
        for (auto sleep : clock.sleeps)
            EXPECT_EQ(sleep, 50ms);
    }
}

TEST_F(PollerFixture, EmitsReportWithTheTimeTakenAfterTheReading)
{
    next = report_with(true);
    poll_once(parts());
    auto emitted = events.events();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].target, "*");
    EXPECT_EQ(emitted[0].name, "now-playing");
    EXPECT_EQ(emitted[0].payload["at"].get<double>(), 1'700'000'000'000.25);
    EXPECT_EQ(emitted[0].payload["report"]["track"]["title"], "Song");
}

TEST_F(PollerFixture, WakeEndsTheWaitBeforeTheNextSleep)
{
    next = report_with(false);
    clock.on_sleep = [this](std::size_t index) {
        if (index == 2)
            wake.request();
    };
    EXPECT_EQ(poll_once(parts()), WaitEnd::Woken);
    EXPECT_EQ(clock.sleeps.size(), 3u);
    EXPECT_FALSE(wake.take()) << "the poller cleared the flag";
}

TEST_F(PollerFixture, AWakeSetBeforeTheWaitSkipsItEntirely)
{
    wake.request();
    EXPECT_EQ(wait_for_next_reading(clock, wake, 2000ms), WaitEnd::Woken);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(PollerThread, StartsADetachedLoopThatKeepsEmitting)
{
    // Sleeps of 1 ms stand in for 50 ms so the loop turns quickly; the thread lives on with the process.
    struct QuickClock final : platform::Clock {
        double now_unix_ms() override { return 0; }
        void sleep_for(std::chrono::milliseconds) override { std::this_thread::sleep_for(1ms); }
    };
    static QuickClock clock;
    static fakes::LockedEventSink events;
    static PollWake wake;
    ASSERT_TRUE(start_poller(PollerParts { [] { return NowPlayingReport {}; }, &clock, &wake, &events }));
    for (int i = 0; i < 5000 && events.events().size() < 3; ++i) {
        wake.request();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(events.events().size(), 3u);
}
