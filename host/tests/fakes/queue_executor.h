/*
 * Stands in for an event loop and its worker threads: posted jobs are only stored, and drain()
 * runs them one by one on the thread that calls it.
 */
#pragma once
#include "base/host_context.h"
#include <deque>

namespace cantora::fakes {

// Queues both kinds of jobs and runs them when the test drains it. Test thread.
class QueueExecutor final : public Executor {
public:
    std::deque<std::function<void()>> main_jobs;
    std::deque<std::function<void()>> worker_jobs;
    std::deque<std::function<void()>> io_jobs;

    void post_to_main(std::function<void()> job) override { main_jobs.push_back(std::move(job)); }
    void spawn_blocking(std::function<void()> job) override { worker_jobs.push_back(std::move(job)); }
    void spawn_io(std::function<void()> job) override { io_jobs.push_back(std::move(job)); }

    void drain()
    {
        while (!main_jobs.empty() || !worker_jobs.empty() || !io_jobs.empty()) {
            // Chosen anew for each job, so an answer that a worker job posts to main still runs in
            // this drain.
            auto& queue = !worker_jobs.empty() ? worker_jobs : !io_jobs.empty() ? io_jobs : main_jobs;
            auto job = std::move(queue.front());
            queue.pop_front();
            job();
        }
    }
};

} // namespace cantora::fakes
