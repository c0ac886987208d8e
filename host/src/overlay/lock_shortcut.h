#pragma once
// Ctrl+Alt+L toggles the overlay lock from anywhere. Event-loop thread.
#include "overlay/overlay_control.h"
#include "platform/global_shortcut.h"
#include <iosfwd>

namespace cantora::overlay {

inline platform::Shortcut lock_shortcut()
{
    return { platform::Modifier::Control | platform::Modifier::Alt, "L" };
}

// A press of the lock shortcut toggles the lock; releases and other shortcuts do nothing.
void on_shortcut(OverlayControl& control, platform::Shortcut const& shortcut, platform::ShortcutState state);

// Registers the lock shortcut. A failure writes "lock shortcut unavailable: <error>" to `diagnostics`
// and start-up goes on: the tray item and the overlay view still lock.
void register_lock_shortcut(OverlayControl& control, platform::GlobalShortcut* shortcuts, std::ostream& diagnostics);

} // namespace cantora::overlay
