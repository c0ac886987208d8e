#pragma once
// A small pool of threads for blocking jobs (media-session reads, HTTP exchanges). Its own threads live
// until the pool is destroyed; when every thread is busy (a job waits on a player that hangs, or on
// other jobs of the pool), more threads start, up to a limit, and end again after idling a while.
// Jobs are queued from any thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace cantora {

class WorkerPool {
public:
    // `threads` for the pool's life; up to `max_threads` in all while jobs queue up (at least `threads`).
    explicit WorkerPool(
        unsigned threads, unsigned max_threads = 0, std::chrono::milliseconds idle_limit = std::chrono::seconds(30));
    ~WorkerPool();
    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

    void spawn(std::function<void()> job);

    // Threads running now, for tests.
    std::size_t thread_count();

private:
    enum class Kind { Kept, Extra };
    void run(Kind kind);
    void start_extra_locked();
    void retire_locked();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping { false };
    std::size_t m_idle { 0 }; // threads not running a job
    std::size_t m_max_threads;
    std::chrono::milliseconds m_idle_limit;
    std::vector<std::thread> m_threads;
    std::list<std::thread> m_extras;
    std::list<std::thread> m_retired; // ended extras, joined by the next spawn or the destructor
};

} // namespace cantora
