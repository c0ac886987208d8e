/*
 * Drives the overlay's lock shortcut through fakes, from registration to the event that publishes
 * the new lock state. A registered handler flips the lock on the control, and the host's event
 * list records what was published. Registration problems go to a diagnostics stream rather than
 * stopping the caller, so that stream is checked too.
 */
#include "fakes/overlay_fakes.h"
#include "overlay/lock_shortcut.h"
#include "platform/global_shortcut.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;
using platform::Modifier;
using platform::ShortcutState;

TEST(LockShortcut, ReadsCtrlAltL)
{
    EXPECT_EQ(overlay::lock_shortcut().text(), "Ctrl+Alt+L");
    // Modifiers are combined with |, which keeps no order, so the order in the text comes from
    // text() itself.
    EXPECT_EQ((platform::Shortcut { Modifier::Control | Modifier::Shift | Modifier::Super, "K" }.text()),
        "Ctrl+Shift+Super+K");
}

TEST(LockShortcut, EachPressTogglesAndPublishesReleasesAndOtherKeysDoNothing)
{
    fakes::OverlayHost host;
    fakes::FakeShortcuts shortcuts;
    overlay::OverlayControl control(host.context);
    std::ostringstream diagnostics;
    overlay::register_lock_shortcut(control, &shortcuts, diagnostics);
    EXPECT_EQ(diagnostics.str(), "");
    ASSERT_EQ(shortcuts.registered, std::vector { overlay::lock_shortcut() });

    shortcuts.fire(overlay::lock_shortcut(), ShortcutState::Pressed);
    EXPECT_TRUE(control.locked());
    shortcuts.fire(overlay::lock_shortcut(), ShortcutState::Released);
    // Same key without Alt: the whole combination has to match, not just the letter.
    shortcuts.fire({ Modifier::Control, "L" }, ShortcutState::Pressed);
    EXPECT_TRUE(control.locked());
    shortcuts.fire(overlay::lock_shortcut(), ShortcutState::Pressed);
    EXPECT_FALSE(control.locked());

    // Four fires, but just the two matching presses publish, each with the state after its toggle.
    ASSERT_EQ(host.events.events.size(), 2u);
    EXPECT_EQ(host.events.events[0].payload["locked"], true);
    EXPECT_EQ(host.events.events[1].payload["locked"], false);
}

TEST(LockShortcut, ATakenShortcutIsReportedOnceAndStartUpGoesOn)
{
    fakes::OverlayHost host;
    overlay::OverlayControl control(host.context);
    fakes::FakeShortcuts shortcuts;
    shortcuts.fail_with = "Ctrl+Alt+L is grabbed by another program";
    std::ostringstream diagnostics;
    overlay::register_lock_shortcut(control, &shortcuts, diagnostics);
    EXPECT_EQ(diagnostics.str(), "lock shortcut unavailable: Ctrl+Alt+L is grabbed by another program\n");

    // A null shortcut service is accepted and reported the same way as a failed registration.
    std::ostringstream none;
    overlay::register_lock_shortcut(control, nullptr, none);
    EXPECT_TRUE(none.str().starts_with("lock shortcut unavailable: "));
}
