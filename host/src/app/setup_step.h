#pragma once
// The one-time setup step after both windows exist, and the hooks of the subsystems that take part in it.
// Event-loop thread.
#include "base/host_context.h"
#include <expected>
#include <string>

namespace cantora {

// Registers the deep-link schemes, builds the tray, resets the overlay placement, starts the poller and
// registers the lock shortcut. A tray failure fails the step; the caller aborts with it.
std::expected<void, std::string> run_setup_step(HostContext& context);

// Subsystem hooks, each a single call from the setup step (app/setup_hooks.cpp holds their bodies).
std::expected<void, std::string> create_tray(HostContext& context);
void reset_overlay_placement(HostContext& context);
std::expected<void, std::string> register_lock_shortcut(HostContext& context);
// The overlay window's close request: the overlay control hides it and publishes the new status.
void on_overlay_close_requested(HostContext& context);

} // namespace cantora
