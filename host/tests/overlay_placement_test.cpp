/*
 * Checks the geometry that decides where the overlay window goes. One part computes the reset
 * placement in logical units from a monitor's physical size and scale. Another tells whether a
 * stored position still has its centre on a connected monitor, and the last moves the overlay
 * clear of the main window. The last two work in physical pixels, so values from the first need
 * the monitor's scale before they can be mixed with them.
 */
#include "overlay/placement.h"
#include <gtest/gtest.h>

using namespace cantora;
using overlay::centre_is_on_a_monitor;
using overlay::reset_placement_on;

// The monitor is given in physical pixels, while size and position are the expected logical
// values.
struct PlacementCase {
    platform::Monitor primary;
    platform::LogicalSize size;
    platform::LogicalPoint position;
};

TEST(OverlayPlacement, ResetPlacementIsCentredAndSitsAboveTheBottomEdge)
{
    // At 150% a 1920x1080 monitor is 1280x720 logical. The width is then 896, 70% of 1280, so x is
    // (1280 - 896) / 2 = 192 and y is 720 - 170 - 80 = 470. On 1920 logical pixels the width stays
    // at 1000 instead of 1344. A monitor's origin is added last: 1280 + 460 = 1740.
    PlacementCase const cases[] = {
        { { "1080p", { 0, 0 }, { 1920, 1080 }, 1.0 }, { 1000, 170 }, { 460, 830 } },
        { { "1080p at 150%", { 0, 0 }, { 1920, 1080 }, 1.5 }, { 896, 170 }, { 192, 470 } },
        { { "small", { 0, 0 }, { 1280, 720 }, 1.0 }, { 896, 170 }, { 192, 470 } },
        { { "4k at 200%", { 0, 0 }, { 3840, 2160 }, 2.0 }, { 1000, 170 }, { 460, 830 } },
        // An X11 primary monitor need not start at the desktop origin.
        { { "primary right of another", { 1280, 0 }, { 1920, 1080 }, 1.0 }, { 1000, 170 }, { 1740, 830 } },
    };
    for (auto const& c : cases) {
        auto placement = reset_placement_on(c.primary);
        EXPECT_DOUBLE_EQ(placement.size.width, c.size.width) << c.primary.name;
        EXPECT_DOUBLE_EQ(placement.size.height, c.size.height) << c.primary.name;
        EXPECT_DOUBLE_EQ(placement.position.x, c.position.x) << c.primary.name;
        EXPECT_DOUBLE_EQ(placement.position.y, c.position.y) << c.primary.name;
    }
}

TEST(OverlayPlacement, CentreCheckUsesIntegerHalvesAndHalfOpenRectangles)
{
    std::vector<platform::Monitor> const two = {
        { "left", { 0, 0 }, { 1920, 1080 }, 1.0 },
        { "right", { 1920, 0 }, { 1280, 1024 }, 1.0 },
    };
    struct Case {
        char const* what;
        platform::PhysicalPoint position;
        platform::PhysicalSize size;
        std::vector<platform::Monitor> monitors;
        bool on_screen;
    };
    // The right edge of this desktop is 1920 + 1280 = 3200. A 900 wide window at x = 2750 has its
    // centre at 2750 + 450 = 3200, which is already outside, while 2749 gives 3199, the last
    // column. On the shorter right monitor, y = 1000 puts the centre at 1085, past its height of
    // 1024.
    Case const cases[] = {
        { "on the primary", { 460, 830 }, { 1000, 170 }, two, true },
        { "on the second monitor", { 2000, 400 }, { 900, 170 }, two, true },
        { "half off the left edge, centre still inside", { -400, 100 }, { 900, 170 }, two, true },
        { "centre exactly on the right edge of the desktop", { 2750, 0 }, { 900, 170 }, two, false },
        { "centre on the last column of the desktop", { 2749, 0 }, { 900, 170 }, two, true },
        // 1921 / 2 = 960: the centre lands on x = 1919, still the left monitor.
        { "odd width rounds the half down", { 959, 0 }, { 1921, 170 }, { two.front() }, true },
        { "below the second monitor (shorter than the first)", { 2000, 1000 }, { 900, 170 }, two, false },
        { "left on a monitor that was unplugged", { 2000, 400 }, { 900, 170 }, { two.front() }, false },
        { "no monitors at all", { 0, 0 }, { 900, 170 }, {}, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(centre_is_on_a_monitor(c.position, c.size, c.monitors), c.on_screen) << c.what;
}

TEST(OverlayPlacement, TheFirstPlacementMovesClearOfTheMainWindowWhereTheMonitorHasRoom)
{
    using overlay::PhysicalRect;
    PhysicalRect const hd { { 0, 0 }, { 1920, 1080 } };
    PhysicalRect const overlay { { 460, 830 }, { 1000, 138 } }; // the reset placement with its content's height
    struct Case {
        char const* what;
        PhysicalRect window;
        PhysicalRect monitor;
        PhysicalRect overlay;
        // Empty both when the overlay is already clear and when no side has room; in either case
        // there is no new position to apply.
        std::optional<platform::PhysicalPoint> expected;
    };
    // With the gap of 16, below the default window means 180 + 720 + 16 = 916, and 916 + 138 =
    // 1054 still fits in 1080. Above gives 480 - 16 - 138 = 326, right 200 + 600 + 16 = 816, and
    // left 1320 - 16 - 900 = 404. On the small screen, below would end at 24 + 720 + 16 + 138 =
    // 898, past 768, and the other sides fail as well.
    Case const cases[] = {
        { "the default main window centred: below its transport bar", { { 410, 180 }, { 1100, 720 } }, hd, overlay,
            platform::PhysicalPoint { 460, 916 } },
        { "a main window at the top left is not covered", { { 0, 0 }, { 1100, 720 } }, hd, overlay, std::nullopt },
        { "a main window down to the bottom: above it", { { 410, 480 }, { 1100, 600 } }, hd, overlay,
            platform::PhysicalPoint { 460, 326 } },
        { "a narrow tall window: to its right", { { 200, 0 }, { 600, 1080 } }, hd, { { 460, 830 }, { 900, 138 } },
            platform::PhysicalPoint { 816, 830 } },
        { "a narrow tall window on the right: to its left", { { 1320, 0 }, { 600, 1080 } }, hd,
            { { 460, 830 }, { 900, 138 } }, platform::PhysicalPoint { 404, 830 } },
        { "a maximised main window leaves no room", { { 0, 0 }, { 1920, 1080 } }, hd, overlay, std::nullopt },
        { "a small screen leaves no room", { { 133, 24 }, { 1100, 720 } }, { { 0, 0 }, { 1366, 768 } },
            { { 205, 518 }, { 956, 138 } }, std::nullopt },
        { "a primary monitor right of another", { { 1690, 180 }, { 1100, 720 } }, { { 1280, 0 }, { 1920, 1080 } },
            { { 1740, 830 }, { 1000, 138 } }, platform::PhysicalPoint { 1740, 916 } },
    };
    for (auto const& c : cases) {
        auto placed = overlay::clear_of_window(c.overlay, c.window, c.monitor, 16);
        // Fatal on a mismatch, so expected is not dereferenced below while it is empty.
        ASSERT_EQ(placed.has_value(), c.expected.has_value()) << c.what;
        if (placed) {
            EXPECT_EQ(placed->x, c.expected->x) << c.what;
            EXPECT_EQ(placed->y, c.expected->y) << c.what;
        }
    }
}
