/*
 * Runs file-reading jobs on a fixed set of threads with room for one waiting request. A newer
 * submit takes the place of a request no thread has picked up yet, and the replaced one gets its
 * dropped callback instead of its job. Jobs already running are left to finish, and the destructor
 * waits for them.
 */
#include "lyrics/file_reading_queue.h"

namespace cantora::lyrics {

FileReadingQueue::FileReadingQueue(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

FileReadingQueue::~FileReadingQueue()
{
    std::optional<Request> left;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        left.swap(m_waiting);
    }
    m_ready.notify_all();
    // Called without the lock, so the callback may call submit without deadlocking; m_stopping
    // then makes that request dropped too.
    if (left && left->dropped)
        left->dropped();
    for (auto& thread : m_threads)
        thread.join();
}

void FileReadingQueue::submit(Job job, Job dropped)
{
    std::optional<Request> replaced;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            replaced = Request { std::move(job), std::move(dropped) };
        } else {
            replaced.swap(m_waiting);
            m_waiting = Request { std::move(job), std::move(dropped) };
        }
    }
    m_ready.notify_one();
    if (replaced && replaced->dropped)
        replaced->dropped();
}

void FileReadingQueue::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || m_waiting; });
            if (m_stopping)
                return;
            request = std::move(*m_waiting);
            // Moving from the value leaves the optional engaged, so without the reset another
            // thread would take an emptied request.
            m_waiting.reset();
        }
        try {
            request.job();
        } catch (...) {
            // A job answers its own failures; nothing may end the thread.
        }
    }
}

} // namespace cantora::lyrics
