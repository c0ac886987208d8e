#pragma once
// A small fixed pool of threads for blocking jobs (media-session reads, HTTP exchanges).
// Jobs are queued from any thread; the threads live until the pool is destroyed.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cantora {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

    void spawn(std::function<void()> job);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

} // namespace cantora
