/*
 * Drives OverlayControl with a fake window, monitors, tray and event sink, and checks what it does
 * to each. Requests to show, hide or lock change the window and then publish the status as an
 * event and as ticks on the tray items, even if nothing changed. Notices from the window system go
 * through window_changed, which publishes only when the status differs from the last known one.
 * The remaining tests cover where the overlay is placed when shown, and what happens when the
 * window, the tray or a query is not available.
 */
#include "fakes/overlay_fakes.h"
#include "overlay/overlay_control.h"
#include "overlay/tray_menu.h"
#include "platform/tray.h"
#include <gtest/gtest.h>

using namespace cantora;
using fakes::OverlayHost;

namespace {

// Keeps the field order of the published payload, visible then locked, since one test compares the
// dumped text.
Json status_json(bool visible, bool locked)
{
    return Json { { "visible", visible }, { "locked", locked } };
}

// The control is built from host.context, so host has to be declared first.
struct OverlayControlTest : ::testing::Test {
    OverlayHost host;
    overlay::OverlayControl control { host.context };

    void SetUp() override { ASSERT_TRUE(overlay::setup_tray(control, &host.tray, {})); }
    bool checked(char const* item) { return host.tray.find(item)->checked; }
};

} // namespace

TEST_F(OverlayControlTest, EveryRequestPublishesTheCurrentStateEvenWhenNothingChanged)
{
    struct Step {
        char const* what;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*request)(overlay::OverlayControl&);
        Json expected;
    };
    // The steps run in order on one control and each expected status builds on the step before.
    // The last one still expects locked to be true, because hiding does not unlock.
    Step const steps[] = {
        { "hide a hidden overlay", [](auto& c) { c.set_visible(false); }, status_json(false, false) },
        { "show", [](auto& c) { c.set_visible(true); }, status_json(true, false) },
        { "show again", [](auto& c) { c.set_visible(true); }, status_json(true, false) },
        { "unlock an unlocked overlay", [](auto& c) { c.set_locked(false); }, status_json(true, false) },
        { "lock", [](auto& c) { c.set_locked(true); }, status_json(true, true) },
        { "lock again", [](auto& c) { c.set_locked(true); }, status_json(true, true) },
        { "hide (the close request)", [](auto& c) { c.set_visible(false); }, status_json(false, true) },
    };
    for (auto const& step : steps) {
        // Cleared before each step, so the count below belongs to that step alone.
        host.events.events.clear();
        step.request(control);
        ASSERT_EQ(host.events.events.size(), 1u) << step.what;
        EXPECT_EQ(host.events.events[0].target, "*") << step.what;
        EXPECT_EQ(host.events.events[0].name, "cantora:overlay") << step.what;
        EXPECT_EQ(host.events.events[0].payload, step.expected) << step.what;
        EXPECT_EQ(host.events.events[0].payload.dump(), step.expected.dump()) << "field order: " << step.what;
        EXPECT_EQ(checked("overlay"), step.expected["visible"].get<bool>()) << step.what;
        EXPECT_EQ(checked("lock"), step.expected["locked"].get<bool>()) << step.what;
    }
}

TEST_F(OverlayControlTest, LockingWhileHiddenShowsTheOverlayAlreadyClickThrough)
{
    control.set_locked(true);
    EXPECT_FALSE(host.overlay.visible);
    // Drops whatever locking logged, leaving only the calls made by the show.
    host.overlay.log.clear();

    control.set_visible(true);

    // Order matters: click-through is set before the window appears, so a locked overlay never
    // catches a click in between.
    std::vector<std::string> const expected { "ignore-cursor", "show" };
    EXPECT_EQ(host.overlay.log, expected);
    EXPECT_TRUE(host.overlay.ignores_cursor);
    EXPECT_TRUE(checked("overlay"));
    EXPECT_TRUE(checked("lock"));
    EXPECT_EQ(control.status(), (overlay::OverlayStatus { true, true }));
}

TEST_F(OverlayControlTest, UnlockingGivesTheMouseBackAndHidingKeepsTheLock)
{
    control.set_visible(true);
    control.set_locked(true);
    EXPECT_TRUE(host.overlay.ignores_cursor);
    control.set_visible(false);
    EXPECT_TRUE(control.locked());
    // Unlocking a hidden overlay takes effect on the window at once, yet does not show it.
    control.set_locked(false);
    EXPECT_FALSE(host.overlay.ignores_cursor);
    EXPECT_FALSE(host.overlay.visible);
}

TEST_F(OverlayControlTest, ShowingAnOverlayLeftOnAnUnpluggedMonitorResetsItsPlacement)
{
    // This monitor covers x from 1920 to 3840, so an overlay at x 2500 lies on it.
    host.monitors.monitors.push_back({ "right", { 1920, 0 }, { 1920, 1080 }, 1.0 });
    host.overlay.position = { 2500, 300 };
    control.set_visible(true);
    // The fake's logical_position stays empty until a placement is set, so an empty value means
    // the overlay was left where it was.
    EXPECT_FALSE(host.overlay.logical_position) << "centre still on a monitor: the overlay keeps its place";

    host.monitors.monitors.pop_back(); // unplugged
    control.set_visible(false);
    control.set_visible(true);
    ASSERT_TRUE(host.overlay.logical_position);
    // The reset placement is 1000 by 170, centred on a width of 1920: (1920 - 1000) / 2 = 460. Its
    // top at 830 leaves 80 below it on a height of 1080.
    EXPECT_DOUBLE_EQ(host.overlay.logical_position->x, 460);
    EXPECT_DOUBLE_EQ(host.overlay.logical_position->y, 830);
    EXPECT_DOUBLE_EQ(host.overlay.logical_size->width, 1000);
    EXPECT_DOUBLE_EQ(host.overlay.logical_size->height, 170);
    EXPECT_TRUE(host.overlay.visible);
}

TEST_F(OverlayControlTest, TheFirstShowMovesTheResetPlacementClearOfTheMainWindow)
{
    fakes::FakeWindow main { "main" };
    main.visible = true;
    main.position = { 410, 180 }; // 1100 x 720, centred as desktops place a new window
    main.size = { 1100, 720 };
    host.windows.windows.push_back(&main);
    host.overlay.size = { 1000, 170 }; // before its document has sized it: the reset placement's height
    // Puts the overlay's top at 830, which is above the main window's lower edge at 180 + 720 =
    // 900, so the two would overlap.
    control.reset_placement();

    control.set_visible(true);
    ASSERT_TRUE(host.overlay.logical_position);
    EXPECT_DOUBLE_EQ(host.overlay.logical_position->x, 460);
    // The main window ends at 900 and the overlay starts 8 below it. With a height of 170 it ends
    // at 1078, still inside the 1080 of the monitor.
    EXPECT_DOUBLE_EQ(host.overlay.logical_position->y, 908) << "below the main window's transport bar";

    // Only the first show: where the user dragged it since is theirs.
    host.overlay.logical_position.reset();
    control.set_visible(false);
    control.set_visible(true);
    EXPECT_FALSE(host.overlay.logical_position);
}

TEST_F(OverlayControlTest, APositionTheDocumentRestoredWinsOverTheFirstShowsPlacement)
{
    fakes::FakeWindow main { "main" };
    main.visible = true;
    main.position = { 410, 180 };
    main.size = { 1100, 720 };
    host.windows.windows.push_back(&main);
    control.reset_placement();
    // Forgets the position just set by reset_placement, so a later value could only come from the
    // show.
    host.overlay.logical_position.reset();
    // Same setup as the test above except for this entry, which marks the overlay as already
    // placed and turns off the first show's move.
    host.context.placed_by_document.insert("overlay");

    control.set_visible(true);
    EXPECT_FALSE(host.overlay.logical_position);
}

TEST_F(OverlayControlTest, FailedGeometryReadsSkipTheOffScreenCheck)
{
    // Far outside the monitors, so a working check would reset the placement.
    host.overlay.position = { 9000, 9000 };
    host.overlay.fail_geometry_reads = true;
    control.set_visible(true);
    EXPECT_FALSE(host.overlay.logical_position);
    EXPECT_TRUE(host.overlay.visible);

    host.overlay.fail_geometry_reads = false;
    // Now the window can be read but the monitors cannot. Without both there is nothing to judge
    // by, so the overlay is shown where it is.
    host.monitors.fail = true;
    control.set_visible(true);
    EXPECT_FALSE(host.overlay.logical_position);
}

TEST_F(OverlayControlTest, ResetPlacementSetsSizeThenPositionAndNeedsAPrimaryMonitor)
{
    host.monitors.monitors = { { "hidpi", { 0, 0 }, { 1920, 1080 }, 1.5 } };
    control.reset_placement();
    std::vector<std::string> const expected { "set-size", "set-position" };
    EXPECT_EQ(host.overlay.log, expected);
    // At scale 1.5 the monitor is 1280 by 720 in logical units. 896 is 70% of that width, and
    // (1280 - 896) / 2 = 192. The top at 470 plus a height of 170 again leaves 80 below.
    EXPECT_DOUBLE_EQ(host.overlay.logical_size->width, 896);
    EXPECT_DOUBLE_EQ(host.overlay.logical_position->x, 192);
    EXPECT_DOUBLE_EQ(host.overlay.logical_position->y, 470);

    host.overlay.log.clear();
    host.monitors.monitors.clear();
    control.reset_placement();
    // With no monitor to place it on, neither the size nor the position is touched.
    EXPECT_TRUE(host.overlay.log.empty());
}

TEST(OverlayControlWithoutWindow, OnlyTheFlagChangesAndStatusSaysHidden)
{
    OverlayHost host;
    // With no window in the list, a show request cannot take effect, but both requests still
    // publish and the lock flag is kept.
    host.windows.windows.clear();
    overlay::OverlayControl control(host.context);
    control.set_visible(true);
    control.set_locked(true);
    EXPECT_EQ(control.status(), (overlay::OverlayStatus { false, true }));
    ASSERT_EQ(host.events.events.size(), 2u);
    EXPECT_EQ(host.events.events[1].payload, status_json(false, true));
}

TEST(OverlayControlWithoutWindow, AFailedVisibilityQueryCountsAsHidden)
{
    OverlayHost host;
    // The window really is visible here, so the hidden answer can only come from the failed query.
    host.overlay.visible = true;
    host.overlay.fail_visibility_query = true;
    overlay::OverlayControl control(host.context);
    EXPECT_FALSE(control.status().visible);
}

TEST(OverlayControlBeforeTray, PublishingWithoutTrayItemsStillEmits)
{
    OverlayHost host;
    overlay::OverlayControl control(host.context);
    control.set_locked(true);
    EXPECT_EQ(host.events.events.size(), 1u);
    // Publishing updates tray items that exist and does not create them.
    EXPECT_TRUE(host.tray.items.empty());
}

TEST_F(OverlayControlTest, WhatTheWindowSystemDoesByItselfPublishesOnlyRealChanges)
{
    control.set_visible(true);
    host.events.events.clear();

    // Map and unmap notices that leave the status as published (a remap for the lock, a re-map in place).
    control.window_changed();
    control.window_changed();
    EXPECT_TRUE(host.events.events.empty());

    // Set on the fake directly, as a change the control did not ask for and learns of only through
    // window_changed.
    host.overlay.visible = false; // iconified by the window manager
    control.window_changed();
    ASSERT_EQ(host.events.events.size(), 1u);
    EXPECT_EQ(host.events.events[0].payload, status_json(false, false));
    EXPECT_FALSE(checked("overlay"));
    // The status just published is now the one compared against, so a repeated notice is silent.
    control.window_changed();
    EXPECT_EQ(host.events.events.size(), 1u) << "told once";

    host.overlay.visible = true;
    control.window_changed();
    ASSERT_EQ(host.events.events.size(), 2u);
    EXPECT_EQ(host.events.events[1].payload, status_json(true, false));
}

TEST_F(OverlayControlTest, AWindowSystemNoticeBeforeAnyRequestComparesWithTheStartState)
{
    // Nothing has been published yet, so the comparison needs a starting value: hidden and
    // unlocked.
    control.window_changed();
    EXPECT_TRUE(host.events.events.empty()) << "hidden and unlocked, as every run starts";
    host.overlay.visible = true;
    control.window_changed();
    ASSERT_EQ(host.events.events.size(), 1u);
    EXPECT_EQ(host.events.events[0].payload, status_json(true, false));
}
