// The subsystems' parts of the setup step and of the overlay's close request.
#include "app/setup_step.h"
#include "app/show_main.h"
#include "overlay/lock_shortcut.h"
#include "overlay/overlay_control.h"
#include "overlay/tray_menu.h"
#include <iostream>

namespace cantora {

std::expected<void, std::string> create_tray(HostContext& context)
{
    overlay::TrayActions actions;
    actions.show_main_window = [&context] {
        if (context.windows)
            show_main_window(*context.windows);
    };
    actions.exit = [&context](int status) {
        if (context.request_exit)
            context.request_exit(status);
    };
    return overlay::setup_tray(overlay::OverlayControl::of(context), context.tray, std::move(actions));
}

void reset_overlay_placement(HostContext& context)
{
    overlay::OverlayControl::of(context).reset_placement();
}

std::expected<void, std::string> register_lock_shortcut(HostContext& context)
{
    // Writes its own "lock shortcut unavailable: " line on failure.
    overlay::register_lock_shortcut(overlay::OverlayControl::of(context), context.shortcut, std::cerr);
    return {};
}

void on_overlay_close_requested(HostContext& context)
{
    overlay::OverlayControl::of(context).set_visible(false);
}

} // namespace cantora
