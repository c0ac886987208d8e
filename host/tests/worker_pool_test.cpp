// The pool for blocking jobs: its own threads, more while every thread waits, and back to its own after.
#include "base/worker_pool.h"
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace cantora;
using namespace std::chrono_literals;

namespace {

// Counts jobs that arrived and holds them until opened. The guards only end a broken test.
struct Hold {
    // Guards the two counters and the flag below.
    std::mutex mutex;
    // Shared by jobs waiting for the opening and tests waiting for a count, hence notify_all
    // throughout: waking one waiter could pick the wrong kind.
    std::condition_variable changed;
    int arrived { 0 };
    int finished { 0 };
    bool opened { false };

    void job()
    {
        std::unique_lock lock(mutex);
        ++arrived;
        changed.notify_all();
        // Waiting releases the mutex, so other jobs can arrive while this one blocks its thread.
        changed.wait_for(lock, 30s, [this] { return opened; });
        ++finished;
        changed.notify_all();
    }
    // False means the time ran out before enough jobs had arrived.
    bool wait_arrived(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return arrived >= count; });
    }
    bool wait_finished(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return finished >= count; });
    }
    void open()
    {
        std::lock_guard lock(mutex);
        opened = true;
        changed.notify_all();
    }
};

// Polls for up to 6000 × 5 ms = 30 s, for conditions such as the pool's thread count that notify
// nobody.
template <typename Probe> bool eventually(Probe probe)
{
    for (int i = 0; i < 6000; ++i) {
        if (probe())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

} // namespace

TEST(WorkerPool, JobsThatAllWaitStillAllRunWhileThePoolMayGrow)
{
    // Declared before the pool, so it is destroyed after it: the jobs hold a reference to it.
    Hold hold;
    // One thread of its own and at most 8 in all. Six blocked jobs need 6 threads, which is below
    // the limit.
    WorkerPool pool(1, 8);
    for (int i = 0; i < 6; ++i)
        pool.spawn([&] { hold.job(); });
    EXPECT_TRUE(hold.wait_arrived(6)) << "each waiting job got a thread of its own";
    EXPECT_EQ(pool.thread_count(), 6u);
    hold.open();
    EXPECT_TRUE(hold.wait_finished(6));
}

TEST(WorkerPool, BeyondItsLimitJobsQueueForAThread)
{
    Hold hold;
    WorkerPool pool(1, 2);
    for (int i = 0; i < 3; ++i)
        pool.spawn([&] { hold.job(); });
    EXPECT_TRUE(hold.wait_arrived(2));
    EXPECT_EQ(pool.thread_count(), 2u);
    {
        // Both threads are stuck in job() until open(), so the third job can't have arrived,
        // however long the test takes to get here.
        std::lock_guard lock(hold.mutex);
        EXPECT_EQ(hold.arrived, 2) << "the third waits for a free thread";
    }
    // The flag stays set, so the third job passes straight through once a thread is free.
    hold.open();
    EXPECT_TRUE(hold.wait_finished(3));
}

TEST(WorkerPool, ExtraThreadsEndAfterIdlingAndTheOwnOnesStay)
{
    Hold hold;
    // Five held jobs make the pool grow by three beyond its own two; those three may end after 20
    // ms without work.
    WorkerPool pool(2, 6, 20ms);
    for (int i = 0; i < 5; ++i)
        pool.spawn([&] { hold.job(); });
    EXPECT_TRUE(hold.wait_arrived(5));
    hold.open();
    EXPECT_TRUE(hold.wait_finished(5));
    EXPECT_TRUE(eventually([&] { return pool.thread_count() == 2; }));

    // Idle own threads take new work without growing the pool.
    std::atomic<int> ran { 0 };
    pool.spawn([&] { ++ran; });
    EXPECT_TRUE(eventually([&] { return ran == 1; }));
    EXPECT_EQ(pool.thread_count(), 2u);
}

TEST(WorkerPool, DestroyingThePoolRunsWhatWasQueued)
{
    std::atomic<int> ran { 0 };
    {
        // With a single thread most jobs are likely still queued when the scope ends. The counter
        // lives outside the scope, and the exact 20 afterwards shows that the destructor waits for
        // them.
        WorkerPool pool(1, 1);
        for (int i = 0; i < 20; ++i)
            pool.spawn([&] { ++ran; });
    }
    EXPECT_EQ(ran, 20);
}
