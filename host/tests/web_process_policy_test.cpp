#include "app/web_process_policy.h"
#include <gtest/gtest.h>

using namespace cantora;
using namespace std::chrono_literals;

TEST(WebProcessPolicy, ReloadsOncePerEndAndAsksWhenItEndsAgainSoon)
{
    WebProcessPolicy policy;
    auto t0 = WebProcessPolicy::Clock::time_point {} + 1h;
    struct Step {
        std::chrono::milliseconds at;
        WebProcessAction expected;
    };
    std::vector<Step> steps = {
        { 0ms, WebProcessAction::Reload },
        { 5ms, WebProcessAction::AlreadyDone }, // the second view's report of the same end
        { 40'000ms, WebProcessAction::Reload }, // long after: a fresh start
        { 45'000ms, WebProcessAction::Ask },    // again within 30 s
        { 45'010ms, WebProcessAction::AlreadyDone },
        { 50'000ms, WebProcessAction::AlreadyDone }, // the dialog is still open
    };
    for (auto const& step : steps)
        EXPECT_EQ(policy.on_terminated(t0 + step.at), step.expected) << step.at.count() << " ms";

    policy.on_retry(t0 + 60s);
    EXPECT_EQ(policy.on_terminated(t0 + 200s), WebProcessAction::Reload);
}
