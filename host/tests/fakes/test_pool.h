#pragma once
#include "base/worker_pool.h"
#include "now_playing/deadline_batch.h"

namespace cantora::fakes {

// A real pool for blocking jobs, sized like the host's media pool, for readings that ask every session
// side by side. Jobs from any thread; destroyed by the test thread once its jobs can end.
class TestPool {
public:
    now_playing::SpawnBlocking spawn()
    {
        return [this](std::function<void()> job) { m_pool.spawn(std::move(job)); };
    }
    WorkerPool& pool() { return m_pool; }

private:
    WorkerPool m_pool { 3, 64 };
};

} // namespace cantora::fakes

namespace cantora::fakes {

// One pool for a whole test program, for tests that read real players (whose calls end by themselves).
inline now_playing::SpawnBlocking program_pool()
{
    static TestPool pool;
    return pool.spawn();
}

} // namespace cantora::fakes
