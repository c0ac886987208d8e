#pragma once
// Runs blocking jobs side by side, one thread each, and waits for them until one deadline. Results that
// come later are dropped; their threads finish on their own, holding only what the jobs own. Called from
// any thread; each job runs on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace cantora::now_playing {

template <typename Result>
std::vector<std::optional<Result>> run_until_deadline(
    std::vector<std::function<Result()>> jobs, std::chrono::steady_clock::time_point deadline)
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
            std::thread(std::move(run)).detach();
            ++started;
        } catch (...) {
            break; // no thread: what was started still counts
        }
    }
    std::unique_lock lock(shared->mutex);
    shared->finished.wait_until(lock, deadline, [&] { return shared->done == started; });
    shared->closed = true;
    return std::move(shared->results);
}

} // namespace cantora::now_playing
