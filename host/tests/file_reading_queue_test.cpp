#include "lyrics/file_reading_queue.h"
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using cantora::lyrics::FileReadingQueue;

namespace {

// What the queue did, in order, and a gate that holds jobs until the test opens it.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    bool open { false };
    int running { 0 };

    void note(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    }
    FileReadingQueue::Job held(std::string name)
    {
        return [this, name] {
            std::unique_lock lock(mutex);
            ++running;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            events.push_back("ran " + name);
            changed.notify_all();
        };
    }
    FileReadingQueue::Job dropped(std::string name)
    {
        return [this, name] { note("dropped " + name); };
    }
    void wait_for(std::function<bool()> const& done)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, done);
    }
    void let_go()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

} // namespace

TEST(FileReadingQueue, OnlyTheNewestRequestWaitsForAThreadTheOthersAreDropped)
{
    Journal journal;
    {
        FileReadingQueue queue(2);
        queue.submit(journal.held("a"), journal.dropped("a"));
        journal.wait_for([&] { return journal.running == 1; });
        queue.submit(journal.held("b"), journal.dropped("b"));
        journal.wait_for([&] { return journal.running == 2; });
        // Both threads are busy: each newer request takes the place of the one waiting.
        queue.submit(journal.held("c"), journal.dropped("c"));
        queue.submit(journal.held("d"), journal.dropped("d"));
        queue.submit(journal.held("e"), journal.dropped("e"));
        EXPECT_EQ(journal.events, (std::vector<std::string> { "dropped c", "dropped d" }));
        journal.let_go();
        journal.wait_for([&] { return journal.events.size() == 5; });
    }
    // The running ones and the newest end in any order.
    std::vector<std::string> ran(journal.events.begin() + 2, journal.events.end());
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string> { "ran a", "ran b", "ran e" }));
}

TEST(FileReadingQueue, ARequestStillWaitingWhenTheQueueEndsIsDropped)
{
    Journal journal;
    {
        FileReadingQueue queue(1);
        queue.submit(journal.held("a"), journal.dropped("a"));
        journal.wait_for([&] { return journal.running == 1; });
        queue.submit(journal.held("b"), journal.dropped("b"));
        std::thread([&] {
            // The end waits for the running job, so let it go once the waiting one has been dropped.
            journal.wait_for([&] { return !journal.events.empty(); });
            journal.let_go();
        }).detach();
    }
    EXPECT_EQ(journal.events, (std::vector<std::string> { "dropped b", "ran a" }));
}
