#include "base/worker_pool.h"
#include <algorithm>

namespace cantora {

WorkerPool::WorkerPool(unsigned threads, unsigned max_threads, std::chrono::milliseconds idle_limit)
    : m_max_threads(std::max(threads, max_threads))
    , m_idle_limit(idle_limit)
{
    std::lock_guard lock(m_mutex); // the threads count as idle from their start
    m_idle = threads;
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(Kind::Kept); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& thread : m_threads)
        thread.join();
    std::list<std::thread> rest;
    {
        std::lock_guard lock(m_mutex);
        rest.splice(rest.end(), m_extras);
        rest.splice(rest.end(), m_retired);
    }
    for (auto& thread : rest)
        thread.join();
}

void WorkerPool::spawn(std::function<void()> job)
{
    std::list<std::thread> retired;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_jobs.size() > m_idle && m_threads.size() + m_extras.size() < m_max_threads)
            start_extra_locked();
        retired.swap(m_retired);
    }
    m_ready.notify_one();
    for (auto& thread : retired)
        thread.join();
}

std::size_t WorkerPool::thread_count()
{
    std::lock_guard lock(m_mutex);
    return m_threads.size() + m_extras.size();
}

void WorkerPool::start_extra_locked()
{
    try {
        m_extras.emplace_back([this] { run(Kind::Extra); });
        ++m_idle;
    } catch (...) {
        // No thread to be had: the job waits for a busy one.
    }
}

void WorkerPool::retire_locked()
{
    auto self = std::find_if(m_extras.begin(), m_extras.end(),
        [](std::thread const& t) { return t.get_id() == std::this_thread::get_id(); });
    if (self != m_extras.end())
        m_retired.splice(m_retired.end(), m_extras, self);
}

void WorkerPool::run(Kind kind)
{
    auto has_work = [this] { return m_stopping || !m_jobs.empty(); };
    std::unique_lock lock(m_mutex);
    for (;;) {
        bool woken = true;
        if (kind == Kind::Kept)
            m_ready.wait(lock, has_work);
        else
            woken = m_ready.wait_for(lock, m_idle_limit, has_work);
        if (m_jobs.empty()) {
            if (!m_stopping && woken)
                continue;
            --m_idle;
            if (!m_stopping)
                retire_locked(); // an extra thread that idled past its limit
            return;              // when stopping, the destructor joins every thread
        }
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idle;
        lock.unlock();
        try {
            job();
        } catch (...) {
            // Jobs report their own failures; one that throws anyway must not take the pool down.
        }
        job = nullptr; // what the job holds goes before the lock is taken again
        lock.lock();
        ++m_idle;
    }
}

} // namespace cantora
