// window.set_size and window.set_position from a document: clamped to the desktop the monitors make up,
// non-finite numbers refused, before anything reaches the window.
#include "app/facilities.h"
#include "base/host_context.h"
#include "fakes/overlay_fakes.h"
#include "fakes/recording_window.h"
#include "platform/web_window.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace cantora;

namespace {

// Registers the window facility over fake windows and monitors. The context holds plain pointers
// to the fakes, which are declared before it and so outlive it.
struct WindowFacilityFixture : ::testing::Test {
    fakes::RecordingWindows windows;
    fakes::FakeMonitors monitors;
    HostContext context;
    FacilityTable facilities;

    WindowFacilityFixture()
    {
        windows.add("overlay"); // scale 2, outer size 900 × 170 physical = 450 × 85 logical
        // Side by side: the desktop is 3200 × 1080 logical pixels.
        monitors.monitors.push_back({ "primary", { 0, 0 }, { 1920, 1080 }, 1.0 });
        // Starts where the first monitor ends: 1920 + 1280 = 3200 wide. The height is that of the
        // taller one, 1080, not 1024.
        monitors.monitors.push_back({ "right", { 1920, 0 }, { 1280, 1024 }, 1.0 });
        context.windows = &windows;
        context.monitors = &monitors;
        register_window_facility(facilities, context);
    }

    // Calls a facility by name as the "overlay" document would and returns its answer. The
    // callback writes to a local, so the answer has to come before the handler returns.
    commands::CommandResult call(std::string const& name, Json const& args)
    {
        std::optional<commands::CommandResult> answer;
        (*facilities.find(name))(
            CallOrigin { "overlay" }, args, [&](commands::CommandResult result) { answer = std::move(result); });
        EXPECT_TRUE(answer.has_value()) << name;
        // Without an answer the caller gets an error result, so the test fails on its own checks
        // instead of on an empty optional.
        return answer.value_or(std::unexpected(std::string("no answer")));
    }

    // Returned by reference so that a test can clear the record between cases.
    std::vector<std::string>& calls() { return windows.windows["overlay"]->calls; }
};

} // namespace

TEST_F(WindowFacilityFixture, SizesAreClampedToTheDesktop)
{
    struct Case {
        Json args;
        std::string call;
    };
    // Anything below one pixel becomes 1, and the upper bound is the whole desktop, not one
    // monitor. With the physical unit the values are first divided by the scale of 2: 200 becomes
    // 100, while 1e300 is still far too large and ends at 3200.
    std::vector<Case> cases = {
        { { { "width", 100000 }, { "height", 100000 } }, "set_size 3200x1080" },
        { { { "width", 800 }, { "height", 150 } }, "set_size 800x150" },
        { { { "width", 0.25 }, { "height", -40 } }, "set_size 1x1" },
        { { { "width", 1e300 }, { "height", 200 }, { "unit", "physical" } }, "set_size 3200x100" },
    };
    for (auto const& c : cases) {
        calls().clear();
        auto answer = call("window.set_size", c.args);
        ASSERT_TRUE(answer) << c.args.dump() << ": " << answer.error();
        EXPECT_EQ(calls(), std::vector<std::string>({ c.call })) << c.args.dump();
    }
}

TEST_F(WindowFacilityFixture, PositionsKeepPartOfTheWindowOnTheDesktop)
{
    struct Case {
        Json args;
        std::string call;
    };
    // At least 32 logical pixels of the 450 × 85 window stay on the desktop. The largest x is 3200
    // - 32 = 3168 and the largest y 1080 - 32 = 1048; the smallest are 32 - 450 = -418 and 32 - 85
    // = -53. A y of -5 is within that and passes unchanged.
    std::vector<Case> cases = {
        { { { "x", 100000 }, { "y", 100000 } }, "set_position 3168,1048" },
        { { { "x", -100000 }, { "y", -5 } }, "set_position -418,-5" },
        { { { "x", 2000 }, { "y", -100000 } }, "set_position 2000,-53" },
        { { { "x", 200 }, { "y", 100 }, { "unit", "physical" } }, "set_position 100,50" },
    };
    for (auto const& c : cases) {
        calls().clear();
        auto answer = call("window.set_position", c.args);
        ASSERT_TRUE(answer) << c.args.dump() << ": " << answer.error();
        EXPECT_EQ(calls(), std::vector<std::string>({ c.call })) << c.args.dump();
    }
}

TEST_F(WindowFacilityFixture, NonFiniteNumbersAreRefused)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Each case has one finite number and one that is not: a single bad value refuses the whole
    // call.
    std::vector<std::pair<std::string, Json>> cases = {
        { "window.set_size", { { "width", inf }, { "height", 100 } } },
        { "window.set_size", { { "width", 100 }, { "height", nan } } },
        { "window.set_position", { { "x", -inf }, { "y", 0 } } },
        { "window.set_position", { { "x", 0 }, { "y", nan } } },
    };
    for (auto const& [name, args] : cases) {
        auto answer = call(name, args);
        ASSERT_FALSE(answer) << name << " " << args.dump();
        EXPECT_TRUE(answer.error().contains("finite")) << answer.error();
    }
    // The record is not cleared between the cases, so this covers all of them: no refused call
    // reached the window, not even with its finite half.
    EXPECT_TRUE(calls().empty());
}
