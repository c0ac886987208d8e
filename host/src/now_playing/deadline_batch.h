#pragma once
// Runs blocking jobs side by side on a pool for blocking work and waits for them until one deadline.
// Results that come later are dropped; late jobs finish on the pool, holding only what they own. Called
// from any thread (also from a job of that pool: the pool grows while its threads wait).
#include "base/host_context.h"
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cantora::now_playing {

// Hands a job to a pool for blocking work (Executor::spawn_blocking, or a WorkerPool in tests).
using SpawnBlocking = std::function<void(std::function<void()>)>;

// The executor's pool for blocking work; without an executor each job runs at once on the caller.
inline SpawnBlocking blocking_pool_of(Executor* executor)
{
    if (!executor)
        return [](std::function<void()> job) { job(); };
    return [executor](std::function<void()> job) { executor->spawn_blocking(std::move(job)); };
}

template <typename Result>
std::vector<std::optional<Result>> run_until_deadline(std::vector<std::function<Result()>> jobs,
    std::chrono::steady_clock::time_point deadline, SpawnBlocking const& spawn)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        std::vector<std::optional<Result>> results;
        std::size_t done { 0 };
        bool closed { false }; // the caller stopped waiting: late results are dropped
    };
    auto shared = std::make_shared<Shared>();
    shared->results.resize(jobs.size());
    std::size_t started = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        auto run = [shared, i, job = std::move(jobs[i])] {
            std::optional<Result> result;
            try {
                result = job();
            } catch (...) {
                // A job that throws counts as one that gave nothing.
            }
            std::lock_guard lock(shared->mutex);
            if (!shared->closed)
                shared->results[i] = std::move(result);
            ++shared->done;
            shared->finished.notify_all();
        };
        try {
            spawn(std::move(run));
            ++started;
        } catch (...) {
            break; // the pool refused it: what was started still counts
        }
    }
    std::unique_lock lock(shared->mutex);
    shared->finished.wait_until(lock, deadline, [&] { return shared->done == started; });
    shared->closed = true;
    return std::move(shared->results);
}

} // namespace cantora::now_playing
