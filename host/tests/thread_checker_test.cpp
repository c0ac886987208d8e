// The owner-thread check of the test build: silent on the thread that built the checker, fatal elsewhere.
#include "base/thread_checker.h"
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;

#if CANTORA_THREAD_CHECKS
TEST(ThreadCheckerDeathTest, PassesOnTheOwnerThreadAndAbortsOnAnother)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadChecker checker;
    CANTORA_ASSERT_ON_MAIN(checker);
    EXPECT_DEATH(
        std::thread([&checker] { CANTORA_ASSERT_ON_MAIN(checker); }).join(), "ran off the thread that owns it");
}
#else
TEST(ThreadCheckerTest, IsCompiledOutOfThisBuild)
{
    ThreadChecker checker;
    std::thread([&checker] { CANTORA_ASSERT_ON_MAIN(checker); }).join();
    static_assert(sizeof(ThreadChecker) == 1, "an empty member");
}
#endif
