/*
 * Checks how the now-playing poller reads, filters, sends and waits. A turn takes a reading, emits
 * it unless a filter leaves it out, and then waits until a request on the shared wake or a limit
 * taken from the report ends the wait. The timing rules of the filter and the wake schedule are
 * tested with made-up time points, so those tests do not sleep. The tests with real threads use
 * the steady clock, and their bounds leave room for slow scheduling.
 */
#include "fakes/fake_clock.h"
#include "fakes/locked_event_sink.h"
#include "now_playing/poller.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;
using namespace cantora::now_playing;
using namespace std::chrono_literals;

namespace {

NowPlayingReport report_with(bool playing, double position = 12.5)
{
    NowPlayingTrack t;
    t.title = "Song";
    t.playing = playing;
    t.position = position;
    t.track_id = "Song\x1f\x1f";
    return NowPlayingReport { t, {}, true };
}

struct PollerFixture : ::testing::Test {
    fakes::FakeClock clock;
    fakes::LockedEventSink events;
    PollWake wake;
    // What the next reading returns. The reader lambda captures this, so a test can change it
    // between turns.
    NowPlayingReport next;

    PollerParts parts()
    {
        // The parts point into the fixture, so they must not be used after the test ends; the
        // detached poller below allocates its own for that reason.
        return PollerParts { [this] { return next; }, &clock, &wake, &events };
    }
};

// Far beyond any wait a test means to see end by its limit: it only ends a broken test.
constexpr auto kNever = std::chrono::milliseconds(std::chrono::hours(1));

} // namespace

// An empty report has no track and so counts as not playing, which gives it the longer limit.
TEST(PollLimit, OneSecondWhilePlayingAndTwoOtherwise)
{
    struct Case {
        NowPlayingReport report;
        std::chrono::milliseconds limit;
    };
    for (auto const& c : { Case { report_with(true), 1000ms }, Case { report_with(false), 2000ms },
             Case { NowPlayingReport {}, 2000ms } })
        EXPECT_EQ(poll_limit(c.report), c.limit);
}

TEST_F(PollerFixture, EmitsReportWithTheTimeTakenAfterTheReading)
{
    next = report_with(true);
    wake.request(); // so the turn does not wait out its second
    EXPECT_EQ(poll_once(parts()), WaitEnd::Woken);
    auto emitted = events.events();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].target, "*");
    EXPECT_EQ(emitted[0].name, "now-playing");
    // The quarter millisecond has an exact double value at this size, so comparing for equality is
    // sound.
    EXPECT_EQ(emitted[0].payload["at"].get<double>(), 1'700'000'000'000.25);
    EXPECT_EQ(emitted[0].payload["report"]["track"]["title"], "Song");
}

TEST_F(PollerFixture, ARequestFromAnotherThreadEndsAWaitUnderWay)
{
    // The flag is set just before the wait starts, so the request may come slightly before the
    // wait or during it. Both end as Woken, because a request stays pending until a wait takes it.
    std::atomic<bool> waiting { false };
    std::optional<WaitEnd> end;
    std::thread poller([&] {
        waiting = true;
        end = wait_for_next_reading(wake, kNever);
    });
    while (!waiting)
        std::this_thread::yield();
    wake.request();
    // The join orders the other thread's write to end before the read below, so end itself need
    // not be atomic.
    poller.join();
    EXPECT_EQ(end, WaitEnd::Woken);
    EXPECT_FALSE(wake.pending()) << "the poller took the request";
}

TEST_F(PollerFixture, ARequestMadeBeforeTheWaitEndsItAtOnce)
{
    wake.request();
    wake.request(); // requests before one wait count once
    EXPECT_EQ(wait_for_next_reading(wake, kNever), WaitEnd::Woken);
    // The wait before took both requests together, so nothing is left to wake this one.
    EXPECT_EQ(wait_for_next_reading(wake, 1ms), WaitEnd::LimitReached);
}

TEST_F(PollerFixture, WithoutARequestTheWaitLastsItsWholeLimit)
{
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_for_next_reading(wake, 30ms), WaitEnd::LimitReached);
    // Only the lower bound is checked, since a busy machine may wake the thread later than asked.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 30ms);
}

TEST(ReportFilter, LeavesOutAnUnchangedOrClockPredictedReportUntilItIsDueAgain)
{
    auto t0 = std::chrono::steady_clock::time_point {} + 1h;
    struct Step {
        char const* what;
        NowPlayingReport report;
        std::chrono::milliseconds at;
        bool sent;
    };
    // Times count from t0. An unchanged report is due again ten seconds after it was last sent:
    // sent at 4000, held at 13999, sent at 14000. For a playing track the expected position runs
    // on from the last sent report: 40.0 at 16000 predicts 43.0 at 19000, so 42.99 is held. After
    // 61.0 is held at 21000, the prediction for 22000 is 62.0, and 61.5 is far enough off to be
    // sent.
    Step const steps[] = {
        { "the first report", NowPlayingReport {}, 0ms, true },
        { "nothing playing, unchanged", NowPlayingReport {}, 2000ms, false },
        { "a paused track", report_with(false), 4000ms, true },
        { "the same paused track", report_with(false), 6000ms, false },
        { "still the same, just before it is due", report_with(false), 13999ms, false },
        { "the same track when due again", report_with(false), 14000ms, true },
        { "moved while paused", report_with(false, 40.0), 15000ms, true },
        { "playing", report_with(true, 40.0), 16000ms, true },
        // A playing track's position moves with the clock: only a report the clock did not predict is news.
        { "playing on, where the clock says", report_with(true, 41.0), 17000ms, false },
        { "playing on, a few milliseconds off", report_with(true, 42.012), 18000ms, false },
        { "playing on, the other way", report_with(true, 42.99), 19000ms, false },
        { "a seek ahead", report_with(true, 60.0), 20000ms, true },
        { "after the seek, where the clock says", report_with(true, 61.0), 21000ms, false },
        { "fallen behind (the player stalled)", report_with(true, 61.5), 22000ms, true },
        { "another track at the predicted position",
            [] {
                auto other = report_with(true, 62.5);
                other.track->title = "Other";
                return other;
            }(),
            23000ms, true },
        { "where the clock says, but due again", report_with(true, 72.5), 33000ms, true },
        { "paused where the clock says", report_with(false, 73.5), 34000ms, true },
    };
    ReportFilter filter;
    for (auto const& step : steps) {
        bool worth = filter.worth_sending(step.report, t0 + step.at);
        EXPECT_EQ(worth, step.sent) << step.what;
        // The filter is told only about reports that really went out. Recording a held one would
        // restart the ten seconds, and the paused track would then not be due at 14000.
        if (worth)
            filter.sent(step.report, t0 + step.at);
    }
}

TEST_F(PollerFixture, AFilteredTurnStillWaitsAndAnUnfilteredOneAlwaysSends)
{
    ReportFilter filter;
    next = report_with(false);
    for (int turn = 0; turn < 3; ++turn) {
        // One request per turn, since each turn takes one; otherwise a paused report would make
        // the turn wait its full two seconds.
        wake.request();
        EXPECT_EQ(poll_once(parts(), &filter), WaitEnd::Woken);
    }
    EXPECT_EQ(events.events().size(), 1u) << "equal paused reports after the first";
    wake.request();
    poll_once(parts());
    EXPECT_EQ(events.events().size(), 2u) << "no filter: every turn sends";
}

TEST(PollerThread, StartsADetachedLoopThatKeepsEmitting)
{
    // The loop lives on with the process (the host ends by _Exit), so what it uses is never freed.
    // Each reading differs, so none is left out.
    auto* clock = new fakes::FakeClock;
    auto* events = new fakes::LockedEventSink;
    auto* wake = new PollWake;
    // Counts the readings and serves as the position. A paused track that moves is news, so each
    // reading passes the filter.
    auto* readings = new std::atomic<int> { 0 };
    ASSERT_TRUE(start_poller(
        PollerParts { [readings] { return report_with(false, double(++*readings)); }, clock, wake, events }));
    // Gives up after 5000 rounds of at least a millisecond. The requests cut short the two-second
    // wait between paused readings.
    for (int i = 0; i < 5000 && events->events().size() < 3; ++i) {
        wake->request();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(events->events().size(), 3u);
}

TEST(WakeSchedule, PlayersComingAndGoingCostAReadingPerSpacingWhileARequestIsDueAtOnce)
{
    using Clock = WakeSchedule::Clock;
    auto const t0 = Clock::time_point {} + 1h;
    // due() gives the time at which a reading should happen, or nothing when none is asked for.
    // reading() marks the requests as answered and starts a new spacing from the time it is given.
    WakeSchedule schedule;
    EXPECT_FALSE(schedule.due(t0)) << "nothing asked";

    schedule.request_coalesced();
    EXPECT_EQ(schedule.due(t0), t0) << "the first change after a quiet time is read at once";
    EXPECT_TRUE(schedule.reading(t0));

    // A flood: every change within the spacing waits for it, and one reading answers them all.
    for (int ms = 1; ms < 100; ms += 3) {
        schedule.request_coalesced();
        EXPECT_EQ(schedule.due(t0 + std::chrono::milliseconds(ms)), t0 + kCoalescedSpacing) << ms;
    }
    EXPECT_TRUE(schedule.reading(t0 + kCoalescedSpacing));
    EXPECT_FALSE(schedule.due(t0 + kCoalescedSpacing)) << "all answered";

    // A player's own change during the spacing is due at once, and its reading answers the held changes too.
    schedule.request_coalesced();
    schedule.request();
    EXPECT_EQ(schedule.due(t0 + 110ms), t0 + 110ms);
    EXPECT_TRUE(schedule.reading(t0 + 110ms));
    EXPECT_FALSE(schedule.due(t0 + 111ms));
    schedule.request_coalesced();
    EXPECT_EQ(schedule.due(t0 + 120ms), t0 + 110ms + kCoalescedSpacing) << "that reading counts for the spacing";
}

TEST(PollWakeFlood, FourHundredSessionChangesASecondWakeThePollerAboutTenTimes)
{
    PollWake wake;
    std::atomic<bool> flooding { true };
    std::thread flood([&] {
        while (flooding.load()) {
            // One change every 2.5 ms is at most about 400 in the second.
            wake_for(wake, platform::SessionChange::SessionList);
            std::this_thread::sleep_for(2500us);
        }
    });
    int wakes = 0;
    auto const until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until)
        if (wake.wait_for(1s))
            ++wakes;
    flooding.store(false);
    flood.join();
    // At most one a spacing (and the first at once); without coalescing it was one a change (~400).
    EXPECT_LE(wakes, 1 + 1000 / int(kCoalescedSpacing.count()) + 1);
    EXPECT_GE(wakes, 2) << "the changes are still read";

    // A player's own change is no flood: it wakes the poller at once, even inside a spacing.
    wake_for(wake, platform::SessionChange::SessionList);
    // This wait takes the first change and opens a new spacing. The second list change is then
    // held back by it, so it is the playback change that makes take() succeed without waiting.
    EXPECT_TRUE(wake.wait_for(kNever));
    wake_for(wake, platform::SessionChange::SessionList);
    wake_for(wake, platform::SessionChange::Playback);
    EXPECT_TRUE(wake.take()) << "due at once";
}
