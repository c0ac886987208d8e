/*
 * Connects the system-wide shortcut to the overlay's lock flag, with a failed registration
 * reported as text and not returned.
 */
#include "overlay/lock_shortcut.h"
#include <ostream>

namespace cantora::overlay {

void on_shortcut(OverlayControl& control, platform::Shortcut const& shortcut, platform::ShortcutState state)
{
    if (shortcut == lock_shortcut() && state == platform::ShortcutState::Pressed)
        control.set_locked(!control.locked());
}

void register_lock_shortcut(OverlayControl& control, platform::GlobalShortcut* shortcuts, std::ostream& diagnostics)
{
    // Starting as a failure lets a null facility take the same reporting path as a refused
    // registration.
    std::expected<void, std::string> registered = std::unexpected("no global shortcut facility");
    if (shortcuts) {
        registered = shortcuts->register_shortcut(
            lock_shortcut(), [&control](platform::Shortcut const& shortcut, platform::ShortcutState state) {
                on_shortcut(control, shortcut, state);
            });
    }
    if (!registered)
        diagnostics << "lock shortcut unavailable: " << registered.error() << '\n' << std::flush;
}

} // namespace cantora::overlay
