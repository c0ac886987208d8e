#pragma once
// A check that main-thread-only state is touched on the thread that built its owner (the event-loop
// thread), in the manner of Chromium's ThreadChecker: a `ThreadChecker` member and
// CANTORA_ASSERT_ON_MAIN(member) at the top of each member function. Builds with CANTORA_THREAD_CHECKS
// (the test build) abort with the place at fault; release builds compile both to nothing. Any thread.
#include <source_location>
#include <thread>

namespace cantora {

#if CANTORA_THREAD_CHECKS
class ThreadChecker {
public:
    // Aborts the process, naming `where`, when the calling thread is not the one that built the checker.
    void check(std::source_location where = std::source_location::current()) const;

private:
    std::thread::id m_owner { std::this_thread::get_id() };
};
#define CANTORA_ASSERT_ON_MAIN(checker) (checker).check()
#else
class ThreadChecker { };
#define CANTORA_ASSERT_ON_MAIN(checker) ((void)0)
#endif

} // namespace cantora
